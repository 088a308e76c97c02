/*
 * Commands a squad of soldiers from level scripts: an action keeps its settings in fields, mirrors
 * them in named variables, and at run time looks up its squad and passes the fields on.
 * DeclareVariables creates the variables, ReadVariables copies them into the fields and
 * WriteVariables copies the fields back; these overrides call their base first, so the squad's
 * reference is handled before the action's own properties. Objects are looked up as live in
 * Execute rather than when read, so one that has gone since then ends the run without a call on
 * the squad.
 */
#include "ai/actions/AIActionsSquad.h"

#include "ai/AIEntity.h"
#include "ai/AIWaypoint.h"
#include "ai/actions/AIActionProperties.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AISquad.h"
#include "core/KeptCast.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/BoundVariable.h"

namespace {

// Declaring, reading and writing find a property through the same constant, so a name changed here
// changes for all of them at once, but text that still uses the old name no longer matches.
const char* const kHotSpotType = "HotSpotType";
const char* const kRadius = "Radius";
const char* const kFormation = "Formation";
const char* const kFormationSpacing = "Formation_Spacing";
const char* const kSquadWaypoint = "Waypoint";
const char* const kSquadMode = "Mode";
const char* const kSpeechBank = "SpeechBank";
const char* const kFallback = "Fallback";

}  // namespace

// A named squad settles the matter: when it is set but no longer live the result is null, and the
// triggerer's squad does not stand in for it. Only an empty reference leads to the triggerer.
AISquad* ResolveSquad(Abstract* squad, Abstract* triggerer) {
    if (squad) return KeptCast<AISquad>(ObjectRegistry::Instance().FindLive(squad));
    // Only an entity answers the kind test; the player passes it and is in no squad. The
    // soldier's own squad is watched by the soldier: live when it is there.
    auto* human = KeptCast<AIHuman>(ObjectRegistry::Instance().FindLive(triggerer));
    return human && human->IsA(AITYPEID_HUMAN) ? human->GetSquad() : nullptr;
}

// ---- The squad with a second reference ----------------------------------------------------------

void AIActionOnSquadWith::DeclareVariables() {
    AIActionOnSquad::DeclareVariables();
    m_Second.Declare(*GetVariableSet());
}

// The storage class follows from whether the references hold a pointer; no live lookup is made
// here. RemoveMember with an empty squad and a Member set gets STORAGE_STATIC_REREAD, and with
// both empty STORAGE_STATIC_KEPT; AddMember gets STORAGE_STATIC_REREAD either way, through
// AlwaysKept.
void AIActionOnSquadWith::ReadVariables() {
    AIActionOnSquad::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Without a variable set the second reference stays as it was and the storage class is
    // whatever the base left.
    if (!set) return;
    const bool squad = GetTarget().GetPointer() != nullptr;
    // The second reference has to be read before it is tested below, or the storage class would
    // follow the object held before this read.
    m_Second.Read(*this, *set);
    const bool kept = AlwaysKept() || squad || m_Second.GetPointer();
    SetStorageClass(kept ? STORAGE_STATIC_REREAD : STORAGE_STATIC_KEPT);
}

void AIActionOnSquadWith::WriteVariables() {
    AIActionOnSquad::WriteVariables();
    m_Second.Write(*GetVariableSet());
}

void AIA_Squad_AddMember::Execute(Abstract* triggerer) {
    AISquad* squad = ResolveSquad(triggerer);
    if (!squad) return;
    // Only a soldier joins; the squad refuses the dead, its own members and a seventh.
    if (auto* member = ObjectRegistry::Instance().FindLiveAs<AIHuman>(GetSecond())) squad->AddMember(member);
}

// The Member does not decide which squad is asked: with no squad named it is the triggerer's, even
// when the Member belongs to another one.
void AIA_Squad_RemoveMember::Execute(Abstract* triggerer) {
    AISquad* squad = ResolveSquad(triggerer);
    if (!squad) return;
    if (auto* member = ObjectRegistry::Instance().FindLiveAs<AIHuman>(GetSecond())) squad->RemoveMember(member);
}

void AIA_Squad_AttatchOnPath::Execute(Abstract* triggerer) {
    AISquad* squad = ResolveSquad(triggerer);
    if (!squad) return;
    // Without an entity the squad's own call would end the following: here nothing happens.
    if (auto* entity = ObjectRegistry::Instance().FindLiveAs<AIEntity>(GetSecond()))
        squad->AttachOnPath(entity, AISQUADMODE_FOLLOWONPATH);
}

// Fallback is bound to its field by address, while SpeechBank is a separate variable built from
// the field's value. That is why the read and write overrides move only the enum.
void AIA_Squad_SaySpeechBank::DeclareVariables() {
    AIActionOnSquadWith::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eHumanSpeechSet>(kSpeechBank, m_SpeechBank));
    AddBoundVariable(set, kFallback, &m_Fallback);
}

void AIA_Squad_SaySpeechBank::ReadVariables() {
    AIActionOnSquadWith::ReadVariables();
    actionprops::ReadEnum(FindVariableSet(), kSpeechBank, m_SpeechBank);
}

void AIA_Squad_SaySpeechBank::WriteVariables() {
    AIActionOnSquadWith::WriteVariables();
    actionprops::WriteEnum(GetVariableSet(), kSpeechBank, m_SpeechBank);
}

