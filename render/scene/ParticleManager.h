// ParticleManager: the particle systems of one render scene. A system registers itself when it
// enters the scene's zone and is activated, and removes itself when it leaves or goes; the
// renderer collects their particles each time it draws the scene. This is the registration
// side: the set of systems, ordered by address, none twice.
#pragma once

#include <set>

class ParticleSystemActor;

class ParticleManager {
public:
    ParticleManager() = default;
    ~ParticleManager() = default;
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // A system registered already stays once.
    void Register(ParticleSystemActor* system);
    // Nothing when the system is not registered.
    void Remove(ParticleSystemActor* system);

    const std::set<ParticleSystemActor*>& GetSystems() const { return m_Systems; }

private:
    std::set<ParticleSystemActor*> m_Systems;
};
