/*
 * Carries a delayed active-state change to a processable, through the event queue or a saved
 * state. The constructor and ReadVariables both store the target through SetTarget, which keeps
 * the two target pointers a pair; later uses go through GetTarget, which may answer null.
 * DeclareVariables has to run before values are read or written, since both look the variables up
 * by name and skip one that is absent.
 */
#include "game/objects/EventSetActive.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "game/objects/Processable.h"

PQ_REGISTER_BUILDER(EventSetActive);

namespace {

const char* const kTargetVariable = "m_pProcessable";
const char* const kStateVariable = "m_bSetActive";

}  // namespace

EventSetActive::EventSetActive(Processable* target, bool active, double fireTime)
    : m_SetActive(active) {
    SetTarget(target);
    Schedule(fireTime);
}

EventSetActive::~EventSetActive() {
    // The target stops waiting for this event.
    if (Processable* target = GetTarget()) target->ForgetPendingDeactivation(this);
}

void EventSetActive::SetTarget(Processable* target) {
    m_Target = target;
    // The cast needs a living target, so it is done here and its result kept. It gives null for a
    // processable that is not an Abstract.
    m_TargetObject = dynamic_cast<Abstract*>(target);
}

Processable* EventSetActive::GetTarget() const {
    if (!m_Target) return nullptr;
    // A target that is a live object is checked; a bare processable cancels its event when it
    // goes, so the pointer is good while the event waits.
    if (m_TargetObject) return ObjectRegistry::Instance().FindLiveAs<Processable>(m_TargetObject);
    return m_Target;
}

void EventSetActive::DeclareVariables() {
    Event::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kTargetVariable));
    GetVariableSet()->Add(new PQVariableBool(kStateVariable));
}

void EventSetActive::ReadVariables() {
    Event::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kTargetVariable))
        SetTarget(reference->GetTargetAs<Processable>());
    if (auto* state = set->FindAs<PQVariableBool>(kStateVariable)) m_SetActive = state->Get();
}

void EventSetActive::WriteVariables() {
    Event::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kTargetVariable)) {
        Processable* target = GetTarget();
        // A bare processable has no Abstract to refer to, so null is written for it.
        reference->Set(target ? dynamic_cast<Abstract*>(target) : nullptr, true);
    }
    if (auto* state = set->FindAs<PQVariableBool>(kStateVariable)) state->SetValue(m_SetActive);
}

void EventSetActive::Execute() {
    Processable* target = GetTarget();
    if (!target) return;
    // Forgotten first, so that the target no longer holds this event as pending when SetActive
    // runs.
    target->ForgetPendingDeactivation(this);
    target->SetActive(m_SetActive);
}
