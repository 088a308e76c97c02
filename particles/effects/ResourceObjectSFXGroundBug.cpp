#include "particles/effects/ResourceObjectSFXGroundBug.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"

PQ_REGISTER_BUILDER(ResourceObjectSFXBlaster);
PQ_REGISTER_BUILDER(ResourceObjectSFXChariot);
PQ_REGISTER_BUILDER(ResourceObjectSFXCliffMite);
PQ_REGISTER_BUILDER(ResourceObjectSFXHopper);
PQ_REGISTER_BUILDER(ResourceObjectSFXHopperFirefly);

namespace {

const char* const kMaterial = "Material";

}  // namespace

ResourceObjectSFXGroundBug::ResourceObjectSFXGroundBug(const char* keyName, const char* package,
                                                       const char* objectName, const char* soundKey)
    : m_SoundKey(soundKey) {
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
    PQVariableSet* set = GetVariableSet();
    if (m_SoundKey) set->Add(new PQVariableAbstractRef(m_SoundKey));
    set->Add(new PQVariableAbstractRef(kMaterial));
}

void ResourceObjectSFXGroundBug::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* sound = m_SoundKey ? set->FindAs<PQVariableAbstractRef>(m_SoundKey) : nullptr)
        m_SoundDeath.SetByName(sound->ToString());
    if (auto* material = set->FindAs<PQVariableAbstractRef>(kMaterial)) m_Material.SetByName(material->ToString());
    m_bPropertiesRead = true;
}

void ResourceObjectSFXGroundBug::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* variable = m_SoundKey ? set->FindAs<PQVariableAbstractRef>(m_SoundKey) : nullptr)
        variable->Set(m_SoundDeath.Get(), true);
    if (auto* variable = set->FindAs<PQVariableAbstractRef>(kMaterial)) variable->Set(m_Material.Get(), true);
}

#define TOLVENAR_BUG_SFX_BODY(Kind, package, sound)                                                          \
    ResourceObjectSFX##Kind::ResourceObjectSFX##Kind()                                                  \
        : ResourceObjectSFXGroundBug("ResourceSFX" #Kind, package, "AIResourceObjectSFX" #Kind, sound) { \
        s_Current = this;                                                                               \
    }                                                                                                   \
    ResourceObjectSFX##Kind::~ResourceObjectSFX##Kind() { s_Current = nullptr; }

TOLVENAR_BUG_SFX_BODY(Blaster, "Global_AIBlaster", "SoundDeath")
TOLVENAR_BUG_SFX_BODY(Chariot, "Global_AIChariot", "SoundDeath")
TOLVENAR_BUG_SFX_BODY(CliffMite, "Global_AICliffMite", "SoundDeath")
TOLVENAR_BUG_SFX_BODY(Hopper, "Global_AIHopper", nullptr)
// The firefly's package is named shorter than its class.
TOLVENAR_BUG_SFX_BODY(HopperFirefly, "Global_AIFirefly", "SoundFireSpurt")
