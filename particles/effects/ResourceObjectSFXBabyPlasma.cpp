/*
 * Binds two sounds, a scale and three materials to one resource through a sound list, a float and
 * a material list. Declaring, reading and writing each handle the base's properties first and then
 * these three groups under the same names.
 */
#include "particles/effects/ResourceObjectSFXBabyPlasma.h"

namespace {

// The order is fixed by the header, where GetSoundBoltFire reads place 0 and GetSoundBoltExplode
// place 1.
const char* const kSounds[] = {"SoundBoltFire", "SoundBoltExplode"};
const char* const kScaleFactor = "ScaleFactor";
// Indexed by Part, so the names must follow the enum's order.
const char* const kMaterials[ResourceObjectSFXBabyPlasma::PART_COUNT] = {"MaterialHead", "MaterialRear",
                                                                         "MaterialBody"};
const EffectResourceNames kNames = {"ResourceSFXBabyPlasma", "Global_AIBabyPlasma",
                                    "AIResourceObjectSFXBabyPlasma"};

}  // namespace

ResourceObjectSFXBabyPlasma::ResourceObjectSFXBabyPlasma()
    : m_Sounds(kSounds, 2), m_Materials(kMaterials, PART_COUNT) {
    m_bLoadsNothing = true;
    effect_resource::BecomeCurrent(this, m_KeyName, kNames);
}

ResourceObjectSFXBabyPlasma::~ResourceObjectSFXBabyPlasma() { EffectInstance<ResourceObjectSFXBabyPlasma>::Drop(); }

void ResourceObjectSFXBabyPlasma::DeclareVariables() {
    effect_resource::DeclareBase(*this);
    PQVariableSet* set = GetVariableSet();
    m_Sounds.Declare(set);
    effect_resource::DeclareFloat(set, kScaleFactor, m_ScaleFactor);
    m_Materials.Declare(set);
}

void ResourceObjectSFXBabyPlasma::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    m_Sounds.Read(set);
    // Without a ScaleFactor variable the field keeps its value, 0.5 unless something was read
    // before.
    effect_resource::ReadFloat(set, kScaleFactor, m_ScaleFactor);
    m_Materials.Read(set);
    m_bPropertiesRead = true;
}

void ResourceObjectSFXBabyPlasma::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_Sounds.Write(set);
    effect_resource::WriteFloat(set, kScaleFactor, m_ScaleFactor);
    m_Materials.Write(set);
}
