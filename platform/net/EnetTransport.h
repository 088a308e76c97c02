// The transport over ENet: its host carries the connections, its intercept hook takes the
// connectionless datagrams off the same socket.
#pragma once

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/net/NetConfig.h"
#include "platform/net/NetTransport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace net {

class EnetTransport : public NetTransport {
public:
    EnetTransport();
    ~EnetTransport() override;

    bool open(const Address& bind) override;
    Address boundAddress() const override { return m_Bound; }
    PeerId connect(const Address& to) override;
    void disconnect(PeerId peer) override;
    void reset(PeerId peer) override;
    bool send(PeerId peer, uint8_t channel, const uint8_t* data, size_t size) override;
    bool sendConnectionless(const Address& to, const uint8_t* data, size_t size) override;
    bool poll(TransportEvent& out) override;
    void flush() override;
    Address peerAddress(PeerId peer) const override;
    uint32_t nowMs() const override;

    RoutingSwitch* routing() override { return &m_Routing; }
    // What the host put on the wire so far.
    uint64_t datagramsSent() const;
    uint64_t bytesSent() const;
    // What the host took off the wire so far.
    uint64_t datagramsReceived() const;
    uint64_t bytesReceived() const;

    // Sends raw bytes from the host's socket (the connectionless path, without the mark).
    bool sendRaw(const Address& to, const uint8_t* data, size_t size);

    // How long a silent peer is kept (the kit's defaults unless set); applies to every peer,
    // those already connected included. A test on a loaded machine, whose process can be starved
    // for seconds, keeps its peers longer than a game would.
    void setPeerTimeouts(uint32_t minMs, uint32_t maxMs);

    // Over the reliable messages in flight to every peer: the longest resend interval and the
    // most sends of one message.
    struct ResendState {
        uint32_t longestIntervalMs = 0;
        uint32_t mostSends = 0;
    };
    ResendState resendState() const;

private:
    static int Intercept(_ENetHost* host, _ENetEvent* event);
    PeerId Adopt(_ENetPeer* peer);
    uint32_t m_TimeoutMinMs = kTimeoutMinMs;
    uint32_t m_TimeoutMaxMs = kTimeoutMaxMs;
    _ENetPeer* Find(PeerId id) const;
    // Bounds the resend interval of every reliable message in flight (see the .cpp).
    void BoundResendIntervals();

    // While routing is on, ENet talks to one local stand-in socket per remote address: what ENet
    // sends there goes into the outgoing queue for that address, and what the incoming queue
    // holds from that address is sent from there to ENet's socket. ENet itself is unchanged.
    struct StandIn {
        int fd = -1;
        Address local;
        Address remote;
    };
    StandIn* StandInFor(const Address& remote);
    Address Remote(const Address& seenByEnet) const;
    void DrainIncomingQueue();
    void DrainStandIns();
    Address EnetSocketAddress() const;

    _ENetHost* m_Host = nullptr;
    Address m_Bound;
    PeerId m_NextId = 1;
    std::unordered_map<PeerId, _ENetPeer*> m_Peers;
    std::deque<TransportEvent> m_Waiting;  // connectionless datagrams the intercept took
    RoutingSwitch m_Routing;
    std::vector<StandIn> m_StandIns;
};

// Converts between the kit's addresses and ENet's (whose host is in network order).
uint32_t ToNetworkOrder(uint32_t host);

}  // namespace net
