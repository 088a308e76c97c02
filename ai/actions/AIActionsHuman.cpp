#include "ai/actions/AIActionsHuman.h"

#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIEntity.h"
#include "ai/AIMovementPlanner.h"
#include "ai/AIRules.h"
#include "ai/actions/AIActionProperties.h"
#include "ai/humans/AIHuman.h"
#include "core/KeptCast.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/BoundVariable.h"
#include "player/weapons/AIWeapon.h"

namespace {

const char* const kHumanHotSpotType = "HotSpotType";
const char* const kHumanRadius = "Radius";
const char* const kHumanSpeed = "Speed";
const char* const kWeapon = "Weapon";
const char* const kHumanAnimation = "Animation";
const char* const kAnimationSet = "AnimationSet";
const char* const kStandardPose = "Standard_Pose";
const char* const kPlayImmediately = "PlayImmediately";
const char* const kMaxTime = "Max_Time";
const char* const kMaxRepetitions = "Max_Repetitions";
const char* const kHumanSetVulnerableDuring = "SetVulnerableDuring";
const char* const kHumanVulnerabilityDuring = "VulnerabilityDuring";
const char* const kHumanSetVulnerableAfter = "SetVulnerableAfter";
const char* const kHumanVulnerabilityAfter = "VulnerabilityAfter";
const char* const kAngle = "Angle";
const char* const kHumanActions = "Actions";

// The levels' degrees to the soldier's radians.
constexpr float kHumanRadiansPerDegree = 0.017453292f;

// A resource member's reference: the held resource, or the null name.
template <class R>
void WriteResource(PQVariableSet* set, const char* name, const ResourcePtr<R>& member) {
    auto* v = set->FindAs<PQVariableAbstractRef>(name);
    if (!v) return;
    if (R* resource = member.Get())
        v->Set(resource, true);
    else
        v->FromString("_NULL_", true);
}

}  // namespace

AIHuman* ResolveHuman(Abstract* target, Abstract* triggerer) {
    if (target) return KeptCast<AIHuman>(ObjectRegistry::Instance().FindLive(target));
    // A trigger box or a door that set the run off is no soldier, nor an entity of another class
    // whatever kind it says it is. One look-up and one class test on the live object.
    auto* human = KeptCast<AIHuman>(ObjectRegistry::Instance().FindLive(triggerer));
    return human && human->IsA(AITYPEID_HUMAN) ? human : nullptr;
}

// ---- The value setters --------------------------------------------------------------------------

template <class T>
void AIActionHumanValue<T>::DeclareVariables() {
    AIActionOnHuman::DeclareVariables();
    AddBoundVariable(GetVariableSet(), m_Property, &m_Value);
}

template class AIActionHumanValue<float>;
template class AIActionHumanValue<bool>;

void AIA_Human_SetNextPointAccurate::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->SetAccuratePoints(true, m_Value);
}

void AIA_Human_SetKneeling::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->SetKneeling(m_Value);
}

void AIA_Human_Gib::Execute(Abstract* triggerer) {
    // The body only: the soldier's death (its mode, squad and processing) is its own business.
    if (AIHuman* human = ResolveHuman(triggerer)) human->Gib(m_Value, false);
}

void AIA_Human_SetCanBreakIgnore::Execute(Abstract* triggerer) {
    AIHuman* human = ResolveHuman(triggerer);
    if (!human) return;
    human->SetBreakIgnore(m_Value);
    if (!m_Value) human->SetBreakIgnoreTarget(nullptr);
}

void AIA_Human_SetGunState::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->SetGunOn(m_Value);
}

void AIA_Human_SetPersonalGrenadeChance::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->SetPersonalGrenadeChance(m_Value);
}

void AIA_Human_SetPersonalAttractTurnChance::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->SetPersonalAttractTurnChance(m_Value);
}

void AIA_Human_SetPersonalKneelChance::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->SetPersonalKneelChance(m_Value);
}

void AIA_Human_SetSentryMode::Execute(Abstract* triggerer) {
    AIHuman* human = ResolveHuman(triggerer);
    if (!human) return;
    // The soldier's own setter leaves a flying soldier flying.
    if (m_Value) {
        human->SetSpecialMode(AIHSM_SENTRY);
        return;
    }
    human->SetSpecialMode(AIHSM_NONE);
    human->SetWasSentry(false);
}

// ---- Hot spots, salute, speed -------------------------------------------------------------------

void AIA_Human_GoToHotSpots::DeclareVariables() {
    AIActionOnHuman::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAIHotspotType>(kHumanHotSpotType, m_Type));
    AddBoundVariable(set, kHumanRadius, &m_Radius);
}

