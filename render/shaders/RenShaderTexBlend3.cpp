/*
 * Sets up device state, programs and constants for drawing surfaces that blend three textures
 * under the current light. Each instance takes a share in one program set in its constructor and
 * gives it back in its destructor. Begin does the work that depends on camera and light: it
 * chooses a pixel and vertex program pair and records the brightness mode in a static shared by
 * all instances. BindMaterial then reads that static, so both must run under the same light.
 * SetObject comes last, once for an instance's own constants.
 */
#include "render/shaders/RenShaderTexBlend3.h"

#include <cmath>

#include "render/device/RenderDevice.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/states/FixedRenderObjects.h"

using namespace ShaderCommon;

namespace {

// These values are indexes into the program list given to Acquire in the constructor, so both must
// keep the same order. Inserting a program in one place only would make SetPixel and SetVertex
// pick the wrong entry.
enum TexBlend3Programs : size_t {
    kDirectionalPixel,
    kDirectionalPixelX2,
    kDirectionalVertex,
    kPointPixel,
    kPointPixelX2,
    kPointVertex,
    kSpotPixel,
    kSpotPixelX2,
    kSpotVertex
};

// Shares its name with the enum above. C++ allows this, and the plain name then means the
// function, while the enumerators stay usable on their own.
ShaderProgramSet& TexBlend3Programs() {
    // Never destroyed: the programs may outlive the program lists at exit.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

}  // namespace

int32_t RenShaderTexBlend3::s_LightScaleMode = 1;

RenShaderTexBlend3::RenShaderTexBlend3(const TextureHandle& texture1, const TextureHandle& texture2,
                                       const TextureHandle& texture3, const gfx::Material& colours,
                                       const InternedName& name)
    : RenShader(InternedName("TexBlend"), name, kDefaultPassId), textures{texture1, texture2, texture3}, colours(colours) {
    using S = ShaderProgramSet::State;
    // Samplers 0 to 2 wrap so that the blended textures can tile. Sampler 3 holds the light's
    // lookup texture and clamps, so coordinates beyond its edge read the edge texel and do not
    // repeat the light. W is clamped too because point lights bind a volume there. The list does
    // not own its elements: they live only until the constructor returns.
    std::initializer_list<ShaderProgramSet::State> states = {
        {S::kRender, 0, gfx::kRsCullMode, gfx::kCullCcw},
        {S::kRender, 0, gfx::kRsLighting, 0},
        {S::kSampler, 0, gfx::kSampAddressU, gfx::kTAddressWrap},
        {S::kSampler, 0, gfx::kSampAddressV, gfx::kTAddressWrap},
        {S::kSampler, 0, gfx::kSampMagFilter, gfx::kTexFLinear},
        {S::kSampler, 0, gfx::kSampMinFilter, gfx::kTexFLinear},
        {S::kSampler, 0, gfx::kSampMipFilter, gfx::kTexFLinear},
        {S::kSampler, 1, gfx::kSampAddressU, gfx::kTAddressWrap},
        {S::kSampler, 1, gfx::kSampAddressV, gfx::kTAddressWrap},
        {S::kSampler, 1, gfx::kSampMagFilter, gfx::kTexFLinear},
        {S::kSampler, 1, gfx::kSampMinFilter, gfx::kTexFLinear},
        {S::kSampler, 1, gfx::kSampMipFilter, gfx::kTexFLinear},
        {S::kSampler, 2, gfx::kSampAddressU, gfx::kTAddressWrap},
        {S::kSampler, 2, gfx::kSampAddressV, gfx::kTAddressWrap},
        {S::kSampler, 2, gfx::kSampMagFilter, gfx::kTexFLinear},
        {S::kSampler, 2, gfx::kSampMinFilter, gfx::kTexFLinear},
        {S::kSampler, 2, gfx::kSampMipFilter, gfx::kTexFLinear},
        {S::kSampler, 3, gfx::kSampAddressU, gfx::kTAddressClamp},
        {S::kSampler, 3, gfx::kSampAddressV, gfx::kTAddressClamp},
        {S::kSampler, 3, gfx::kSampAddressW, gfx::kTAddressClamp}};
    // The flag is true for a pixel program and false for a vertex program. Each constructed
    // instance calls Acquire once, matched by one Release in the destructor.
    TexBlend3Programs().Acquire({{true, "Programs\\TexBlend3_Directional.psh"},
                        {true, "Programs\\TexBlend3_Directional_x2.psh"},
                        {false, "Programs\\TexBlend3_Directional.vsh"},
                        {true, "Programs\\TexBlend3_Point.psh"},
                        {true, "Programs\\TexBlend3_Point_x2.psh"},
                        {false, "Programs\\TexBlend3_Point.vsh"},
                        {true, "Programs\\TexBlend3_Spot.psh"},
                        {true, "Programs\\TexBlend3_Spot_x2.psh"},
                        {false, "Programs\\TexBlend3_Spot.vsh"}},
                       states);
}

RenShaderTexBlend3::~RenShaderTexBlend3() { TexBlend3Programs().Release(); }

void RenShaderTexBlend3::Begin() {
    const RenCamera* camera = RenCamera::Current();
    // Without a current camera a default-constructed matrix is sent, so the register is still
    // written.
    SetMatrixConstant(kFrameRegister, camera ? camera->GetView() * camera->GetProjection() : Matrix44{});
    SetDeclaration(false);
    TexBlend3Programs().ApplyStates();
    RenLight* light = CurrentLight;
    // Exactly 1 still uses the plain programs, and so does having no light. BindMaterial depends
    // on this value to scale its colours to match the program chosen here.
    s_LightScaleMode = light && light->GetMultiplier() > 1.0f ? 2 : 1;
    const bool x2 = s_LightScaleMode == 2;
    if (const RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->SetFogConstants();
    const int32_t type = light ? light->GetType() : RenLight::kDirectional;
    RenderDevice* renderDevice = RenderDevice::Existing();
    gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr;
    if (light && type == RenLight::kPoint) {
        const Vec3& p = light->GetPosition();
        const float range = light->GetRange();
        // For point and spot lights this register carries the position and the inverse range, not
        // a colour. A range of 20 gives 0.05; a range of 0 gives 100000 in place of a division by
        // zero, which makes the light's reach tiny.
        VertexConstant(kLightColourRegister, {p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 100000.0f});
        if (device) device->SetTexture(3, RenLightTexLookups::Instance().GetAttenuationVolume());
        TexBlend3Programs().SetPixel(x2 ? kPointPixelX2 : kPointPixel);
        TexBlend3Programs().SetVertex(kPointVertex);
    } else if (light && type == RenLight::kSpot) {
        TexBlend3Programs().SetPixel(x2 ? kSpotPixelX2 : kSpotPixel);
        TexBlend3Programs().SetVertex(kSpotVertex);
        const Vec3& p = light->GetPosition();
        const Vec3& d = light->GetDirection();
        const float range = light->GetRange();
        VertexConstant(kLightColourRegister, {p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 100000.0f});
        // The direction is negated so that it points from the surface back towards the light. The
        // fourth component carries a value derived from the cone angle.
        VertexConstant(kLightDirRegister, {-d.x, -d.y, -d.z, RenShaderShadow::SpotConeTangent(light->GetConeAngle())});
        SetTexture(3, light->GetSpotTexture());
    } else {
        // Reached by directional lights, by types other than point and spot, and when there is no
        // light. In that last case the direction sent is (0, 0, -1) and the colour below is zero.
        const Vec3 d = light ? light->GetDirection() : Vec3{0, 0, 1};
        VertexConstant(kLightDirRegister, {-d.x, -d.y, -d.z, 0.0f});
        if (LightPassTerms == 1 || !light) {
            VertexConstant(kLightColourRegister, {0.0f, 0.0f, 0.0f, 0.0f});
        } else {
            const Vec4& c = light->GetDiffuse();
            const float k = light->GetMultiplier();
            // The full multiplier is used here, without the halving that BindMaterial applies to
            // the pixel constants. A diffuse red of 0.5 with a multiplier of 3 sends 1.5.
            VertexConstant(kLightColourRegister, {c.x * k, c.y * k, c.z * k, 0.0f});
        }
        TexBlend3Programs().SetPixel(x2 ? kDirectionalPixelX2 : kDirectionalPixel);
        TexBlend3Programs().SetVertex(kDirectionalVertex);
    }
    const Vec3 eye = CameraPosition();
    VertexConstant(kCameraRegister, {eye.x, eye.y, eye.z, 0.0f});
    SetRampConstant();
}

void RenShaderTexBlend3::BindMaterial() {
    // The two-texture blend shares this class's type name: bound straight after one of its
    // materials, this class's Begin has not run (see RenShaderBumpTexBlend2::BindMaterial).
    if (!TexBlend3Programs().HasCurrentVertex()) Begin();
    // Stage 3 is left alone because Begin has already bound the light's texture there.
    for (uint32_t i = 0; i < 3; ++i) SetTexture(i, textures[i]);
    VertexConstant(kTextureRegister, {scales[0], scales[1], scales[2], scales[3]});
    const RenLight* light = CurrentLight;
    const float multiplier = light ? light->GetMultiplier() : 1.0f;
    // Halving makes up for the doubling in the x2 programs and keeps constants smaller. A
    // multiplier of 3 gives k = 1.5, which the program doubles back to 3; a multiplier of 0.8
    // stays 0.8 with the plain program.
    const float k = multiplier * (s_LightScaleMode == 2 ? 0.5f : 1.0f);
    const Vec4 la = light ? light->GetAmbient() : Vec4{};
    const Vec4 ld = light ? light->GetDiffuse() : Vec4{};
    const Vec4 ls = light ? light->GetSpecular() : Vec4{};
    Vec4 c0;
    // In a direct-only pass the ambient colour is dropped, so that it is not added again after an
    // ambient pass. Spot lights are excepted and keep their ambient colour in c0 here.
    if (LightPassTerms == 1 && !(light && light->GetType() == RenLight::kSpot))
        c0 = {0.0f, 0.0f, 0.0f, 1.0f};
    else
        c0 = {la.x * colours.ambient.r * k, la.y * colours.ambient.g * k, la.z * colours.ambient.b * k, k};
    Vec4 c1, c2;
    // An ambient-only pass has no diffuse or specular colour; only the alpha from c0 is carried
    // over.
    if (LightPassTerms == 0) {
        c1 = c2 = {0.0f, 0.0f, 0.0f, c0.w};
    } else {
        c1 = {ld.x * colours.diffuse.r * k, ld.y * colours.diffuse.g * k, ld.z * colours.diffuse.b * k, c0.w * k};
        c2 = {ls.x * colours.specular.r * k, ls.y * colours.specular.g * k, ls.z * colours.specular.b * k, c1.w * k};
    }
    PixelConstant(0, c0);
    PixelConstant(1, c1);
    PixelConstant(2, c2);
}

// The false means rigid and has to agree with the declaration and vertex programs that Begin
// selects.
void RenShaderTexBlend3::SetObject(RenSceneInstance* instance) { SetObjectConstants(instance, false); }
