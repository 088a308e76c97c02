// The registry of every live shader, newest first. Each shader enters it when made and leaves it
// when it goes; models share one shader per name through FindByClass (the stencil shadow shaders
// "Shadow" and "Shadow_Blended", the raw-geometry shaders). Registering does not give ownership.
#pragma once

#include <cstddef>
#include <list>
#include <string>

class RenShader;

class RenShaderManager {
public:
    static RenShaderManager& Instance();

    // Called by the shader's constructors and destructor.
    void Register(RenShader* shader);
    void Unregister(RenShader* shader);
    // The newest shader of that name, or null.
    RenShader* FindByClass(const std::string& name) const;
    size_t GetCount() const { return m_Shaders.size(); }
    // Deletes every registered shader, newest first (each leaves the list as it goes).
    void DestroyAll();

private:
    std::list<RenShader*> m_Shaders;
};
