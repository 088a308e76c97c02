// Vertex and pixel programs loaded by file name from the programs folder ("Shaders" under the
// data root), through the file system, so that they may come from packs or loose files. A program
// is built from the file's text (the contract of platform/gfx/ProgramContract.h): a ".vsh" or
// ".psh" file is one program; a ".hlsl" file is built for an entry point and a profile, which the
// source may name itself next to the entry point. A pixel program of a ".hlsl" file may instead be
// embedded in it under the tag "PQASM(<entry point>)", as the statements of a program's main
// function between braces.
//
// A program that cannot be built keeps the object it had (none, the first time), and its users
// test for one; a missing file is silent, a text that does not build is logged with the file's
// name. Programs are built when made and again after every reset.
//
// A program's `#include "..."` lines are expanded through an IncludeInterface, which finds files
// beside the including one and never outside the programs folder. A ".hlsl" program also gets its
// constant table from the source's constant lines (platform/gfx/ProgramConstants.h), so that the
// renderer writes named constants; the table belongs to the program's last successful build, and
// the compile result records the last attempt.
//
// Each class lists its live programs and remembers the program current on the device, so that a
// program is made current only when it is not already; ReleaseRenderGlobals forgets both, so that
// the next Set reaches the device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/ProgramConstants.h"
#include "render/device/RenResource.h"

class FileReader;

// Finds the files a program includes: a name is taken relative to the including file's folder
// inside the programs folder ("Shaders" under the data root); a name that climbs out of that
// folder is not found. Keeps every file it opened until Close or its own end.
class IncludeInterface : public gfx::IncludeHandler {
public:
    IncludeInterface();
    ~IncludeInterface() override;
    int Open(std::string_view from, std::string_view name, std::string& resolved, const char*& data,
             size_t& size) override;
    int Close(const char* data) override;
    size_t GetOpenCount() const { return m_Open.size(); }
    // The include's name relative to the programs folder, or empty when it leaves that folder.
    static std::string Resolve(std::string_view from, std::string_view name);

private:
    std::vector<std::unique_ptr<FileReader>> m_Open;
};

// The outcome of a program's last build attempt: the text it was built from (empty when it did
// not build) and the constant table that text declares.
struct CompiledProgram {
    std::string code;
    std::shared_ptr<const gfx::ConstantTable> constants;
    bool Built() const { return !code.empty(); }
};

class RenShaderProgram : public RenResource {
public:
    ~RenShaderProgram() override;

    // The name relative to the programs folder, without leading backslashes.
    const std::string& GetName() const { return m_Name; }
    bool IsHLSL() const { return m_IsHLSL; }
    const std::string& GetEntryPoint() const { return m_EntryPoint; }
    const std::string& GetProfile() const { return m_Profile; }
    // The profile the program was last built with (the source's own, or the caller's).
    const std::string& GetBuiltProfile() const { return m_BuiltProfile; }
    // The program file's path, empty for a name that climbs out of the programs folder.
    std::string GetPath() const;

