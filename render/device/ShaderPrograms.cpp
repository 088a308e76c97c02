/*
 * Turns program files into device objects and tracks which of them the device is using. A
 * constructor builds its program at once through Load, which reads the file, expands its includes
 * and hands the text to the Build of the vertex or pixel class. A ".hlsl" source also yields the
 * constant table that the setters write through. The lists of live programs serve ReloadAll, and
 * the two current pointers let a repeated Set skip the device. Those pointers record what was last
 * sent, so code that sets a device program by another way has to forget them.
 */
#include "render/device/ShaderPrograms.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "core/FileManager.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderGlobals.h"
#include "render/device/ShaderProgramText.h"

namespace {

// The device is looked up on each call and never kept, so programs can be made, written to and
// destroyed while there is none. Callers test the result for null.
gfx::Device* ShaderProgramsDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

RenVertexShader* g_CurrentVertex = nullptr;
RenPixelShader* g_CurrentPixel = nullptr;

// Never destroyed: a static object made before its program (and so before the list the program
// joins) is destroyed after the list at exit, and the program's destructor still leaves the list.
std::vector<RenVertexShader*>& VertexPrograms() {
    static auto* const programs = new std::vector<RenVertexShader*>;
    return *programs;
}

std::vector<RenPixelShader*>& PixelPrograms() {
    static auto* const programs = new std::vector<RenPixelShader*>;
    return *programs;
}

}  // namespace

// ---- Both kinds ---------------------------------------------------------------------------------

namespace {

// A program that cannot be had is said once per run (devices are made and reset many times),
// and a missing folder once for all its programs.
void SayMissingProgram(const std::string& path, const char* problem) {
    // Folders and file paths share this set; insert reports true just the first time a key is
    // seen.
    static std::set<std::string> said;
    const std::string resolved = plat::ResolvePath(path);
    const size_t slash = resolved.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : resolved.substr(0, slash);
    if (!plat::FolderExists(folder)) {
        if (said.insert(folder).second)
            std::fprintf(stderr,
                         "Shaders: the folder %s is missing; none of its programs is built\n",
                         folder.c_str());
        return;
    }
    if (said.insert(resolved).second)
        std::fprintf(stderr, "Shaders: %s %s; the program is not built\n", resolved.c_str(),
                     problem);
}

}  // namespace

// Only stores its arguments: Build and IsPixel are pure virtual at this point, so loading waits
// for the derived constructor's Enlist.
RenShaderProgram::RenShaderProgram(const std::string& name, const std::string& entryPoint, const std::string& profile,
                                   bool hlsl)
    : m_Name(ProgramName(name)), m_IsHLSL(hlsl), m_EntryPoint(entryPoint), m_Profile(profile) {}

RenShaderProgram::~RenShaderProgram() = default;

// The empty result for a refused name is what Load tests before it touches the file system.
std::string RenShaderProgram::GetPath() const {
    if (!IsProgramNameInside(m_Name)) return {};
    return (m_IsHLSL ? ShaderHlslFolderNode : ShaderAsmFolderNode).GetFullPath() + m_Name;
}

