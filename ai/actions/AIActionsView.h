// Script actions on what the player sees and hears said.
//
// AIA_SetAsViewpoint ("Entity", an AI entity): hands the game view to the entity: the player's
// own view and the HUD go off and the session's viewport looks from the entity. Nothing gives
// the view back; a later run only moves it to another entity. Without a current session the run
// does nothing.
//
// AIA_CameraShake ("Length", "Angle" and "Frequency" with "Pitch", "Heading", "Roll", "Random",
// "Jolt", "FadeIn", "FadeOut"): a shake of the current camera from now for Length seconds; the
// camera owns it, and the shakes of several runs add up. Angles are degrees in the text.
// AIA_Camera_SetSpeed ("Target", "Speed"): a scripted camera's movement speed; without a target,
// the triggering camera's.
// AIA_SetViewFade ("Active", "StartColour", "EndColour", "Duration", "Blur", "FadeBackToStart",
// "HoldDuration"): a new tint of the current view from the start to the end colour over Duration
// seconds (the blur easing off), held, perhaps faded back; it replaces the view's last one. With
// "Active" off the view's fade stops where it is. Older levels give the fade's rate as "Delta"
// (Duration = 4.25 / Delta), which reading turns into "Duration".
//
// AIA_ChatScriptStart ("Target") and AIA_QueueSpeech ("ChatScript"): start a chat script, whose
// lines then queue on their speakers' speech queues. Starting a script twice queues its lines
// twice.
// AIA_Conversation_Start / _Stop ("Target"): a conversation starts (goes on where it was) or
// stops; kept in quick saves only when they name one.
// AIA_EnableSpeechBank ("Enable"): whether the characters' own remarks are said at all, for the
// rest of the level (every new level starts with them on).
//
// A missing, dead or wrong target makes the run a no-op. Only the camera speed uses the
// triggerer.
#pragma once

#include <cstdint>
#include <string>

#include "ai/AIActionTarget.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/MathTypes.h"

class AICamera;
class AIConversation;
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

// An action on one object named by a reference that is read as the object it is bound to then
// (never the pending marker, no class test: a level may name anything) and written back from it.
class AIActionOnBoundObject : public AIAction {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void SetObject(Abstract* object) { m_Object = object; }

protected:
    explicit AIActionOnBoundObject(const char* property) : m_Property(property) {}
    // The object while it lives and is a T; none otherwise.
    template <class T>
    T* GetObjectAs() const {
        return ResolveTarget<T>(m_Object, nullptr);
    }
    Abstract* GetObjectPointer() const { return m_Object; }

private:
    const char* m_Property;
    Abstract* m_Object = nullptr;  // checked live and of its class before use
};

// The two chat-script starters share everything but their property's name.
class AIActionChatScriptStarter : public AIActionOnBoundObject {
public:
    // ChatScript::Start on the script, when it lives and is a chat script.
    void Execute(Abstract* triggerer) override;

    ChatScript* GetScript() const;  // none when missing, gone or not a chat script
    void SetScript(Abstract* script) { SetObject(script); }

protected:
    explicit AIActionChatScriptStarter(const char* property) : AIActionOnBoundObject(property) {}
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

// Kept in quick saves only while they name a conversation.
class AIActionConversation : public AIActionOnBoundObject {
public:
    void ReadVariables() override;
    AIConversation* GetConversation() const;  // none when missing, gone or no conversation

protected:
    AIActionConversation() : AIActionOnBoundObject("Target") {}
};

class AIA_Conversation_Start : public AIActionConversation {
    PQ_DECLARE_CLASS(AIA_Conversation_Start)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_Conversation_Stop : public AIActionConversation {
    PQ_DECLARE_CLASS(AIA_Conversation_Stop)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_EnableSpeechBank : public AIAction {
    PQ_DECLARE_CLASS(AIA_EnableSpeechBank)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetEnable(bool enable) { m_Enable = enable; }

private:
    bool m_Enable = false;
};

// ---- The camera and the view ------------------------------------------------------------------

class AIA_CameraShake : public AIAction {
    PQ_DECLARE_CLASS(AIA_CameraShake)
public:
    // Text degrees to radians and back: a value survives a read and a write.
    static constexpr float kDegreesToRadians = 0.017452007f;
    static constexpr float kRadiansToDegrees = 57.3f;

    AIA_CameraShake();  // storage class 0

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    // Pitch, heading, roll.
    const Vec3& GetAngles() const { return m_Angles; }
    const Vec3& GetFrequencies() const { return m_Frequencies; }
    float GetLength() const { return m_Length; }

private:
    float m_Length = 1.0f;
    Vec3 m_Angles{0.0f, 0.0f, 5.0f * kDegreesToRadians};  // radians
    Vec3 m_Frequencies{5.0f, 5.0f, 5.0f};
    bool m_Random = false;
    bool m_Jolt = false;
    bool m_FadeIn = true;
    bool m_FadeOut = true;
};

class AIA_Camera_SetSpeed : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_Camera_SetSpeed)
public:
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetSpeed(float speed) { m_Speed = speed; }

private:
    float m_Speed = 1.0f;
};

class AIA_SetViewFade : public AIAction {
    PQ_DECLARE_CLASS(AIA_SetViewFade)
public:
    // The fade's length is kBaseDuration / rate; the rate a fade takes when it is given none
    // that gives a length (0 or below, not a number, or so small the length is infinite).
    static constexpr float kBaseDuration = 4.25f;
    static constexpr float kDefaultRate = 3.0f;

    AIA_SetViewFade();  // storage class 0

    void DeclareVariables() override;
    // A legacy "Delta" (the rate) is taken and removed, and "Duration" shows it.
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    float GetRate() const { return m_Rate; }
    // kBaseDuration / rate: 0 for an infinite rate, never infinite or not a number.
    float GetDuration() const;
    void SetDuration(float seconds) { m_Rate = RateOf(kBaseDuration / seconds); }
    void SetFade(bool active, uint32_t startColour, uint32_t endColour, float blur) {
        m_Active = active;
        m_StartColour = startColour;
        m_EndColour = endColour;
        m_Blur = blur;
    }
    void SetHold(float seconds, bool fadeBack) {
        m_HoldDuration = seconds;
        m_FadeBackToStart = fadeBack;
    }

private:
    // The rate itself when it gives a length (an infinite one gives 0), else the default.
    static float RateOf(float rate);

    bool m_Active = true;
    uint32_t m_StartColour = 0x00FF0000u;  // red, clear
    uint32_t m_EndColour = 0xFFFF0000u;    // red, opaque
    float m_Rate = kDefaultRate;
    float m_Blur = 0.0f;
    bool m_FadeBackToStart = false;
    float m_HoldDuration = 0.0f;
};
