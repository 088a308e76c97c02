#include "platform/net/NetEvent.h"

#include "platform/net/BitStream.h"
#include "platform/net/GhostConnection.h"

namespace net {

bool NetObjectEvent::readyToSend(NetConnection* connection) {
    auto* ghosts = dynamic_cast<GhostConnection*>(connection);
    NetObject* destination = m_Destination.get();
    return m_ObjectDirection != ObjectDirection::ToGhost || !ghosts || !destination ||
           !ghosts->isGhostOnItsWay(destination);
}

void NetObjectEvent::pack(NetConnection* connection, BitStream* stream) {
    auto* ghosts = dynamic_cast<GhostConnection*>(connection);
    NetObject* destination = m_Destination.get();
    int64_t index = -1;
    if (ghosts && destination) {
        if (m_ObjectDirection == ObjectDirection::ToGhost) {
            index = ghosts->getGhostIndex(destination);
        } else if (destination->isGhost() && destination->getOwningConnection() == ghosts &&
                   ghosts->resolveGhost(destination->getGhostIndex()) == destination) {
            // A killed ghost kept for the calls to it no longer speaks for its index, which
            // may name another object on the sender's side by now.
            index = destination->getGhostIndex();
        }
    }
    if (stream->writeFlag(index >= 0)) {
        stream->writeInt(uint32_t(index), kGhostIndexBits);
        packArguments(stream);
    }
}

void NetObjectEvent::unpack(NetConnection* connection, BitStream* stream) {
    auto* ghosts = dynamic_cast<GhostConnection*>(connection);
    // An event to ghosts goes only where ghosts are received, one to a parent only where they
    // are sent: anything else is an invalid packet.
    const bool fits = ghosts && (m_ObjectDirection == ObjectDirection::ToGhost ? ghosts->doesGhostTo()
                                                                                : ghosts->doesGhostFrom());
    if (!fits) {
        stream->setFailed();
        return;
    }
    if (!stream->readFlag()) return;
    const uint32_t index = stream->readInt(kGhostIndexBits);
    m_Destination = m_ObjectDirection == ObjectDirection::ToGhost ? ghosts->resolveEventGhost(index)
                                                                  : ghosts->resolveGhostParent(index);
    unpackArguments(stream);
}

void NetObjectEvent::process(NetConnection* connection) {
    NetObject* destination = m_Destination.get();
    if (destination && checkClass(destination)) processOn(destination, connection);
}

}  // namespace net
