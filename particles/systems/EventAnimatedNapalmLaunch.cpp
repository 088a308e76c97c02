/*
 * Holds a burst's target, place and size until its time comes, then launches it. The target is
 * kept as a plain pointer that may outlive its object, so both firing and saving go through
 * GetNapalm, which asks the object registry for it first. After loading, the same fields are
 * filled from properties instead of the constructor.
 */
#include "particles/systems/EventAnimatedNapalmLaunch.h"

#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "particles/systems/ParticleSystemAnimatedNapalm.h"

PQ_REGISTER_BUILDER(EventAnimatedNapalmLaunch);

namespace {

const char* const kNapalm = "m_pNapalm";
const char* const kPos = "m_Pos";
const char* const kSizeFactor = "m_SizeFactor";

}  // namespace

EventAnimatedNapalmLaunch::EventAnimatedNapalmLaunch(ParticleSystemAnimatedNapalm* napalm, const Vec3& position,
                                                     float sizeFactor, double time)
    : m_pNapalm(napalm), m_Pos(position), m_SizeFactor(sizeFactor) {
    Schedule(time);
    // Without this the system could end before the burst is due. A null system still leaves the
    // event scheduled, and it then does nothing.
    if (napalm) napalm->ExtendTo(time);
}

ParticleSystemAnimatedNapalm* EventAnimatedNapalmLaunch::GetNapalm() const {
    return ObjectRegistry::Instance().FindLiveAs<ParticleSystemAnimatedNapalm>(m_pNapalm);
}

void EventAnimatedNapalmLaunch::Execute() {
    if (ParticleSystemAnimatedNapalm* napalm = GetNapalm()) napalm->Launch(m_Pos, m_SizeFactor);
}

void EventAnimatedNapalmLaunch::DeclareVariables() {
    Event::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kNapalm));
    set->Add(new PQVariableSetVector3(kPos));
    set->Add(new PQVariableFloat(kSizeFactor, m_SizeFactor));
}

void EventAnimatedNapalmLaunch::ReadVariables() {
    Event::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Without a set, the target, position and size keep their values.
    if (!set) return;
    auto* napalm = set->FindAs<PQVariableAbstractRef>(kNapalm);
    // A missing property clears the target, whereas a missing position or size keeps the present
    // one.
    m_pNapalm = napalm ? napalm->GetTargetAs<Abstract>() : nullptr;
    if (auto* v = set->FindAs<PQVariableSetVector3>(kPos)) m_Pos = v->GetValue();
    // An infinite or NaN size is ignored, so it never reaches Launch.
    if (auto* v = set->FindAs<PQVariableFloat>(kSizeFactor); v && std::isfinite(v->Get())) m_SizeFactor = v->Get();
}

void EventAnimatedNapalmLaunch::WriteVariables() {
    Event::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // Goes through the live check, so a system that is gone is written as none.
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kNapalm)) v->Set(GetNapalm(), true);
    if (auto* v = set->FindAs<PQVariableSetVector3>(kPos)) v->SetValue(m_Pos);
    if (auto* v = set->FindAs<PQVariableFloat>(kSizeFactor)) v->SetValue(m_SizeFactor);
}
