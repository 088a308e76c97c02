// ResourceParticleGeneric: the tuning of the general-purpose emitter (ParticleSystemGeneric):
// how long an effect runs, how long it waits before its first burst, how many particles a burst
// launches and how long they live. The materials name these in their hit effects.
//
// This first form carries what a burst needs; the texture, colour, size, motion and trail
// settings join it with the emitter's full simulation.
#pragma once

#include <cstdint>
#include <string>

#include "resources/ResourceObject.h"

class ResourceParticleGeneric : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleGeneric)
public:
    // Named "ParticleGeneric_Resource" unless a script names it, in the package "Global_Material".
    ResourceParticleGeneric();

    // "ParticleType", "EffectLifeTime", "StartDelay", the set "LaunchInfo" ("LaunchNum",
    // "Size_Start") and the set "MovementInfo" ("Life_Min", "Life_Max").
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Nothing to load: the properties are the data.
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    std::string m_ParticleTypeName;  // the render type (a ResourceParticleTypeSimple) by name
    float m_EffectLifeTime = -1.0f;  // seconds of continuous emission; -1 for ever
    float m_StartDelay = 0.0f;       // seconds before the first burst
    int32_t m_LaunchNum = 1;         // particles per burst
    float m_SizeStart = 0.1f;        // world units
    float m_LifeMin = 1.0f;          // seconds
    float m_LifeMax = 1.0f;
};
