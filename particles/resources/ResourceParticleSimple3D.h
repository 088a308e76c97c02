// ResourceParticleSimple3D: the look of a simple 3-D quad effect (a weapon's beam and muzzle
// star, a bug's sparks, the flash over the player's view): the quads' render type and pass,
// colour, texture rectangle and how often its mirroring is chosen again, size and life, how a
// quad fades, how quads face the view or follow a lent matrix, how far a beam between two
// matrices stretches and how wide it is, and the light the effect may carry. Weapons and bugs
// name theirs ("Simple3DResource_RailGunBeam", ...).
#pragma once

#include <cstdint>

#include "particles/resources/ParticleResource.h"
#include "particles/systems/ParticleRenderTarget.h"

class ResourceParticleSimple3D : public ParticleResource {
    PQ_DECLARE_CLASS(ResourceParticleSimple3D)
public:
    // The render type a text that names none is bound to.
    static constexpr const char* kDefaultTypeName = "ParticleType_Blend";

    ResourceParticleSimple3D();

    // "ParticleType", "Render_Target", "LineWidScale", "LineLenScale", "UVRandomSpeed",
    // "FadeUsingArc", "QuadRotZAngInc", "AlignToScreen", "AlignToScreenAtPos",
    // "OneMatrixForAllQuads", "Colour", "TexCoord" ("Min_U", "Max_U", "Min_V", "Max_V"),
    // "StartSize", "EndSize", "LifeTime", "Gravity", "Drag", "Wind" ("x", "y", "z"),
    // "Diffusion", "LODFactor" and "Light" ("On", "Multiplier", "Range", "Colour",
    // "AmbientColour").
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // Weapons hold theirs from start-up, before the script that declares them is read: holding
    // one counts as loaded.
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }

    // The pass the quads are drawn in; a value outside the three is the screen.
    eParticleRenderTargets GetRenderTarget() const;

    ParticleTypeRef m_ParticleType;
    uint32_t m_Colour = 0xFFFFFFFFu;
    float m_MinU = 0.0f, m_MaxU = 1.0f, m_MinV = 0.0f, m_MaxV = 1.0f;
    float m_Gravity = 0.01f;  // the next five are kept with the data; no effect reads them
    float m_Drag = 1.0f;
    float m_StartSize = 0.25f;
    float m_EndSize = 4.0f;
    float m_LifeTime = 4.0f;
    float m_Diffusion = 0.1f;
    float m_LODFactor = 1.125f;
    float m_QuadRotZAngInc = 0.0f;  // radians a frame the screen-aligned quads turn
    float m_LineWidthScale = 1.0f;
    float m_LineLengthScale = 1.0f;
    float m_UVRandomSpeed = 30.0f;
    bool m_FadeUsingArc = false;
    bool m_AlignToScreen = true;
    bool m_AlignToScreenAtPos = false;
    bool m_OneMatrixForAllQuads = false;
    bool m_LightOn = false;
    float m_LightRange = 20.0f;
    float m_LightMultiplier = 1.0f;
    uint32_t m_LightColour = 0xFFFFFFFFu;
    uint32_t m_LightAmbientColour = 0x00000000u;
    int32_t m_RenderTarget = PARTICLERENDERTARGET_SCREEN;
    float m_WindX = 0.0f, m_WindY = 0.0f, m_WindZ = 0.0f;
};
