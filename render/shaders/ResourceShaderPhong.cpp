/*
 * Shows a RenShaderBumpSpecular as properties and moves values between the two without a link
 * table, so a new property needs its line in DeclareVariables, ReadVariables and WriteVariables
 * alike. Reading makes the shader if there is none, copies the texture names into this object and
 * then fills the shader's fields; writing goes the other way. A compiled record takes another
 * path: Read replaces the whole shader, then brings the names and properties into line with it.
 * The property set, m_Shader and the two name copies are the state these paths share.
 */
#include "render/shaders/ResourceShaderPhong.h"

#include <cmath>

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/KeptCast.h"
#include "core/PQVariableLock.h"
#include "core/PQVariablePath.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShaderLinks.h"

PQ_REGISTER_BUILDER(ResourceShaderPhong, 1);

namespace {

const char* const kDiffuseTexture = "Diffuse texture";
const char* const kNormalTexture = "Normal map texture";
const char* const kAmbient = "Ambient";
const char* const kDiffuse = "Diffuse";
const char* const kSpecular = "Specular";
const char* const kAlphaBlended = "Alpha Blended";
const char* const kAlphaTested = "Alpha Tested";
const char* const kGenerateShadows = "Generate Shadows";
const char* const kScales[4] = {"DiffuseUScale", "DiffuseVScale", "NormalUScale", "NormalVScale"};
const char* const kOffsets[4] = {"DiffuseUOffset", "DiffuseVOffset", "NormalUOffset", "NormalVOffset"};
const char* const kDoubleFaced = "DoubleFaced";
const char* const kIgnoreMipmaps = "IgnoreMipmaps";
const char* const kBlended = "Blended";

constexpr uint32_t kPhongPass = 5;

// Turns one channel into 0 to 255, rounding to nearest: 0.5 gives 127.5 + 0.5, so 128. The second
// test is written as a negated comparison so that NaN, which fails every comparison, gives 0 and
// never reaches the cast, where its conversion would be undefined. Values just below 1 end under
// 256, so the result fits in a byte.
uint32_t ChannelByte(float value) {
    if (value >= 1.0f) return 255;
    if (!(value > 0.0f)) return 0;
    return uint32_t(value * 255.0f + 0.5f);
}

}  // namespace

ResourceShaderPhong::ResourceShaderPhong() {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderPhong>("ShaderPhong");
    m_bPreload = false;
}

ResourceShaderPhong::ResourceShaderPhong(RenShaderBumpSpecular* shader) : ResourceShader(shader) {
    m_KeyName = shaderprops::KindKeyName<ResourceShaderPhong>("ShaderPhong");
    TakeTextureNames();
}

// The alpha byte is the top one but goes into w, the last float. 0x80FF4000 gives x = 1, y =
// 64/255 (about 0.251), z = 0 and w = 128/255 (about 0.502). FloatsToColour brings each byte back
// unchanged, as the float error is far smaller than the half it rounds by.
Vec4 ResourceShaderPhong::ColourToFloats(PQColour colour) {
    const uint32_t c = static_cast<uint32_t>(colour);
    const float k = 1.0f / 255.0f;
    return {float((c >> 16) & 0xFF) * k, float((c >> 8) & 0xFF) * k, float(c & 0xFF) * k, float(c >> 24) * k};
}

// ChannelByte returns at most 255, so no channel can spill into its neighbour's bits.
PQColour ResourceShaderPhong::FloatsToColour(const Vec4& colour) {
    return PQColour{(ChannelByte(colour.w) << 24) | (ChannelByte(colour.x) << 16) | (ChannelByte(colour.y) << 8) |
                    ChannelByte(colour.z)};
}

RenShaderBumpSpecular* ResourceShaderPhong::GetBumpShader() const {
    // Asked at every read and write of the record and of the properties: the answer kept per class.
    return KeptCast<RenShaderBumpSpecular>(m_Shader);
}

// Brings the name copies into line with the shader's handles. Without a shader the copies keep
// their text.
void ResourceShaderPhong::TakeTextureNames() {
    if (RenShaderBumpSpecular* shader = GetBumpShader()) {
        m_TexDiffuse = shader->GetDiffuseTexture().GetName();
        m_TexNormal = shader->GetNormalMap().GetName();
    }
}

