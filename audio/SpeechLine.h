// What the speech types and the speech queues need of a line of speech and of the soldier who
// says it. The lines (ChatLine) and the soldiers (AIHuman) live in layers above audio and
// implement these.
#pragma once

#include <cstdint>

#include "audio/HumanSpeechSet.h"

class Abstract;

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
