// Bug kinds whose script-facing parts come before their behaviour: what level scripts write
// into them and the requests they make. Each reads its own fields in its per-frame work once
// that is built.
//
// AIBugPlasma: the artillery bug; "Special_Mode" (cowering, firing its projectile, tracking the
// player). A hit shows its effect resource's material for the region it struck: the head's
// while it tracks the player, the cowering head's in its other modes, the rear's for either rear
// part, the body's for the rest. It has no health rules yet, so a hit only shows.
// AIBugTankerBaby: the baby tanker; "Special_Mode" (none or the multi-link waypoint network); a
// scripted animation plays from the current game time for its own length, a pending
// vulnerability taking effect when it is over (ApplyScriptedAnimationEnd).
// (The flying bugs' base is ai/bugs/AIBugFlyerBase.h, which this header brings along.)
#pragma once

#include <cstdint>

#include "ai/bugs/AIBug.h"
#include "ai/bugs/AIBugFlyerBase.h"
#include "ai/bugs/AIBugSpecialModes.h"

class AIBugPlasma : public AIBug {
    PQ_DECLARE_CLASS(AIBugPlasma)
public:
    bool IsA(eAITypeID type) const override;
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    eAIPlasmaBugSpecialMode GetSpecialMode() const { return m_SpecialMode; }
    void SetSpecialMode(eAIPlasmaBugSpecialMode mode) { m_SpecialMode = mode; }

    // The parts of its model (components a hit reports) that make its head and its rear; the
    // rest is body.
    static constexpr int32_t kHeadPart = 1;
    static constexpr int32_t kRearParts[] = {2, 3};
    void ApplyDamage(DamageInfo& info) override;

private:
    eAIPlasmaBugSpecialMode m_SpecialMode = AIPBSM_FIREPROJECTILE;
};

class AIBugTankerBaby : public AIBug {
    PQ_DECLARE_CLASS(AIBugTankerBaby)
public:
    bool IsA(eAITypeID type) const override;
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    eAIBabyTankerBugSpecialMode GetSpecialMode() const { return m_SpecialMode; }
    void SetSpecialMode(eAIBabyTankerBugSpecialMode mode) { m_SpecialMode = mode; }
    // Plays from now for the animation's own length; the second argument is not used.
    void PlayScriptedAnimation(AIAnimation* animation, bool keepCurrentAngle) override;
    AIAnimation* GetScriptedAnimation() const { return m_ScriptedAnimation; }
    double GetScriptedAnimationStart() const { return m_ScriptedStart; }
    // The scripted animation is over: the pending vulnerability applies.
    void ApplyScriptedAnimationEnd();

private:
    eAIBabyTankerBugSpecialMode m_SpecialMode = AIBTBSM_NONE;
    AIAnimation* m_ScriptedAnimation = nullptr;  // the action's resource holds it
    double m_ScriptedStart = 0.0;
};
