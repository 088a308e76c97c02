/*
 * Shows a RenShaderTexBlend3 as three textures, three colours and three scales. Only the textures
 * go through Links(); the colours are gfx::ColorValue rather than the Vec4 a colour link points
 * to, so the Extras methods convert them, and they carry the scales as well. The properties
 * themselves hold the texture names until LoadTextures passes them to the shader's handles.
 */
#include "render/shaders/ResourceShaderTexBlend3.h"

#include "core/Builder.h"
#include "core/KeptCast.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/RenShaderTexBlend3.h"
#include "render/shaders/ResourceShaderPhong.h"

PQ_REGISTER_BUILDER(ResourceShaderTexBlend3, 1);

namespace {

const char* const kTextures[3] = {"Diffuse Texture 1", "Diffuse Texture 2", "Diffuse Texture 3"};
const char* const kColours[3] = {"Ambient", "Diffuse", "Specular"};
const char* const kTexBlend3Scales[3] = {"Texture 1 Scale", "Texture 2 Scale", "Texture 3 Scale"};

// Index 0 is ambient, 1 diffuse and 2 specular, which must stay the order of kColours. The caller
// keeps i within 0 to 2; the pointer leads into s and lasts as long as s does.
gfx::ColorValue* Colour(RenShaderTexBlend3& s, int i) {
    gfx::ColorValue* colours[3] = {&s.colours.ambient, &s.colours.diffuse, &s.colours.specular};
    return colours[i];
}

}  // namespace

ResourceShaderTexBlend3::ResourceShaderTexBlend3() {
    m_KeyName = InternedName("ShaderTexBlend3");
    m_bPreload = false;
}

RenShaderTexBlend3* ResourceShaderTexBlend3::GetTexBlend3Shader() const {
    // Asked at every read and write of the record and of the properties: the answer kept per class.
    return KeptCast<RenShaderTexBlend3>(m_Shader);
}

ShaderPropertyLinks ResourceShaderTexBlend3::Links() {
    // No copies of the names: the properties are read into the textures by LoadTextures alone.
    RenShaderTexBlend3* s = GetTexBlend3Shader();
    ShaderPropertyLinks links;
    for (int i = 0; i < 3; ++i)
        links.push_back({kTextures[i], ShaderPropertyLink::kTexture, s ? &s->textures[i] : nullptr, 0.0f, nullptr});
    return links;
}

// Without a shader the colours are 0 in all channels and the scales 1.
void ResourceShaderTexBlend3::DeclareExtras(PQVariableSet* set) {
    RenShaderTexBlend3* s = GetTexBlend3Shader();
    for (int i = 0; i < 3; ++i) {
        PQColour colour{0};
        if (s) {
            const gfx::ColorValue& c = *Colour(*s, i);
            // This kind truncates: a channel of 0.5 shows as 127, where the rounding in
            // ResourceShaderPhong would give 128. WriteExtras has to use the same conversion, or a
            // property would change its value between being declared and being written.
            colour = shaderprops::TruncatedColour(Vec4{c.r, c.g, c.b, c.a});
        }
        set->Add(new PQVariableColour(kColours[i], colour));
    }
    for (int i = 0; i < 3; ++i) set->Add(new PQVariableFloat(kTexBlend3Scales[i], s ? s->scales[i] : 1.0f));
}

// Needs a shader to exist. A colour or scale missing from the set leaves its field alone.
void ResourceShaderTexBlend3::ReadExtras(PQVariableSet* set) {
    RenShaderTexBlend3* s = GetTexBlend3Shader();
    for (int i = 0; i < 3; ++i) {
        if (auto* v = set->FindAs<PQVariableColour>(kColours[i])) {
            const Vec4 c = ResourceShaderPhong::ColourToFloats(v->Get());
            *Colour(*s, i) = gfx::ColorValue{c.x, c.y, c.z, c.w};
        }
        if (auto* v = set->FindAs<PQVariableFloat>(kTexBlend3Scales[i])) s->scales[i] = v->Get();
    }
}

void ResourceShaderTexBlend3::WriteExtras(PQVariableSet* set) {
    RenShaderTexBlend3* s = GetTexBlend3Shader();
    for (int i = 0; i < 3; ++i) {
        if (auto* v = set->FindAs<PQVariableColour>(kColours[i])) {
            const gfx::ColorValue& c = *Colour(*s, i);
            v->SetValue(shaderprops::TruncatedColour(Vec4{c.r, c.g, c.b, c.a}));
        }
        if (auto* v = set->FindAs<PQVariableFloat>(kTexBlend3Scales[i])) v->SetValue(s->scales[i]);
    }
}

// The value of blended has no effect here: the same shader is made for either, with white colours
// and three empty textures.
void ResourceShaderTexBlend3::CreateRenderShader([[maybe_unused]] bool blended) {
    if (m_Shader) return;
    const TextureHandle empty(TextureHandle::kReducible);
    gfx::Material white;
    white.ambient = white.diffuse = white.specular = gfx::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    m_Shader = new RenShaderTexBlend3(empty, empty, empty, white, InternedName(GetName() + "_ActualShader"));
}

// Takes the names from the properties at the moment of the call, so a name changed in the set
// afterwards reaches the shader only through another call. Without a shader it returns before
// asking for the set.
void ResourceShaderTexBlend3::LoadTextures() {
    RenShaderTexBlend3* s = GetTexBlend3Shader();
    if (!s) return;
    PQVariableSet* set = GetVariableSet();
    for (int i = 0; i < 3; ++i)
        if (auto* v = set->FindAs<PQVariableTexture>(kTextures[i])) s->textures[i].SetName(shaderprops::DataTextureName(v->ToString()));
}

bool ResourceShaderTexBlend3::Read(FileReader& reader) {
    return ResourceShader::Read(reader);
}

bool ResourceShaderTexBlend3::Write(FileWriter& writer) {
    return ResourceShader::Write(writer);
}

RenShader* ResourceShaderTexBlend3::KindShader() const {
    return GetTexBlend3Shader();
}
