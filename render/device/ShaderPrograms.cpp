#include "render/device/ShaderPrograms.h"

#include <algorithm>
#include <memory>

#include "core/FileManager.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderGlobals.h"
#include "render/device/ShaderProgramText.h"

namespace {

gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

RenVertexShader* g_CurrentVertex = nullptr;
RenPixelShader* g_CurrentPixel = nullptr;

std::vector<RenVertexShader*>& VertexPrograms() {
    static std::vector<RenVertexShader*> programs;
    return programs;
}

std::vector<RenPixelShader*>& PixelPrograms() {
    static std::vector<RenPixelShader*> programs;
    return programs;
}

}  // namespace

// ---- Both kinds ---------------------------------------------------------------------------------

RenShaderProgram::RenShaderProgram(const std::string& name, const std::string& entryPoint, const std::string& profile,
                                   bool hlsl)
    : m_Name(ProgramName(name)), m_IsHLSL(hlsl), m_EntryPoint(entryPoint), m_Profile(profile) {}

RenShaderProgram::~RenShaderProgram() = default;

std::string RenShaderProgram::GetPath() const {
    if (!IsProgramNameInside(m_Name)) return {};
    return (m_IsHLSL ? ShaderHlslFolderNode : ShaderAsmFolderNode).GetFullPath() + m_Name;
}

void RenShaderProgram::Load() {
    gfx::Device* device = Device();
    const std::string path = GetPath();
    if (!device || path.empty()) return;
    FileManager& files = FileManager::Instance();
    if (!files.FileExists(path)) return;
    const std::unique_ptr<FileReader> file = files.OpenReader(path);
    const std::string_view text = ProgramFileText(file->Data(), file->Size());
    if (!m_IsHLSL) {
        if (Build(*device, {text, {}, {}, m_Name})) m_BuiltProfile.clear();
        return;
    }
    if (IsPixel()) {
        // A pixel program embedded in the source is built from that text alone.
        const std::string_view embedded = EmbeddedProgramText(text, m_EntryPoint);
        if (!embedded.empty()) {
            const std::string program = "void main() {\n" + std::string(embedded) + "\n}\n";
            if (Build(*device, {program, {}, {}, m_Name})) m_BuiltProfile.clear();
            return;
        }
    }
    const std::string_view profile = ProgramProfile(text, m_EntryPoint, m_Profile);
    if (Build(*device, {text, m_EntryPoint, profile, m_Name})) m_BuiltProfile = std::string(profile);
}

// ---- Vertex programs ----------------------------------------------------------------------------

RenVertexShader::RenVertexShader(const std::string& name) : RenShaderProgram(name, {}, {}, false) { Enlist(); }

RenVertexShader::RenVertexShader(const std::string& name, const std::string& entryPoint, const std::string& profile)
    : RenShaderProgram(name, entryPoint, profile, true) {
    Enlist();
}

void RenVertexShader::Enlist() {
    Load();
    VertexPrograms().push_back(this);
}

RenVertexShader::~RenVertexShader() {
    InvalidateDeviceObjects();
    std::erase(VertexPrograms(), this);
}

bool RenVertexShader::Build(gfx::Device& device, const gfx::ProgramSource& source) {
    gfx::Ref<gfx::VertexShader> made;
    if (device.CreateVertexShader(source, made) != gfx::kOk || !made) return false;
    m_Program = made;
    return true;
}

void RenVertexShader::InvalidateDeviceObjects() {
    // The device then holds no vertex program: whichever was current is no longer.
    if (gfx::Device* device = Device()) device->SetVertexShader(nullptr);
    g_CurrentVertex = nullptr;
    m_Program = nullptr;
}

void RenVertexShader::SetCached(RenVertexShader* program) {
    if (program == g_CurrentVertex) return;
    g_CurrentVertex = program;
    if (gfx::Device* device = Device()) device->SetVertexShader(program ? program->GetProgram() : nullptr);
}

RenVertexShader* RenVertexShader::Current() { return g_CurrentVertex; }
void RenVertexShader::ForgetCurrent() { g_CurrentVertex = nullptr; }
const std::vector<RenVertexShader*>& RenVertexShader::All() { return VertexPrograms(); }

void RenVertexShader::ReloadAll() {
    for (RenVertexShader* program : std::vector<RenVertexShader*>(VertexPrograms())) program->Load();
}

// ---- Pixel programs -----------------------------------------------------------------------------

RenPixelShader::RenPixelShader(const std::string& name) : RenShaderProgram(name, {}, {}, false) { Enlist(); }

RenPixelShader::RenPixelShader(const std::string& name, const std::string& entryPoint, const std::string& profile)
    : RenShaderProgram(name, entryPoint, profile, true) {
    Enlist();
}

void RenPixelShader::Enlist() {
    Load();
    PixelPrograms().push_back(this);
}

RenPixelShader::~RenPixelShader() {
    // The device holds no pixel program afterwards, so none is current: a program made later at
    // this one's address must not pass for the current one.
    if (gfx::Device* device = Device()) device->SetPixelShader(nullptr);
    g_CurrentPixel = nullptr;
    InvalidateDeviceObjects();
    std::erase(PixelPrograms(), this);
}

bool RenPixelShader::Build(gfx::Device& device, const gfx::ProgramSource& source) {
    gfx::Ref<gfx::PixelShader> made;
    if (device.CreatePixelShader(source, made) != gfx::kOk || !made) return false;
    m_Program = made;
    return true;
}

void RenPixelShader::InvalidateDeviceObjects() { m_Program = nullptr; }

void RenPixelShader::Set() { SetPixelShaderCached(this); }

void SetPixelShaderCached(RenPixelShader* program) {
    if (program == g_CurrentPixel) return;
    g_CurrentPixel = program;
    if (gfx::Device* device = Device()) device->SetPixelShader(program ? program->GetProgram() : nullptr);
}

RenPixelShader* RenPixelShader::Current() { return g_CurrentPixel; }
void RenPixelShader::ForgetCurrent() { g_CurrentPixel = nullptr; }
const std::vector<RenPixelShader*>& RenPixelShader::All() { return PixelPrograms(); }

void RenPixelShader::ReloadAll() {
    for (RenPixelShader* program : std::vector<RenPixelShader*>(PixelPrograms())) program->Load();
}

// ---- Frame --------------------------------------------------------------------------------------

namespace {
void (*g_EndCurrentShader)() = nullptr;
}  // namespace

void SetEndCurrentShader(void (*end)()) { g_EndCurrentShader = end; }

void ReleaseRenderGlobals() {
    if (g_EndCurrentShader) g_EndCurrentShader();
    RenVertexShader::ForgetCurrent();
    RenPixelShader::ForgetCurrent();
}
