// AIAction: one step of a level script, run by triggers, objectives and conversations. This
// first slice keeps the running of an action with the object that triggered it (none for a
// conversation that has finished).
#pragma once

#include "game/objects/GameObject.h"

class AIAction : public GameObject {
    PQ_DECLARE_CLASS(AIAction)
public:
    AIAction() = default;
    ~AIAction() override = default;

    // Runs the action; the base does nothing but count.
    virtual void Run(Abstract* triggerer);
    unsigned GetRunCount() const { return m_Runs; }

private:
    unsigned m_Runs = 0;
};
