// Script actions that steer one soldier (or the player, who is a soldier too).
//
// Every class but AIA_Human_SwitchWeapon acts on its "Target" (by the target pattern: storage
// class 1 with a target, 0 without), or without one on a triggerer that is an AI entity of the
// human kind; the target itself must be a soldier. Anything else (a bug, a vehicle, a trigger
// box, a door, something gone or still pending) makes the run do nothing. Values go to the
// soldier as they are: no chance, heading, radius or strength is clamped.
//
// AIA_Human_SetNextPointAccurate ("Heading", degrees): the next point reached is stood on
// exactly and faced to the heading. AIA_Human_SetKneeling ("Kneeling"): asked of the soldier,
// whose hot spot, chance and alert state decide. AIA_Human_Gib ("BlastStrength"): the body
// blown apart, the death itself left to the soldier. AIA_Human_GoToHotSpots ("HotSpotType",
// "Radius"), AIA_Human_StopGoToHotSpots: the nearest free hot spot taken (a hot spot held
// before stays held), or the one held now freed. AIA_Human_SetMaxSpeed ("Speed"): the movement
// planner's fastest level (nothing without a planner). AIA_Human_SetCanBreakIgnore
// ("CanBreakIgnore"; false also forgets the soldier it would break off for).
// AIA_Human_SetGunState ("Gun_On"). AIA_Human_SetPersonalGrenadeChance ("GrenadeChance"),
// _SetPersonalAttractTurnChance ("TurnChance"), _SetPersonalKneelChance ("KneelChance").
// AIA_Human_SetSentryMode ("SentryOn"): sentry on, or off with the sentry memory cleared; a
// flying soldier keeps flying either way. AIA_Human_DoSalute: the salute at once.
//
// AIA_Human_SwitchWeapon ("Target", "Weapon"): the subject (target, else the triggerer) takes
// the weapon up: a soldier only a mounted double gun, the player anything. A double gun manned
// by someone is tried again 5 s later through a queued run of this action (its chance rolled
// then; its delays play no part), every manned try starting a chain of its own. A "Weapon" that
// is gone or no weapon does nothing and queues nothing. Kept (storage class 1) when either is
// set; only "Target" keeps its level name in a quick save.
// AIA_Human_PlayAnimLoop ("Target", "Animation", "AnimationSet", "Standard_Pose",
// "PlayImmediately", "Max_Time", "Max_Repetitions", "SetVulnerableDuring",
// "VulnerabilityDuring", "SetVulnerableAfter", "VulnerabilityAfter"): the soldier loops the
// animation, else the set's, for a time, a number of plays or until its special mode changes;
// the vulnerability is set at once and after the loop, also when nothing loops. The action holds
// both resources (loaded) from its reading to its destruction; a name of another kind holds
// nothing.
// AIA_Human_TurnToFaceAngle ("Target", "Angle" in degrees, "Actions"),
// AIA_Human_TurnToFaceObject ("Target", "Object", "Actions"): the soldier turns to the heading,
// or towards the object (none: heading 0), then runs the listed actions with itself as their
// triggerer. The angle is kept in [-180, 180]; a value that is no finite number reads as 0. An
// "Object" that has gone since reading makes the run do nothing; only listed actions still alive
// are handed over. TurnToFaceObject is kept when either reference is set and keeps both names.
#pragma once

#include <cstdint>

#include "ai/AIActionList.h"
#include "ai/AIActionTarget.h"
#include "ai/AITypes.h"
#include "ai/humans/AIHumanTypes.h"
#include "models/ResourceObjectAnimation.h"
#include "models/ResourceObjectAnimationSet.h"

class AIHuman;

// The soldier a human action works on: the target, else a triggerer of the human kind; none
// when that is missing, gone, pending or not a soldier.
AIHuman* ResolveHuman(Abstract* target, Abstract* triggerer);

class AIActionOnHuman : public AIActionOnTarget {
protected:
    AIHuman* ResolveHuman(Abstract* triggerer) const { return ::ResolveHuman(GetTarget().GetPointer(), triggerer); }
};

// The classes that hand one value of the action to the soldier.
template <class T>
class AIActionHumanValue : public AIActionOnHuman {
public:
    void DeclareVariables() override;
    void SetValue(T value) { m_Value = value; }
    T GetValue() const { return m_Value; }

protected:
    AIActionHumanValue(const char* property, T value) : m_Property(property), m_Value(value) {}
    const char* m_Property;
    T m_Value;
};

#define AIA_HUMAN_VALUE_CLASS(NAME, TYPE, PROPERTY, DEFAULT)                     \
    class NAME : public AIActionHumanValue<TYPE> {                                \
        PQ_DECLARE_CLASS(NAME)                                                    \
    public:                                                                       \
        NAME() : AIActionHumanValue(PROPERTY, DEFAULT) {}                         \
        void Execute(Abstract* triggerer) override;                               \
    };

