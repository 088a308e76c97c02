/*
 * Holds the data of one hit and copies it to and from a set of named variables. DeclareVariables
 * creates the variables and remembers each in a slot of m_Variables; WriteVariables and
 * ReadVariables then go through the same slots, so declaring has to come first. The direction is
 * derived from origin and position on construction, but read back as stored.
 */
#include "world/DamageInfo.h"

#include <cmath>
#include <string>

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"

namespace {

const char* const kDamageTypeNames[10] = {
    "DAMAGETYPE_PIERCESOFT", "DAMAGETYPE_PIERCEHARD", "DAMAGETYPE_SLASH", "DAMAGETYPE_PUNCH",
    "DAMAGETYPE_BLAST",      "DAMAGETYPE_HEAT",       "DAMAGETYPE_CORROSIVE",
    "DAMAGETYPE_ELECTRICITY", "DAMAGETYPE_PSIOPS",    "DAMAGETYPE_LIGHT"};

// The order has to match the vectors arrays in WriteVariables and ReadVariables, which pair with
// these names by index.
const char* const kVectorNames[4] = {"m_Pos", "m_Normal", "m_Origin", "m_Dir"};
// Slots run in this order: the intensities, the four vectors, the damage, the aggressor. The
// vector at kFirstVector + 2 is therefore m_Origin.
constexpr int kFirstVector = DamageInfo::kIntensityCount;
constexpr int kDamageSlot = kFirstVector + 4;
constexpr int kAggressorSlot = kDamageSlot + 1;

}  // namespace

DamageInfo::DamageInfo(const Vec3& position, const Vec3& normal, const Vec3& origin,
                       Abstract* aggressor, float damage)
    : m_Pos(position), m_Normal(normal), m_Origin(origin), m_fDamage(damage),
      m_pAggressor(aggressor) {
    ComputeDirection();
}

// Gives the unit vector from origin to position: from (0, 0, 0) to (3, 0, 4) the length is 5 and
// the direction (0.6, 0, 0.8). The squares are summed as doubles, since large float distances
// could overflow when squared.
void DamageInfo::ComputeDirection() {
    const float dx = m_Pos.x - m_Origin.x;
    const float dy = m_Pos.y - m_Origin.y;
    const float dz = m_Pos.z - m_Origin.z;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz);
    if (length > 0) {
        const double inverse = 1.0 / length;
        m_Dir = {float(dx * inverse), float(dy * inverse), float(dz * inverse)};
    } else {
        // Position and origin coincide, so there is no direction to derive; a fixed unit vector
        // avoids dividing by zero.
        m_Dir = {0, 1, 0};
    }
}

const char* DamageInfo::GetDamageTypeName(int index) {
    // An index outside the table gives an empty string, not null, so the result can be used as
    // text unchecked.
    return index >= 0 && index < 10 ? kDamageTypeNames[index] : "";
}

void DamageInfo::DeclareVariables(PQVariableSet& ownerSet) {
    auto* set = new PQVariableSet("DamageInfo");
    ownerSet.Add(set);
    for (int i = 0; i < kIntensityCount; ++i) {
        auto* variable = new PQVariableFloat("m_Intensity_" + std::to_string(i) + "_");
        set->Add(variable);
        m_Variables[i] = variable;
    }
    for (int i = 0; i < 4; ++i) {
        auto* variable = new PQVariableSetVector3(kVectorNames[i]);
        set->Add(variable);
        m_Variables[kFirstVector + i] = variable;
    }
    auto* damage = new PQVariableFloat("m_fDamage");
    set->Add(damage);
    m_Variables[kDamageSlot] = damage;
    auto* aggressor = new PQVariableAbstractRef("m_pAggressor");
    set->Add(aggressor);
    m_Variables[kAggressorSlot] = aggressor;
}

void DamageInfo::WriteVariables() {
    // The cast yields null for an empty slot or a variable of another type, and that value is then
    // skipped.
    for (int i = 0; i < kIntensityCount; ++i)
        if (auto* v = dynamic_cast<PQVariableFloat*>(m_Variables[i])) v->SetValue(m_Intensity[i]);
    const Vec3* vectors[4] = {&m_Pos, &m_Normal, &m_Origin, &m_Dir};
    for (int i = 0; i < 4; ++i)
        if (auto* v = dynamic_cast<PQVariableSetVector3*>(m_Variables[kFirstVector + i]))
            v->SetValue(*vectors[i]);
    if (auto* v = dynamic_cast<PQVariableFloat*>(m_Variables[kDamageSlot])) v->SetValue(m_fDamage);
    if (auto* v = dynamic_cast<PQVariableAbstractRef*>(m_Variables[kAggressorSlot]))
        v->Set(ObjectRegistry::Instance().FindLive(m_pAggressor), true);
}

void DamageInfo::ReadVariables() {
    for (int i = 0; i < kIntensityCount; ++i)
        if (auto* v = dynamic_cast<PQVariableFloat*>(m_Variables[i])) m_Intensity[i] = v->Get();
    Vec3* vectors[4] = {&m_Pos, &m_Normal, &m_Origin, &m_Dir};
    for (int i = 0; i < 4; ++i)
        if (auto* v = dynamic_cast<PQVariableSetVector3*>(m_Variables[kFirstVector + i]))
            *vectors[i] = v->GetValue();
    if (auto* v = dynamic_cast<PQVariableFloat*>(m_Variables[kDamageSlot])) m_fDamage = v->Get();
    if (auto* v = dynamic_cast<PQVariableAbstractRef*>(m_Variables[kAggressorSlot]))
        m_pAggressor = ObjectRegistry::Instance().FindLive(v->GetTarget());
}
