// ChatLine: one line of speech: who says it, its text and sound, its priority, the delay before
// it and its place in its chat script. Lines are also the unit of speech of speech types and
// of the soldiers' conversations; the speakers' speech queues play them.
//
// A line watches its speaker: when the speaker is destroyed the line has none.
#pragma once

#include <cstdint>
#include <string>

#include "audio/ResourceSound.h"
#include "audio/SpeechLine.h"
#include "audio/SpeechPacing.h"
#include "core/LivePointer.h"
#include "core/PQEnumTable.h"
#include "core/Watcher.h"
#include "game/objects/GameObject.h"
#include "resources/ResourceStringTable.h"

class AIEntity;
class AudioPlayable;
class AudioPlayable3DExtended;
class ChatScript;
class ResourceSpeechType;

enum eSpeechPriority : int32_t {
    SPEECH_PRIORITY_LOW = 0,
    SPEECH_PRIORITY_MEDIUM = 1,
    SPEECH_PRIORITY_HIGH = 2,
};
PQ_ENUM_TABLE(eSpeechPriority);

class ChatLine : public GameObject, public Watcher, public SpeechLine {
    PQ_DECLARE_CLASS(ChatLine)
public:
    // The speech set of the unseen speaker who says lines that name no speaker: its object is
    // "AIEntityNonPhysicalPresence_" followed by this.
    static constexpr const char* kNarratorSpeechSet = "Narrator";
    static std::string NarratorObjectName();

    enum eStatus : int32_t { STATUS_NOT_PLAYED = 0, STATUS_PLAYING = 1, STATUS_FINISHED = 2 };

    ChatLine();  // storage class 1
    ~ChatLine() override;

    // "String", "Sound", "AIEntity", "Delay", "Priority", "Order", "Subtitled", "SpeechType".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Watches the new speaker instead of the old one; null allowed.
    void SetSpeaker(AIEntity* speaker);
    AIEntity* GetSpeaker() const;  // none when gone
    void OnWatchableDestroyed(Watchable* watchable) override;

    // As the speech types and queues see the line.
    Abstract* GetLineSpeaker() const override;
    void SetLineSpeaker(Abstract* speaker) override;
    int32_t GetLinePriority() const override { return m_Priority; }
    bool IsScriptLine() const override { return GetScript() != nullptr; }
    AudioPlayable* GetLinePlayable() const override { return GetPlayable(); }
    float GetLineDelay() const override { return m_Delay; }
    bool IsLineSubtitled() const override { return m_Subtitled; }
    const wchar_t* GetLineText() const override { return GetText(); }
    Abstract* GetLineScript() const override;
    Abstract* GetPreviousSpeechLine() const override;
    int32_t GetLineState() const override { return m_Status; }
    void SetLineState(int32_t state) override { SetStatus(state); }
    float GetLineDueTime() const override { return m_StartTime; }
    void SetLineDueTime(float time) override { SetStartTime(time); }
    bool IsLineInterrupting() const override { return m_Interrupting; }
    // The last line of a script resumes it: once said, the script finishes and starts over.
    bool IsLineResuming() const override { return m_Last && GetScript() != nullptr; }
    void SetInterrupting(bool interrupting) {
        if (interrupting != m_Interrupting) SpeechPacing::NoteChange();
        m_Interrupting = interrupting;
    }

    // The text of the entry in the line's table; null without a table.
    const wchar_t* GetText() const;

    ResourceSound* GetSound() const { return m_Sound.Get(); }
    // The line's playable, made by its sound; none once it is gone.
    AudioPlayable* GetPlayable() const;
    AudioPlayable3DExtended* GetPlayable3D() const;
    ResourceSpeechType* GetSpeechType() const;
    eSpeechPriority GetPriority() const { return m_Priority; }
    float GetOrder() const { return m_Order; }
    void SetOrder(float order) { m_Order = order; }
    float GetDelay() const { return m_Delay; }
    bool IsSubtitled() const { return m_Subtitled; }
    bool IsFirst() const { return m_First; }
    bool IsLast() const { return m_Last; }
    void SetFirst(bool first) { m_First = first; }
    void SetLast(bool last) { m_Last = last; }
    AIEntity* GetPreviousSpeaker() const;
    void SetPreviousSpeaker(AIEntity* speaker) { m_PreviousSpeaker = speaker; }
    ChatLine* GetPreviousLine() const;
    void SetPreviousLine(ChatLine* line) {
        m_PreviousLine.Reset(line);
        SpeechPacing::NoteChange();
    }
    ChatScript* GetScript() const;
    void SetScript(ChatScript* script) {
        m_Script.Reset(script);
        SpeechPacing::NoteChange();
    }
    int32_t GetStatus() const { return m_Status; }
    // What a waiting line waits on: every change is counted (SpeechPacing).
    void SetStatus(int32_t status) {
        if (status != m_Status) SpeechPacing::NoteChange();
        m_Status = status;
    }
    float GetStartTime() const { return m_StartTime; }
    void SetStartTime(float time) {
        if (!(time == m_StartTime)) SpeechPacing::NoteChange();
        m_StartTime = time;
    }
    const std::string& GetSpeakerText() const { return m_SpeakerText; }

private:
    void GiveBackPlayable();

    ResourcePtr<ResourceStringTable> m_Text;  // table and entry key
    ResourcePtr<ResourceSound> m_Sound;
    AudioPlayable* m_Playable = nullptr;  // made by the sound and given back to it; checked live
    AudioPlayable3DExtended* m_Playable3D = nullptr;
    ResourceSpeechType* m_SpeechType = nullptr;  // checked live before use
    eSpeechPriority m_Priority = SPEECH_PRIORITY_LOW;
    AIEntity* m_Speaker = nullptr;          // watched
    AIEntity* m_PreviousSpeaker = nullptr;  // checked live before use
    float m_Order = 1.0f;
    bool m_Subtitled = false;
    bool m_First = false;
    bool m_Last = false;
    bool m_Interrupting = false;
    LivePointer<ChatLine> m_PreviousLine;
    int32_t m_Status = STATUS_NOT_PLAYED;
    LivePointer<ChatScript> m_Script;
    float m_Delay = 0.0f;
    float m_StartTime = 0.0f;
    std::string m_SpeakerText;  // "AIEntity" as the level gave it
};
