// ResourceParticleFlare: the tuning of a burning flare (ParticleSystemFlare): the four times of
// its own clock at which it starts to light, burns at full strength, starts to die down and goes
// out.
//
// It carries the burn schedule alone: it holds no flame, smoke or light settings.
#pragma once

#include "resources/ResourceObject.h"

class ResourceParticleFlare : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleFlare)
public:
    // Named "Flare_Resource" unless a script names it, in the package "Global_Material".
    ResourceParticleFlare();

    // "BurnTime0" ... "BurnTime3".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // How long the flare burns: its last burn time.
    float GetDuration() const { return m_BurnTime3; }

    float m_BurnTime0 = 1.0f;  // seconds of the flare's clock: the ramp-up starts
    float m_BurnTime1 = 2.0f;  // full strength
    float m_BurnTime2 = 4.0f;  // the ramp-down starts
    float m_BurnTime3 = 5.0f;  // out
};
