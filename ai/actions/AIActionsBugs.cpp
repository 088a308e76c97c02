/*
 * Carries out the script actions that steer bugs. Loading passes through DeclareVariables, which
 * creates the properties, and ReadVariables, which copies them into fields; WriteVariables copies
 * the fields back for saving. Execute then finds the bug afresh on each run, tests its class and
 * hands it the stored setting. Because the lookup is repeated each time, a target that has died or
 * is of the wrong class simply makes the run do nothing.
 */
#include "ai/actions/AIActionsBugs.h"

#include "ai/bugs/AIBugBabyPlasma.h"
#include "ai/bugs/AIBugScriptedKinds.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "ai/bugs/AIBugWarriorRoyal.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/BoundVariable.h"
#include "models/ResourceObjectAnimationSet.h"

namespace {

// These names tie the code to level data. Declaring, reading and writing look a property up by the
// same constant, so a changed string would no longer find values stored under the old name.
const char* const kBugsTarget = "Target";
const char* const kAllowFastRun = "AllowFastRun";
const char* const kIgnoreRadius = "IgnoreRadius";
const char* const kUseDeltaY = "UseDeltaY";
const char* const kDeltaY = "DeltaY";
const char* const kAnimSet = "AnimSet";
const char* const kActions = "Actions";
const char* const kSpecialMode = "SpecialMode";

// Finds the bug an action works on, as a T. The result is null when no fitting object is found, so
// every caller tests it before use.
template <class T>
T* Steered(const AIActionOnTarget& action, Abstract* triggerer) {
    return ResolveTarget<T>(action.GetTarget(), triggerer, eTargetFallback::Triggerer);
}

}  // namespace

// ---- The warriors' movement ---------------------------------------------------------------------

void AIA_Warrior_SetZigzag::Execute(Abstract* triggerer) {
    if (auto* warrior = Steered<AIBugWarriorBase>(*this, triggerer)) warrior->SetZigzag(m_Value);
}

void AIA_Warrior_SetWPNarrow::Execute(Abstract* triggerer) {
    if (auto* warrior = Steered<AIBugWarriorBase>(*this, triggerer)) warrior->SetWaypointsNarrow(m_Value);
}

// The property is a bool but the field is a speed mode, so the two can't be bound directly.
// ReadVariables and WriteVariables translate between them.
void AIA_Warrior_SetMaxSpeed::DeclareVariables() {
    AIActionOnTarget::DeclareVariables();
    // The starting value comes from the field: the default mode 2 is the fast run, so the property
    // begins as true.
    GetVariableSet()->Add(new PQVariableBool(kAllowFastRun, m_SpeedMode == AIBugWarriorBase::kSpeedFastRun));
}

void AIA_Warrior_SetMaxSpeed::ReadVariables() {
    AIActionOnTarget::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // True becomes mode 2 and false mode 1. Without a set or without the property, the mode keeps
    // its earlier value.
    if (auto* v = set ? set->FindAs<PQVariableBool>(kAllowFastRun) : nullptr)
        m_SpeedMode = v->Get() ? AIBugWarriorBase::kSpeedFastRun : AIBugWarriorBase::kSpeedNoFastRun;
}

void AIA_Warrior_SetMaxSpeed::WriteVariables() {
    AIActionOnTarget::WriteVariables();
    // Only the fast-run mode is written as true; any other mode is written as false.
    if (auto* v = GetVariableSet()->FindAs<PQVariableBool>(kAllowFastRun))
        v->SetValue(m_SpeedMode == AIBugWarriorBase::kSpeedFastRun);
}

void AIA_Warrior_SetMaxSpeed::Execute(Abstract* triggerer) {
    if (auto* warrior = Steered<AIBugWarriorBase>(*this, triggerer)) warrior->SetMaxSpeed(m_SpeedMode);
}

