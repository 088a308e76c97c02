/*
 * Carries each kind's special mode between its field and its property, picks the material that a
 * hit on the plasma bug shows, and keeps the baby tanker's scripted animation with its start time.
 * Both kinds go through the same two mode templates, which differ only by enum type. In each
 * variable override the AIBug step runs first, then the kind's own.
 */
#include "ai/bugs/AIBugScriptedKinds.h"

#include "ai/AIAnimation.h"
#include "ai/AIRules.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "particles/effects/ResourceObjectSFXPlasma.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"

// Levels place them by name.
PQ_REGISTER_BUILDER(AIBugPlasma, 0);
PQ_REGISTER_BUILDER(AIBugTankerBaby, 0);

namespace {

const char* const kScriptedKindsSpecialMode = "Special_Mode";

// A null set, or one without the property under this enum type, leaves the mode at its present
// value.
template <class E>
void ReadMode(const PQVariableSet* set, E& mode) {
    if (auto* v = set ? set->FindAs<PQVariableEnum<E>>(kScriptedKindsSpecialMode) : nullptr) mode = v->Get();
}
// The set must not be null here, while ReadMode accepts that; hence the callers write through
// GetVariableSet() and read through FindVariableSet().
template <class E>
void WriteMode(PQVariableSet* set, E mode) {
    if (auto* v = set->FindAs<PQVariableEnum<E>>(kScriptedKindsSpecialMode)) v->Set(mode);
}

}  // namespace

// ---- AIBugPlasma ----------------------------------------------------------------------------------

bool AIBugPlasma::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGPLASMA || AIBug::IsA(type);
}

void AIBugPlasma::DeclareVariables() {
    AIBug::DeclareVariables();
    GetVariableSet()->Add(new PQVariableEnum<eAIPlasmaBugSpecialMode>(kScriptedKindsSpecialMode, m_SpecialMode));
}

void AIBugPlasma::ReadVariables() {
    AIBug::ReadVariables();
    ReadMode(FindVariableSet(), m_SpecialMode);
}

void AIBugPlasma::WriteVariables() {
    AIBug::WriteVariables();
    WriteMode(GetVariableSet(), m_SpecialMode);
}

// The struck part chooses the region: part 1 gives PART_HEAD in AIPBSM_TRACKPLAYER and
// PART_HEAD_COWER in the other modes, parts 2 and 3 give PART_REAR, and part 0 stays PART_BODY.
void AIBugPlasma::ApplyDamage(DamageInfo& info) {
    SetAggressor(ObjectRegistry::Instance().FindLiveAs<AIEntity>(info.m_pAggressor));
    // Read at each hit: a reloaded resource is seen at the next one.
    const ResourceObjectSFXPlasma* effects = ResourceObjectSFXPlasma::GetInstance();
    // The aggressor is already recorded at this point, so a missing resource costs only the
    // display.
    if (!effects) return;
    const int32_t part = GetCollisionInfo().GetHitPart();
    int region = ResourceObjectSFXPlasma::PART_BODY;
    if (part == kHeadPart)
        region = m_SpecialMode == AIPBSM_TRACKPLAYER ? ResourceObjectSFXPlasma::PART_HEAD
                                                     : ResourceObjectSFXPlasma::PART_HEAD_COWER;
    else if (part == kRearParts[0] || part == kRearParts[1])
        region = ResourceObjectSFXPlasma::PART_REAR;
    ShowDamage(effects->GetMaterial(region), info);
}

// ---- AIBugTankerBaby ------------------------------------------------------------------------------

bool AIBugTankerBaby::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGBABYTANKER || AIBug::IsA(type);
}

void AIBugTankerBaby::DeclareVariables() {
    AIBug::DeclareVariables();
    GetVariableSet()->Add(new PQVariableEnum<eAIBabyTankerBugSpecialMode>(kScriptedKindsSpecialMode, m_SpecialMode));
}

void AIBugTankerBaby::ReadVariables() {
    AIBug::ReadVariables();
    ReadMode(FindVariableSet(), m_SpecialMode);
}

void AIBugTankerBaby::WriteVariables() {
    AIBug::WriteVariables();
    WriteMode(GetVariableSet(), m_SpecialMode);
}

// A null request leaves the current animation and its start time untouched; a new animation
// replaces the current one and restarts the time.
void AIBugTankerBaby::PlayScriptedAnimation(AIAnimation* animation, bool) {
    if (!animation) return;
    m_ScriptedAnimation = animation;
    m_ScriptedStart = airules::Now();
}

// m_ScriptedStart keeps its old value, so it has a meaning only while m_ScriptedAnimation is set.
void AIBugTankerBaby::ApplyScriptedAnimationEnd() {
    m_ScriptedAnimation = nullptr;
    ApplyNextVulnerability();
}
