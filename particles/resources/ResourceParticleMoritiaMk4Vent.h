// ResourceParticleMoritiaMk4Vent: the look of the gas a Mk4 rifle vents as it heats: the render
// type and target of its quads, the vent graphic (whether it shows, its rectangle, size and
// jitter), how long a vent runs at scale 1 ("Time"), and the puffs it lets out ("CloudData": how
// many a unit of scale, their life, whether they grow, their size and drift, and "Colour"). The
// rifle names its five vents' resources "MoritiaMk4Vent_Resource" and "MoritiaMk4Vent_Resource2"
// to "...5".
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"
#include "particles/systems/ParticleRenderTarget.h"
#include "platform/math/MathTypes.h"

class ResourceParticleMoritiaMk4Vent : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleMoritiaMk4Vent)
public:
    static constexpr const char* kDefaultName = "MoritiaMk4Vent_Resource";

    ResourceParticleMoritiaMk4Vent();

    // "ParticleType", "Render_Target", "DrawVentGraphic", "Colour", "TexCoord" ("Min_u",
    // "Min_v", "Max_u", "Max_v"), "Time", "Size", "Random", "CloudTexCoord" (the same four) and
    // "CloudData" ("Rate", "Life", "ChangeCloudSize", "Size", "Velx", "Vely", "Velz", "Random").
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The rifle holds its vents' looks from start-up, before their script is read: holding one
    // counts as loaded.
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // A texture rectangle: left u, top v, right u, bottom v.
    struct Rectangle {
        float minU = 0.0f, minV = 0.0f, maxU = 1.0f, maxV = 1.0f;
    };

    ParticleTypeRef m_ParticleType;
    // "Render_Target" as its index: 0 screen, 1 glow, 2 distortion.
    int32_t m_RenderTarget = PARTICLERENDERTARGET_SCREEN;
    bool m_DrawVentGraphic = true;
    uint32_t m_Colour = 0xFFFFFFFFu;
    Rectangle m_Texture;
    float m_Time = 1.0f;
    float m_Size = 0.1f;
    float m_Random = 0.01f;
    Rectangle m_CloudTexture;
    float m_CloudRate = 10.0f;
    float m_CloudLife = 1.0f;
    bool m_ChangeCloudSize = true;
    float m_CloudSize = 0.1f;
    Vec3 m_CloudVelocity{0.1f, 0.1f, 0.0f};
    float m_CloudRandom = 0.1f;
};
