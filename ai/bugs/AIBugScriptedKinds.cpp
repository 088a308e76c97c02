#include "ai/bugs/AIBugScriptedKinds.h"

#include "ai/AIAnimation.h"
#include "ai/AIRules.h"
#include "core/PQVariableEnum.h"

namespace {

const char* const kSpecialMode = "Special_Mode";

template <class E>
void ReadMode(const PQVariableSet* set, E& mode) {
    if (auto* v = set ? set->FindAs<PQVariableEnum<E>>(kSpecialMode) : nullptr) mode = v->Get();
}
template <class E>
void WriteMode(PQVariableSet* set, E mode) {
    if (auto* v = set->FindAs<PQVariableEnum<E>>(kSpecialMode)) v->Set(mode);
}

}  // namespace

// ---- AIBugPlasma ----------------------------------------------------------------------------------

bool AIBugPlasma::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGPLASMA || AIBug::IsA(type);
}

void AIBugPlasma::DeclareVariables() {
    AIBug::DeclareVariables();
    GetVariableSet()->Add(new PQVariableEnum<eAIPlasmaBugSpecialMode>(kSpecialMode, m_SpecialMode));
}

void AIBugPlasma::ReadVariables() {
    AIBug::ReadVariables();
    ReadMode(FindVariableSet(), m_SpecialMode);
}

void AIBugPlasma::WriteVariables() {
    AIBug::WriteVariables();
    WriteMode(GetVariableSet(), m_SpecialMode);
}

// ---- AIBugTankerBaby ------------------------------------------------------------------------------

bool AIBugTankerBaby::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGBABYTANKER || AIBug::IsA(type);
}

void AIBugTankerBaby::DeclareVariables() {
    AIBug::DeclareVariables();
    GetVariableSet()->Add(new PQVariableEnum<eAIBabyTankerBugSpecialMode>(kSpecialMode, m_SpecialMode));
}

void AIBugTankerBaby::ReadVariables() {
    AIBug::ReadVariables();
    ReadMode(FindVariableSet(), m_SpecialMode);
}

void AIBugTankerBaby::WriteVariables() {
    AIBug::WriteVariables();
    WriteMode(GetVariableSet(), m_SpecialMode);
}

void AIBugTankerBaby::PlayScriptedAnimation(AIAnimation* animation, bool) {
    if (!animation) return;
    m_ScriptedAnimation = animation;
    m_ScriptedStart = airules::Now();
}

void AIBugTankerBaby::ApplyScriptedAnimationEnd() {
    m_ScriptedAnimation = nullptr;
    ApplyNextVulnerability();
}
