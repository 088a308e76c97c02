// The per-light program shaders: bump-mapped specular surfaces (RenShaderBumpSpecular), bump
// mapping with an anisotropic highlight (RenShaderBumpAnisotropic), two diffuse textures blended
// over one normal map (RenShaderBumpTexBlend2) and alpha-blended scrolling overlays
// (RenShaderOverlay). Each class keeps one program set for all its shaders, made by its first
// shader and deleted with its last, and picks a vertex and a pixel program from it for every light
// by the light's type, the light-pass mode, the render pass and whether the mesh is skinned.
// Every Begin sets the light-scale mode to 2: the "_x2" pixel programs draw, with the light
// colours halved.
//
// The programmable pipelines hand a class an implementation (SetImp) that draws its shaders
// instead; the implementations read the same fields.
//
// Registers shared by the family (vertex): c0 (0, 0.5, 1, 2); c1-c4 the frame's transposed
// view-projection; c5 the light's negated direction (directional) or the spot terms; c7 the light
// colour (directional) or (position, 1 / range); c8 the camera; c9 the UV scales; c10 the bone
// index scale or the spot matrix (blended); c11-c12 fog; c13/c14 the UV offsets or scroll; c15 on
// the world matrix or the bone palette; c20-c23 the vertex lights' positions and ranges; c25 on
// their colours; c92-c95 the rigid spot matrix. Pixel: c0 the ambient term, c1 the direct term
// (c2 the specular colour of the anisotropic shader).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/shaders/RenShaderKinds.h"
#include "core/Timer.h"

class RenLight;
class ShaderProgramSet;

namespace PerLightShading {

// Registers of the family beyond the ones RenShaderCommon names.
inline constexpr uint32_t kUvOffsetRegister = 13;           // c14 for a blended shader under a spot light
inline constexpr uint32_t kVertexLightPositionRegister = 20;  // c20-c23
inline constexpr uint32_t kVertexLightColourRegister = 25;    // c25 on
inline constexpr uint32_t kRigidSpotMatrixRegister = 92;      // c92-c95
inline constexpr uint32_t kMaxVertexLights = 4;

// The light-pass mode (LightPassTerms): 0 ambient only, 1 direct only, 2 both, 3 the vertex
// lights of the vertex-light pass.
int32_t PassMode();
// The lights' colours for the current light L, k = L's multiplier x 0.5; for the atmosphere's
// main light blended towards the atmosphere's indoor colours by the scene's weight.
struct LightColours {
    Vec4 ambient, diffuse, specular;
    float k = 0.0f;
    bool mainLight = false;
    bool spot = false;
};
LightColours CurrentLightColours();
// c20-c23: (position, range) of the list's first four lights (none while "GraphicsDynamicLights"
// is 0); the rest far away (second component -10000, range 0.01). An empty list writes nothing.
void SetVertexLightPositions(const std::vector<RenLight*>& lights);
// c25 on: (light diffuse x material diffuse x multiplier x 0.5, attenuation) for the same lights.
void SetVertexLightColours(const std::vector<RenLight*>& lights, const Vec4& materialDiffuse);
// Whether the atmosphere's main light is the current light.
bool CurrentIsMainLight();
// The terrain-shadow scale of the direct term and the extra lights the instance gains (the
// shared part of every class's SetLightColourConstants); `direct` is changed in place.
void AddInstanceLight(RenSceneInstance* instance, Vec4& direct);
// Whether SetObject must rebuild the light colours for an instance (shadows 1 or 4, or extra
// lights under the main light outside the pre-lit pass `prelitPass`).
bool ObjectNeedsLightColours(uint32_t prelitPass);

}  // namespace PerLightShading

// ---- Bump-mapped specular ------------------------------------------------------------------------

