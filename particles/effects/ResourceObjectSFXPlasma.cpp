/*
 * Carries a plasma bolt's sounds, its light and the materials of hits between a property set and
 * plain fields. Construction makes the object the current instance; declaring offers the fields
 * under fixed names, reading copies the set into the fields, and writing copies them back. The
 * three passes share the same name constants, so a name changed there changes in all of them.
 */
#include "particles/effects/ResourceObjectSFXPlasma.h"

namespace {

// The getters ask for 0 and 1 by number, and the constructor passes the count 2, so both depend on
// this list.
const char* const kPlasmaSounds[] = {"SoundBoltFire", "SoundBoltExplode"};
const char* const kPlasmaLightColour = "LightColour";
const char* const kPlasmaLightRange = "LightRange";
const char* const kPlasmaMaterials[ResourceObjectSFXPlasma::PART_COUNT] = {"MaterialHead", "MaterialRear", "MaterialBody",
                                                                     "MaterialHeadCower"};
// The package of the plasma bolt.
const EffectResourceNames kPlasmaNames = {"ResourceSFXPlasma", "global_aiplasmabolt", "AIResourceObjectSFXPlasma"};

}  // namespace

ResourceObjectSFXPlasma::ResourceObjectSFXPlasma() : m_Sounds(kPlasmaSounds, 2), m_Materials(kPlasmaMaterials, PART_COUNT) {
    m_bLoadsNothing = true;
    effect_resource::BecomeCurrent(this, m_KeyName, kPlasmaNames);
}

// Drop names no instance, so the end of an older resource also leaves none current.
ResourceObjectSFXPlasma::~ResourceObjectSFXPlasma() { EffectInstance<ResourceObjectSFXPlasma>::Drop(); }

void ResourceObjectSFXPlasma::DeclareVariables() {
    effect_resource::DeclareBase(*this);
    PQVariableSet* set = GetVariableSet();
    m_Sounds.Declare(set);
    effect_resource::DeclareColour(set, kPlasmaLightColour, m_LightColour);
    effect_resource::DeclareFloat(set, kPlasmaLightRange, m_LightRange);
    m_Materials.Declare(set);
}

void ResourceObjectSFXPlasma::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    m_Sounds.Read(set);
    effect_resource::ReadColour(set, kPlasmaLightColour, m_LightColour);
    effect_resource::ReadFloat(set, kPlasmaLightRange, m_LightRange);
    m_Materials.Read(set);
    m_bPropertiesRead = true;
}

void ResourceObjectSFXPlasma::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_Sounds.Write(set);
    effect_resource::WriteColour(set, kPlasmaLightColour, m_LightColour);
    effect_resource::WriteFloat(set, kPlasmaLightRange, m_LightRange);
    m_Materials.Write(set);
}
