#include "render/shaders/RenShaderParams.h"

#include <unordered_set>

#include "render/shaders/RenShader.h"

namespace {

// Every live block, so that a dying shader can be taken out of the instances' maps.
std::unordered_set<RenShaderParams*>& LiveBlocks() {
    static std::unordered_set<RenShaderParams*>* blocks = new std::unordered_set<RenShaderParams*>;
    return *blocks;
}

}  // namespace

RenShaderParams::RenShaderParams(RenShader* shader, RenShaderParamsHolder* instance) : m_Shader(shader) {
    LiveBlocks().insert(this);
    if (instance) AttachTo(instance);
}

void RenShaderParams::SendExchanged(RenShader& shader) { shader.BindMaterial(); }

RenShaderParams::RenShaderParams(const RenShaderParams& other) : m_Shader(other.m_Shader) { LiveBlocks().insert(this); }

RenShaderParams::~RenShaderParams() {
    AttachTo(nullptr);
    LiveBlocks().erase(this);
}

void RenShaderParams::ForgetShader(RenShader* shader) {
    if (!shader) return;
    for (RenShaderParams* block : LiveBlocks()) {
        if (block->m_Shader != shader) continue;
        block->AttachTo(nullptr);
        block->m_Shader = nullptr;
        block->Forget();
    }
}

void RenShaderParams::ForgetHolder(RenShaderParamsHolder* instance) {
    if (!instance) return;
    for (RenShaderParams* block : LiveBlocks())
        if (block->m_Instance == instance) block->m_Instance = nullptr;
}

bool RenShaderParams::SetResource(RenShader* shader) {
    if (shader == m_Shader) return true;
    if (!Accept(shader)) return false;
    if (m_Instance && m_Shader) m_Instance->RemoveShaderParams(m_Shader);
    m_Shader = shader;
    if (m_Instance && m_Shader) m_Instance->AddShaderParams(m_Shader, this);
    return true;
}

void RenShaderParams::AttachTo(RenShaderParamsHolder* instance) {
    RenShaderParamsHolder* previous = m_Instance;
    m_Instance = nullptr;
    if (previous && m_Shader) previous->RemoveShaderParams(m_Shader);
    m_Instance = instance;
    if (instance && m_Shader) instance->AddShaderParams(m_Shader, this);
}
