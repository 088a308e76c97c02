/*
 * Carries out level-script orders on a single AI entity, such as changing its mode, waypoint,
 * target, position or health. Properties pass through a variable set: DeclareVariables adds them,
 * ReadVariables copies the set into the members and WriteVariables copies the members back, with
 * the base class's version called first. Properties added with AddBoundVariable are handed the
 * member's address instead, so they have no copying code here. Execute looks its entity up when it
 * runs, from the target or the triggerer, and returns without effect when there is none.
 */
#include "ai/actions/AIActionsEntity.h"

#include <cmath>
#include <limits>

#include "ai/AIEntity.h"
#include "ai/AIWaypoint.h"
#include "ai/actions/AIActionProperties.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "ai/humans/AIHuman.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableSetMath.h"
#include "core/BoundVariable.h"

namespace {

// The same name adds a property and later finds it again, so a changed text would no longer match
// values that levels hold under the old one.
const char* const kMode = "Mode";
const char* const kAlert = "Alert";
const char* const kWaypoint = "Waypoint";
const char* const kPosition = "Position";
const char* const kForcedTarget = "ForcedTarget";
const char* const kSetOnFire = "SetOnFire";
const char* const kGib = "Gib";
const char* const kGibForce = "GibForce";
const char* const kHealthPercent = "HealthPercent";
// The float nearest pi / 180, as the level's degrees are turned into radians.
constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

// Resolves anew on each call, because the entity may have gone since the action was read or
// queued. Callers must test the result for null before using it.
AIEntity* AIActionOnEntity::ResolveEntity(Abstract* triggerer) const {
    return ResolveTarget<AIEntity>(GetTarget(), triggerer, eTargetFallback::Triggerer);
}

// ---- AIA_Entity_SetMode, AIA_Entity_SetAlert ----------------------------------------------------

void AIA_Entity_SetMode::DeclareVariables() {
    AIActionOnEntity::DeclareVariables();
    GetVariableSet()->Add(new PQVariableEnum<eAIMode>(kMode, m_Mode));
}

void AIA_Entity_SetMode::ReadVariables() {
    AIActionOnEntity::ReadVariables();
    actionprops::ReadEnum(FindVariableSet(), kMode, m_Mode);
}

void AIA_Entity_SetMode::WriteVariables() {
    AIActionOnEntity::WriteVariables();
    actionprops::WriteEnum(GetVariableSet(), kMode, m_Mode);
}

// The pointer's static type picks which SetMode runs, so the soldier's version is reached only
// through the cast. An entity that reports AITYPEID_HUMAN but fails the cast takes the plain
// entity path instead.
void AIA_Entity_SetMode::Execute(Abstract* triggerer) {
    AIEntity* entity = ResolveEntity(triggerer);
    if (!entity) return;
    // A soldier's own change (it hides the entity's): it refuses moves out of dying and death.
    if (auto* human = entity->IsA(AITYPEID_HUMAN) ? dynamic_cast<AIHuman*>(entity) : nullptr)
        human->SetMode(m_Mode);
    else
        entity->SetMode(m_Mode);
}

void AIA_Entity_SetAlert::DeclareVariables() {
    AIActionOnEntity::DeclareVariables();
    GetVariableSet()->Add(new PQVariableEnum<eAIAlert>(kAlert, m_Alert));
}

void AIA_Entity_SetAlert::ReadVariables() {
    AIActionOnEntity::ReadVariables();
    actionprops::ReadEnum(FindVariableSet(), kAlert, m_Alert);
}

void AIA_Entity_SetAlert::WriteVariables() {
    AIActionOnEntity::WriteVariables();
    actionprops::WriteEnum(GetVariableSet(), kAlert, m_Alert);
}

void AIA_Entity_SetAlert::Execute(Abstract* triggerer) {
    AIEntity* entity = ResolveEntity(triggerer);
    if (!entity) return;
    // Must come before SetAlertState: the soldier is told the new state while the entity still
    // holds the old one.
    if (auto* human = entity->IsA(AITYPEID_HUMAN) ? dynamic_cast<AIHuman*>(entity) : nullptr)
        human->OnAlertChanging(m_Alert);
    entity->SetAlertState(m_Alert);  // reacts also when the state is unchanged
}

// ---- AIA_Entity_SetWaypoint ---------------------------------------------------------------------

void AIA_Entity_SetWaypoint::DeclareVariables() {
    AIActionOnEntity::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kWaypoint));
}

