#include "models/ShaderParams.h"

#include "models/WorldObjectModel.h"
#include "render/shaders/RenShaderParams.h"

namespace {

const char* const kShader = "Shader";

std::set<ShaderParams*>& Registry() {
    static auto* registry = new std::set<ShaderParams*>;
    return *registry;
}

}  // namespace

ShaderParams::ShaderParams() {
    m_KeyName = InternedName("ShaderParams");
    Registry().insert(this);
}

ShaderParams::ShaderParams(const ShaderParams& other) : ResourceObject() {
    m_KeyName = InternedName("ShaderParams");
    m_Shader.Set(other.m_Shader.Get());
    SetPackage(other.GetPackage());
    Registry().insert(this);
}

ShaderParams::~ShaderParams() { Registry().erase(this); }

const std::set<ShaderParams*>& ShaderParams::GetRegistry() { return Registry(); }

void ShaderParams::DeclareVariables() {
    ResourceObject::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kShader));
}

void ShaderParams::ReadVariables() {
    ResourceObject::ReadVariables();
    if (PQVariableSet* set = FindVariableSet())
        if (auto* shader = set->FindAs<PQVariableAbstractRef>(kShader)) m_Shader.SetByName(shader->ToString());
    UpdateBinding();
}

void ShaderParams::WriteVariables() {
    ResourceObject::WriteVariables();
    if (auto* shader = GetVariableSet()->FindAs<PQVariableAbstractRef>(kShader)) shader->Set(m_Shader.Get());
}

void ShaderParams::UpdateBinding() {
    ResourceShader* shader = m_Shader.Get();
    if (!shader || shader == m_NamedFor) return;
    m_NamedFor = shader;
    if (WorldObjectModel* model = GetModel()) SetName(model->GetName() + "_" + shader->GetName() + "_Override");
}

WorldObjectModel* ShaderParams::GetModel() const { return ObjectRegistry::Instance().FindLiveAs<WorldObjectModel>(m_Model); }

void ShaderParams::SetModel(WorldObjectModel* model) {
    m_Model = model;
    RenShaderParams* block = GetRenderParams();
    if (!model) {
        if (block) block->AttachTo(nullptr);
        return;
    }
    if (block) block->AttachTo(model->GetRenderInstance());
    SetPackage(model->GetPackage());
}