// The device object is replaced inside Build and only on success, so each early return here leaves
// the earlier object in place.
void RenShaderProgram::Load() {
    gfx::Device* device = ShaderProgramsDevice();
    const std::string path = GetPath();
    if (!device || path.empty()) return;
    // Every attempt of a ".hlsl" program leaves its own compile result, empty until it builds.
    if (m_IsHLSL) m_Compiled = std::make_unique<CompiledProgram>();
    FileManager& files = FileManager::Instance();
    if (!files.FileExists(path)) {
        SayMissingProgram(path, "is missing");
        return;
    }
    const std::unique_ptr<FileReader> file = files.OpenReader(path);
    if (file->Size() == 0) {
        SayMissingProgram(path, "is empty");
        return;
    }
    std::string text;
    // The view points into the reader's buffer; Expand writes a string of its own, so the build no
    // longer depends on the file.
    if (!Expand(ProgramFileText(file->Data(), file->Size()), text)) return;
    if (!m_IsHLSL) {
        if (Build(*device, {text, {}, {}, m_Name})) {
            m_BuiltProfile.clear();
            m_Constants.reset();
        }
        return;
    }
    if (IsPixel()) {
        // A pixel program embedded in the source is built from that text alone, without a table.
        const std::string_view embedded = EmbeddedProgramText(text, m_EntryPoint);
        // With no tag, or nothing between its braces, the ordinary ".hlsl" build below follows.
        if (!embedded.empty()) {
            // A null compile result marks the embedded case; a ".hlsl" build that failed has a
            // result whose code is empty.
            m_Compiled.reset();
            m_Constants.reset();
            // The embedded text is bare statements, so a main function is put round it.
            const std::string program = "void main() {\n" + std::string(embedded) + "\n}\n";
            if (Build(*device, {program, {}, {}, m_Name})) m_BuiltProfile.clear();
            return;
        }
    }
    // Filled apart from m_Constants, so that a parse or build that fails leaves the table of the
    // earlier build in use.
    auto table = std::make_shared<gfx::ConstantTable>();
    std::string error;
    if (!gfx::ParseConstantTable(text, IsPixel() ? gfx::ProgramStage::Pixel : gfx::ProgramStage::Vertex, *table,
                                 error)) {
        std::fprintf(stderr, "Shaders: %s: %s\n", plat::ResolvePath(GetPath()).c_str(),
                     error.c_str());
        return;
    }
    const std::string_view profile = ProgramProfile(text, m_EntryPoint, m_Profile);
    if (!Build(*device, {text, m_EntryPoint, profile, m_Name})) return;
    // The profile may be a view into text, so it has to be copied before text is moved away below.
    m_BuiltProfile = std::string(profile);
    m_Constants = table;
    // Built() reads a non-empty code as success, so this is filled only once Build has succeeded.
    m_Compiled->code = std::move(text);
    m_Compiled->constants = std::move(table);
}

// Text without "#include" is copied as it stands. The search is plain, so the word inside a
// comment also takes the longer way, which starts from m_Name as the including file.
bool RenShaderProgram::Expand(std::string_view text, std::string& out) const {
    if (text.find("#include") == std::string_view::npos) {
        out = std::string(text);
        return true;
    }
    IncludeInterface includes;
    std::string error;
    if (gfx::ExpandIncludes(text, m_Name, includes, out, error)) return true;
    std::fprintf(stderr, "Shaders: %s: %s\n", plat::ResolvePath(GetPath()).c_str(), error.c_str());
    return false;
}

// Afterwards GetConstant answers null and the setters write nothing until a Load brings a new
// table. The built profile keeps its last value.
void RenShaderProgram::ReleaseBuild() {
    m_Constants.reset();
    m_Compiled.reset();
}

namespace {
// Every constant setter goes through here and does nothing without a device or a table. Values are
// not kept, so a skipped write is not made up for later.
template <class Fn>
void WriteConstants(const std::shared_ptr<const gfx::ConstantTable>& table, Fn fn) {
    gfx::Device* device = ShaderProgramsDevice();
    if (device && table) fn(*device, *table);
}
}  // namespace

void RenShaderProgram::SetVector(const gfx::ProgramConstant* handle, const Vec4& value) const {
    WriteConstants(m_Constants, [&](gfx::Device& d, const gfx::ConstantTable& t) { t.SetVector(d, handle, value); });
}
void RenShaderProgram::SetVectorArray(const gfx::ProgramConstant* handle, const Vec4* values, uint32_t count) const {
    WriteConstants(m_Constants,
                   [&](gfx::Device& d, const gfx::ConstantTable& t) { t.SetVectorArray(d, handle, values, count); });
}
void RenShaderProgram::SetMatrix(const gfx::ProgramConstant* handle, const Matrix44& matrix) const {
    WriteConstants(m_Constants, [&](gfx::Device& d, const gfx::ConstantTable& t) { t.SetMatrix(d, handle, matrix); });
}
void RenShaderProgram::SetMatrixArray(const gfx::ProgramConstant* handle, const Matrix44* matrices,
                                      uint32_t count) const {
    WriteConstants(m_Constants,
                   [&](gfx::Device& d, const gfx::ConstantTable& t) { t.SetMatrixArray(d, handle, matrices, count); });
}
void RenShaderProgram::SetInt(const gfx::ProgramConstant* handle, int32_t value) const {
    WriteConstants(m_Constants, [&](gfx::Device& d, const gfx::ConstantTable& t) { t.SetInt(d, handle, value); });
}

