// One socket's worth of the kit: its connections, the connect requests it answers (only while it
// allows connections) and the connectionless info packets beside them. `Tick` receives and
// dispatches what is waiting, then lets every connection send.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/net/Address.h"
#include "platform/net/FaultRelay.h"
#include "platform/net/NetConnection.h"
#include "platform/net/NetTransport.h"
#include "platform/os/RefCounted.h"

namespace net {

class BitStream;

class NetInterface {
public:
    // Binds the address over ENet.
    explicit NetInterface(const Address& bind);
    // Over a transport of the caller's (an in-process fake), bound to the address.
    NetInterface(std::unique_ptr<NetTransport> transport, const Address& bind);
    virtual ~NetInterface();
    NetInterface(const NetInterface&) = delete;
    NetInterface& operator=(const NetInterface&) = delete;

    bool isOpen() const { return m_Open; }
    // Whether an interface over ENet could bind the address now, or another socket holds it (a
    // second game given the same address). The probe lets its socket go at once; a failure logs
    // the interface's own line.
    static bool CanBind(const Address& bind);
    // Where datagrams for `address` go: the front of the fault relay a connection to it was
    // given, else the address itself. A peer's datagrams outside the connection (its own info
    // packets) take the same way, so that they meet the same faults and come from the address
    // the other end knows.
    Address PathTo(const Address& address) const;
    Address getBoundAddress() const;

    void setAllowsConnections(bool allow) { m_AllowConnections = allow; }
    bool doesAllowConnections() const { return m_AllowConnections; }

    // Receives and dispatches every waiting datagram, then keeps the connections. While routing
    // is on, the receive holds the incoming queue's lock.
    void Tick();
    // The receive alone: while routing is on, its caller holds the incoming queue's lock.
    void checkIncomingPackets();
    void processConnections();

    // An info packet (first byte 8 or more, top bit clear): the type byte is read off already.
    virtual void handleInfoPacket(const Address& address, uint8_t packetType, BitStream* stream);

    // Sends a connectionless datagram whose first byte is its type. A broadcast address goes to
    // the discovery list instead when one is set (TOLVENAR_NET_DISCOVERY). False when it is too
    // long or cannot be sent.
    bool sendto(const Address& address, const uint8_t* data, size_t size);
    bool sendto(const Address& address, const BitStream& stream);
    void setDiscoveryAddresses(std::vector<Address> list) { m_Discovery = std::move(list); }

    // Faults for the connections this interface starts from now on (over ENet only): each goes
    // through a fault relay of its own on 127.0.0.1. TOLVENAR_NET_FAULTS gives the first.
    void setFaults(const FaultSettings& faults) { m_Faults = faults; }

    const std::vector<plat::Ref<NetConnection>>& getConnections() const { return m_ConnectionList; }
    NetTransport& getTransport() { return *m_Transport; }
    // The routing switch of the interface's transport (ENet's); null on one without.
    RoutingSwitch* getRouting() { return m_Transport->routing(); }

protected:
    friend class NetConnection;
    // The connection's transport is up or gone; called by the connection itself.
    void addConnection(NetConnection* connection);
    void removeConnection(NetConnection* connection);

private:
    void Open(const Address& bind);
    void HandleEvent(TransportEvent& event);
    void HandleRequest(PeerId peer, const Address& from, BitStream& stream);
    void SendReject(PeerId peer, const std::string& reason);
    // Where a connection to the address is started: a new fault relay's front while faults are on.
    Address ConnectTarget(const Address& address);
    void PumpRelays();

    std::unique_ptr<NetTransport> m_Transport;
    bool m_Open = false;
    bool m_AllowConnections = false;
    std::map<PeerId, plat::Ref<NetConnection>> m_Connections;
    std::vector<plat::Ref<NetConnection>> m_ConnectionList;
    std::set<PeerId> m_Strangers;  // connected at ENet's level, no request read yet
    std::vector<Address> m_Discovery;
    FaultSettings m_Faults;
    std::vector<std::unique_ptr<FaultRelay>> m_Relays;
};

}  // namespace net
