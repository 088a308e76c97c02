/*
 * Ties a modifier to one light and leaves the actual effect to derived kinds. SetLight drives the
 * cycle of restoring the old light, saving the new one and notifying the kind, while deactivation
 * triggers a restore on its own. The light can die before its modifier, so the colour helpers go
 * through LiveLight and do nothing, or return zeros, once it has.
 */
#include "world/LightModifier.h"

#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "world/WorldObjectLight.h"

namespace {
const char* const kLightModifierActive = "Active";
}  // namespace

LightModifier::LightModifier() {
    SetStorageClass(STORAGE_INSTANCE);
}

LightModifier::~LightModifier() {
    // The derived part is already destroyed here, so a kind that must restore its light on
    // destruction has to do so in its own destructor.
    if (auto* light = ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light))
        light->RemoveModifier(this);
    m_Light = nullptr;
}

void LightModifier::DeclareVariables() {
    GameObject::DeclareVariables();
    auto* active = new PQVariableBool(kLightModifierActive);
    // A newly declared set therefore reads as active until a saved value replaces this one.
    active->SetValue(true);
    GetVariableSet()->Add(active);
}

void LightModifier::ReadVariables() {
    GameObject::ReadVariables();
    if (PQVariableSet* set = FindVariableSet())
        if (auto* v = set->FindAs<PQVariableBool>(kLightModifierActive)) SetActive(v->Get());
}

void LightModifier::WriteVariables() {
    GameObject::WriteVariables();
    if (auto* v = GetVariableSet()->FindAs<PQVariableBool>(kLightModifierActive)) v->SetValue(IsActive());
}

void LightModifier::SetLight(WorldObjectLight* light, bool restore) {
    // Saving the same light twice could capture already modified colours as its own.
    if (light == m_Light) return;
    // The save and restore hooks take no argument and work on m_Light, so the restore has to run
    // before the pointer changes and the save after it. A null light detaches: nothing is saved,
    // yet OnLightAttached still runs and must cope with having no light.
    if (m_Light && restore) RestoreLightState();
    m_Light = light;
    if (m_Light) SaveLightState();
    OnLightAttached();
}

WorldObjectLight* LightModifier::LiveLight() const {
    return ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light);
}

LightColours LightModifier::GetLightColours() const {
    WorldObjectLight* light = LiveLight();
    if (!light) return {};
    return {light->GetAmbient(), light->GetDiffuse(), light->GetSpecular()};
}

void LightModifier::SetLightColours(const LightColours& colours) const {
    WorldObjectLight* light = LiveLight();
    if (!light) return;
    light->SetAmbient(colours.ambient);
    light->SetDiffuse(colours.diffuse);
    light->SetSpecular(colours.specular);
}

// A null set or an absent name leaves the output untouched, so the caller's default survives.
void LightModifier::ReadColour(PQVariableSet* set, const char* name, Vec4& out) {
    if (auto* v = set ? set->FindAs<PQVariableColour>(name) : nullptr)
        out = WorldObjectLight::ColourFromWord(static_cast<uint32_t>(v->Get()));
}

void LightModifier::WriteColour(PQVariableSet* set, const char* name, const Vec4& value) {
    if (auto* v = set ? set->FindAs<PQVariableColour>(name) : nullptr)
        v->SetValue(static_cast<PQColour>(WorldObjectLight::WordFromColour(value)));
}

void LightModifier::OnProcessActiveChanged(bool active) {
    Processable::OnProcessActiveChanged(active);
    // This tests only for null, so a kind's restore must itself cope with a dead light, as
    // SetLightColours does. Reactivation saves nothing here; the values captured on attaching stay
    // in use.
    if (m_Light && !active) RestoreLightState();
}
