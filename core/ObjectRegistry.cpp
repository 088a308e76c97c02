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

// Entries of the table of waiting names that left it, kept for the next name to wait: an
// object deleted and made again under its name (the editor's undo and redo) files its name and
// takes it out once each, and would otherwise allocate and free an entry each time. Never
// destroyed, as the registry: references destroyed during exit still leave their names.
constexpr size_t kSpareNames = 64;
template <class Table>
std::vector<typename Table::node_type>& SpareNames() {
    static auto* spare = new std::vector<typename Table::node_type>();
    return *spare;
}

}  // namespace

ObjectRegistry& ObjectRegistry::Instance() {
    // Never destroyed: objects destroyed during exit still leave it.
    static ObjectRegistry* registry = new ObjectRegistry;
    return *registry;
}

const HookDeclaration kPackagePhaseHook("core/ObjectRegistry.h:SetPackagePhaseHook",
                                        [] { return PackageHook() != nullptr; },
    &CountPointerHook<[]() -> auto& { return PackageHook(); }>);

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

struct ObjectRegistry::PendingEntry {
    PQVariableAbstractRef* reference = nullptr;
    PendingEntry* previous = nullptr;
    PendingEntry* next = nullptr;  // also the free list's link
    PendingName* name = nullptr;
};

ObjectRegistry::PendingEntry* ObjectRegistry::NewPendingEntry() {
    if (!m_FreePending) {
        constexpr size_t kEntries = 512;
        m_PendingPool.emplace_back(new PendingEntry[kEntries]);
        PendingEntry* block = m_PendingPool.back().get();
        for (size_t i = 0; i < kEntries; ++i) block[i].next = i + 1 < kEntries ? &block[i + 1] : nullptr;
        m_FreePending = block;
    }
    PendingEntry* entry = m_FreePending;
    m_FreePending = entry->next;
    return entry;
}

ObjectRegistry::PendingPosition ObjectRegistry::FilePending(PQVariableAbstractRef* reference,
                                                            PendingEntry* before) {
    // The name a reference keeps is its text value.
    const std::string& key = reference->GetKeptName();
    auto& spare = SpareNames<decltype(m_PendingNames)>();
    decltype(m_PendingNames)::iterator found;
    if (!spare.empty()) {
        // One hashed probe either way: the spare entry goes in, or comes back when the name waits
        // already.
        auto entry = std::move(spare.back());
        spare.pop_back();
        entry.key() = key;
        entry.mapped() = PendingName{};
        auto inserted = m_PendingNames.insert(std::move(entry));
        found = inserted.position;
        if (inserted.inserted)
            found->second.name = &found->first;
        else
            spare.push_back(std::move(inserted.node));
    } else {
        found = m_PendingNames.find(std::string_view(key));
        if (found == m_PendingNames.end()) {
            found = m_PendingNames.emplace(key, PendingName{}).first;
            found->second.name = &found->first;
        }
    }
    PendingName& name = found->second;
    // A hint filed under another name (it cannot be, for a copy) is no place in this list.
    if (before && before->name != &name) before = nullptr;
    PendingEntry* entry = NewPendingEntry();
    entry->reference = reference;
    entry->name = &name;
    entry->next = before;
    entry->previous = before ? before->previous : name.last;
    (entry->previous ? entry->previous->next : name.first) = entry;
    (before ? before->previous : name.last) = entry;
    ++name.count;
    ++m_PendingCount;
    return entry;
}

ObjectRegistry::PendingPosition ObjectRegistry::AddPendingReference(
    PQVariableAbstractRef* reference) {
    return FilePending(reference, nullptr);
}

ObjectRegistry::PendingPosition ObjectRegistry::AddPendingReference(
    PQVariableAbstractRef* reference, PendingPosition hint) {
    return FilePending(reference, hint);
}

void ObjectRegistry::ErasePending(PendingPosition position) {
    PendingName& name = *position->name;
    (position->previous ? position->previous->next : name.first) = position->next;
    (position->next ? position->next->previous : name.last) = position->previous;
    --m_PendingCount;
    if (--name.count == 0) {
        auto entry = m_PendingNames.extract(m_PendingNames.find(std::string_view(*name.name)));
        if (auto& spare = SpareNames<decltype(m_PendingNames)>(); spare.size() < kSpareNames)
            spare.push_back(std::move(entry));
    }
    *position = PendingEntry{};
    position->next = m_FreePending;
    m_FreePending = position;
}

PQVariableAbstractRef* ObjectRegistry::GetPendingReference(PendingPosition position) {
    return position->reference;
}

const std::string& ObjectRegistry::GetPendingName(PendingPosition position) {
    return *position->name->name;
}

size_t ObjectRegistry::GetPendingCount(const std::string& name) const {
    const auto found = m_PendingNames.find(std::string_view(name));
    return found == m_PendingNames.end() ? 0 : found->second.count;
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

    // Each waiting reference leaves the pending list just before it is bound, so a Resolve hook
    // that files or forgets references never meets a stale position.
    if (m_PendingCount == 0) return;
    const std::string& name = object->GetName();
    for (auto found = m_PendingNames.find(std::string_view(name)); found != m_PendingNames.end();
         found = m_PendingNames.find(std::string_view(name))) {
        PQVariableAbstractRef* reference = found->second.first->reference;
        ErasePending(found->second.first);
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
