// Routes the network kit's datagrams over the matchmaking kit's socket. Arriving datagrams that
// begin with the routing prefix 0x3D 0x2D go, whole, into the routing layer's incoming queue
// (the caller holds its lock); everything else is left to the matchmaking kit. FlushOutgoing
// sends what the routing layer queued for sending through the matchmaking kit's socket.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/matchmaking/MatchKit.h"
#include "platform/net/RoutingSwitch.h"

class CPacketInteceptor : public mm::PacketInterceptor {
public:
    ~CPacketInteceptor() override = default;

    // True when the datagram was the network kit's (queued, or refused as longer than a slot
    // or with every slot filled).
    bool interceptPacket(const mm::Address& from, const uint8_t* data, size_t size) override;
    // Sends every queued outgoing datagram through the kit's socket; the number sent.
    size_t FlushOutgoing();

    void SetQueues(net::PacketQueue* outgoing, net::PacketQueue* incoming) {
        m_Outgoing = outgoing;
        m_Incoming = incoming;
    }
    void SetKit(mm::Kit* kit) { m_Kit = kit; }
    net::PacketQueue* GetIncoming() const { return m_Incoming; }

private:
    net::PacketQueue* m_Outgoing = nullptr;
    net::PacketQueue* m_Incoming = nullptr;
    mm::Kit* m_Kit = nullptr;
};