// Record: the material shader record, the diffuse texture's name and the normal map's name (each
// ending in a zero byte, as the handles keep them), the four texture scales and the four offsets
// (diffuse U, V, normal U, V; a float each), then blended, double faced, ignore mipmaps and
// program variant (a byte each).
class RenShaderBumpSpecular : public RenShaderMaterial {
public:
    // The class's programs, in the order they are made.
    enum Program : size_t {
        kDirectionalVertex,
        kDirectionalVertexBlended,
        kDirectionalPixel,
        kDirectionalPixelX2,
        kAmbientDirectionalVertex,
        kAmbientDirectionalVertexBlended,
        kAmbientDirectionalPixel,
        kAmbientDirectionalPixelX2,
        kPreLitVertex,
        kPreLitAveragedVertex,
        kPreLitPixel,
        kPreLitPixelX2,
        kPointVertex,
        kPointVertexBlended,
        kPointPixel,
        kPointPixelX2,
        kAmbientPointVertex,
        kAmbientPointVertexBlended,
        kAmbientPointPixel,
        kAmbientPointPixelX2,
        kSpotVertex,
        kSpotVertexBlended,
        kSpotPixel,
        kSpotPixelX2,
        kAveragedVertex,
        kAveragedPixel,
        kProgramCount
    };
    static constexpr uint32_t kPreLitPass = 4;

    // Empty textures, scales 1, offsets 0, flags clear: the shader a record is read into.
    RenShaderBumpSpecular();
    // From an imported material: the type name "BumpSpecular_Blended" when blended, else
    // "BumpSpecular".
    RenShaderBumpSpecular(const TextureHandle& diffuse, const TextureHandle& normalMap,
                          const RenMaterialColours& colours, const InternedName& name, bool blended, uint32_t passId);
    ~RenShaderBumpSpecular() override;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    // Itself when the plain directional, point and spot programs built, else null.
    RenShader* CheckPrograms() override;
    uint32_t GetProgramVariant() const override { return m_Blended ? 0 : programVariant; }
    void SetProgramVariant(uint32_t value) override { programVariant = !m_Blended && value != 0; }
    RenShaderImp* GetImp() const override { return s_Imp; }
    eShaderRenderMode GetTypeRenderMode() const override { return s_TypeRenderMode; }
    void SetTypeRenderMode(eShaderRenderMode mode) override { s_TypeRenderMode = mode; }
    void Begin() override;
    void BindMaterial() override;
    void SetObject(RenSceneInstance* instance) override;
    void End() override;
    // c0 ambient and c1 direct term for the current light (and the instance's extra light).
    void SetLightColourConstants(RenSceneInstance* instance);

    static void SetImp(RenShaderImp* imp) { s_Imp = imp; }
    static RenShaderImp* GetClassImp() { return s_Imp; }
    static int32_t GetInstanceCount();
    static int32_t GetLightScaleMode() { return s_LightScaleMode; }
    static const ShaderProgramSet& GetPrograms();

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
    void StartClass();
    TextureHandle m_Diffuse{TextureHandle::kReducible};
    TextureHandle m_NormalMap{TextureHandle::kReducible};
    bool m_Blended = false;
    static RenShaderImp* s_Imp;
    static eShaderRenderMode s_TypeRenderMode;
    static int32_t s_LightScaleMode;
};

// ---- Bump-mapped anisotropic ---------------------------------------------------------------------

// Record: the shader record; diffuse, normal-map and anisotropic-map names; the colour block
// (diffuse, ambient, specular, fourth colour, 16 bytes each, the specular power, 68 bytes); the UV
// scales (16 bytes); alpha tested, blended, double faced, ignore mipmaps, program variant (a byte
// each). Type name "BumpAnisotropic_Blended" when blended, else "BumpAnisotropic".
class RenShaderBumpAnisotropic : public RenShader {
public:
    enum Program : size_t {
        kDirectionalVertex,
        kDirectionalVertexBlended,
        kDirectionalPixel,
        kDirectionalPixelX2,
        kPreLitVertex,
        kPreLitAveragedVertex,
        kPreLitPixel,
        kPreLitPixelX2,
        kPointVertex,
        kPointVertexBlended,
        kPointPixel,
        kPointPixelX2,
        kSpotVertex,
        kSpotVertexBlended,
        kSpotPixel,
        kSpotPixelX2,
        kAveragedVertex,
        kAveragedPixel,
        kProgramCount
    };

