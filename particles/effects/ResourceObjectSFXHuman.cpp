/*
 * Holds one bounce sound and two materials as references that are declared, read and written by
 * name. The constructor claims the class's current slot only when it is free, and the destructor
 * empties it, so which object GetInstance returns depends on the order in which instances come and
 * go.
 */
#include "particles/effects/ResourceObjectSFXHuman.h"

#include "particles/effects/EffectResource.h"

namespace {

// Declaring, reading and writing all use these constants, which keeps the three methods on the
// same property names.
const char* const kSoundGibBounce = "SoundGibBounce";
const char* const kHumanMaterial = "MaterialMPMarauder";
const char* const kMaterialShield = "MaterialMPMarauderShield";

const EffectResourceNames kHumanNames = {"ResourceSFXHuman", "Global_AIGrunt",
                                    "AIResourceObjectSFXHuman"};

}  // namespace

ResourceObjectSFXHuman::ResourceObjectSFXHuman() {
    // Set before the test below, so it holds for every instance, current or not.
    m_bLoadsNothing = true;
    // The first instance stays the one every soldier reads; a later one keeps the names its
    // bases gave it.
    if (!GetInstance()) effect_resource::BecomeCurrent(this, m_KeyName, kHumanNames);
}

ResourceObjectSFXHuman::~ResourceObjectSFXHuman() {
    // This empties the slot whichever instance is dying. If A is current and a later B is
    // destroyed, GetInstance returns none although A lives, and the next one constructed becomes
    // current.
    EffectInstance<ResourceObjectSFXHuman>::Drop();
    m_MaterialMPMarauderShield.Release();
    m_MaterialMPMarauder.Release();
    m_SoundGibBounce.Release();
}

void ResourceObjectSFXHuman::DeclareVariables() {
    effect_resource::DeclareBase(*this);
    PQVariableSet* set = GetVariableSet();
    effect_resource::DeclareReference(set, kSoundGibBounce);
    effect_resource::DeclareReference(set, kHumanMaterial);
    effect_resource::DeclareReference(set, kMaterialShield);
}

// Each reference is matched by its name, so these lines do not depend on the order of declaration.
void ResourceObjectSFXHuman::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    effect_resource::ReadReference(set, kSoundGibBounce, m_SoundGibBounce);
    effect_resource::ReadReference(set, kHumanMaterial, m_MaterialMPMarauder);
    effect_resource::ReadReference(set, kMaterialShield, m_MaterialMPMarauderShield);
    m_bPropertiesRead = true;
}

void ResourceObjectSFXHuman::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    effect_resource::WriteReference(set, kSoundGibBounce, m_SoundGibBounce);
    effect_resource::WriteReference(set, kHumanMaterial, m_MaterialMPMarauder);
    effect_resource::WriteReference(set, kMaterialShield, m_MaterialMPMarauderShield);
}
