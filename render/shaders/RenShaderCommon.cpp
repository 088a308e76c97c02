/*
 * Keeps the vertex and pixel programs and fixed device states that the shaders of one class share,
 * and loads the constants, textures and vertex layouts those programs read. A set counts its
 * users: the first Acquire builds everything, later ones only count, and the last Release frees
 * it, so lookups by index give null outside that span. The constant loaders fetch the device on
 * each call and skip the upload when there is none. Object matrices are looked up for the current
 * component, so that has to be set before they are loaded.
 */
#include "render/shaders/RenShaderCommon.h"

#include <cmath>
#include <cstdio>

#include "game/objects/GameTime.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderManager.h"
#include "render/scene/View.h"
#include "render/shaders/RenShader.h"
#include "render/states/FixedRenderObjects.h"
#include "render/states/RenState.h"
#include "render/textures/TextureHandle.h"

// ---- Program sets -------------------------------------------------------------------------------

ShaderProgramSet::ShaderProgramSet() = default;
ShaderProgramSet::~ShaderProgramSet() = default;

void ShaderProgramSet::Acquire(std::initializer_list<Program> programs, std::initializer_list<State> states) {
    // The count goes up even when the set already exists, so each Acquire needs its own Release;
    // the lists passed by later users are ignored.
    if (m_Users++ > 0) return;
    std::vector<RenState*> settings;
    for (const State& s : states) {
        switch (s.kind) {
            case State::kRender: settings.push_back(new RenStateRender(s.state, s.value)); break;
            case State::kSampler: settings.push_back(new RenStateSampler(s.unit, s.state, s.value)); break;
            case State::kStage: settings.push_back(new RenStateTextureStage(s.unit, s.state, s.value)); break;
        }
    }
    // Only the array's address is handed on, with no count, so the null entry marks where the list
    // ends.
    settings.push_back(nullptr);
    m_States = std::make_unique<RenStateBlock>(settings.data());
    m_States->CreateDeviceBlock();
    m_Programs.clear();
    for (const Program& p : programs) {
        Entry entry;
        if (p.pixel)
            entry.pixel = std::make_unique<RenPixelShader>(p.name);
        else
            entry.vertex = std::make_unique<RenVertexShader>(p.name);
        m_Programs.push_back(std::move(entry));
    }
}

void ShaderProgramSet::Release() {
    // A call with no users returns before the decrement, so the count never goes below zero. With
    // two users the count drops to 1 and the programs stay; the next call brings it to 0 and frees
    // them.
    if (m_Users <= 0 || --m_Users > 0) return;
    for (Entry& entry : m_Programs) {
        entry.vertex.reset();
        entry.pixel.reset();
    }
    m_Programs.clear();
    m_States.reset();
}

void ShaderProgramSet::ApplyStates() const {
    if (m_States) m_States->Apply();
}

RenVertexShader* ShaderProgramSet::Vertex(size_t index) const {
    return index < m_Programs.size() ? m_Programs[index].vertex.get() : nullptr;
}

bool ShaderProgramSet::HasCurrentVertex() const {
    const RenVertexShader* current = RenVertexShader::Current();
    // Pixel entries hold a null vertex pointer, so without this test a null current program would
    // match them.
    if (!current) return false;
    for (const Entry& entry : m_Programs)
        if (entry.vertex.get() == current) return true;
    return false;
}

RenPixelShader* ShaderProgramSet::Pixel(size_t index) const {
    return index < m_Programs.size() ? m_Programs[index].pixel.get() : nullptr;
}

bool ShaderProgramSet::Built(std::initializer_list<size_t> indexes) const {
    for (size_t i : indexes) {
        if (i >= m_Programs.size()) return false;
        // Acquire fills just one of the two pointers in an entry, so the filled one tells the
        // kind.
        const Entry& e = m_Programs[i];
        // A program made before the device (or the data) was there is built when first asked.
        RenShaderProgram* program = e.vertex ? static_cast<RenShaderProgram*>(e.vertex.get()) : e.pixel.get();
        if (!program) return false;
        // Evaluated anew on each call, so the second test sees what Load achieved.
        const auto built = [&] { return e.vertex ? e.vertex->GetProgram() != nullptr : e.pixel->GetProgram() != nullptr; };
        if (!built()) program->Load();
        if (!built()) return false;
    }
    return true;
}

void ShaderProgramSet::SetVertex(size_t index) const { RenVertexShader::SetCached(Vertex(index)); }
void ShaderProgramSet::SetPixel(size_t index) const { SetPixelShaderCached(Pixel(index)); }

// ---- Constants ----------------------------------------------------------------------------------