void AIA_Entity_SetWaypoint::ReadVariables() {
    AIActionOnEntity::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Any kind of object is accepted here; whether it is a live waypoint is tested in Execute.
    // Without a set or the property, the member keeps its value.
    if (auto* v = set ? set->FindAs<PQVariableAbstractRef>(kWaypoint) : nullptr) m_Waypoint = v->GetTargetAs<Abstract>();
}

void AIA_Entity_SetWaypoint::WriteVariables() {
    AIActionOnEntity::WriteVariables();
    if (auto* v = GetVariableSet()->FindAs<PQVariableAbstractRef>(kWaypoint)) v->Set(m_Waypoint, true);
}

void AIA_Entity_SetWaypoint::Execute(Abstract* triggerer) {
    AIEntity* entity = ResolveEntity(triggerer);
    if (!entity) return;
    // Null has two meanings below. A null m_Waypoint is a request to clear and reaches
    // SetNextWaypoint as null, while a set one that fails to resolve ends the run.
    AIWaypoint* waypoint = nullptr;
    if (m_Waypoint) {
        waypoint = ResolveTarget<AIWaypoint>(m_Waypoint, nullptr);
        if (!waypoint) return;  // gone or no waypoint: the entity keeps its own
    }
    entity->SetNextWaypoint(waypoint);
}

// ---- The value setters --------------------------------------------------------------------------

template <class T>
void AIActionEntityValue<T>::DeclareVariables() {
    // Binding the member itself is why this template overrides neither ReadVariables nor
    // WriteVariables. The property points into the action, so the action must outlive its use.
    AIActionOnEntity::DeclareVariables();
    AddBoundVariable(GetVariableSet(), m_Property, &m_Value);
}

// The template's body is visible only in this source file, so a value class of another type, used
// from elsewhere, fails to link until its type is added here.
template class AIActionEntityValue<float>;
template class AIActionEntityValue<bool>;
template class AIActionEntityValue<int32_t>;

void AIA_Entity_SetVunerability::Execute(Abstract* triggerer) {
    if (AIEntity* entity = ResolveEntity(triggerer)) entity->SetVulnerability(m_Value);
}

void AIA_Entity_SetAvoidance::Execute(Abstract* triggerer) {
    if (AIEntity* entity = ResolveEntity(triggerer)) entity->SetAvoidance(m_Value);
}

void AIA_Entity_SetCheckGradient::Execute(Abstract* triggerer) {
    AIEntity* entity = ResolveEntity(triggerer);
    if (!entity) return;
    // Stored first, so that ApplyCheckGradient works from the new value and not the previous one.
    entity->SetCheckGradient(m_Value);
    entity->ApplyCheckGradient();
}

void AIA_Entity_SetStickToWaypoints::Execute(Abstract* triggerer) {
    if (AIEntity* entity = ResolveEntity(triggerer)) entity->SetStickToWaypoints(m_Value);
}

void AIA_Entity_SetTargettable::Execute(Abstract* triggerer) {
    if (AIEntity* entity = ResolveEntity(triggerer)) entity->SetTargettable(m_Value);
}

