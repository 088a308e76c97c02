/*
 * Keeps the rippler's material and light settings in step with its variable set. Unlike a bound
 * set, these variables hold their own values, so ReadVariables copies them into the fields and
 * WriteVariables copies them back. A new property therefore needs a line in each of the declare,
 * read and write methods.
 */
#include "particles/effects/ResourceObjectSFXHopperRippler.h"

#include "core/PQVariableTemplate.h"

namespace {

const char* const kHopperRipplerMaterial = "Material";
const char* const kLightOn = "LightOn";
const char* const kLightColour = "LightColour";
const char* const kLightRange = "LightRange";

const EffectResourceNames kHopperRipplerNames = {"ResourceSFXHopperRippler", "Global_AIRippler",
                                    "AIResourceObjectSFXHopperRippler"};

}  // namespace

ResourceObjectSFXHopperRippler::ResourceObjectSFXHopperRippler() {
    m_bLoadsNothing = true;
    effect_resource::BecomeCurrent(this, m_KeyName, kHopperRipplerNames);
}

ResourceObjectSFXHopperRippler::~ResourceObjectSFXHopperRippler() {
    // Drop takes no instance: it empties the class's one current slot even if a newer object holds
    // it.
    EffectInstance<ResourceObjectSFXHopperRippler>::Drop();
    m_Material.Release();
}

void ResourceObjectSFXHopperRippler::DeclareVariables() {
    effect_resource::DeclareBase(*this);
    PQVariableSet* set = GetVariableSet();
    effect_resource::DeclareReference(set, kHopperRipplerMaterial);
    set->Add(new PQVariableBool(kLightOn));
    // The default colour is one packed number, while the variable and the field hold four floats,
    // hence the conversion.
    effect_resource::DeclareColour(set, kLightColour, effect_resource::ColourToFloats(kDefaultLightColour));
    effect_resource::DeclareFloat(set, kLightRange, kDefaultLightRange);
    // The defaults sit in the variables, not in the fields: a text that leaves one out reads it.
    if (auto* on = set->FindAs<PQVariableBool>(kLightOn)) on->SetValue(false);
}

void ResourceObjectSFXHopperRippler::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    effect_resource::ReadReference(set, kHopperRipplerMaterial, m_Material);
    // The lookup asks for both name and type. If no bool of that name is found, m_LightOn keeps
    // its earlier value.
    if (set)
        if (auto* on = set->FindAs<PQVariableBool>(kLightOn)) m_LightOn = on->Get();
    effect_resource::ReadColour(set, kLightColour, m_LightColour);
    effect_resource::ReadFloat(set, kLightRange, m_LightRange);
    m_bPropertiesRead = true;
}

// GetVariableSet's result is used without a test, whereas the read method checks what
// FindVariableSet returns before looking up the bool.
void ResourceObjectSFXHopperRippler::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    effect_resource::WriteReference(set, kHopperRipplerMaterial, m_Material);
    if (auto* on = set->FindAs<PQVariableBool>(kLightOn)) on->SetValue(m_LightOn);
    effect_resource::WriteColour(set, kLightColour, m_LightColour);
    effect_resource::WriteFloat(set, kLightRange, m_LightRange);
}