// ---- Includes -----------------------------------------------------------------------------------

IncludeInterface::IncludeInterface() = default;
// Defined here because the header only forward-declares FileReader, and destroying the vector of
// owned readers needs the full type.
IncludeInterface::~IncludeInterface() = default;

// Joins the including file's folder and the name, then folds the dots. From "Post\Glow.hlsl",
// "..\Common\Lib.h" starts at "Post", drops it and gives "Common\Lib.h"; "..\..\Lib.h" finds
// nothing left to drop and gives an empty string.
std::string IncludeInterface::Resolve(std::string_view from, std::string_view name) {
    std::vector<std::string_view> parts;
    // Both calls append to the same parts, so the name carries on from the folder that the first
    // call left.
    auto split = [&](std::string_view text, bool dropLast) {
        std::vector<std::string_view> pieces;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of("\\/", start);
            if (end == std::string_view::npos) end = text.size();
            pieces.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        // The including file's own name goes; only its folder counts.
        if (dropLast && !pieces.empty()) pieces.pop_back();
        for (std::string_view piece : pieces) {
            if (piece.empty() || piece == ".") continue;
            if (piece == "..") {
                // Climbing out is refused at the step where it happens, even if later parts would
                // lead back in.
                if (parts.empty()) return false;
                parts.pop_back();
            } else {
                parts.push_back(piece);
            }
        }
        return true;
    };
    // An absolute name would leave the programs folder.
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos)
        return {};
    // Parts can end up empty without climbing out, as with the name "." from a file at the top;
    // that names a folder and no file.
    if (!split(from, true) || !split(name, false) || parts.empty()) return {};
    std::string out;
    for (std::string_view part : parts) {
        // Whichever separator came in, backslashes go out: "a/b.h" becomes "a\b.h".
        if (!out.empty()) out += '\\';
        out += part;
    }
    return out;
}

// Returns 0 when the file is found and 1 when not, with the outputs then untouched. The resolved
// name is relative to the programs folder, the form Resolve expects as "from" for an include
// nested in this file.
int IncludeInterface::Open(std::string_view from, std::string_view name, std::string& resolved, const char*& data,
                           size_t& size) {
    const std::string relative = Resolve(from, name);
    if (relative.empty()) return 1;
    const std::string path = ShaderHlslFolderNode.GetFullPath() + relative;
    FileManager& files = FileManager::Instance();
    if (!files.FileExists(path)) return 1;
    // The reader must stay alive while data is in use. Growth of the vector moves the owning
    // pointers and not the readers, so data handed out earlier stays valid.
    m_Open.push_back(files.OpenReader(path));
    resolved = relative;
    data = reinterpret_cast<const char*>(m_Open.back()->Data());
    size = m_Open.back()->Size();
    return 0;
}

// The data address is the key to the reader; one that matches no open file changes nothing and
// returns 1.
int IncludeInterface::Close(const char* data) {
    for (auto it = m_Open.begin(); it != m_Open.end(); ++it)
        if (reinterpret_cast<const char*>((*it)->Data()) == data) {
            m_Open.erase(it);
            return 0;
        }
    return 1;
}

// ---- Vertex programs ----------------------------------------------------------------------------

RenVertexShader::RenVertexShader(const std::string& name) : RenShaderProgram(name, {}, {}, false) { Enlist(); }

RenVertexShader::RenVertexShader(const std::string& name, const std::string& entryPoint, const std::string& profile)
    : RenShaderProgram(name, entryPoint, profile, true) {
    Enlist();
}

// Runs in the derived constructor, where the virtual calls in Load reach this class. The program
// joins the list even when nothing was built, so that ReloadAll can try it again.
void RenVertexShader::Enlist() {
    Load();
    VertexPrograms().push_back(this);
}