void AIA_Entity_ForceAngle::Execute(Abstract* triggerer) {
    // A level's 1e39 reads as infinity: no heading, rather than a matrix of NaNs.
    const float radians = m_Value * kRadiansPerDegree;
    // Tests the product, which catches a NaN as well as an infinity. An ordinary 90 degrees
    // becomes about 1.5708 and passes.
    if (!std::isfinite(radians)) return;
    if (AIEntity* entity = ResolveEntity(triggerer)) entity->SetHeading(radians);
}

// ---- AIA_Entity_Jump, AIA_Entity_ForcePos -------------------------------------------------------

void AIA_Entity_Jump::Execute(Abstract* triggerer) {
    // The triggerer is passed as the target itself, with nothing to fall back on, so a triggerer
    // that is no live entity ends the run.
    AIEntity* entity = ResolveTarget<AIEntity>(triggerer, nullptr);
    if (!entity) return;
    // The kind decides before the class does: a bug built on AIBugWarriorBase that reports none of
    // these four kinds does not jump. The cast below then guards the call.
    if (!entity->IsA(AITYPEID_BUGWARRIOR) && !entity->IsA(AITYPEID_BUGTIGER) &&
        !entity->IsA(AITYPEID_BUGTIGERSHARD) && !entity->IsA(AITYPEID_BUGTIGERSPIT))
        return;
    if (auto* warrior = dynamic_cast<AIBugWarriorBase*>(entity)) warrior->Jump();
}

void AIA_Entity_ForcePos::DeclareVariables() {
    AIActionOnEntity::DeclareVariables();
    auto* position = new PQVariableSetVector3(kPosition);
    // The constructor is given just the name, so the member's value is put in separately;
    // otherwise the property would not start at the action's position.
    position->SetValue(m_Position);
    GetVariableSet()->Add(position);
}

void AIA_Entity_ForcePos::ReadVariables() {
    AIActionOnEntity::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (auto* v = set ? set->FindAs<PQVariableSetVector3>(kPosition) : nullptr) m_Position = v->GetValue();
}

void AIA_Entity_ForcePos::WriteVariables() {
    AIActionOnEntity::WriteVariables();
    if (auto* v = GetVariableSet()->FindAs<PQVariableSetVector3>(kPosition)) v->SetValue(m_Position);
}

void AIA_Entity_ForcePos::Execute(Abstract* triggerer) {
    // One bad component rejects the whole position, so an entity is never moved along the
    // remaining axes alone.
    if (!std::isfinite(m_Position.x) || !std::isfinite(m_Position.y) || !std::isfinite(m_Position.z)) return;
    // A soldier refuses the move from dying on; the others always move.
    if (AIEntity* entity = ResolveEntity(triggerer)) entity->SetPosition(m_Position);
}

// ---- AIA_Entity_SetTarget -----------------------------------------------------------------------

void AIA_Entity_SetTarget::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_Entity.Declare(*set);
    m_Target.Declare(*set);
    AddBoundVariable(set, kForcedTarget, &m_Forced);
}

void AIA_Entity_SetTarget::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Leaves both references and the storage class as they were when there is no set to read.
    if (!set) return;
    m_Entity.Read(*this, *set);
    m_Target.Read(*this, *set);
    // Decided after both reads, so the pair settles the storage class and not whichever reference
    // was read last. With only "Target" named, for example, the result is still
    // STORAGE_STATIC_REREAD.
    const bool named = m_Entity.GetPointer() || m_Target.GetPointer();
    SetStorageClass(named ? STORAGE_STATIC_REREAD : STORAGE_STATIC_KEPT);
}

void AIA_Entity_SetTarget::WriteVariables() {
    AIAction::WriteVariables();
    m_Entity.Write(*GetVariableSet());
    m_Target.Write(*GetVariableSet());
}

