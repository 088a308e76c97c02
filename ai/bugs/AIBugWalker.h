// AIBugWalker: the base of the walking bugs. It owns the movement planner that plans their
// steps over the ground, with the bug as the planner's owner; the kinds configure it from their
// tuning. It has no properties of its own and is never built by name.
#pragma once

#include <memory>

#include "ai/AIMovementPlanner.h"
#include "ai/bugs/AIBug.h"

class AIBugWalker : public AIBug {
public:
    AIBugWalker();
    ~AIBugWalker() override;

    // A walker is also a bug and an entity.
    bool IsA(eAITypeID type) const override;

    AIMovementPlanner& GetPlanner() { return *m_Planner; }
    const AIMovementPlanner& GetPlanner() const { return *m_Planner; }

private:
    std::unique_ptr<AIMovementPlanner> m_Planner;
};
