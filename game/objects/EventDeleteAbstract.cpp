/*
 * Keeps a plain pointer to its target and looks it up among the live objects whenever it saves or
 * fires, so a target that died earlier is skipped.
 */
#include "game/objects/EventDeleteAbstract.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"

PQ_REGISTER_BUILDER(EventDeleteAbstract);

namespace {

const char* const kObject = "m_pAbstract";

}  // namespace

EventDeleteAbstract::EventDeleteAbstract(Abstract* object, double fireTime) : m_Object(object) {
    Schedule(fireTime);
}

Abstract* EventDeleteAbstract::GetObject() const {
    return ObjectRegistry::Instance().FindLive(m_Object);
}

// Null, or an object that is no GameObject, fails the cast and gives false.
bool EventDeleteAbstract::IsDeletable(const Abstract* object) {
    const auto* gameObject = dynamic_cast<const GameObject*>(object);
    return gameObject && gameObject->IsListed();
}

void EventDeleteAbstract::DeclareVariables() {
    Event::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kObject));
}

void EventDeleteAbstract::ReadVariables() {
    // This only queues the event; Execute runs later from the queue, once m_Object is set.
    Event::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* reference = set->FindAs<PQVariableAbstractRef>(kObject);
    m_Object = reference ? reference->GetTargetAs<Abstract>() : nullptr;
}

void EventDeleteAbstract::WriteVariables() {
    Event::WriteVariables();
    // GetObject gives null for a dead target, so no stale pointer is written.
    if (auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(kObject))
        reference->Set(GetObject(), true);
}

void EventDeleteAbstract::Execute() {
    Abstract* object = GetObject();
    // The queue deletes the event itself once it has run.
    if (!object || object == this || !IsDeletable(object)) return;
    // If the target is itself a waiting event, its destructor also takes it out of the queue.
    delete object;
}