void AIA_Entity_SetTarget::Execute(Abstract* triggerer) {
    AIEntity* entity = ResolveTarget<AIEntity>(m_Entity, triggerer, eTargetFallback::Triggerer);
    if (!entity) return;
    // Stays null when no target is named. That null clears the entity's target below, and the
    // forced flag is stored all the same.
    AIEntity* target = nullptr;
    if (Abstract* named = m_Target.GetPointer()) {
        // An entity's target is an entity: a gone target, or an object of another kind (even a
        // world object), leaves the entity's own.
        target = ResolveTarget<AIEntity>(named, nullptr);
        if (!target) return;
    }
    entity->SetTarget(target, true);
    entity->SetForcedTarget(m_Forced);
}

// ---- Health bar, kill, health -------------------------------------------------------------------

void AIA_Entity_AddHealthBar::Execute(Abstract* triggerer) {
    if (AIEntity* entity = ResolveEntity(triggerer)) entity->AddHealthBar();
}

void AIA_Entity_RemoveHealthBar::Execute(Abstract* triggerer) {
    if (AIEntity* entity = ResolveEntity(triggerer)) entity->RemoveHealthBar();
}

void AIA_Entity_Kill::DeclareVariables() {
    AIActionOnEntity::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Bound at their member defaults, so an action whose level sets none of them kills without
    // fire or gibbing. The force, 10 by default, is passed to Kill even when m_Gib is false.
    AddBoundVariable(set, kSetOnFire, &m_SetOnFire);
    AddBoundVariable(set, kGib, &m_Gib);
    AddBoundVariable(set, kGibForce, &m_GibForce);
}

void AIA_Entity_Kill::Execute(Abstract* triggerer) {
    AIEntity* entity = ResolveEntity(triggerer);
    if (entity && entity->IsActive()) entity->Kill(m_SetOnFire, m_Gib, m_GibForce);
}

// 50 gives 0.5, while 0 and negative values give 0.01, so this action cannot bring health to zero.
// There is no upper limit: 250 gives 2.5.
float AIA_Entity_SetHealth::FractionOf(int32_t percent) {
    const float fraction = float(percent) * 0.01f;
    return fraction < 0.01f ? 0.01f : fraction;
}

// Undoes FractionOf for percentages from 1 up: 29 is held as roughly 0.29 and comes back as 29. A
// level's 0 was raised to 0.01 on reading, so it is written as 1.
int32_t AIA_Entity_SetHealth::PercentOf(float fraction) {
    // Rounded, not truncated: the fraction is read from a whole percentage, and 0.05 or 0.29 is a
    // little below 5 / 100 or 29 / 100 as a float; truncated, a fifth of the percentages from 1
    // to 100,000 would lose one each time a level is written back.
    const double percent = std::round(double(fraction) * 100.0);
    // The negated comparison also catches NaN, which fails every ordering test and ends up at the
    // minimum. Both limits are needed because converting an out-of-range double to int32_t is
    // undefined.
    if (!(percent > double(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
    if (percent >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(percent);
}

void AIA_Entity_SetHealth::DeclareVariables() {
    AIActionOnEntity::DeclareVariables();
    // Starts the property from the fraction held now, so an untouched action shows 100 for its
    // default of 1.0.
    GetVariableSet()->Add(new PQVariableInt(kHealthPercent, PercentOf(m_Fraction)));
}

void AIA_Entity_SetHealth::ReadVariables() {
    AIActionOnEntity::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (auto* v = set ? set->FindAs<PQVariableInt>(kHealthPercent) : nullptr) m_Fraction = FractionOf(v->Get());
}

void AIA_Entity_SetHealth::WriteVariables() {
    AIActionOnEntity::WriteVariables();
    if (auto* v = GetVariableSet()->FindAs<PQVariableInt>(kHealthPercent)) v->SetValue(PercentOf(m_Fraction));
}

void AIA_Entity_SetHealth::Execute(Abstract* triggerer) {
    AIEntity* entity = ResolveEntity(triggerer);
    // Judges the health the entity has at this moment, so one at exactly 0 is left alone.
    if (entity && entity->GetHealth() > 0.0f) entity->SetHealth(m_Fraction);
}
