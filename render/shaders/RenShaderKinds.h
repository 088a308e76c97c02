// The shader classes the models need by kind: the stencil shadow-volume shader, the raw-geometry
// shader (the untextured pass every model part has beside its material), and the four material
// shaders whose material colour tints the light colours baked into pre-lit vertices.
#pragma once

#include <string>

#include "platform/math/MathTypes.h"
#include "render/shaders/RenShader.h"
#include "render/textures/TextureHandle.h"

// Draws stencil shadow volumes (pass 2), for unskinned or skinned geometry.
class RenShaderShadow : public RenShader {
public:
    static constexpr uint32_t kShadowPass = 2;
    explicit RenShaderShadow(bool skinned);
    bool IsSkinned() const { return m_Skinned; }

private:
    bool m_Skinned;
};

// Draws the bare triangles of a model part (pass 0): the geometry the stencil shadow volumes are
// built from. One shared shader per kind, registered with the shader manager under its name
// ("RawGeometry" or "RawGeometry_Blended"); it lives as long as the program.
class RenShaderRawGeometry : public RenShader {
public:
    static constexpr uint32_t kRawPass = 0;
    explicit RenShaderRawGeometry(bool skinned);
    bool IsSkinned() const { return m_Skinned; }
    // The registered shader of that name when there is one, else a new shared one.
    static RenShader* Shared(bool skinned);

private:
    bool m_Skinned;
};

// A surface's colours and flags. The five fields from diffuse to power have the layout of the
// device's material block, so that a block can be handed over whole.
//
// Record (79 bytes, little-endian): diffuse, ambient, specular, emissive (4 floats each), power,
// generate shadows, alpha blended, alpha tested (a byte each), source and destination blend (u32).
// Reading takes each field only when its bytes remain; a field that does not fit keeps its value.
struct RenMaterial {
    static constexpr uint32_t kRecordSize = 79;
    static constexpr uint32_t kBlendSrcAlpha = 5;
    static constexpr uint32_t kBlendInvSrcAlpha = 6;

    Vec4 diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 specular{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 emissive{1.0f, 1.0f, 1.0f, 1.0f};
    float power = 32.0f;
    bool generateShadows = true;
    bool alphaBlended = false;
    bool alphaTested = false;
    uint32_t srcBlend = kBlendSrcAlpha;
    uint32_t destBlend = kBlendInvSrcAlpha;

    bool Read(FileReader& reader);
    void Write(FileWriter& writer) const;
};

// The five colour fields of a material as a model file gives them.
struct RenMaterialColours {
    Vec4 diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 specular{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 emissive{0.0f, 0.0f, 0.0f, 1.0f};
    float power = 32.0f;
};

// A material shader: a shader with a material. Its record is the shader record followed by the
// material record.
class RenShaderMaterial : public RenShader {
public:
    using RenShader::RenShader;
    // The material's diffuse colour (red, green, blue, alpha).
    const Vec4& GetMaterialColour() const { return m_Material.diffuse; }
    void SetMaterialColour(const Vec4& colour) { m_Material.diffuse = colour; }
    RenMaterial& GetMaterial() { return m_Material; }
    const RenMaterial& GetMaterial() const { return m_Material; }

    // False when the shader record fails; the material then is not read.
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

private:
    RenMaterial m_Material;
};

// The bump-mapped, specular-lit material shader, the kind a plain model import makes.
//
// Record: the material shader record, the diffuse texture's name and the normal map's name (each
// ending in a zero byte, as the handles keep them), the four texture scales and the four offsets
// (diffuse U, V, normal U, V; a float each), then blended, double faced, ignore mipmaps and
// program variant (a byte each).
class RenShaderBumpSpecular : public RenShaderMaterial {
public:
    // Empty textures, scales 1, offsets 0, flags clear: the shader a record is read into.
    RenShaderBumpSpecular();
    // From an imported material: the type name "BumpSpecular_Blended" when blended, else
    // "BumpSpecular".
    RenShaderBumpSpecular(const TextureHandle& diffuse, const TextureHandle& normalMap,
                          const RenMaterialColours& colours, const InternedName& name, bool blended, uint32_t passId);

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    const TextureHandle& GetDiffuseTexture() const { return m_Diffuse; }
    const TextureHandle& GetNormalMap() const { return m_NormalMap; }
    TextureHandle& GetDiffuseTexture() { return m_Diffuse; }
    TextureHandle& GetNormalMap() { return m_NormalMap; }
    // Diffuse U, V, normal U, V.
    float uvScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float uvOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool IsBlended() const { return m_Blended; }
    bool doubleFaced = false;
    bool ignoreMipmaps = false;
    bool programVariant = false;

private:
    TextureHandle m_Diffuse{TextureHandle::kReducible};
    TextureHandle m_NormalMap{TextureHandle::kReducible};
    bool m_Blended = false;
};
class RenShaderBumpTexBlend2 : public RenShaderMaterial {
public:
    RenShaderBumpTexBlend2();
};
class RenShaderBumpAnisotropic : public RenShaderMaterial {
public:
    RenShaderBumpAnisotropic();
};
class RenShaderOverlay : public RenShaderMaterial {
public:
    RenShaderOverlay();
};
