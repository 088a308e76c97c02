/*
 * Creates the walker's movement planner and names the walker as its owner.
 */
#include "ai/bugs/AIBugWalker.h"

AIBugWalker::AIBugWalker() : m_Planner(std::make_unique<AIMovementPlanner>()) {
    m_Planner->SetOwner(this);
}

AIBugWalker::~AIBugWalker() = default;

bool AIBugWalker::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGWALKER || AIBug::IsA(type);
}
