// LightModifierFlicker: alternates its light's brightness between two stages, each a share of
// the light's own colours held for a duration, with an optional blend between them and, with
// "Randomize", a fresh random dimming and duration for every stage entered.
#pragma once

#include "world/LightModifier.h"

class LightModifierFlicker : public LightModifier {
    PQ_DECLARE_CLASS(LightModifierFlicker)
public:
    static constexpr int kStageCount = 2;

    LightModifierFlicker();
    // Gives the light back its colours.
    ~LightModifierFlicker() override;

    // "Active", "Intensity1", "Intensity2", "Duration1", "Duration2", "TransitionPeriod",
    // "Randomize", "DurationJitter", "IntensityJitter", and the quick-save set.
    void DeclareVariables() override;
    // Draws both stages' effective values; a quick load then takes the saved ones.
    void ReadVariables() override;
    void WriteVariables() override;

    void SaveLightState() override;
    void RestoreLightState() override;
    // Activation starts the stage clock; deactivation forgets the stage, so the next activation
    // starts again at stage 0.
    void OnProcessActiveChanged(bool active) override;
    void Process() override;

    // Below 0: the light's own colours. Otherwise the stage's values are drawn afresh and the
    // colours become the saved ones times its effective intensity.
    void EnterStage(int stage);
    // The colours at x (clamped to 0..1) of the way from stage `from`'s intensity to `to`'s.
    void BlendStages(int from, int to, float x);

    int GetActiveStage() const { return m_ActiveStage; }
    float GetEffectiveIntensity(int stage) const { return m_EffectiveIntensity[stage & 1]; }
    float GetEffectiveDuration(int stage) const { return m_EffectiveDuration[stage & 1]; }
    double GetStageStartTime() const { return m_StageStartTime; }

private:
    // The stage's effective intensity and duration: its own, or jittered with "Randomize".
    void DrawStage(int stage);
    void SetColoursTimes(float factor);

    LightColours m_Saved;
    double m_StageStartTime = 0.0;
    float m_Intensity[kStageCount] = {1.0f, 0.5f};
    float m_Duration[kStageCount] = {1.0f, 1.0f};
    float m_EffectiveIntensity[kStageCount] = {1.0f, 0.5f};
    float m_EffectiveDuration[kStageCount] = {1.0f, 1.0f};
    float m_TransitionPeriod = 0.0f;
    bool m_Randomize = false;
    float m_DurationJitter = 0.5f;
    float m_IntensityJitter = 0.2f;
    int m_ActiveStage = -1;  // -1: none
    PQVariableSet* m_QuickSave = nullptr;
};
