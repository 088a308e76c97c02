/*
 * Carries a decal's look between script variables, fields, texture handles and the shader that
 * draws it. ReadVariables takes script values into the fields and handles and remakes the shader
 * of a loaded decal; WriteVariables goes the other way. InitFromDescription skips the variables
 * and fills the handles and the shader directly. Every shader is made by MakeShader and holds its
 * own copy of the colours, so a changed colour field has no effect on drawing until the next Load.
 */
#include "render/effects/ResourceDecal.h"

#include <algorithm>

#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/PQVariablePath.h"

PQ_REGISTER_BUILDER(ResourceDecal, 1);

namespace {

// DeclareVariables, ReadVariables and WriteVariables must use the same names, since a variable
// that is not found is passed over without an error.
const char* const kTexDiffuse = "TexDiffuse";
const char* const kTexNormal = "TexNormal";
const char* const kAmbient = "Ambient";
const char* const kDiffuse = "Diffuse";
const char* const kSpecular = "Specular";
const char* const kShaderSuffix = "_ActualShader";

// For example 0.5 gives 127.5 and so 127, while 1.2 gives 306 and is held to 255. The limit also
// keeps one channel from spilling into the next when PackColour shifts them together.
uint32_t ChannelByte(float channel) {
    // Truncated toward zero, as the colours were always written; kept within a byte.
    return static_cast<uint32_t>(std::clamp(channel * 255.0f, 0.0f, 255.0f));
}

// An empty name leaves the handle empty, looking nothing up.
void NameHandle(TextureHandle& handle, const std::string& name) {
    if (name.empty())
        handle.Reset(TextureHandle::kFullSize);
    else
        handle.SetName(name);
}

}  // namespace

ResourceDecal::ResourceDecal() {
    m_KeyName = InternedName("ResourceDecal");
    SetPackageByName("Decals");
}

ResourceDecal::~ResourceDecal() {
    m_Shader.reset();
    m_DiffuseHandle.reset();
    m_NormalHandle.reset();
}

// Alpha sits in the top byte but goes last, into w: 0xFF804000 becomes about (0.502, 0.251, 0, 1).
Vec4 ResourceDecal::ColourOf(PQColour colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
            float(c >> 24) / 255.0f};
}

// The reverse order of ColourOf: (1, 0.5, 0, 1) becomes 0xFFFF7F00.
PQColour ResourceDecal::PackColour(const Vec4& colour) {
    return PQColour{ChannelByte(colour.w) << 24 | ChannelByte(colour.x) << 16 | ChannelByte(colour.y) << 8 |
                    ChannelByte(colour.z)};
}

void ResourceDecal::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableTexture(kTexDiffuse));
    set->Add(new PQVariableTexture(kTexNormal));
    set->Add(new PQVariableColour(kAmbient));
    set->Add(new PQVariableColour(kDiffuse));
    set->Add(new PQVariableColour(kSpecular));
    // Each value starts as its field's, so a script that leaves one out keeps that.
    AddBoundVariable(set, "MinU", &m_MinU);
    AddBoundVariable(set, "MinV", &m_MinV);
    AddBoundVariable(set, "MaxU", &m_MaxU);
    AddBoundVariable(set, "MaxV", &m_MaxV);
    AddBoundVariable(set, "SizeAverage", &m_SizeAverage);
    AddBoundVariable(set, "SizeRange", &m_SizeRange);
    AddBoundVariable(set, "LifeTime", &m_LifeTime);
    AddBoundVariable(set, "FadeTime", &m_FadeTime);
    AddBoundVariable(set, "IconColour", &m_IconColour);
    // The textures and the three shader colours are not bound to fields, so they get their
    // starting values here. It must follow the Add calls because it finds those variables by name.
    WriteVariables();
}

void ResourceDecal::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    // Brings the bound values into their fields, so it has to come before DeriveWindow uses the
    // window's edges.
    set->Store();
    // Made on the first read only; later reads rename the same handle.
    if (!m_DiffuseHandle) m_DiffuseHandle = std::make_unique<TextureHandle>(TextureHandle::kFullSize);
    if (!m_NormalHandle) m_NormalHandle = std::make_unique<TextureHandle>(TextureHandle::kFullSize);
    if (auto* v = set->FindAs<PQVariableTexture>(kTexDiffuse)) NameHandle(*m_DiffuseHandle, v->GetValue());
    if (auto* v = set->FindAs<PQVariableTexture>(kTexNormal)) NameHandle(*m_NormalHandle, v->GetValue());
    if (auto* v = set->FindAs<PQVariableColour>(kAmbient)) m_Ambient = v->Get();
    if (auto* v = set->FindAs<PQVariableColour>(kDiffuse)) m_Diffuse = v->Get();
    if (auto* v = set->FindAs<PQVariableColour>(kSpecular)) m_Specular = v->Get();
    DeriveWindow();
    m_bPropertiesRead = true;
    // A decal resource is small: it takes its new look at once when it was loaded.
    if (m_bLoaded) Load();
}

