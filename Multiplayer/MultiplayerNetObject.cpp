#include "Multiplayer/MultiplayerNetObject.h"

#include "core/Abstract.h"

MultiplayerNetObject::~MultiplayerNetObject() {
    // The entity may be gone already: reach it only through the registry.
    Abstract* entity = ObjectRegistry::Instance().FindLive(m_Entity);
    if (entity && entity->GetNetGhost() == this) entity->SetNetGhost(nullptr);
}
