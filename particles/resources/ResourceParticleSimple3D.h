// ResourceParticleSimple3D: the look of a simple 3-D quad effect (a weapon's beam and muzzle
// star, a bug's sparks): the quads' colour, size and life, how they face the view, and how far
// a beam stretches. Weapons and bugs name theirs ("Simple3DResource_RailGunBeam", ...).
#pragma once

#include <cstdint>

#include "resources/ResourceObject.h"

class ResourceParticleSimple3D : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceParticleSimple3D)
public:
    ResourceParticleSimple3D();

    // "LineWidScale", "LineLenScale", "UVRandomSpeed", "FadeUsingArc", "QuadRotZAngInc",
    // "AlignToScreen", "OneMatrixForAllQuads", "Colour" (ARGB), "StartSize", "EndSize",
    // "LifeTime".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    float m_LineWidthScale = 1.0f;
    float m_LineLengthScale = 1.0f;
    float m_UVRandomSpeed = 30.0f;
    bool m_FadeUsingArc = false;
    float m_QuadRotZAngInc = 0.0f;  // radians a frame the screen-aligned quads turn
    bool m_AlignToScreen = true;
    bool m_OneMatrixForAllQuads = false;
    uint32_t m_Colour = 0xFFFFFFFFu;
    float m_StartSize = 0.25f;
    float m_EndSize = 4.0f;
    float m_LifeTime = 4.0f;
};