namespace ShaderCommon {

namespace {

gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// One flag for the whole process: after the first oversized palette, later ones are refused
// silently.
bool g_PaletteReported = false;

}  // namespace

void VertexConstant(uint32_t reg, const Vec4& value) {
    const float v[4] = {value.x, value.y, value.z, value.w};
    if (gfx::Device* d = Device()) d->SetVertexShaderConstantF(reg, v, 1);
}

void PixelConstant(uint32_t reg, const Vec4& value) {
    const float v[4] = {value.x, value.y, value.z, value.w};
    if (gfx::Device* d = Device()) d->SetPixelShaderConstantF(reg, v, 1);
}

void SetMatrixConstant(uint32_t reg, const Matrix44& m) {
    float v[16];
    // Transposes: for r = 0 the four floats are m[0][0], m[1][0], m[2][0], m[3][0], so a
    // translation kept in the matrix's fourth row lands in the w of the first three registers.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) v[r * 4 + c] = m.m[c][r];
    if (gfx::Device* d = Device()) d->SetVertexShaderConstantF(reg, v, 4);
}

void SetFrameMatrix() {
    if (gfx::Device* d = Device()) d->SetVertexShaderConstantF(kFrameRegister, &FrameViewProjectionTransposed.m[0][0], 4);
}

void SetSkinConstant() { VertexConstant(kSkinRegister, {0.0f, 0.0f, 0.0f, 765.01f}); }

void SetMainLightConstants() {
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    const RenLight* light = atmosphere ? atmosphere->m_MainLight : nullptr;
    // Without a main light both registers keep whatever was loaded before.
    if (!light) return;
    const Vec3& d = light->GetDirection();
    VertexConstant(kLightDirRegister, {-d.x, -d.y, -d.z, 0.0f});
    const Vec4& c = light->GetDiffuse();
    const float k = light->GetMultiplier();
    VertexConstant(kLightColourRegister, {c.x * k, c.y * k, c.z * k, 0.0f});
}

void SetRampConstant() { VertexConstant(kRampRegister, {0.0f, 0.5f, 1.0f, 2.0f}); }

bool SetObjectConstants(RenSceneInstance* instance, bool blended) {
    RenItemModels* models = RenItemModels::Get();
    RenModelComponent* component = RenShader::CurrentComponent();
    gfx::Device* device = Device();
    if (!instance || !models || !component || !device) return false;
    uint32_t count = 0;
    const Matrix44* matrices = models->GetObjectMatrices(*component, *instance, count);
    if (!matrices || count == 0) return false;
    // A rigid part uses just the first matrix; cutting the count before the limit test means it is
    // not refused for its number of matrices.
    if (!blended) count = 1;
    if (count > RenShader::MaxPaletteBones()) {
        // The palette does not fit the device's constants: the part is not drawn right, so its
        // constants are not loaded at all.
        if (!g_PaletteReported) {
            std::fprintf(stderr, "Shaders: a skinned part of %u bones passes the device's vertex constants\n",
                         count);
            g_PaletteReported = true;
        }
        return false;
    }
    std::vector<float>& palette = RenShader::BoneConstants();
    // Twelve floats a bone: 20 bones need 240, and a smaller shared buffer would be written past
    // its end.
    if (palette.size() < size_t(count) * 12) return false;
    // Each bone is stored transposed as three registers, leaving out the matrix's fourth column.
    // Bone 2 starts at float 24, which becomes c21, and 20 bones fill c15 to c74.
    for (uint32_t i = 0; i < count; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) palette[i * 12 + r * 4 + c] = matrices[i].m[c][r];
    device->SetVertexShaderConstantF(kObjectRegister, palette.data(), count * 3);
    return true;
}

void SetTexture(uint32_t stage, const TextureHandle& texture) {
    if (!texture.GetTexture()) return;
    if (gfx::Device* d = Device()) d->SetTexture(stage, texture.GetDeviceTexture());
}

void SetDeclaration(bool blended) { (blended ? SkinnedModelVertexDecl() : ModelVertexDecl()).Set(); }

void SetModelVertexProgram(const ShaderProgramSet& programs, bool blended, size_t rigid, size_t skinned) {
    // Only the skinned path loads c10; on the rigid path that register keeps its earlier value.
    if (blended) {
        SetDeclaration(true);
        programs.SetVertex(skinned);
        SetSkinConstant();
    } else {
        programs.SetVertex(rigid);
        SetDeclaration(false);
    }
}

Vec3 CameraPosition() { return View::GetCameraPosition(); }

namespace textureclock {
// Null by default, which lets TextureNow go on to the session clock and then the class timer.
double (*g_TestClock)() = nullptr;
bool g_HighResolutionScreenshot = false;
}  // namespace textureclock

double ClassClockNow(const Timer& classTimer) { return static_cast<double>(classTimer.GetElapsedSeconds()); }

void SetTestClock(double (*clock)()) { textureclock::g_TestClock = clock; }
void SetHighResolutionScreenshot(bool on) { textureclock::g_HighResolutionScreenshot = on; }
bool IsHighResolutionScreenshot() { return textureclock::g_HighResolutionScreenshot; }

}  // namespace ShaderCommon
