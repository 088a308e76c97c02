#include "render/shaders/RenShaderParams.h"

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
