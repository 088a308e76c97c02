// Script actions that remove objects from the running level or switch their per-frame work.
// Each has one property after the action's own, "Target", by the target-reference pattern
// (storage class 1 with a target, 0 without); without a target each acts on its triggerer.
// Nothing is deleted during the action: the delete actions queue an EventDeleteAbstract due at
// once, which deletes the object at the next processing of the event queue.
//
// AIA_Delete: the object, unless it is the player or an AI camera.
// AIA_DeleteGroup: the object named (whatever it is); without one, the triggering entity's group.
// A group deleted while the game plays deletes its members with it.
// AIA_SetActive, AIA_SetInactive: an object with per-frame work has that work switched on or
// off; a group that has none has each of its members switched.
#pragma once

#include "ai/AIActionTarget.h"

class AIA_Delete : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_Delete)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_DeleteGroup : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_DeleteGroup)
public:
    void Execute(Abstract* triggerer) override;
};

// The two switches differ only in the state they set.
class AIActionSetActiveState : public AIActionOnTarget {
public:
    void Execute(Abstract* triggerer) override;

protected:
    explicit AIActionSetActiveState(bool active) : m_Active(active) {}

private:
    bool m_Active;
};

class AIA_SetActive : public AIActionSetActiveState {
    PQ_DECLARE_CLASS(AIA_SetActive)
public:
    AIA_SetActive() : AIActionSetActiveState(true) {}
};

class AIA_SetInactive : public AIActionSetActiveState {
    PQ_DECLARE_CLASS(AIA_SetInactive)
public:
    AIA_SetInactive() : AIActionSetActiveState(false) {}
};
