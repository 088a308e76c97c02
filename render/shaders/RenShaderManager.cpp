#include "render/shaders/RenShaderManager.h"

#include "render/shaders/RenShader.h"

RenShaderManager& RenShaderManager::Instance() {
    static RenShaderManager manager;
    return manager;
}

void RenShaderManager::Register(RenShader* shader) {
    if (shader) m_Shaders[shader->GetName().GetText()] = shader;
}

void RenShaderManager::Unregister(RenShader* shader) {
    if (!shader) return;
    auto it = m_Shaders.find(shader->GetName().GetText());
    if (it != m_Shaders.end() && it->second == shader) m_Shaders.erase(it);
}

RenShader* RenShaderManager::FindByClass(const std::string& name) const {
    auto it = m_Shaders.find(name);
    return it == m_Shaders.end() ? nullptr : it->second;
}
