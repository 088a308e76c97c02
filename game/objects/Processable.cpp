#include "game/objects/Processable.h"

#include <chrono>
#include <unordered_map>

#include "core/FrameProfile.h"

#include "core/ObjectRegistry.h"
#include "game/objects/EventSetActive.h"

namespace {

// The queued deactivation events by object. Never destroyed: objects may go during exit.
std::unordered_map<const Processable*, Abstract*>& PendingDeactivations() {
    static auto& pending = *new std::unordered_map<const Processable*, Abstract*>;
    return pending;
}

ProcessLists*& CurrentLists() {
    static ProcessLists* lists = nullptr;
    return lists;
}

ProcessLists::CallSorter* g_CallSorter = nullptr;

// One object's call, timed into its part of the frame profile.
void TimedCall(Processable& processable, ProcessLists::CallSorter& sorter) {
    const int part = sorter.PartOf(processable);
    const auto start = std::chrono::steady_clock::now();
    processable.ProcessFrame();
    if (part >= 0)
        frameprofile::Add(static_cast<frameprofile::Part>(part),
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Whether a list's emptied entries are many enough to be squeezed out. Every emptied entry is
// still stepped over by each pass: a level whose objects mostly switched their processing off at
// its start (resting doors, lifts and switches) kept as many empty entries as there were objects
// still listed, which made the pass over those objects 16 % slower. More than a thirty-second of
// the objects listed keeps that within a few per cent, and a squeeze still follows at least a
// thirty-second of the list's objects leaving, so its cost per departure stays bounded.
bool Sparse(size_t entries, size_t count) {
    return entries > count + count / 32 + 16;
}

int ClampGroup(int group) {
    return group >= 0 && group < ProcessLists::kGroupCount ? group : 0;
}

}  // namespace

// ---- ProcessLists -------------------------------------------------------------------------

ProcessLists* ProcessLists::GetCurrent() {
    return CurrentLists();
}

void ProcessLists::SetCallSorter(CallSorter* sorter) {
    g_CallSorter = sorter;
}

void ProcessLists::SetCurrent(ProcessLists* lists) {
    CurrentLists() = lists;
}

ProcessLists::~ProcessLists() {
    for (List& list : m_Lists) {
        for (Processable* processable : list.entries) {
            if (processable && processable->m_Lists == this) processable->m_Lists = nullptr;
        }
    }
    if (CurrentLists() == this) CurrentLists() = nullptr;
}

ProcessLists::Position ProcessLists::Add(Processable* processable) {
    List& list = m_Lists[ClampGroup(processable->GetProcessGroup())];
    ++list.count;
    list.entries.push_back(processable);
    return Position(list.entries.size() - 1);
}

void ProcessLists::Remove(Processable* processable, Position position) {
    const int group = ClampGroup(processable->GetProcessGroup());
    List& list = m_Lists[group];
    if (position >= list.entries.size() || list.entries[position] != processable) return;
    list.entries[position] = nullptr;
    --list.count;
    if (m_Walking) {
        // The pass stands on this entry: the object went during its own call.
        if (group == m_CurrentGroup && position == m_Current) {
            m_CurrentRemoved = true;
            m_CurrentObject = nullptr;
        }
        return;
    }
    // Outside the pass, once the emptied entries are too many.
    if (Sparse(list.entries.size(), list.count)) Compact(list);
}

void ProcessLists::Compact(List& list) {
    // The objects before the first emptied entry keep their places and are not touched.
    size_t kept = 0;
    while (kept < list.entries.size() && list.entries[kept]) ++kept;
    for (size_t i = kept; i < list.entries.size(); ++i) {
        Processable* processable = list.entries[i];
        if (!processable) continue;
        processable->m_Position = Position(kept);
        list.entries[kept++] = processable;
    }
    list.entries.resize(kept);
}

void ProcessLists::ProcessAll() {
    if (m_Walking) return;
    m_Walking = true;
    // How many entries ahead the objects are fetched: the calls are short, and every object
    // lies elsewhere in memory. They are fetched into the second-level cache, which takes
    // more lines in flight than the first: with a list of many objects, fetches into the first
    // level stalled the pass once its fill buffers were full. On a busy machine 96 entries
    // ahead did better than 48; 128 and 192 no better than 96.
    constexpr size_t kAhead = 96;
    CallSorter* const sorter = frameprofile::IsOn() ? g_CallSorter : nullptr;
    for (int group = 0; group < kGroupCount; ++group) {
        List& list = m_Lists[group];
        m_CurrentGroup = group;
        // The size is read again after every call: objects that join are processed too.
        for (size_t i = 0; i < list.entries.size(); ++i) {
            if (i + kAhead < list.entries.size()) {
                const char* ahead = reinterpret_cast<const char*>(list.entries[i + kAhead]);
                if (ahead) {
                    // The line the pass reads: the table pointer, the lists and the first
                    // bytes after this part, a derived class's own fields when Processable
                    // is its last base (the part is aligned to 32 and has 24 bytes). A
                    // second fetch, of the line after, made the pass no faster.
                    __builtin_prefetch(ahead, 0, 1);
                }
            }
            Processable* processable = list.entries[i];
            if (!processable) continue;
            m_Current = Position(i);
            m_CurrentRemoved = false;
            m_CurrentObject = processable;
            if (sorter)
                TimedCall(*processable, *sorter);
            else
                processable->ProcessFrame();
            m_CurrentObject = nullptr;
        }
    }
    m_Current = 0;
    m_CurrentGroup = -1;
    m_Walking = false;
    for (List& list : m_Lists)
        if (Sparse(list.entries.size(), list.count)) Compact(list);
}

size_t ProcessLists::GetCount(int group) const {
    return group >= 0 && group < kGroupCount ? m_Lists[group].count : 0;
}

size_t ProcessLists::GetTotalCount() const {
    return m_Lists[0].count + m_Lists[1].count + m_Lists[2].count;
}

// ---- Processable --------------------------------------------------------------------------

Processable::Processable() {
    SetActive(true);
}

Processable::~Processable() {
    if (Abstract* event = GetPendingDeactivation()) {
        PendingDeactivations().erase(this);
        if (auto* pending = ObjectRegistry::Instance().FindLiveAs<EventSetActive>(event)) {
            // The event would act on a dead object.
            if (pending->m_Target == this) {
                pending->SetTarget(nullptr);
                delete pending;
            }
        }
    }
    if (m_Lists) Unregister();
}

Abstract* Processable::GetPendingDeactivation() const {
    auto& pending = PendingDeactivations();
    if (pending.empty()) return nullptr;
    auto found = pending.find(this);
    return found == pending.end() ? nullptr : found->second;
}

void Processable::SetPendingDeactivation(Abstract* event) {
    PendingDeactivations()[this] = event;
}

void Processable::ForgetPendingDeactivation(const Abstract* event) {
    auto& pending = PendingDeactivations();
    auto found = pending.find(this);
    if (found != pending.end() && found->second == event) pending.erase(found);
}

void Processable::OnProcessActiveChanged(bool) {}

void Processable::Process() {}

void Processable::ProcessFrame() {
    ProcessLists* lists = m_Lists;
    Process();
    // An object destroyed in its own Process must not be touched again.
    if (lists && lists->IsCurrentGone()) return;
    PostProcess();
}

void Processable::PostProcess() {}

void Processable::Register() {
    ProcessLists* lists = ProcessLists::GetCurrent();
    if (!lists) return;  // no session: active, listed nowhere
    m_Position = lists->Add(this);
    m_Lists = lists;
}

void Processable::Unregister() {
    if (m_Lists) m_Lists->Remove(this, m_Position);
    m_Lists = nullptr;
}

void Processable::SetActive(bool active) {
    if (active == m_Active) return;
    if (active) {
        if (m_Blocked) return;
        if (!m_Lists) Register();
        m_Active = true;
        OnProcessActiveChanged(true);
        return;
    }
    if (!MayLeaveListNow()) {
        // The pass stands on this object's node: leave at the next event pass instead.
        SetPendingDeactivation(new EventSetActive(this, false, -1.0));
        return;
    }
    if (m_Lists) Unregister();
    m_Active = false;
    OnProcessActiveChanged(false);
}

void Processable::SetProcessGroup(int group) {
    if (group == m_Group) return;
    if (m_Active) {
        if (!MayLeaveListNow()) return;
        if (m_Lists) Unregister();
    }
    m_Group = group;
    if (m_Active && !m_Lists) Register();
}