    RenShaderBumpAnisotropic();
    RenShaderBumpAnisotropic(const TextureHandle& diffuse, const TextureHandle& normalMap,
                             const TextureHandle& anisotropicMap, const RenMaterialColours& colours,
                             const InternedName& name, bool blended, uint32_t passId);
    // Deletes its fixed-function substitute with it.
    ~RenShaderBumpAnisotropic() override;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    // Itself when its six tested programs built; else its fixed-function substitute
    // ("<name>_FixedFunction"), made at the first such call and kept for the shader's life.
    RenShader* CheckPrograms() override;
    uint32_t GetProgramVariant() const override { return blended ? 0 : programVariant; }
    void SetProgramVariant(uint32_t value) override { programVariant = !blended && value != 0; }
    RenShaderImp* GetImp() const override { return s_Imp; }
    eShaderRenderMode GetTypeRenderMode() const override { return s_TypeRenderMode; }
    void SetTypeRenderMode(eShaderRenderMode mode) override { s_TypeRenderMode = mode; }
    void Begin() override;
    void BindMaterial() override;
    void SetObject(RenSceneInstance* instance) override;
    void End() override;
    // c0 ambient, c1 direct diffuse, c2 specular colour for the current light.
    void SetLightColourConstants(RenSceneInstance* instance);

    static void SetImp(RenShaderImp* imp) { s_Imp = imp; }
    static RenShaderImp* GetClassImp() { return s_Imp; }
    static int32_t GetInstanceCount();
    static const ShaderProgramSet& GetPrograms();
    RenShader* GetSubstitute() const { return m_Substitute.get(); }

    TextureHandle diffuse{TextureHandle::kReducible};
    TextureHandle normalMap{TextureHandle::kReducible};
    TextureHandle anisotropicMap{TextureHandle::kReducible};
    RenMaterialColours colours;
    float uvScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool alphaTested = false;
    bool blended = false;
    bool doubleFaced = false;
    bool ignoreMipmaps = false;
    bool programVariant = false;

private:
    void StartClass();
    std::unique_ptr<RenShader> m_Substitute;
    static RenShaderImp* s_Imp;
    static eShaderRenderMode s_TypeRenderMode;
};

// ---- Two-texture blend ---------------------------------------------------------------------------

// Rigid meshes only; type name "TexBlend" for every shader. Record: the shader record; first
// texture, second texture and normal-map names; the colour block (68 bytes); the texture scales
// (16 bytes); normal on first texture only (a byte); program variant (a byte).
class RenShaderBumpTexBlend2 : public RenShader {
public:
    enum Program : size_t {
        kDirectionalVertex,
        kDirectionalPixel,
        kDirectionalPixelX2,
        kBlendNormalPixel,
        kBlendNormalPixelX2,
        kAmbientPixel,
        kAmbientPixelX2,
        kPreLitVertex,
        kPreLitAveragedVertex,
        kPreLitPixel,
        kPreLitPixelX2,
        kPreLitBlendNormalPixel,
        kPreLitBlendNormalPixelX2,
        kPointVertex,
        kPointPixel,
        kPointPixelX2,
        kSpotVertex,
        kSpotPixel,
        kSpotPixelX2,
        kAveragedVertex,
        kAveragedPixel,
        kProgramCount
    };

    RenShaderBumpTexBlend2();
    RenShaderBumpTexBlend2(const TextureHandle& first, const TextureHandle& second, const TextureHandle& normalMap,
                           const RenMaterialColours& colours, const InternedName& name, uint32_t passId);
    ~RenShaderBumpTexBlend2() override;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    RenShader* CheckPrograms() override { return this; }
    uint32_t GetProgramVariant() const override { return programVariant; }
    void SetProgramVariant(uint32_t value) override { programVariant = value != 0; }
    RenShaderImp* GetImp() const override { return s_Imp; }
    eShaderRenderMode GetTypeRenderMode() const override { return s_TypeRenderMode; }
    void SetTypeRenderMode(eShaderRenderMode mode) override { s_TypeRenderMode = mode; }
    void Begin() override;
    void BindMaterial() override;
    void SetObject(RenSceneInstance* instance) override;
    void End() override;
    // c0 (ambient term, 1), c1 direct diffuse term.
    void SetLightColourConstants(RenSceneInstance* instance);

