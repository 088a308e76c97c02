// Script actions on the player's soldier. Each takes its "Target", or with none the triggerer,
// and acts only when that is a living player: an action without a target acts on the player when
// the player set it off and does nothing when anything else did.
//
// AIA_Player_AddVelocity ("Vel_X", "Vel_Y", "Vel_Z")  added to the player's velocity (a push)
// AIA_Player_SetVelFactor ("SpeedFactor_Percent", 100) the player's speed factor, percent / 100,
//                                                     not clamped
// AIA_Player_SetLadder ("Ladder")                      the player's ladder; none takes it off the
//                                                     one it is on; a named ladder that is gone,
//                                                     or no ladder box, changes nothing
// AIA_Player_EnableWeapon / _DisableWeapon            allows or forbids the weapon in hand
// AIA_Player_SwitchTorch ("Switch", true)              the player's torch on or off
// AIA_Player_EnableTorch ("Enable", false)             no target: whether the torch key works
//                                                     at all (a lit torch stays lit; the switch
//                                                     action still works). Every new session
//                                                     allows it; quick saves keep it.
//
// An action with a target (or a ladder) is kept in quick saves, one without is not.
#pragma once

#include "ai/AIActionTarget.h"
#include "platform/math/MathTypes.h"

class AIPlayer;

// The player the action acts on: the target, else the triggerer; a living player or none.
class AIActionOnPlayer : public AIActionOnTarget {
public:
    AIPlayer* GetPlayer(Abstract* triggerer) const;

protected:
    AIActionOnPlayer() = default;
};

class AIA_Player_AddVelocity : public AIActionOnPlayer {
    PQ_DECLARE_CLASS(AIA_Player_AddVelocity)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetVelocity(const Vec3& velocity) { m_Vel = velocity; }

private:
    Vec3 m_Vel{0, 0, 0};
};

class AIA_Player_SetVelFactor : public AIActionOnPlayer {
    PQ_DECLARE_CLASS(AIA_Player_SetVelFactor)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetPercent(int percent) { m_Percent = percent; }

private:
    int m_Percent = 100;
};

class AIA_Player_SetLadder : public AIActionOnPlayer {
    PQ_DECLARE_CLASS(AIA_Player_SetLadder)
public:
    void DeclareVariables() override;
    // Kept in quick saves when a target or a ladder is named.
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetLadder(Abstract* ladder) { m_Ladder = ladder; }

private:
    Abstract* m_Ladder = nullptr;  // checked live and a ladder box before use
};

class AIA_Player_EnableWeapon : public AIActionOnPlayer {
    PQ_DECLARE_CLASS(AIA_Player_EnableWeapon)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Player_DisableWeapon : public AIActionOnPlayer {
    PQ_DECLARE_CLASS(AIA_Player_DisableWeapon)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Player_SwitchTorch : public AIActionOnPlayer {
    PQ_DECLARE_CLASS(AIA_Player_SwitchTorch)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetSwitch(bool on) { m_Switch = on; }

private:
    bool m_Switch = true;
};

class AIA_Player_EnableTorch : public AIAction {
    PQ_DECLARE_CLASS(AIA_Player_EnableTorch)
public:
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetEnable(bool enable) { m_Enable = enable; }

private:
    bool m_Enable = false;
};
