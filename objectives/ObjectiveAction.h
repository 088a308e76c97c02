// ObjectiveAction: one step of an objective's (or a sub-objective's) action list: waiting for
// something, or doing something at once. The owner runs its list one action at a time: it
// triggers an action when the action's turn comes and processes it once per frame until its
// Process answers false; the next action is then triggered in the same frame.
//
// Lists are kept in ascending "Order" (a stable sort: equal Orders keep the level's order). An
// action without an "Order" of its own takes the next value of a program-wide counter, so the
// actions of a level run in the order they were built unless the level says otherwise.
//
// "Complete" and "Triggered" live in the group "QUICKSAVE", shared with the kinds' own saved
// members: they are read only while a quick save is read and written only while one is written.
#pragma once

#include <vector>

#include "core/BoundVariable.h"
#include "core/PQVariable.h"
#include "game/objects/GameObject.h"

class ObjectiveState;
template <class T>
class PQVariableListTemplate;
class PQVariableAbstractRef;
using ObjectiveReferenceList = PQVariableListTemplate<PQVariableAbstractRef>;

class ObjectiveAction : public GameObject {
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE";

    // Takes the next counter value as its Order; stored and re-created with a saved state.
    ObjectiveAction();
    ~ObjectiveAction() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The action's turn has come. The base does nothing; a kind does its start-up work here,
    // guarded by its complete or triggered flag.
    virtual void Trigger() {}
    // Once per frame while it is the running action: true while it still runs. The base has
    // finished at once.
    virtual bool Process() { return false; }

    float GetOrder() const { return m_Order; }
    void SetOrder(float order) { m_Order = order; }
    bool IsComplete() const { return m_Complete; }
    void SetComplete(bool complete) { m_Complete = complete; }
    bool IsTriggered() const { return m_Triggered; }
    void SetTriggered(bool triggered) { m_Triggered = triggered; }

    // The live actions that the list names, in list order (names of anything else are left
    // out), sorted by Order unless a quick save is being read or written, which keeps its
    // lists as saved; the list is rewritten in the resulting order.
    static std::vector<ObjectiveAction*> ReadActionList(ObjectiveReferenceList& list);
    // Stable sort by Order; dead entries are dropped first.
    static void SortByOrder(std::vector<ObjectiveAction*>& actions);
    // The names of the live actions, in order.
    static void WriteActionList(const std::vector<ObjectiveAction*>& actions,
                                ObjectiveReferenceList& list);

    // The game clock's step of this frame, in seconds; 0 without a session clock.
    static double FrameStep();
    // The objective phase a kind's "FailState" names: Success and Partial failure are their own
    // phases, every other value is a total failure.
    static ObjectiveState* FailPhase(int failState);
    // The current objective, asked afresh, enters the phase; nothing without a current objective
    // or without a phase.
    static void SendCurrentObjectiveTo(ObjectiveState* phase);

protected:
    // The "QUICKSAVE" group, for the kinds' own saved members; none before the set is made.
    PQVariableSet* FindQuickSaveGroup() const;
    // A saved member of type V joins the group (the kinds' DeclareVariables).
    template <class V, class... Args>
    V* AddSavedMember(Args&&... args) {
        PQVariableSet* group = FindQuickSaveGroup();
        if (!group) return nullptr;
        auto* member = new V(std::forward<Args>(args)...);
        group->Add(member);
        return member;
    }
    // The member's value into the field, only while a quick save is read.
    template <class V, class T>
    void ReadSaved(const char* name, T& field) const {
        if (!IsReadingQuickSave()) return;
        if (PQVariableSet* group = FindQuickSaveGroup())
            if (auto* member = group->FindAs<V>(name)) field = static_cast<T>(member->Get());
    }
    // The value into the member, only while a quick save is written; the group is unlocked
    // around it.
    template <class V, class T>
    void WriteSaved(const char* name, const T& value) {
        if (!IsWritingQuickSave()) return;
        PQVariableSet* group = FindQuickSaveGroup();
        if (!group) return;
        const int lock = group->GetLockState();
        group->SetLockState(0);
        if (auto* member = group->FindAs<V>(name)) {
            if constexpr (requires { member->Set(value); }) member->Set(value);
            else member->SetValue(value);
        }
        group->SetLockState(lock);
    }
    // ---- The kinds' own properties ----------------------------------------------------------
    template <class V>
    V* FindVariable(const char* name) const {
        PQVariableSet* set = FindVariableSet();
        return set ? set->FindAs<V>(name) : nullptr;
    }
    // A variable of the field's type, bound to the field: the base's read stores it and the
    // base's write fetches it.
    template <class V, class T>
    void AddBound(const char* name, T* field) {
        AddBoundVariableAs<V>(GetVariableSet(), name, field);
    }
    // The variable's value into the field (nothing when there is no such variable).
    template <class V, class T>
    void ReadValue(const char* name, T& field) const {
        if (auto* variable = FindVariable<V>(name)) field = static_cast<T>(variable->Get());
    }
    template <class V, class T>
    void WriteValue(const char* name, const T& value) const {
        if (auto* variable = FindVariable<V>(name)) {
            if constexpr (requires { variable->Set(value); }) variable->Set(value);
            else variable->SetValue(value);
        }
    }
    // A reference's object while it is alive and a T; none otherwise.
    template <class T>
    T* Referenced(const char* name) const;
    // Points the reference at the object (none clears it).
    void PointAt(const char* name, Abstract* target) const;

    static bool IsReadingQuickSave();
    static bool IsWritingQuickSave();

private:
    Abstract* ReferencedObject(const char* name) const;

    float m_Order;
    bool m_Complete = false;
    bool m_Triggered = false;
};

template <class T>
T* ObjectiveAction::Referenced(const char* name) const {
    return dynamic_cast<T*>(ReferencedObject(name));
}
