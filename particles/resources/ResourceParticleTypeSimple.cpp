/*
 * Copies a render type's texture, blend factors and colours to and from named properties. Nothing
 * is bound, so values move only when ReadVariables or WriteVariables runs. A read first gathers
 * everything into locals, lets the older factor properties override the colours, and then changes
 * the render type, keeping its present value wherever the properties give nothing usable.
 */
#include "particles/resources/ResourceParticleTypeSimple.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"

namespace {

const char* const kTexture = "Texture";
const char* const kEmissive = "Emissive";
const char* const kSrcBlend = "SrcBlend";
const char* const kDestBlend = "DestBlend";
const char* const kAmbient = "AmbientColour";
const char* const kDiffuse = "DiffuseColour";
const char* const kAmbientFactor = "AmbientFactor";
const char* const kDiffuseFactor = "DiffuseFactor";

// A factor of older data: when the set holds it, it leaves the set and, when it is a number,
// its grey replaces the colour and the colour's property.
void TakeFactor(PQVariableSet* set, const char* factorName, const char* colourName, uint32_t& colour) {
    PQVariable* factor = set->Find(factorName);
    if (!factor) return;
    uint32_t grey = 0;
    const bool number = ResourceParticleTypeSimple::FactorToGrey(factor->ToString(), grey);
    // The text has been parsed by now, and the factor is not touched after it leaves the set. It
    // goes even when it was no number, and the colour then stays as it was.
    set->RemoveByName(factorName);
    if (!number) return;
    colour = grey;
    // With the factor gone, the next read takes the colour property; without this line the old
    // colour would come back.
    if (auto* v = set->FindAs<PQVariableColour>(colourName)) v->SetValue(PQColour(grey));
}

void SetBlend(uint32_t& factor, int index) {
    // An index outside the range keeps the factor in use. Testing the signed value first stops a
    // negative index from turning into a huge unsigned one.
    if (index >= BLEND_ZERO && index <= BLEND_INVBLENDFACTOR) factor = uint32_t(index);
}

}  // namespace

ResourceParticleTypeSimple::ResourceParticleTypeSimple() : m_Type(std::make_unique<ParticleTypeSimpleTexture>()) {
    m_Type->m_SrcBlend = BLEND_SRCALPHA;
    m_Type->m_DestBlend = BLEND_INVSRCALPHA;
    m_KeyName = InternedName("ParticleTypeSimple");
    m_bPreload = false;
    // A type whose texture is missing keeps drawing with the texture it had; a reference to it
    // is no failed load.
    m_bLoadsNothing = true;
}

ResourceParticleTypeSimple::~ResourceParticleTypeSimple() = default;

void ResourceParticleTypeSimple::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableTexture(kTexture));
    set->Add(new PQVariableColour(kEmissive));
    set->Add(new PQVariableEnum<eBlendType>(kSrcBlend));
    set->Add(new PQVariableEnum<eBlendType>(kDestBlend));
    set->Add(new PQVariableColour(kAmbient));
    set->Add(new PQVariableColour(kDiffuse));
    // The older factor properties are not declared above, so the set must accept them for
    // ReadVariables to find them.
    set->SetAcceptsNewMembers(true);
    // Must follow the additions, since it finds the properties by name. It gives them the type's
    // own values, so a read straight after declaring does not replace those with property
    // defaults.
    WriteVariables();
}