// An empty Member is a valid request and reaches the squad as null. A Member that is named but not
// found must not be passed as null too, or the squad would take it for no choice of speaker and
// might let another soldier talk.
void AIA_Squad_SaySpeechBank::Execute(Abstract* triggerer) {
    AISquad* squad = ResolveSquad(triggerer);
    if (!squad) return;
    AIHuman* member = nullptr;
    if (Abstract* named = GetSecond()) {
        // A member named but gone, or no soldier, leaves the squad silent.
        member = ObjectRegistry::Instance().FindLiveAs<AIHuman>(named);
        if (!member) return;
    }
    squad->SaySpeechBank(m_SpeechBank, member, m_Fallback);
}

// ---- Following and hot spots --------------------------------------------------------------------

void AIA_Squad_Detatch::Execute(Abstract* triggerer) {
    if (AISquad* squad = ResolveSquad(triggerer)) squad->Detach();
}

// Radius is bound straight to m_Radius, so the read and write overrides carry only the hot spot
// type.
void AIA_Squad_GoToHotSpots::DeclareVariables() {
    AIActionOnSquad::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAIHotspotType>(kHotSpotType, m_Type));
    AddBoundVariable(set, kRadius, &m_Radius);
}

void AIA_Squad_GoToHotSpots::ReadVariables() {
    AIActionOnSquad::ReadVariables();
    actionprops::ReadEnum(FindVariableSet(), kHotSpotType, m_Type);
}

void AIA_Squad_GoToHotSpots::WriteVariables() {
    AIActionOnSquad::WriteVariables();
    actionprops::WriteEnum(GetVariableSet(), kHotSpotType, m_Type);
}

void AIA_Squad_GoToHotSpots::Execute(Abstract* triggerer) {
    if (AISquad* squad = ResolveSquad(triggerer)) squad->GoToHotSpots(m_Type, m_Radius);
}

// ---- Formation, spacing, waypoint, mode ---------------------------------------------------------

void AIA_Squad_SetFormation::DeclareVariables() {
    AIActionOnSquad::DeclareVariables();
    GetVariableSet()->Add(new PQVariableEnum<eAISquadFormation>(kFormation, m_Formation));
}

void AIA_Squad_SetFormation::ReadVariables() {
    AIActionOnSquad::ReadVariables();
    actionprops::ReadEnum(FindVariableSet(), kFormation, m_Formation);
}

void AIA_Squad_SetFormation::WriteVariables() {
    AIActionOnSquad::WriteVariables();
    actionprops::WriteEnum(GetVariableSet(), kFormation, m_Formation);
}

// The range test lets through 0 to kFormations - 1 and comes before the lookup, so a value outside
// it ends the run whether or not there is a squad.
void AIA_Squad_SetFormation::Execute(Abstract* triggerer) {
    // The count of formations names none: it would index past the squad's table.
    if (m_Formation < 0 || m_Formation >= AISquad::kFormations) return;
    if (AISquad* squad = ResolveSquad(triggerer)) squad->SetFormation(m_Formation);
}

// The one property of its own is bound to the field, so this action needs no read or write
// override.
void AIA_Squad_SetFormationSpacing::DeclareVariables() {
    AIActionOnSquad::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kFormationSpacing, &m_Spacing);
}

void AIA_Squad_SetFormationSpacing::Execute(Abstract* triggerer) {
    if (AISquad* squad = ResolveSquad(triggerer)) squad->SetFormationSpacing(m_Spacing);
}

void AIA_Squad_SetWayPoint::DeclareVariables() {
    AIActionOnSquad::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kSquadWaypoint));
}

// With no set, or no Waypoint variable in it, m_Waypoint keeps the value it had; only a variable
// that is found overwrites it.
void AIA_Squad_SetWayPoint::ReadVariables() {
    AIActionOnSquad::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (auto* v = set ? set->FindAs<PQVariableAbstractRef>(kSquadWaypoint) : nullptr) m_Waypoint = v->GetTarget();
}

void AIA_Squad_SetWayPoint::WriteVariables() {
    AIActionOnSquad::WriteVariables();
    if (auto* v = GetVariableSet()->FindAs<PQVariableAbstractRef>(kSquadWaypoint)) v->SetKeepDeletedName(m_Waypoint, true);
}

// A waypoint that is gone or of another class leads to no call, so this action cannot clear the
// waypoint a squad already has.
void AIA_Squad_SetWayPoint::Execute(Abstract* triggerer) {
    AISquad* squad = ResolveSquad(triggerer);
    if (!squad) return;
    if (auto* waypoint = ObjectRegistry::Instance().FindLiveAs<AIWaypoint>(m_Waypoint)) squad->SetWaypoint(waypoint);
}

void AIA_Squad_SetMode::DeclareVariables() {
    AIActionOnSquad::DeclareVariables();
    GetVariableSet()->Add(new PQVariableEnum<eAISquadMode>(kSquadMode, m_Mode));
}

void AIA_Squad_SetMode::ReadVariables() {
    AIActionOnSquad::ReadVariables();
    actionprops::ReadEnum(FindVariableSet(), kSquadMode, m_Mode);
}

void AIA_Squad_SetMode::WriteVariables() {
    AIActionOnSquad::WriteVariables();
    actionprops::WriteEnum(GetVariableSet(), kSquadMode, m_Mode);
}

void AIA_Squad_SetMode::Execute(Abstract* triggerer) {
    if (AISquad* squad = ResolveSquad(triggerer)) squad->SetMode(m_Mode);
}
