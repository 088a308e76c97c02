/*
 * Keeps the links between a parent object and its ghosts. A parent lists a connection and a slot
 * index per ghost, so marking state writes straight into the masks of those slots, while a ghost
 * knows just its owning connection. The destructor undoes either side.
 */
#include "platform/net/NetObject.h"

#include "platform/net/GhostConnection.h"
#include "platform/net/NetEvent.h"

namespace net {

NetObject::NetObject() : m_Handle(std::make_shared<NetObject*>(this)) {}

NetObject::~NetObject() {
    *m_Handle = nullptr;
    // A parent: its ghosts are killed. A ghost: its connection forgets it.
    std::vector<GhostRef> refs;
    // The list is emptied before the loop, so a detachObject that edits m_Ghosts cannot invalidate
    // the iteration.
    refs.swap(m_Ghosts);
    for (const GhostRef& ref : refs) ref.connection->detachObject(ref.index);
    if (m_IsGhost && m_OwningConnection) m_OwningConnection->ghostDestroyed(this, m_GhostIndex);
}

void NetObject::setMaskBits(uint32_t bits) {
    for (const GhostRef& ref : m_Ghosts) ref.connection->m_Slots[ref.index].mask |= bits;
}

void NetObject::clearMaskBits(uint32_t bits) {
    for (const GhostRef& ref : m_Ghosts) ref.connection->m_Slots[ref.index].mask &= ~bits;
}

uint32_t NetObject::packUpdate(GhostConnection*, uint32_t, BitStream*) { return 0; }
void NetObject::unpackUpdate(GhostConnection*, BitStream*) {}
void NetObject::performScopeQuery(GhostConnection*) {}
bool NetObject::onGhostAdd(GhostConnection*) { return true; }
void NetObject::onGhostRemove() {}
void NetObject::onGhostAvailable(GhostConnection*) {}

void NetObject::postNetEvent(NetEvent* event) {
    plat::Ref<NetEvent> hold(event);  // freed here when no connection takes it
    if (m_IsGhost) {
        if (m_OwningConnection) m_OwningConnection->postNetEvent(event);
        return;
    }
    // A copy, so that the loop stays valid if posting changes m_Ghosts.
    const std::vector<GhostRef> refs = m_Ghosts;
    for (const GhostRef& ref : refs) {
        if (ref.connection->m_Slots[ref.index].created) ref.connection->postNetEvent(event);
    }
}

}  // namespace net
