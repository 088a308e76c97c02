// ParticleType: how the particles of one kind are drawn: their blend factors, texture, pixel
// program and colour constant. The particle renderer calls BeginBatch before each run of
// consecutive particles of the type.
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"
#include "render/scene/RenParticles.h"
#include "render/textures/TextureHandle.h"

class RenPixelShader;

class ParticleType : public RenParticleType {
public:
    ParticleType() = default;
    virtual ~ParticleType() = default;

    // The blend factors, the texture on stage 0 (the vertex colour alone without one), the pixel
    // program (none: the texture stages) and the colour constant c0; true: textured types always
    // draw.
    bool BeginBatch(bool fogged) override;

    uint32_t m_SrcBlend = 5;   // source alpha
    uint32_t m_DestBlend = 6;  // inverse source alpha; ONE (2) draws additively
    TextureHandle m_Texture;
    RenPixelShader* m_PixelProgram = nullptr;  // not owned
    Vec4 m_Colour{1.0f, 1.0f, 1.0f, 1.0f};
};
