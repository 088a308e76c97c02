// Named constants and included files of program text (ProgramContract.h).
//
// A program names the constant registers it reads on lines of one fixed form, which the loader
// turns into the program's constant table:
//
//   // constant <Name> vc<register> <size>      a vertex constant of <size> registers
//   // constant <Name> pc<register> <size>      a pixel constant
//
// The program itself reads vc[<register>] (or pc[...]) as the prelude declares them; the table
// lets the renderer write the registers by name. Vertex registers end at c255, pixel registers at
// c31: a constant that passes its stage's last register makes the program fail to build. Lines of
// the other stage's kind are not the program's (a ".hlsl" file holds both stages).
//
// A line `#include "<file>"` stands for the text of that file, found beside the including file
// through an IncludeHandler; an included file may include others, eight deep at most, never one
// that is already being included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/ProgramContract.h"
#include "platform/math/MathTypes.h"

namespace gfx {

class Device;

struct ProgramConstant {
    std::string name;
    uint32_t reg = 0;    // first register
    uint32_t count = 0;  // registers declared
};

// A program's named constants. A handle is a pointer into the table, null for a name the table
// lacks; every write through a null handle does nothing. Writes never pass the declared size: an
// array longer than the constant is cut to it.
class ConstantTable {
public:
    ProgramStage stage = ProgramStage::Vertex;
    std::vector<ProgramConstant> constants;

    const ProgramConstant* Find(std::string_view name) const;

    // One register: the four floats.
    Result SetVector(Device& device, const ProgramConstant* handle, const Vec4& value) const;
    // `count` registers, one vector each.
    Result SetVectorArray(Device& device, const ProgramConstant* handle, const Vec4* values, uint32_t count) const;
    // A matrix as the programs read it: transposed, its columns in four registers (fewer when
    // the constant is declared smaller).
    Result SetMatrix(Device& device, const ProgramConstant* handle, const Matrix44& matrix) const;
    Result SetMatrixArray(Device& device, const ProgramConstant* handle, const Matrix44* matrices,
                          uint32_t count) const;
    // An integer as (value, 0, 0, 0).
    Result SetInt(Device& device, const ProgramConstant* handle, int32_t value) const;

private:
    Result Write(Device& device, const ProgramConstant* handle, const float* data, uint32_t registers) const;
};

// The table the lines of the stage declare. False (error names the line) for a malformed line,
// a register range past the stage's last register, or a name declared twice.
bool ParseConstantTable(std::string_view text, ProgramStage stage, ConstantTable& out, std::string& error);

// What finds included files. Open answers 0 and the file's text, which stays valid until Close
// of that text's data pointer; 1 when there is no such file. Close answers 0, or 1 for a pointer
// it did not give.
class IncludeHandler {
public:
    virtual ~IncludeHandler() = default;
    // `from` is the including file's name as the handler resolved it (the program file's own name
    // for its lines), `name` the text between the quotes; `resolved` names the file found.
    virtual int Open(std::string_view from, std::string_view name, std::string& resolved, const char*& data,
                     size_t& size) = 0;
    virtual int Close(const char* data) = 0;
};

inline constexpr int kMaxIncludeDepth = 8;

// The text with every include line replaced by the included file's text (each surrounded by
// #line directives so that messages keep their line numbers). False with error for an include
// that cannot be opened, a cycle, or nesting past kMaxIncludeDepth. Every opened file is closed
// before it returns.
bool ExpandIncludes(std::string_view text, std::string_view fileName, IncludeHandler& includes, std::string& out,
                    std::string& error);

}  // namespace gfx
