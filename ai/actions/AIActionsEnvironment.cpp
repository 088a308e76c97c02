/*
 * Lets level scripts start a dust storm and control the rumble of stampeding bugs. The actions act
 * on shared objects, the storm and rumble singletons and the current AI manager, so the latest run
 * decides what is in force and the triggerer is ignored.
 */
#include "ai/actions/AIActionsEnvironment.h"

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIManager.h"
#include "audio/BugStampedeRumble.h"
#include "core/PQVariableAbstractRef.h"
#include "core/BoundVariable.h"
#include "particles/systems/ParticleSystemDustStorm.h"

namespace {

const char* const kParticleResource = "ParticleResource";
const char* const kEnable = "Enable";
const char* const kRequestVolume = "RequestVolume";
const char* const kBlendTime = "BlendTime";

}  // namespace

// ---- AIA_DustStorm ----------------------------------------------------------------------------

AIA_DustStorm::AIA_DustStorm() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIA_DustStorm::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kParticleResource));
}

void AIA_DustStorm::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>(kParticleResource) : nullptr;
    if (!reference) return;
    const std::string name = reference->ToString();
    // Held by name, so a resource that is not loaded yet can still be referred to. An empty
    // reference becomes the null name, which drops any resource set earlier.
    m_Resource.SetByName(name.empty() ? "_NULL_" : name);
}

void AIA_DustStorm::WriteVariables() {
    AIAction::WriteVariables();
    // A resource not loaded yet keeps the name the level gave it.
    if (auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(kParticleResource); reference && m_Resource.Get())
        reference->Set(m_Resource.Get(), true);
}

void AIA_DustStorm::Execute(Abstract*) {
    // The resource goes in before the storm is switched on, so the storm does not start on the
    // previous one. A null is passed on too, and the storm still starts.
    ParticleSystemDustStorm::Instance().SetResource(m_Resource.Get());
    ParticleSystemDustStorm::SetStormActive(true);
}

// ---- AIA_StampedeRumble -----------------------------------------------------------------------

AIA_StampedeRumble::AIA_StampedeRumble() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIA_StampedeRumble::DeclareVariables() {
    AIAction::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kEnable, &m_Enable);
}

void AIA_StampedeRumble::Execute(Abstract*) {
    // Leaves before either case, so in a multiplayer game a run with m_Enable false does not
    // switch the rumble off either.
    if (GetMultiplayerMode() != MULTIPLAYER_NONE) return;
    BugStampedeRumble::Instance().SetActive(m_Enable);
}

// ---- AIA_StampedeRumbleReqVolModifier ---------------------------------------------------------

AIA_StampedeRumbleReqVolModifier::AIA_StampedeRumbleReqVolModifier() {
    SetStorageClass(STORAGE_STATIC_KEPT);
}

void AIA_StampedeRumbleReqVolModifier::DeclareVariables() {
    AIAction::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kRequestVolume, &m_RequestVolume);
    AddBoundVariable(GetVariableSet(), kBlendTime, &m_BlendTime);
}

void AIA_StampedeRumbleReqVolModifier::Execute(Abstract*) {
    // Without a current manager the request is dropped, not kept for later. Both values are passed
    // on as the level gave them, with no range check here.
    if (AIManager* manager = AIManager::GetCurrent()) manager->SetRumbleRamp(m_RequestVolume, m_BlendTime);
}
