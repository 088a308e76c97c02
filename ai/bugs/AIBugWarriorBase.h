// AIBugWarriorBase: the warrior bugs, every kind of which derives from it (the royal warriors,
// the tigers and the rhino reach it through IsA). This slice holds what level scripts set on a
// warrior and the requests they make of it; the warriors' behaviour is not built yet, so a
// request is recorded (the pending special action, the scripted animation) for the decision
// step that will act on it.
//
// Properties: "Waypoints_Narrow" (bool), "Override_AnimSet" (an animation set: while set, the
// warrior plays animations of that set in place of its own decisions), "Moving_ZigZag" (bool),
// "Allow_Fast_Run" (the speed mode, 1 no fast running, 2 fast running allowed), "Special_Mode";
// the ignore radius and its height band are set by scripts only.
//
// Class-wide: the two distances of the warriors' rumble, how far away a charging warrior is
// heard at most and where it falls silent; -1 until the first warrior sets them from its
// tuning; the audio tweakers read and write them.
#pragma once

#include <cstdint>

#include "ai/bugs/AIBug.h"
#include "ai/bugs/AIBugSpecialModes.h"
#include "models/ResourceObjectAnimationSet.h"

class AIBugWarriorBase : public AIBug {
    PQ_DECLARE_CLASS(AIBugWarriorBase)
public:
    static inline float ms_fRumbleMaxDist = -1.0f;
    static inline float ms_fRumbleCutoffDist = -1.0f;

    // The speed modes of "Allow_Fast_Run".
    static constexpr int32_t kSpeedNoFastRun = 1;
    static constexpr int32_t kSpeedFastRun = 2;

    bool IsA(eAITypeID type) const override;
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // With a next waypoint, the jump becomes the pending special action and the warrior decides
    // at once; without one nothing happens.
    void Jump();
    // Refused from dying on; otherwise the animation is kept and played as the pending special
    // action at once.
    void PlayScriptedAnimation(AIAnimation* animation, bool keepCurrentAngle) override;
    void SetZigzag(bool zigzag);
    // Modes 1 and 2 only; any other value is ignored.
    void SetMaxSpeed(int32_t mode);
    void SetIgnoreRadius(float radius, bool useDeltaY, float deltaY);

    bool GetZigzag() const { return m_MoveZigZag; }
    float GetZigzagWeight() const { return m_ZigzagWeight; }
    int32_t GetMaxSpeed() const { return m_AllowFastRun; }
    float GetIgnoreRadius() const { return m_IgnoreRadius; }
    bool GetIgnoreUseDeltaY() const { return m_IgnoreUseDeltaY; }
    float GetIgnoreDeltaY() const { return m_IgnoreDeltaY; }
    bool GetWaypointsNarrow() const { return m_MoveWPTight; }
    void SetWaypointsNarrow(bool narrow) { m_MoveWPTight = narrow; }
    ResourceObjectAnimationSet* GetOverrideAnimSet() const { return m_OverrideAnimSet.Get(); }
    void SetOverrideAnimSet(ResourceObjectAnimationSet* set) { m_OverrideAnimSet.Set(set); }
    eAIBugSpecialMode GetSpecialMode() const { return m_SpecialMode; }
    eAIBugSpecialMode GetPendingSpecialAction() const { return m_PendingSpecial; }
    AIAnimation* GetScriptedAnimation() const { return m_ScriptedAnimation; }
    // How many times the decision step ran for a request.
    int32_t GetDecisionCount() const { return m_Decisions; }

protected:
    // The decision step: the special action pending becomes the warrior's special mode.
    void Decide();

private:
    bool m_MoveWPTight = false;
    ResourcePtr<ResourceObjectAnimationSet> m_OverrideAnimSet;
    bool m_MoveZigZag = false;
    float m_ZigzagWeight = 0.0f;
    int32_t m_AllowFastRun = kSpeedFastRun;
    float m_IgnoreRadius = 0.0f;
    bool m_IgnoreUseDeltaY = false;
    float m_IgnoreDeltaY = 0.0f;
    eAIBugSpecialMode m_SpecialMode = AIBUGSM_NONE;
    eAIBugSpecialMode m_PendingSpecial = AIBUGSM_NONE;
    AIAnimation* m_ScriptedAnimation = nullptr;  // the action's resource holds it
    int32_t m_Decisions = 0;
};