// The properties are bound to the fields' addresses, so this class needs no ReadVariables or
// WriteVariables of its own. A field added here has to be bound in the same way.
void AIA_Warrior_SetIgnoreRadius::DeclareVariables() {
    AIActionOnTarget::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    AddBoundVariable(set, kIgnoreRadius, &m_Radius);
    AddBoundVariable(set, kUseDeltaY, &m_UseDeltaY);
    AddBoundVariable(set, kDeltaY, &m_DeltaY);
}

void AIA_Warrior_SetIgnoreRadius::Execute(Abstract* triggerer) {
    // All three values are passed on every time. With UseDeltaY false, the DeltaY value still goes
    // along and the flag tells the warrior about it.
    if (auto* warrior = Steered<AIBugWarriorBase>(*this, triggerer)) warrior->SetIgnoreRadius(m_Radius, m_UseDeltaY, m_DeltaY);
}

// ---- AIA_Warrior_SwitchOverrideAnimSet ----------------------------------------------------------

void AIA_Warrior_SwitchOverrideAnimSet::DeclareVariables() {
    AIActionOnTarget::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kAnimSet));
}

void AIA_Warrior_SwitchOverrideAnimSet::ReadVariables() {
    AIActionOnTarget::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // The object is kept as a plain Abstract. Whether it is an animation set is tested only in
    // Execute, so a wrong object isn't rejected at load.
    if (auto* v = set ? set->FindAs<PQVariableAbstractRef>(kAnimSet) : nullptr) m_AnimSet = v->GetTargetAs<Abstract>();
}

void AIA_Warrior_SwitchOverrideAnimSet::WriteVariables() {
    AIActionOnTarget::WriteVariables();
    auto* v = GetVariableSet()->FindAs<PQVariableAbstractRef>(kAnimSet);
    if (!v) return;
    // The stored pointer may outlast its object, so it is looked up in the registry before it is
    // used. If the object is gone, the property is written as _NULL_, the same as when none was
    // set.
    if (Abstract* animSet = ObjectRegistry::Instance().FindLive(m_AnimSet))
        v->Set(animSet, true);
    else
        v->FromString("_NULL_", true);
}

// A null field and a field whose object can't be used mean different things here: the first clears
// the override, the second leaves the warrior unchanged.
void AIA_Warrior_SwitchOverrideAnimSet::Execute(Abstract* triggerer) {
    auto* warrior = Steered<AIBugWarriorBase>(*this, triggerer);
    if (!warrior) return;
    ResourceObjectAnimationSet* animSet = nullptr;
    if (m_AnimSet) {
        // Gone, or something other than a set: the warrior keeps its override.
        animSet = ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimationSet>(m_AnimSet);
        if (!animSet) return;
    }
    // A null animSet gets this far only when the field itself was null.
    warrior->SetOverrideAnimSet(animSet);
}

// ---- The royal warriors' roars ------------------------------------------------------------------

void AIA_WarriorRoyal_SonicRoar::DeclareVariables() {
    AIActionOnTarget::DeclareVariables();
    AIActionRefList::Declare(*GetVariableSet(), kActions);
}

void AIA_WarriorRoyal_SonicRoar::ReadVariables() {
    AIActionOnTarget::ReadVariables();
    // Without a variable set the list stays as it was.
    if (PQVariableSet* set = FindVariableSet()) m_Actions.Read(*set, kActions);
}

void AIA_WarriorRoyal_SonicRoar::WriteVariables() {
    AIActionOnTarget::WriteVariables();
    m_Actions.Write(*GetVariableSet(), kActions);
}

