// ResourceParticleDustStorm: the weather of a level: dust blown about the viewer, an optional
// rain of streaks, and the sky's scattering that the storm moves the atmosphere to. The one
// ParticleSystemDustStorm holds one at a time; the script action that starts a storm names it.
//
// The two scattering densities are not given directly: "Fog Half Distance" H and "Fog Percent
// Mie" P make them, Rayleigh (1 - P / 100) / H² and Mie (P / 100) / H², recomputed at every
// reading. Older texts that still name "RayLeigh Density" and "Mie Density" are converted to H
// and P once and lose the old names. "Grap from Atmosphere" read as true copies the scattering
// the atmosphere has now, once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/math/MathTypes.h"
#include "particles/resources/ParticleResource.h"
#include "resources/ResourceObject.h"

class ResourceParticleDustStorm : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleDustStorm)
public:
    // The resource every storm holds until a script names another.
    static constexpr const char* kDefaultName = "DustStorm_Resource";

    ResourceParticleDustStorm();

    // "ParticleType", "Colour", "TexCoord" ("Min_U", "Max_U", "Min_V", "Max_V"), "StartSize",
    // "EndSize", "LifeTime", "Gravity", "Drag", "Wind" ("x", "y", "z"), "KickupRate",
    // "KickupVariance", "KickupVelocity" ("x", "y", "z"), "Diffusion", "Grap from Atmosphere",
    // "RayLeigh Colour", "Mie Colour", "Mie Factor", "Fog Half Distance", "Fog Percent Mie",
    // "DEBUG Mie Density", "DEBUG Rayleigh Density", "InScattering Modifier", "Change Time",
    // "Use Atmosphere Settings", "AroundCamera", and the set "Rain Data".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // H from the two densities: the half distance and Mie share that give them (1e12 and 50 when
    // both are 0); the densities' sizes are used, so a negative pair gives no NaN.
    static void HalfDistanceFromDensities(float rayleigh, float mie, float& halfDistance, float& percentMie);

    // The name of the render type of the dust and the drops, as the text gives it.
    const std::string& GetParticleTypeName() const { return m_ParticleTypeName; }

    uint32_t m_Colour = 0xFFFFFFFFu;
    float m_MinU = 0.0f, m_MaxU = 1.0f, m_MinV = 0.0f, m_MaxV = 1.0f;
    float m_StartSize = 0.25f;
    float m_EndSize = 4.0f;
    float m_LifeTime = 4.0f;
    float m_Gravity = 0.01f;
    float m_Drag = 1.0f;
    Vec3 m_Wind{0, 0, 0};
    float m_KickupRate = 20.0f;
    float m_KickupVariance = 0.0f;
    Vec3 m_KickupVelocity{0, 1, 0};
    float m_Diffusion = 0.1f;
    // The atmosphere's own scattering until a text gives the storm's.
    uint32_t m_RayleighColour = 0xFF3D8FFFu;
    uint32_t m_MieColour = 0xFFFFFFFFu;
    float m_MieFactor = -0.2f;
    float m_FogHalfDistance = 1000.0f;
    float m_FogPercentMie = 50.0f;
    float m_MieDensity = 0.0f;
    float m_RayleighDensity = 0.0f;
    float m_InScatteringModifier = 1.0f;
    float m_ChangeTime = 0.0f;
    bool m_UseAtmosphereSettings = false;
    bool m_AroundCamera = false;
    // Rain.
    bool m_RainActive = false;
    Vec3 m_RainVel{0, 0, 0};
    Vec3 m_RainKickupSize{0, 0, 0};
    int32_t m_LaunchNum = 250;
    float m_RainLife = 5.0f;
    float m_LaunchYOffset = 1.0f;
    float m_LenScale = 1.0f;
    float m_WidScale = 1.0f;
    float m_VelScale = 1.0f;
    uint32_t m_ColourStart = 0xFFFFFFFFu;
    uint32_t m_ColourEnd = 0xFFFFFFFFu;
    float m_RainMinU = 0.0f, m_RainMinV = 0.0f, m_RainMaxU = 1.0f, m_RainMaxV = 1.0f;

private:
    // The densities from H and P, P clamped to 0..100 and an H of 0 read as 1.
    void ComputeDensities();
    // The scattering of the atmosphere as it is now, H and P from its densities.
    void GrabAtmosphere();

    std::string m_ParticleTypeName;
    // The type named, held while the resource lives: the system takes its render type by the
    // name, and the count keeps that type from going while this tuning still names it.
    ParticleTypeRef m_ParticleType;
};
