/*
 * Each object remembers its own place in one shared list, so joining and leaving need no search.
 */
#include "editor/InstanceObject.h"

#include "core/ObjectRegistry.h"

InstanceObject::InstanceObject() {
    m_Position = List().insert(List().end(), this);
}

InstanceObject::~InstanceObject() {
    // Other objects joining or leaving do not invalidate a std::list iterator, so the stored
    // position still marks this object.
    List().erase(m_Position);
}

InstanceObject::ListType& InstanceObject::List() {
    // Allocated once and never deleted, so an object destroyed during program exit can still leave
    // the list.
    static ListType* list = new ListType;
    return *list;
}

void InstanceObject::CollectAll(ObjectSet& set, const std::string&) {
    for (InstanceObject* object : List()) {
        object->WriteVariables();
        set.Add(object);
    }
}

InstanceObjectCopier::InstanceObjectCopier(InstanceObject* target) : m_Target(target) {}

InstanceObject* InstanceObjectCopier::GetTarget() const {
    return ObjectRegistry::Instance().FindLiveAs<InstanceObject>(m_Target);
}

int32_t InstanceObjectCopier::Copy(int32_t source) {
    if (InstanceObject* target = GetTarget()) target->CopyFrom(source);
    return 0;
}
