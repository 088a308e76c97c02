// Script actions that change one AI entity at once. Each acts on its "Target" (by the target
// pattern: storage class 1 with a target, 0 without), or without one on the triggering entity;
// a target that is missing, gone, pending or no AI entity makes the run do nothing. None of
// them looks at the entity's life state unless said: a dying entity takes the change too.
//
// AIA_Entity_SetMode ("Mode"): a soldier's (or the player's) own mode change, which refuses
// moves from dying on; any other kind's, which only moves forward from AIMODE_IMMOBILE.
// AIA_Entity_SetAlert ("Alert"): a soldier first leaves its alert state its own way; then every
// kind stores the state and reacts to it, also when it was already the state.
// AIA_Entity_SetWaypoint ("Waypoint"): the next waypoint, none clearing it; a waypoint that has
// gone or is no waypoint changes nothing. It is written back as it is bound now.
// AIA_Entity_SetVunerability, _SetAvoidance, _SetCheckGradient (then re-applied),
// _SetStickToWaypoints, _SetTargettable: the entity's setting of that name.
// AIA_Entity_Jump: a warrior bug that triggers it jumps, when it has a next waypoint; it has no
// target and is never kept in a quick save.
// AIA_Entity_ForcePos ("Position" x, y, z), AIA_Entity_ForceAngle ("Angle", degrees about the
// vertical axis, absolute): the world translation, or the orientation, replaced at once. A
// soldier refuses both from dying on. A value that is not a finite number changes nothing.
// AIA_Entity_SetTarget ("Entity", "Target", "ForcedTarget"): the entity's target, none clearing
// it, then its forced-target flag; a target that has gone or is no entity changes nothing. Both
// references follow the target pattern; kept (storage class 1) when either is set.
// AIA_Entity_AddHealthBar, _RemoveHealthBar: the bar over the entity's head.
// AIA_Entity_Kill ("SetOnFire", "Gib", "GibForce"): only an active entity is killed.
// AIA_Entity_SetHealth ("HealthPercent", a whole percentage kept as a fraction, at least 0.01):
// the health with its health actions, only while above 0 (the dead are not revived). Written
// back rounded, so a level's percentage survives any number of saves.
#pragma once

#include <cstdint>

#include "ai/AIActionTarget.h"
#include "ai/AIStates.h"
#include "platform/math/MathTypes.h"

class AIEntity;

// The shape of every class here but the jump: a target, falling back on the triggerer.
class AIActionOnEntity : public AIActionOnTarget {
protected:
    AIEntity* ResolveEntity(Abstract* triggerer) const;
};

class AIA_Entity_SetMode : public AIActionOnEntity {
    PQ_DECLARE_CLASS(AIA_Entity_SetMode)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(eAIMode mode) { m_Mode = mode; }

private:
    eAIMode m_Mode = AIMODE_STILL;
};

class AIA_Entity_SetAlert : public AIActionOnEntity {
    PQ_DECLARE_CLASS(AIA_Entity_SetAlert)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(eAIAlert alert) { m_Alert = alert; }

private:
    eAIAlert m_Alert = AIALERT_ALERT;
};

class AIA_Entity_SetWaypoint : public AIActionOnEntity {
    PQ_DECLARE_CLASS(AIA_Entity_SetWaypoint)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(Abstract* waypoint) { m_Waypoint = waypoint; }

private:
    Abstract* m_Waypoint = nullptr;  // checked live and of its class at each use
};

// The classes that copy one value of the action into the entity (or a bug).
template <class T>
class AIActionEntityValue : public AIActionOnEntity {
public:
    void DeclareVariables() override;
    void SetValue(T value) { m_Value = value; }

protected:
    AIActionEntityValue(const char* property, T value) : m_Property(property), m_Value(value) {}
    const char* m_Property;
    T m_Value;
};

class AIA_Entity_SetVunerability : public AIActionEntityValue<float> {
    PQ_DECLARE_CLASS(AIA_Entity_SetVunerability)
public:
    AIA_Entity_SetVunerability() : AIActionEntityValue("Vunerability", 1.0f) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Entity_SetAvoidance : public AIActionEntityValue<bool> {
    PQ_DECLARE_CLASS(AIA_Entity_SetAvoidance)
public:
    AIA_Entity_SetAvoidance() : AIActionEntityValue("Avoidance", true) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Entity_SetCheckGradient : public AIActionEntityValue<bool> {
    PQ_DECLARE_CLASS(AIA_Entity_SetCheckGradient)
public:
    AIA_Entity_SetCheckGradient() : AIActionEntityValue("CheckGradient", true) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Entity_SetStickToWaypoints : public AIActionEntityValue<bool> {
    PQ_DECLARE_CLASS(AIA_Entity_SetStickToWaypoints)
public:
    AIA_Entity_SetStickToWaypoints() : AIActionEntityValue("StickToWaypoints", true) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Entity_SetTargettable : public AIActionEntityValue<bool> {
    PQ_DECLARE_CLASS(AIA_Entity_SetTargettable)
public:
    AIA_Entity_SetTargettable() : AIActionEntityValue("Targettable", true) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Entity_ForceAngle : public AIActionEntityValue<float> {
    PQ_DECLARE_CLASS(AIA_Entity_ForceAngle)
public:
    AIA_Entity_ForceAngle() : AIActionEntityValue("Angle", 0.0f) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Entity_Jump : public AIAction {
    PQ_DECLARE_CLASS(AIA_Entity_Jump)
public:
    AIA_Entity_Jump() { SetStorageClass(STORAGE_STATIC_KEPT); }
    void Execute(Abstract* triggerer) override;
};

class AIA_Entity_ForcePos : public AIActionOnEntity {
    PQ_DECLARE_CLASS(AIA_Entity_ForcePos)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(const Vec3& position) { m_Position = position; }

private:
    Vec3 m_Position{0, 0, 0};
};

class AIA_Entity_SetTarget : public AIAction {
    PQ_DECLARE_CLASS(AIA_Entity_SetTarget)
public:
    AIA_Entity_SetTarget() : m_Entity("Entity"), m_Target("Target") {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetEntity(Abstract* entity) { m_Entity.SetPointer(entity); }
    void SetTarget(Abstract* target) { m_Target.SetPointer(target); }
    void SetForced(bool forced) { m_Forced = forced; }

private:
    AIActionTarget m_Entity;
    AIActionTarget m_Target;
    bool m_Forced = false;
};

class AIA_Entity_AddHealthBar : public AIActionOnEntity {
    PQ_DECLARE_CLASS(AIA_Entity_AddHealthBar)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Entity_RemoveHealthBar : public AIActionOnEntity {
    PQ_DECLARE_CLASS(AIA_Entity_RemoveHealthBar)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Entity_Kill : public AIActionOnEntity {
    PQ_DECLARE_CLASS(AIA_Entity_Kill)
public:
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetKill(bool setOnFire, bool gib, float gibForce) {
        m_SetOnFire = setOnFire;
        m_Gib = gib;
        m_GibForce = gibForce;
    }

private:
    bool m_SetOnFire = false;
    bool m_Gib = false;
    float m_GibForce = 10.0f;
};

class AIA_Entity_SetHealth : public AIActionOnEntity {
    PQ_DECLARE_CLASS(AIA_Entity_SetHealth)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    // The fraction a percentage reads as (at least 0.01), and the percentage it is written as.
    static float FractionOf(int32_t percent);
    static int32_t PercentOf(float fraction);
    float GetFraction() const { return m_Fraction; }

private:
    float m_Fraction = 1.0f;
};
