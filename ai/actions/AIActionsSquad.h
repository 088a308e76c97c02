// Script actions that command a squad of soldiers. Each names its squad ("Squad", or "Target"
// in the formation, spacing, waypoint and mode setters); without one it commands the squad of a
// triggerer of the human kind (the player, in no squad, commands nothing). A squad reference that
// is gone, pending or no squad, and a triggerer that is no entity, make the run do nothing. The
// squad does the work; the actions pass the values on.
//
// AIA_Squad_AddMember, AIA_Squad_RemoveMember ("Member", a soldier): into the squad (from any
// other squad first), or out of it. AIA_Squad_AttatchOnPath ("Entity"): the squad follows the
// entity along its path; AIA_Squad_Detatch: it follows nobody (a following squad stands still).
// AIA_Squad_GoToHotSpots ("HotSpotType", "Radius"): the members to the nearest free hot spots.
// AIA_Squad_SetFormation ("Formation"; the count of formations is no formation and changes
// nothing), _SetFormationSpacing ("Formation_Spacing"), _SetWayPoint ("Waypoint", a waypoint),
// _SetMode ("Mode"). AIA_Squad_SaySpeechBank ("Member", may be empty; "SpeechBank"; "Fallback"):
// the member says a line of the set, or, when it cannot and "Fallback" is set, a random living
// member. A second reference that is gone or of the wrong kind makes the run do nothing.
//
// Kept in the level's state (storage class 1): AddMember, AttatchOnPath and SaySpeechBank always;
// RemoveMember when either reference names an object; the others when the squad's does. Every
// reference keeps its level name in a quick save, but the waypoint, written as it is bound.
#pragma once

#include "ai/AIActionTarget.h"
#include "ai/AITypes.h"
#include "ai/humans/AIHumanTypes.h"
#include "audio/HumanSpeechSet.h"

class AISquad;

// The squad a squad action commands: the named one, else a human triggerer's; none when that is
// missing, gone, pending or no squad.
AISquad* ResolveSquad(Abstract* squad, Abstract* triggerer);

// The shape of every class here: the squad's reference first, then the class's own properties.
class AIActionOnSquad : public AIActionOnTarget {
protected:
    explicit AIActionOnSquad(const char* property) : AIActionOnTarget(property) {}
    AISquad* ResolveSquad(Abstract* triggerer) const { return ::ResolveSquad(GetTarget().GetPointer(), triggerer); }
};

// A squad action with a second reference that keeps its level name too.
class AIActionOnSquadWith : public AIActionOnSquad {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void SetSecond(Abstract* object) { m_Second.SetPointer(object); }

protected:
    explicit AIActionOnSquadWith(const char* second) : AIActionOnSquad("Squad"), m_Second(second) {}
    // Storage class as read: the squad's pattern unless the class keeps itself always.
    virtual bool AlwaysKept() const { return false; }
    Abstract* GetSecond() const { return m_Second.GetPointer(); }

private:
    AIActionTarget m_Second;
};

class AIA_Squad_AddMember : public AIActionOnSquadWith {
    PQ_DECLARE_CLASS(AIA_Squad_AddMember)
public:
    AIA_Squad_AddMember() : AIActionOnSquadWith("Member") {}
    void Execute(Abstract* triggerer) override;

protected:
    bool AlwaysKept() const override { return true; }
};

class AIA_Squad_RemoveMember : public AIActionOnSquadWith {
    PQ_DECLARE_CLASS(AIA_Squad_RemoveMember)
public:
    AIA_Squad_RemoveMember() : AIActionOnSquadWith("Member") {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Squad_AttatchOnPath : public AIActionOnSquadWith {
    PQ_DECLARE_CLASS(AIA_Squad_AttatchOnPath)
public:
    AIA_Squad_AttatchOnPath() : AIActionOnSquadWith("Entity") {}
    void Execute(Abstract* triggerer) override;

protected:
    bool AlwaysKept() const override { return true; }
};

class AIA_Squad_SaySpeechBank : public AIActionOnSquadWith {
    PQ_DECLARE_CLASS(AIA_Squad_SaySpeechBank)
public:
    AIA_Squad_SaySpeechBank() : AIActionOnSquadWith("Member") {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(eHumanSpeechSet bank, bool fallback) {
        m_SpeechBank = bank;
        m_Fallback = fallback;
    }

protected:
    bool AlwaysKept() const override { return true; }

private:
    eHumanSpeechSet m_SpeechBank = SPEECHSET_GRUNT_AVOIDHOPPER;
    bool m_Fallback = true;
};

class AIA_Squad_Detatch : public AIActionOnSquad {
    PQ_DECLARE_CLASS(AIA_Squad_Detatch)
public:
    AIA_Squad_Detatch() : AIActionOnSquad("Squad") {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Squad_GoToHotSpots : public AIActionOnSquad {
    PQ_DECLARE_CLASS(AIA_Squad_GoToHotSpots)
public:
    AIA_Squad_GoToHotSpots() : AIActionOnSquad("Squad") {}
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

class AIA_Squad_SetFormation : public AIActionOnSquad {
    PQ_DECLARE_CLASS(AIA_Squad_SetFormation)
public:
    AIA_Squad_SetFormation() : AIActionOnSquad("Target") {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(eAISquadFormation formation) { m_Formation = formation; }

private:
    eAISquadFormation m_Formation = AISQUADFORMATION_ARROWHEAD;
};

class AIA_Squad_SetFormationSpacing : public AIActionOnSquad {
    PQ_DECLARE_CLASS(AIA_Squad_SetFormationSpacing)
public:
    AIA_Squad_SetFormationSpacing() : AIActionOnSquad("Target") {}
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(float spacing) { m_Spacing = spacing; }

private:
    float m_Spacing = 1.0f;
};

class AIA_Squad_SetWayPoint : public AIActionOnSquad {
    PQ_DECLARE_CLASS(AIA_Squad_SetWayPoint)
public:
    AIA_Squad_SetWayPoint() : AIActionOnSquad("Target") {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(Abstract* waypoint) { m_Waypoint = waypoint; }

private:
    Abstract* m_Waypoint = nullptr;  // checked live and a waypoint at each use
};

class AIA_Squad_SetMode : public AIActionOnSquad {
    PQ_DECLARE_CLASS(AIA_Squad_SetMode)
public:
    AIA_Squad_SetMode() : AIActionOnSquad("Target") {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(eAISquadMode mode) { m_Mode = mode; }

private:
    eAISquadMode m_Mode = AISQUADMODE_STILL;
};
