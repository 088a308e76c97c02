/*
 * Holds a death sound and a material for each of three bug kinds, as references that scripts set
 * by name. Declaring adds one abstract reference per property, reading passes its text to the held
 * reference, and writing puts the held resource back into the variable. The shared class does this
 * work; each kind adds its own names and marks its newest instance as current.
 */
#include "particles/ResourceObjectSFXGroundBug.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXBlaster);
PQ_REGISTER_BUILDER(ResourceObjectSFXChariot);
PQ_REGISTER_BUILDER(ResourceObjectSFXCliffMite);

namespace {

const char* const kSoundDeath = "SoundDeath";
const char* const kMaterial = "Material";

}  // namespace

ResourceObjectSFXGroundBug::ResourceObjectSFXGroundBug(const char* keyName, const char* package,
                                                       const char* objectName) {
    m_KeyName = InternedName(keyName);
    SetPackageByName(package);
    // A name already taken is left to its holder; the resource is still the kind's current one.
    SetName(objectName);
}

ResourceObjectSFXGroundBug::~ResourceObjectSFXGroundBug() {
    m_Material.Clear();
    m_SoundDeath.Clear();
}

void ResourceObjectSFXGroundBug::DeclareVariables() {
    ResourceObject::DeclareVariables();
    // A script that names no package leaves the object in the one its constructor chose.
    ResourceObject::WriteVariables();
    // Only the base variables are filled at this point: the call above names ResourceObject, so it
    // does not dispatch to this class's own WriteVariables.
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kSoundDeath));
    set->Add(new PQVariableAbstractRef(kMaterial));
}

void ResourceObjectSFXGroundBug::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A property the set lacks leaves its reference as it was.
    if (auto* sound = set->FindAs<PQVariableAbstractRef>(kSoundDeath)) m_SoundDeath.SetByName(sound->ToString());
    if (auto* material = set->FindAs<PQVariableAbstractRef>(kMaterial)) m_Material.SetByName(material->ToString());
    // Reached only with a variable set, so the flag stays untouched when there was nothing to read
    // from.
    m_bPropertiesRead = true;
}

void ResourceObjectSFXGroundBug::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* variable = set->FindAs<PQVariableAbstractRef>(kSoundDeath)) variable->Set(m_SoundDeath.Get(), true);
    if (auto* variable = set->FindAs<PQVariableAbstractRef>(kMaterial)) variable->Set(m_Material.Get(), true);
}

// The kind's name is pasted into all three strings: Blaster gets the key name
// "ResourceSFXBlaster", the package "Global_AIBlaster" and the object name
// "AIResourceObjectSFXBlaster".
#define TOLVENAR_GROUND_BUG_SFX_BODY(Kind)                                                              \
    ResourceObjectSFX##Kind::ResourceObjectSFX##Kind()                                                  \
        : ResourceObjectSFXGroundBug("ResourceSFX" #Kind, "Global_AI" #Kind, "AIResourceObjectSFX" #Kind) { \
        s_Current = this;                                                                               \
    }                                                                                                   \
    ResourceObjectSFX##Kind::~ResourceObjectSFX##Kind() { s_Current = nullptr; }

TOLVENAR_GROUND_BUG_SFX_BODY(Blaster)
TOLVENAR_GROUND_BUG_SFX_BODY(Chariot)
TOLVENAR_GROUND_BUG_SFX_BODY(CliffMite)
