#include "world/LightModifier.h"

#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "world/WorldObjectLight.h"

namespace {
const char* const kActive = "Active";
}  // namespace

LightModifier::LightModifier() {
    SetStorageClass(STORAGE_INSTANCE);
}

LightModifier::~LightModifier() {
    if (auto* light = ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light))
        light->RemoveModifier(this);
    m_Light = nullptr;
}

void LightModifier::DeclareVariables() {
    GameObject::DeclareVariables();
    auto* active = new PQVariableBool(kActive);
    active->SetValue(true);
    GetVariableSet()->Add(active);
}

void LightModifier::ReadVariables() {
    GameObject::ReadVariables();
    if (PQVariableSet* set = FindVariableSet())
        if (auto* v = set->FindAs<PQVariableBool>(kActive)) SetActive(v->Get());
}

void LightModifier::WriteVariables() {
    GameObject::WriteVariables();
    if (auto* v = GetVariableSet()->FindAs<PQVariableBool>(kActive)) v->SetValue(IsActive());
}

void LightModifier::SetLight(WorldObjectLight* light, bool restore) {
    if (light == m_Light) return;
    if (m_Light && restore) RestoreLightState();
    m_Light = light;
    if (m_Light) SaveLightState();
    OnLightAttached();
}

void LightModifier::OnActiveChanged(bool active) {
    Processable::OnActiveChanged(active);
    if (m_Light && !active) RestoreLightState();
}
