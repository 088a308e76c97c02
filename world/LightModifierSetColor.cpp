/*
 * Fades a light from its saved colours to target colours and, once switched off, back again.
 * m_FadeBack tells Process which way the fade runs, and m_StartTime when it began. The first
 * deactivation does not end the modifier: OnProcessActiveChanged switches it on again for the way
 * back, and Process switches it off when that period is over. Each step is worked out from m_Saved
 * and m_Target, not from what the light shows.
 */
#include "world/LightModifierSetColor.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"

PQ_REGISTER_BUILDER(LightModifierSetColor, 0);

namespace {

const char* const kLightModifierSetColorAmbient = "Ambient";
const char* const kLightModifierSetColorDiffuse = "Diffuse";
const char* const kLightModifierSetColorSpecular = "Specular";
const char* const kLightModifierSetColorTransitionPeriod = "TransitionPeriod";
const char* const kLightModifierSetColorQuickSave = "QUICKSAVE_LightModifierSetColor";
const char* const kLightModifierSetColorOriginalAmbient = "m_OriginalAmbient";
const char* const kLightModifierSetColorOriginalDiffuse = "m_OriginalDiffuse";
const char* const kLightModifierSetColorOriginalSpecular = "m_OriginalSpecular";
const char* const kLightModifierSetColorStartTime = "m_StartTime";

// a + (b - a) x f, every channel.
Vec4 Lerp(const Vec4& a, const Vec4& b, float f) {
    // f is not clamped here, so callers keep it within 0..1. A channel going from 1.0 to 0.2 at f
    // = 0.25 becomes 1.0 + (0.2 - 1.0) * 0.25 = 0.8.
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f,
            a.w + (b.w - a.w) * f};
}

LightColours Lerp(const LightColours& a, const LightColours& b, float f) {
    // The argument types pick the Vec4 version for each colour, so this does not call itself.
    return {Lerp(a.ambient, b.ambient, f), Lerp(a.diffuse, b.diffuse, f), Lerp(a.specular, b.specular, f)};
}

}  // namespace

LightModifierSetColor::LightModifierSetColor() = default;

LightModifierSetColor::~LightModifierSetColor() {
    if (LiveLight()) RestoreLightState();
}

void LightModifierSetColor::DeclareVariables() {
    LightModifier::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableColour(kLightModifierSetColorAmbient));
    set->Add(new PQVariableColour(kLightModifierSetColorDiffuse));
    set->Add(new PQVariableColour(kLightModifierSetColorSpecular));
    set->Add(new PQVariableFloat(kLightModifierSetColorTransitionPeriod, m_TransitionPeriod));
    auto* group = new PQVariableSet(kLightModifierSetColorQuickSave);
    group->Add(new PQVariableColour(kLightModifierSetColorOriginalAmbient));
    group->Add(new PQVariableColour(kLightModifierSetColorOriginalDiffuse));
    group->Add(new PQVariableColour(kLightModifierSetColorOriginalSpecular));
    group->Add(new PQVariableDouble(kLightModifierSetColorStartTime));
    set->Add(group);
    // The group is locked from the start, and WriteVariables lifts the lock only while it stores
    // the running state.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void LightModifierSetColor::ReadVariables() {
    LightModifier::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    ReadColour(set, kLightModifierSetColorAmbient, m_Target.ambient);
    ReadColour(set, kLightModifierSetColorDiffuse, m_Target.diffuse);
    ReadColour(set, kLightModifierSetColorSpecular, m_Target.specular);
    if (auto* v = set->FindAs<PQVariableFloat>(kLightModifierSetColorTransitionPeriod)) m_TransitionPeriod = v->Get();
    // The saved colours and the start time belong to a running fade and not to the settings, so
    // they are read in a quick load only.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    auto* group = set->FindAs<PQVariableSet>(kLightModifierSetColorQuickSave);
    if (!group) return;
    ReadColour(group, kLightModifierSetColorOriginalAmbient, m_Saved.ambient);
    ReadColour(group, kLightModifierSetColorOriginalDiffuse, m_Saved.diffuse);
    ReadColour(group, kLightModifierSetColorOriginalSpecular, m_Saved.specular);
    if (auto* v = group->FindAs<PQVariableDouble>(kLightModifierSetColorStartTime)) m_StartTime = v->Get();
}

void LightModifierSetColor::WriteVariables() {
    LightModifier::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    WriteColour(set, kLightModifierSetColorAmbient, m_Target.ambient);
    WriteColour(set, kLightModifierSetColorDiffuse, m_Target.diffuse);
    WriteColour(set, kLightModifierSetColorSpecular, m_Target.specular);
    if (auto* v = set->FindAs<PQVariableFloat>(kLightModifierSetColorTransitionPeriod)) v->SetValue(m_TransitionPeriod);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    WriteColour(m_QuickSave, kLightModifierSetColorOriginalAmbient, m_Saved.ambient);
    WriteColour(m_QuickSave, kLightModifierSetColorOriginalDiffuse, m_Saved.diffuse);
    WriteColour(m_QuickSave, kLightModifierSetColorOriginalSpecular, m_Saved.specular);
    if (auto* v = m_QuickSave->FindAs<PQVariableDouble>(kLightModifierSetColorStartTime)) v->SetValue(m_StartTime);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

void LightModifierSetColor::SaveLightState() {
    // While a quick save is written the light may show faded colours: the saved ones stay.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE) return;
    // Both ends get the light's present colours, so until other targets are read a fade runs
    // between equal colours and changes nothing. Targets held before are lost.
    m_Saved = m_Target = GetLightColours();
}

void LightModifierSetColor::RestoreLightState() {
    SetLightColours(m_Saved);
}

void LightModifierSetColor::OnLightAttached() {
    // This replaces earlier targets, so those from the variables last only if ReadVariables runs
    // after this call.
    if (LiveLight()) m_Target = GetLightColours();
}

void LightModifierSetColor::OnProcessActiveChanged(bool active) {
    LightModifier::OnProcessActiveChanged(active);
    if (active) {
        m_StartTime = GameTime::GetSessionGameTime();
        return;
    }
    // The reset stands before SetActive(true), so that it cannot wipe a start time set while the
    // modifier is switched on again.
    m_StartTime = 0.0;
    if (!m_FadeBack) {
        SetActive(true);
        m_FadeBack = true;
    } else {
        // A deactivation that arrives on the way back is final, and the next activation fades in
        // again.
        m_FadeBack = false;
    }
}

void LightModifierSetColor::Process() {
    if (!LiveLight()) return;
    const double t = GameTime::GetSessionGameTime() - m_StartTime;
    const double period = m_TransitionPeriod;
    if (!m_FadeBack) {
        // With a period of 3, t = 0.75 gives the fraction 0.25. Once t reaches the period this
        // branch writes nothing more to the light.
        if (t < period) SetLightColours(Lerp(m_Saved, m_Target, static_cast<float>(t / period)));
        return;
    }
    // The same fraction with the ends swapped: at t = 0.75 of 3 the light is a quarter of the way
    // from m_Target to m_Saved.
    if (t < period)
        SetLightColours(Lerp(m_Target, m_Saved, static_cast<float>(t / period)));
    else
        SetActive(false);
}
