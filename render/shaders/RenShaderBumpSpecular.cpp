// The bump-specular shader and the overlay, which draws the same way with its own programs, its
// own pre-lit pass (9) and scrolling textures.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/states/FixedRenderObjects.h"

using namespace ShaderCommon;
using namespace PerLightShading;
using P = RenShaderBumpSpecular::Program;

namespace {

// Can answer null, so each caller tests the result before using it.
gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

void ReadFlag(FileReader& reader, bool& out) {
    // The byte starts from the current value and counts only when the reader has moved, so a
    // record that ends early leaves the flag as it was. Any byte other than 0 reads as true.
    uint8_t byte = out ? 1 : 0;
    const uint32_t before = reader.Tell();
    reader.ReadU8(byte);
    if (reader.Tell() != before) out = byte != 0;
}

// The state list of the bump-specular and overlay classes (the anisotropic class leaves out the
// two wrap settings).
std::initializer_list<ShaderProgramSet::State> BumpStates() {
    using S = ShaderProgramSet::State;
    // Static because an initializer_list does not own its elements: returning a local one would
    // leave the caller with a dangling array. Stages 0 and 1 wrap for the diffuse and normal maps,
    // while 2 and 3 clamp for the lookup textures and the spot texture that BeginBumpFamily puts
    // there.
    static const std::initializer_list<S> states = {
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
        {S::kRender, 0, gfx::kRsWrap2, 0},
        {S::kSampler, 3, gfx::kSampAddressU, gfx::kTAddressClamp},
        {S::kSampler, 3, gfx::kSampAddressV, gfx::kTAddressClamp},
        {S::kSampler, 3, gfx::kSampAddressW, gfx::kTAddressClamp},
        {S::kSampler, 3, gfx::kSampMagFilter, gfx::kTexFLinear},
        {S::kSampler, 3, gfx::kSampMinFilter, gfx::kTexFLinear},
        {S::kSampler, 3, gfx::kSampMipFilter, gfx::kTexFPoint},
        {S::kRender, 0, gfx::kRsWrap3, 0}};
    return states;
}

// The 26 programs of a bump-family class: `kind` ("BumpSpecDiff" or "Overlay") names the lit
// programs; the ambient-only programs are shared by name.
struct ProgramNames {
    std::string names[P::kProgramCount];
    // A name's position is the program's index, which SetPixel and SetVertex are given through the
    // P enumerators, so the two orders must agree. A name inserted in the middle would shift all
    // later ones.
    explicit ProgramNames(const std::string& kind) {
        const std::string p = "Programs\\";
        const char* const pattern[P::kProgramCount] = {
            "#_Directional.vsh", "#_Directional_Blended.vsh", "#_Directional.psh", "#_Directional_x2.psh",
            "Ambient_Directional.vsh", "Ambient_Directional_Blended.vsh", "Ambient_Directional.psh",
            "Ambient_Directional_x2.psh", "#_DirectionalPreLit.vsh", "#_DirectionalPreLitAveraged.vsh",
            "#_DirectionalPreLit.psh", "#_DirectionalPreLit_x2.psh", "#_Point.vsh", "#_Point_Blended.vsh",
            "#_Point.psh", "#_Point_x2.psh", "Ambient_Point.vsh", "Ambient_Point_Blended.vsh", "Ambient_Point.psh",
            "Ambient_Point_x2.psh", "#_Spot.vsh", "#_Spot_Blended.vsh", "#_Spot.psh", "#_Spot_x2.psh",
            "#_Averaged.vsh", "#_Averaged.psh"};
        for (size_t i = 0; i < P::kProgramCount; ++i) {
            std::string n = pattern[i];
            // The # stands for the kind: for Overlay, entry 12 becomes Programs\Overlay_Point.vsh,
            // while entry 18, Ambient_Point.psh, is the same for both kinds.
            if (n[0] == '#') n = kind + n.substr(1);
            names[i] = p + n;
        }
    }
};

void AcquireBumpFamily(ShaderProgramSet& set, const std::string& kind) {
    // Only the first user of a set passes programs and states. Later ones acquire with empty lists
    // and are merely counted, to be taken off again by Release in the destructor.
    if (set.GetUsers() > 0) {
        set.Acquire({}, {});
        return;
    }
    // Static because the program list below holds c_str pointers into these tables. Both are
    // filled on the first call that gets here, whichever kind it asks for.
    static const ProgramNames bump("BumpSpecDiff"), overlay("Overlay");
    const ProgramNames& names = kind == "Overlay" ? overlay : bump;
    auto pixel = [](const std::string& n) { return n.ends_with(".psh"); };
    std::initializer_list<ShaderProgramSet::Program> list = {
#define TOL_PROGRAM(i) {pixel(names.names[i]), names.names[i].c_str()}
        TOL_PROGRAM(0),  TOL_PROGRAM(1),  TOL_PROGRAM(2),  TOL_PROGRAM(3),  TOL_PROGRAM(4),  TOL_PROGRAM(5),
        TOL_PROGRAM(6),  TOL_PROGRAM(7),  TOL_PROGRAM(8),  TOL_PROGRAM(9),  TOL_PROGRAM(10), TOL_PROGRAM(11),
        TOL_PROGRAM(12), TOL_PROGRAM(13), TOL_PROGRAM(14), TOL_PROGRAM(15), TOL_PROGRAM(16), TOL_PROGRAM(17),
        TOL_PROGRAM(18), TOL_PROGRAM(19), TOL_PROGRAM(20), TOL_PROGRAM(21), TOL_PROGRAM(22), TOL_PROGRAM(23),
        TOL_PROGRAM(24), TOL_PROGRAM(25)
#undef TOL_PROGRAM
    };
    set.Acquire(list, BumpStates());
}

ShaderProgramSet& BumpPrograms() {
    // Never destroyed: the programs may outlive the program lists at exit.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

ShaderProgramSet& OverlayPrograms() {
    // Separate from the bump-specular set, so each class counts its own users; never destroyed,
    // for the same reason as that one.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

Timer& OverlayTimer() {
    // One clock for all overlays. Each keeps its own lastTime against it, so overlays created at
    // different moments scroll independently.
    static Timer* timer = new Timer;
    return *timer;
}

// Begin of the bump-specular and overlay classes for the current light.
void BeginBumpFamily(const ShaderProgramSet& programs, bool blended, uint32_t prelitPass) {
    RenLight* light = CurrentLight;
    // No current light is treated as directional; the last branch below then supplies a default
    // direction and a zero colour.
    const int32_t type = light ? light->GetType() : RenLight::kDirectional;
    const bool spot = type == RenLight::kSpot;
    // For point and directional lights mode 0 selects the ambient programs. Mode 3 selects the
    // averaged programs for a directional light only, and a spot light uses the same programs in
    // every mode.
    const int32_t mode = PassMode();
    const bool prelit = CurrentPassId == static_cast<int32_t>(prelitPass);
    gfx::Device* device = Device();
    SetFrameMatrix();
    if (blended) {
        SetDeclaration(true);
        // Left out for a blended spot light, whose matrix is written from kSkinRegister on further
        // down.
        if (!spot) SetSkinConstant();
    } else if (prelit) {
        ExtendedModelVertexDecl().Set();
    } else {
        SetDeclaration(false);
    }
    // Has to come before the per-light settings, which change some of the same sampler states. In
    // the other order the list would undo the clamping of stage 1 and the mip filter of stage 3.
    programs.ApplyStates();
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    // The blended spot programs get their fog as a single value in kLightDirRegister instead.
    if (!(blended && spot) && atmosphere) atmosphere->SetFogConstants();
    if (device) {
        // A spot light leaves stage 3 projecting its texture and without mip levels. Both are
        // reset here, since the next light may put the normalisation cube on that stage.
        device->SetTextureStageState(3, gfx::kTssTextureTransformFlags, gfx::kTtffDisable);
        device->SetSamplerState(3, gfx::kSampMipFilter, gfx::kTexFPoint);
    }
    // Null without a device; each use below stands behind a device test, so the null pointer is
    // never followed.
    RenLightTexLookups* lookups = device ? &RenLightTexLookups::Instance() : nullptr;
    if (light && type == RenLight::kPoint) {
        const Vec3& p = light->GetPosition();
        const float range = light->GetRange();
        // The inverse range lets a program scale distances to 0 to 1 by multiplying: a range of 20
        // gives 0.05. A range of zero would divide by zero, so 100000 is sent, which puts nearly
        // every distance far beyond 1.
        VertexConstant(kLightColourRegister, {p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 100000.0f});
        if (mode == 0) {
            // In mode 0 the attenuation volume sits on stage 1, which the state list has just set
            // to wrap. It has to clamp, or points beyond the range would read the volume's other
            // side and be lit again.
            if (device) {
                device->SetSamplerState(1, gfx::kSampAddressU, gfx::kTAddressClamp);
                device->SetSamplerState(1, gfx::kSampAddressV, gfx::kTAddressClamp);
                device->SetSamplerState(1, gfx::kSampAddressW, gfx::kTAddressClamp);
                device->SetSamplerState(1, gfx::kSampMagFilter, gfx::kTexFLinear);
                device->SetSamplerState(1, gfx::kSampMinFilter, gfx::kTexFLinear);
                device->SetSamplerState(1, gfx::kSampMipFilter, gfx::kTexFPoint);
            }
            programs.SetPixel(P::kAmbientPointPixelX2);
            programs.SetVertex(blended ? P::kAmbientPointVertexBlended : P::kAmbientPointVertex);
            if (device) device->SetTexture(1, lookups->GetAttenuationVolume());
        } else {
            programs.SetPixel(P::kPointPixelX2);
            programs.SetVertex(blended ? P::kPointVertexBlended : P::kPointVertex);
            if (device) {
                device->SetTexture(2, lookups->GetAttenuationVolume());
                device->SetTexture(3, lookups->GetNormalisationCube());
            }
        }
    } else if (light && spot) {
        programs.SetPixel(P::kSpotPixelX2);
        programs.SetVertex(blended ? P::kSpotVertexBlended : P::kSpotVertex);
        // The cone starts at the spot offset along the axis, and only the rest of the range
        // counts: range 30 with offset 5 leaves a reach of 25, sent as 0.04. A reach of zero takes
        // 100000, like a point light without range.
        const Vec3 apex = light->GetPosition() + light->GetDirection() * light->GetSpotOffset();
        const float reach = light->GetRange() - light->GetSpotOffset();
        VertexConstant(kLightColourRegister, {apex.x, apex.y, apex.z, reach != 0.0f ? 1.0f / reach : 100000.0f});
        if (device) device->SetTexture(2, lookups->GetAttenuationVolume());
        if (light->GetSpotTexture().GetTexture() && device)
            device->SetTexture(3, light->GetSpotTexture().GetDeviceTexture());
        // The matrix is rebuilt only when it is marked invalid, and this must happen before the
        // upload that follows.
        if (!light->IsSpotMatrixValid()) light->UpdateSpotMatrix();
        SetMatrixConstant(blended ? kSkinRegister : kRigidSpotMatrixRegister, light->GetSpotMatrix());
        if (device) device->SetTextureStageState(3, gfx::kTssTextureTransformFlags, gfx::kTtffProjected);
        // Stays 0 for rigid geometry, which got its fog from SetFogConstants. The attenuation sent
        // beside it never falls below 0.5: a light with 0.2 is sent as 0.5.
        float fog = 0.0f;
        if (blended && atmosphere) {
            const float* f = atmosphere->GetScatteringConstants();
            fog = f[2] + f[6];
        }
        VertexConstant(kLightDirRegister, {std::max(light->GetAttenuation(), 0.5f), blended ? 765.01f : 0.0f, fog,
                                           light->GetSpotOffset()});
        if (device) device->SetSamplerState(3, gfx::kSampMipFilter, gfx::kTexFNone);
    } else {
        // The register holds the direction towards the light, hence the negation: a light shining
        // along (0, 0, 1) is sent as (0, 0, -1).
        const Vec3 d = light ? light->GetDirection() : Vec3{0, 0, 1};
        VertexConstant(kLightDirRegister, {-d.x, -d.y, -d.z, 0.0f});
        if (mode == 1 || !light) {
            VertexConstant(kLightColourRegister, {0.0f, 0.0f, 0.0f, 0.0f});
        } else {
            // The multiplier is folded into the colour: a diffuse value of 0.5 with multiplier 2
            // is sent as 1.
            const Vec4& c = light->GetDiffuse();
            const float k = light->GetMultiplier();
            VertexConstant(kLightColourRegister, {c.x * k, c.y * k, c.z * k, 0.0f});
        }
        if (mode == 0) {
            programs.SetPixel(P::kAmbientDirectionalPixelX2);
            programs.SetVertex(blended ? P::kAmbientDirectionalVertexBlended : P::kAmbientDirectionalVertex);
        } else if (mode == 3) {
            programs.SetVertex(P::kAveragedVertex);
            programs.SetPixel(P::kAveragedPixel);
            SetVertexLightPositions(PassLightsA);
        } else {
            if (prelit) {
                // Without further lights in the list the plain pre-lit program is enough. The
                // averaged one goes with the light positions sent at the end of this function.
                programs.SetVertex(PassLightsA.empty() ? P::kPreLitVertex : P::kPreLitAveragedVertex);
                programs.SetPixel(P::kPreLitPixelX2);
            } else {
                programs.SetPixel(P::kDirectionalPixelX2);
                programs.SetVertex(blended ? P::kDirectionalVertexBlended : P::kDirectionalVertex);
            }
            if (device) {
                device->SetTexture(2, lookups->GetNormalisationCube());
                device->SetTexture(3, lookups->GetNormalisationCube());
            }
        }
    }
    const Vec3 eye = CameraPosition();
    VertexConstant(kCameraRegister, {eye.x, eye.y, eye.z, 0.0f});
    SetRampConstant();
    // Positions do not depend on the material, so they go with the class setup. The matching
    // colours need the material's diffuse and follow in BindMaterial under the same condition.
    if (CurrentIsMainLight() && prelit) SetVertexLightPositions(PassLightsA);
}

// The world matrix (identity rows without an instance) or the bone palette.
void SetObjectRows(RenSceneInstance* instance, bool blended) {
    if (instance) {
        SetObjectConstants(instance, blended);
        return;
    }
    // Three rows of four floats, the fourth column being the translation. Without an instance the
    // vertices are taken where they stand.
    static const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    if (gfx::Device* d = Device()) d->SetVertexShaderConstantF(kObjectRegister, identity, 3);
}

// c0 ambient and c1 direct terms of the bump-specular family with the alphas given; the
// overlay uploads c0 alone in light-pass mode 0.
void BumpLightColours(RenSceneInstance* instance, const RenMaterial& material, Vec4 c0alpha, float c1alpha,
                      bool overlay) {
    // Each term is light times material times the light's factor: ambient 0.5, material 0.3 and
    // factor 2 give 0.3. Mode 0 leaves c1 black and mode 1 leaves c0 black, so ambient and direct
    // light can be drawn in separate passes.
    const LightColours l = CurrentLightColours();
    const int32_t mode = PassMode();
    Vec4 c0{}, c1{};
    // A spot light keeps its ambient term in mode 1, in step with BeginBumpFamily, where the mode
    // does not change the spot programs.
    if (!(mode == 1 && !l.spot)) {
        c0 = {l.ambient.x * l.k * material.ambient.x, l.ambient.y * l.k * material.ambient.y,
              l.ambient.z * l.k * material.ambient.z, 0.0f};
    }
    if (mode != 0) {
        c1 = {l.diffuse.x * material.diffuse.x * l.k, l.diffuse.y * material.diffuse.y * l.k,
              l.diffuse.z * material.diffuse.z * l.k, 0.0f};
        // Added after the material product, so the instance's extra light is not multiplied by the
        // material here.
        AddInstanceLight(instance, c1);
    }
    // The alphas come last because the assignments above write 0 into w. Of c0alpha only w is
    // used.
    c0.w = c0alpha.w;
    c1.w = c1alpha;
    if (overlay && mode == 0) {
        PixelConstant(0, c0);
        return;
    }
    const float v[8] = {c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w};
    if (gfx::Device* d = Device()) d->SetPixelShaderConstantF(0, v, 2);
}

}  // namespace

// ---- RenShaderBumpSpecular ------------------------------------------------------------------------

RenShaderImp* RenShaderBumpSpecular::s_Imp = nullptr;
eShaderRenderMode RenShaderBumpSpecular::s_TypeRenderMode = SHADERRENDERMODE_NORMAL;
int32_t RenShaderBumpSpecular::s_LightScaleMode = 1;

// The type name given here holds only until Read, which takes the name from the record.
RenShaderBumpSpecular::RenShaderBumpSpecular()
    : RenShaderMaterial(InternedName("RenShaderBumpSpecular"), InternedName("BumpSpecular"), kDefaultPassId) {
    StartClass();
}

// Blended and rigid shaders carry different type names, and Bind compares those: going from one to
// the other reruns Begin, which picks the vertex declaration and programs by m_Blended. With a
// shared name the wrong vertex program would stay in effect.
RenShaderBumpSpecular::RenShaderBumpSpecular(const TextureHandle& diffuse, const TextureHandle& normalMap,
                                             const RenMaterialColours& colours, const InternedName& name,
                                             bool blended, uint32_t passId)
    : RenShaderMaterial(InternedName(blended ? "BumpSpecular_Blended" : "BumpSpecular"), name, passId),
      m_Diffuse(diffuse),
      m_NormalMap(normalMap),
      m_Blended(blended) {
    RenMaterial& material = GetMaterial();
    material.texture = diffuse;
    material.diffuse = colours.diffuse;
    material.ambient = colours.ambient;
    material.specular = colours.specular;
    material.emissive = colours.emissive;
    material.power = colours.power;
    StartClass();
}

// Gives back the use taken by StartClass, which each constructor calls exactly once, so the user
// count stays balanced.
RenShaderBumpSpecular::~RenShaderBumpSpecular() { BumpPrograms().Release(); }

void RenShaderBumpSpecular::StartClass() { AcquireBumpFamily(BumpPrograms(), "BumpSpecDiff"); }

int32_t RenShaderBumpSpecular::GetInstanceCount() { return BumpPrograms().GetUsers(); }
const ShaderProgramSet& RenShaderBumpSpecular::GetPrograms() { return BumpPrograms(); }

bool RenShaderBumpSpecular::Read(FileReader& reader) {
    // Fields are read in the order Write puts them, so the two must change together. Only the base
    // part decides the answer: a record that ends further on still answers true, and flags missing
    // from it stay as they were.
    if (!RenShaderMaterial::Read(reader)) return false;
    std::string diffuse, normal;
    reader.ReadString(diffuse).ReadString(normal);
    m_Diffuse.SetName(diffuse);
    // Assigned after SetName, so that the material gets the handle with its new name.
    GetMaterial().texture = m_Diffuse;
    m_NormalMap.SetName(normal);
    for (float& f : uvScale) reader.ReadU32(f);
    for (float& f : uvOffset) reader.ReadU32(f);
    ReadFlag(reader, m_Blended);
    ReadFlag(reader, doubleFaced);
    ReadFlag(reader, ignoreMipmaps);
    ReadFlag(reader, programVariant);
    return true;
}

bool RenShaderBumpSpecular::Write(FileWriter& writer) {
    RenShaderMaterial::Write(writer);
    writer.WriteString(m_Diffuse.GetName());
    writer.WriteString(m_NormalMap.GetName());
    for (float f : uvScale) writer.WriteU32(f);
    for (float f : uvOffset) writer.WriteU32(f);
    writer.WriteU8(m_Blended ? 1 : 0);
    writer.WriteU8(doubleFaced ? 1 : 0);
    writer.WriteU8(ignoreMipmaps ? 1 : 0);
    writer.WriteU8(programVariant ? 1 : 0);
    return true;
}

RenShader* RenShaderBumpSpecular::CheckPrograms() {
    // Asks only for the rigid lit programs of the three light types; ambient, blended, pre-lit and
    // averaged programs play no part in the answer.
    return BumpPrograms().Built({P::kDirectionalPixel, P::kDirectionalVertex, P::kPointPixel, P::kPointVertex,
                                 P::kSpotPixel, P::kSpotVertex})
               ? this
               : nullptr;
}

void RenShaderBumpSpecular::Begin() {
    s_LightScaleMode = 2;
    BeginBumpFamily(BumpPrograms(), m_Blended, kPreLitPass);
}

void RenShaderBumpSpecular::BindMaterial() {
    const RenMaterial& material = GetMaterial();
    const bool spot = CurrentLight && CurrentLight->GetType() == RenLight::kSpot;
    SetTexture(0, m_Diffuse);
    VertexConstant(kTextureRegister, {uvScale[0], uvScale[1], uvScale[2], uvScale[3]});
    // With a blended spot light the offset goes one register higher, so this condition has to
    // match the one by which BeginBumpFamily chooses the spot program.
    VertexConstant(m_Blended && spot ? kUvOffsetRegister + 1 : kUvOffsetRegister,
                   {uvOffset[0], uvOffset[1], uvOffset[2], uvOffset[3]});
    // In mode 0 stage 1 may hold the attenuation volume that Begin put there for a point light,
    // and the normal map would replace it.
    if (PassMode() != 0) SetTexture(1, m_NormalMap);
    // No instance is known at this point. SetObject sends the colours again with the instance's
    // light when ObjectNeedsLightColours asks for it.
    SetLightColourConstants(nullptr);
    if (CurrentIsMainLight() && CurrentPassId == static_cast<int32_t>(kPreLitPass))
        SetVertexLightColours(PassLightsA, material.diffuse);
    if (gfx::Device* d = Device()) {
        // doubleFaced has no effect alone: back faces are drawn only when the material is
        // alpha-tested as well.
        d->SetRenderState(gfx::kRsCullMode, material.alphaTested && doubleFaced ? gfx::kCullNone : gfx::kCullCcw);
        d->SetRenderState(gfx::kRsAlphaTestEnable, material.alphaTested ? 1 : 0);
        if (material.alphaTested && ignoreMipmaps) d->SetSamplerState(0, gfx::kSampMipFilter, gfx::kTexFNone);
    }
}

void RenShaderBumpSpecular::SetObject(RenSceneInstance* instance) {
    SetObjectRows(instance, m_Blended);
    if (ObjectNeedsLightColours(kPreLitPass)) SetLightColourConstants(instance);
}

void RenShaderBumpSpecular::End() {
    if (gfx::Device* d = Device()) {
        // Alpha test, culling and the projected stage 3 of a spot light go back to their usual
        // values here, or the next class could inherit them.
        d->SetRenderState(gfx::kRsAlphaTestEnable, 0);
        d->SetRenderState(gfx::kRsCullMode, gfx::kCullCcw);
        d->SetTextureStageState(3, gfx::kTssTextureTransformFlags, gfx::kTtffDisable);
        if (GetMaterial().alphaTested && ignoreMipmaps) d->SetSamplerState(0, gfx::kSampMipFilter, gfx::kTexFLinear);
    }
}

void RenShaderBumpSpecular::SetLightColourConstants(RenSceneInstance* instance) {
    // Alpha-tested materials send 0 and 0.01 as the alphas of c0 and c1, others 1 and 0. They
    // travel with the colours, so a change of alphaTested shows only when the colours are sent
    // again.
    const bool tested = GetMaterial().alphaTested;
    BumpLightColours(instance, GetMaterial(), {0, 0, 0, tested ? 0.0f : 1.0f}, tested ? 0.01f : 0.0f, false);
}

// ---- RenShaderOverlay -------------------------------------------------------------------------------

RenShaderImp* RenShaderOverlay::s_Imp = nullptr;
eShaderRenderMode RenShaderOverlay::s_TypeRenderMode = SHADERRENDERMODE_NORMAL;

RenShaderOverlay::RenShaderOverlay()
    : RenShaderMaterial(InternedName("RenShaderOverlay"), InternedName("Overlay"), kDefaultPassId) {
    SetOverlayMaterial();
    StartClass();
}

RenShaderOverlay::RenShaderOverlay(const TextureHandle& diffuse, const TextureHandle& normal,
                                   const RenMaterialColours& colours, const InternedName& name, bool blended,
                                   uint32_t passId)
    : RenShaderMaterial(InternedName(blended ? "Overlay_Blended" : "Overlay"), name, passId),
      normalMap(normal),
      m_Diffuse(diffuse),
      m_Blended(blended) {
    RenMaterial& material = GetMaterial();
    material.texture = diffuse;
    material.diffuse = colours.diffuse;
    material.ambient = colours.ambient;
    material.specular = colours.specular;
    material.emissive = colours.emissive;
    material.power = colours.power;
    SetOverlayMaterial();
    StartClass();
}

RenShaderOverlay::~RenShaderOverlay() { OverlayPrograms().Release(); }

void RenShaderOverlay::StartClass() {
    // Counting starts at construction. From 0, the first UpdateScroll would take in all the time
    // the shared timer had already run.
    lastTime = TextureNow(OverlayTimer());
    AcquireBumpFamily(OverlayPrograms(), "Overlay");
}

void RenShaderOverlay::SetOverlayMaterial() {
    RenMaterial& material = GetMaterial();
    material.alphaBlended = true;
    material.alphaTested = true;
    material.srcBlend = RenMaterial::kBlendSrcAlpha;
    material.destBlend = RenMaterial::kBlendInvSrcAlpha;
    material.generateShadows = false;
    // The material's flags describe the blending itself, while this one on the shader puts its
    // items after the opaque ones, so both have to be set.
    SetAlphaBlended(true);
}

int32_t RenShaderOverlay::GetInstanceCount() { return OverlayPrograms().GetUsers(); }
const ShaderProgramSet& RenShaderOverlay::GetPrograms() { return OverlayPrograms(); }

bool RenShaderOverlay::Read(FileReader& reader) {
    const bool ok = RenShaderMaterial::Read(reader);
    if (ok) {
        std::string diffuse, normal;
        reader.ReadString(diffuse).ReadString(normal);
        m_Diffuse.SetName(diffuse);
        GetMaterial().texture = m_Diffuse;
        normalMap.SetName(normal);
        for (float& f : uvScale) reader.ReadU32(f);
        for (float& f : uvOffset) reader.ReadU32(f);
        reader.ReadU32(velocityU).ReadU32(velocityV).ReadU32(depthBias);
        // A velocity from the record passes through Finite before it is kept, and again in
        // UpdateScroll before it is added to the scroll.
        velocityU = Finite(velocityU);
        velocityV = Finite(velocityV);
        ReadFlag(reader, m_Blended);
        ReadFlag(reader, vertexAlpha);
    }
    // Whatever the record holds, an overlay blends and tests and casts no shadow.
    SetOverlayMaterial();
    return ok;
}

bool RenShaderOverlay::Write(FileWriter& writer) {
    RenShaderMaterial::Write(writer);
    writer.WriteString(m_Diffuse.GetName());
    writer.WriteString(normalMap.GetName());
    for (float f : uvScale) writer.WriteU32(f);
    for (float f : uvOffset) writer.WriteU32(f);
    writer.WriteU32(velocityU);
    writer.WriteU32(velocityV);
    writer.WriteU32(depthBias);
    writer.WriteU8(m_Blended ? 1 : 0);
    writer.WriteU8(vertexAlpha ? 1 : 0);
    return true;
}

RenShader* RenShaderOverlay::CheckPrograms() {
    return OverlayPrograms().Built({P::kDirectionalPixel, P::kDirectionalVertex, P::kPointPixel, P::kPointVertex,
                                    P::kSpotPixel, P::kSpotVertex})
               ? this
               : nullptr;
}

const float* RenShaderOverlay::UpdateScroll() {
    const double now = TextureNow(OverlayTimer());
    // The subtraction is done in double and only the small difference becomes a float, so short
    // steps are not lost once the timer has run for long.
    const float dt = static_cast<float>(now - lastTime);
    // Moved on even while a high-resolution screenshot holds the scroll still, so the texture then
    // continues from where it stood instead of jumping.
    lastTime = now;
    if (!IsHighResolutionScreenshot()) {
        scroll[0] += dt * Finite(velocityU);
        scroll[1] += dt * Finite(velocityV);
        for (int i = 0; i < 2; ++i) {
            if (!std::isfinite(scroll[i])) scroll[i] = 0.0f;
            // Drops whole turns, which makes no visible difference on a wrapping texture and keeps
            // the float precise: 0.9 plus a step of 0.25 gives 1.15, and 0.15 is left. Truncation
            // goes towards zero, so -1.25 becomes -0.25 and a negative scroll keeps its sign.
            if (scroll[i] > 1.0f || scroll[i] < 0.0f) scroll[i] -= std::trunc(scroll[i]);
        }
    }
    return scroll;
}

void RenShaderOverlay::Begin() { BeginBumpFamily(OverlayPrograms(), m_Blended, kPreLitPass); }

void RenShaderOverlay::BindMaterial() {
    const bool spot = CurrentLight && CurrentLight->GetType() == RenLight::kSpot;
    SetTexture(0, m_Diffuse);
    VertexConstant(kTextureRegister, {uvScale[0], uvScale[1], uvScale[2], uvScale[3]});
    // The scroll advances by the time since the last bind, so several binds in one frame add up to
    // the elapsed time. UpdateScroll leaves elements 2 and 3 unchanged.
    const float* s = UpdateScroll();
    VertexConstant(m_Blended && spot ? kUvOffsetRegister + 1 : kUvOffsetRegister, {s[0], s[1], s[2], s[3]});
    if (PassMode() != 0) SetTexture(1, normalMap);
    SetLightColourConstants(nullptr);
    if (CurrentIsMainLight() && CurrentPassId == static_cast<int32_t>(kPreLitPass))
        SetVertexLightColours(PassLightsA, GetMaterial().diffuse);
    uint32_t bits = 0;
    static_assert(sizeof(bits) == sizeof(depthBias));
    // The render state takes 32 bits that are read as a float, so the bit pattern is copied.
    // Converting the value to an integer instead would turn a bias of 0.0001 into 0.
    std::memcpy(&bits, &depthBias, sizeof(bits));
    if (gfx::Device* d = Device()) d->SetRenderState(gfx::kRsDepthBias, bits);
}

void RenShaderOverlay::SetObject(RenSceneInstance* instance) {
    SetObjectRows(instance, m_Blended);
    if (ObjectNeedsLightColours(kPreLitPass)) SetLightColourConstants(instance);
}

void RenShaderOverlay::End() {
    if (gfx::Device* d = Device()) {
        // All bits zero is the float 0, so the bias is off before another class draws; its
        // surfaces would otherwise be shifted in depth too.
        d->SetRenderState(gfx::kRsDepthBias, 0);
        d->SetTextureStageState(3, gfx::kTssTextureTransformFlags, gfx::kTtffDisable);
    }
}

void RenShaderOverlay::SetLightColourConstants(RenSceneInstance* instance) {
    // With vertexAlpha the alpha of c0 is 0, otherwise 1; that of c1 is 0 either way.
    BumpLightColours(instance, GetMaterial(), {0, 0, 0, vertexAlpha ? 0.0f : 1.0f}, 0.0f, true);
}
