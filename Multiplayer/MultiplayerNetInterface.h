// The game's own socket: the network kit's interface plus the connectionless traffic of the
// game (info packets 8 to 15). Servers are found on the local network by a query broadcast once
// a second, answered with a ping query and a 384-byte server record; joined clients measure
// their ping with an echo and report it to the server, which passes it on; small game events
// travel as raw messages queued for the session. Every packet is untrusted: raw messages and
// the acknowledgement, player-value and echo packets are taken only from a known peer (the
// server: an established connection; a client: its join address).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Multiplayer/MessageQueue.h"
#include "Multiplayer/ServerRecord.h"
#include "platform/net/NetInterface.h"

class MultiplayerGame;

class MultiplayerNetInterface : public net::NetInterface {
public:
    enum Role : uint32_t { kClient = 1, kServer = 2 };
    enum PacketType : uint8_t {
        kLanQuery = 8,
        kLanAnswer = 9,
        kRawMessage = 10,
        kPingQuery = 11,
        kServerRecord = 12,
        kAddressAck = 13,
        kPlayerValue = 14,
        kEchoRequest = 15,
    };
    static constexpr uint16_t kPort = 3307;
    static constexpr size_t kRawHeader = 12;
    static constexpr size_t kRawSlots = 200;
    static constexpr size_t kRawSlotSize = 1512;
    static constexpr size_t kMaxRawBody = 1488;
    // Ping queries answered per source and second.
    static constexpr int32_t kQueriesPerSecond = 4;

    // Over ENet on the bind address.
    MultiplayerNetInterface(uint32_t role, const net::Address& bind);
    // Over a transport of the caller's.
    MultiplayerNetInterface(uint32_t role, std::unique_ptr<net::NetTransport> transport,
                            const net::Address& bind);
    ~MultiplayerNetInterface() override;

    uint32_t GetRole() const { return m_Role; }
    // The game whose slots, ping and join target the packets reach (null: none).
    void SetGame(MultiplayerGame* game) { m_Game = game; }

    // The LAN broadcast while browsing, then the kit's receive and connection steps.
    void Tick();

    void SetLanBrowsing() { m_LanBrowsing = true; }
    void StopLanBrowsing() { m_LanBrowsing = false; }
    bool IsLanBrowsing() const { return m_LanBrowsing; }

    // The server list, shared with the matchmaking thread.
    void ClearServerList();
    void AddServerRecord(std::unique_ptr<ServerRecord> record);
    // The whole list at once (a matchmaking search's result).
    void ReplaceServerList(std::vector<std::unique_ptr<ServerRecord>> records);
    std::vector<ServerRecord> GetServerList() const;
    size_t GetServerCount() const;

    void SetLanTarget(const net::Address& address);
    void RequestJoin(const net::Address& address);
    void RequestJoinLanTarget();
    bool GetJoinAddress(net::Address& out) const;
    // On a client: where its datagrams for the server go (a fault relay's front when its
    // connection goes through one), else the join address; false before a join.
    bool GetServerAddress(net::Address& out) const;

    // Raw messages (info packet 10): a header of 12 bytes, then the body (at most 1488 bytes).
    // A client sends to its server's address (GetServerAddress) whatever address is given.
    bool SendRawTo(uint8_t kind, uint32_t length, const uint8_t* bytes, const net::Address& address);
    // A client to its join address; a server to every established connection.
    void SendRawToAll(uint8_t kind, uint32_t length, const uint8_t* bytes);
    // Copies the next message (header and body) into the buffer; false when none is queued.
    // Bytes 8 to 11 of a popped header hold the sender's player id (see handleInfoPacket).
    // `size` receives its length.
    bool PopRawMessage(uint8_t* buffer, size_t capacity, size_t* size);
    const MessageQueue& GetMessageQueue() const { return m_Queue; }

    void SendPing(const net::Address& address);
    void SendEchoRequest(const net::Address& address);
    void SendPlayerValue(uint32_t ping, uint8_t playerId, const net::Address& address);
    void SendPunch(const net::Address& address);

    void handleInfoPacket(const net::Address& address, uint8_t packetType, net::BitStream* stream) override;

    // Whether the source is one this role takes game packets from.
    bool IsKnownPeer(const net::Address& address) const;
    // The player id of the slot whose connection comes from the address (server); 0 when none.
    int32_t PlayerIdOfSource(const net::Address& address) const;

private:
    void OnServerRecord(const net::Address& source, const uint8_t* bytes, size_t size);
    void OnPlayerValue(const net::Address& source, net::BitStream* stream);
    bool AllowQuery(const net::Address& source);

    uint32_t m_Role;
    MultiplayerGame* m_Game = nullptr;
    double m_LastBroadcast = 0.0;
    bool m_LanBrowsing = false;
    // Guards the server list, the join address and its flag (the matchmaking thread).
    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<ServerRecord>> m_Servers;
    // The list's entries by address, so that a record finds its entries without a walk.
    std::multimap<net::Address, ServerRecord*> m_ByAddress;
    bool m_JoinRequested = false;
    net::Address m_JoinAddress{0, 0};
    net::Address m_LanTarget{0, 0};
    MessageQueue m_Queue;
    struct QueryWindow {
        double start = 0.0;
        int32_t count = 0;
    };
    std::map<net::Address, QueryWindow> m_Queries;
};
