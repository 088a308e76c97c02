// Every number of the matchmaking kit and its lobby service, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mm {

// The kit's own UDP port, and the port the regional address services are named with.
inline constexpr uint16_t kKitPort = 3074;
inline constexpr uint16_t kStunPort = 2273;
inline constexpr size_t kStunHosts = 4;

// Datagrams on the kit's socket.
inline constexpr size_t kMaxDatagram = 1500;

// Every message of the lobby protocol starts with this byte (never the routing prefix's 0x3D).
inline constexpr uint8_t kLobbyMark = 0xA7;
inline constexpr size_t kHeaderSize = 6;  // mark, kind, request id (u32)

// Sessions: ids and keys, descriptions, the service's caps and the host's lease.
inline constexpr size_t kSessionIdSize = 8;
inline constexpr size_t kSessionKeySize = 16;
inline constexpr size_t kMaxDescription = 600;      // one session's description on the wire
inline constexpr size_t kMaxResults = 20;           // sessions in one search result
inline constexpr size_t kMaxSessionsPerHost = 20;   // sessions one address may hold
inline constexpr size_t kMaxSessions = 4096;        // sessions the service holds in all
inline constexpr size_t kMaxClients = 4096;         // addresses the service knows
inline constexpr uint32_t kLeaseMs = 10000;         // a session not renewed for this long ends
inline constexpr uint32_t kRenewIntervalMs = 2000;  // how often a host's pump renews it
inline constexpr uint32_t kClientIdleMs = 60000;    // an address silent this long is forgotten

// Requests: resent until answered, then the task fails.
inline constexpr uint32_t kResendMs = 250;
inline constexpr int kRequestTries = 20;
inline constexpr int kAuthTries = 8;

// Punch datagrams after an introduction.
inline constexpr uint32_t kPunchIntervalMs = 100;
inline constexpr int kPunchTries = 50;
inline constexpr size_t kMaxConnections = 64;

}  // namespace mm
