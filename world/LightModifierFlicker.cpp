/*
 * Alternates a light between two brightness stages by scaling one saved set of colours. The
 * variable methods move the settings, and in a quick save the running state too, between the
 * members and the variable set. Process drives the rest: it compares the session game time with
 * m_StageStartTime and calls EnterStage or BlendStages, which both write the light through
 * SetColoursTimes. That method works from m_Saved and not from what the light shows, so m_Saved
 * must be filled, by SaveLightState or by a quick load, before the first stage is entered.
 */
#include "world/LightModifierFlicker.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"

PQ_REGISTER_BUILDER(LightModifierFlicker, 0);

namespace {

// The name arrays are indexed by stage, so each needs kStageCount entries. Declaring, reading and
// writing share these texts, and a changed text no longer finds values stored under the old one.
const char* const kIntensity[] = {"Intensity1", "Intensity2"};
const char* const kDuration[] = {"Duration1", "Duration2"};
const char* const kLightModifierFlickerTransitionPeriod = "TransitionPeriod";
const char* const kRandomize = "Randomize";
const char* const kDurationJitter = "DurationJitter";
const char* const kIntensityJitter = "IntensityJitter";
const char* const kLightModifierFlickerQuickSave = "QUICKSAVE_LightModifierFlicker";
const char* const kOriginalAmbient = "m_OriginalAmbient";
const char* const kOriginalDiffuse = "m_OriginalDiffuse";
const char* const kOriginalSpecular = "m_OriginalSpecular";
const char* const kLightModifierFlickerStartTime = "m_StartTime";
const char* const kEffectiveIntensity[] = {"m_EffectiveIntensity_0_", "m_EffectiveIntensity_1_"};
const char* const kEffectiveDuration[] = {"m_EffectiveDuration_0_", "m_EffectiveDuration_1_"};
const char* const kActiveStage = "m_ActiveStage";

Vec4 Times(const Vec4& c, float f) {
    // All four channels are scaled, w included, and nothing is clamped, so a factor above 1 goes
    // past the saved value.
    return {c.x * f, c.y * f, c.z * f, c.w * f};
}

bool Reading() {
    return ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ;
}

}  // namespace

LightModifierFlicker::LightModifierFlicker() = default;

LightModifierFlicker::~LightModifierFlicker() {
    // The light is touched only while LiveLight() finds it. A virtual call made in a destructor
    // reaches this class's own RestoreLightState, never an override further down.
    if (LiveLight()) RestoreLightState();
}

void LightModifierFlicker::DeclareVariables() {
    LightModifier::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    for (int i = 0; i < kStageCount; ++i) set->Add(new PQVariableFloat(kIntensity[i], m_Intensity[i]));
    for (int i = 0; i < kStageCount; ++i) set->Add(new PQVariableFloat(kDuration[i], m_Duration[i]));
    set->Add(new PQVariableFloat(kLightModifierFlickerTransitionPeriod, m_TransitionPeriod));
    set->Add(new PQVariableBool(kRandomize, m_Randomize));
    set->Add(new PQVariableFloat(kDurationJitter, m_DurationJitter));
    set->Add(new PQVariableFloat(kIntensityJitter, m_IntensityJitter));
    auto* group = new PQVariableSet(kLightModifierFlickerQuickSave);
    group->Add(new PQVariableColour(kOriginalAmbient));
    group->Add(new PQVariableColour(kOriginalDiffuse));
    group->Add(new PQVariableColour(kOriginalSpecular));
    group->Add(new PQVariableDouble(kLightModifierFlickerStartTime));
    for (const char* name : kEffectiveIntensity) group->Add(new PQVariableFloat(name));
    for (const char* name : kEffectiveDuration) group->Add(new PQVariableFloat(name));
    group->Add(new PQVariableInt(kActiveStage));
    set->Add(group);
    // WriteVariables reaches the nested set through this plain pointer, which the class does not
    // delete, so the group must stay alive as long as the modifier can be saved.
    m_QuickSave = group;
}