    // Builds the program from its file; a program that does not build keeps its earlier object
    // and constant table.
    void Load();
    // The constants of the program's object: null for a program without a table (not ".hlsl",
    // an embedded pixel program, or not built).
    const gfx::ConstantTable* GetConstantTable() const { return m_Constants.get(); }
    // The last build attempt of a ".hlsl" program, null before one or after an invalidation.
    const CompiledProgram* GetCompileResult() const { return m_Compiled.get(); }
    // A named constant's handle, null when the program has no such constant.
    const gfx::ProgramConstant* GetConstant(std::string_view name) const {
        return m_Constants ? m_Constants->Find(name) : nullptr;
    }
    // Writes through the program's table; a null handle writes nothing.
    void SetVector(const gfx::ProgramConstant* handle, const Vec4& value) const;
    void SetVectorArray(const gfx::ProgramConstant* handle, const Vec4* values, uint32_t count) const;
    void SetMatrix(const gfx::ProgramConstant* handle, const Matrix44& matrix) const;
    void SetMatrixArray(const gfx::ProgramConstant* handle, const Matrix44* matrices, uint32_t count) const;
    void SetInt(const gfx::ProgramConstant* handle, int32_t value) const;
    // Built again after every reset, given back before it.
    void RestoreDeviceObjects() override { Load(); }

protected:
    RenShaderProgram(const std::string& name, const std::string& entryPoint, const std::string& profile, bool hlsl);
    // Builds the device object from the source; false (keeping the old one) when it does not build.
    virtual bool Build(gfx::Device& device, const gfx::ProgramSource& source) = 0;
    virtual bool IsPixel() const = 0;
    // Gives back the table and the compile result with the object.
    void ReleaseBuild();

private:
    // The text of the file with its includes expanded; false (logged) when an include fails.
    bool Expand(std::string_view text, std::string& out) const;

    std::shared_ptr<const gfx::ConstantTable> m_Constants;
    std::unique_ptr<CompiledProgram> m_Compiled;
    std::string m_Name;
    bool m_IsHLSL;
    std::string m_EntryPoint;
    std::string m_Profile;
    std::string m_BuiltProfile;
};

class RenVertexShader : public RenShaderProgram {
public:
    // A ".vsh" program.
    explicit RenVertexShader(const std::string& name);
    // A program of a ".hlsl" file, for the entry point and (unless the source names one) profile.
    RenVertexShader(const std::string& name, const std::string& entryPoint, const std::string& profile);
    // Makes no program current on the device and forgets being the current one.
    ~RenVertexShader() override;

    gfx::VertexShader* GetProgram() const { return m_Program.Get(); }
    // Makes the program current (see SetVertexShaderCached).
    void Set() { SetCached(this); }
    // Makes the program (null: none) current on the device unless it is the current one.
    static void SetCached(RenVertexShader* program);
    static RenVertexShader* Current();
    static void ForgetCurrent();
    // The live programs, oldest first.
    static const std::vector<RenVertexShader*>& All();
    // Builds every live program again from its file.
    static void ReloadAll();

    // Makes no vertex program current, then gives the object back.
    void InvalidateDeviceObjects() override;

private:
    bool Build(gfx::Device& device, const gfx::ProgramSource& source) override;
    bool IsPixel() const override { return false; }
    void Enlist();
    gfx::Ref<gfx::VertexShader> m_Program;
};

class RenPixelShader : public RenShaderProgram {
public:
    explicit RenPixelShader(const std::string& name);
    RenPixelShader(const std::string& name, const std::string& entryPoint, const std::string& profile);
    ~RenPixelShader() override;

    gfx::PixelShader* GetProgram() const { return m_Program.Get(); }
    void Set();
    static RenPixelShader* Current();
    static void ForgetCurrent();
    static const std::vector<RenPixelShader*>& All();
    static void ReloadAll();

    void InvalidateDeviceObjects() override;

private:
    friend void SetPixelShaderCached(RenPixelShader* program);
    bool Build(gfx::Device& device, const gfx::ProgramSource& source) override;
    bool IsPixel() const override { return true; }
    void Enlist();
    gfx::Ref<gfx::PixelShader> m_Program;
};

// Makes the pixel program (null: none) current on the device unless it is the current one.
void SetPixelShaderCached(RenPixelShader* program);
inline void SetVertexShaderCached(RenVertexShader* program) { RenVertexShader::SetCached(program); }

// Ends the material shader current on the device (when one is), then forgets the current vertex
// and pixel programs without a device call, so that the next draw makes them current again. The
// session calls it at the start of every frame's scene, the passes after each light pass, the
// post-processing before it draws without shaders.
void ReleaseRenderGlobals();
// What ends the current material shader: the material shaders' library sets it when its first
// shader is made (the shaders stand above the device).
void SetEndCurrentShader(void (*end)());
