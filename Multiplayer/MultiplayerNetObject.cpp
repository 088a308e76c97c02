#include "Multiplayer/MultiplayerNetObject.h"

#include "core/Abstract.h"

MultiplayerNetObject::~MultiplayerNetObject() {
    // The entity may be gone already: reach it only through the registry. A ghost flagged dead
    // is still the entity's link, so compare the link itself rather than GetNetGhost.
    Abstract* entity = ObjectRegistry::Instance().FindLive(m_Entity);
    if (entity) entity->ForgetNetGhost(this);
}
