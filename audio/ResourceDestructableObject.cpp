/*
 * Ties a destructable object's script properties to its fields and works out the health a hit
 * takes. DeclareVariables builds the property set; plain values are bound to their fields, while
 * the three models and the death sound are carried across by HoldNamed when reading and ShowHeld
 * when writing. ReadVariables also marks the object loaded, as there is no separate loading step.
 * ComputeDamage uses only the strengths and the hit.
 */
#include "audio/ResourceDestructableObject.h"

#include "core/BoundVariable.h"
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

// The reference's name becomes the held resource's, or stays as it is when none is held.
void ShowHeld(PQVariableSet* set, const char* name, ResourceBasePtr& held) {
    // A reference that has a name but no resource yet is shown by that name, so writing the
    // properties does not lose it.
    auto* reference = set->FindAs<PQVariableAbstractRef>(name);
    if (!reference) return;
    if (ResourceObject* resource = held.GetResource())
        reference->Set(resource, true);
    else if (!held.ToString().empty())
        reference->FromString(held.ToString(), true);
}

void HoldNamed(PQVariableSet* set, const char* name, ResourceBasePtr& held) {
    // Only the name is taken over. If the set lacks the property, the held reference stays as it
    // was.
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(name)) held.SetByName(reference->ToString());
}

}  // namespace

ResourceDestructableObject::ResourceDestructableObject() {
    m_KeyName = InternedName("ResourceDestructableObject");
    // Loaded once its properties are read; a count taken before that is not a failure.
    m_bLoadsNothing = true;
    // A type the script leaves out keeps -1, which ComputeDamage skips, so an object takes damage
    // only from types given a strength above 0.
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
        AddBoundVariable(strengths, DamageInfo::GetDamageTypeName(type), &m_Strengths[size_t(type)]);
    AddBoundVariable(set, "Dynamic", &m_Dynamic);
    AddBoundVariable(set, "SetOnFireAtHealthPercent", &m_SetOnFireAtHealthPercent);
    AddBoundVariable(set, "SelfDamageWhenOnFire", &m_SelfDamageWhenOnFire);
    auto* pieces = new PQVariableSet("PiecesMovement");
    set->Add(pieces);
    AddBoundVariable(pieces, "PieceDensity", &m_PieceDensity);
    AddBoundVariable(pieces, "BlastStrength", &m_BlastStrength);
    AddBoundVariable(pieces, "BlastExplode", &m_BlastExplode);
    AddBoundVariable(pieces, "BlastExplodeRadius", &m_BlastExplodeRadius);
    AddBoundVariable(pieces, "FlamingBits", &m_FlamingBits);
    // Every property starts as its field, so what a script leaves out keeps its default.
    WriteVariables();
}

void ResourceDestructableObject::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    // Store carries the bound properties into their fields. The four references are bound to none,
    // so they follow by hand.
    set->Store();
    HoldNamed(set, kModelWhole, m_ModelWhole);
    HoldNamed(set, kModelDead, m_ModelDead);
    HoldNamed(set, kModelPieces, m_ModelPieces);
    HoldNamed(set, kSoundDeath, m_SoundDeath);
    m_bPropertiesRead = true;
    // Load is empty for this class, so the flag has to be set here.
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
    // Stops before index 8: that strength has a property but adds no damage here.
    for (int type = 0; type < kDamagingTypes; ++type) {
        const float strength = m_Strengths[size_t(type)];
        // With a damage of 40, an intensity of 0.5 against strength 2 takes 10 and one of 0.25
        // against strength 5 takes 2, 12 in all. The test keeps out a division by 0 and negative
        // strengths, which would lower the sum.
        if (strength > 0.0f) damage += info.m_Intensity[type] * info.m_fDamage / strength;
    }
    return damage;
}
