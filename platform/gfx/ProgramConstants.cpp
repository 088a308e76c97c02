/*
 * Reads constant declarations out of a program's comment lines, writes values to the registers
 * they name, and expands #include lines in program text. Both text passes run on ForEachLine,
 * whose callback cannot stop the walk, so each keeps an `ok` flag and ignores the lines after the
 * first error. Each builds its result aside and hands it over only when the whole text succeeded.
 * The setters lay their values out as rows of four floats and end in Write, which cuts them to the
 * declared size and picks the stage.
 */
#include "platform/gfx/ProgramConstants.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/gfx/Gfx.h"

namespace gfx {

namespace {

// The casts matter: std::isspace is undefined for a negative char, which bytes above 127 can be. A
// carriage return counts as space, so lines ending in CR LF parse alike.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The next word of s (spaces apart), taken off s.
std::string_view Word(std::string_view& s) {
    // Once s is used up the word comes back empty, and IsName and Number refuse an empty text, so
    // a missing field needs no check of its own.
    s = Trim(s);
    size_t end = 0;
    while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end]))) ++end;
    const std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

bool Number(std::string_view text, uint32_t& out) {
    // Six digits at most keep the value far inside 32 bits. The whole text must be used, so "12x"
    // fails, as does a sign.
    if (text.empty() || text.size() > 6) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool IsName(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Calls fn with each line, without its newline, and a number counted from 1. A newline at the end
// adds no empty line: "a\nb\n" gives two calls.
template <class Fn>
void ForEachLine(std::string_view text, Fn fn) {
    uint32_t number = 1;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        fn(line, number++);
        // Without this stop the last line would repeat for ever: npos + 1 wraps to 0 and nothing
        // would be removed.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

// The pointer leads into the table's own vector, so it holds only while the table stays alive and
// unchanged. Null means the program has no such constant, and the setters accept that as nothing
// to do.
const ProgramConstant* ConstantTable::Find(std::string_view name) const {
    for (const ProgramConstant& c : constants)
        if (c.name == name) return &c;
    return nullptr;
}

Result ConstantTable::Write(Device& device, const ProgramConstant* handle, const float* data,
                            uint32_t registers) const {
    if (!handle || registers == 0) return kOk;
    // Never writes past the constant's own registers, so a caller with too much data cannot spill
    // into the constant behind it. The data must hold four floats for each register written.
    registers = std::min(registers, handle->count);
    return stage == ProgramStage::Vertex ? device.SetVertexShaderConstantF(handle->reg, data, registers)
                                         : device.SetPixelShaderConstantF(handle->reg, data, registers);
}

Result ConstantTable::SetVector(Device& device, const ProgramConstant* handle, const Vec4& value) const {
    const float v[4] = {value.x, value.y, value.z, value.w};
    return Write(device, handle, v, 1);
}

Result ConstantTable::SetVectorArray(Device& device, const ProgramConstant* handle, const Vec4* values,
                                     uint32_t count) const {
    if (!handle || !values) return kOk;
    // A constant never passes its stage's last register, so one stack buffer holds any write.
    count = std::min({count, handle->count, kMaxVertexConstants});
    float data[kMaxVertexConstants * 4];
    for (uint32_t i = 0; i < count; ++i) {
        data[i * 4 + 0] = values[i].x;
        data[i * 4 + 1] = values[i].y;
        data[i * 4 + 2] = values[i].z;
        data[i * 4 + 3] = values[i].w;
    }
    return Write(device, handle, data, count);
}

// Each register receives a column of the matrix, so the matrices go out transposed. The register
// count is worked out in 64 bits, as count * 4 could wrap in 32.
Result ConstantTable::SetMatrixArray(Device& device, const ProgramConstant* handle, const Matrix44* matrices,
                                     uint32_t count) const {
    if (!handle || !matrices) return kOk;
    // Whole matrices while they fit, then the rows of the last one that fit.
    const auto registers = static_cast<uint32_t>(
        std::min<uint64_t>({uint64_t(count) * 4, handle->count, kMaxVertexConstants}));
    float data[kMaxVertexConstants * 4];
    // A bone palette is written at every draw: whole matrices by a fixed transpose the compiler
    // unrolls, then the rows that fit of a cut last one.
    const uint32_t whole = registers / 4;
    for (uint32_t i = 0; i < whole; ++i) {
        const Matrix44& m = matrices[i];
        float* out = data + i * 16;
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t k = 0; k < 4; ++k) out[r * 4 + k] = m.m[k][r];
    }
    // Two matrices for a constant of 7 registers give one whole matrix, and this loop adds
    // registers 4 to 6 from the second; its last column is dropped.
    for (uint32_t r = whole * 4; r < registers; ++r)
        for (uint32_t k = 0; k < 4; ++k) data[r * 4 + k] = matrices[r / 4].m[k][r % 4];
    return Write(device, handle, data, registers);
}

Result ConstantTable::SetMatrix(Device& device, const ProgramConstant* handle, const Matrix44& matrix) const {
    return SetMatrixArray(device, handle, &matrix, 1);
}

Result ConstantTable::SetInt(Device& device, const ProgramConstant* handle, int32_t value) const {
    // The registers hold floats, so the integer travels in x; beyond 16777216 in size not every
    // integer survives the conversion exactly.
    const float v[4] = {static_cast<float>(value), 0.0f, 0.0f, 0.0f};
    return Write(device, handle, v, 1);
}

// Lines that are not constant comments are passed over, so the full program text can be given. On
// failure `out` keeps its old contents and `error` names the first bad line.
bool ParseConstantTable(std::string_view text, ProgramStage stage, ConstantTable& out, std::string& error) {
    ConstantTable table;
    table.stage = stage;
    const uint32_t limit = stage == ProgramStage::Vertex ? kMaxVertexConstants : kMaxPixelConstants;
    const std::string_view ownPrefix = stage == ProgramStage::Vertex ? "vc" : "pc";
    bool ok = true;
    ForEachLine(text, [&](std::string_view line, uint32_t number) {
        if (!ok) return;
        std::string_view rest = Trim(line);
        if (!rest.starts_with("//")) return;
        rest.remove_prefix(2);
        if (Word(rest) != "constant") return;
        const std::string_view name = Word(rest);
        const std::string_view reg = Word(rest);
        const std::string_view size = Word(rest);
        uint32_t first = 0, count = 0;
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            ok = false;
        };
        // "// constant Bones vc10 30" gives register 10 and size 30. Words after the size are
        // refused, and the length test demands at least one digit after the prefix.
        if (!IsName(name) || reg.size() < 3 || (reg.substr(0, 2) != "vc" && reg.substr(0, 2) != "pc") ||
            !Number(reg.substr(2), first) || !Number(size, count) || count == 0 || !Trim(rest).empty())
            return fail("a constant line reads \"// constant <Name> vc<register> <size>\" (or pc)");
        // The other stage's constants are skipped only after their form was checked, so one text
        // can declare both, and a malformed line fails in either stage.
        if (reg.substr(0, 2) != ownPrefix) return;
        // Subtracting avoids the overflow first + count could have, and the first test keeps the
        // subtraction from wrapping. With a limit of 32, register 30 has room for 2.
        if (first >= limit || count > limit - first)
            return fail("constant " + std::string(name) + " passes c" + std::to_string(limit - 1));
        if (table.Find(name)) return fail("constant " + std::string(name) + " is declared twice");
        table.constants.push_back({std::string(name), first, count});
    });
    if (ok) out = std::move(table);
    return ok;
}

namespace {

struct Expansion {
    IncludeHandler& includes;
    std::vector<std::string> stack;  // the files being included, outermost first
    std::string error;
};

// Copies the text line by line and calls itself for each include. It does not evaluate
// conditionals, so an include inside an inactive #if is opened as well; other # lines pass through
// unchanged.
bool Expand(Expansion& e, std::string_view text, std::string& out) {
    // A copy, because pushing onto the stack below may move its strings while this name is still
    // needed for later lines and errors.
    const std::string from = e.stack.back();
    bool ok = true;
    ForEachLine(text, [&](std::string_view line, uint32_t number) {
        if (!ok) return;
        std::string_view rest = Trim(line);
        if (rest.starts_with("#")) {
            rest = Trim(rest.substr(1));
            if (rest.starts_with("include")) {
                rest = Trim(rest.substr(7));
                const size_t close = rest.size() >= 2 && rest.front() == '"' ? rest.find('"', 1) : std::string_view::npos;
                const auto fail = [&](const std::string& why) {
                    e.error = from + " line " + std::to_string(number) + ": " + why;
                    ok = false;
                };
                // Only the quoted form is taken, and nothing but spaces may follow it; even a
                // comment after the closing quote is an error.
                if (close == std::string_view::npos || !Trim(rest.substr(close + 1)).empty())
                    return fail("an include line reads #include \"<file>\"");
                const std::string_view name = rest.substr(1, close - 1);
                // The outermost file is on the stack too, so a limit of 2 allows a file inside a
                // file below it and refuses a third level.
                if (e.stack.size() > size_t(kMaxIncludeDepth))
                    return fail("includes nest deeper than " + std::to_string(kMaxIncludeDepth));
                std::string resolved;
                const char* data = nullptr;
                size_t size = 0;
                if (e.includes.Open(from, name, resolved, data, size) != 0)
                    return fail("cannot include \"" + std::string(name) + "\"");
                // Compares resolved names against the open files only, so including a file twice
                // side by side is allowed and only a cycle fails. The opened data must be closed
                // on this way out too.
                if (std::find(e.stack.begin(), e.stack.end(), resolved) != e.stack.end()) {
                    e.includes.Close(data);
                    return fail("\"" + std::string(name) + "\" includes itself");
                }
                e.stack.push_back(resolved);
                std::string_view included(data, size);
                // The text ends at its first NUL if it has one; otherwise npos keeps it whole.
                included = included.substr(0, included.find('\0'));
                out += "#line 1\n";
                // The included text is a view of the handler's data, so Close has to wait until
                // this returns. The pop and the Close run on failure as well.
                ok = Expand(e, included, out);
                e.stack.pop_back();
                e.includes.Close(data);
                out += "\n#line " + std::to_string(number + 1) + "\n";
                return;
            }
        }
        out += line;
        out += '\n';
    });
    return ok;
}

}  // namespace

bool ExpandIncludes(std::string_view text, std::string_view fileName, IncludeHandler& includes, std::string& out,
                    std::string& error) {
    Expansion e{includes, {std::string(fileName)}, {}};
    std::string result;
    result.reserve(text.size());
    // The caller's `out` is replaced only after the whole expansion succeeded, so a failed include
    // leaves no half-expanded text behind.
    if (!Expand(e, text, result)) {
        error = e.error;
        return false;
    }
    out = std::move(result);
    return true;
}

}  // namespace gfx
