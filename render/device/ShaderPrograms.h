// Vertex and pixel programs loaded by file name from the programs folder ("Shaders" under the
// data root), through the file system, so that they may come from packs or loose files. A program
// is built from the file's text (the contract of platform/gfx/ProgramContract.h): a ".vsh" or
// ".psh" file is one program; a ".hlsl" file is built for an entry point and a profile, which the
// source may name itself next to the entry point. A pixel program of a ".hlsl" file may instead be
// embedded in it under the tag "PQASM(<entry point>)", as the statements of a program's main
// function between braces.
//
// A program that cannot be built is not reported: it keeps the object it had (none, the first
// time), and its users test for one. Programs are built when made and again after every reset.
//
// Each class lists its live programs and remembers the program current on the device, so that a
// program is made current only when it is not already; ReleaseRenderGlobals forgets both, so that
// the next Set reaches the device.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "render/device/RenResource.h"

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

    // Builds the program from its file; a program that does not build keeps its earlier object.
    void Load();
    // Built again after every reset, given back before it.
    void RestoreDeviceObjects() override { Load(); }

protected:
    RenShaderProgram(const std::string& name, const std::string& entryPoint, const std::string& profile, bool hlsl);
    // Builds the device object from the source; false (keeping the old one) when it does not build.
    virtual bool Build(gfx::Device& device, const gfx::ProgramSource& source) = 0;
    virtual bool IsPixel() const = 0;

private:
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
