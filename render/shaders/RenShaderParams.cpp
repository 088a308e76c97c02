#include "render/shaders/RenShaderParams.h"

void RenShaderParams::AttachTo(RenShaderParamsHolder* instance) {
    RenShaderParamsHolder* previous = m_Instance;
    m_Instance = nullptr;
    if (previous) previous->RemoveShaderParams(m_Shader);
    m_Instance = instance;
    if (instance) instance->AddShaderParams(m_Shader, this);
}
