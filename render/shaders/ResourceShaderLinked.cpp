#include "render/shaders/ResourceShaderLinked.h"

#include "render/shaders/RenShader.h"
#include "render/shaders/RenShaderKinds.h"

RenMaterialColours ResourceShaderLinked::StartingMaterial() {
    RenMaterialColours white;
    white.emissive = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    white.power = 0.0f;
    return white;
}

void ResourceShaderLinked::AdoptShaderName() {
    if (!m_Shader) return;
    GenerateUniqueName(m_Shader->GetName().GetText(), true);
    shaderprops::TakeTextureNames(Links());
}

void ResourceShaderLinked::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // The render modes, the links and the extras are declared with the shader's values already:
    // what WriteVariables adds beyond them (the package, "Blended") is written here, and none of
    // them is looked up again by name.
    DeclareRenderModes(set, m_Shader);
    if (m_ReadLinks)
        shaderprops::Declare(set, *m_ReadLinks);
    else
        shaderprops::Declare(set, Links());
    DeclareExtras(set);
    if (HasBlendedProperty()) shaderprops::DeclareBlended(set);
    ResourceObject::WriteVariables();
    if (KindShader() && HasBlendedProperty()) shaderprops::WriteBlended(set, IsShaderBlended());
}

void ResourceShaderLinked::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    // The render modes first: on the read that makes the shader there is none to take them, so
    // they apply from the next read on.
    if (ReadsRenderModes())
        ResourceShader::ReadVariables();
    else
        ResourceObject::ReadVariables();
    if (!m_Shader) CreateRenderShader(HasBlendedProperty() && shaderprops::ReadBlended(set));
    const shaderprops::TextureReleaseHold hold;
    shaderprops::Read(set, Links());
    if (KindShader()) ReadExtras(set);
    if (GetModelUseCount() > 0) LoadTextures();
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceShaderLinked::WriteVariables() {
    ResourceShader::WriteVariables();
    if (!KindShader()) return;
    PQVariableSet* set = GetVariableSet();
    shaderprops::Write(set, Links());
    WriteBeyondLinks(set);
}

void ResourceShaderLinked::WriteBeyondLinks(PQVariableSet* set) {
    if (!KindShader()) return;
    WriteExtras(set);
    if (HasBlendedProperty()) shaderprops::WriteBlended(set, IsShaderBlended());
}

void ResourceShaderLinked::LoadTextures() {
    shaderprops::LoadTextures(Links());
}

bool ResourceShaderLinked::Read(FileReader& reader) {
    if (!ReadShaderRecord(MakeEmptyShader(), reader)) return false;
    if (KindShader()) OnRecordRead();
    const ShaderPropertyLinks links = Links();
    shaderprops::TakeTextureNames(links);
    // A set made now is filled by its own declaration, which ends by writing the shader's
    // values; only a set made before the read needs them written again.
    if (FindVariableSet()) {
        WriteVariables();
    } else {
        // Taken back however the declaration ends: the links live only for this call.
        struct Lend {
            const ShaderPropertyLinks*& slot;
            ~Lend() { slot = nullptr; }
        } lend{m_ReadLinks};
        m_ReadLinks = &links;
        GetVariableSet();
    }
    return true;
}

bool ResourceShaderLinked::Write(FileWriter& writer) {
    RenShader* shader = KindShader();
    return shader && shader->Write(writer);
}
