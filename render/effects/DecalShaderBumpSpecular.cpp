/*
 * Sets the device up for drawing decals in two steps. Begin uploads what depends on the light, the
 * camera and the pass, and picks the programs; BindMaterial then binds one decal's textures and
 * uploads its colours multiplied by the light's. Begin must come first, because BindMaterial
 * scales by the overbright factor that Begin chose along with the pixel program. The programs are
 * shared by the instances through a count, so the first shader makes them and the last deletes
 * them. Without a device or a current light both steps do nothing.
 */
#include "render/effects/DecalShaderBumpSpecular.h"

#include "platform/gfx/Gfx.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenderScene.h"
#include "render/states/FixedRenderObjects.h"

// The order must match the Program enum, whose values index the loaded programs. Each group of
// four holds a pixel program, its doubling form, a vertex program and its skinned form. The
// extension decides which class a name is loaded as.
const char* const DecalShaderBumpSpecular::kProgramNames[kProgramCount] = {
    "Programs\\DecalBumpSpecDiff_Directional.psh",  // terms 1 or 2, factor 1
    "Programs\\DecalBumpSpecDiff_Directional_x2.psh",
    "Programs\\DecalBumpSpecDiff_Directional.vsh",  // terms 1 or 2, not skinned
    "Programs\\DecalBumpSpecDiff_Directional_Blended.vsh",
    "Programs\\DecalAmbient_Directional.psh",  // terms 0, factor 1
    "Programs\\DecalAmbient_Directional_x2.psh",
    "Programs\\DecalAmbient_Directional.vsh",
    "Programs\\DecalAmbient_Directional_Blended.vsh",
    "Programs\\DecalBumpSpecDiff_Point.psh",
    "Programs\\DecalBumpSpecDiff_Point_x2.psh",
    "Programs\\DecalBumpSpecDiff_Point.vsh",
    "Programs\\DecalBumpSpecDiff_Point_Blended.vsh",
    "Programs\\DecalAmbient_Point.psh",
    "Programs\\DecalAmbient_Point_x2.psh",
    "Programs\\DecalAmbient_Point.vsh",
    "Programs\\DecalAmbient_Point_Blended.vsh",
    "Programs\\DecalBumpSpecDiff_Spot.psh",
    "Programs\\DecalBumpSpecDiff_Spot_x2.psh",
    "Programs\\DecalBumpSpecDiff_Spot.vsh",
    "Programs\\DecalBumpSpecDiff_Spot_Blended.vsh",
};

int32_t DecalShaderBumpSpecular::s_InstanceCount = 0;
int32_t DecalShaderBumpSpecular::s_OverbrightFactor = 1;
// Three registers of four floats: ambient in 0 to 2, diffuse in 4 to 6, specular in 8 to 10.
// Element 3 is kept at 1, while 7 and 11 stay 0.
float DecalShaderBumpSpecular::s_PixelConstants[12] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {

enum Program {
    kBumpPixel = 0,
    kBumpPixelX2 = 1,
    kBumpVertex = 2,
    kBumpVertexBlended = 3,
    kAmbientPixel = 4,
    kAmbientPixelX2 = 5,
    kAmbientVertex = 6,
    kAmbientVertexBlended = 7,
};

// Never destroyed at exit, for the same reason as the shaders that use them: the last shader
// deletes them; one alive at exit keeps them.
std::array<std::unique_ptr<RenShaderProgram>, DecalShaderBumpSpecular::kProgramCount>& g_Programs =
    *new std::array<std::unique_ptr<RenShaderProgram>, DecalShaderBumpSpecular::kProgramCount>;

// The length is tested first because size() - 4 would wrap round on a shorter name. The comparison
// is case-sensitive, so a name ending in ".PSH" would be loaded as a vertex program.
bool IsPixelProgram(const char* name) {
    const std::string text(name);
    return text.size() > 4 && text.compare(text.size() - 4, 4, ".psh") == 0;
}

gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// The cast gives null for an empty slot and for a program of the other kind, and then the device
// keeps its current program. The index itself is not checked, so callers pass Program values.
void SetPixel(int index) {
    if (auto* program = dynamic_cast<RenPixelShader*>(g_Programs[static_cast<size_t>(index)].get())) program->Set();
}
void SetVertex(int index) {
    if (auto* program = dynamic_cast<RenVertexShader*>(g_Programs[static_cast<size_t>(index)].get())) program->Set();
}

void SetConstant(gfx::Device& device, uint32_t reg, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    device.SetVertexShaderConstantF(reg, v, 1);
}

// A linear mix of all four channels, where w = 0 gives the light's own colour and w = 1 the indoor
// one. With own 0.8, indoor 0.2 and w 0.25 a channel becomes 0.6 + 0.05 = 0.65.
Vec4 Blend(const Vec4& own, const Vec4& indoor, float w) {
    return {own.x * (1 - w) + indoor.x * w, own.y * (1 - w) + indoor.y * w, own.z * (1 - w) + indoor.z * w,
            own.w * (1 - w) + indoor.w * w};
}

}  // namespace

