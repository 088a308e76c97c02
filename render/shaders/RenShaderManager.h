// The registry of shaders that several models share by name (the stencil shadow shaders among
// them): a model asks for one by its name and falls back to its own when none is registered.
// Registering does not give ownership; a shader that dies must leave the registry first.
#pragma once

#include <map>
#include <string>

class RenShader;

class RenShaderManager {
public:
    static RenShaderManager& Instance();

    // Files the shader under its name, replacing one filed there before.
    void Register(RenShader* shader);
    // Takes the shader out when it is the one filed under its name.
    void Unregister(RenShader* shader);
    // The shader filed under the name, or null.
    RenShader* FindByClass(const std::string& name) const;
    size_t GetCount() const { return m_Shaders.size(); }

private:
    std::map<std::string, RenShader*> m_Shaders;
};