void ResourceDecal::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    if (m_DiffuseHandle)
        if (auto* v = set->FindAs<PQVariableTexture>(kTexDiffuse)) v->FromString(m_DiffuseHandle->GetName(), true);
    if (m_NormalHandle)
        if (auto* v = set->FindAs<PQVariableTexture>(kTexNormal)) v->FromString(m_NormalHandle->GetName(), true);
    // A living shader's colours win over the fields, so a colour field changed since the last Load
    // is overwritten here.
    if (m_Shader) {
        const DecalMaterial& material = m_Shader->GetMaterial();
        m_Ambient = PackColour(material.ambient);
        m_Diffuse = PackColour(material.diffuse);
        m_Specular = PackColour(material.specular);
    }
    if (auto* v = set->FindAs<PQVariableColour>(kAmbient)) v->SetValue(m_Ambient);
    if (auto* v = set->FindAs<PQVariableColour>(kDiffuse)) v->SetValue(m_Diffuse);
    if (auto* v = set->FindAs<PQVariableColour>(kSpecular)) v->SetValue(m_Specular);
}

void ResourceDecal::CollectAssetFiles(CompiledAssetList&) {}

// Must run after any change to the window's edges. MinU 0.25 and MaxU 0.75 give centre 0.5 and
// half width 0.25; swapped, they give the same centre and -0.25.
void ResourceDecal::DeriveWindow() {
    m_CentreU = (m_MinU + m_MaxU) * 0.5f;
    m_CentreV = (m_MaxV + m_MinV) * 0.5f;
    // A window given backwards mirrors the texture: the half size is then negative.
    m_HalfWidthU = (m_MaxU - m_MinU) * 0.5f;
    m_HalfHeightV = (m_MaxV - m_MinV) * 0.5f;
}

void ResourceDecal::MakeShader(const DecalMaterial& material) {
    // If this was the only decal shader, its end also deletes the shared programs, and the new
    // shader loads them again.
    m_Shader.reset();
    // An empty handle takes the place of a missing one, so a shader can be made before any
    // textures are named.
    const TextureHandle none(TextureHandle::kFullSize);
    m_Shader = std::make_unique<DecalShaderBumpSpecular>(m_DiffuseHandle ? *m_DiffuseHandle : none,
                                                         m_NormalHandle ? *m_NormalHandle : none, material, false);
    m_Shader->SetName(GetName() + kShaderSuffix);
    // Counts the shader object alone, without its textures or the shared programs.
    m_nMemorySize = static_cast<int32_t>(sizeof(DecalShaderBumpSpecular));
}

void ResourceDecal::Load() {
    // The order is that of DecalMaterial's members, diffuse before ambient; all three have the
    // same type, so a swap would still compile.
    MakeShader({ColourOf(m_Diffuse), ColourOf(m_Ambient), ColourOf(m_Specular)});
    m_bLoaded = true;
}

// The handles and colour fields stay, and a later Load makes the shader from them.
void ResourceDecal::Unload() {
    m_Shader.reset();
    m_bLoaded = false;
}

void ResourceDecal::InitFromDescription(const DecalDescription& description) {
    // The name is set before MakeShader, which builds the shader's name from it.
    SetName("ResourceDecal_" + description.name);
    std::string base = description.texture;
    // Cuts at the last dot only: "scorch.big.tga" leads to "scorch.big.dds" and
    // "scorch.big_n.tga".
    if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    m_DiffuseHandle = std::make_unique<TextureHandle>(base + ".dds", TextureHandle::kFullSize);
    m_NormalHandle = std::make_unique<TextureHandle>(base + "_n.tga", TextureHandle::kFullSize);
    // The colours go straight into the shader as floats; the packed fields take them over when
    // WriteVariables runs.
    MakeShader({description.diffuse, description.ambient, description.specular});
    m_bLoaded = true;
    m_MinU = description.minU;
    m_MinV = description.minV;
    m_MaxU = description.maxU;
    m_MaxV = description.maxV;
    m_LifeTime = description.lifeTime;
    m_FadeTime = description.fadeTime;
    DeriveWindow();
}
