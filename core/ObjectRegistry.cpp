#include "core/ObjectRegistry.h"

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
    m_Live.Insert(object, object->m_Untracked);
}

void ObjectRegistry::Unregister(Abstract* object) {
    if (!object->m_Untracked) {
        // Each reference leaves the set as it becomes pending; move the set out first so that
        // hooks run by the references cannot disturb the walk.
        Abstract::BackReferenceSet references;
        if (object->m_Links) references.swap(object->m_Links->backReferences);
        for (PQVariableAbstractRef* reference : references) reference->OnTargetDeleted();
    }
    m_Live.Erase(object);
    ++s_Deaths;
}

Abstract* ObjectRegistry::FindLive(const void* pointer) const {
    if (!pointer || IsPendingMarker(pointer)) return nullptr;
    // Found and not flagged untracked.
    if (m_Live.Find(pointer) != 0) return nullptr;
    return static_cast<Abstract*>(const_cast<void*>(pointer));
}

Abstract* ObjectRegistry::FindByName(const std::string& name) const {
    return ObjectNameIndex::Instance().Find(name);
}

void ObjectRegistry::SetPhase(int phase) {
    if (phase == PHASE_PACKAGE && PackageHook()) PackageHook()();
    m_Phase = phase;
}

ObjectRegistry::PendingPosition ObjectRegistry::AddPendingReference(
    PQVariableAbstractRef* reference) {
    return m_Pending.emplace(reference->ToString(), reference);
}

ObjectRegistry::PendingPosition ObjectRegistry::AddPendingReference(
    PQVariableAbstractRef* reference, PendingPosition hint) {
    return m_Pending.emplace_hint(hint, reference->ToString(), reference);
}

void ObjectRegistry::ForgetReference(PQVariableAbstractRef* reference) {
    if (reference->GetState() == PQVariableAbstractRef::STATE_EMPTY) return;
    if (Abstract* target = reference->GetBoundTarget()) {
        target->RemoveReference(reference->GetBackReferencePosition());
    } else {
        m_Pending.erase(reference->GetPendingPosition());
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
    for (auto it = m_Pending.lower_bound(name); it != m_Pending.end() && it->first == name;
         it = m_Pending.lower_bound(name)) {
        PQVariableAbstractRef* reference = it->second;
        m_Pending.erase(it);
        reference->Bind(object);
    }
}

void ObjectRegistry::ReflectAll() {
    // Reading variables may make or destroy objects: walk a snapshot and skip the dead.
    for (Abstract* object : m_Live.Sorted()) {
        if (!m_Live.Contains(object)) continue;
        object->GetName();
        if (!object->FindVariableSet()) object->WriteVariables();
        if (!m_Live.Contains(object)) continue;
        object->ReadVariables();
    }
}

void ObjectRegistry::NameAll() {
    for (Abstract* object : m_Live.Sorted())
        if (m_Live.Contains(object)) object->GetName();
}

void ObjectRegistry::FreeAllVariableSets() {
    // Freeing a set destroys only variables; the order follows the other walks all the same.
    for (Abstract* object : m_Live.Sorted()) object->FreeVariableSet();
}
