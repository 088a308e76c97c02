/*
 * Owns the transport and turns its events into calls on connections. A tick pumps the fault
 * relays, polls the transport, hands each event to its peer's connection, then lets the
 * established connections write and flushes the result. A peer without a connection is kept in
 * m_Strangers until its first ordered message, which HandleRequest either turns into a connection
 * or turns away. Connections are held by reference both in a map by peer, for lookup, and in a
 * list, for writing; the two are changed together.
 */
#include "platform/net/NetInterface.h"

#include "platform/net/BitStream.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/NetConfig.h"
#include "platform/net/NetLog.h"
#include "platform/net/NetSettings.h"

namespace net {

namespace {
// A tick reads at most this many transport events; the rest wait for the next.
constexpr int kMaxEventsPerTick = 1 << 16;
}  // namespace

NetInterface::NetInterface(const Address& bind) : m_Transport(std::make_unique<EnetTransport>()) { Open(bind); }

NetInterface::NetInterface(std::unique_ptr<NetTransport> transport, const Address& bind)
    : m_Transport(std::move(transport)) {
    Open(bind);
}

// A failed bind does not throw here: m_Open stays false, and connecting and sendto then return
// false.
void NetInterface::Open(const Address& bind) {
    m_Open = m_Transport->open(bind);
    m_Discovery = DiscoveryAddresses();
    m_Faults = FaultSettingsFromEnvironment();
}

// Really opens a transport on the address and lets it go on return, so the answer describes only
// that moment.
bool NetInterface::CanBind(const Address& bind) {
    EnetTransport probe;
    return probe.open(bind);
}

NetInterface::~NetInterface() {
    // The peers are told; the connections' callbacks do not run (their owners may be gone).
    for (auto& [peer, connection] : m_Connections) {
        m_Transport->disconnect(peer);
        // Does by hand what end() would do, because end() would erase from m_Connections under
        // this loop. With m_Ended set and no interface, a later disconnect by someone still
        // holding the connection does nothing.
        connection->m_Ended = true;
        connection->m_Interface = nullptr;
        connection->onEnded();
    }
    // Pushes the disconnects out before the transport is destroyed.
    m_Transport->flush();
}

Address NetInterface::getBoundAddress() const { return m_Transport->boundAddress(); }

Address NetInterface::ConnectTarget(const Address& address) {
    // Relays are used only with a real ENet transport; a transport passed in by the caller that is
    // of another kind gets the address unchanged. A relay that cannot open also falls back to the
    // direct address.
    if (!m_Faults.enabled || !dynamic_cast<EnetTransport*>(m_Transport.get())) return address;
    auto relay = std::make_unique<FaultRelay>(m_Faults, Address(0x7F000001u, 0), address);
    if (!relay->isOpen()) return address;
    Log("Network: the connection to " + address.toString() + " goes through a fault relay at " +
        relay->frontAddress().toString());
    // Copied out before the move, which leaves relay empty.
    const Address front = relay->frontAddress();
    m_Relays.push_back(std::move(relay));
    return front;
}

// Maps a target to the front of the first relay made for it, or back to itself when there is none.
Address NetInterface::PathTo(const Address& address) const {
    for (const auto& relay : m_Relays)
        if (relay->targetAddress() == address) return relay->frontAddress();
    return address;
}

void NetInterface::PumpRelays() {
    for (auto& relay : m_Relays) relay->Pump();
}

void NetInterface::Tick() {
    PumpRelays();
    RoutingSwitch* routing = getRouting();
    if (routing && routing->isOn()) {
        // Held for the whole polling pass, so the connection callbacks and event handlers it runs
        // are called under this lock. Writing in processConnections happens after it is released.
        std::lock_guard lock(routing->incoming().mutex());
        checkIncomingPackets();
    } else {
        checkIncomingPackets();
    }
    processConnections();
}

void NetInterface::checkIncomingPackets() {
    TransportEvent event;
    // The limit is tested before poll, so reaching it takes no event off the transport that would
    // then be lost.
    for (int i = 0; i < kMaxEventsPerTick && m_Transport->poll(event); ++i) HandleEvent(event);
}

void NetInterface::processConnections() {
    const uint32_t now = m_Transport->nowMs();
    // A copy, because a connection that ends while writing removes itself from m_ConnectionList.
    // The references also keep it alive until the loop is done.
    const std::vector<plat::Ref<NetConnection>> list = m_ConnectionList;
    for (const auto& connection : list) {
        // Asked again for each one, since an earlier connection's writing may have closed it.
        if (connection->isEstablished()) connection->writePackets(now);
    }
    m_Transport->flush();
    // Moves on what the flush has just sent into the relays, without waiting for the next tick.
    PumpRelays();
}

void NetInterface::handleInfoPacket(const Address&, uint8_t, BitStream*) {}

void NetInterface::HandleEvent(TransportEvent& e) {
    using Kind = TransportEvent::Kind;
    if (e.kind == Kind::Connectionless) {
        // One byte less than a full datagram, which leaves room for the connectionless mark: at
        // most 1499 bytes.
        if (e.data.empty() || e.data.size() > kMaxDatagram - 1) return;
        const uint8_t type = e.data[0];
        // Types 8 to 127 pass: 0x07 is below the first info type, and 0x80 has the top bit set.
        if (type < kFirstInfoPacketType || (type & 0x80)) return;
        BitStream s(e.data.data() + 1, e.data.size() - 1);
        handleInfoPacket(e.address, type, &s);
        return;
    }
    auto it = m_Connections.find(e.peer);
    // Holds a reference of its own, because handling the event may end the connection and erase
    // its map entry.
    plat::Ref<NetConnection> connection = it == m_Connections.end() ? nullptr : it->second;
    switch (e.kind) {
        case Kind::Connected:
            if (connection) {
                connection->onTransportConnected();
            } else if (!m_AllowConnections) {
                m_Transport->reset(e.peer);  // not answered
            } else {
                m_Strangers.insert(e.peer);
            }
            return;
        case Kind::Disconnected:
        case Kind::TimedOut:
            // Does nothing for a peer that already has a connection, as it left the set with its
            // request.
            m_Strangers.erase(e.peer);
            if (connection) {
                connection->onTransportClosed(e.kind == Kind::TimedOut ? TerminationReason::TimedOut
                                                                       : TerminationReason::RemoteDisconnect);
            }
            return;
        case Kind::Message: {
            if (e.data.size() > kMaxMessage) return;
            BitStream s(e.data.data(), e.data.size());
            if (connection) {
                if (e.channel == kChannelOrdered) {
                    connection->readOrderedMessage(s);
                } else if (e.channel == kChannelUpdates && connection->isEstablished()) {
                    connection->readUpdatePacket(s, m_Transport->nowMs());
                }
            } else if (m_Strangers.count(e.peer) && e.channel == kChannelOrdered) {
                HandleRequest(e.peer, e.address, s);
            }
            return;
        }
        default:
            return;
    }
}

// For peers whose connection was never registered, so the text goes straight through the
// transport. The client ends as Refused on reading it.
void NetInterface::SendReject(PeerId peer, const std::string& reason) {
    PacketStream s;
    s.writeInt(NetConnection::kReject, NetConnection::kMessageTypeBits);
    s.writeString(reason);
    m_Transport->send(peer, kChannelOrdered, s.getBuffer(), s.getBytePosition());
    m_Transport->disconnect(peer);
}

void NetInterface::HandleRequest(PeerId peer, const Address& from, BitStream& s) {
    // A peer gets one try: whatever it sends after a failed request finds neither a connection nor
    // a stranger entry and is ignored.
    m_Strangers.erase(peer);
    // Asked again because connections may have been turned off since the peer connected.
    if (!m_AllowConnections) {
        m_Transport->reset(peer);
        return;
    }
    const uint32_t type = s.readInt(NetConnection::kMessageTypeBits);
    const uint32_t magic = s.readU32();
    const uint32_t version = s.readU32();
    const uint32_t digest = s.readU32();
    const std::string className = s.readString();
    if (!s.isValid() || type != NetConnection::kRequest || magic != kProtocolMagic) {
        m_Transport->reset(peer);  // a stranger's bytes that are no request get no answer
        return;
    }
    if (version != kProtocolVersion) return SendReject(peer, "The two ends speak different versions.");
    if (digest != NetClassRep::digest()) return SendReject(peer, "The two ends register different classes.");
    const NetClassRep* rep = NetClassRep::findByName(className);
    // The name comes from the peer, so it must name a registered class of the connection kind
    // before anything is created.
    if (!rep || rep->getType() != NetClassType::Connection) return SendReject(peer, kInvalidPacketText);
    NetClassObject* made = rep->create();
    auto* connection = dynamic_cast<NetConnection*>(made);
    if (!connection) {
        delete made;
        return SendReject(peer, kInvalidPacketText);
    }
    // Once accepted, the interface's map and list hold the connection; when it is refused, this is
    // the reference that releases it.
    plat::Ref<NetConnection> hold(connection);
    std::string refusal;
    if (!connection->acceptRequest(this, peer, from, s, refusal)) SendReject(peer, refusal);
}

bool NetInterface::sendto(const Address& address, const uint8_t* data, size_t size) {
    if (!m_Open || size == 0 || size > kMaxDatagram - 1) return false;
    if (address.netNum == Address::kBroadcast && !m_Discovery.empty()) {
        bool ok = true;
        // Each target is a copy, so filling in the caller's port leaves m_Discovery unchanged.
        for (Address target : m_Discovery) {
            if (target.port == 0) target.port = address.port;
            // The send stands before ok, so one failure does not keep the remaining targets from
            // being tried; the result is true only if all succeed.
            ok = m_Transport->sendConnectionless(target, data, size) && ok;
        }
        return ok;
    }
    return m_Transport->sendConnectionless(address, data, size);
}

bool NetInterface::sendto(const Address& address, const BitStream& stream) {
    return sendto(address, stream.getBuffer(), stream.getBytePosition());
}

void NetInterface::addConnection(NetConnection* connection) {
    plat::Ref<NetConnection> hold(connection);
    // The first connection of a peer stays; a second one enters neither the map nor the list.
    if (m_Connections.count(connection->m_Peer)) return;
    m_Connections[connection->m_Peer] = hold;
    m_ConnectionList.push_back(hold);
}

void NetInterface::removeConnection(NetConnection* connection) {
    auto it = m_Connections.find(connection->m_Peer);
    // The entry goes only if it is this very connection, so another one filed under the same peer
    // is left in place.
    if (it != m_Connections.end() && it->second.Get() == connection) m_Connections.erase(it);
    for (auto i = m_ConnectionList.begin(); i != m_ConnectionList.end(); ++i) {
        if (i->Get() == connection) {
            m_ConnectionList.erase(i);
            break;
        }
    }
}

}  // namespace net
