/*
 * Prepares the graphics device for a batch of particles, unlit or lit, and manages the device
 * objects that each kind shares. The first instance of a kind makes its pixel programs and the
 * last one to go releases them through DropClassState. A generation number ties each instance to
 * the count it joined, so a reset leaves older instances out of the new count. BeginBatch does
 * nothing without a device, yet still returns true. The counts are not locked, so types of one
 * kind must not be made or destroyed on two threads at once.
 */
#include "particles/systems/ParticleType.h"

#include <algorithm>
#include <cmath>

#include "core/PQVariableEnum.h"
#include "platform/gfx/Gfx.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"

// The names stand by position: the filler at 0 puts BLEND_ZERO at 1 and BLEND_ONE at 2. A name
// added in the middle would shift all those after it.
PQ_ENUM_NAMES(eBlendType, "__INVALID__", "BLEND_ZERO", "BLEND_ONE", "BLEND_SRCCOLOR",
              "BLEND_INVSRCCOLOR", "BLEND_SRCALPHA", "BLEND_INVSRCALPHA", "BLEND_DESTALPHA",
              "BLEND_INVDESTALPHA", "BLEND_DESTCOLOR", "BLEND_INVDESTCOLOR", "BLEND_SRCALPHASAT",
              "BLEND_BOTHSRCALPHA", "BLEND_BOTHINVSRCALPHA", "BLEND_BLENDFACTOR",
              "BLEND_INVBLENDFACTOR");

int ParticleTypeSimpleTexture::s_Instances = 0;
uint32_t ParticleTypeSimpleTexture::s_Generation = 0;
RenPixelShader* ParticleTypeSimpleTexture::s_Shader = nullptr;
int ParticleTypeSimpleTextureLit::s_Instances = 0;
uint32_t ParticleTypeSimpleTextureLit::s_Generation = 0;
RenPixelShader* ParticleTypeSimpleTextureLit::s_Point = nullptr;
RenPixelShader* ParticleTypeSimpleTextureLit::s_Directional = nullptr;

namespace {

gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

void SetBlends(gfx::Device& device, uint32_t source, uint32_t destination) {
    device.SetRenderState(gfx::kRsSrcBlend, source);
    device.SetRenderState(gfx::kRsDestBlend, destination);
}

// Binds the handle's texture when it is loaded; otherwise the stage keeps what it has.
void BindLoaded(gfx::Device& device, uint32_t stage, const TextureHandle& texture) {
    if (gfx::BaseTexture* loaded = texture.GetDeviceTexture()) device.SetTexture(stage, loaded);
}

void Sampler(gfx::Device& device, uint32_t sampler, uint32_t address, bool volume) {
    device.SetSamplerState(sampler, gfx::kSampAddressU, address);
    device.SetSamplerState(sampler, gfx::kSampAddressV, address);
    if (volume) device.SetSamplerState(sampler, gfx::kSampAddressW, address);
    device.SetSamplerState(sampler, gfx::kSampMagFilter, gfx::kTexFLinear);
    device.SetSamplerState(sampler, gfx::kSampMinFilter, gfx::kTexFLinear);
    device.SetSamplerState(sampler, gfx::kSampMipFilter, gfx::kTexFPoint);
}

// The unlit particle states: the texture modulated by the vertex colour, clamped.
void ApplyUnlitStates(gfx::Device& device) {
    device.SetTextureStageState(0, gfx::kTssColorOp, gfx::kTopModulate);
    device.SetTextureStageState(0, gfx::kTssColorArg1, gfx::kTaTexture);
    device.SetTextureStageState(0, gfx::kTssColorArg2, gfx::kTaDiffuse);
    device.SetTextureStageState(0, gfx::kTssAlphaOp, gfx::kTopModulate);
    device.SetTextureStageState(0, gfx::kTssAlphaArg1, gfx::kTaTexture);
    device.SetTextureStageState(0, gfx::kTssAlphaArg2, gfx::kTaDiffuse);
    Sampler(device, 0, gfx::kTAddressClamp, false);
    // Ends the texture cascade after stage 0, whatever an earlier batch left on stage 1.
    device.SetTextureStageState(1, gfx::kTssColorOp, gfx::kTopDisable);
}

// The lit particle states: the two textures wrapped (the second filtered anisotropically up to
// 4), the falloff volume on stages 2 and 3 clamped, their coordinates unwrapped.
void ApplyLitStates(gfx::Device& device) {
    Sampler(device, 0, gfx::kTAddressWrap, false);
    Sampler(device, 1, gfx::kTAddressWrap, false);
    device.SetSamplerState(1, gfx::kSampMaxAnisotropy, 4);
    Sampler(device, 2, gfx::kTAddressClamp, true);
    Sampler(device, 3, gfx::kTAddressClamp, true);
    device.SetRenderState(gfx::kRsWrap2, 0);
    device.SetRenderState(gfx::kRsWrap3, 0);
}

float Byte(uint32_t colour, int shift) {
    return float((colour >> shift) & 0xFFu) / 255.0f;
}

// The falloff volume, shared by every lit type. Never destroyed at exit by itself: the last lit
// type lets it go while the device lives.
gfx::Ref<gfx::VolumeTexture>& Falloff() {
    static auto* volume = new gfx::Ref<gfx::VolumeTexture>;
    return *volume;
}

// Called by each lit constructor and again by each lit batch, so a type made before the device
// existed, or after a failed creation, gets its volume later. Once the volume exists the call
// returns at once. It is filled through a local handle, so the shared one never holds an unfilled
// texture.
void MakeFalloff() {
    gfx::Device* device = Device();
    if (!device || Falloff()) return;
    constexpr uint32_t n = ParticleTypeSimpleTextureLit::kFalloffSize;
    gfx::Ref<gfx::VolumeTexture> volume;
    if (gfx::Failed(device->CreateVolumeTexture(n, n, n, 1, 0, gfx::kFmtA8R8G8B8, gfx::kPoolManaged,
                                                volume)))
        return;
    gfx::FillVolumeTexture(*volume, [](const Vec3& p, const Vec3&) {
        return ParticleTypeSimpleTextureLit::FalloffTexel(p);
    });
    Falloff() = volume;
}

}  // namespace

