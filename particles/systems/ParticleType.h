// ParticleType: how the particles of one kind are drawn, asked by the particle renderer before
// each batch of consecutive particles of the type. Its two kinds:
// - ParticleTypeSimpleTexture (unlit): a texture modulated by the vertex colour, under a light
//   term of the main light that the vertex program applies (register 13);
// - ParticleTypeSimpleTextureLit: two textures and a colour, lit per pixel through the falloff
//   volume, a 128-cubed texture of the unit direction from its centre and a falloff with it.
// The pixel programs and the volume are made once per kind, with its first instance, and go
// with its last.
#pragma once

#include <cstdint>

#include "particles/systems/ParticleBlendType.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/math/MathTypes.h"
#include "render/scene/RenParticles.h"
#include "render/textures/TextureHandle.h"

class RenPixelShader;
namespace gfx {
class VolumeTexture;
}

class ParticleType : public RenParticleType {
public:
    ParticleType() = default;
    virtual ~ParticleType() = default;
    ParticleType(const ParticleType&) = delete;
    ParticleType& operator=(const ParticleType&) = delete;

    // Sets the device up for one batch of this type; true when the batch is to be drawn.
    bool BeginBatch(bool fogged) override = 0;

    // The list a particle of render list `list` and this type goes to: list 0 with destination
    // blend ONE is the additive list 1; every other list stays.
    static int ListFor(int list, const ParticleType* type) {
        return list == 0 && type && type->m_DestBlend == BLEND_ONE ? 1 : list;
    }

    uint32_t m_SrcBlend = BLEND_SRCALPHA;
    uint32_t m_DestBlend = BLEND_ONE;
};

class ParticleTypeSimpleTexture : public ParticleType {
public:
    struct Settings {
        TextureHandle texture;
        uint32_t emissive = 0;
    };

    ParticleTypeSimpleTexture();
    explicit ParticleTypeSimpleTexture(const Settings& settings);
    ~ParticleTypeSimpleTexture() override;

    // The unlit state block, the blends, the texture when it is loaded, the unlit pixel program
    // (set only when it is not the current one) and the light term in vertex register 13.
    bool BeginBatch(bool fogged) override;
    // (L, L, L, alpha) of the atmosphere's main light through the type's colours; the first
    // three are 0 without a main light, and the fourth is then -1: no light term at all.
    Vec4 LightTerm() const;

    static int GetInstanceCount() { return s_Instances; }
    static RenPixelShader* GetPixelShader() { return s_Shader; }
    // Drops the kind's program and count as if no type had been made. A type still alive then
    // is left out of the count: its end neither lowers the new count nor deletes a new program.
    static void ResetClassStateForTests();

    TextureHandle m_Texture;
    uint32_t m_Emissive = 0;
    uint32_t m_DiffuseColour = 0xFFFFFFFFu;  // the weight of the main light's diffuse colour
    uint32_t m_AmbientColour = 0xFF000000u;  // the weight of its ambient colour

private:
    static void DropClassState();

    uint32_t m_Generation;  // the class state this type was counted in
    static int s_Instances;
    static uint32_t s_Generation;
    static RenPixelShader* s_Shader;
};

class ParticleTypeSimpleTextureLit : public ParticleType {
public:
    static constexpr uint32_t kFalloffSize = 128;

    struct Settings {
        TextureHandle texture;
        TextureHandle texture2;
        uint32_t colour = 0xFFFFFFFFu;
    };

    ParticleTypeSimpleTextureLit();
    explicit ParticleTypeSimpleTextureLit(const Settings& settings);
    ~ParticleTypeSimpleTextureLit() override;

    // The lit state block, the blends, the two textures where loaded and the falloff volume on
    // stages 2 and 3, the point-light pixel program and the colour in pixel register 0; the
    // point light in vertex register 14 (its place, and 1 / (2 x radius) as the scale into the
    // volume; 0 without a light, so every particle sits at the volume's centre, fully lit).
    bool BeginBatch(bool fogged) override;

    // A texel of the falloff volume at its normalised coordinate: the unit direction from the
    // centre packed into 0..1, and 1 - min(|2p - 1|^2, 1) as alpha.
    static gfx::Colour4 FalloffTexel(const Vec3& p);

    static int GetInstanceCount() { return s_Instances; }
    static RenPixelShader* GetPointShader() { return s_Point; }
    static RenPixelShader* GetDirectionalShader() { return s_Directional; }
    static gfx::VolumeTexture* GetFalloffVolume();
    // As the unlit kind's: the two programs, the falloff volume and the count go.
    static void ResetClassStateForTests();

    TextureHandle m_Texture;
    TextureHandle m_Texture2;
    uint32_t m_Colour = 0xFFFFFFFFu;
    // The point light the type's particles are drawn under, set by their owner: a radius of 0
    // (or one that is not a finite positive size) is no light.
    Vec3 m_LightPosition{0.0f, 0.0f, 0.0f};
    float m_LightRadius = 0.0f;

private:
    static void DropClassState();

    uint32_t m_Generation;
    static int s_Instances;
    static uint32_t s_Generation;
    static RenPixelShader* s_Point;
    static RenPixelShader* s_Directional;
};
