// ResourceParticleDustEx: the settings of a one-shot dust burst (a muzzle's fire ball, a shower
// of embers): how many motes it throws, how fast along its direction and how widely spread.
#pragma once

#include <cstdint>

#include "resources/ResourceObject.h"

class ResourceParticleDustEx : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleDustEx)
public:
    // At most this many motes in one burst, whatever the data asks.
    static constexpr int32_t kMaxLaunchNum = 256;

    ResourceParticleDustEx();

    // "LaunchNum", "Speed", "Variance".
    void DeclareVariables() override;
    // The count clamped to 0..kMaxLaunchNum.
    void ReadVariables() override;
    void WriteVariables() override;
    std::string GetKeyName() const override { return "ParticleDustEx"; }
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    int32_t m_LaunchNum = 24;
    float m_Speed = 6.0f;
    float m_Variance = 1.5f;
};
