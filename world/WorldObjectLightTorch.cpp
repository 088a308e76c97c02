/*
 * Fades a spot light between dark and full brightness by placing the clock between two stored
 * times, one for fully on and one for fully off. Switch sets those times and turns on per-frame
 * processing; Process then derives the brightness afresh at each step and, once past either end,
 * settles the state and stops the processing. SetImmediate changes state and colour without
 * touching the times. The state travels through a property group that is filled and read back only
 * in the quick-save phases.
 */
#include "world/WorldObjectLightTorch.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "render/device/RenderGlobals.h"
#include "render/scene/RenLight.h"

PQ_REGISTER_BUILDER(WorldObjectLightTorch, 0);

namespace {

const char* const kWorldObjectLightTorchQuickSave = "QUICKSAVE_WorldObjectLightTorch";
const char* const kGetIsOn = "GetIsOn";
const char* const kGetIsActive = "GetIsActive";
const char* const kTimeOn = "m_dTimeOn";
const char* const kTimeOff = "m_dTimeOff";
const char* const kSwitchedOn = "m_bSwitchedOn";
constexpr float kConeAngle = 1.3089006f;
constexpr float kWorldObjectLightTorchRange = 25.0f;
const char* const kTextureName = "Torch2D.tga";

// Switch and Process must read the same clock, since a fade is the distance between their
// readings.
double Now() {
    return GameTime::GetSessionGameTime();
}

}  // namespace

WorldObjectLightTorch::WorldObjectLightTorch() {
    SetStorageClass(STORAGE_INSTANCE);
    SetOn(false);
    SetActive(false);
    RenLight& light = *GetRenLight();
    // The render light's type changes between leaving and re-entering the context, so it is not
    // registered under one type and then turned into another.
    OnLeaveContext();
    light.SetType(RenLight::kSpot);
    light.UpdateFlags();
    OnEnterContext();
    light.SetCastsShadows(false);
    light.SetConeAngle(kConeAngle);
    Refresh();
    light.SetMultiplier(2.0f);
    light.SetAmbient({0, 0, 0, 1});
    light.SetDiffuse({1, 1, 1, 1});
    // This faint specular lasts only until the first fade step or SetImmediate, which both give
    // specular the same colour as diffuse.
    light.SetSpecular({0.1f, 0.1f, 0.1f, 0.1f});
    SetPriority(LIGHTPRIORITY_HIGH);
    SetDynamic(true);
    SetInfluence(LIGHTINFLUENCE_BOTH);
    light.SetDirection({0, 1, 0});
    Refresh();
    light.SetPosition({0, 0, 0});
    UpdateContext();
    SetNetDirty();
    light.SetRange(kWorldObjectLightTorchRange);
    Refresh();
    light.SetAttenuation(1.0f);
    // Named below the data root, as every texture name is: the handle puts the root before it.
    light.GetSpotTexture().SetName(TextureFolderNode.GetRelativePath() + kTextureName);
}

WorldObjectLightTorch::~WorldObjectLightTorch() = default;

void WorldObjectLightTorch::DeclareVariables() {
    // The light's own settings never travel in text.
    GameObject::DeclareVariables();
    auto* group = new PQVariableSet(kWorldObjectLightTorchQuickSave);
    group->Add(new PQVariableBool(kGetIsOn));
    group->Add(new PQVariableBool(kGetIsActive));
    group->Add(new PQVariableFloat(kTimeOn));
    group->Add(new PQVariableFloat(kTimeOff));
    group->Add(new PQVariableBool(kSwitchedOn));
    GetVariableSet()->Add(group);
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

// Outside the quick-save read phase only the GameObject properties are taken. A value missing from
// the group leaves its field as it was. Brightness is not stored, as Process can work it out from
// the two times.
void WorldObjectLightTorch::ReadVariables() {
    GameObject::ReadVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* set = FindVariableSet();
    PQVariableSet* group = set ? set->FindAs<PQVariableSet>(kWorldObjectLightTorchQuickSave) : nullptr;
    if (!group) return;
    if (auto* v = group->FindAs<PQVariableBool>(kGetIsOn)) SetOn(v->Get());
    if (auto* v = group->FindAs<PQVariableBool>(kGetIsActive)) SetActive(v->Get());
    if (auto* v = group->FindAs<PQVariableFloat>(kTimeOn)) m_TimeOn = v->Get();
    if (auto* v = group->FindAs<PQVariableFloat>(kTimeOff)) m_TimeOff = v->Get();
    if (auto* v = group->FindAs<PQVariableBool>(kSwitchedOn)) m_SwitchedOn = v->Get();
}

void WorldObjectLightTorch::WriteVariables() {
    GameObject::WriteVariables();
    // The group pointer is null until DeclareVariables has run, and then nothing is written.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    PQVariableSet* group = m_QuickSave;
    // Unlocked just for these writes, then locked again as DeclareVariables left it.
    group->SetLocked(0);
    if (auto* v = group->FindAs<PQVariableBool>(kGetIsOn)) v->SetValue(IsOn());
    if (auto* v = group->FindAs<PQVariableBool>(kGetIsActive)) v->SetValue(IsActive());
    if (auto* v = group->FindAs<PQVariableFloat>(kTimeOn)) v->SetValue(static_cast<float>(m_TimeOn));
    if (auto* v = group->FindAs<PQVariableFloat>(kTimeOff)) v->SetValue(static_cast<float>(m_TimeOff));
    if (auto* v = group->FindAs<PQVariableBool>(kSwitchedOn)) v->SetValue(m_SwitchedOn);
    group->SetLocked(kVariableValueLocked);
}

void WorldObjectLightTorch::Switch(bool on) {
    if (on == m_SwitchedOn) return;
    const double now = Now();
    // Both times start at now and one is then moved ahead, so the other marks the start of the
    // fade and the two differ by its length.
    m_TimeOn = m_TimeOff = now;
    if (on) {
        m_TimeOn = now + kFadeInSeconds;
        // The light must be on from the first step of a fade in; in a fade out it stays on until
        // Process reaches dark.
        SetOn(true);
    } else {
        m_TimeOff = now + kFadeOutSeconds;
    }
    SetActive(true);
    UpdateContext();
}

void WorldObjectLightTorch::SetImmediate(bool on) {
    if (on == m_SwitchedOn) return;
    m_SwitchedOn = on;
    SetOn(on);
    const Vec4 colour = on ? Vec4{1, 1, 1, 1} : Vec4{0, 0, 0, 1};
    SetDiffuse(colour);
    SetSpecular(colour);
    UpdateContext();
}

void WorldObjectLightTorch::Process() {
    // Gives 0 at the off time and 1 at the on time, whichever comes first. Fading in from 10.0,
    // off is 10.0 and on is 10.1, so 10.05 gives 0.5. Fading out from 10.0, on is 10.0 and off is
    // 10.5, so 10.1 gives -0.4 / -0.5 = 0.8.
    const double t = (Now() - m_TimeOff) / (m_TimeOn - m_TimeOff);
    float brightness = static_cast<float>(t);
    // Both end tests are strict because a step at the very moment of the switch gives exactly 0
    // when fading in and exactly 1 when fading out. Counting those as finished would end the fade
    // at once in its old state.
    if (t < 0) {
        brightness = 0.0f;
        m_SwitchedOn = false;
        SetOn(false);
        SetActive(false);
    } else if (t > 1) {
        brightness = 1.0f;
        m_SwitchedOn = true;
        SetActive(false);
    }
    m_Brightness = brightness;
    const Vec4 colour{brightness, brightness, brightness, 1.0f};
    SetDiffuse(colour);
    SetSpecular(colour);
}
