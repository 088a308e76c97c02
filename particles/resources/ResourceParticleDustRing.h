// ResourceParticleDustRing: the look of the ring of dust a hovering craft's downdraft raises: how
// many puffs one ring throws out, how far they spread from the hit point and how long they last,
// and their colours over that life. Materials name theirs ("DustRingParticleResource").
#pragma once

#include <cstdint>
#include <string>

#include "resources/ResourceObject.h"

class ResourceParticleDustRing : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleDustRing)
public:
    // A ring never throws out more puffs than this, whatever the resource says.
    static constexpr int32_t kMostPuffs = 256;

    ResourceParticleDustRing();

    // "ParticleType", "StartColour", "EndColour", "Count", "StartRadius", "EndRadius", "Life".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    const std::string& GetParticleTypeName() const { return m_ParticleTypeName; }
    // "Count" within 0..kMostPuffs.
    int32_t GetPuffCount() const;

    uint32_t m_StartColour = 0xFFFFFFFFu;
    uint32_t m_EndColour = 0x00FFFFFFu;
    int32_t m_Count = 24;
    float m_StartRadius = 1.0f;
    float m_EndRadius = 8.0f;
    float m_Life = 1.5f;

private:
    std::string m_ParticleTypeName;
};
