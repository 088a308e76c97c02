// ResourceParticleMoritiaMk4Vent: the look of the smoke a Mk4 rifle vents as it heats: how long a
// vent runs at scale 1 ("Time"), the vent graphic's size and jitter, and the puffs it lets out
// ("CloudData": how many a start, their life, size and drift). The rifle names its five vents'
// resources "MoritiaMk4Vent_Resource" and "MoritiaMk4Vent_Resource2" to "...5".
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"
#include "resources/ResourceObject.h"

class ResourceParticleMoritiaMk4Vent : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleMoritiaMk4Vent)
public:
    static constexpr const char* kDefaultName = "MoritiaMk4Vent_Resource";

    ResourceParticleMoritiaMk4Vent();

    // "DrawVentGraphic", "Time", "Size", "Random" and the set "CloudData" ("Rate", "Life",
    // "Size", "Velx", "Vely", "Velz", "Random").
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    bool m_DrawVentGraphic = true;
    float m_Time = 1.0f;
    float m_Size = 0.1f;
    float m_Random = 0.01f;
    float m_CloudRate = 10.0f;
    float m_CloudLife = 1.0f;
    float m_CloudSize = 0.1f;
    Vec3 m_CloudVelocity{0.1f, 0.1f, 0.0f};
    float m_CloudRandom = 0.1f;
};
