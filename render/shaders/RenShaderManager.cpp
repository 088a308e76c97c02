/*
 * Keeps a list of shader pointers and stores in each shader its own list position, so that leaving
 * takes no search however many are registered.
 */
#include "render/shaders/RenShaderManager.h"

#include "render/shaders/RenShader.h"

RenShaderManager& RenShaderManager::Instance() {
    static RenShaderManager manager;
    return manager;
}

void RenShaderManager::Register(RenShader* shader) {
    if (!shader || shader->m_Registered) return;
    m_Shaders.push_front(shader);
    shader->m_RegistryPosition = m_Shaders.begin();
    shader->m_Registered = true;
}

void RenShaderManager::Unregister(RenShader* shader) {
    if (!shader || !shader->m_Registered) return;
    m_Shaders.erase(shader->m_RegistryPosition);
    shader->m_Registered = false;
}

RenShader* RenShaderManager::FindByClass(const std::string& name) const {
    for (RenShader* shader : m_Shaders)
        if (shader->GetName().GetText() == name) return shader;
    return nullptr;
}

// Reads the front afresh on every turn, because each delete takes its shader out of the list; an
// iterator held across the delete would dangle.
void RenShaderManager::DestroyAll() {
    while (!m_Shaders.empty()) delete m_Shaders.front();
}
