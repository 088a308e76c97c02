// Script actions on what the player sees and hears said.
//
// AIA_SetAsViewpoint ("Entity", an AI entity): hands the game view to the entity: the player's
// own view and the HUD go off and the session's viewport looks from the entity. Nothing gives
// the view back; a later run only moves it to another entity. Without a current session the run
// does nothing.
//
// AIA_ChatScriptStart ("Target") and AIA_QueueSpeech ("ChatScript"): start a chat script, whose
// lines then queue on their speakers' speech queues. Starting a script twice queues its lines
// twice.
//
// A missing, dead or wrong target makes the run a no-op. None of them uses the triggerer.
#pragma once

#include <string>

#include "ai/AIActionTarget.h"

class AIEntity;
class ChatScript;

class AIA_SetAsViewpoint : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_SetAsViewpoint)
public:
    // "Entity" by the target-reference pattern.
    AIA_SetAsViewpoint() : AIActionOnTarget("Entity") {}

    void Execute(Abstract* triggerer) override;

    AIEntity* GetEntity() const;  // none when missing, pending, gone or not an AI entity
    void SetEntity(Abstract* entity) { SetTarget(entity); }
};

// The two chat-script starters share everything but their property's name.
class AIActionChatScriptStarter : public AIAction {
public:
    void DeclareVariables() override;
    // The object the reference is bound to now, with no class test (a level may name anything).
    void ReadVariables() override;
    void WriteVariables() override;
    // ChatScript::Start on the script, when it lives and is a chat script.
    void Execute(Abstract* triggerer) override;

    ChatScript* GetScript() const;  // none when missing, gone or not a chat script
    void SetScript(Abstract* script) { m_Script = script; }

protected:
    explicit AIActionChatScriptStarter(const char* property) : m_Property(property) {}

private:
    const char* m_Property;
    Abstract* m_Script = nullptr;  // checked live and of its class before use
};

class AIA_ChatScriptStart : public AIActionChatScriptStarter {
    PQ_DECLARE_CLASS(AIA_ChatScriptStart)
public:
    AIA_ChatScriptStart() : AIActionChatScriptStarter("Target") {}
};

class AIA_QueueSpeech : public AIActionChatScriptStarter {
    PQ_DECLARE_CLASS(AIA_QueueSpeech)
public:
    AIA_QueueSpeech() : AIActionChatScriptStarter("ChatScript") {}
};
