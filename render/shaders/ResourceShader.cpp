#include "render/shaders/ResourceShader.h"

#include <utility>

#include "core/PQVariableEnum.h"
#include "render/shaders/RenShader.h"
#include "resources/ResourceManager.h"

namespace {

const char* const kTypeRenderMode = "Type Render Mode";
const char* const kInstanceRenderMode = "Instance Render Mode";

using RenderModeVariable = PQVariableEnum<eShaderRenderMode>;

RenderModeVariable* RenderMode(PQVariableSet* set, const char* name) {
    return set ? set->FindAs<RenderModeVariable>(name) : nullptr;
}

}  // namespace

ResourceShader::ResourceShader() = default;

ResourceShader::ResourceShader(RenShader* shader) : m_Shader(shader) {
    m_bPropertiesRead = true;
    m_bLoaded = true;
    m_bPreload = false;
}

ResourceShader::~ResourceShader() {
    delete m_Shader;
}

void ResourceShader::DeclareVariables() {
    ResourceObject::DeclareVariables();
    DeclareRenderModes(GetVariableSet(), nullptr);
}

void ResourceShader::DeclareRenderModes(PQVariableSet* set, const RenShader* from) {
    // Both names are longer than a string holds without allocating: each declaration copies
    // names made once, instead of making each from its text first and copying that. Never
    // freed: resources may still be made while the program exits.
    static const std::string& typeName = *new std::string(kTypeRenderMode);
    static const std::string& instanceName = *new std::string(kInstanceRenderMode);
    const eShaderRenderMode type = from ? from->GetTypeRenderMode() : SHADERRENDERMODE_NORMAL;
    const eShaderRenderMode instance = from ? from->GetInstanceRenderMode() : SHADERRENDERMODE_NORMAL;
    for (auto [name, value] : {std::pair{&typeName, type}, std::pair{&instanceName, instance}}) {
        auto* mode = new RenderModeVariable(*name, value);
        mode->SetWriteFlag(false);
        set->Add(mode);
    }
}

void ResourceShader::ReadVariables() {
    ResourceObject::ReadVariables();
    if (!m_Shader) return;
    PQVariableSet* set = FindVariableSet();
    if (RenderModeVariable* instance = RenderMode(set, kInstanceRenderMode))
        m_Shader->SetInstanceRenderMode(instance->Get());
    RenderModeVariable* type = RenderMode(set, kTypeRenderMode);
    if (!type || type->Get() == m_Shader->GetTypeRenderMode()) return;
    m_Shader->SetTypeRenderMode(type->Get());
    // Every shader of the class draws in the new mode; every resource that shows it says so.
    // Only resources already read are rewritten: one built but not read yet still holds the
    // text it is about to read, and this one goes on to read the rest of its own text.
    for (ResourceObject* resource : ResourceManager::Instance().GetResources())
        if (resource != this && resource->ArePropertiesRead()) resource->WriteVariables();
}

void ResourceShader::WriteVariables() {
    ResourceObject::WriteVariables();
    if (!m_Shader) return;
    PQVariableSet* set = GetVariableSet();
    if (RenderModeVariable* type = RenderMode(set, kTypeRenderMode))
        type->Set(m_Shader->GetTypeRenderMode());
    if (RenderModeVariable* instance = RenderMode(set, kInstanceRenderMode))
        instance->Set(m_Shader->GetInstanceRenderMode());
}

bool ResourceShader::Read(FileReader&) {
    m_bPropertiesRead = true;
    m_bLoaded = true;
    m_bPreload = false;
    return true;
}

bool ResourceShader::ReadShaderRecord(RenShader* fresh, FileReader& reader) {
    ResourceShader::Read(reader);
    if (!fresh->Read(reader)) {
        delete fresh;
        return false;
    }
    delete m_Shader;
    m_Shader = fresh;
    return true;
}

bool ResourceShader::Write(FileWriter&) {
    return true;
}

void ResourceShader::AddModelUse() {
    if (++m_ModelUseCount == 1) LoadTextures();
}