void ResourceParticleTypeSimple::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    ParticleTypeSimpleTexture& type = *m_Type;

    int src = BLEND_INVALID;
    int dest = BLEND_INVALID;
    if (auto* v = set->FindAs<PQVariableEnumBase>(kSrcBlend)) src = v->GetIndex();
    if (auto* v = set->FindAs<PQVariableEnumBase>(kDestBlend)) dest = v->GetIndex();

    // A local handle leaves the type's texture alone until the new one is known to be there.
    TextureHandle texture(TextureHandle::kReducible);
    if (auto* v = set->FindAs<PQVariableTexture>(kTexture)) {
        m_TextureName = v->GetValue();
        if (!m_TextureName.empty()) texture.SetName(m_TextureName);
    }

    // Starting from the present colours means a missing property changes nothing.
    uint32_t emissive = type.m_Emissive;
    uint32_t ambient = type.m_AmbientColour;
    uint32_t diffuse = type.m_DiffuseColour;
    if (auto* v = set->FindAs<PQVariableColour>(kEmissive)) emissive = uint32_t(v->Get());
    if (auto* v = set->FindAs<PQVariableColour>(kAmbient)) ambient = uint32_t(v->Get());
    if (auto* v = set->FindAs<PQVariableColour>(kDiffuse)) diffuse = uint32_t(v->Get());
    // Runs after the colour properties are read, so a numeric factor wins over them.
    TakeFactor(set, kAmbientFactor, kAmbient, ambient);
    TakeFactor(set, kDiffuseFactor, kDiffuse, diffuse);

    if (texture.HasDeviceTexture()) type.m_Texture = texture;
    type.m_Emissive = emissive;
    SetBlend(type.m_SrcBlend, src);
    SetBlend(type.m_DestBlend, dest);
    type.m_AmbientColour = ambient;
    type.m_DiffuseColour = diffuse;

    m_bPropertiesRead = true;
    // Asks the type's texture, not the new handle: a name that gave no texture still counts as
    // loaded while an earlier one is held.
    m_bLoaded = type.m_Texture.HasDeviceTexture();
}

void ResourceParticleTypeSimple::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    const ParticleTypeSimpleTexture& type = *m_Type;
    if (auto* v = set->FindAs<PQVariableColour>(kAmbient)) v->SetValue(PQColour(type.m_AmbientColour));
    if (auto* v = set->FindAs<PQVariableColour>(kDiffuse)) v->SetValue(PQColour(type.m_DiffuseColour));
    if (auto* v = set->FindAs<PQVariableColour>(kEmissive)) v->SetValue(PQColour(type.m_Emissive));
    // Writes the name of the texture in use, which can differ from m_TextureName after a name that
    // gave no texture.
    if (auto* v = set->FindAs<PQVariableTexture>(kTexture)) v->FromString(type.m_Texture.GetName(), true);
    if (auto* v = set->FindAs<PQVariableEnumBase>(kSrcBlend)) v->SetValue(int(type.m_SrcBlend));
    if (auto* v = set->FindAs<PQVariableEnumBase>(kDestBlend)) v->SetValue(int(type.m_DestBlend));
}

ResourceParticleTypeSimple* ResourceParticleTypeSimple::Find(const std::string& name) {
    if (name.empty()) return nullptr;
    return dynamic_cast<ResourceParticleTypeSimple*>(ObjectRegistry::Instance().FindByName(name));
}

bool ResourceParticleTypeSimple::FactorToGrey(const std::string& text, uint32_t& grey) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno only on failure, so a leftover ERANGE would reject a good number.
    errno = 0;
    const double factor = std::strtod(begin, &end);
    // Text after the number is ignored, so "0.5x" reads as 0.5. "inf" and "nan" parse without an
    // error and are caught by the finite test.
    if (end == begin || errno == ERANGE || !std::isfinite(factor)) return false;
    // The low byte of the truncated product, as a two's-complement integer would hold it, for
    // any finite factor (no conversion that could overflow).
    double low = std::fmod(std::trunc(factor * 255.0), 256.0);
    // fmod keeps the sign of its input: a factor of -0.5 gives -127, which becomes 129.
    if (low < 0) low += 256.0;
    const uint32_t g = uint32_t(low);
    // Repeats the byte in red, green and blue under full alpha: 0.5 gives 127, so 0xFF7F7F7F. A
    // factor of 2 wraps, 510 becoming 254.
    grey = 0xFF000000u + g * 0x010101u;
    return true;
}
