/*
 * Drives one peer's connection through its states: the client moves from the transport's connect
 * through request and accept to Established, while the server gets there within acceptRequest. The
 * interface feeds in transport events and ordered messages, and calls writePackets on its tick to
 * send what postNetEvent has queued. Accept, reject and event messages are taken only in the state
 * that expects them. Endings decided here meet in end(), which runs one terminated callback and
 * takes the connection out of the interface; m_Ended then turns further endings and ordered
 * messages into no-ops.
 */
#include "platform/net/NetConnection.h"

#include "platform/net/BitStream.h"
#include "platform/net/NetConfig.h"
#include "platform/net/NetInterface.h"
#include "platform/net/NetLog.h"

namespace net {

NetConnection::NetConnection() = default;
NetConnection::~NetConnection() = default;

void NetConnection::writeConnectRequest(BitStream*) {}
// With no fields of its own to read, the default lets every request through; the kit's checks have
// already run in HandleRequest.
bool NetConnection::readConnectRequest(BitStream*, std::string&) { return true; }
void NetConnection::writeConnectAccept(BitStream*) {}
bool NetConnection::readConnectAccept(BitStream*, std::string&) { return true; }
void NetConnection::onConnectionEstablished() {}
void NetConnection::onConnectionTerminated(TerminationReason, const std::string&) {}
void NetConnection::onConnectTerminated(TerminationReason, const std::string&) {}
bool NetConnection::onServerFull(const std::string&) { return true; }
// The queue is drained from here, so an override has to call writeEvents itself or posted events
// stay pending.
void NetConnection::writePackets(uint32_t nowMs) { writeEvents(nowMs); }
void NetConnection::readUpdatePacket(BitStream&, uint32_t) {}
void NetConnection::onEnded() { m_PendingEvents.clear(); }

// A connection object serves one attempt: no path sets m_State back to NotConnected, so an ended
// one is refused here. A false return leaves the state untouched and runs no callback.
bool NetConnection::connect(NetInterface* netInterface, const Address& address) {
    if (!netInterface || !netInterface->isOpen() || m_State != State::NotConnected) return false;
    // The transport may be pointed at a fault relay, but m_Address keeps the address the caller
    // asked for.
    const PeerId peer = netInterface->getTransport().connect(netInterface->ConnectTarget(address));
    if (peer == kNoPeer) return false;
    startAsClient(netInterface, peer, address);
    return true;
}

void NetConnection::startAsClient(NetInterface* netInterface, PeerId peer, const Address& address) {
    m_Interface = netInterface;
    m_Peer = peer;
    m_Address = address;
    m_Initiator = true;
    m_State = State::AwaitingTransport;
    // Goes last because the interface files the connection under m_Peer, which must be set by then
    // for transport events to find it.
    netInterface->addConnection(this);
}

void NetConnection::onTransportConnected() {
    if (m_State != State::AwaitingTransport) return;
    PacketStream s;
    // HandleRequest reads these fields in this same order, and the game's fields come after them.
    s.writeInt(kRequest, kMessageTypeBits);
    s.writeU32(kProtocolMagic);
    s.writeU32(kProtocolVersion);
    s.writeU32(NetClassRep::digest());
    s.writeString(getClassRep()->getName());
    writeConnectRequest(&s);
    if (!s.isValid()) {
        Log("Network: the connect request to " + m_Address.toString() + " does not fit a packet");
        // The state is still AwaitingTransport, so this ends through onConnectTerminated.
        end(State::Disconnected, TerminationReason::SelfDisconnect, "", true);
        return;
    }
    sendOrdered(s);
    m_State = State::AwaitingAccept;
}

// The result tells the caller whether a refusal is still to be sent, not whether the connection
// lives. False leaves the connection unregistered and the text in refusal; true also covers a
// connection that was closed again during its callback or because the accept did not fit.
bool NetConnection::acceptRequest(NetInterface* netInterface, PeerId peer, const Address& address,
                                  BitStream& request, std::string& refusal) {
    m_Interface = netInterface;
    m_Peer = peer;
    m_Address = address;
    m_Initiator = false;
    std::string reason;
    const bool ok = readConnectRequest(&request, reason);
    // Checked before ok, since a game reader may return true without noticing that the stream ran
    // out.
    if (!request.isValid()) {
        refusal = kInvalidPacketText;
        return false;
    }
    if (!ok) {
        refusal = reason;
        return false;
    }
    m_State = State::Established;
    // Registered before the callback so that a disconnect inside it finds the connection in the
    // interface and can remove it. Events posted in the callback are only queued, so they leave
    // after the accept below; a client still awaiting its accept would refuse them.
    netInterface->addConnection(this);
    onConnectionEstablished();
    if (m_State != State::Established) return true;  // the callback closed it again
    PacketStream s;
    s.writeInt(kAccept, kMessageTypeBits);
    s.writeU32(kProtocolMagic);
    s.writeU32(NetClassRep::digest());
    writeConnectAccept(&s);
    if (!s.isValid()) {
        Log("Network: the connect accept to " + m_Address.toString() + " does not fit a packet");
        disconnect("");
        return true;
    }
    sendOrdered(s);
    return true;
}

// Without an interface, as after the interface's destructor has cleared it, the message is dropped
// silently.
void NetConnection::sendOrdered(const BitStream& s) {
    if (m_Interface) m_Interface->getTransport().send(m_Peer, kChannelOrdered, s.getBuffer(), s.getBytePosition());
}

void NetConnection::sendUpdates(const BitStream& s) {
    if (m_Interface) m_Interface->getTransport().send(m_Peer, kChannelUpdates, s.getBuffer(), s.getBytePosition());
}

void NetConnection::disconnect(const std::string& reason) {
    if (m_Ended) return;
    end(State::Disconnected, TerminationReason::SelfDisconnect, reason, true);
}

void NetConnection::refusePacket() {
    if (m_Ended) return;
    Log(std::string("Network: ") + m_Address.toString() + " sent a packet the kit cannot take; dropped");
    end(State::Disconnected, TerminationReason::InvalidPacket, kInvalidPacketText, true);
}

// The order matters. m_Ended is set first, so a disconnect called from a callback returns at once.
// The old state is noted before it is overwritten, because it picks the callback. The new state is
// in place before the callback runs, so events posted there are turned down. Pending events are
// let go after the callback, and the interface forgets the connection last.
void NetConnection::end(State state, TerminationReason reason, const std::string& text, bool tellPeer) {
    if (m_Ended) return;
    m_Ended = true;
    // The callbacks and removeConnection may drop the other references; this one keeps the object
    // alive to the end of the method.
    plat::Ref<NetConnection> hold(this);
    const bool wasEstablished = m_State == State::Established;
    m_State = state;
    if (m_Interface) {
        NetTransport& transport = m_Interface->getTransport();
        if (tellPeer) {
            PacketStream s;
            s.writeInt(kDisconnect, kMessageTypeBits);
            s.writeString(text);
            sendOrdered(s);
            // Follows the text message, so that the reason is handed to the transport ahead of the
            // close.
            transport.disconnect(m_Peer);
        } else {
            transport.reset(m_Peer);
        }
    }
    if (wasEstablished) {
        onConnectionTerminated(reason, text);
    } else {
        onConnectTerminated(reason, text);
    }
    onEnded();
    if (m_Interface) m_Interface->removeConnection(this);
}

// Covers a close that came without a kDisconnect message, hence the empty text. The peer is
// already gone, so nothing is sent to it.
void NetConnection::onTransportClosed(TerminationReason reason) {
    if (m_Ended) return;
    const State state = reason == TerminationReason::TimedOut ? State::TimedOut : State::Disconnected;
    end(state, reason, "", false);
}

void NetConnection::readOrderedMessage(BitStream& s) {
    if (m_Ended) return;
    const uint32_t type = s.readInt(kMessageTypeBits);
    if (!s.isValid()) return refusePacket();
    switch (type) {
        case kAccept: {
            // A second accept, or one reaching the server's end, fails here and drops the
            // connection.
            if (m_State != State::AwaitingAccept) return refusePacket();
            const uint32_t magic = s.readU32();
            const uint32_t digest = s.readU32();
            if (!s.isValid() || magic != kProtocolMagic) return refusePacket();
            if (digest != NetClassRep::digest()) {
                // The server counts itself as established by now, so it has to be told, unlike
                // after a reject.
                end(State::Refused, TerminationReason::Refused, "The two ends register different classes.", true);
                return;
            }
            std::string reason;
            const bool ok = readConnectAccept(&s, reason);
            if (!s.isValid()) return refusePacket();
            if (!ok) {
                end(State::Refused, TerminationReason::Refused, reason, true);
                return;
            }
            // Set before the callback so that postNetEvent already works inside it.
            m_State = State::Established;
            onConnectionEstablished();
            return;
        }
        case kReject: {
            if (m_State != State::AwaitingAccept) return refusePacket();
            const std::string reason = s.readString();
            if (!s.isValid()) return refusePacket();
            // If the hook itself disconnects, the end() below finds m_Ended set and does nothing.
            if (reason == kServerFullText) onServerFull(reason);
            end(State::Refused, TerminationReason::Refused, reason, false);
            return;
        }
        case kDisconnect: {
            const std::string reason = s.readString();
            if (!s.isValid()) return refusePacket();
            // Before the connection is established, a disconnect counts as a refusal. For example,
            // a server whose accept does not fit a packet sends kDisconnect with empty text, and
            // the client, still in AwaitingAccept, ends as Refused.
            const State state = m_State == State::Established ? State::Disconnected : State::Refused;
            const TerminationReason why =
                m_State == State::Established ? TerminationReason::RemoteDisconnect : TerminationReason::Refused;
            end(state, why, reason, false);
            return;
        }
        case kEvents:
            if (m_State != State::Established) return refusePacket();
            if (!readEvents(s)) refusePacket();
            return;
        // A kRequest lands here too: the interface reads the request before a connection exists,
        // so one arriving on a connection is out of place.
        default:
            return refusePacket();
    }
}

bool NetConnection::postNetEvent(NetEvent* event) {
    // Taken before the checks, so an event that nobody else holds is released when the post is
    // turned down.
    plat::Ref<NetEvent> hold(event);
    if (!event || m_State != State::Established) return false;
    if (m_PendingEvents.size() >= kMaxPendingEvents) {
        Log("Network: " + m_Address.toString() + " has more events waiting than the kit keeps; dropped");
        // Runs the terminated callback inside the caller's postNetEvent and clears the whole
        // queue.
        disconnect("");
        return false;
    }
    m_PendingEvents.push_back(hold);
    ++m_EventsPosted;
    event->notifyPosted(this);
    return true;
}

// Packs queued events into as few messages as fit, each carrying the number of its first event and
// a count. With m_NextSendSequence at 1, 300 small events go out as a message numbered 1 with 255
// events and one numbered 256 with 45, leaving the next number at 301.
void NetConnection::writeEvents(uint32_t nowMs) {
    const uint32_t idBits = NetClassRep::idBits(NetClassType::Event);
    // An event that may not be written yet holds back the ones behind it, for a while: after
    // that it goes as it would without a ghost (it runs nothing), so the rest are not held forever.
    const auto ready = [&](NetEvent* event) {
        if (event->readyToSend(this)) {
            m_EventWaiting = false;
            return true;
        }
        if (!m_EventWaiting) {
            m_EventWaiting = true;
            m_EventWaitingSince = nowMs;
        }
        // The unsigned difference stays right when the millisecond clock wraps around.
        if (nowMs - m_EventWaitingSince < kMaxEventWaitMs) return false;
        Log(std::string("Network: event ") + event->getClassName() + " waited too long for its ghost on " +
            m_Address.toString() + "; it runs nothing");
        m_EventWaiting = false;
        return true;
    };
    while (!m_PendingEvents.empty() && m_State == State::Established && ready(m_PendingEvents.front().Get())) {
        PacketStream s;
        s.writeInt(kEvents, kMessageTypeBits);
        s.writeU32(m_NextSendSequence);
        const size_t countAt = s.getBitPosition();
        // Holds the place of the count, which is filled in once the loop knows how many events
        // fitted.
        s.writeInt(0, 8);
        uint32_t count = 0;
        while (!m_PendingEvents.empty() && count < kMaxEventsPerMessage) {
            NetEvent* event = m_PendingEvents.front().Get();
            // The outer condition has already asked about the event at the front on entry. Asking
            // again after its wait ran out would find m_EventWaiting cleared and start a new wait.
            if (count > 0 && !ready(event)) break;
            const size_t start = s.getBitPosition();
            s.writeInt(event->getClassRep()->getClassId(), idBits);
            event->pack(this, &s);
            if (!s.isValid()) {
                // Takes the half-written event back out. One that overflows an empty message would
                // never fit and would block the queue, so it is dropped; it uses up no sequence
                // number.
                s.restore(start);
                if (count > 0) break;  // the next message has room for it
                Log(std::string("Network: event ") + event->getClassName() + " does not fit a message; dropped");
                m_PendingEvents.pop_front();
                continue;
            }
            // The queue's reference keeps the raw pointer valid, so the pop comes after this call.
            event->notifySent(this);
            m_PendingEvents.pop_front();
            ++count;
        }
        if (count == 0) continue;
        const size_t end = s.getBitPosition();
        s.setBitPosition(countAt);
        s.writeInt(count, 8);
        s.setBitPosition(end);
        m_NextSendSequence += count;
        sendOrdered(s);
    }
}

bool NetConnection::readEvents(BitStream& s) {
    const uint32_t first = s.readU32();
    const uint32_t count = s.readInt(8);
    // The first number must continue exactly where the last message stopped: after 1 to 255, only
    // 256 is taken. The writer sends no empty message, so a zero count is refused too.
    if (!s.isValid() || count == 0 || first != m_NextReceiveSequence) return false;
    const uint32_t idBits = NetClassRep::idBits(NetClassType::Event);
    // Every event of the message is read before any runs: one that cannot be read drops them all.
    std::vector<plat::Ref<NetEvent>> events;
    events.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = s.readInt(idBits);
        const NetClassRep* rep = s.isValid() ? NetClassRep::find(NetClassType::Event, id) : nullptr;
        if (!rep) return false;
        NetClassObject* made = rep->create();
        NetEvent* event = dynamic_cast<NetEvent*>(made);
        if (!event) {
            delete made;
            return false;
        }
        // Owns the event from here on, so the early returns below release it.
        plat::Ref<NetEvent> held(event);
        const EventDirection direction = event->getEventDirection();
        if ((direction == EventDirection::ServerToClient && !m_Initiator) ||
            (direction == EventDirection::ClientToServer && m_Initiator) || direction == EventDirection::Unset) {
            return false;
        }
        // Lets unpack see its own event's number: the third event of a message starting at 256
        // reads 258.
        m_ReadingSequence = first + i;
        event->unpack(this, &s);
        if (!s.isValid()) return false;
        events.push_back(std::move(held));
    }
    // Up to seven bits may be left over, as messages are sent in whole bytes.
    if (s.bitsLeft() >= 8) return false;  // bytes after the last event
    m_NextReceiveSequence += count;
    for (auto& event : events) {
        // An event may close the connection while it runs; the rest of the message is then
        // dropped. The result is still true, since the message itself was well formed.
        if (m_State != State::Established) break;
        ++m_EventsReceived;
        event->process(this);
    }
    if (m_State == State::Established) onEventsRun();
    return true;
}

}  // namespace net
