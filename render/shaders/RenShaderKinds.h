// The shader classes the models need by kind: the stencil shadow-volume shader, the raw-geometry
// shader (the untextured pass every model part has beside its material), and the four material
// shaders whose material colour tints the light colours baked into pre-lit vertices.
#pragma once

#include <string>

#include "platform/gfx/GfxTypes.h"
#include "platform/math/MathTypes.h"
#include "render/shaders/RenShader.h"
#include "render/textures/TextureHandle.h"

// Draws stencil shadow volumes (pass 2), for unskinned or skinned geometry: its vertex programs
// push the vertices facing away from the current light away from it, by the light's type. One
// shared shader per kind, "Shadow" and "Shadow_Blended" (type name and name alike).
class RenShaderShadow : public RenShader {
public:
    static constexpr uint32_t kShadowPass = 2;
    explicit RenShaderShadow(bool skinned);
    ~RenShaderShadow() override;
    bool IsSkinned() const { return m_Skinned; }

    // Itself when "Shadow.psh" and the three rigid vertex programs built, else null.
    RenShader* CheckPrograms() override;
    // Declaration, states, programs and light constants for the current light; the biased
    // frame matrix, the camera, c0 = (0, 0.5, -0.00001, 500).
    void Begin() override;
    void SetObject(RenSceneInstance* instance) override;
    // The program's shared shader of the kind ("Shadow" or "Shadow_Blended"), made on first use
    // and kept to the end.
    static RenShader* Shared(bool skinned);
    // The cone's t of a spot light's field of view: tan of it above 0.05, else 0.05.
    static float SpotConeTangent(float fieldOfView);

private:
    bool m_Skinned;
};

// Draws the casters of the shadow atlas (pass 3) with a texture and a colour, from compiled
// models. Record, after the shader record: the texture's name relative to the data root (ending
// in a zero byte), the colour (16 bytes, read when they remain).
class RenShaderShadowAtlas : public RenShader {
public:
    static constexpr uint32_t kAtlasPass = 3;
    RenShaderShadowAtlas();
    ~RenShaderShadowAtlas() override;

    bool Read(FileReader& reader) override;
    // The texture's name without the data root's full path before it.
    bool Write(FileWriter& writer) override;
    RenShader* CheckPrograms() override;
    void Begin() override;
    void BindMaterial() override;
    // Atlas casters are drawn with the frame matrix alone: nothing per object.
    void SetObject(RenSceneInstance*) override {}

    TextureHandle& GetTexture() { return m_Texture; }
    Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};

private:
    TextureHandle m_Texture;
};

// Draws the bare triangles of a model part (pass 0): the geometry the stencil shadow volumes are
// built from. One shared shader per kind, registered with the shader manager under its name
// ("RawGeometry" or "RawGeometry_Blended"); it lives as long as the program.
class RenShaderRawGeometry : public RenShader {
public:
    static constexpr uint32_t kRawPass = 0;
    explicit RenShaderRawGeometry(bool skinned);
    ~RenShaderRawGeometry() override;
    bool IsSkinned() const { return m_Skinned; }
    // The program's shared shader of the kind, made on first use and kept to the end.
    static RenShader* Shared(bool skinned);

    // Itself when "RawGeometry.psh" and "RawGeometry.vsh" built, else null.
    RenShader* CheckPrograms() override;
    // The programs of the current view's debug mode (4 normals, 6 depth, else plain), the view's
    // matrix, the class colour in pixel c0, the states.
    void Begin() override;
    // Depth view only: c9 = (0, 0, k, 0), k = 1 / the far distance under a perspective
    // projection (1 when there is none), else 1.
    void BindMaterial() override;
    void SetObject(RenSceneInstance* instance) override;
    // The class-wide colour, loaded into pixel c0 at once.
    static void SetColour(float red, float green, float blue, float alpha);
    static const Vec4& GetColour();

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

    // Not part of the record: the shaders that use one give it their diffuse texture.
    TextureHandle texture;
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

// The fixed-function pipeline with one light: the fallback of a shader whose programs are
// missing. Its record is the shader record only.
class RenShaderFixedFunction : public RenShader {
public:
    RenShaderFixedFunction(const TextureHandle& texture, const gfx::Material& material, const InternedName& name);
    RenShader* CheckPrograms() override { return this; }
    // The current light as light 0, switched on; texture stage 0 modulates texture and diffuse;
    // the material's colours from the material; no programs (the program caches forgotten); the
    // fixed vertex format; the view's projection and view matrices.
    void Begin() override;
    void BindMaterial() override;
    void SetObject(RenSceneInstance* instance) override;
    static constexpr uint32_t kFvf = 0x40252;

    TextureHandle texture;
    gfx::Material material;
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

// The per-light program shaders (bump-specular, anisotropic, two-texture blend, overlay).
#include "render/shaders/RenShaderPerLight.h"
