// Script actions that steer particular kinds of bugs. Each acts on its "Target" (the target
// pattern), or without one on the triggerer, when that is of the class the action steers (a
// class test: every warrior kind is a warrior); anything else makes the run do nothing. The
// fields they set stay set until something else changes them.
//
// AIA_Warrior_SetZigzag ("Zigzag"), AIA_Warrior_SetWPNarrow ("Narrow"), AIA_Warrior_SetMaxSpeed
// ("AllowFastRun", kept as the speed mode: 2 allowed, 1 not), AIA_Warrior_SetIgnoreRadius
// ("IgnoreRadius", "UseDeltaY", "DeltaY"): a warrior's movement.
// AIA_Warrior_SwitchOverrideAnimSet ("AnimSet"): the warrior's override animation set; none
// clears it, and an object that is no animation set changes nothing (the warrior would play it
// as one). Written back as it is bound now.
// AIA_WarriorRoyal_SonicRoar ("Actions"): a royal warrior roars (not from dying on) and then
// runs the listed actions as their triggerer; an active royal X roars its own roar; the list
// runs after every run whose target lived, with the royal X as triggerer whether it roared or
// not, and with none for any other kind.
// AIA_WarriorRoyal_SonicRoarAttack: a royal warrior's roar attack (not the royal X's).
// AIA_PlasmaBug_SetSpecialMode ("SpecialMode"): the plasma bug's special mode. Its target keeps
// no name of its own: a quick save names it as it is bound then.
// AIA_BabyPlasma_UseMultiLinkWaypoints, AIA_BabyTanker_UseMultiLinkWaypoints
// ("UseMultiLinkWaypoints"): the bug onto its multi-link waypoint network, or off it (its
// special mode "NONE", whatever it was).
// AIA_Hopper_SetFlightSpeed ("Speed__1_Slow__2_Medium__3_Fast", 1 to 5): a flying bug's speed
// from its tuning; any other value keeps its speed.
#pragma once

#include <cstdint>

#include "ai/AIActionList.h"
#include "ai/AIActionTarget.h"
#include "ai/actions/AIActionsEntity.h"
#include "ai/bugs/AIBugSpecialModes.h"

class AIA_Warrior_SetZigzag : public AIActionEntityValue<bool> {
    PQ_DECLARE_CLASS(AIA_Warrior_SetZigzag)
public:
    AIA_Warrior_SetZigzag() : AIActionEntityValue("Zigzag", true) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Warrior_SetWPNarrow : public AIActionEntityValue<bool> {
    PQ_DECLARE_CLASS(AIA_Warrior_SetWPNarrow)
public:
    AIA_Warrior_SetWPNarrow() : AIActionEntityValue("Narrow", true) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Warrior_SetMaxSpeed : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_Warrior_SetMaxSpeed)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    int32_t GetSpeedMode() const { return m_SpeedMode; }

private:
    int32_t m_SpeedMode = 2;
};

class AIA_Warrior_SetIgnoreRadius : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_Warrior_SetIgnoreRadius)
public:
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(float radius, bool useDeltaY, float deltaY) {
        m_Radius = radius;
        m_UseDeltaY = useDeltaY;
        m_DeltaY = deltaY;
    }

private:
    float m_Radius = 10.0f;
    bool m_UseDeltaY = false;
    float m_DeltaY = 10.0f;
};

class AIA_Warrior_SwitchOverrideAnimSet : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_Warrior_SwitchOverrideAnimSet)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetValue(Abstract* animSet) { m_AnimSet = animSet; }

private:
    Abstract* m_AnimSet = nullptr;  // checked live and of its class at each use
};

class AIA_WarriorRoyal_SonicRoar : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_WarriorRoyal_SonicRoar)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    AIActionRefList& GetActions() { return m_Actions; }

private:
    AIActionRefList m_Actions;
};

class AIA_WarriorRoyal_SonicRoarAttack : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_WarriorRoyal_SonicRoarAttack)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_PlasmaBug_SetSpecialMode : public AIAction {
    PQ_DECLARE_CLASS(AIA_PlasmaBug_SetSpecialMode)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;
    void SetTarget(Abstract* target) { m_Target = target; }
    void SetValue(eAIPlasmaBugSpecialMode mode) { m_Mode = mode; }

private:
    Abstract* m_Target = nullptr;  // checked live and of its class at each use
    eAIPlasmaBugSpecialMode m_Mode = AIPBSM_FIREPROJECTILE;
};

class AIA_BabyPlasma_UseMultiLinkWaypoints : public AIActionEntityValue<bool> {
    PQ_DECLARE_CLASS(AIA_BabyPlasma_UseMultiLinkWaypoints)
public:
    AIA_BabyPlasma_UseMultiLinkWaypoints() : AIActionEntityValue("UseMultiLinkWaypoints", false) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_BabyTanker_UseMultiLinkWaypoints : public AIActionEntityValue<bool> {
    PQ_DECLARE_CLASS(AIA_BabyTanker_UseMultiLinkWaypoints)
public:
    AIA_BabyTanker_UseMultiLinkWaypoints() : AIActionEntityValue("UseMultiLinkWaypoints", false) {}
    void Execute(Abstract* triggerer) override;
};

class AIA_Hopper_SetFlightSpeed : public AIActionEntityValue<int32_t> {
    PQ_DECLARE_CLASS(AIA_Hopper_SetFlightSpeed)
public:
    AIA_Hopper_SetFlightSpeed() : AIActionEntityValue("Speed__1_Slow__2_Medium__3_Fast", 2) {}
    void Execute(Abstract* triggerer) override;
};