// Null for an index out of range, and also for a valid one while no decal shader exists.
RenShaderProgram* DecalShaderBumpSpecular::GetProgram(int index) {
    return index >= 0 && index < kProgramCount ? g_Programs[static_cast<size_t>(index)].get() : nullptr;
}

DecalShaderBumpSpecular::DecalShaderBumpSpecular(const TextureHandle& diffuse, const TextureHandle& normalMap,
                                                 const DecalMaterial& material, bool skinned)
    : m_Diffuse(diffuse), m_NormalMap(normalMap), m_Material(material), m_Skinned(skinned) {
    // Tested before the count goes up, so only a shader that finds no others makes the programs.
    if (s_InstanceCount == 0) {
        for (int i = 0; i < kProgramCount; ++i) {
            const char* name = kProgramNames[i];
            if (IsPixelProgram(name))
                g_Programs[static_cast<size_t>(i)] = std::make_unique<RenPixelShader>(name);
            else
                g_Programs[static_cast<size_t>(i)] = std::make_unique<RenVertexShader>(name);
        }
    }
    ++s_InstanceCount;
}

DecalShaderBumpSpecular::~DecalShaderBumpSpecular() {
    if (--s_InstanceCount <= 0) {
        s_InstanceCount = 0;
        for (std::unique_ptr<RenShaderProgram>& program : g_Programs) program.reset();
    }
    m_Diffuse.Release();
    m_NormalMap.Release();
}

void DecalShaderBumpSpecular::Begin() {
    gfx::Device* device = Device();
    const RenLight* light = CurrentLight;
    if (!device || !light) return;
    const RenCamera* camera = RenCamera::Current();
    // Stands in when no camera is current, so the matrix and the eye position below always have a
    // source.
    static const RenCamera resting;
    if (!camera) camera = &resting;

    // Transposed so that each of the registers c1 to c4 holds one column of the combined matrix,
    // letting a vertex program get each output coordinate with one dot product.
    const Matrix44 viewProjection = MatrixTranspose(camera->GetView() * camera->GetBiasedProjection(0.001f));
    device->SetVertexShaderConstantF(1, &viewProjection.m[0][0], 4);
    DecalVertexDecl().Set();
    DecalStateBlock().Apply();
    // A multiplier of exactly 1.0 still counts as plain. The pixel program chosen below and the
    // scale in BindMaterial both depend on this value and must agree.
    s_OverbrightFactor = light->GetMultiplier() > 1.0f ? 2 : 1;
    RenAtmosphere& atmosphere = RenAtmosphere::Instance();
    atmosphere.SetFogConstants();

    const Vec3& d = light->GetDirection();
    // Negated, so c5 holds the direction opposite to the light's own.
    SetConstant(*device, 5, -d.x, -d.y, -d.z, 0.0f);
    // Terms of 1 leave out this light colour, just as BindMaterial leaves out the ambient colour
    // for them.
    if (LightPassTerms == 1) {
        SetConstant(*device, 7, 0, 0, 0, 0);
    } else {
        const float scale = light->GetMultiplier() * atmosphere.m_InScatteringModifier;
        const Vec4& c = light->GetDiffuse();
        SetConstant(*device, 7, c.x * scale, c.y * scale, c.z * scale, 0.0f);
    }
    const bool x2 = s_OverbrightFactor == 2;
    if (LightPassTerms == 1 || LightPassTerms == 2) {
        SetPixel(x2 ? kBumpPixelX2 : kBumpPixel);
        SetVertex(m_Skinned ? kBumpVertexBlended : kBumpVertex);
        gfx::CubeTexture* cube = RenLightTexLookups::Instance().GetNormalisationCube();
        // One cube serves both stages 2 and 3; stages 0 and 1 are left for the diffuse texture and
        // normal map that BindMaterial binds.
        device->SetTexture(2, cube);
        device->SetTexture(3, cube);
    } else {
        device->SetTextureStageState(1, gfx::kTssColorOp, gfx::kTopDisable);
        SetPixel(x2 ? kAmbientPixelX2 : kAmbientPixel);
        SetVertex(m_Skinned ? kAmbientVertexBlended : kAmbientVertex);
    }
    const Vec3 eye = camera->GetPosition();
    SetConstant(*device, 8, eye.x, eye.y, eye.z, 1.0f);
    SetConstant(*device, 0, 0.0f, 0.5f, 1.0f, 2.0f);
}

