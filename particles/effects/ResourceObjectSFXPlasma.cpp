#include "particles/effects/ResourceObjectSFXPlasma.h"

namespace {

const char* const kSounds[] = {"SoundBoltFire", "SoundBoltExplode"};
const char* const kLightColour = "LightColour";
const char* const kLightRange = "LightRange";
const char* const kMaterials[ResourceObjectSFXPlasma::PART_COUNT] = {"MaterialHead", "MaterialRear", "MaterialBody",
                                                                     "MaterialHeadCower"};
// The package of the plasma bolt.
const EffectResourceNames kNames = {"ResourceSFXPlasma", "global_aiplasmabolt", "AIResourceObjectSFXPlasma"};

}  // namespace

ResourceObjectSFXPlasma::ResourceObjectSFXPlasma() : m_Sounds(kSounds, 2), m_Materials(kMaterials, PART_COUNT) {
    m_bLoadsNothing = true;
    effect_resource::BecomeCurrent(this, m_KeyName, kNames);
}

ResourceObjectSFXPlasma::~ResourceObjectSFXPlasma() { EffectInstance<ResourceObjectSFXPlasma>::Drop(); }

void ResourceObjectSFXPlasma::DeclareVariables() {
    effect_resource::DeclareBase(*this);
    PQVariableSet* set = GetVariableSet();
    m_Sounds.Declare(set);
    effect_resource::DeclareColour(set, kLightColour, m_LightColour);
    effect_resource::DeclareFloat(set, kLightRange, m_LightRange);
    m_Materials.Declare(set);
}

void ResourceObjectSFXPlasma::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    m_Sounds.Read(set);
    effect_resource::ReadColour(set, kLightColour, m_LightColour);
    effect_resource::ReadFloat(set, kLightRange, m_LightRange);
    m_Materials.Read(set);
    m_bPropertiesRead = true;
}

void ResourceObjectSFXPlasma::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_Sounds.Write(set);
    effect_resource::WriteColour(set, kLightColour, m_LightColour);
    effect_resource::WriteFloat(set, kLightRange, m_LightRange);
    m_Materials.Write(set);
}
