#include "ai/actions/AIActionsView.h"

#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "game/ChatScript.h"
#include "game/GameSession.h"

PQ_REGISTER_BUILDER(AIA_SetAsViewpoint);
PQ_REGISTER_BUILDER(AIA_ChatScriptStart);
PQ_REGISTER_BUILDER(AIA_QueueSpeech);

// ---- AIA_SetAsViewpoint -----------------------------------------------------------------------

AIEntity* AIA_SetAsViewpoint::GetEntity() const {
    return ResolveTarget<AIEntity>(GetTarget(), nullptr);
}

void AIA_SetAsViewpoint::Execute(Abstract*) {
    AIEntity* entity = GetEntity();
    GameSession* session = GameSession::GetCurrent();
    if (!entity || !session) return;
    session->SetPlayerView(false);
    session->SetMasterViewportOwner(entity);
}

// ---- AIA_ChatScriptStart, AIA_QueueSpeech -----------------------------------------------------

void AIActionChatScriptStarter::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(m_Property));
}

void AIActionChatScriptStarter::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    auto* reference = set->FindAs<PQVariableAbstractRef>(m_Property);
    m_Script = reference ? reference->GetTargetAs<Abstract>() : nullptr;
}

void AIActionChatScriptStarter::WriteVariables() {
    AIAction::WriteVariables();
    if (auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(m_Property))
        reference->Set(ObjectRegistry::Instance().FindLive(m_Script), true);
}

ChatScript* AIActionChatScriptStarter::GetScript() const {
    return ResolveTarget<ChatScript>(m_Script, nullptr);
}

void AIActionChatScriptStarter::Execute(Abstract*) {
    if (ChatScript* script = GetScript()) script->Start();
}
