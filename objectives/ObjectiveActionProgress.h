// The objective actions that steer the progression: ObjectiveActionCollectItems holds its list
// until every one of its objective items is among the objective manager's collected items
// (asked afresh every frame, so an item dropped again holds it again), and
// ObjectiveActionJumpToObjective names the objective to continue with and sends the current one
// into one of its end phases at once.
#pragma once

#include <string>
#include <vector>

#include "objectives/ObjectiveAction.h"
#include "objectives/ObjectiveStates.h"

class ObjectiveActionCollectItems : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionCollectItems)
public:
    ObjectiveActionCollectItems() = default;
    ~ObjectiveActionCollectItems() override = default;

    // "ItemsToCollect": references to objective items. The names are kept as read: an item
    // deleted once it was picked up still counts by its name.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Complete once every item is collected (at once for none).
    bool Process() override;

    const std::vector<std::string>& GetItemNames() const { return m_Items; }

private:
    std::vector<std::string> m_Items;
};

class ObjectiveActionJumpToObjective : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionJumpToObjective)
public:
    ObjectiveActionJumpToObjective() = default;
    ~ObjectiveActionJumpToObjective() override = default;

    // "ObjectiveNumber" (-1), "EndStateToProcess" (a partial failure).
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Once: the manager is asked to continue with the objective of that Number once the current
    // one ends, and the current one enters the end phase. "No state" enters no phase: the jump
    // is asked without keeping the current objective running, which starts it over at once.
    void Trigger() override;

    float m_ObjectiveNumber = -1.0f;
    eObjectiveState m_EndState = OBJECTIVESTATE_PARTIALFAILURE;
};