// ---- Unlit --------------------------------------------------------------------------------------

ParticleTypeSimpleTexture::ParticleTypeSimpleTexture() : m_Generation(s_Generation) {
    if (s_Instances++ == 0) s_Shader = new RenPixelShader("Programs\\ParticleShaderUnlit.psh");
}

ParticleTypeSimpleTexture::ParticleTypeSimpleTexture(const Settings& settings)
    : ParticleTypeSimpleTexture() {
    m_Texture = settings.texture;
    m_Emissive = settings.emissive;
}

ParticleTypeSimpleTexture::~ParticleTypeSimpleTexture() {
    // The order of the two tests matters: an instance of an older generation returns before the
    // count is touched. Say two types are alive at a reset and one is made after it: the count is
    // 1, and it stays 1 when the older two go.
    if (m_Generation != s_Generation || --s_Instances > 0) return;
    DropClassState();
}

void ParticleTypeSimpleTexture::ResetClassStateForTests() {
    DropClassState();
}

void ParticleTypeSimpleTexture::DropClassState() {
    s_Instances = 0;
    ++s_Generation;
    // Unset before the delete, so that the current program is never left pointing at freed memory.
    if (s_Shader && RenPixelShader::Current() == s_Shader) SetPixelShaderCached(nullptr);
    delete s_Shader;
    s_Shader = nullptr;
}

// Each channel is the emissive byte plus the two weighted light colours, and the three are then
// merged into one grey by luma weights. With the default colours, a multiplier of 1 and a diffuse
// light of (1, 0.5, 0), the grey is 0.299 + 0.2935 = 0.5925. The default ambient weight has zero
// colour bytes, so ambient light adds to alpha only. Nothing is clamped here.
Vec4 ParticleTypeSimpleTexture::LightTerm() const {
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    const RenLight* sun = atmosphere ? atmosphere->m_MainLight : nullptr;
    if (!sun) return {0.0f, 0.0f, 0.0f, -1.0f};
    const float i = sun->GetMultiplier();
    const Vec4& a = sun->GetAmbient();
    const Vec4& d = sun->GetDiffuse();
    auto channel = [&](int shift, float ambient, float diffuse) {
        return Byte(m_Emissive, shift) + Byte(m_AmbientColour, shift) * i * ambient +
               Byte(m_DiffuseColour, shift) * i * diffuse;
    };
    const float r = channel(16, a.x, d.x), g = channel(8, a.y, d.y), b = channel(0, a.z, d.z);
    const float alpha = channel(24, a.w, d.w);
    const float l = 0.299f * r + 0.587f * g + 0.114f * b;
    return {l, l, l, alpha};
}

bool ParticleTypeSimpleTexture::BeginBatch(bool /*fogged*/) {
    gfx::Device* device = Device();
    if (!device) return true;
    ApplyUnlitStates(*device);
    SetBlends(*device, m_SrcBlend, m_DestBlend);
    BindLoaded(*device, 0, m_Texture);
    SetPixelShaderCached(s_Shader);
    const Vec4 term = LightTerm();
    // Passes the four floats from x onwards as one register, so Vec4 must keep its members
    // contiguous and in this order.
    device->SetVertexShaderConstantF(13, &term.x, 1);
    return true;
}

