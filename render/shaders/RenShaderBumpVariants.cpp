// The anisotropic and two-texture-blend members of the per-light program family.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/states/FixedRenderObjects.h"

using namespace ShaderCommon;
using namespace PerLightShading;

namespace {

// Yields null when no RenderDevice exists. Callers in this unit test the result before using it,
// so device calls are then skipped while the rest of a method still runs.
gfx::Device* BumpVariantsDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// Reads a flag that may be absent from the stream. The byte is seeded from the present value, and
// out changes only if the read position moved, so a stream that ends early leaves the member's
// default in place. A stored byte of 0 gives false and any other value gives true.
void BumpVariantsReadFlag(FileReader& reader, bool& out) {
    uint8_t byte = out ? 1 : 0;
    const uint32_t before = reader.Tell();
    reader.ReadU8(byte);
    if (reader.Tell() != before) out = byte != 0;
}

// The x, y, z, w order has to stay the same as in WriteColour, since the stream carries no tags to
// tell the components apart.
void ReadColour(FileReader& reader, Vec4& v) { reader.ReadU32(v.x).ReadU32(v.y).ReadU32(v.z).ReadU32(v.w); }
void WriteColour(FileWriter& writer, const Vec4& v) {
    writer.WriteU32(v.x);
    writer.WriteU32(v.y);
    writer.WriteU32(v.z);
    writer.WriteU32(v.w);
}

// The 68-byte colour block: diffuse, ambient, specular, fourth colour, specular power.
void ReadColours(FileReader& reader, RenMaterialColours& c) {
    ReadColour(reader, c.diffuse);
    ReadColour(reader, c.ambient);
    ReadColour(reader, c.specular);
    ReadColour(reader, c.emissive);
    reader.ReadU32(c.power);
}
// Must keep the order of ReadColours: four colours of 16 bytes and then 4 bytes of power give the
// 68 bytes. A change on one side alone would shift everything that follows in the stream.
void WriteColours(FileWriter& writer, const RenMaterialColours& c) {
    WriteColour(writer, c.diffuse);
    WriteColour(writer, c.ambient);
    WriteColour(writer, c.specular);
    WriteColour(writer, c.emissive);
    writer.WriteU32(c.power);
}

// One set is shared by all anisotropic shaders and built on the first call. StartClass takes a use
// of it for each constructed shader and the destructor gives that use back, so the two must stay
// paired.
ShaderProgramSet& AnisotropicPrograms() {
    // Never destroyed: the programs may outlive the program lists at exit.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

// Separate from the anisotropic set but with the same lifetime: it is created on first use and
// deliberately not destroyed at exit.
ShaderProgramSet& TexBlend2Programs() {
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

// Uploads what both classes' spot programs share. The cone is measured from a point moved along
// the light's direction by the spot offset, so the reach shrinks by the same amount: range 10 with
// offset 2 gives reach 8 and a w of 0.125. A reach of exactly zero would divide by zero, so a
// large constant stands in for the reciprocal.
void SpotConstants(RenLight& light, bool blended) {
    gfx::Device* device = BumpVariantsDevice();
    const Vec3 apex = light.GetPosition() + light.GetDirection() * light.GetSpotOffset();
    const float reach = light.GetRange() - light.GetSpotOffset();
    VertexConstant(kLightColourRegister, {apex.x, apex.y, apex.z, reach != 0.0f ? 1.0f / reach : 100000.0f});
    if (light.GetSpotTexture().GetTexture() && device) device->SetTexture(3, light.GetSpotTexture().GetDeviceTexture());
    // The matrix is rebuilt on demand, and this has to happen before the upload below or the
    // program would get a stale projection.
    if (!light.IsSpotMatrixValid()) light.UpdateSpotMatrix();
    // The skinned program takes the matrix in the skin register. That is why the anisotropic Begin
    // leaves out SetSkinConstant for a blended spot: the two would compete for the same constants.
    SetMatrixConstant(blended ? kSkinRegister : kRigidSpotMatrixRegister, light.GetSpotMatrix());
    if (device) {
        // Projected lookup divides the coordinates by the last one, which spreads the spot texture
        // over the cone. Both Begin methods set these two stage 3 states back before they choose a
        // light branch, so they don't leak into a point or directional pass.
        device->SetTextureStageState(3, gfx::kTssTextureTransformFlags, gfx::kTtffProjected);
        device->SetSamplerState(3, gfx::kSampMipFilter, gfx::kTexFNone);
    }
}

// Accepts a null light, which then counts as a black light pointing along +z. The direction is
// negated so that the constant points towards the light: (0, 0, 1) is stored as (0, 0, -1).
void DirectionalConstants(const RenLight* light) {
    const Vec3 d = light ? light->GetDirection() : Vec3{0, 0, 1};
    VertexConstant(kLightDirRegister, {-d.x, -d.y, -d.z, 0.0f});
    // In pass mode 1 the light's colour is sent as zero even when a light exists. Otherwise it is
    // scaled by the multiplier, so a component of 0.5 with multiplier 2 is sent as 1.0.
    if (PassMode() == 1 || !light) {
        VertexConstant(kLightColourRegister, {0.0f, 0.0f, 0.0f, 0.0f});
    } else {
        const Vec4& c = light->GetDiffuse();
        const float k = light->GetMultiplier();
        VertexConstant(kLightColourRegister, {c.x * k, c.y * k, c.z * k, 0.0f});
    }
}

void PointPosition(const RenLight& light) {
    const Vec3& p = light.GetPosition();
    const float range = light.GetRange();
    VertexConstant(kLightColourRegister, {p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 100000.0f});
}

// The product of light ambient, light scale and material ambient. In pass mode 1 it is zero unless
// the light is a spot. The w is left at 0, and the callers put their own value there afterwards.
Vec4 AmbientTerm(const LightColours& l, const Vec4& material) {
    if (PassMode() == 1 && !l.spot) return {};
    return {l.ambient.x * l.k * material.x, l.ambient.y * l.k * material.y, l.ambient.z * l.k * material.z, 0.0f};
}

}  // namespace

// ---- RenShaderBumpAnisotropic ---------------------------------------------------------------------

using A = RenShaderBumpAnisotropic::Program;

RenShaderImp* RenShaderBumpAnisotropic::s_Imp = nullptr;
eShaderRenderMode RenShaderBumpAnisotropic::s_TypeRenderMode = SHADERRENDERMODE_NORMAL;

// Both constructors end in StartClass, so a shader made empty and then filled by Read holds a use
// of the programs just like one built from textures.
RenShaderBumpAnisotropic::RenShaderBumpAnisotropic()
    : RenShader(InternedName("RenShaderBumpAnisotropic"), InternedName("BumpAnisotropic"), kDefaultPassId) {
    StartClass();
}

// The blended flag also selects the type name given to the base class, so skinned and rigid
// materials are registered under different type names.
RenShaderBumpAnisotropic::RenShaderBumpAnisotropic(const TextureHandle& diffuseTexture, const TextureHandle& normal,
                                                   const TextureHandle& anisotropic, const RenMaterialColours& block,
                                                   const InternedName& name, bool isBlended, uint32_t passId)
    : RenShader(InternedName(isBlended ? "BumpAnisotropic_Blended" : "BumpAnisotropic"), name, passId),
      diffuse(diffuseTexture),
      normalMap(normal),
      anisotropicMap(anisotropic),
      colours(block),
      blended(isBlended) {
    StartClass();
}

// Gives up the fixed-function substitute and then the one use of the shared programs that
// StartClass took for this object.
RenShaderBumpAnisotropic::~RenShaderBumpAnisotropic() {
    m_Substitute.reset();
    AnisotropicPrograms().Release();
}

int32_t RenShaderBumpAnisotropic::GetInstanceCount() { return AnisotropicPrograms().GetUsers(); }
const ShaderProgramSet& RenShaderBumpAnisotropic::GetPrograms() { return AnisotropicPrograms(); }

// Runs for each constructed shader, not once per class. Acquire gets the same program and state
// lists every time, and the matching Release is in the destructor.
void RenShaderBumpAnisotropic::StartClass() {
    using S = ShaderProgramSet::State;
    // The array behind an initializer_list lives as long as this named variable, so it is still
    // valid during the Acquire call. Stages 0 and 1 wrap because they hold tiling material maps;
    // stages 2 and 3 clamp, as a spot pass puts its attenuation volume and spot texture there.
    std::initializer_list<S> states = {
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
        {S::kSampler, 1, gfx::kSampMaxAnisotropy, 4},
        {S::kSampler, 2, gfx::kSampAddressU, gfx::kTAddressClamp},
        {S::kSampler, 2, gfx::kSampAddressV, gfx::kTAddressClamp},
        {S::kSampler, 2, gfx::kSampAddressW, gfx::kTAddressClamp},
        {S::kSampler, 2, gfx::kSampMagFilter, gfx::kTexFLinear},
        {S::kSampler, 2, gfx::kSampMinFilter, gfx::kTexFLinear},
        {S::kSampler, 2, gfx::kSampMipFilter, gfx::kTexFPoint},
        {S::kSampler, 3, gfx::kSampAddressU, gfx::kTAddressClamp},
        {S::kSampler, 3, gfx::kSampAddressV, gfx::kTAddressClamp},
        {S::kSampler, 3, gfx::kSampAddressW, gfx::kTAddressClamp},
        {S::kSampler, 3, gfx::kSampMagFilter, gfx::kTexFLinear},
        {S::kSampler, 3, gfx::kSampMinFilter, gfx::kTexFLinear},
        {S::kSampler, 3, gfx::kSampMipFilter, gfx::kTexFPoint}};
    // The first member is true for pixel programs and false for vertex programs. Begin picks
    // programs by Program's enumerators, so the order here has to agree with that enumeration;
    // insert or move an entry in both places. The spot entries are the BumpSpecDiff programs,
    // which fits BindMaterial not binding the anisotropic map for a spot light.
    AnisotropicPrograms().Acquire({{false, "Programs\\BumpAnisotropic_Directional.vsh"},
                                   {false, "Programs\\BumpAnisotropic_Directional_Blended.vsh"},
                                   {true, "Programs\\BumpAnisotropic_Directional.psh"},
                                   {true, "Programs\\BumpAnisotropic_Directional_x2.psh"},
                                   {false, "Programs\\BumpAnisotropic_DirectionalPreLit.vsh"},
                                   {false, "Programs\\BumpAnisotropic_DirectionalPreLitAveraged.vsh"},
                                   {true, "Programs\\BumpAnisotropic_DirectionalPreLit.psh"},
                                   {true, "Programs\\BumpAnisotropic_DirectionalPreLit_x2.psh"},
                                   {false, "Programs\\BumpAnisotropic_Point.vsh"},
                                   {false, "Programs\\BumpAnisotropic_Point_Blended.vsh"},
                                   {true, "Programs\\BumpAnisotropic_Point.psh"},
                                   {true, "Programs\\BumpAnisotropic_Point_x2.psh"},
                                   {false, "Programs\\BumpSpecDiff_Spot.vsh"},
                                   {false, "Programs\\BumpSpecDiff_Spot_Blended.vsh"},
                                   {true, "Programs\\BumpSpecDiff_Spot.psh"},
                                   {true, "Programs\\BumpSpecDiff_Spot_x2.psh"},
                                   {false, "Programs\\BumpAnisotropic_Averaged.vsh"},
                                   {true, "Programs\\BumpAnisotropic_Averaged.psh"}},
                                  states);
}

// Fields come in exactly the order Write puts them out. The base part is read first, and if it
// fails nothing of this class is changed. The five flags at the end may be missing, in which case
// they keep their values.
bool RenShaderBumpAnisotropic::Read(FileReader& reader) {
    if (!RenShader::Read(reader)) return false;
    std::string d, n, a;
    reader.ReadString(d).ReadString(n).ReadString(a);
    diffuse.SetName(d);
    normalMap.SetName(n);
    anisotropicMap.SetName(a);
    ReadColours(reader, colours);
    for (float& f : uvScale) reader.ReadU32(f);
    BumpVariantsReadFlag(reader, alphaTested);
    BumpVariantsReadFlag(reader, blended);
    BumpVariantsReadFlag(reader, doubleFaced);
    BumpVariantsReadFlag(reader, ignoreMipmaps);
    BumpVariantsReadFlag(reader, programVariant);
    return true;
}

bool RenShaderBumpAnisotropic::Write(FileWriter& writer) {
    RenShader::Write(writer);
    writer.WriteString(diffuse.GetName());
    writer.WriteString(normalMap.GetName());
    writer.WriteString(anisotropicMap.GetName());
    WriteColours(writer, colours);
    for (float f : uvScale) writer.WriteU32(f);
    // One byte per flag, in the order Read expects. A new flag belongs at the end of both lists,
    // so that streams without it still load.
    for (bool b : {alphaTested, blended, doubleFaced, ignoreMipmaps, programVariant}) writer.WriteU8(b ? 1 : 0);
    return true;
}

RenShader* RenShaderBumpAnisotropic::CheckPrograms() {
    if (AnisotropicPrograms().Built({A::kDirectionalPixel, A::kDirectionalVertex, A::kPointPixel, A::kPointVertex,
                                     A::kSpotPixel, A::kSpotVertex}))
        return this;
    // The substitute lives as long as this shader: the model draws the component with it.
    if (!m_Substitute) {
        // The colours are copied once, when the substitute is first needed. Later calls return the
        // same object, so colours changed after that don't reach it.
        gfx::Material material;
        auto colour = [](const Vec4& v) { return gfx::ColorValue{v.x, v.y, v.z, v.w}; };
        material.diffuse = colour(colours.diffuse);
        material.ambient = colour(colours.ambient);
        material.specular = colour(colours.specular);
        material.emissive = colour(colours.emissive);
        material.power = colours.power;
        auto substitute = std::make_unique<RenShaderFixedFunction>(
            diffuse, material, InternedName(std::string(GetName().GetText()) + "_FixedFunction"));
        // The substitute takes over this shader's pass id so that it belongs to the same pass as
        // the shader it replaces.
        substitute->SetPassId(GetPassId());
        m_Substitute = std::move(substitute);
    }
    return m_Substitute.get();
}

// Sets up what depends on the light and the pass but not on the material: vertex declaration,
// shared states, programs and light constants. BindMaterial and SetObject build on it, so it has
// to run before them. With no current light the type falls back to directional.
void RenShaderBumpAnisotropic::Begin() {
    RenLight* light = CurrentLight;
    const int32_t type = light ? light->GetType() : RenLight::kDirectional;
    const bool spot = type == RenLight::kSpot;
    const ShaderProgramSet& programs = AnisotropicPrograms();
    const bool prelit = CurrentPassId == RenderScene::kPrelitLightPass;
    gfx::Device* device = BumpVariantsDevice();
    SetFrameMatrix();
    if (blended) {
        SetDeclaration(true);
        // For a spot light the skin register is filled by SpotConstants with the spot matrix
        // instead.
        if (!spot) SetSkinConstant();
    } else if (prelit) {
        // The extended declaration is reached only by rigid meshes, because the blended case is
        // tested first. A skinned mesh keeps its own declaration in the prelit pass too.
        ExtendedModelVertexDecl().Set();
    } else {
        SetDeclaration(false);
    }
    // Resets the shared states, including the stage 3 mip filter. It must come before the light
    // branches, or it would undo the filter that SpotConstants chooses.
    programs.ApplyStates();
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    // A skinned spot program gets its fog value packed into the light direction register further
    // down, so the usual fog constants are skipped for it.
    if (!(blended && spot) && atmosphere) atmosphere->SetFogConstants();
    if (device) {
        // Clears a projected transform that an earlier spot pass may have left on stage 3, which
        // would otherwise distort the anisotropic map bound there.
        device->SetTextureStageState(3, gfx::kTssTextureTransformFlags, gfx::kTtffDisable);
        device->SetSamplerState(3, gfx::kSampMipFilter, gfx::kTexFPoint);
    }
    if (light && type == RenLight::kPoint) {
        PointPosition(*light);
        programs.SetPixel(A::kPointPixelX2);
        programs.SetVertex(blended ? A::kPointVertexBlended : A::kPointVertex);
    } else if (light && spot) {
        programs.SetPixel(A::kSpotPixelX2);
        programs.SetVertex(blended ? A::kSpotVertexBlended : A::kSpotVertex);
        // A spot pass uses stage 2 for distance attenuation and stage 3 for the spot texture,
        // leaving stages 0 and 1 to the material.
        if (device) device->SetTexture(2, RenLightTexLookups::Instance().GetAttenuationVolume());
        SpotConstants(*light, blended);
        float fog = 0.0f;
        if (blended && atmosphere) {
            // Stays at 0 for rigid meshes and when there is no atmosphere. For skinned ones it is
            // the sum of two scattering constants.
            const float* f = atmosphere->GetScatteringConstants();
            fog = f[2] + f[6];
        }
        // The light direction register is reused here for spot parameters. Attenuation has a floor
        // of 0.5, so 0.2 is sent as 0.5 while 1.5 passes unchanged.
        VertexConstant(kLightDirRegister, {std::max(light->GetAttenuation(), 0.5f), blended ? 765.01f : 0.0f, fog,
                                           light->GetSpotOffset()});
        // The skinned spot program takes this vector one register later than the rigid one, so the
        // two layouts must be kept in step with the programs.
        VertexConstant(blended ? kUvOffsetRegister + 1 : kUvOffsetRegister, {1.0f, 1.0f, 1.0f, 1.0f});
    } else {
        DirectionalConstants(light);
        // Pass mode 3 is tested before the prelit pass, so the averaged programs win when both
        // conditions hold.
        if (PassMode() == 3) {
            programs.SetVertex(A::kAveragedVertex);
            programs.SetPixel(A::kAveragedPixel);
            SetVertexLightPositions(PassLightsA);
        } else if (prelit) {
            // The averaged vertex program is needed only when there are extra lights in
            // PassLightsA; with an empty list the plain prelit one does.
            programs.SetVertex(PassLightsA.empty() ? A::kPreLitVertex : A::kPreLitAveragedVertex);
            programs.SetPixel(A::kPreLitPixelX2);
        } else {
            programs.SetPixel(A::kDirectionalPixelX2);
            programs.SetVertex(blended ? A::kDirectionalVertexBlended : A::kDirectionalVertex);
        }
    }
    const Vec3 eye = CameraPosition();
    VertexConstant(kCameraRegister, {eye.x, eye.y, eye.z, 0.0f});
    SetRampConstant();
    // Only the positions are sent here. The colours of the same lights depend on the material's
    // diffuse colour and therefore follow in BindMaterial.
    if (CurrentIsMainLight() && prelit) SetVertexLightPositions(PassLightsA);
}

// Adds the material's textures, scales and colours to the state Begin left. It may run for several
// materials under one Begin, so it must not disturb what belongs to the light.
void RenShaderBumpAnisotropic::BindMaterial() {
    const bool spot = CurrentLight && CurrentLight->GetType() == RenLight::kSpot;
    SetTexture(0, diffuse);
    SetTexture(1, normalMap);
    // In a spot pass stage 3 already holds the light's spot texture from SpotConstants, and
    // binding the anisotropic map would replace it.
    if (!spot) SetTexture(3, anisotropicMap);
    VertexConstant(kTextureRegister, {uvScale[0], uvScale[1], uvScale[2], uvScale[3]});
    // No instance is known yet, so these are the colours without any per-object light or terrain
    // shadow. SetObject sends them again where an object needs its own.
    SetLightColourConstants(nullptr);
    if (CurrentIsMainLight() && CurrentPassId == RenderScene::kPrelitLightPass)
        SetVertexLightColours(PassLightsA, colours.diffuse);
    if (gfx::Device* d = BumpVariantsDevice()) {
        d->SetRenderState(gfx::kRsAlphaTestEnable, alphaTested ? 1 : 0);
        // Double-sided drawing takes effect only together with alpha testing: doubleFaced alone
        // still culls counter-clockwise faces.
        d->SetRenderState(gfx::kRsCullMode, alphaTested && doubleFaced ? gfx::kCullNone : gfx::kCullCcw);
        // End restores the linear filter under the same condition, so the two tests must be
        // changed together.
        if (alphaTested && ignoreMipmaps) d->SetSamplerState(0, gfx::kSampMipFilter, gfx::kTexFNone);
    }
}

// Without an instance the object matrix becomes the identity, sent as three registers of four
// floats, so vertices are taken as already placed.
void RenShaderBumpAnisotropic::SetObject(RenSceneInstance* instance) {
    if (instance) {
        SetObjectConstants(instance, blended);
    } else {
        static const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        if (gfx::Device* d = BumpVariantsDevice()) d->SetVertexShaderConstantF(kObjectRegister, identity, 3);
    }
    // Must follow BindMaterial, whose colours without an instance occupy the same pixel constants
    // and would overwrite the per-object ones.
    if (ObjectNeedsLightColours(RenderScene::kPrelitLightPass)) SetLightColourConstants(instance);
}

// Puts back the states BindMaterial changed, so that the next shader doesn't inherit alpha
// testing, disabled culling or a missing mip filter.
void RenShaderBumpAnisotropic::End() {
    if (gfx::Device* d = BumpVariantsDevice()) {
        d->SetTextureStageState(3, gfx::kTssTextureTransformFlags, gfx::kTtffDisable);
        d->SetRenderState(gfx::kRsAlphaTestEnable, 0);
        d->SetRenderState(gfx::kRsCullMode, gfx::kCullCcw);
        if (alphaTested && ignoreMipmaps) d->SetSamplerState(0, gfx::kSampMipFilter, gfx::kTexFLinear);
    }
}

// Fills pixel constants 0 to 2 with ambient, diffuse and specular. Each is light times material
// times the light scale: 0.8 * 0.5 * 2 gives 0.8. In pass mode 0 the last two stay zero and just
// the ambient term is left.
void RenShaderBumpAnisotropic::SetLightColourConstants(RenSceneInstance* instance) {
    const LightColours l = CurrentLightColours();
    Vec4 c0 = AmbientTerm(l, colours.ambient);
    Vec4 c1{}, c2{};
    if (PassMode() != 0) {
        c1 = {l.diffuse.x * colours.diffuse.x * l.k, l.diffuse.y * colours.diffuse.y * l.k,
              l.diffuse.z * colours.diffuse.z * l.k, 0.0f};
        c2 = {l.specular.x * colours.specular.x * l.k, l.specular.y * colours.specular.y * l.k,
              l.specular.z * colours.specular.z * l.k, 0.0f};
        AddInstanceLight(instance, c1);
        // The terrain shadow scales the specular term as it scales the diffuse one; the extra
        // lights reach only the diffuse term.
        if (instance && CurrentIsMainLight() &&
            (RenderSettings::Shadows() == 1 || RenderSettings::Shadows() == 4)) {
            const float s = instance->GetTerrainShadow();
            if (s > 0.0f) {
                // A shadow of 0.25 keeps 0.75 of the specular colour, and values of 1 or more
                // remove it entirely. Zero or a negative value leaves it untouched.
                const float keep = 1.0f - std::min(s, 1.0f);
                c2.x *= keep;
                c2.y *= keep;
                c2.z *= keep;
            }
        }
    }
    // The w components carry the alpha handling, not colour. They are set last because the steps
    // above build whole vectors with a w of 0.
    c0.w = alphaTested ? 0.0f : 1.0f;
    c1.w = alphaTested ? 0.01f : 0.0f;
    const float v[12] = {c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w};
    if (gfx::Device* d = BumpVariantsDevice()) d->SetPixelShaderConstantF(0, v, 3);
}

// ---- RenShaderBumpTexBlend2 -----------------------------------------------------------------------

using T = RenShaderBumpTexBlend2::Program;

RenShaderImp* RenShaderBumpTexBlend2::s_Imp = nullptr;
eShaderRenderMode RenShaderBumpTexBlend2::s_TypeRenderMode = SHADERRENDERMODE_NORMAL;

// The type name is the general "TexBlend" and not one of this class's own, which is what makes the
// check at the start of BindMaterial necessary.
RenShaderBumpTexBlend2::RenShaderBumpTexBlend2()
    : RenShader(InternedName("TexBlend"), InternedName("BumpTexBlend2"), kDefaultPassId) {
    StartClass();
}

RenShaderBumpTexBlend2::RenShaderBumpTexBlend2(const TextureHandle& firstTexture, const TextureHandle& secondTexture,
                                               const TextureHandle& normal, const RenMaterialColours& block,
                                               const InternedName& name, uint32_t passId)
    : RenShader(InternedName("TexBlend"), name, passId),
      first(firstTexture),
      second(secondTexture),
      normalMap(normal),
      colours(block) {
    StartClass();
}

// Gives back the use taken by StartClass; this class has no substitute to drop.
RenShaderBumpTexBlend2::~RenShaderBumpTexBlend2() { TexBlend2Programs().Release(); }

int32_t RenShaderBumpTexBlend2::GetInstanceCount() { return TexBlend2Programs().GetUsers(); }
const ShaderProgramSet& RenShaderBumpTexBlend2::GetPrograms() { return TexBlend2Programs(); }

void RenShaderBumpTexBlend2::StartClass() {
    using S = ShaderProgramSet::State;
    // Stage 2 wraps here, unlike in the anisotropic class, because it holds the normal map that
    // tiles with the two blended textures. Stage 3 is left for the lookup that depends on the
    // light.
    std::initializer_list<S> states = {{S::kRender, 0, gfx::kRsCullMode, gfx::kCullCcw},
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
    // The order has to agree with this class's Program enumeration, as for the anisotropic list.
    // There are no skinned vertex programs here, so Begin and SetObject treat meshes as rigid.
    TexBlend2Programs().Acquire({{false, "Programs\\BumpTexBlend2_Directional.vsh"},
                                 {true, "Programs\\BumpTexBlend2_Directional.psh"},
                                 {true, "Programs\\BumpTexBlend2_Directional_x2.psh"},
                                 {true, "Programs\\BumpTexBlend2_Directional_BlendNormal.psh"},
                                 {true, "Programs\\BumpTexBlend2_Directional_BlendNormal_x2.psh"},
                                 {true, "Programs\\BumpTexBlend2_Directional_Ambient.psh"},
                                 {true, "Programs\\BumpTexBlend2_Directional_Ambient_x2.psh"},
                                 {false, "Programs\\BumpTexBlend2_DirectionalPreLit.vsh"},
                                 {false, "Programs\\BumpTexBlend2_DirectionalPreLitAveraged.vsh"},
                                 {true, "Programs\\BumpTexBlend2_DirectionalPreLit.psh"},
                                 {true, "Programs\\BumpTexBlend2_DirectionalPreLit_x2.psh"},
                                 {true, "Programs\\BumpTexBlend2_DirectionalPreLit_BlendNormal.psh"},
                                 {true, "Programs\\BumpTexBlend2_DirectionalPreLit_BlendNormal_x2.psh"},
                                 {false, "Programs\\BumpTexBlend2_Point.vsh"},
                                 {true, "Programs\\BumpTexBlend2_Point.psh"},
                                 {true, "Programs\\BumpTexBlend2_Point_x2.psh"},
                                 {false, "Programs\\BumpTexBlend2_Spot.vsh"},
                                 {true, "Programs\\BumpTexBlend2_Spot.psh"},
                                 {true, "Programs\\BumpTexBlend2_Spot_x2.psh"},
                                 {false, "Programs\\BumpTexBlend2_Averaged.vsh"},
                                 {true, "Programs\\BumpTexBlend2_Averaged.psh"}},
                                states);
}

// Mirrors Write field by field. A failed base read leaves this class's members alone, and the two
// closing flags keep their values if the stream ends before them.
bool RenShaderBumpTexBlend2::Read(FileReader& reader) {
    if (!RenShader::Read(reader)) return false;
    std::string a, b, n;
    reader.ReadString(a).ReadString(b).ReadString(n);
    first.SetName(a);
    second.SetName(b);
    normalMap.SetName(n);
    ReadColours(reader, colours);
    for (float& f : textureScale) reader.ReadU32(f);
    BumpVariantsReadFlag(reader, normalOnFirstOnly);
    BumpVariantsReadFlag(reader, programVariant);
    return true;
}

bool RenShaderBumpTexBlend2::Write(FileWriter& writer) {
    RenShader::Write(writer);
    writer.WriteString(first.GetName());
    writer.WriteString(second.GetName());
    writer.WriteString(normalMap.GetName());
    WriteColours(writer, colours);
    for (float f : textureScale) writer.WriteU32(f);
    writer.WriteU8(normalOnFirstOnly ? 1 : 0);
    writer.WriteU8(programVariant ? 1 : 0);
    return true;
}

// Follows the anisotropic Begin without the skinned cases. The main difference is stage 3, which
// holds a lookup chosen by light type: the spot texture, the attenuation volume for a point light,
// or the normalisation cube for a directional one.
void RenShaderBumpTexBlend2::Begin() {
    RenLight* light = CurrentLight;
    const int32_t type = light ? light->GetType() : RenLight::kDirectional;
    const ShaderProgramSet& programs = TexBlend2Programs();
    const bool prelit = CurrentPassId == RenderScene::kPrelitLightPass;
    gfx::Device* device = BumpVariantsDevice();
    SetFrameMatrix();
    if (prelit)
        ExtendedModelVertexDecl().Set();
    else
        SetDeclaration(false);
    // Has to come before the light branches, since it rewrites the shared sampler and render
    // states.
    programs.ApplyStates();
    if (const RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->SetFogConstants();
    if (device) {
        device->SetTextureStageState(3, gfx::kTssTextureTransformFlags, gfx::kTtffDisable);
        device->SetSamplerState(3, gfx::kSampMipFilter, gfx::kTexFPoint);
    }
    if (light && type == RenLight::kSpot) {
        programs.SetPixel(T::kSpotPixelX2);
        programs.SetVertex(T::kSpotVertex);
        SpotConstants(*light, false);
        VertexConstant(kLightDirRegister,
                       {std::max(light->GetAttenuation(), 0.5f), 0.0f, 0.0f, light->GetSpotOffset()});
    } else if (light && type == RenLight::kPoint) {
        PointPosition(*light);
        if (device) device->SetTexture(3, RenLightTexLookups::Instance().GetAttenuationVolume());
        programs.SetPixel(T::kPointPixelX2);
        programs.SetVertex(T::kPointVertex);
    } else {
        DirectionalConstants(light);
        if (device) device->SetTexture(3, RenLightTexLookups::Instance().GetNormalisationCube());
        const int32_t mode = PassMode();
        // The ambient-only mode is tested first, so it uses the ambient pixel program even in the
        // prelit pass. It shares its vertex program with the ordinary directional case.
        if (mode == 0) {
            programs.SetPixel(T::kAmbientPixelX2);
            programs.SetVertex(T::kDirectionalVertex);
        } else if (mode == 3) {
            programs.SetVertex(T::kAveragedVertex);
            programs.SetPixel(T::kAveragedPixel);
            SetVertexLightPositions(PassLightsA);
        } else if (prelit) {
            programs.SetVertex(PassLightsA.empty() ? T::kPreLitVertex : T::kPreLitAveragedVertex);
            programs.SetPixel(T::kPreLitPixelX2);
        } else {
            programs.SetPixel(T::kDirectionalPixelX2);
            programs.SetVertex(T::kDirectionalVertex);
        }
    }
    const Vec3 eye = CameraPosition();
    VertexConstant(kCameraRegister, {eye.x, eye.y, eye.z, 0.0f});
    SetRampConstant();
    if (CurrentIsMainLight() && prelit) SetVertexLightPositions(PassLightsA);
}

void RenShaderBumpTexBlend2::BindMaterial() {
    // The three-texture blend shares this class's type name, so a material of this class may be
    // bound straight after one of that class, without this class's Begin: its programs and states
    // are then still the other class's, and the surface draws black. Which of the two comes first
    // in a pass follows the items' order, which the heap decides.
    if (!TexBlend2Programs().HasCurrentVertex()) Begin();
    const RenLight* light = CurrentLight;
    const int32_t type = light ? light->GetType() : RenLight::kDirectional;
    const int32_t mode = PassMode();
    const ShaderProgramSet& programs = TexBlend2Programs();
    // Point and spot lights have a single pixel program each, so the flag reaches them as a
    // constant. It is written for both values, so a material without the flag clears what the
    // previous one set. Directional light switches to a separate pixel program instead.
    if (type == RenLight::kPoint || type == RenLight::kSpot) {
        PixelConstant(5, {0.0f, 0.0f, 0.0f, normalOnFirstOnly ? 1.0f : 0.0f});
    } else if (normalOnFirstOnly && (mode == 1 || mode == 2)) {
        // Replaces the program chosen by Begin, so any Begin call has to come earlier in this
        // method. Modes 0 and 3 keep their ambient and averaged programs whatever the flag says.
        programs.SetPixel(CurrentPassId == RenderScene::kPrelitLightPass ? T::kPreLitBlendNormalPixelX2
                                                                         : T::kBlendNormalPixelX2);
    }
    SetTexture(0, first);
    SetTexture(1, second);
    SetTexture(2, normalMap);
    VertexConstant(kTextureRegister, {textureScale[0], textureScale[1], textureScale[2], textureScale[3]});
    SetLightColourConstants(nullptr);
    if (CurrentIsMainLight() && CurrentPassId == RenderScene::kPrelitLightPass)
        SetVertexLightColours(PassLightsA, colours.diffuse);
}

void RenShaderBumpTexBlend2::SetObject(RenSceneInstance* instance) {
    if (instance) {
        SetObjectConstants(instance, false);
    } else {
        static const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        if (gfx::Device* d = BumpVariantsDevice()) d->SetVertexShaderConstantF(kObjectRegister, identity, 3);
    }
    // Sent after BindMaterial's general colours, so the values for this object are the ones in
    // force when it is drawn.
    if (ObjectNeedsLightColours(RenderScene::kPrelitLightPass)) SetLightColourConstants(instance);
}

// BindMaterial changes no alpha test, culling or mip filter here, so only the projected transform
// of a spot pass needs clearing.
void RenShaderBumpTexBlend2::End() {
    if (gfx::Device* d = BumpVariantsDevice()) d->SetTextureStageState(3, gfx::kTssTextureTransformFlags, gfx::kTtffDisable);
}

// Sends two registers, ambient and diffuse; this class passes on no specular colour. In pass mode
// 0 the diffuse register is zero. The instance's extra light is added after the material product,
// so it is not scaled by that product.
void RenShaderBumpTexBlend2::SetLightColourConstants(RenSceneInstance* instance) {
    const LightColours l = CurrentLightColours();
    Vec4 c0 = AmbientTerm(l, colours.ambient);
    c0.w = 1.0f;
    Vec4 c1{};
    if (PassMode() != 0) {
        c1 = {l.diffuse.x * colours.diffuse.x * l.k, l.diffuse.y * colours.diffuse.y * l.k,
              l.diffuse.z * colours.diffuse.z * l.k, 0.0f};
        AddInstanceLight(instance, c1);
    }
    const float v[8] = {c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w};
    if (gfx::Device* d = BumpVariantsDevice()) d->SetPixelShaderConstantF(0, v, 2);
}
