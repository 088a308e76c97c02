// ResourceParticlePlasmaSplash: the tuning of the splash a plasma bolt or a fireball makes where
// it strikes: a burst of particles ("Launch", "Particles") that fall and stop on the ground, a
// brief flash ("Flash") and a light that changes colour and range ("Light"). The splash lays a
// small map of the ground under an impact that has no surface normal ("Collision"): a fan of
// rays cast down from the collision height, over a square running from minus to plus the
// collision spread; both follow from the launch speeds and gravity at every read.
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"

class ResourceParticlePlasmaSplash : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticlePlasmaSplash)
public:
    static constexpr const char* kPlasmaBoltName = "PlasmaSplash_Resource_PlasmaBolt";
    static constexpr const char* kFireflyFireballName = "FireFly_Fireball_PlasmaSplash_Resource";

    ResourceParticlePlasmaSplash();

    void DeclareVariables() override;
    // Also derives the collision height and spread.
    void ReadVariables() override;
    void WriteVariables() override;

    // The collision height and spread from "VelUp", "VelOut" and "Gravity": t = VelUp / Gravity
    // x 0.2, height = t² x Gravity x 2.5, spread = VelOut / height x t x 0.5. A gravity of 0
    // (no fall at all) is taken as 1 for them, so the map stays finite.
    void DeriveCollision();
    float GetCollisionHeight() const { return m_CollisionHeight; }
    float GetCollisionSpread() const { return m_CollisionSpread; }

    struct Look {
        float minU = 0.0f, minV = 0.0f, maxU = 1.0f, maxV = 1.0f;
        uint32_t startColour = 0xFFFFFFFFu, endColour = 0x00FFFFFFu;
        float startSize = 1.0f, endSize = 1.0f;
    };

    int32_t m_Number = 10;
    float m_VelUp = 10.0f;
    float m_VelOut = 10.0f;
    float m_Gravity = 1.0f;
    ParticleTypeRef m_ParticleType;
    Look m_Particles;
    float m_MinLife = 4.5f;
    float m_MaxLife = 5.5f;
    uint32_t m_LightStartColour = 0xFFFFFFFFu;
    uint32_t m_LightEndColour = 0xFF000000u;
    float m_LightStartSize = 0.0f;
    float m_LightEndSize = 10.0f;
    float m_LightLife = 5.0f;
    int32_t m_MaxMapSize = 16;
    int32_t m_MinMapSize = 2;
    float m_MaxLODRange = 100.0f;
    ParticleTypeRef m_FlashType;
    Look m_Flash{0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 0x00FFFFFFu, 10.0f, 10.0f};
    float m_FlashLife = 0.1f;

private:
    float m_CollisionHeight = 10.0f;
    float m_CollisionSpread = 1.0f;
};
