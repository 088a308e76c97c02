#include "audio/SpeechQueue.h"

#include <algorithm>
#include <limits>
#include <string>

#include "audio/AudioHost.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "audio/SpeechLine.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "world/WorldObject.h"

namespace {

Abstract* Live(Abstract* object) {
    return ObjectRegistry::Instance().FindLive(object);
}

SpeechLine* LineOf(Abstract* object) {
    return dynamic_cast<SpeechLine*>(Live(object));
}

bool Sounding(AudioPlayable* playable) {
    return playable && playable->IsPlaying();
}

void SetScriptState(SpeechScript* script, int32_t state) {
    if (script) script->SetSpeechScriptState(state);
}

}  // namespace

double SpeechQueue::GameNow() {
    return GameTime::GetSessionGameTime();
}

void SpeechQueue::SetState(SpeechLine* line, int32_t state) {
    const bool changes = line->GetLineState() != state;
    line->SetLineState(state);
    if (changes) SpeechPacing::NoteChange();
}

void SpeechQueue::KeepWait(double until) {
    // Read last: what this update changed is already counted.
    m_WaitChanges = SpeechPacing::ChangeCount();
    m_WaitDeaths = ObjectRegistry::DeathCount();
    m_WaitUntil = until;
}

void SpeechQueue::SetSpeaker(Abstract* speaker) {
    ForgetWait();
    if (speaker) m_Speaker.Reset(speaker);
}

Abstract* SpeechQueue::GetSpeaker() const {
    return m_Speaker.Get();
}

Abstract* SpeechQueue::GetCurrentLine() const {
    // The kept pointer is the Abstract the line was queued as, alive whenever its line is.
    return m_Current.Get() ? static_cast<Abstract*>(const_cast<void*>(m_Current.GetRaw())) : nullptr;
}

SpeechLine* SpeechQueue::Current() const {
    return m_Current.Get();
}

SpeechScript* SpeechQueue::ScriptOf(SpeechLine* line) {
    return m_ScriptMemo.Find(line->GetLineScript());
}

SpeechLine* SpeechQueue::PreviousOf(SpeechLine* line) {
    return m_PreviousMemo.Find(line->GetPreviousSpeechLine());
}

bool SpeechQueue::SpeakerIsDead() const {
    Abstract* speaker = GetSpeaker();
    return !speaker || AudioSpeakerDead(speaker);
}

void SpeechQueue::Add(Abstract* line) {
    ForgetWait();  // a line of higher priority goes before the waiting one
    SpeechLine* speech = LineOf(line);
    if (!speech || !speech->GetLineSpeaker()) return;
    m_Finished = false;
    const int priority = speech->GetLinePriority();
    if (!m_Entries.empty() && !speech->IsScriptLine() && (GetCurrentLine() || priority == 0)) return;
    // Every line of a bodiless speaker, the first included, is said without a place: placed at a
    // speaker that has no body it could go unheard.
    if (AudioSpeakerBodiless(speech->GetLineSpeaker())) m_Bodiless = true;
    auto place = std::find_if(m_Entries.begin(), m_Entries.end(),
                              [priority](const Entry& entry) { return entry.priority < priority; });
    m_Entries.insert(place, Entry{line, priority, LivePointer<SpeechLine>(line)});
}

void SpeechQueue::StopCurrent() {
    if (SpeechLine* line = Current()) {
        if (AudioPlayable* playable = line->GetLinePlayable())
            if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(playable);
    }
    m_Speaking = false;
}

void SpeechQueue::Silence() {
    StopCurrent();
    m_Entries.clear();
    m_Current.Reset(nullptr);
    m_Finished = true;
}

SpeechLine* SpeechQueue::TakeFirst() {
    // Lines that went while they waited are passed over.
    while (!m_Entries.empty()) {
        m_Current = m_Entries.front().speech;
        m_Entries.pop_front();
        if (SpeechLine* line = m_Current.Get()) return line;
    }
    m_Current.Reset(nullptr);
    return nullptr;
}

void SpeechQueue::SendBack(SpeechLine* line) {
    if (line)
        m_Entries.push_front(Entry{static_cast<Abstract*>(const_cast<void*>(m_Current.GetRaw())),
                                   line->GetLinePriority(), m_Current});
    m_Current.Reset(nullptr);
}