void DecalShaderBumpSpecular::BindMaterial() {
    gfx::Device* device = Device();
    const RenLight* light = CurrentLight;
    if (!device || !light) return;
    if (m_Diffuse.GetTexture()) device->SetTexture(0, m_Diffuse.GetDeviceTexture());
    device->SetVertexShaderConstantF(9, &m_VertexColour.x, 1);

    // Halved when Begin picked a doubling program. A multiplier of 1.5 gives a scale of 0.75,
    // which the program brings back to 1.5; a multiplier of 0.8 is used as it is. With colour
    // channels up to 1, the constants thus stay within 1 for multipliers up to 2.
    const float scale = light->GetMultiplier() * (s_OverbrightFactor == 2 ? 0.5f : 1.0f);
    Vec4 ambient = light->GetAmbient(), diffuse = light->GetDiffuse(), specular = light->GetSpecular();
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    // Only the atmosphere's main light is mixed towards the indoor colours, by the scene's
    // exclusion weight. Any other light, or a missing atmosphere or scene, keeps the light's own
    // colours.
    if (atmosphere && atmosphere->m_MainLight == light && CurrentScene) {
        const float w = CurrentScene->GetMainLightExclusion();
        ambient = Blend(ambient, atmosphere->m_IndoorAmbient, w);
        diffuse = Blend(diffuse, atmosphere->m_IndoorDiffuse, w);
        specular = Blend(specular, atmosphere->m_IndoorSpecular, w);
    }
    float* c = s_PixelConstants;
    c[3] = 1.0f;
    if (LightPassTerms == 1) {
        c[0] = c[1] = c[2] = 0.0f;
    } else {
        // Light, material and scale multiply per channel: 0.4 * 0.5 * 0.75 gives 0.15.
        c[0] = ambient.x * m_Material.ambient.x * scale;
        c[1] = ambient.y * m_Material.ambient.y * scale;
        c[2] = ambient.z * m_Material.ambient.z * scale;
    }
    // For other terms the diffuse and specular elements keep their earlier values, though the
    // upload below still sends all three registers.
    if (LightPassTerms == 1 || LightPassTerms == 2) {
        if (m_NormalMap.GetTexture()) device->SetTexture(1, m_NormalMap.GetDeviceTexture());
        c[4] = diffuse.x * m_Material.diffuse.x * scale;
        c[5] = diffuse.y * m_Material.diffuse.y * scale;
        c[6] = diffuse.z * m_Material.diffuse.z * scale;
        c[8] = specular.x * m_Material.specular.x * scale;
        c[9] = specular.y * m_Material.specular.y * scale;
        c[10] = specular.z * m_Material.specular.z * scale;
    }
    device->SetPixelShaderConstantF(0, c, 3);
}
