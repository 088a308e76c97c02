// Script actions on what the player sees and hears said.
//
// AIA_SetAsViewpoint ("Entity", an AI entity): hands the game view to the entity: the player's
// own view and the HUD go off and the session's viewport looks from the entity. Nothing gives
// the view back; a later run only moves it to another entity.
//
// AIA_ChatScriptStart ("Target") and AIA_QueueSpeech ("ChatScript"): start a chat script, whose
// lines then queue on their speakers' speech queues. Starting a script twice queues its lines
// twice.
//
// Each target is a plain pointer to an object that may die with its package: it is checked
// live and of the right kind before use, and a missing, dead or wrong one makes the run a no-op.
// None of them uses the triggerer.
#pragma once

#include <string>

#include "ai/AIAction.h"

class AIEntity;

class AIA_SetAsViewpoint : public AIAction {
    PQ_DECLARE_CLASS(AIA_SetAsViewpoint)
public:
    AIA_SetAsViewpoint() = default;

    void DeclareVariables() override;
    // The entity as the reference gives it (the pending marker while a quick save is read or
    // written and the entity is not there yet); storage class 1 with one, 0 without; the
    // reference's text kept as the level named it, except while a quick save is read.
    void ReadVariables() override;
    // The reference from the entity; while a quick save is written, the name the level gave.
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    AIEntity* GetEntity() const;  // none when missing, pending, gone or not an AI entity
    void SetEntity(Abstract* entity) { m_Entity = entity; }
    const std::string& GetKeptEntityName() const { return m_KeptName; }

private:
    Abstract* m_Entity = nullptr;  // may be the pending marker; checked live before use
    std::string m_KeptName;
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

    Abstract* GetScript() const;  // none when missing or gone
    void SetScript(Abstract* script) { m_Script = script; }

protected:
    explicit AIActionChatScriptStarter(const char* property) : m_Property(property) {}

private:
    const char* m_Property;
    Abstract* m_Script = nullptr;  // checked live before use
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
