/*
 * Actions that hand one referenced object to the session through a hook, and do nothing while that
 * hook is unset. Reading keeps a raw pointer; running or writing first looks it up in the object
 * registry, so an object that has died is never passed on. The triggerer is ignored.
 */
#include "ai/AIActionsView.h"

#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"

PQ_REGISTER_BUILDER(AIA_SetAsViewpoint);
PQ_REGISTER_BUILDER(AIA_ChatScriptStart);
PQ_REGISTER_BUILDER(AIA_QueueSpeech);

namespace {

const char* const kEntity = "Entity";

}  // namespace

// ---- AIA_SetAsViewpoint -----------------------------------------------------------------------

void AIA_SetAsViewpoint::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kEntity));
}

void AIA_SetAsViewpoint::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* reference = set->FindAs<PQVariableAbstractRef>(kEntity);
    // A set without the property clears the entity, while having no set at all leaves it as it
    // was.
    m_Entity = reference ? reference->GetTarget() : nullptr;
    // Without an entity the action stays out of quick saves.
    SetStorageClass(m_Entity ? STORAGE_STATIC_REREAD : STORAGE_STATIC_KEPT);
    // While a quick save is read the level's own name stays, because WriteVariables puts it into
    // the next quick save.
    if (reference && ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ)
        m_KeptName = reference->ToString();
}

void AIA_SetAsViewpoint::WriteVariables() {
    AIAction::WriteVariables();
    auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(kEntity);
    if (!reference) return;
    // Set checks the pointer: a dead entity or the pending marker leaves the reference empty.
    reference->SetKeepDeletedName(ObjectRegistry::Instance().FindLive(m_Entity), true);
    // Comes after the pointer is stored, so the kept name wins: a quick save names the entity even
    // when it has died.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE)
        reference->FromString(m_KeptName.empty() ? "_NULL_" : m_KeptName, true);
}

AIEntity* AIA_SetAsViewpoint::GetEntity() const {
    return ObjectRegistry::Instance().FindLiveAs<AIEntity>(m_Entity);
}

void AIA_SetAsViewpoint::Execute(Abstract*) {
    AIEntity* entity = GetEntity();
    if (!entity) return;
    const AIActionSessionHooks& hooks = GetAIActionSessionHooks();
    if (hooks.setViewpoint) hooks.setViewpoint(entity);
}

// ---- AIA_ChatScriptStart, AIA_QueueSpeech -----------------------------------------------------

void AIActionChatScriptStarter::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(m_Property));
}

// Unlike the viewpoint action, this keeps no name and leaves the storage class alone.
void AIActionChatScriptStarter::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* reference = set->FindAs<PQVariableAbstractRef>(m_Property);
    m_Script = reference ? reference->GetTargetAs<Abstract>() : nullptr;
}

void AIActionChatScriptStarter::WriteVariables() {
    AIAction::WriteVariables();
    // A script that has died is written as an empty reference.
    if (auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(m_Property))
        reference->Set(GetScript(), true);
}

Abstract* AIActionChatScriptStarter::GetScript() const {
    return ObjectRegistry::Instance().FindLive(m_Script);
}

void AIActionChatScriptStarter::Execute(Abstract*) {
    Abstract* script = GetScript();
    if (!script) return;
    const AIActionSessionHooks& hooks = GetAIActionSessionHooks();
    if (hooks.startChatScript) hooks.startChatScript(script);
}