void LightModifierFlicker::ReadVariables() {
    LightModifier::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Without a set the members keep their values and no stage is drawn. Likewise a variable that
    // is not found leaves its own member as it was.
    if (!set) return;
    for (int i = 0; i < kStageCount; ++i) {
        if (auto* v = FindMember<PQVariableFloat>(set, kIntensity[i])) m_Intensity[i] = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(set, kDuration[i])) m_Duration[i] = v->Get();
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kLightModifierFlickerTransitionPeriod)) m_TransitionPeriod = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kRandomize)) m_Randomize = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kDurationJitter)) m_DurationJitter = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kIntensityJitter)) m_IntensityJitter = v->Get();
    // The draw has to follow the settings it uses and precede the quick-save part, because it
    // overwrites the same effective values that a quick load takes from the group.
    for (int i = 0; i < kStageCount; ++i) DrawStage(i);
    if (!Reading()) return;
    PQVariableSet* group = FindMember<PQVariableSet>(set, kLightModifierFlickerQuickSave);
    if (!group) return;
    ReadColour(group, kOriginalAmbient, m_Saved.ambient);
    ReadColour(group, kOriginalDiffuse, m_Saved.diffuse);
    ReadColour(group, kOriginalSpecular, m_Saved.specular);
    if (auto* v = FindMember<PQVariableDouble>(group, kLightModifierFlickerStartTime)) m_StageStartTime = v->Get();
    for (int i = 0; i < kStageCount; ++i) {
        if (auto* v = FindMember<PQVariableFloat>(group, kEffectiveIntensity[i])) m_EffectiveIntensity[i] = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(group, kEffectiveDuration[i])) m_EffectiveDuration[i] = v->Get();
    }
    // A stage the save cannot name starts the flicker over.
    if (auto* v = FindMember<PQVariableInt>(group, kActiveStage))
        m_ActiveStage = v->Get() >= 0 && v->Get() < kStageCount ? v->Get() : -1;
}

void LightModifierFlicker::WriteVariables() {
    LightModifier::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    for (int i = 0; i < kStageCount; ++i) {
        if (auto* v = FindMember<PQVariableFloat>(set, kIntensity[i])) v->SetValue(m_Intensity[i]);
        if (auto* v = FindMember<PQVariableFloat>(set, kDuration[i])) v->SetValue(m_Duration[i]);
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kLightModifierFlickerTransitionPeriod)) v->SetValue(m_TransitionPeriod);
    if (auto* v = FindMember<PQVariableBool>(set, kRandomize)) v->SetValue(m_Randomize);
    if (auto* v = FindMember<PQVariableFloat>(set, kDurationJitter)) v->SetValue(m_DurationJitter);
    if (auto* v = FindMember<PQVariableFloat>(set, kIntensityJitter)) v->SetValue(m_IntensityJitter);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    PQVariableSet* group = m_QuickSave;
    // The group is unlocked just for the writes below and locked again at the end, so a return
    // added between the two would leave it open.
    group->SetLocked(0);
    WriteColour(group, kOriginalAmbient, m_Saved.ambient);
    WriteColour(group, kOriginalDiffuse, m_Saved.diffuse);
    WriteColour(group, kOriginalSpecular, m_Saved.specular);
    if (auto* v = FindMember<PQVariableDouble>(group, kLightModifierFlickerStartTime)) v->SetValue(m_StageStartTime);
    for (int i = 0; i < kStageCount; ++i) {
        if (auto* v = FindMember<PQVariableFloat>(group, kEffectiveIntensity[i])) v->SetValue(m_EffectiveIntensity[i]);
        if (auto* v = FindMember<PQVariableFloat>(group, kEffectiveDuration[i])) v->SetValue(m_EffectiveDuration[i]);
    }
    if (auto* v = FindMember<PQVariableInt>(group, kActiveStage)) v->SetValue(m_ActiveStage);
    group->SetLocked(kVariableValueLocked);
}

