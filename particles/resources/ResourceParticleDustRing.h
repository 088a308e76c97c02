// ResourceParticleDustRing: the look of the ring of dust a hovering craft's downdraft raises. In
// "Particles": the render type, the texture rectangle, the colour (its alpha is the alpha at
// mid-life), the size a particle grows to and its life; in "Launch": how many particles a second
// leave the centre at strength 1 and their speeds along the surface's normal and out across it.
// Materials name theirs ("DustRingParticleResource").
#pragma once

#include <cstdint>
#include <string>

#include "particles/resources/ParticleResource.h"
#include "resources/ResourceObject.h"

class ResourceParticleDustRing : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleDustRing)
public:
    // Every ring's until another is bound, and every material's by default.
    static constexpr const char* kDefaultName = "DustRing_Resource_Default";

    ResourceParticleDustRing();

    // "Particles" ("ParticleType", "MinU", "MinV", "MaxU", "MaxV", "Colour", "Size", "Life") and
    // "Launch" ("Rate", "VelUp", "VelOut").
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    const std::string& GetParticleTypeName() const { return m_ParticleTypeName; }

    float m_MinU = 0.0f, m_MinV = 0.0f, m_MaxU = 1.0f, m_MaxV = 1.0f;
    uint32_t m_Colour = 0xFFFFFFFFu;
    float m_Size = 4.0f;
    float m_Life = 2.0f;
    float m_Rate = 100.0f;
    float m_VelUp = 1.0f;
    float m_VelOut = 10.0f;

private:
    std::string m_ParticleTypeName;
    // The type named, held while the resource lives: the system takes its render type by the
    // name, and the count keeps that type from going while this tuning still names it.
    ParticleTypeRef m_ParticleType;
};
