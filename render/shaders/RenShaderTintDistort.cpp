/*
 * Draws scrolling effect surfaces in one of two ways, chosen by a global mode: multiplied over the
 * picture, or blended into a distortion target. Begin picks the programs for the mode and mesh
 * kind, and BindMaterial picks the matching texture and blend factors, so the mode must not change
 * between the two calls. BindMaterial also advances the scroll offsets from a clock shared by the
 * class. Read and Write handle the same fields in the same order.
 */
#include "render/shaders/RenShaderTintDistort.h"

#include <cmath>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "platform/gfx/GfxTypes.h"
#include "render/device/RenderDevice.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderCommon.h"

using namespace ShaderCommon;

namespace {

// Indexes into the program list in TintDistortAcquirePrograms; keep both in the same order.
enum TintDistortPrograms : size_t { kTintPixel, kDistortPixel, kTintDistortVertex, kTintDistortVertexBlended };

ShaderProgramSet& TintDistortPrograms() {
    // Never destroyed: the programs may outlive the program lists at exit.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

// One clock serves all instances, while each keeps its own m_LastTime, so each measures the time
// since its own last bind.
Timer& TintDistortClassTimer() {
    static Timer timer;
    return timer;
}

void TintDistortAcquirePrograms() {
    using S = ShaderProgramSet::State;
    // Disabling the colour operation of stage 2 ends the fixed-function texture cascade there, so
    // stages from 2 upwards take no part.
    TintDistortPrograms().Acquire({{true, "Programs\\TintDistort_Tint.psh"},
                        {true, "Programs\\TintDistort_Distort.psh"},
                        {false, "Programs\\TintDistort.vsh"},
                        {false, "Programs\\TintDistort_Blended.vsh"}},
                       {{S::kRender, 0, gfx::kRsLighting, 0},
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
                        {S::kStage, 2, gfx::kTssColorOp, gfx::kTopDisable}});
}

// Does nothing when there is no render device or it has no graphics device.
void RenderState(uint32_t state, uint32_t value) {
    RenderDevice* device = RenderDevice::Existing();
    if (gfx::Device* d = device ? device->GetDevice() : nullptr) d->SetRenderState(state, value);
}

bool TintDistortRemaining(FileReader& reader, uint32_t bytes) { return reader.Size() - reader.Tell() >= bytes; }

// When fewer than four bytes remain, out keeps the value it had, so a shorter record leaves later
// fields at their defaults.
void TintDistortReadFloat(FileReader& reader, float& out) {
    if (TintDistortRemaining(reader, 4)) reader.ReadU32(out);
}

}  // namespace

// The mode is a global, not a member: setting it affects every instance of this shader at once.
void RenShaderTintDistort::SetDistortMode(bool on) {
    DistortionPass = on ? 1 : 0;
}
bool RenShaderTintDistort::GetDistortMode() {
    return DistortionPass != 0;
}
eShaderRenderMode RenShaderTintDistort::s_TypeRenderMode = SHADERRENDERMODE_NORMAL;

// The type name is chosen from the parameter because the base class is constructed before
// m_Blended has a value.
RenShaderTintDistort::RenShaderTintDistort(const TextureHandle& tint, const TextureHandle& distort,
                                           const Vec4& ambient, const InternedName& name, bool blended)
    : RenShader(InternedName(blended ? "TintDistort_Blended" : "TintDistort"), name, kTintPass),
      tint(tint),
      distort(distort),
      ambient(ambient),
      m_Blended(blended) {
    TintDistortAcquirePrograms();
    // Starting from the present time keeps the first bind from scrolling by the whole time since
    // the class timer began.
    m_LastTime = static_cast<float>(TintDistortClassTimer().GetElapsedSeconds());
}

RenShaderTintDistort::RenShaderTintDistort() : RenShader(InternedName("TintDistort"), InternedName(), kTintPass) {
    TintDistortAcquirePrograms();
    m_LastTime = static_cast<float>(TintDistortClassTimer().GetElapsedSeconds());
}

RenShaderTintDistort::~RenShaderTintDistort() { TintDistortPrograms().Release(); }

void RenShaderTintDistort::SetTextureVelocity(float u, float v) {
    // The offsets are passed along with the velocities because stopping the scroll also sets them
    // back to 0.
    SetScrollVelocity(u, v, m_VelocityU, m_VelocityV, scrollU, scrollV);
}

RenShader* RenShaderTintDistort::CheckPrograms() {
    // Both pixel programs are required whatever the present mode, since the same item may be drawn
    // in either.
    return TintDistortPrograms().Built({kTintPixel, kDistortPixel, kTintDistortVertex}) ? this : nullptr;
}

void RenShaderTintDistort::Begin() {
    SetFrameMatrix();
    // The declaration, vertex program and skin constant go together: a blended mesh needs all
    // three, a rigid one only the first two.
    if (m_Blended) {
        SetDeclaration(true);
        TintDistortPrograms().SetVertex(kTintDistortVertexBlended);
        SetSkinConstant();
    } else {
        SetDeclaration(false);
        TintDistortPrograms().SetVertex(kTintDistortVertex);
    }
    TintDistortPrograms().SetPixel(GetDistortMode() ? kDistortPixel : kTintPixel);
    if (const RenAtmosphere* atmosphere = RenAtmosphere::Existing()) atmosphere->SetFogConstants();
    TintDistortPrograms().ApplyStates();
    SetMainLightConstants();
    SetRampConstant();
}

void RenShaderTintDistort::BindMaterial() {
    const float now = static_cast<float>(TextureNow(TintDistortClassTimer()));
    // The scroll stands still during a high resolution screenshot, so its parts agree with each
    // other. m_LastTime still moves on below, which avoids a jump afterwards. Binding twice in a
    // frame does not double the speed, as each bind adds only the time since the one before.
    const float dt = IsHighResolutionScreenshot() ? 0.0f : now - m_LastTime;
    m_LastTime = now;
    SetTexture(0, GetDistortMode() ? distort : tint);
    const Vec3 eye = CameraPosition();
    VertexConstant(kCameraRegister, {eye.x, eye.y, eye.z, 0.0f});
    RenderState(gfx::kRsAlphaBlendEnable, 1);
    if (GetDistortMode()) {
        // The result is source + target * (1 - source alpha), so the source colour is not scaled
        // by its alpha here. With alpha 0.25, three quarters of the target remain.
        RenderState(gfx::kRsSrcBlend, gfx::kBlendOne);
        RenderState(gfx::kRsDestBlend, gfx::kBlendInvSrcAlpha);
        RenderState(gfx::kRsAlphaTestEnable, 1);
    } else {
        // The result is target * source colour: white leaves the picture unchanged and 0.5 halves
        // it.
        RenderState(gfx::kRsSrcBlend, gfx::kBlendZero);
        RenderState(gfx::kRsDestBlend, gfx::kBlendSrcColor);
    }
    // The material's ambient is the base and the main light is added on top. With ambient 0.2,
    // light diffuse 0.5, light ambient 0.1 and multiplier 2, a channel becomes 0.2 + 0.6 * 2 =
    // 1.4; nothing clamps it here. Alpha stays the material's own, and without a main light so
    // does the colour.
    Vec4 c = ambient;
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    if (const RenLight* light = atmosphere ? atmosphere->m_MainLight : nullptr) {
        const Vec4& d = light->GetDiffuse();
        const Vec4& a = light->GetAmbient();
        const float k = light->GetMultiplier();
        c.x += (d.x + a.x) * k;
        c.y += (d.y + a.y) * k;
        c.z += (d.z + a.z) * k;
    }
    PixelConstant(0, c);
    if (std::fabs(m_VelocityU) > 0.0001f || std::fabs(m_VelocityV) > 0.0001f) {
        scrollU += dt * m_VelocityU;
        scrollV += dt * m_VelocityV;
    }
    // Into [0, 1]; a value that is not finite (from data) starts again at 0.
    for (float* offset : {&scrollU, &scrollV}) {
        // This test has to come before the wrap, because subtracting the floor of an infinity or a
        // NaN gives NaN, which would then stay for good. The floor also handles backward
        // scrolling: 1.25 becomes 0.25 and -0.25 becomes 0.75. A tiny negative value can round up
        // to exactly 1.
        if (!std::isfinite(*offset)) *offset = 0.0f;
        *offset -= std::floor(*offset);
    }
    VertexConstant(kTextureRegister, {scrollU, scrollV, further[0], further[1]});
}

void RenShaderTintDistort::SetObject(RenSceneInstance* instance) { SetObjectConstants(instance, m_Blended); }

bool RenShaderTintDistort::Read(FileReader& reader) {
    if (!RenShader::Read(reader)) return false;
    std::string tintName, distortName;
    reader.ReadString(tintName).ReadString(distortName);
    tint.SetName(tintName);
    distort.SetName(distortName);
    // This order is the record's layout and must match Write. The scroll offsets are read only to
    // step over their bytes, and are cleared below.
    for (float* f : {&ambient.x, &ambient.y, &ambient.z, &ambient.w, &m_VelocityU, &m_VelocityV, &scrollU, &scrollV,
                     &further[0], &further[1]})
        TintDistortReadFloat(reader, *f);
    // Cleans values that came straight from the file, since a velocity that is not finite would
    // spoil the offsets at each bind.
    m_VelocityU = Finite(m_VelocityU);
    m_VelocityV = Finite(m_VelocityV);
    scrollU = scrollV = 0.0f;
    if (TintDistortRemaining(reader, 1)) {
        uint8_t blended = 0;
        reader.ReadU8(blended);
        m_Blended = blended != 0;
    }
    // A record that ends early still counts as read; only a failure in the base class gives false.
    return true;
}

bool RenShaderTintDistort::Write(FileWriter& writer) {
    RenShader::Write(writer);
    writer.WriteString(tint.GetName());
    writer.WriteString(distort.GetName());
    // The offsets go out as they stand at this moment, although Read discards them, because their
    // bytes keep the later fields in place.
    for (float f : {ambient.x, ambient.y, ambient.z, ambient.w, m_VelocityU, m_VelocityV, scrollU, scrollV, further[0],
                    further[1]})
        writer.WriteU32(f);
    writer.WriteU8(m_Blended ? 1 : 0);
    return true;
}
