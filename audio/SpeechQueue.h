// SpeechQueue: the lines one entity still has to say, highest priority first, the line it is
// saying now, and the pacing that lets the lines of a chat script follow each other (each waits
// for the one before it and for its delay) and lets a more important line interrupt a less
// important one. SpeechQueueManager keeps one queue per speaker and updates them every frame.
//
// Lines, their scripts and the speaker are objects of the level that die with it: the queue
// keeps them as LivePointers, found alive (and of their kind) before every use, checked afresh
// only after something has died. A line that went while it was being said counts as said.
//
// A line that waits (for its delay, or for a line before it that has not started) is asked again
// every frame. The queue keeps the answer instead: the game time the wait lasts to and the
// pacing and death counts it was given at (SpeechPacing). While both counts stay the same and the
// time has not passed, the answer still holds and the frame's update is one comparison.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "audio/SpeechPacing.h"
#include "core/LivePointer.h"

class Abstract;
class AudioPlayable;
class SpeechLine;
class SpeechScript;

class SpeechQueue {
public:
    struct Entry {
        Abstract* line = nullptr;  // a SpeechLine; not owned, checked live before use
        int priority = 0;
        LivePointer<SpeechLine> speech;  // the line's live form
    };

    // Null is ignored.
    void SetSpeaker(Abstract* speaker);
    Abstract* GetSpeaker() const;  // none once it went

    // Queues a line (a SpeechLine): one without a speaker is ignored. Into a queue that holds
    // lines already, a line outside a chat script is dropped while a line is being said or
    // when its priority is low; otherwise it goes before the first line of lower priority.
    void Add(Abstract* line);
    const std::deque<Entry>& GetEntries() const { return m_Entries; }
    // The line being said or waited on; none when there is none (or it went).
    Abstract* GetCurrentLine() const;
    // Nothing is left to say; a new queue is not finished until its first update.
    bool IsFinished() const { return m_Finished; }
    bool IsSpeaking() const { return m_Speaking; }
    bool IsBodiless() const { return m_Bodiless; }

    // Once per frame: a dead (or gone) speaker falls silent; a line that ended makes way for the
    // next; a waiting line of higher priority interrupts the current one; a script whose
    // resuming line was the last said finishes when the queue runs empty.
    void Update();
    // The kept answer of a waiting line still holds at game time `now`: Update would change
    // nothing.
    bool KeepsWaiting(double now) const {
        return m_WaitChanges == SpeechPacing::ChangeCount() &&
               m_WaitDeaths == ObjectRegistry::DeathCount() && !(now > m_WaitUntil);
    }
    // The session's game time; 0 without a session.
    static double GameNow();

    // The flags and priority a line is played with: positional (9, priority 2) when the speaker
    // has a body and the sound is "Positional_3D", else unplaced and lowering the other sounds
    // (0x209, priority 6).
    static constexpr uint32_t kPositionalFlags = 0x009;
    static constexpr int32_t kPositionalPriority = 2;
    static constexpr uint32_t kVoiceFlags = 0x209;
    static constexpr int32_t kVoicePriority = 6;
    // The caption of a subtitled line: the speaker's name and the text, white, for 10 s.
    static constexpr uint32_t kCaptionColour = 0xFFFFFFFF;
    static constexpr float kCaptionSeconds = 10.0f;
    static constexpr const wchar_t* kMissingText = L"Invalid String Table entry";

private:
    // Every line of the speaker goes quiet: the current one stops, the queue empties.
    void Silence();
    // The first waiting line becomes current; none when none is waiting.
    SpeechLine* TakeFirst();
    // The current line, just taken from the queue: said now, or sent back to the front to wait
    // for the line before it or for its delay.
    void StartLine(SpeechLine* line);
    // Keeps the line, the last of its script, to finish its script once the queue runs empty.
    void NoteResume(SpeechLine* line);
    // Plays the current line and shows its caption.
    void SayLine(SpeechLine* line);
    // The current line goes back to the front of the queue; no line is current.
    void SendBack(SpeechLine* line);
    void StopCurrent();
    SpeechLine* Current() const;
    bool SpeakerIsDead() const;
    // The live forms of the script and the previous line a line names (memos: a waiting line
    // asks for the same ones frame after frame).
    SpeechScript* ScriptOf(SpeechLine* line);
    SpeechLine* PreviousOf(SpeechLine* line);
    // The first line, sent back, waits until game time `until` (for ever: until a count moves).
    void KeepWait(double until);
    void ForgetWait() { m_WaitChanges = kNoWait; }
    // A line's state set as before, counted when it changes.
    static void SetState(SpeechLine* line, int32_t state);

    static constexpr uint64_t kNoWait = ~uint64_t{0};
    // The kept answer (first, beside the map's key: the only fields a waiting frame reads).
    uint64_t m_WaitChanges = kNoWait;
    uint64_t m_WaitDeaths = kNoWait;
    double m_WaitUntil = 0.0;
    std::deque<Entry> m_Entries;  // a waiting line leaves the front and comes back every frame
    LivePointer<Abstract> m_Speaker;
    LivePointer<SpeechLine> m_Current;  // the line being said or waited on
    // The scripts whose last line was said here, each finished once the queue runs empty: one per
    // script (a later last line of the same script takes its place), so that a second script's
    // last line said before the queue empties does not leave the first unfinished.
    struct Resume {
        LivePointer<SpeechScript> script;
        LivePointer<SpeechLine> line;
    };
    std::vector<Resume> m_Resumes;
    LivePointer<SpeechScript> m_ScriptMemo;
    LivePointer<SpeechLine> m_PreviousMemo;
    bool m_Speaking = false;
    bool m_Finished = false;
    bool m_Bodiless = false;
};
