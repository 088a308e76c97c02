/*
 * Draws single-texture surfaces whose colour is worked out on the CPU from the material, the main
 * light and an optional pulse, then sent as one pixel constant. Begin sets the programs and shared
 * state and stops writes to target alpha; End allows them again, so the two must be paired.
 * Between them, BindMaterial sends one material's values and moves its scroll forward, and
 * SetObject sends those of an instance. Read and Write must keep the same field order.
 */
#include "render/shaders/RenShaderUnlit.h"

#include <cmath>
#include <numbers>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "platform/gfx/GfxTypes.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderRandom.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/shaders/RenShaderCommon.h"

using namespace ShaderCommon;

namespace {


// Indexes into the program list in UnlitAcquirePrograms; keep both in the same order.
enum UnlitPrograms : size_t { kUnlitPixel, kUnlitVertex, kUnlitVertexBlended };

ShaderProgramSet& UnlitPrograms() {
    // Never destroyed: the programs may outlive the program lists at exit.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

// Shared by all instances, so materials with equal pulse frequencies pulse in step. The scroll
// instead uses each instance's own m_LastTime.
Timer& UnlitClassTimer() {
    static Timer timer;
    return timer;
}

void UnlitAcquirePrograms() {
    using S = ShaderProgramSet::State;
    // Only texture stage 0 is used; disabling the colour operation of stage 1 ends the
    // fixed-function cascade there.
    UnlitPrograms().Acquire(
        {{true, "Programs\\Unlit.psh"}, {false, "Programs\\Unlit.vsh"}, {false, "Programs\\Unlit_Blended.vsh"}},
        {{S::kRender, 0, gfx::kRsLighting, 0},
         {S::kSampler, 0, gfx::kSampAddressU, gfx::kTAddressWrap},
         {S::kSampler, 0, gfx::kSampAddressV, gfx::kTAddressWrap},
         {S::kSampler, 0, gfx::kSampMagFilter, gfx::kTexFLinear},
         {S::kSampler, 0, gfx::kSampMinFilter, gfx::kTexFLinear},
         {S::kSampler, 0, gfx::kSampMipFilter, gfx::kTexFLinear},
         {S::kStage, 1, gfx::kTssColorOp, gfx::kTopDisable}});
}

gfx::Device* UnlitDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

void UnlitRenderState(uint32_t state, uint32_t value) {
    if (gfx::Device* d = UnlitDevice()) d->SetRenderState(state, value);
}

bool UnlitRemaining(FileReader& reader, uint32_t bytes) { return reader.Size() - reader.Tell() >= bytes; }

// Leaves out untouched when its bytes are missing, so the member's default stands.
void UnlitReadFloat(FileReader& reader, float& out) {
    if (UnlitRemaining(reader, 4)) reader.ReadU32(out);
}

// Any byte other than 0 counts as true; a missing byte leaves the flag as it was.
void UnlitReadFlag(FileReader& reader, bool& out) {
    if (!UnlitRemaining(reader, 1)) return;
    uint8_t byte = 0;
    reader.ReadU8(byte);
    out = byte != 0;
}

}  // namespace

eShaderRenderMode RenShaderUnlit::s_TypeRenderMode = SHADERRENDERMODE_NORMAL;

RenShaderUnlit::RenShaderUnlit(const std::string& texture, const RenMaterialColours& colours,
                               const InternedName& name, bool blended)
    : RenShaderMaterial(InternedName(blended ? "Unlit_Blended" : "Unlit"), name, kUnlitPass), m_Blended(blended) {
    RenMaterial& material = GetMaterial();
    // The texture lives in the base class's material, not in a member of this class, so changes
    // made through GetMaterial are seen at the next bind.
    material.texture = TextureHandle(texture, TextureHandle::kReducible);
    material.diffuse = colours.diffuse;
    material.ambient = colours.ambient;
    material.specular = colours.specular;
    material.emissive = colours.emissive;
    material.power = colours.power;
    m_PulsePhase = static_cast<float>(RenderRandomR250()) * 3.6572953e-10f;
    UnlitAcquirePrograms();
    m_LastTime = static_cast<float>(UnlitClassTimer().GetElapsedSeconds());
}

RenShaderUnlit::RenShaderUnlit() : RenShaderMaterial(InternedName("Unlit"), InternedName(), kUnlitPass) {
    m_PulsePhase = static_cast<float>(RenderRandomR250()) * 3.6572953e-10f;
    UnlitAcquirePrograms();
    m_LastTime = static_cast<float>(UnlitClassTimer().GetElapsedSeconds());
}

// Gives back the share taken by UnlitAcquirePrograms, which both constructors call once.
RenShaderUnlit::~RenShaderUnlit() { UnlitPrograms().Release(); }

void RenShaderUnlit::SetTextureVelocity(float u, float v) {
    SetScrollVelocity(u, v, m_VelocityU, m_VelocityV, m_ScrollU, m_ScrollV);
}

RenShader* RenShaderUnlit::CheckPrograms() { return UnlitPrograms().Built({kUnlitPixel, kUnlitVertex}) ? this : nullptr; }

void RenShaderUnlit::Begin() {
    SetFrameMatrix();
    SetModelVertexProgram(UnlitPrograms(), m_Blended, kUnlitVertex, kUnlitVertexBlended);
    UnlitPrograms().SetPixel(kUnlitPixel);
    if (const RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->SetFogConstants();
    UnlitPrograms().ApplyStates();
    SetMainLightConstants();
    SetRampConstant();
    // The mask 7 is red 1 + green 2 + blue 4. Alpha, 8, is left out, so these surfaces do not
    // change the alpha stored in the target.
    UnlitRenderState(gfx::kRsColorWriteEnable, 7);
}

void RenShaderUnlit::BindMaterial() {
    const RenMaterial& material = GetMaterial();
    const float now = static_cast<float>(TextureNow(UnlitClassTimer()));
    // Time since this instance was last bound, so an item not drawn for a while catches up on its
    // scroll in one step.
    const float dt = now - m_LastTime;
    m_LastTime = now;
    SetTexture(0, material.texture);
    const Vec3 eye = CameraPosition();
    VertexConstant(kCameraRegister, {eye.x, eye.y, eye.z, m_FogFactor});
    UnlitRenderState(gfx::kRsAlphaTestEnable, material.alphaTested ? 1 : 0);
    // The blend factors are set only for blended materials; otherwise the device keeps the
    // previous ones. Switching blending itself on or off does not happen in this method.
    if (material.alphaBlended) {
        UnlitRenderState(gfx::kRsSrcBlend, material.srcBlend);
        UnlitRenderState(gfx::kRsDestBlend, material.destBlend);
    }
    // The light is tinted by the material's diffuse colour, while the material's ambient is added
    // as it is. With ambient 0.1, light ambient 0.2, light diffuse 0.6, multiplier 1 and material
    // diffuse 0.5, a channel becomes 0.1 + 0.8 * 0.5 = 0.5. Alpha comes from the material's
    // ambient, and without a main light that ambient is the whole colour.
    Vec4 c = material.ambient;
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    if (const RenLight* light = atmosphere ? atmosphere->m_MainLight : nullptr) {
        const Vec4& a = light->GetAmbient();
        const Vec4& d = light->GetDiffuse();
        const float k = light->GetMultiplier();
        c.x += (a.x + d.x) * k * material.diffuse.x;
        c.y += (a.y + d.y) * k * material.diffuse.y;
        c.z += (a.z + d.z) * k * material.diffuse.z;
    }
    // Checked again here because Read stores the file's value directly, without going through
    // SetPulseFrequency. The default of -1 fails the test below and means no pulse.
    const float frequency = Finite(m_PulseFrequency);
    if (frequency > 0.0001f) {
        // Maps the sine from [-1, 1] to [m_PulseMinimum, 1]. With a minimum of 0.1, a sine of -1
        // gives 0.1, 0 gives 0.1 + 0.9 * 0.5 = 0.55, and 1 gives 1. A frequency of 0.5 takes two
        // seconds a cycle. Alpha is scaled as well, so a blended surface also fades.
        const float f = m_PulseMinimum + (1.0f - m_PulseMinimum) *
                                             (std::sin(2.0f * std::numbers::pi_v<float> * frequency * now) + 1.0f) * 0.5f;
        c = Vec4{c.x * f, c.y * f, c.z * f, c.w * f};
    }
    Scroll(m_VelocityU, m_VelocityV, dt, m_ScrollU, m_ScrollV);
    // The slot is overwritten at each bind, so change m_FogOutFactor to have an effect; a value
    // put in the slot, even by Read, lasts only until here.
    m_FogOutSlot = m_FogOutFactor;
    VertexConstant(kTextureRegister, {m_ScrollU, m_ScrollV, m_FogOutSlot, m_Spare});
    PixelConstant(0, c);
    // A switch for the pixel program, repeated in all four components: 1 when the material blends
    // or tests alpha, otherwise 0.
    const float useAlpha = material.alphaBlended || material.alphaTested ? 1.0f : 0.0f;
    PixelConstant(1, {useAlpha, useAlpha, useAlpha, useAlpha});
    // The sense is inverted: the constant is 1 when the vertex alpha is not to be used, which is
    // the default.
    const float ignoreVertexAlpha = m_VertexAlpha ? 0.0f : 1.0f;
    PixelConstant(2, {ignoreVertexAlpha, ignoreVertexAlpha, ignoreVertexAlpha, ignoreVertexAlpha});
}

void RenShaderUnlit::SetObject(RenSceneInstance* instance) { SetObjectConstants(instance, m_Blended); }

// The mask 15 adds alpha, 8, back to the three colours. Without this call, whatever is drawn next
// would still be unable to write target alpha.
void RenShaderUnlit::End() { UnlitRenderState(gfx::kRsColorWriteEnable, 15); }

bool RenShaderUnlit::Read(FileReader& reader) {
    if (!RenShaderMaterial::Read(reader)) return false;
    std::string texture;
    reader.ReadString(texture);
    GetMaterial().texture.SetName(texture);
    // The order is the file layout and must match Write. A stored pulse phase replaces the random
    // one from the constructor. The scroll offsets are read to step over their bytes and then
    // cleared, so a loaded surface starts unscrolled.
    for (float* f : {&m_PulseFrequency, &m_PulsePhase, &m_PulseMinimum, &m_VelocityU, &m_VelocityV, &m_ScrollU,
                     &m_ScrollV, &m_FogOutSlot, &m_Spare, &m_FogOutFactor})
        UnlitReadFloat(reader, *f);
    m_ScrollU = m_ScrollV = 0.0f;
    UnlitReadFlag(reader, m_Blended);
    // The fog factor comes after the blended byte, apart from the other floats. A record that ends
    // before it keeps the default of 1.
    UnlitReadFloat(reader, m_FogFactor);
    UnlitReadFlag(reader, m_VertexAlpha);
    return true;
}

bool RenShaderUnlit::Write(FileWriter& writer) {
    RenShaderMaterial::Write(writer);
    writer.WriteString(GetMaterial().texture.GetName());
    for (float f : {m_PulseFrequency, m_PulsePhase, m_PulseMinimum, m_VelocityU, m_VelocityV, m_ScrollU, m_ScrollV,
                    m_FogOutSlot, m_Spare, m_FogOutFactor})
        writer.WriteU32(f);
    // The flags are written as exactly 1 or 0, one byte each, around the fog factor, as Read
    // expects them.
    writer.WriteU8(m_Blended ? 1 : 0);
    writer.WriteU32(m_FogFactor);
    writer.WriteU8(m_VertexAlpha ? 1 : 0);
    return true;
}
