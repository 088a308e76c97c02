// ParticleSystemDustStorm: the level-wide dust storm, made on first use. It keeps its two
// program-wide flags (whether a storm blows and whether it is drawn; a session that ends clears
// both, so the next level starts calm), the storm resource every storm takes its tuning from, and
// the templates its dust and raindrops start as, which take the resource's settings whenever the
// resource is applied. The storm draws nothing yet: its simulation and drawing come with the
// particle pools.
#pragma once

#include "core/ProgramSingleton.h"
#include "particles/systems/Particle.h"
#include "particles/resources/ResourceParticleDustStorm.h"
#include "resources/ResourcePtr.h"

class ParticleSystemDustStorm : public ProgramSingleton<ParticleSystemDustStorm> {
public:
    ParticleSystemDustStorm(const ParticleSystemDustStorm&) = delete;
    ParticleSystemDustStorm& operator=(const ParticleSystemDustStorm&) = delete;

    // Sets both flags.
    static void SetStormActive(bool active) {
        s_StormActive = active;
        s_StormVisible = active;
    }
    static bool IsStormActive() { return s_StormActive; }
    static bool IsStormVisible() { return s_StormVisible; }

    // The resource of every storm, program-wide; empty until a storm or a script sets it.
    static ResourcePtr<ResourceParticleDustStorm>& SharedResource();
    // Holds the resource (none empties the reference) and applies it.
    void SetResource(ResourceParticleDustStorm* resource);
    // The templates take the shared resource's settings; nothing without one.
    void ApplyResource();

    // What a new dust particle and a new raindrop start as.
    const Particle& GetDustTemplate() const { return m_DustTemplate; }
    const Particle& GetRainTemplate() const { return m_RainTemplate; }
    // The resource last applied, for comparison only (it may be gone).
    const ResourceParticleDustStorm* GetAppliedResource() const { return m_Applied; }

private:
    friend class ProgramSingleton<ParticleSystemDustStorm>;
    ParticleSystemDustStorm() = default;
    ~ParticleSystemDustStorm() = default;

    Particle m_DustTemplate;
    Particle m_RainTemplate;
    const ResourceParticleDustStorm* m_Applied = nullptr;

    static inline bool s_StormActive = false;
    static inline bool s_StormVisible = false;
};
