// ResourceShader: the base of the shader resources, the named, data-driven form of one material
// shader. Each resource owns at most one RenShader of its kind and deletes it with itself; the
// kinds make it (CreateRenderShader), fill it from their properties and give it its textures
// (LoadTextures). The base shows the shader's two render modes as the properties
// "Type Render Mode" and "Instance Render Mode", which scripts may give but which are never
// written out.
//
// Its second interface, Serializable, is the resource's record inside compiled model files; the
// base part reads and writes no bytes, and the kinds call it first.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/Serializable.h"
#include "resources/ResourceObject.h"
#include "resources/ResourcePtr.h"

class RenShader;

class ResourceShader : public ResourceObject, public Serializable {
public:
    // No shader yet; the flags as every resource starts.
    ResourceShader();
    // Owns the shader; counts as read and loaded from now on, and is not preloaded.
    explicit ResourceShader(RenShader* shader);
    ~ResourceShader() override;  // deletes the shader

    // "Type Render Mode" and "Instance Render Mode", both "Normal", neither written as text.
    void DeclareVariables() override;
    // With a shader: the instance render mode to the shader; a changed type render mode to the
    // shader's class, after which every other resource already read rewrites its variables so
    // that all of them show the new mode.
    void ReadVariables() override;
    // With a shader: its two render modes to the properties.
    void WriteVariables() override;

    // The shader lives from construction or creation to destruction: nothing to load.
    void Load() override {}
    void Unload() override {}

    // Makes the kind's shader when the resource holds none (blended: for vertex-blended meshes).
    virtual void CreateRenderShader(bool blended) = 0;
    // Gives the shader the textures the kind's texture properties name.
    virtual void LoadTextures() = 0;

    // Sets the read and loaded marks and clears the preload mark; reads nothing.
    bool Read(FileReader& reader) override;
    // Writes nothing.
    bool Write(FileWriter& writer) override;

    RenShader* GetShader() const { return m_Shader; }
    // A model that draws with this shader was loaded. The first use loads the textures; nothing
    // lowers the count, so they stay loaded with the resource.
    void AddModelUse();
    int32_t GetModelUseCount() const { return m_ModelUseCount; }

protected:
    // The record part of the kinds: the resource's flags as Read sets them, then `fresh` (a new,
    // empty shader of the kind) filled by its own Read. A record that fails deletes `fresh` and
    // keeps the shader the resource had; otherwise `fresh` replaces it.
    bool ReadShaderRecord(RenShader* fresh, FileReader& reader);
    // The two render modes as DeclareVariables adds them, showing `from`'s modes (both
    // "Normal" without it): a declaration that shows the shader's values need not write them.
    void DeclareRenderModes(PQVariableSet* set, const RenShader* from);

    RenShader* m_Shader = nullptr;  // owned

private:
    int32_t m_ModelUseCount = 0;
};

// A model's render materials: shader resources by material name, each held by one reference.
using ResourceShaderMap = std::map<std::string, ResourcePtr<ResourceShader>>;
