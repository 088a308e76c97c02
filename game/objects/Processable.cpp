#include "game/objects/Processable.h"

#include "core/ObjectRegistry.h"
#include "game/objects/EventSetActive.h"

namespace {

ProcessLists*& CurrentLists() {
    static ProcessLists* lists = nullptr;
    return lists;
}

int ClampGroup(int group) {
    return group >= 0 && group < ProcessLists::kGroupCount ? group : 0;
}

}  // namespace

// ---- ProcessLists -------------------------------------------------------------------------

ProcessLists* ProcessLists::GetCurrent() {
    return CurrentLists();
}

void ProcessLists::SetCurrent(ProcessLists* lists) {
    CurrentLists() = lists;
}

ProcessLists::~ProcessLists() {
    for (List& list : m_Lists) {
        for (Processable* processable : list) {
            if (processable && processable->m_Lists == this) {
                processable->m_Registered = false;
                processable->m_Lists = nullptr;
            }
        }
    }
    if (CurrentLists() == this) CurrentLists() = nullptr;
}

ProcessLists::Position ProcessLists::Add(Processable* processable) {
    const int group = ClampGroup(processable->GetProcessGroup());
    ++m_Counts[group];
    return m_Lists[group].insert(m_Lists[group].end(), processable);
}

void ProcessLists::Remove(Processable* processable, Position position) {
    const int group = ClampGroup(processable->GetProcessGroup());
    if (position == m_Lists[group].end()) return;
    --m_Counts[group];
    if (m_Walking && group == m_CurrentGroup && position == m_Current) {
        // The pass stands on this node: it unlinks it when the call returns.
        *position = nullptr;
        m_CurrentRemoved = true;
        return;
    }
    m_Lists[group].erase(position);
}

void ProcessLists::ProcessAll() {
    if (m_Walking) return;
    m_Walking = true;
    for (int group = 0; group < kGroupCount; ++group) {
        List& list = m_Lists[group];
        m_CurrentGroup = group;
        auto node = list.begin();
        while (node != list.end()) {
            Processable* processable = *node;
            m_Current = node;
            m_CurrentRemoved = false;
            processable->m_MayLeaveListNow = false;
            processable->ProcessFrame();
            if (m_CurrentRemoved) {
                // Gone or unlisted during its own call: the object may no longer exist.
                node = list.erase(node);
            } else {
                processable->m_MayLeaveListNow = true;
                ++node;
            }
        }
    }
    m_Current = Position{};
    m_CurrentGroup = -1;
    m_Walking = false;
}

size_t ProcessLists::GetCount(int group) const {
    return group >= 0 && group < kGroupCount ? m_Counts[group] : 0;
}

size_t ProcessLists::GetTotalCount() const {
    return m_Counts[0] + m_Counts[1] + m_Counts[2];
}

// ---- Processable --------------------------------------------------------------------------

Processable::Processable() {
    SetActive(true);
}

Processable::~Processable() {
    if (auto* pending =
            ObjectRegistry::Instance().FindLiveAs<EventSetActive>(m_PendingDeactivation)) {
        // The event would act on a dead object.
        if (pending->m_Target == this) {
            pending->SetTarget(nullptr);
            delete pending;
        }
    }
    m_PendingDeactivation = nullptr;
    if (m_Registered) Unregister();
}

void Processable::OnActiveChanged(bool) {}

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
    m_Registered = true;
}

void Processable::Unregister() {
    if (m_Lists) m_Lists->Remove(this, m_Position);
    m_Lists = nullptr;
    m_Registered = false;
}

void Processable::SetActive(bool active) {
    if (active == m_Active) return;
    if (active) {
        if (m_Blocked) return;
        if (!m_Registered) Register();
        m_Active = true;
        OnActiveChanged(true);
        return;
    }
    if (!m_MayLeaveListNow) {
        // The pass stands on this object's node: leave at the next event pass instead.
        m_PendingDeactivation = new EventSetActive(this, false, -1.0);
        return;
    }
    if (m_Registered) Unregister();
    m_Active = false;
    OnActiveChanged(false);
}

void Processable::SetProcessGroup(int group) {
    if (group == m_Group) return;
    if (m_Active) {
        if (!m_MayLeaveListNow) return;
        if (m_Registered) Unregister();
    }
    m_Group = group;
    if (m_Active && !m_Registered) Register();
}
