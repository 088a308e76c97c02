#include "core/ObjectRegistry.h"

#include <algorithm>
#include <vector>

#include "core/Abstract.h"
#include "core/HookRegistry.h"
#include "core/ObjectNameIndex.h"
#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"

namespace {

ObjectRegistry::PackagePhaseHook& PackageHook() {
    static ObjectRegistry::PackagePhaseHook hook = nullptr;
    return hook;
}

}  // namespace

ObjectRegistry& ObjectRegistry::Instance() {
    // Never destroyed: objects destroyed during exit still leave it.
    static ObjectRegistry* registry = new ObjectRegistry;
    return *registry;
}

const HookDeclaration kPackagePhaseHook("core/ObjectRegistry.h:SetPackagePhaseHook",
                                        [] { return PackageHook() != nullptr; });

void ObjectRegistry::SetPackagePhaseHook(PackagePhaseHook hook) {
    PackageHook() = hook;
}

void ObjectRegistry::Register(Abstract* object) {
    if (m_Phase != PHASE_BUILDING) {
        m_Live.Insert(object, object->m_Untracked);
        return;
    }
    m_Live.Prefetch(object);
    m_New[m_NewCount++] = {object, object->m_Untracked};
    if (m_NewCount == kNewObjects) EnterNewObjects();
}

void ObjectRegistry::EnterNewObjects() {
    for (size_t i = 0; i < m_NewCount; ++i) m_Live.Insert(m_New[i].object, m_New[i].untracked);
    m_NewCount = 0;
}

bool ObjectRegistry::IsLive(const void* pointer) const {
    for (size_t i = 0; i < m_NewCount; ++i)
        if (m_New[i].object == pointer) return true;
    return m_Live.Contains(pointer);
}

std::vector<Abstract*> ObjectRegistry::GetLiveObjects() const {
    std::vector<Abstract*> objects = m_Live.Sorted();
    if (m_NewCount == 0) return objects;
    for (size_t i = 0; i < m_NewCount; ++i) objects.push_back(m_New[i].object);
    std::sort(objects.begin(), objects.end(),
              [](Abstract* a, Abstract* b) { return uintptr_t(a) < uintptr_t(b); });
    return objects;
}

void ObjectRegistry::Unregister(Abstract* object) {
    if (!object->m_Untracked) {
        // Each reference leaves the set as it becomes pending; move the set out first so that
        // hooks run by the references cannot disturb the walk.
        Abstract::BackReferenceSet references;
        if (object->m_Links) references.swap(object->m_Links->backReferences);
        for (PQVariableAbstractRef* reference : references) reference->OnTargetDeleted();
    }
    bool waiting = false;
    for (size_t i = 0; i < m_NewCount && !waiting; ++i) {
        if (m_New[i].object != object) continue;
        m_New[i] = m_New[--m_NewCount];
        waiting = true;
    }
    if (!waiting) m_Live.Erase(object);
    ++s_Deaths;
}

Abstract* ObjectRegistry::FindLive(const void* pointer) const {
    if (!pointer || IsPendingMarker(pointer)) return nullptr;
    for (size_t i = 0; i < m_NewCount; ++i)
        if (m_New[i].object == pointer)
            return m_New[i].untracked ? nullptr : static_cast<Abstract*>(const_cast<void*>(pointer));
    // Found and not flagged untracked.
    if (m_Live.Find(pointer) != 0) return nullptr;
    return static_cast<Abstract*>(const_cast<void*>(pointer));
}

Abstract* ObjectRegistry::FindByName(const std::string& name) const {
    return ObjectNameIndex::Instance().Find(name);
}

void ObjectRegistry::SetPhase(int phase) {
    EnterNewObjects();
    if (phase == PHASE_PACKAGE && PackageHook()) PackageHook()();
    m_Phase = phase;
}

size_t ObjectRegistry::PendingBucket(const std::string& name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : name) hash = (hash ^ uint8_t(c)) * 16777619u;
    return hash & (kPendingBuckets - 1);
}

ObjectRegistry::PendingPosition ObjectRegistry::AddPendingReference(
    PQVariableAbstractRef* reference) {
    const PendingPosition position = m_Pending.emplace(reference->ToString(), reference);
    ++m_PendingNames[PendingBucket(position->first)];
    return position;
}

ObjectRegistry::PendingPosition ObjectRegistry::AddPendingReference(
    PQVariableAbstractRef* reference, PendingPosition hint) {
    const PendingPosition position = m_Pending.emplace_hint(hint, reference->ToString(), reference);
    ++m_PendingNames[PendingBucket(position->first)];
    return position;
}

void ObjectRegistry::ErasePending(PendingPosition position) {
    --m_PendingNames[PendingBucket(position->first)];
    m_Pending.erase(position);
}

void ObjectRegistry::ForgetReference(PQVariableAbstractRef* reference) {
    if (reference->GetState() == PQVariableAbstractRef::STATE_EMPTY) return;
    if (Abstract* target = reference->GetBoundTarget()) {
        target->RemoveReference(reference->GetBackReferencePosition());
    } else {
        ErasePending(reference->GetPendingPosition());
    }
}

void ObjectRegistry::OnObjectRenamed(Abstract* object) {
    if (object->m_Untracked) return;
    if (object->m_Links) {
        for (PQVariableAbstractRef* reference : object->m_Links->backReferences)
            reference->OnTargetRenamed();
    }

    // Each waiting reference leaves the multimap just before it is bound, so a Resolve hook
    // that files or forgets references never meets a stale position.
    const std::string& name = object->GetName();
    if (m_PendingNames[PendingBucket(name)] == 0) return;
    for (auto it = m_Pending.lower_bound(name); it != m_Pending.end() && it->first == name;
         it = m_Pending.lower_bound(name)) {
        PQVariableAbstractRef* reference = it->second;
        ErasePending(it);
        reference->Bind(object);
    }
}

void ObjectRegistry::ReflectAll() {
    // Reading variables may make or destroy objects: walk a snapshot and skip the dead.
    for (Abstract* object : GetLiveObjects()) {
        if (!IsLive(object)) continue;
        object->GetName();
        if (!object->FindVariableSet()) object->WriteVariables();
        if (!IsLive(object)) continue;
        object->ReadVariables();
    }
}

void ObjectRegistry::NameAll() {
    for (Abstract* object : GetLiveObjects())
        if (IsLive(object)) object->GetName();
}

void ObjectRegistry::FreeAllVariableSets() {
    // Freeing a set destroys only variables; the order follows the other walks all the same.
    for (Abstract* object : GetLiveObjects()) object->FreeVariableSet();
}
