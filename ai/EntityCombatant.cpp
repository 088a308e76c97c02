/*
 * Counts a death through stack adapters that exist only during the register call.
 */
#include "ai/EntityCombatant.h"

#include "ai/RegisterManager.h"

void RegisterEntityDeath(AIEntity* dead, AIEntity* killer) {
    EntityCombatant entity(dead);
    EntityCombatant by(killer);
    RegisterManager::Instance()->RegisterDeath(&entity, killer ? &by : nullptr);
}
