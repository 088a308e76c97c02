/*
 * Holds the table of point values and bonuses that scoring reads, and exposes each one as a named
 * property. One table at a time is current: constructing a table makes it so, destroying one
 * clears the pointer, and Instance() builds a table with the built-in values when there is none.
 * DeclareVariables ties the names to the members, after which the read and write methods move all
 * values in one call each.
 */
#include "ai/ScoreValues.h"

#include "core/Builder.h"
#include "core/BoundVariable.h"

PQ_REGISTER_BUILDER(ScoreValues);

namespace {

// Does not keep a table alive; the constructor and destructor are what maintain it.
ScoreValues* s_Current = nullptr;

}  // namespace

// The newest table wins, so one built later, for example through the registered builder, replaces
// the one Instance() returned before.
ScoreValues::ScoreValues() {
    s_Current = this;
}

ScoreValues::~ScoreValues() {
    // Any table going away leaves none current, even an older one: the next use builds anew.
    s_Current = nullptr;
}

ScoreValues* ScoreValues::Instance() {
    if (!s_Current) new ScoreValues();  // becomes current in its constructor
    return s_Current;
}

// Each name is bound to the address of its member, so a new value needs only its line here to be
// loaded and saved.
void ScoreValues::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    AddBoundVariable(set, "WarriorScore", &m_WarriorScore);
    AddBoundVariable(set, "TigerScore", &m_TigerScore);
    AddBoundVariable(set, "TigerShardScore", &m_TigerShardScore);
    AddBoundVariable(set, "TigerSpitScore", &m_TigerSpitScore);
    AddBoundVariable(set, "HopperScore", &m_HopperScore);
    AddBoundVariable(set, "HopperRipplerScore", &m_HopperRipplerScore);
    AddBoundVariable(set, "HopperFireFly", &m_HopperFireFly);
    AddBoundVariable(set, "TankerScore", &m_TankerScore);
    AddBoundVariable(set, "BabyTankerScore", &m_BabyTankerScore);
    AddBoundVariable(set, "PlasmaScore", &m_PlasmaScore);
    AddBoundVariable(set, "BabyPlasmaScore", &m_BabyPlasmaScore);
    AddBoundVariable(set, "ChariotScore", &m_ChariotScore);
    AddBoundVariable(set, "CliffMiteScore", &m_CliffMiteScore);
    AddBoundVariable(set, "SentinelScore", &m_SentinelScore);
    AddBoundVariable(set, "BlasterScore", &m_BlasterScore);
    AddBoundVariable(set, "RoyalScore", &m_RoyalScore);
    AddBoundVariable(set, "RoyalXXXScore", &m_RoyalXXXScore);
    AddBoundVariable(set, "MindBugScore", &m_MindBugScore);
    AddBoundVariable(set, "RhinoScore", &m_RhinoScore);
    AddBoundVariable(set, "KeltanDeathPenalty", &m_KeltanDeathPenalty);
    AddBoundVariable(set, "ParTimeBonusScore", &m_ParTimeBonusScore);
    AddBoundVariable(set, "HealthLeftBonus", &m_HealthLeftBonus);
    AddBoundVariable(set, "EasyModifier", &m_EasyModifier);
    AddBoundVariable(set, "HardModifier", &m_HardModifier);
    AddBoundVariable(set, "VeryHardModifier", &m_VeryHardModifier);
    AddBoundVariable(set, "CheeseFactor", &m_CheeseFactor);
    AddBoundVariable(set, "EasyCompletionBonus", &m_EasyCompletionBonus);
    AddBoundVariable(set, "NormalCompletionBonus", &m_NormalCompletionBonus);
    AddBoundVariable(set, "HardCompletionBonus", &m_HardCompletionBonus);
    AddBoundVariable(set, "VeryHardCompletionBonus", &m_VeryHardCompletionBonus);
}

void ScoreValues::ReadVariables() {
    GameObject::ReadVariables();
    // Store passes the set's values to the bound members; without a set the members keep what they
    // have.
    if (PQVariableSet* set = FindVariableSet()) set->Store();
}

void ScoreValues::WriteVariables() {
    GameObject::WriteVariables();
    // The opposite direction, refreshing the set from the members.
    GetVariableSet()->Fetch();
}