// ---- Lit ----------------------------------------------------------------------------------------

ParticleTypeSimpleTextureLit::ParticleTypeSimpleTextureLit() : m_Generation(s_Generation) {
    if (s_Instances++ == 0) {
        s_Point = new RenPixelShader("Programs\\ParticleShaderPoint.psh");
        s_Directional = new RenPixelShader("Programs\\ParticleShaderDirectional.psh");
    }
    MakeFalloff();
}

ParticleTypeSimpleTextureLit::ParticleTypeSimpleTextureLit(const Settings& settings)
    : ParticleTypeSimpleTextureLit() {
    m_Texture = settings.texture;
    m_Texture2 = settings.texture2;
    m_Colour = settings.colour;
}

ParticleTypeSimpleTextureLit::~ParticleTypeSimpleTextureLit() {
    if (m_Generation != s_Generation || --s_Instances > 0) return;
    DropClassState();
}

void ParticleTypeSimpleTextureLit::ResetClassStateForTests() {
    DropClassState();
}

void ParticleTypeSimpleTextureLit::DropClassState() {
    s_Instances = 0;
    ++s_Generation;
    RenPixelShader* current = RenPixelShader::Current();
    if (current && (current == s_Point || current == s_Directional)) SetPixelShaderCached(nullptr);
    delete s_Point;
    delete s_Directional;
    s_Point = s_Directional = nullptr;
    // A lit batch leaves the volume bound to these stages, and a bound texture is kept alive by
    // the device. Unbinding it first lets the release below really free it.
    if (gfx::Device* device = Device())
        for (uint32_t stage : {2u, 3u}) device->SetTexture(stage, nullptr);
    Falloff() = nullptr;
}

gfx::VolumeTexture* ParticleTypeSimpleTextureLit::GetFalloffVolume() {
    return Falloff().Get();
}

// Maps the coordinate to -1..1 around the centre, then divides by twice the length so each
// component lands in 0..1 after the shift. For (0.75, 0.5, 0.5), v is (0.5, 0, 0), f is 0.25 and h
// is 1, giving (1, 0.5, 0.5) with alpha 0.75. The exact centre has no direction, so it takes +Z
// and avoids dividing by 0. Beyond the unit sphere, as in the corners, alpha is 0.
gfx::Colour4 ParticleTypeSimpleTextureLit::FalloffTexel(const Vec3& p) {
    Vec3 v{2.0f * p.x - 1.0f, 2.0f * p.y - 1.0f, 2.0f * p.z - 1.0f};
    const float f = v.x * v.x + v.y * v.y + v.z * v.z;
    float h = 2.0f;
    if (f == 0.0f)
        v = {0.0f, 0.0f, 1.0f};
    else
        h = 2.0f * std::sqrt(f);
    return {v.x / h + 0.5f, v.y / h + 0.5f, v.z / h + 0.5f, 1.0f - std::min(f, 1.0f)};
}

bool ParticleTypeSimpleTextureLit::BeginBatch(bool /*fogged*/) {
    gfx::Device* device = Device();
    if (!device) return true;
    ApplyLitStates(*device);
    SetBlends(*device, m_SrcBlend, m_DestBlend);
    BindLoaded(*device, 0, m_Texture);
    BindLoaded(*device, 1, m_Texture2);
    MakeFalloff();
    // If the volume still could not be made, this binds null to both stages instead of leaving
    // another batch's texture there.
    for (uint32_t stage : {2u, 3u}) device->SetTexture(stage, Falloff().Get());
    SetPixelShaderCached(s_Point);
    const float colour[4] = {Byte(m_Colour, 16), Byte(m_Colour, 8), Byte(m_Colour, 0),
                             Byte(m_Colour, 24)};
    device->SetPixelShaderConstantF(0, colour, 1);
    // The vertex colour alone: the light comes from the pixel program.
    const float none[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    device->SetVertexShaderConstantF(13, none, 1);
    const bool lit = std::isfinite(m_LightRadius) && m_LightRadius > 0.0f && std::isfinite(m_LightPosition.x) &&
                     std::isfinite(m_LightPosition.y) && std::isfinite(m_LightPosition.z);
    // Half over the radius makes a particle at exactly the radius land 0.5 from the volume's
    // centre, where the falloff reaches 0. With a radius of 4 the scale is 0.125: at 2 units the
    // offset is 0.25 and the falloff 0.75. The test above also keeps a zero radius out of the
    // division.
    const float light[4] = {lit ? m_LightPosition.x : 0.0f, lit ? m_LightPosition.y : 0.0f,
                            lit ? m_LightPosition.z : 0.0f, lit ? 0.5f / m_LightRadius : 0.0f};
    device->SetVertexShaderConstantF(14, light, 1);
    return true;
}
