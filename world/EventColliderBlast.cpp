/*
 * Holds a blast back until its game time and carries it through a quick save meanwhile. The
 * constructor takes copies of the damage record and the blast's settings and queues the event.
 * Execute then builds a ColliderBlast from those members and runs it through the world query. For
 * saving, DeclareVariables must have put the members into the variable set first, because the read
 * and write methods find them there by name and skip a name that is absent.
 */
#include "world/EventColliderBlast.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "world/Collider.h"
#include "world/WorldObject.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(EventColliderBlast, 0);

EventColliderBlast::EventColliderBlast(const DamageInfo& damage, const Vec3& position,
                                       float innerRadius, float outerRadius, bool shake,
                                       WorldObject* ignored, double fireTime)
    : m_DamageInfo(damage), m_Pos(position), m_Rad1(innerRadius), m_Rad2(outerRadius),
      m_bShake(shake), m_pIgnore(ignored) {
    // The copy's variable slots belong to the caller's owner, not to this event.
    for (PQVariable*& slot : m_DamageInfo.m_Variables) slot = nullptr;
    Schedule(fireTime);
}

void EventColliderBlast::Execute() {
    ColliderBlast blast(m_DamageInfo, m_Rad1, m_Rad2, nullptr, m_bShake, true);
    // The blast's centre is passed as both points, so the query stays in one place, with the outer
    // radius as its reach.
    blast.m_Query.Set(m_Pos, m_Pos, m_Rad2, 1, 1, 1);
    // The ignored object may have been destroyed while the event waited, so the raw pointer is
    // looked up before use. If it is gone the lookup gives null and the blast spares nobody.
    WorldObject* ignored = ObjectRegistry::Instance().FindLiveAs<WorldObject>(m_pIgnore);
    WorldQueryManager::Instance().Collide(blast, ignored);
}

void EventColliderBlast::DeclareVariables() {
    Event::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // This fills the record's variable slots, which its own read and write work through, so it has
    // to come before either.
    m_DamageInfo.DeclareVariables(*set);
    set->Add(new PQVariableSetVector3("m_Pos"));
    set->Add(new PQVariableFloat("m_Rad1"));
    set->Add(new PQVariableFloat("m_Rad2"));
    set->Add(new PQVariableBool("m_bShake"));
    set->Add(new PQVariableAbstractRef("m_pIgnore"));
}

void EventColliderBlast::ReadVariables() {
    Event::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Without a set the members keep the values they already have.
    if (!set) return;
    m_DamageInfo.ReadVariables();
    if (auto* v = set->FindAs<PQVariableSetVector3>("m_Pos")) m_Pos = v->GetValue();
    if (auto* v = set->FindAs<PQVariableFloat>("m_Rad1")) m_Rad1 = v->Get();
    if (auto* v = set->FindAs<PQVariableFloat>("m_Rad2")) m_Rad2 = v->Get();
    if (auto* v = set->FindAs<PQVariableBool>("m_bShake")) m_bShake = v->Get();
    if (auto* v = set->FindAs<PQVariableAbstractRef>("m_pIgnore"))
        m_pIgnore = v->GetTargetAs<WorldObject>();
}

void EventColliderBlast::WriteVariables() {
    Event::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    m_DamageInfo.WriteVariables();
    if (auto* v = set->FindAs<PQVariableSetVector3>("m_Pos")) v->SetValue(m_Pos);
    if (auto* v = set->FindAs<PQVariableFloat>("m_Rad1")) v->SetValue(m_Rad1);
    if (auto* v = set->FindAs<PQVariableFloat>("m_Rad2")) v->SetValue(m_Rad2);
    if (auto* v = set->FindAs<PQVariableBool>("m_bShake")) v->SetValue(m_bShake);
    if (auto* v = set->FindAs<PQVariableAbstractRef>("m_pIgnore"))
        v->Set(ObjectRegistry::Instance().FindLive(m_pIgnore), true);
}
