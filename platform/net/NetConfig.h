// Every number the network kit's wire format and transport are built on, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace net {

// Datagrams: the largest the kit sends or takes, and the same behind the routing prefix.
inline constexpr size_t kMaxDatagram = 1500;
inline constexpr size_t kRoutePrefixSize = 2;
inline constexpr size_t kMaxRoutedDatagram = kMaxDatagram - kRoutePrefixSize;
inline constexpr uint8_t kRoutePrefix[kRoutePrefixSize] = {0x3D, 0x2D};
inline constexpr int kRouteSlots = 200;

// The port a process binds when TOLVENAR_NET_BIND does not say otherwise.
inline constexpr uint16_t kDefaultPort = 3307;

// ENet's side: datagram size (below every limit above, so routed datagrams fit), peers, the two
// channels and the time-outs of a silent peer.
inline constexpr uint32_t kTransportMtu = 1400;
inline constexpr size_t kMaxPeers = 64;
inline constexpr uint8_t kChannelOrdered = 0;  // handshake and guaranteed events: reliable, ordered
inline constexpr uint8_t kChannelUpdates = 1;  // ghost updates and their notices: unsequenced
inline constexpr size_t kChannelCount = 2;
inline constexpr uint32_t kTimeoutLimit = 128;  // with its resend interval doubling: 8 sends of one packet
// A silent peer is dropped once ENet's resends of one packet reach the limit and this much time
// has passed, or after the maximum in any case (which a lossy link can need: ENet's resend
// interval doubles with each loss).
inline constexpr uint32_t kTimeoutMinMs = 3000;
inline constexpr uint32_t kTimeoutMaxMs = 30000;
inline constexpr uint32_t kPingIntervalMs = 500;
// ENet doubles a reliable message's resend interval at every loss, without bound, from an
// estimate that starts at half a second: on a lossy link one unlucky message then holds the
// ordered channel for many seconds. Its interval is kept within twice the present estimate,
// clamped to this range.
inline constexpr uint32_t kMinResendBoundMs = 100;
inline constexpr uint32_t kMaxResendBoundMs = 1000;

// A connectionless datagram starts with this byte, which no ENet datagram of an uncompressed
// host begins with (it would be ENet's compressed flag); the caller's bytes follow.
inline constexpr uint8_t kConnectionlessMark = 0x40;
// An info packet is a connectionless datagram whose own first byte is at least this, with the
// top bit clear.
inline constexpr uint8_t kFirstInfoPacketType = 8;

// Bit streams: strings and vector counts.
inline constexpr size_t kMaxStringLength = 255;
inline constexpr size_t kMaxVectorCount = 255;

// Messages: a handshake or event message, and a ghost-update packet, each fits one packet
// stream; updates stay below ENet's datagram size so that they are never fragmented.
inline constexpr size_t kMaxMessage = kMaxDatagram;
inline constexpr size_t kMaxUpdatePacket = 1200;
inline constexpr size_t kMaxEventsPerMessage = 255;
// An event to a ghost on its way waits for it at most this long (the ghost is made within a few
// update packets, resent on loss).
inline constexpr uint32_t kMaxEventWaitMs = 10000;
// Events posted on a connection and not yet sent: more than this and the connection is dropped.
inline constexpr size_t kMaxPendingEvents = 1u << 16;

// Ghosting: the ghost index has 10 bits.
inline constexpr uint32_t kGhostIndexBits = 10;
inline constexpr uint32_t kMaxGhosts = 1u << kGhostIndexBits;

// Delivery notices of the update channel: how many sent packets wait for their notice, and how
// long one waits before its packet counts as lost.
inline constexpr size_t kMaxUpdatesInFlight = 64;
inline constexpr uint32_t kUpdateNoticeWindow = 32;
inline constexpr uint32_t kUpdateLostAfterMs = 500;
// An update packet numbered further than this past the last one taken is refused.
inline constexpr uint32_t kMaxSequenceJump = 1u << 20;

// The handshake's first word and the kit's protocol version.
inline constexpr uint32_t kProtocolMagic = 0x544C564Eu;
inline constexpr uint32_t kProtocolVersion = 1;

}  // namespace net
