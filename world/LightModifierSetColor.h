// LightModifierSetColor: fades its light's colours to target colours over a transition period
// and holds them; deactivated, it fades back over the same period and then ends on the light's
// own colours.
#pragma once

#include "world/LightModifier.h"

class LightModifierSetColor : public LightModifier {
    PQ_DECLARE_CLASS(LightModifierSetColor)
public:
    LightModifierSetColor();
    // Gives the light back its colours.
    ~LightModifierSetColor() override;

    // "Active", "Ambient", "Diffuse", "Specular", "TransitionPeriod" (3), and the quick-save set.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void SaveLightState() override;
    void RestoreLightState() override;
    // The targets start as the light's own colours.
    void OnLightAttached() override;
    // Activation starts the fade in. Deactivation gives the light its colours back and starts
    // the fade out, for which the modifier stays active one more period.
    void OnProcessActiveChanged(bool active) override;
    void Process() override;

    bool IsFadingBack() const { return m_FadeBack; }
    const LightColours& GetTargets() const { return m_Target; }

private:
    LightColours m_Saved;
    LightColours m_Target;
    double m_StartTime = 0.0;
    float m_TransitionPeriod = 3.0f;
    bool m_FadeBack = false;
    PQVariableSet* m_QuickSave = nullptr;
};