AIA_HUMAN_VALUE_CLASS(AIA_Human_SetNextPointAccurate, float, "Heading", 0.0f)
AIA_HUMAN_VALUE_CLASS(AIA_Human_SetKneeling, bool, "Kneeling", false)
AIA_HUMAN_VALUE_CLASS(AIA_Human_Gib, float, "BlastStrength", 0.0f)
AIA_HUMAN_VALUE_CLASS(AIA_Human_SetCanBreakIgnore, bool, "CanBreakIgnore", false)
AIA_HUMAN_VALUE_CLASS(AIA_Human_SetGunState, bool, "Gun_On", true)
AIA_HUMAN_VALUE_CLASS(AIA_Human_SetPersonalGrenadeChance, float, "GrenadeChance", 1.0f)
AIA_HUMAN_VALUE_CLASS(AIA_Human_SetPersonalAttractTurnChance, float, "TurnChance", 100.0f)
AIA_HUMAN_VALUE_CLASS(AIA_Human_SetPersonalKneelChance, float, "KneelChance", 100.0f)
AIA_HUMAN_VALUE_CLASS(AIA_Human_SetSentryMode, bool, "SentryOn", false)

#undef AIA_HUMAN_VALUE_CLASS

class AIA_Human_GoToHotSpots : public AIActionOnHuman {
    PQ_DECLARE_CLASS(AIA_Human_GoToHotSpots)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(eAIHotspotType type, float radius) {
        m_Type = type;
        m_Radius = radius;
    }

private:
    eAIHotspotType m_Type = AIHST_ANY;
    float m_Radius = 100.0f;
};

class AIA_Human_StopGoToHotSpots : public AIActionOnHuman {
    PQ_DECLARE_CLASS(AIA_Human_StopGoToHotSpots)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Human_DoSalute : public AIActionOnHuman {
    PQ_DECLARE_CLASS(AIA_Human_DoSalute)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Human_SetMaxSpeed : public AIActionOnHuman {
    PQ_DECLARE_CLASS(AIA_Human_SetMaxSpeed)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(eAIHumanSpeed speed) { m_Speed = speed; }

private:
    eAIHumanSpeed m_Speed = AIHS_RUN;
};

class AIA_Human_SwitchWeapon : public AIAction {
    PQ_DECLARE_CLASS(AIA_Human_SwitchWeapon)
public:
    static constexpr double kRetryDelay = 5.0;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetTarget(Abstract* target) { m_Target.SetPointer(target); }
    void SetWeapon(Abstract* weapon) { m_Weapon = weapon; }

private:
    AIActionTarget m_Target;
    Abstract* m_Weapon = nullptr;  // checked live and a weapon at each use
};

class AIA_Human_PlayAnimLoop : public AIActionOnHuman {
    PQ_DECLARE_CLASS(AIA_Human_PlayAnimLoop)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetAnimation(ResourceObjectAnimation* animation) { m_Animation.Set(animation); }
    void SetAnimationSet(ResourceObjectAnimationSet* set) { m_AnimationSet.Set(set); }
    ResourceObjectAnimation* GetAnimation() const { return m_Animation.Get(); }
    ResourceObjectAnimationSet* GetAnimationSet() const { return m_AnimationSet.Get(); }
    void SetLimits(double maxTime, int32_t maxRepetitions, bool now) {
        m_MaxTime = maxTime;
        m_MaxRepetitions = maxRepetitions;
        m_PlayImmediately = now;
    }
    void SetVulnerabilities(bool during, float duringValue, bool after, float afterValue) {
        m_SetDuring = during;
        m_During = duringValue;
        m_SetAfter = after;
        m_After = afterValue;
    }

private:
    ResourcePtr<ResourceObjectAnimation> m_Animation;
    ResourcePtr<ResourceObjectAnimationSet> m_AnimationSet;
    double m_MaxTime = 0.0;
    int32_t m_MaxRepetitions = 0;
    eAIHumanStandardPose m_Pose = STANDARD_POSE_ANIMLOOP;
    bool m_PlayImmediately = false;
    bool m_SetDuring = false;
    float m_During = 1.0f;
    bool m_SetAfter = false;
    float m_After = 1.0f;
};

class AIA_Human_TurnToFaceAngle : public AIActionOnHuman {
    PQ_DECLARE_CLASS(AIA_Human_TurnToFaceAngle)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    // Into [-180, 180] by the remainder (180 and -180 stay); not a finite number: 0.
    static float NormaliseDegrees(float degrees);
    void SetAngle(float degrees) { m_Angle = NormaliseDegrees(degrees); }
    float GetAngle() const { return m_Angle; }
    AIActionRefList& GetActions() { return m_Actions; }

private:
    float m_Angle = 0.0f;
    AIActionRefList m_Actions;
};

class AIA_Human_TurnToFaceObject : public AIActionOnHuman {
    PQ_DECLARE_CLASS(AIA_Human_TurnToFaceObject)
public:
    AIA_Human_TurnToFaceObject() : m_Object("Object") {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetObject(Abstract* object) { m_Object.SetPointer(object); }
    AIActionRefList& GetActions() { return m_Actions; }

private:
    AIActionTarget m_Object;
    AIActionRefList m_Actions;
};
