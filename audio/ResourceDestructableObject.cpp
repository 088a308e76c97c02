#include "audio/ResourceDestructableObject.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(ResourceDestructableObject, 1);

namespace {

const char* const kModelWhole = "ModelWhole";
const char* const kModelDead = "ModelDead";
const char* const kModelPieces = "ModelPieces";
const char* const kSoundDeath = "SoundDeath";
// Strengths 9 and 10 (light and the unnamed slot) have no property.
constexpr int kStrengthProperties = 9;

template <class Variable, class Field>
Variable* Bound(Variable* variable, Field* field) {
    variable->Bind(field);
    return variable;
}

// The reference's name becomes the held resource's, or stays as it is when none is held.
void ShowHeld(PQVariableSet* set, const char* name, ResourceBasePtr& held) {
    auto* reference = set->FindAs<PQVariableAbstractRef>(name);
    if (!reference) return;
    if (ResourceObject* resource = held.GetResource())
        reference->Set(resource, true);
    else if (!held.ToString().empty())
        reference->FromString(held.ToString(), true);
}

void HoldNamed(PQVariableSet* set, const char* name, ResourceBasePtr& held) {
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(name)) held.SetByName(reference->ToString());
}

}  // namespace

ResourceDestructableObject::ResourceDestructableObject() {
    m_KeyName = InternedName("ResourceDestructableObject");
    // Loaded once its properties are read; a count taken before that is not a failure.
    m_bLoadsNothing = true;
    m_Strengths.fill(-1.0f);
}

void ResourceDestructableObject::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kModelWhole));
    set->Add(new PQVariableAbstractRef(kModelDead));
    set->Add(new PQVariableAbstractRef(kModelPieces));
    set->Add(new PQVariableAbstractRef(kSoundDeath));
    auto* strengths = new PQVariableSet("DamageStrength");
    set->Add(strengths);
    for (int type = 0; type < kStrengthProperties; ++type)
        strengths->Add(Bound(new PQVariableFloat(DamageInfo::GetDamageTypeName(type)), &m_Strengths[size_t(type)]));
    set->Add(Bound(new PQVariableBool("Dynamic"), &m_Dynamic));
    set->Add(Bound(new PQVariableBool("SetOnFireAtHealthPercent"), &m_SetOnFireAtHealthPercent));
    set->Add(Bound(new PQVariableFloat("SelfDamageWhenOnFire"), &m_SelfDamageWhenOnFire));
    auto* pieces = new PQVariableSet("PiecesMovement");
    set->Add(pieces);
    pieces->Add(Bound(new PQVariableFloat("PieceDensity"), &m_PieceDensity));
    pieces->Add(Bound(new PQVariableFloat("BlastStrength"), &m_BlastStrength));
    pieces->Add(Bound(new PQVariableBool("BlastExplode"), &m_BlastExplode));
    pieces->Add(Bound(new PQVariableFloat("BlastExplodeRadius"), &m_BlastExplodeRadius));
    pieces->Add(Bound(new PQVariableBool("FlamingBits"), &m_FlamingBits));
    // Every property starts as its field, so what a script leaves out keeps its default.
    WriteVariables();
}

void ResourceDestructableObject::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    HoldNamed(set, kModelWhole, m_ModelWhole);
    HoldNamed(set, kModelDead, m_ModelDead);
    HoldNamed(set, kModelPieces, m_ModelPieces);
    HoldNamed(set, kSoundDeath, m_SoundDeath);
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceDestructableObject::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    ShowHeld(set, kModelWhole, m_ModelWhole);
    ShowHeld(set, kModelDead, m_ModelDead);
    ShowHeld(set, kModelPieces, m_ModelPieces);
    ShowHeld(set, kSoundDeath, m_SoundDeath);
}

float ResourceDestructableObject::ComputeDamage(const DamageInfo& info) const {
    float damage = 0.0f;
    for (int type = 0; type < kDamagingTypes; ++type) {
        const float strength = m_Strengths[size_t(type)];
        if (strength > 0.0f) damage += info.m_Intensity[type] * info.m_fDamage / strength;
    }
    return damage;
}