// Works with or without a shader. The properties are added under the same names that ReadVariables
// and WriteVariables look up, so a name changed in only one place would silently stop being
// carried over.
void ResourceShaderPhong::DeclareVariables() {
    ResourceShader::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Each property is made with the value WriteVariables would give it from the shader (the
    // default without one), rather than found by name and set afterwards.
    RenShaderBumpSpecular* shader = GetBumpShader();
    // With no handle, or one with an empty name, the property keeps the value it was constructed
    // with.
    const auto texture = [set](const char* name, const TextureHandle* handle) {
        auto* v = new PQVariableTexture(name);
        if (handle && !handle->GetName().empty()) v->FromString(handle->GetName(), false);
        set->Add(v);
    };
    texture(kDiffuseTexture, shader ? &shader->GetDiffuseTexture() : nullptr);
    texture(kNormalTexture, shader ? &shader->GetNormalMap() : nullptr);
    const RenMaterial* material = shader ? &shader->GetMaterial() : nullptr;
    // Without a shader the colour is 0, which reads back as zero in all four channels, alpha
    // included. ReadVariables puts that into a newly made shader unless the property was set in
    // the meantime.
    const auto colour = [set](const char* name, const Vec4* value) {
        set->Add(new PQVariableColour(name, value ? FloatsToColour(*value) : PQColour{0}));
    };
    colour(kAmbient, material ? &material->ambient : nullptr);
    colour(kDiffuse, material ? &material->diffuse : nullptr);
    colour(kSpecular, material ? &material->specular : nullptr);
    set->Add(new PQVariableBool(kAlphaBlended, material && material->alphaBlended));
    set->Add(new PQVariableBool(kAlphaTested, material && material->alphaTested));
    set->Add(new PQVariableBool(kGenerateShadows, material && material->generateShadows));
    // Scale 1 and offset 0 leave the texture coordinates as they are.
    for (int i = 0; i < 4; ++i) set->Add(new PQVariableFloat(kScales[i], shader ? shader->uvScale[i] : 1.0f));
    for (int i = 0; i < 4; ++i) set->Add(new PQVariableFloat(kOffsets[i], shader ? shader->uvOffset[i] : 0.0f));
    set->Add(new PQVariableBool(kDoubleFaced, shader && shader->doubleFaced));
    set->Add(new PQVariableBool(kIgnoreMipmaps, shader && shader->ignoreMipmaps));
    // Left unlocked while there is no shader, because ReadVariables still has to take the choice
    // of variant from it.
    auto* blended = new PQVariableBool(kBlended, shader && shader->IsBlended());
    // Shown as the shader was made; text read later cannot change it.
    if (shader) blended->SetLockState(kVariableValueLocked);
    set->Add(blended);
    // The base's version is called by name: this class's own WriteVariables would look up and set
    // again each property just added.
    ResourceShader::WriteVariables();
}

void ResourceShaderPhong::ReadVariables() {
    ResourceShader::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    // The one place where "Blended" is read. It is passed to the shader's constructor, so it has
    // to be known before the shader is made; a missing property counts as false.
    if (!m_Shader) {
        auto* blended = shaderprops::Member<PQVariableBool>(set, kBlended);
        CreateRenderShader(blended && blended->Get());
    }
    RenShaderBumpSpecular* shader = GetBumpShader();
    // Stays in force until the method returns, so it covers both SetName calls in LoadTextures. If
    // the diffuse and normal textures trade names, the first call may let go of the very texture
    // the second one asks for.
    const shaderprops::TextureReleaseHold hold;
    if (auto* v = shaderprops::Member<PQVariableTexture>(set, kDiffuseTexture)) m_TexDiffuse = v->ToString();
    if (auto* v = shaderprops::Member<PQVariableTexture>(set, kNormalTexture)) m_TexNormal = v->ToString();
    // The names must be copied above first, since LoadTextures takes them from the copies and not
    // from the properties. With no model using the resource they wait there.
    if (GetModelUseCount() > 0) LoadTextures();
    if (shader) {
        RenMaterial& material = shader->GetMaterial();
        // Here and below, a property missing from the set leaves its field with the value it had.
        if (auto* v = shaderprops::Member<PQVariableColour>(set, kAmbient)) material.ambient = ColourToFloats(v->Get());
        if (auto* v = shaderprops::Member<PQVariableColour>(set, kDiffuse)) material.diffuse = ColourToFloats(v->Get());
        if (auto* v = shaderprops::Member<PQVariableColour>(set, kSpecular)) material.specular = ColourToFloats(v->Get());
        if (auto* v = shaderprops::Member<PQVariableBool>(set, kAlphaBlended)) material.alphaBlended = v->Get();
        if (auto* v = shaderprops::Member<PQVariableBool>(set, kAlphaTested)) material.alphaTested = v->Get();
        if (auto* v = shaderprops::Member<PQVariableBool>(set, kGenerateShadows)) material.generateShadows = v->Get();
        for (int i = 0; i < 4; ++i) {
            if (auto* v = shaderprops::Member<PQVariableFloat>(set, kScales[i])) shader->uvScale[i] = v->Get();
            if (auto* v = shaderprops::Member<PQVariableFloat>(set, kOffsets[i])) shader->uvOffset[i] = v->Get();
        }
        if (auto* v = shaderprops::Member<PQVariableBool>(set, kDoubleFaced)) shader->doubleFaced = v->Get();
        if (auto* v = shaderprops::Member<PQVariableBool>(set, kIgnoreMipmaps)) shader->ignoreMipmaps = v->Get();
    }
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

// Copies the shader's present values into the properties; without a shader they are left alone.
void ResourceShaderPhong::WriteVariables() {
    ResourceShader::WriteVariables();
    RenShaderBumpSpecular* shader = GetBumpShader();
    if (!shader) return;
    PQVariableSet* set = GetVariableSet();
    const std::string& diffuseName = shader->GetDiffuseTexture().GetName();
    const std::string& normalName = shader->GetNormalMap().GetName();
    // An empty handle may only mean that the textures were not loaded yet, as after a read while
    // no model used the resource. Skipping it keeps the name that the property already shows.
    if (auto* v = shaderprops::Member<PQVariableTexture>(set, kDiffuseTexture); v && !diffuseName.empty())
        v->FromString(diffuseName, false);
    if (auto* v = shaderprops::Member<PQVariableTexture>(set, kNormalTexture); v && !normalName.empty())
        v->FromString(normalName, false);
    const RenMaterial& material = shader->GetMaterial();
    if (auto* v = shaderprops::Member<PQVariableColour>(set, kAmbient)) v->SetValue(FloatsToColour(material.ambient));
    if (auto* v = shaderprops::Member<PQVariableColour>(set, kDiffuse)) v->SetValue(FloatsToColour(material.diffuse));
    if (auto* v = shaderprops::Member<PQVariableColour>(set, kSpecular)) v->SetValue(FloatsToColour(material.specular));
    if (auto* v = shaderprops::Member<PQVariableBool>(set, kAlphaBlended)) v->SetValue(material.alphaBlended);
    if (auto* v = shaderprops::Member<PQVariableBool>(set, kAlphaTested)) v->SetValue(material.alphaTested);
    if (auto* v = shaderprops::Member<PQVariableBool>(set, kGenerateShadows)) v->SetValue(material.generateShadows);
    for (int i = 0; i < 4; ++i) {
        if (auto* v = shaderprops::Member<PQVariableFloat>(set, kScales[i])) v->SetValue(shader->uvScale[i]);
        if (auto* v = shaderprops::Member<PQVariableFloat>(set, kOffsets[i])) v->SetValue(shader->uvOffset[i]);
    }
    if (auto* v = shaderprops::Member<PQVariableBool>(set, kDoubleFaced)) v->SetValue(shader->doubleFaced);
    if (auto* v = shaderprops::Member<PQVariableBool>(set, kIgnoreMipmaps)) v->SetValue(shader->ignoreMipmaps);
    // The lock left by a declaration or an earlier write is lifted for this one assignment and set
    // again straight after.
    if (auto* v = shaderprops::Member<PQVariableBool>(set, kBlended)) {
        // Shown as the shader was made; text read later cannot change it.
        v->SetLockState(0);
        v->SetValue(shader->IsBlended());
        v->SetLockState(kVariableValueLocked);
    }
}

// Does nothing when a shader exists, so calling it again with another value of blended does not
// change the variant.
void ResourceShaderPhong::CreateRenderShader(bool blended) {
    if (m_Shader) return;
    const TextureHandle empty(TextureHandle::kReducible);
    RenMaterialColours white;
    white.emissive = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    white.power = 0.0f;
    m_Shader = new RenShaderBumpSpecular(empty, empty, white, InternedName(GetName() + "_ActualShader"), blended,
                                         kPhongPass);
}

// Names that DataTextureName turns down reach the handles as empty, while m_TexDiffuse and
// m_TexNormal keep the text as given.
void ResourceShaderPhong::LoadTextures() {
    if (RenShaderBumpSpecular* shader = GetBumpShader()) {
        shader->GetDiffuseTexture().SetName(shaderprops::DataTextureName(m_TexDiffuse));
        shader->GetNormalMap().SetName(shaderprops::DataTextureName(m_TexNormal));
    }
}

// The record is read into a separate shader first, so on failure the present shader, the names and
// the properties stay as they were.
bool ResourceShaderPhong::Read(FileReader& reader) {
    ResourceShader::Read(reader);
    auto* shader = new RenShaderBumpSpecular();
    if (!shader->Read(reader)) {
        delete shader;
        return false;
    }
    // Pointers and references into the old shader end here. TakeTextureNames reads through
    // m_Shader, so it has to come after the assignment.
    delete m_Shader;
    m_Shader = shader;
    TakeTextureNames();
    // A set made now is filled by its own declaration, which ends by writing the shader's
    // values; only a set made before the read needs them written again.
    if (FindVariableSet())
        WriteVariables();
    else
        GetVariableSet();
    return true;
}

bool ResourceShaderPhong::Write(FileWriter& writer) {
    RenShaderBumpSpecular* shader = GetBumpShader();
    // A shader that cannot write itself fails the record, and with it the whole compiled file.
    return shader && shader->Write(writer);
}
