// ResourceParticleElectricFence: the look of an electric fence: the arcs crackling up its posts,
// the arcs of a zap leaping from the fence to what its beam strikes ("ArcsPerSpark" bursts of
// "SparksPerSec" arcs, each of "SectionsPerArc" sections, full strength for "ArcLife" seconds,
// then a half-second fade), and the range of the fence's light at rest and at a zap. Every fence
// effect asks for "ElectricFence_Resource".
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"
#include "particles/systems/ParticleRenderTarget.h"

class ResourceParticleElectricFence : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleElectricFence)
public:
    static constexpr const char* kObjectName = "ElectricFence_Resource";

    ResourceParticleElectricFence();

    // "ParticleType", "Render_Target", "TexCoord" ("Min_u", "Min_v", "Max_u", "Max_v"),
    // "Length", "Size", "Speed", "SparksPerSec", "StartRandomizer", "EndRandomizer",
    // "ArcsPerSpark", "SectionsPerArc", "SectionsVariance", "ArcLife",
    // "TextureAlignAtPostPcent", "TextureAlignAtEndPcent", "UVRandomSpeed", "PosRandomSpeed",
    // "LightRangePost", "LightRangeEffect".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ParticleTypeRef m_ParticleType;
    int32_t m_RenderTarget = PARTICLERENDERTARGET_SCREEN;
    float m_MinU = 0.0f;
    float m_MinV = 0.0f;
    float m_MaxU = 1.0f;
    float m_MaxV = 1.0f;
    float m_Length = 0.0f;  // kept with the data; nothing draws by it
    float m_Size = 1.0f;    // the width of a zap's arcs, as of the posts' arcs
    float m_Speed = 0.0f;   // kept with the data; nothing draws by it
    float m_SparksPerSec = 1.0f;
    float m_StartRandomizer = 0.0f;
    float m_EndRandomizer = 0.0f;
    float m_ArcsPerSpark = 2.0f;
    float m_SectionsPerArc = 1.0f;
    float m_SectionsVariance = 0.0f;
    float m_ArcLife = 10.0f;
    float m_TextureAlignAtPostPcent = 20.0f;
    float m_TextureAlignAtEndPcent = 20.0f;
    float m_UVRandomSpeed = 0.5f;
    float m_PosRandomSpeed = 0.5f;
    float m_LightRangePost = 15.0f;
    float m_LightRangeEffect = 30.0f;
};
