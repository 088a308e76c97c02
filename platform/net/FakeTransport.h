// An in-process network for the kit's tests and fuzz targets: transports that reach each other
// through one FakeNetwork, on a clock the caller moves. Connections come up when both ends are
// polled; the ordered channel delivers everything in order; a filter drops datagrams on the
// unsequenced channel; a severed pair goes silent and both ends time out after the kit's
// time-out, by this clock.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/net/NetTransport.h"

namespace net {

class FakeTransport;

class FakeNetwork {
public:
    FakeNetwork() = default;
    FakeNetwork(const FakeNetwork&) = delete;
    FakeNetwork& operator=(const FakeNetwork&) = delete;
    ~FakeNetwork();

    uint32_t nowMs() const { return m_Now; }
    void advance(uint32_t ms) { m_Now += ms; }

    // A new transport of this network (open it with an address).
    std::unique_ptr<FakeTransport> makeTransport();

    // Returns true for a datagram of the unsequenced channel that is to be lost.
    using DropFilter = std::function<bool(const Address& from, const Address& to,
                                          const std::vector<uint8_t>& data)>;
    void setDropFilter(DropFilter filter) { m_Drop = std::move(filter); }
    // Sees every message and connectionless datagram that is sent (before any is dropped).
    using Tap = std::function<void(const Address& from, const Address& to, uint8_t channel,
                                   const std::vector<uint8_t>& data)>;
    void setTap(Tap tap) { m_Tap = std::move(tap); }
    // Everything between the two addresses is lost from now on; both ends time out.
    void sever(const Address& a, const Address& b);
    // While held, the ordered channel's messages from one address to the other are kept back, as
    // a reliable transport keeps them while it resends a lost first copy (the unsequenced channel
    // goes on); letting go delivers them, in order.
    void holdOrdered(const Address& from, const Address& to, bool hold);

    // What went over the network.
    uint64_t datagrams() const { return m_Datagrams; }
    uint64_t bytes() const { return m_Bytes; }

private:
    friend class FakeTransport;
    struct End {
        FakeTransport* transport = nullptr;
        PeerId id = kNoPeer;
        bool open = false;  // this end has not closed or forgotten the link
    };
    struct Link {
        End a, b;        // a started it
        bool silent = false;
        uint32_t silentSince = 0;
        bool timedOut = false;
    };

    void Deliver(Link& link, FakeTransport* from, TransportEvent event);
    void CheckTimeouts();
    Link* FindLink(FakeTransport* t, PeerId id);
    void Remove(FakeTransport* t);

    struct Held {
        FakeTransport* from;
        PeerId peer;  // the sender's id of the link
        TransportEvent event;
    };
    bool IsHeld(const FakeTransport* from, const FakeTransport* to) const;

    uint32_t m_Now = 0;
    uint16_t m_NextPort = 40000;
    std::vector<std::pair<Address, Address>> m_Holds;
    std::deque<Held> m_HeldMessages;
    DropFilter m_Drop;
    Tap m_Tap;
    std::map<Address, FakeTransport*> m_Bound;
    std::vector<std::unique_ptr<Link>> m_Links;
    uint64_t m_Datagrams = 0;
    uint64_t m_Bytes = 0;
};

class FakeTransport : public NetTransport {
public:
    explicit FakeTransport(FakeNetwork& network) : m_Network(network) {}
    ~FakeTransport() override;

    bool open(const Address& bind) override;
    Address boundAddress() const override { return m_Bound; }
    PeerId connect(const Address& to) override;
    void disconnect(PeerId peer) override;
    void reset(PeerId peer) override;
    bool send(PeerId peer, uint8_t channel, const uint8_t* data, size_t size) override;
    bool sendConnectionless(const Address& to, const uint8_t* data, size_t size) override;
    bool poll(TransportEvent& out) override;
    void flush() override {}
    Address peerAddress(PeerId peer) const override;
    uint32_t nowMs() const override { return m_Network.nowMs(); }

    // Puts an event in front of this end as if it had arrived (the fuzz targets' way in).
    void inject(TransportEvent event) { m_Queue.push_back(std::move(event)); }

private:
    friend class FakeNetwork;
    FakeNetwork& m_Network;
    Address m_Bound;
    PeerId m_NextId = 1;
    std::deque<TransportEvent> m_Queue;
};

}  // namespace net