RenVertexShader::~RenVertexShader() {
    InvalidateDeviceObjects();
    std::erase(VertexPrograms(), this);
}

// The object is made in a local reference first, so a refusal leaves m_Program alone. The second
// test covers a success code that comes without an object.
bool RenVertexShader::Build(gfx::Device& device, const gfx::ProgramSource& source) {
    gfx::Ref<gfx::VertexShader> made;
    if (device.CreateVertexShader(source, made) != gfx::kOk || !made) return false;
    m_Program = made;
    return true;
}

void RenVertexShader::InvalidateDeviceObjects() {
    // The device then holds no vertex program: whichever was current is no longer.
    if (gfx::Device* device = ShaderProgramsDevice()) device->SetVertexShader(nullptr);
    g_CurrentVertex = nullptr;
    m_Program = nullptr;
    ReleaseBuild();
}

// A program without a device object becomes current too, with null sent to the device.
void RenVertexShader::SetCached(RenVertexShader* program) {
    if (program == g_CurrentVertex) return;
    g_CurrentVertex = program;
    if (gfx::Device* device = ShaderProgramsDevice()) device->SetVertexShader(program ? program->GetProgram() : nullptr);
}

RenVertexShader* RenVertexShader::Current() { return g_CurrentVertex; }
// Makes no device call. Setting the same program again afterwards reaches the device, where it
// would otherwise be skipped.
void RenVertexShader::ForgetCurrent() { g_CurrentVertex = nullptr; }
const std::vector<RenVertexShader*>& RenVertexShader::All() { return VertexPrograms(); }

// Walks a copy, so a change to the list during a Load cannot upset the loop.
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
    if (gfx::Device* device = ShaderProgramsDevice()) device->SetPixelShader(nullptr);
    g_CurrentPixel = nullptr;
    InvalidateDeviceObjects();
    // Removes this entry and keeps the others in order, which All relies on to give the oldest
    // first.
    std::erase(PixelPrograms(), this);
}

bool RenPixelShader::Build(gfx::Device& device, const gfx::ProgramSource& source) {
    gfx::Ref<gfx::PixelShader> made;
    if (device.CreatePixelShader(source, made) != gfx::kOk || !made) return false;
    m_Program = made;
    return true;
}

void RenPixelShader::InvalidateDeviceObjects() {
    m_Program = nullptr;
    ReleaseBuild();
}

void RenPixelShader::Set() { SetPixelShaderCached(this); }

// Setting A, A, then B makes two device calls: the second A matches the record and returns early.
void SetPixelShaderCached(RenPixelShader* program) {
    if (program == g_CurrentPixel) return;
    g_CurrentPixel = program;
    if (gfx::Device* device = ShaderProgramsDevice()) device->SetPixelShader(program ? program->GetProgram() : nullptr);
}

RenPixelShader* RenPixelShader::Current() { return g_CurrentPixel; }
void RenPixelShader::ForgetCurrent() { g_CurrentPixel = nullptr; }
const std::vector<RenPixelShader*>& RenPixelShader::All() { return PixelPrograms(); }

// Each Load stands alone: one that fails does not stop the rest, and no result is reported to the
// caller.
void RenPixelShader::ReloadAll() {
    for (RenPixelShader* program : std::vector<RenPixelShader*>(PixelPrograms())) program->Load();
}

// ---- Frame --------------------------------------------------------------------------------------

namespace {
// Null until a hook is installed, so it is tested before the call.
void (*g_EndCurrentShader)() = nullptr;
}  // namespace

// One hook is held: a later call replaces it, and null removes it.
void SetEndCurrentShader(void (*end)()) { g_EndCurrentShader = end; }

// The hook runs first because ending a shader may itself set programs; forgetting before it would
// leave those recorded as current.
void ReleaseRenderGlobals() {
    if (g_EndCurrentShader) g_EndCurrentShader();
    RenVertexShader::ForgetCurrent();
    RenPixelShader::ForgetCurrent();
}