void AIA_Human_GoToHotSpots::ReadVariables() {
    AIActionOnHuman::ReadVariables();
    actionprops::ReadEnum(FindVariableSet(), kHumanHotSpotType, m_Type);
}

void AIA_Human_GoToHotSpots::WriteVariables() {
    AIActionOnHuman::WriteVariables();
    actionprops::WriteEnum(GetVariableSet(), kHumanHotSpotType, m_Type);
}

void AIA_Human_GoToHotSpots::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->GoToHotSpots(m_Type, m_Radius);
}

void AIA_Human_StopGoToHotSpots::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->StopGoToHotSpots();
}

void AIA_Human_DoSalute::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->DoSalute();
}

void AIA_Human_SetMaxSpeed::DeclareVariables() {
    AIActionOnHuman::DeclareVariables();
    GetVariableSet()->Add(new PQVariableEnum<eAIHumanSpeed>(kHumanSpeed, m_Speed));
}

void AIA_Human_SetMaxSpeed::ReadVariables() {
    AIActionOnHuman::ReadVariables();
    actionprops::ReadEnum(FindVariableSet(), kHumanSpeed, m_Speed);
}

void AIA_Human_SetMaxSpeed::WriteVariables() {
    AIActionOnHuman::WriteVariables();
    actionprops::WriteEnum(GetVariableSet(), kHumanSpeed, m_Speed);
}

void AIA_Human_SetMaxSpeed::Execute(Abstract* triggerer) {
    AIHuman* human = ResolveHuman(triggerer);
    if (!human) return;
    // The planner's levels are the speeds in order: stationary, walking, running.
    if (AIMovementPlanner* planner = human->GetMovementPlanner()) planner->SetSpeedIndex(int(m_Speed));
}

// ---- AIA_Human_SwitchWeapon ---------------------------------------------------------------------

void AIA_Human_SwitchWeapon::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_Target.Declare(*set);
    set->Add(new PQVariableAbstractRef(kWeapon));
}

void AIA_Human_SwitchWeapon::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    m_Target.Read(*this, *set);
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kWeapon)) m_Weapon = v->GetTarget();
    SetStorageClass(m_Target.GetPointer() || m_Weapon ? STORAGE_STATIC_REREAD : STORAGE_STATIC_KEPT);
}

void AIA_Human_SwitchWeapon::WriteVariables() {
    AIAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // The weapon first from its pointer; the target's kept name goes in last inside a save.
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kWeapon)) v->SetKeepDeletedName(m_Weapon, true);
    m_Target.Write(*set);
}

void AIA_Human_SwitchWeapon::Execute(Abstract* triggerer) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    Abstract* subject = m_Target.GetPointer() ? m_Target.GetPointer() : triggerer;
    // Only an entity holds weapons: a trigger box that set the run off is nobody.
    if (!registry.FindLiveAs<AIEntity>(subject)) return;
    // A reference to something that is no weapon can never be taken up: no try and no retry.
    auto* weapon = registry.FindLiveAs<AIWeapon>(m_Weapon);
    if (!weapon) return;
    if (weapon->GetWeaponType() == AIWT_STATIC_DOUBLE && weapon->GetOwner()) {
        // Someone mans the gun: the same run again later, its chance rolled then.
        new EventAIAction(this, triggerer, airules::Now() + kRetryDelay);  // the queue deletes it
        return;
    }
    // A soldier takes up only a double gun; the player its own way, anything.
    if (auto* human = registry.FindLiveAs<AIHuman>(subject)) human->SwitchToWeapon(weapon);
}

// ---- AIA_Human_PlayAnimLoop ---------------------------------------------------------------------

void AIA_Human_PlayAnimLoop::DeclareVariables() {
    AIActionOnHuman::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kHumanAnimation));
    set->Add(new PQVariableAbstractRef(kAnimationSet));
    set->Add(new PQVariableEnum<eAIHumanStandardPose>(kStandardPose, m_Pose));
    AddBoundVariable(set, kPlayImmediately, &m_PlayImmediately);
    AddBoundVariable(set, kMaxTime, &m_MaxTime);
    AddBoundVariable(set, kMaxRepetitions, &m_MaxRepetitions);
    AddBoundVariable(set, kHumanSetVulnerableDuring, &m_SetDuring);
    AddBoundVariable(set, kHumanVulnerabilityDuring, &m_During);
    AddBoundVariable(set, kHumanSetVulnerableAfter, &m_SetAfter);
    AddBoundVariable(set, kHumanVulnerabilityAfter, &m_After);
    // Every property starts at the action's value, the references at none.
    WriteVariables();
}

