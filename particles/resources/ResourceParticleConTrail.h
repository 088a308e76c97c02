// ResourceParticleConTrail: the vapour ribbon a flying craft draws behind its engines: points laid
// along the craft's path ("Rate" a unit) while it moves faster than "MinVisibleSpeed", each living
// "Life" seconds while its half-width and colour go from the start values to the end ones, pulled
// down by "Gravity" and shaken by "Random". Craft name theirs ("ConTrail_Resource_Bomber1", ...);
// a contrail made without one asks for "ConTrail_Resource_Default".
#pragma once

#include "particles/resources/ParticleResource.h"

class ResourceParticleConTrail : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleConTrail)
public:
    static constexpr const char* kDefaultName = "ConTrail_Resource_Default";

    ResourceParticleConTrail();

    // "ParticleType", "TexCoord" ("Min_u", "Min_v", "Max_u", "Max_v"), "StartColour",
    // "EndColour", "Rate", "Life", "StartWidth", "EndWidth", "Gravity", "Random",
    // "MinVisibleSpeed", "MaxVisibleSpeed".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    float m_MinU = 0.0f;
    float m_MinV = 0.0f;
    float m_MaxU = 1.0f;
    float m_MaxV = 1.0f;
    uint32_t m_StartColour = 0xFFFFFFFFu;
    uint32_t m_EndColour = 0x00FFFFFFu;
    float m_Rate = 10.0f;
    float m_Life = 1.0f;
    float m_StartWidth = 0.25f;
    float m_EndWidth = 0.0f;
    float m_Gravity = 0.0f;
    float m_Random = 0.0f;
    float m_MinVisibleSpeed = 1.0f;
    float m_MaxVisibleSpeed = 5.0f;  // kept with the data; nothing draws by it
};