void AIA_WarriorRoyal_SonicRoar::Execute(Abstract* triggerer) {
    // Resolved as a plain Abstract and not through Steered with a bug class, because the listed
    // actions also run for a target that is no royal warrior at all.
    Abstract* candidate = ResolveTarget<Abstract>(GetTarget(), triggerer, eTargetFallback::Triggerer);
    if (!candidate) return;
    Abstract* listTriggerer = nullptr;
    if (auto* royal = dynamic_cast<AIBugWarriorRoyal*>(candidate)) {
        royal->SonicRoar();  // refused by a dying or dead royal warrior itself
        // Set whether or not the roar was refused, so the actions still get the royal warrior as
        // their triggerer.
        listTriggerer = royal;
    } else if (auto* royalX = dynamic_cast<AIBugWarriorRoyalX*>(candidate)) {
        // The active test is made here for the royal X, while the other royal warrior decides for
        // itself inside SonicRoar.
        if (royalX->IsActive()) royalX->SonicRoar();
        listTriggerer = royalX;
    }
    // Stands outside both branches on purpose of the list: for a live target of another kind it
    // runs with a null triggerer.
    m_Actions.RunAll(listTriggerer);
}

void AIA_WarriorRoyal_SonicRoarAttack::Execute(Abstract* triggerer) {
    if (auto* royal = Steered<AIBugWarriorRoyal>(*this, triggerer)) royal->SonicRoarAttack();
}

// ---- AIA_PlasmaBug_SetSpecialMode ---------------------------------------------------------------

void AIA_PlasmaBug_SetSpecialMode::DeclareVariables() {
    // The base is AIAction, which brings no target with it, so the Target property is added by
    // hand below.
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kBugsTarget));
    set->Add(new PQVariableEnum<eAIPlasmaBugSpecialMode>(kSpecialMode, m_Mode));
}

void AIA_PlasmaBug_SetSpecialMode::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kBugsTarget)) {
        m_Target = v->GetTarget();
        // The storage class follows the target just read: bound gives STORAGE_STATIC_REREAD,
        // unbound gives STORAGE_STATIC_KEPT. It is set again at each reading, so it can't lag
        // behind the target.
        SetStorageClass(m_Target ? STORAGE_STATIC_REREAD : STORAGE_STATIC_KEPT);
    }
    // Read independently of the target, so the mode is taken even if the Target property is
    // missing.
    if (auto* v = set->FindAs<PQVariableEnum<eAIPlasmaBugSpecialMode>>(kSpecialMode)) m_Mode = v->Get();
}

void AIA_PlasmaBug_SetSpecialMode::WriteVariables() {
    AIAction::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kBugsTarget)) v->SetKeepDeletedName(m_Target, true);
    if (auto* v = set->FindAs<PQVariableEnum<eAIPlasmaBugSpecialMode>>(kSpecialMode)) v->Set(m_Mode);
}

void AIA_PlasmaBug_SetSpecialMode::Execute(Abstract* triggerer) {
    if (auto* bug = ResolveTarget<AIBugPlasma>(m_Target, triggerer, eTargetFallback::Triggerer)) bug->SetSpecialMode(m_Mode);
}

// ---- The multi-link networks, the flyers' speed -------------------------------------------------

void AIA_BabyPlasma_UseMultiLinkWaypoints::Execute(Abstract* triggerer) {
    // Only an AIBugBabyPlasma is accepted; the mode constants belong to that bug's own
    // enumeration.
    if (auto* bug = Steered<AIBugBabyPlasma>(*this, triggerer))
        bug->SetSpecialMode(m_Value ? AIBPBSM_MULTIWAYPOINT_NETWORK : AIBPBSM_NONE);
}

void AIA_BabyTanker_UseMultiLinkWaypoints::Execute(Abstract* triggerer) {
    if (auto* bug = Steered<AIBugTankerBaby>(*this, triggerer))
        bug->SetSpecialMode(m_Value ? AIBTBSM_MULTIWAYPOINT_NETWORK : AIBTBSM_NONE);
}

void AIA_Hopper_SetFlightSpeed::Execute(Abstract* triggerer) {
    // The number isn't checked or clamped here; the flyer receives it as the level gave it.
    if (auto* flyer = Steered<AIBugFlyerBase>(*this, triggerer)) flyer->SetFlightSpeed(m_Value);
}