void AIA_Human_PlayAnimLoop::ReadVariables() {
    AIActionOnHuman::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // By name: each member holds the object only when it is of its kind (and loads it then).
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kHumanAnimation)) m_Animation.SetByName(v->ToString());
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kAnimationSet)) m_AnimationSet.SetByName(v->ToString());
    actionprops::ReadEnum(set, kStandardPose, m_Pose);
}

void AIA_Human_PlayAnimLoop::WriteVariables() {
    AIActionOnHuman::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    WriteResource(set, kHumanAnimation, m_Animation);
    WriteResource(set, kAnimationSet, m_AnimationSet);
    actionprops::WriteEnum(set, kStandardPose, m_Pose);
}

void AIA_Human_PlayAnimLoop::Execute(Abstract* triggerer) {
    AIHuman* human = ResolveHuman(triggerer);
    if (!human) return;
    if (m_SetDuring) human->SetVulnerability(m_During);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    if (auto* animation = registry.FindLiveAs<ResourceObjectAnimation>(m_Animation.Get())) {
        human->PlayAnimLoop(dynamic_cast<AIAnimation*>(&animation->GetPlayback()), nullptr, m_Pose, m_MaxTime,
                            m_MaxRepetitions, m_PlayImmediately);
    } else if (auto* set = registry.FindLiveAs<ResourceObjectAnimationSet>(m_AnimationSet.Get())) {
        human->PlayAnimLoop(nullptr, set, m_Pose, m_MaxTime, m_MaxRepetitions, m_PlayImmediately);
    }
    if (m_SetAfter) human->SetNextVulnerability(m_After);
}

// ---- The turns ----------------------------------------------------------------------------------

float AIA_Human_TurnToFaceAngle::NormaliseDegrees(float degrees) {
    // By the remainder, not by steps of 360: a level's 1e30 would take forever.
    if (!std::isfinite(degrees)) return 0.0f;
    if (degrees >= -180.0f && degrees <= 180.0f) return degrees;
    float r = std::fmod(degrees, 360.0f);  // (-360, 360), the sign of the degrees
    if (r > 180.0f) r -= 360.0f;
    if (r < -180.0f) r += 360.0f;
    return r;
}

void AIA_Human_TurnToFaceAngle::DeclareVariables() {
    AIActionOnHuman::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableFloat(kAngle, m_Angle));
    AIActionRefList::Declare(*set, kHumanActions);
}

void AIA_Human_TurnToFaceAngle::ReadVariables() {
    AIActionOnHuman::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    actionprops::ReadInto(set, kAngle, m_Angle);
    m_Angle = NormaliseDegrees(m_Angle);
    m_Actions.Read(*set, kHumanActions);
}

void AIA_Human_TurnToFaceAngle::WriteVariables() {
    AIActionOnHuman::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    actionprops::WriteFrom(set, kAngle, m_Angle);
    m_Actions.Write(*set, kHumanActions);
}

void AIA_Human_TurnToFaceAngle::Execute(Abstract* triggerer) {
    if (AIHuman* human = ResolveHuman(triggerer)) human->TurnToFace(nullptr, m_Angle * kHumanRadiansPerDegree, m_Actions.GetLive());
}

void AIA_Human_TurnToFaceObject::DeclareVariables() {
    AIActionOnHuman::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_Object.Declare(*set);
    AIActionRefList::Declare(*set, kHumanActions);
}

void AIA_Human_TurnToFaceObject::ReadVariables() {
    AIActionOnHuman::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    const bool target = GetTarget().GetPointer() != nullptr;
    m_Object.Read(*this, *set);
    SetStorageClass(target || m_Object.GetPointer() ? STORAGE_STATIC_REREAD : STORAGE_STATIC_KEPT);
    m_Actions.Read(*set, kHumanActions);
}

void AIA_Human_TurnToFaceObject::WriteVariables() {
    AIActionOnHuman::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_Object.Write(*set);
    m_Actions.Write(*set, kHumanActions);
}

void AIA_Human_TurnToFaceObject::Execute(Abstract* triggerer) {
    AIHuman* human = ResolveHuman(triggerer);
    if (!human) return;
    Abstract* object = m_Object.GetPointer();
    // The soldier watches what it faces; one that has gone (or never came) is not handed over.
    if (object && !ObjectRegistry::Instance().FindLive(object)) return;
    human->TurnToFace(object, 0.0f, m_Actions.GetLive());
}
