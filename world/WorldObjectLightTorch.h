// WorldObjectLightTorch: the player's torch, a spot light with a projected torch texture that
// fades in over a tenth of a second when switched on and out over half a second when switched
// off. It takes part in the per-frame update only while a fade runs. Its light settings are
// fixed here and never read from or written to text; a quick save keeps its state.
//
// States: off (switched off, light off), fading in (switched off, light on, processing), on
// (switched on, light on), fading out (switched on, light on, processing). The switched-on
// field changes only when a fade completes, so a switch to the other state during a fade is
// ignored, while Toggle restarts the running fade.
#pragma once

#include "game/objects/Processable.h"
#include "world/WorldObjectLight.h"

class WorldObjectLightTorch : public WorldObjectLight, public Processable {
    PQ_DECLARE_CLASS(WorldObjectLightTorch)
public:
    static constexpr double kFadeInSeconds = 0.1;
    static constexpr double kFadeOutSeconds = 0.5;

    // An off spot light at the origin pointing along (0, 1, 0), cone 1.3089006, range 25,
    // multiplier 2, high priority, dynamic, with "Torch2D.tga" from the texture folder.
    WorldObjectLightTorch();
    ~WorldObjectLightTorch() override;

    // Only the properties of GameObject and the quick-save set.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Starts a fade to the state; nothing when the switched-on field already has it.
    void Switch(bool on);
    void Toggle() { Switch(!m_SwitchedOn); }
    // Switches at once, without a fade; nothing when already in that state.
    void SetImmediate(bool on);
    // The fade step.
    void Process() override;

    bool IsSwitchedOn() const { return m_SwitchedOn; }
    double GetTimeOn() const { return m_TimeOn; }
    double GetTimeOff() const { return m_TimeOff; }
    // The brightness of the last fade step (1 when none ran).
    float GetBrightness() const { return m_Brightness; }

private:
    double m_TimeOn = -1.0;
    double m_TimeOff = -2.0;
    bool m_SwitchedOn = false;
    float m_Brightness = 1.0f;
    PQVariableSet* m_QuickSave = nullptr;
};
