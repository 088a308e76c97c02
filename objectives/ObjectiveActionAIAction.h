// ObjectiveActionAIAction: runs a list of level-script actions once, when it is triggered, and
// is complete at once. Its "Triggered" flag survives a saved state, so the actions never run
// twice, not even after a quick load.
#pragma once

#include <vector>

#include "objectives/ObjectiveAction.h"

class AIAction;

class ObjectiveActionAIAction : public ObjectiveAction {
    PQ_DECLARE_CLASS(ObjectiveActionAIAction)
public:
    ObjectiveActionAIAction() = default;
    ~ObjectiveActionAIAction() override = default;  // the actions are not its own

    // "Actions": references to the script actions, run in list order.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void Trigger() override;

    // The actions still alive, in order.
    std::vector<AIAction*> GetActions() const;

private:
    std::vector<AIAction*> m_Actions;  // not owned; checked live before use
};
