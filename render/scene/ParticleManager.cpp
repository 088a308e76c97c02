#include "render/scene/ParticleManager.h"

void ParticleManager::Register(ParticleSystemActor* system) {
    if (system) m_Systems.insert(system);
}

void ParticleManager::Remove(ParticleSystemActor* system) { m_Systems.erase(system); }
