/*
 * Links transports inside one process by pushing events straight into each other's queues; the
 * address map, the links, the clock and the held messages they share live in FakeNetwork. A
 * transport must be open before it can connect, and connect builds a link whose two ends have
 * their own peer ids. A message goes through send, where the tap, the drop filter and the holds
 * act in that order, then through Deliver into the receiver's queue, from which poll takes it.
 * Links stay in the list for the network's lifetime: a broken one is only marked silent, and a
 * later poll turns that silence into time-outs.
 */
#include "platform/net/FakeTransport.h"

#include <algorithm>

#include "platform/net/NetConfig.h"

namespace net {

// A transport's destructor calls Remove only while its bound address is valid, so clearing the
// addresses keeps a transport that outlives the network from reaching into it.
FakeNetwork::~FakeNetwork() {
    for (auto& [address, transport] : m_Bound) transport->m_Bound = Address();
}

std::unique_ptr<FakeTransport> FakeNetwork::makeTransport() {
    return std::make_unique<FakeTransport>(*this);
}

void FakeNetwork::sever(const Address& x, const Address& y) {
    for (auto& link : m_Links) {
        if (!link->a.transport || !link->b.transport) continue;
        const Address pa = link->a.transport->m_Bound, pb = link->b.transport->m_Bound;
        if ((pa == x && pb == y) || (pa == y && pb == x)) {
            // The time-out runs from the first silence: a pair severed at 100 and again at 500
            // still counts from 100.
            if (!link->silent) link->silentSince = m_Now;
            link->silent = true;
        }
    }
}

void FakeNetwork::holdOrdered(const Address& from, const Address& to, bool hold) {
    const std::pair<Address, Address> pair{from, to};
    const auto it = std::find(m_Holds.begin(), m_Holds.end(), pair);
    if (hold) {
        if (it == m_Holds.end()) m_Holds.push_back(pair);
        return;
    }
    if (it == m_Holds.end()) return;
    m_Holds.erase(it);
    // Other pairs may still be held, so the queue is walked once from the front: their messages
    // are kept in the order they had, and the released ones are delivered in the order they were
    // sent.
    std::deque<Held> kept;
    for (Held& held : m_HeldMessages) {
        Link* link = FindLink(held.from, held.peer);
        const End* to = link ? (link->a.transport == held.from ? &link->b : &link->a) : nullptr;
        if (to && to->transport && IsHeld(held.from, to->transport)) {
            kept.push_back(std::move(held));
        } else if (link) {
            Deliver(*link, held.from, std::move(held.event));
        }
    }
    m_HeldMessages = std::move(kept);
}

bool FakeNetwork::IsHeld(const FakeTransport* from, const FakeTransport* to) const {
    return std::find(m_Holds.begin(), m_Holds.end(), std::pair<Address, Address>{from->m_Bound, to->m_Bound}) !=
           m_Holds.end();
}

// Ids count from 1 in every transport, so an id names a link only together with the transport it
// belongs to. Closed and timed-out links are found too; callers check `open` themselves.
FakeNetwork::Link* FakeNetwork::FindLink(FakeTransport* t, PeerId id) {
    for (auto& link : m_Links) {
        if ((link->a.transport == t && link->a.id == id) || (link->b.transport == t && link->b.id == id))
            return link.get();
    }
    return nullptr;
}

void FakeNetwork::Deliver(Link& link, FakeTransport* from, TransportEvent event) {
    End& to = link.a.transport == from ? link.b : link.a;
    // A silent link, a destroyed receiver or an end that has closed swallows the event, and the
    // caller is not told.
    if (link.silent || !to.transport || !to.open) return;
    // The receiver knows the link by its own id: if it is 3 to the sender and 1 to the receiver,
    // the event must carry 1.
    event.peer = to.id;
    event.address = from->m_Bound;
    to.transport->m_Queue.push_back(std::move(event));
}

// Covers every link of the network, whichever transport polls. `timedOut` lets a link report once,
// and an end that had already closed gets no event.
void FakeNetwork::CheckTimeouts() {
    for (auto& link : m_Links) {
        if (!link->silent || link->timedOut || m_Now - link->silentSince < kTimeoutMinMs) continue;
        link->timedOut = true;
        for (End* end : {&link->a, &link->b}) {
            if (!end->transport || !end->open) continue;
            TransportEvent e;
            e.kind = TransportEvent::Kind::TimedOut;
            e.peer = end->id;
            end->open = false;
            end->transport->m_Queue.push_back(std::move(e));
        }
    }
}

void FakeNetwork::Remove(FakeTransport* t) {
    // A transport whose open failed may share an address with another, so the entry goes only if
    // it points to this one.
    if (m_Bound.count(t->m_Bound) && m_Bound[t->m_Bound] == t) m_Bound.erase(t->m_Bound);
    // What a transport that is gone kept back goes with it.
    std::erase_if(m_HeldMessages, [t](const Held& held) { return held.from == t; });
    for (auto& link : m_Links) {
        for (End* end : {&link->a, &link->b}) {
            if (end->transport != t) continue;
            // The link itself stays, with this end emptied, so that the surviving end can still
            // find it by id and later time out.
            end->transport = nullptr;
            end->open = false;
            if (!link->silent) link->silentSince = m_Now;
            link->silent = true;
        }
    }
}

FakeTransport::~FakeTransport() {
    if (m_Bound.isValid()) m_Network.Remove(this);
}

bool FakeTransport::open(const Address& bind) {
    Address a = bind;
    if (a.port == 0) a.port = m_Network.m_NextPort++;
    if (a.netNum == Address::kAny) a.netNum = 0x7F000001u;
    if (m_Network.m_Bound.count(a)) return false;
    m_Bound = a;
    m_Network.m_Bound[a] = this;
    return true;
}

PeerId FakeTransport::connect(const Address& to) {
    if (!m_Bound.isValid()) return kNoPeer;
    auto link = std::make_unique<FakeNetwork::Link>();
    link->a = {this, m_NextId++, true};
    auto it = m_Network.m_Bound.find(to);
    if (it == m_Network.m_Bound.end()) {
        link->silent = true;  // nobody answers: the connect times out
        link->silentSince = m_Network.m_Now;
    } else {
        FakeTransport* other = it->second;
        link->b = {other, other->m_NextId++, true};
        // Both ends get their Connected event at once, each with its own id and the other's
        // address; the caller sees its own at its next poll, after it has the returned id.
        TransportEvent up;
        up.kind = TransportEvent::Kind::Connected;
        up.peer = link->b.id;
        up.address = m_Bound;
        other->m_Queue.push_back(up);
        up.peer = link->a.id;
        up.address = to;
        m_Queue.push_back(up);
    }
    const PeerId id = link->a.id;
    m_Network.m_Links.push_back(std::move(link));
    return id;
}

void FakeTransport::disconnect(PeerId peer) {
    FakeNetwork::Link* link = m_Network.FindLink(this, peer);
    if (!link) return;
    TransportEvent e;
    e.kind = TransportEvent::Kind::Disconnected;
    // The event has to go out before the ends close, since Deliver drops whatever is meant for a
    // closed end. The side that disconnects gets no event.
    m_Network.Deliver(*link, this, e);
    (link->a.transport == this ? link->a : link->b).open = false;
    FakeNetwork::End& other = link->a.transport == this ? link->b : link->a;
    other.open = false;
}

// Unlike disconnect, this tells the other end nothing: it sees only silence and times out, while
// this end, already closed, gets no event.
void FakeTransport::reset(PeerId peer) {
    FakeNetwork::Link* link = m_Network.FindLink(this, peer);
    if (!link) return;
    (link->a.transport == this ? link->a : link->b).open = false;
    if (!link->silent) link->silentSince = m_Network.m_Now;
    link->silent = true;
}

// False means that this end has no open link under that id. A message that is dropped, held or
// sent into silence still returns true and is still counted.
bool FakeTransport::send(PeerId peer, uint8_t channel, const uint8_t* data, size_t size) {
    FakeNetwork::Link* link = m_Network.FindLink(this, peer);
    if (!link || !(link->a.transport == this ? link->a : link->b).open) return false;
    m_Network.m_Datagrams++;
    m_Network.m_Bytes += size;
    TransportEvent e;
    e.kind = TransportEvent::Kind::Message;
    e.channel = channel;
    e.data.assign(data, data + size);
    const FakeNetwork::End& to = link->a.transport == this ? link->b : link->a;
    if (m_Network.m_Tap && to.transport) m_Network.m_Tap(m_Bound, to.transport->m_Bound, channel, e.data);
    if (channel == kChannelUpdates && m_Network.m_Drop) {
        if (to.transport && m_Network.m_Drop(m_Bound, to.transport->m_Bound, e.data)) return true;
    }
    if (channel == kChannelOrdered && to.transport && m_Network.IsHeld(this, to.transport)) {
        // The sender's id is stored, because holdOrdered looks the link up again from the sender's
        // side when it lets go.
        m_Network.m_HeldMessages.push_back({this, peer, std::move(e)});
        return true;
    }
    m_Network.Deliver(*link, this, std::move(e));
    return true;
}

bool FakeTransport::sendConnectionless(const Address& to, const uint8_t* data, size_t size) {
    // The extra byte stands for the connectionless mark, which is counted but not put into the
    // event: a payload of 10 bytes counts as 11.
    if (size + 1 > kMaxDatagram || !m_Bound.isValid()) return false;
    m_Network.m_Datagrams++;
    m_Network.m_Bytes += size + 1;
    auto it = m_Network.m_Bound.find(to);
    if (it == m_Network.m_Bound.end()) return true;  // nobody there: lost, as UDP would be
    if (m_Network.m_Tap) m_Network.m_Tap(m_Bound, to, 0xFF, std::vector<uint8_t>(data, data + size));
    TransportEvent e;
    e.kind = TransportEvent::Kind::Connectionless;
    e.address = m_Bound;
    e.data.assign(data, data + size);
    it->second->m_Queue.push_back(std::move(e));
    return true;
}

bool FakeTransport::poll(TransportEvent& out) {
    // Checked before the queue is looked at, so a time-out that has just become due is returned by
    // this same call.
    m_Network.CheckTimeouts();
    if (m_Queue.empty()) return false;
    out = std::move(m_Queue.front());
    m_Queue.pop_front();
    return true;
}

Address FakeTransport::peerAddress(PeerId peer) const {
    // FindLink takes a non-const transport but only compares the pointer, so the cast changes
    // nothing here.
    FakeNetwork::Link* link = m_Network.FindLink(const_cast<FakeTransport*>(this), peer);
    if (!link) return Address();
    const FakeNetwork::End& other = link->a.transport == this ? link->b : link->a;
    return other.transport ? other.transport->m_Bound : Address();
}

}  // namespace net
