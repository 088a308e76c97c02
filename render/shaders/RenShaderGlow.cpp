/*
 * Draws models with a scrolling, glowing texture, using one pixel program and a rigid or skinned
 * vertex program from a set shared by all instances. Constructors take a share of that set and the
 * destructor gives it back. Begin loads what the whole pass has in common, BindMaterial adds one
 * shader's texture, scroll, factors and camera, and SetObject adds the matrices of one instance.
 * BindExchanged resends only the scroll and factors, so it relies on the texture and camera
 * constant already bound.
 */
#include "render/shaders/RenShaderGlow.h"

#include <cmath>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "platform/gfx/GfxTypes.h"
#include "render/device/RenderDevice.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/scene/RenAtmosphere.h"

using namespace ShaderCommon;

namespace {
// Below this on both axes a texture stands still.

enum Programs : size_t { kPixel, kVertex, kVertexBlended };

ShaderProgramSet& Programs() {
    // Never destroyed: the programs may outlive the program lists at exit.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

Timer& ClassTimer() {
    static Timer timer;
    return timer;
}

void AcquirePrograms() {
    using S = ShaderProgramSet::State;
    // The order has to match the enum above, whose values are positions in this list: the pixel
    // program is 0, the rigid vertex program 1 and the skinned one 2.
    Programs().Acquire({{true, "Programs\\Glow.psh"}, {false, "Programs\\Glow.vsh"}, {false, "Programs\\Glow_Blended.vsh"}},
                       {{S::kRender, 0, gfx::kRsCullMode, gfx::kCullCcw},
                        {S::kRender, 0, gfx::kRsLighting, 0},
                        {S::kSampler, 0, gfx::kSampAddressU, gfx::kTAddressWrap},
                        {S::kSampler, 0, gfx::kSampAddressV, gfx::kTAddressWrap},
                        {S::kSampler, 0, gfx::kSampMagFilter, gfx::kTexFLinear},
                        {S::kSampler, 0, gfx::kSampMinFilter, gfx::kTexFLinear},
                        {S::kSampler, 0, gfx::kSampMipFilter, gfx::kTexFLinear},
                        {S::kStage, 1, gfx::kTssColorOp, gfx::kTopDisable}});
}

bool Remaining(FileReader& reader, uint32_t bytes) { return reader.Size() - reader.Tell() >= bytes; }

void ReadFloat(FileReader& reader, float& out) {
    // With fewer than 4 bytes left nothing is read, so a short record leaves the member at the
    // value it had.
    if (Remaining(reader, 4)) reader.ReadU32(out);
}

}  // namespace

eShaderRenderMode RenShaderGlow::s_TypeRenderMode = SHADERRENDERMODE_NORMAL;

RenShaderGlow::RenShaderGlow(const std::string& texture, const InternedName& name, bool blended)
    : RenShader(InternedName(blended ? "Glow_Blended" : "Glow"), name, kGlowPass),
      m_GlowTexture(texture, TextureHandle::kFullSize),
      m_Blended(blended) {
    AcquirePrograms();
    m_LastTime = static_cast<float>(ClassTimer().GetElapsedSeconds());
}

RenShaderGlow::RenShaderGlow() : RenShader(InternedName("Glow"), InternedName(), kGlowPass) {
    AcquirePrograms();
    m_LastTime = static_cast<float>(ClassTimer().GetElapsedSeconds());
}

RenShaderGlow::~RenShaderGlow() { Programs().Release(); }

void RenShaderGlow::SetTextureVelocity(float u, float v) {
    SetScrollVelocity(u, v, m_VelocityU, m_VelocityV, m_ScrollU, m_ScrollV);
}

RenShader* RenShaderGlow::CheckPrograms() { return Programs().Built({kPixel, kVertex}) ? this : nullptr; }

void RenShaderGlow::Begin() {
    SetFrameMatrix();
    SetModelVertexProgram(Programs(), m_Blended, kVertex, kVertexBlended);
    Programs().SetPixel(kPixel);
    if (const RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->SetFogConstants();
    SetMainLightConstants();
    Programs().ApplyStates();
    SetRampConstant();
}

inline void RenShaderGlow::AdvanceTexture() {
    const float now = static_cast<float>(TextureNow(ClassTimer()));
    const float dt = now - m_LastTime;
    // Moved on at every call, so a second bind at the same clock time gets dt 0 and does not
    // scroll twice. At velocity 0.5, a dt of 0.1 moves an offset of 0.98 to 1.03, which wraps to
    // 0.03.
    m_LastTime = now;
    Scroll(m_VelocityU, m_VelocityV, dt, m_ScrollU, m_ScrollV);
}

inline void RenShaderGlow::SendExchangedValues() {
    RenderDevice* device = RenderDevice::Existing();
    gfx::Device* d = device ? device->GetDevice() : nullptr;
    if (!d) return;
    // Vertex c9 carries the scale in x and y and the offset in z and w; pixel c0 carries the
    // emissive factor three times and the glow factor in w.
    const float placement[4] = {m_UScale, m_VScale, m_ScrollU, m_ScrollV};
    const float factors[4] = {m_EmissiveFactor, m_EmissiveFactor, m_EmissiveFactor, m_GlowFactor};
    d->SetVertexShaderConstantF(kTextureRegister, placement, 1);
    d->SetPixelShaderConstantF(0, factors, 1);
}

void RenShaderGlow::BindMaterial() {
    AdvanceTexture();
    SetTexture(0, m_GlowTexture);
    SendExchangedValues();
    const Vec3 eye = CameraPosition();
    // The camera position needs three floats, so the fog factor travels in the w of c8.
    VertexConstant(kCameraRegister, {eye.x, eye.y, eye.z, m_FogFactor});
}

void RenShaderGlow::BindExchanged() {
    AdvanceTexture();
    SendExchangedValues();
}

void RenShaderGlow::SetObject(RenSceneInstance* instance) { SetObjectConstants(instance, m_Blended); }

bool RenShaderGlow::Read(FileReader& reader) {
    if (!RenShader::Read(reader)) return false;
    std::string texture;
    reader.ReadString(texture);
    m_GlowTexture.SetName(texture);
    for (float* f : {&m_UScale, &m_VScale, &m_ScrollU, &m_ScrollV, &m_VelocityU, &m_VelocityV, &m_EmissiveFactor,
                     &m_GlowFactor})
        ReadFloat(reader, *f);
    // The stored offsets are read only to step over their place in the record; a loaded shader
    // starts unscrolled.
    m_ScrollU = m_ScrollV = 0.0f;
    m_VelocityU = Finite(m_VelocityU);
    m_VelocityV = Finite(m_VelocityV);
    // The flag and the fog factor come last and are optional: a record that ends before them
    // leaves both members unchanged.
    if (Remaining(reader, 1)) {
        uint8_t blended = 0;
        reader.ReadU8(blended);
        m_Blended = blended != 0;
    }
    ReadFloat(reader, m_FogFactor);
    return true;
}

bool RenShaderGlow::Write(FileWriter& writer) {
    RenShader::Write(writer);
    writer.WriteString(m_GlowTexture.GetName());
    // Read takes the fields in this same order, so a change made here alone would shift every
    // later field.
    for (float f : {m_UScale, m_VScale, m_ScrollU, m_ScrollV, m_VelocityU, m_VelocityV, m_EmissiveFactor, m_GlowFactor})
        writer.WriteU32(f);
    writer.WriteU8(m_Blended ? 1 : 0);
    writer.WriteU32(m_FogFactor);
    return true;
}