void LightModifierFlicker::SaveLightState() {
    // A quick load brings the colours saved before the flicker touched them.
    if (Reading()) return;
    m_Saved = GetLightColours();
}

void LightModifierFlicker::RestoreLightState() {
    SetLightColours(m_Saved);
}

void LightModifierFlicker::OnProcessActiveChanged(bool active) {
    LightModifier::OnProcessActiveChanged(active);
    if (active) {
        m_StageStartTime = GameTime::GetSessionGameTime();
    } else {
        m_StageStartTime = 0.0;
        // With the stage below 0 the next Process call enters stage 0 and sets the clock itself.
        m_ActiveStage = -1;
    }
}

// Intensity is scaled by 1 minus a share of its jitter, duration by 1 plus a signed share. With
// jitters of 0.2 and 0.5, an intensity of 0.5 and a draw of 0.5 give 0.5 * (1 - 0.1) = 0.45, and a
// duration of 1 with a signed draw of -0.4 gives 0.8.
void LightModifierFlicker::DrawStage(int stage) {
    if (m_Randomize) {
        m_EffectiveIntensity[stage] = m_Intensity[stage] * (1.0f - m_IntensityJitter * RandomUnitR250());
        m_EffectiveDuration[stage] = (RandomSignedUnit() * m_DurationJitter + 1.0f) * m_Duration[stage];
    } else {
        m_EffectiveIntensity[stage] = m_Intensity[stage];
        m_EffectiveDuration[stage] = m_Duration[stage];
    }
}

// Each call starts again from m_Saved, so factors do not pile up: 0.5 set twice is still half the
// saved colours, not a quarter.
void LightModifierFlicker::SetColoursTimes(float factor) {
    SetLightColours({Times(m_Saved.ambient, factor), Times(m_Saved.diffuse, factor),
                     Times(m_Saved.specular, factor)});
}

void LightModifierFlicker::EnterStage(int stage) {
    // With no live light nothing changes, m_ActiveStage included, so a first stage that could not
    // be entered is tried again on the next Process call.
    if (!LiveLight()) return;
    if (stage < 0) {
        RestoreLightState();
        return;
    }
    // Higher numbers wrap around, so 3 becomes stage 1.
    stage %= kStageCount;
    DrawStage(stage);
    SetColoursTimes(m_EffectiveIntensity[stage]);
    m_ActiveStage = stage;
}

// Neither stage may be negative, since % keeps the sign and would index before the array. From
// intensity 1.0 to 0.5 at x = 0.25 the factor is 1.0 + 0.25 * (0.5 - 1.0) = 0.875. m_ActiveStage
// stays at the stage being left.
void LightModifierFlicker::BlendStages(int from, int to, float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    const float a = m_EffectiveIntensity[from % kStageCount];
    const float b = m_EffectiveIntensity[to % kStageCount];
    SetColoursTimes(a + x * (b - a));
}

void LightModifierFlicker::Process() {
    const double now = GameTime::GetSessionGameTime();
    const double elapsed = now - m_StageStartTime;
    if (m_ActiveStage < 0) {
        EnterStage(0);
        m_StageStartTime = now;
        return;
    }
    const int stage = m_ActiveStage;
    const int next = (stage + 1) % kStageCount;
    const float duration = m_EffectiveDuration[stage];
    // With a duration of 1 and a period of 0.5, the stage holds up to 1.0 s, blends up to 1.5 s (x
    // = 0.5 at 1.25 s) and then changes. Testing the end of the blend first also covers a period
    // of 0: both limits are then equal, so the division below is not reached.
    if (elapsed > duration + m_TransitionPeriod) {
        EnterStage(next);
        // The clock restarts from now and not from the planned end, so a late call stretches the
        // cycle and one call enters at most one stage.
        m_StageStartTime = now;
    } else if (elapsed > duration) {
        BlendStages(stage, next, static_cast<float>((elapsed - duration) / m_TransitionPeriod));
    }
}