void SpeechQueue::Update() {
    // 0. A waiting line whose answer still holds: nothing changes.
    if (KeepsWaiting(GameNow())) return;
    ForgetWait();
    // 1. A dead or gone speaker says nothing more.
    if (SpeakerIsDead()) {
        Silence();
        return;
    }
    SpeechLine* current = Current();
    if (!current) m_Current.Reset(nullptr);  // a line that went counts as said
    // 2. Nothing to say: a pending resume finishes its script and makes its lines ready again.
    if (m_Entries.empty() && !current) {
        // Finishing a script may queue lines again (its actions); what was pending is finished
        // all the same.
        std::vector<Resume> resumes;
        resumes.swap(m_Resumes);
        for (const Resume& resume : resumes) {
            SetScriptState(resume.script.Get(), 1);
            SpeechPacing::NoteChange();  // another queue's waiting line of the script sets it back
            SpeechScript* script = resume.script.Get();  // finishing may have ended it
            // The links come from data: the walk back stops after the script's lines.
            size_t steps = script ? script->GetSpeechLineCount() : 0;
            steps = std::max<size_t>(steps, 1);
            for (SpeechLine* line = resume.line.Get(); line && steps > 0; --steps) {
                SetState(line, 0);
                line = LineOf(line->GetPreviousSpeechLine());
            }
        }
        m_Finished = true;
        return;
    }
    // 3. No current line: the first waiting one starts.
    if (!current) {
        if (SpeechLine* taken = TakeFirst()) StartLine(taken);
        return;
    }
    // 4. A waiting line of higher priority interrupts.
    SpeechLine* first = m_Entries.empty() ? nullptr : m_Entries.front().speech.Get();
    if (first && first->GetLinePriority() > current->GetLinePriority()) {
        StopCurrent();
        SpeechLine* taken = TakeFirst();
        if (!taken) return;
        if (taken->IsScriptLine()) {
            StartLine(taken);
            if (!m_Current.GetRaw()) return;
        } else {
            SayLine(taken);
        }
        if (taken->GetLinePriority() == 2) {
            m_Entries.clear();
        } else {
            m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                           [](const Entry& entry) {
                                               SpeechLine* line = entry.speech.Get();
                                               return !line || !line->IsScriptLine();
                                           }),
                            m_Entries.end());
        }
        return;
    }
    // 5. A line whose sound ended (or never played) is done.
    if (!Sounding(current->GetLinePlayable())) {
        if (m_Entries.empty()) {
            m_Current.Reset(nullptr);
            m_Finished = true;
        } else if (SpeechLine* taken = TakeFirst()) {
            StartLine(taken);
        }
        m_Speaking = false;
    }
}

void SpeechQueue::NoteResume(SpeechLine* line) {
    const void* script = line->GetLineScript();
    auto same = std::find_if(m_Resumes.begin(), m_Resumes.end(),
                             [script](const Resume& resume) { return resume.script.GetRaw() == script; });
    Resume& resume = same != m_Resumes.end() ? *same : m_Resumes.emplace_back();
    resume.script.Reset(script);
    // The queue's own pointer: the object the line is, as the registry knows it.
    resume.line = m_Current;
}

void SpeechQueue::StartLine(SpeechLine* line) {
    if (line->IsLineInterrupting()) {
        SayLine(line);
        SetScriptState(ScriptOf(line), 0);
        return;
    }
    SpeechLine* previous = PreviousOf(line);
    // A line without a script but with a previous line is said as a plain line.
    if (!previous || !line->GetLineScript()) {
        // A script's only line is its first and its last at once: it finishes the script when
        // the queue runs empty after it, as a last line after others does (otherwise whatever
        // waits for a one-line script waits for ever).
        if (!previous && line->GetLineScript() && line->IsLineResuming()) NoteResume(line);
        SayLine(line);
        return;
    }
    switch (previous->GetLineState()) {
    case 2: {
        SetScriptState(ScriptOf(line), 0);
        if (line->GetLineDelay() != 0.0f) {
            if (line->GetLineDueTime() == 0.0f) {
                line->SetLineDueTime(static_cast<float>(GameNow() + line->GetLineDelay()));
                SpeechPacing::NoteChange();
            }
            const float due = line->GetLineDueTime();
            if (!(GameNow() > due)) {
                SetState(line, 1);
                SendBack(line);
                KeepWait(due);
                return;
            }
        }
        if (line->IsLineResuming()) NoteResume(line);
        SayLine(line);
        return;
    }
    case 1:
        // Its sound ends without telling anyone: asked again every frame.
        if (!Sounding(previous->GetLinePlayable())) SetState(previous, 2);
        SendBack(line);
        return;
    default:
        SendBack(line);
        KeepWait(std::numeric_limits<double>::infinity());  // until the line before it starts
        return;
    }
}

void SpeechQueue::SayLine(SpeechLine* line) {
    if (SpeakerIsDead()) {
        Silence();
        return;
    }
    m_Speaking = true;
    SetState(line, 1);
    Abstract* speaker = GetSpeaker();
    if (AudioPlayable* playable = line->GetLinePlayable()) {
        ResourceSound* sound = playable->GetResource();
        const bool placed = !m_Bodiless && sound && sound->IsPositional3D();
        AudioPlayableManager::Instance().Play(playable, placed ? kPositionalFlags : kVoiceFlags,
                                              dynamic_cast<WorldObject*>(speaker),
                                              placed ? kPositionalPriority : kVoicePriority);
    }
    if (line->IsLineSubtitled()) {
        const wchar_t* text = line->GetLineText();
        const std::wstring caption = AudioSpeakerName(speaker) + (text ? std::wstring(text) : kMissingText);
        if (AudioSubtitlesSetting() != 0) AudioAddSubtitle(caption, kCaptionColour, kCaptionSeconds);
        AudioShowCaption(caption, kCaptionColour, kCaptionSeconds);
    }
    m_Finished = false;
}
