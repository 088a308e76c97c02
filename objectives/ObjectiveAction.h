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

#include "game/objects/GameObject.h"

class PQVariableSet;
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

protected:
    // The "QUICKSAVE" group, for the kinds' own saved members; none before the set is made.
    PQVariableSet* FindQuickSaveGroup() const;

private:
    float m_Order;
    bool m_Complete = false;
    bool m_Triggered = false;
};