    static void SetImp(RenShaderImp* imp) { s_Imp = imp; }
    static RenShaderImp* GetClassImp() { return s_Imp; }
    static int32_t GetInstanceCount();
    static const ShaderProgramSet& GetPrograms();

    TextureHandle first{TextureHandle::kReducible};
    TextureHandle second{TextureHandle::kReducible};
    TextureHandle normalMap{TextureHandle::kReducible};
    RenMaterialColours colours;
    // Texture 1, 2 and 3 scales; the fourth has no property (and is not swapped by the instance
    // blocks).
    float textureScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool normalOnFirstOnly = false;
    bool programVariant = false;

private:
    void StartClass();
    static RenShaderImp* s_Imp;
    static eShaderRenderMode s_TypeRenderMode;
};

// ---- Overlay -------------------------------------------------------------------------------------

// Alpha-blended, alpha-tested layers drawn over other surfaces, their textures scrolling at a
// velocity. Type name "Overlay_Blended" when blended, else "Overlay"; the pre-lit pass is 9.
// Record: the material shader record; diffuse name (also the material's texture) and normal-map
// name; UV scales, UV offsets (16 bytes each); velocity U, V (a float each); depth bias (4 bytes,
// int); blended, vertex alpha (a byte each). The material is always blended and tested
// (SRCALPHA, INVSRCALPHA) without shadows, whatever the record says.
class RenShaderOverlay : public RenShaderMaterial {
public:
    using Program = RenShaderBumpSpecular::Program;
    static constexpr uint32_t kPreLitPass = 9;

    RenShaderOverlay();
    RenShaderOverlay(const TextureHandle& diffuse, const TextureHandle& normalMap, const RenMaterialColours& colours,
                     const InternedName& name, bool blended, uint32_t passId);
    ~RenShaderOverlay() override;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    // Itself when the plain directional, point and spot programs built, else null.
    RenShader* CheckPrograms() override;
    RenShaderImp* GetImp() const override { return s_Imp; }
    eShaderRenderMode GetTypeRenderMode() const override { return s_TypeRenderMode; }
    void SetTypeRenderMode(eShaderRenderMode mode) override { s_TypeRenderMode = mode; }
    void Begin() override;
    void BindMaterial() override;
    // Without an instance the identity rows.
    void SetObject(RenSceneInstance* instance) override;
    void End() override;
    // c0 (ambient term, 0 with vertex alpha else 1); c1 the direct term unless in mode 0.
    void SetLightColourConstants(RenSceneInstance* instance);
    // Advances the scroll by the time since the last call times the velocities (standing still
    // while a high-resolution screenshot is drawn) and answers the four scroll values.
    const float* UpdateScroll();

    static void SetImp(RenShaderImp* imp) { s_Imp = imp; }
    static RenShaderImp* GetClassImp() { return s_Imp; }
    static int32_t GetInstanceCount();
    static const ShaderProgramSet& GetPrograms();

    const TextureHandle& GetDiffuseTexture() const { return m_Diffuse; }
    TextureHandle& GetDiffuseTexture() { return m_Diffuse; }
    TextureHandle normalMap{TextureHandle::kReducible};
    float uvScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float uvOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float velocityU = 0.0f;
    float velocityV = 0.0f;
    float scroll[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t depthBias = 0;
    bool vertexAlpha = false;
    bool IsBlended() const { return m_Blended; }
    double lastTime = 0.0;

private:
    void StartClass();
    void SetOverlayMaterial();
    TextureHandle m_Diffuse{TextureHandle::kReducible};
    bool m_Blended = false;
    static RenShaderImp* s_Imp;
    static eShaderRenderMode s_TypeRenderMode;
};
