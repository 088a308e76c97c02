// What the speech types and the speech queues need of a line of speech and of the soldier who
// says it. The lines (ChatLine) and the soldiers (AIHuman) live in layers above audio and
// implement these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/HumanSpeechSet.h"

class Abstract;
class AudioPlayable;

// A chat script as the speech queues see it.
class SpeechScript {
public:
    // 0 running, 1 finished: finishing runs the script's end actions.
    virtual void SetSpeechScriptState(int32_t state) = 0;
    // How many lines the script holds; bounds every walk along its previous-line links.
    virtual size_t GetSpeechLineCount() const = 0;

protected:
    ~SpeechScript() = default;
};

class SpeechLine {
public:
    // The entity saying the line; none when it has none (or it went).
    virtual Abstract* GetLineSpeaker() const = 0;
    // Gives the line a speaker (an AI entity; anything else leaves it without one).
    virtual void SetLineSpeaker(Abstract* speaker) = 0;
    // eSpeechPriority: 0 low, 1 medium, 2 high.
    virtual int32_t GetLinePriority() const = 0;
    // True for a line of a chat script, which always queues behind the lines before it.
    virtual bool IsScriptLine() const = 0;

    // ---- What the speech queue reads and writes (a line that is no more than a speaker's
    // words answers the defaults: no sound, no text, no script) ---------------------------------
    // The line's playable, made by its sound; none without one (or once it went).
    virtual AudioPlayable* GetLinePlayable() const { return nullptr; }
    virtual float GetLineDelay() const { return 0.0f; }
    virtual bool IsLineSubtitled() const { return false; }
    // The line's text from its string table; null when the table gives none.
    virtual const wchar_t* GetLineText() const { return nullptr; }
    // The chat script that started the line (a SpeechScript); none outside a script.
    virtual Abstract* GetLineScript() const { return nullptr; }
    // The line of the script said before this one (a SpeechLine); none for the first.
    virtual Abstract* GetPreviousSpeechLine() const { return nullptr; }
    // 0 not started, 1 started or waiting, 2 finished.
    virtual int32_t GetLineState() const { return 0; }
    virtual void SetLineState(int32_t) {}
    // Session game time at which a delayed line may be said; 0 until worked out.
    virtual float GetLineDueTime() const { return 0.0f; }
    virtual void SetLineDueTime(float) {}
    // Said at once, without waiting for the lines before it.
    virtual bool IsLineInterrupting() const { return false; }
    // When the queue runs empty after this line, its script is resumed (finished, its lines
    // ready to be said again).
    virtual bool IsLineResuming() const { return false; }

protected:
    ~SpeechLine() = default;
};

// A human soldier as a speaker: its kind picks its own character line in a speech bank.
class HumanSpeaker {
public:
    virtual eAIHumanType GetSpeakerHumanType() const = 0;

protected:
    ~HumanSpeaker() = default;
};
