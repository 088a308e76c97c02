// ChatScript: a scripted conversation placed in a level: its lines in order, spoken through the
// speakers' speech queues, and the actions that run when it has finished. Level scripts and
// objectives start it; objectives wait for its state to become finished.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/SpeechLine.h"
#include "audio/SpeechPacing.h"
#include "objectives/ChatScriptAccess.h"
#include "world/WorldObject.h"

class AIAction;
class ChatLine;

class ChatScript : public WorldObject, public SpeechScript, public ChatScriptAccess {
    PQ_DECLARE_CLASS(ChatScript)
public:
    enum eState : int32_t { STATE_NOT_FINISHED = 0, STATE_FINISHED = 1 };

    ChatScript();
    ~ChatScript() override;  // the lines and actions are not its own

    // "Lines" and "Actions", lists of object references.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Prepares the lines and hands them to the speakers' queues.
    void Start() override;
    // The last line has been spoken; queueing a line of the script again clears it.
    bool IsFinished() const override { return m_State == STATE_FINISHED; }
    float GetTotalDuration() const override { return GetEstimatedDuration(); }
    // Drops for good the lines whose speaker is gone or dead, then numbers the rest 1, 2, 3...
    // and links each to the one before it.
    void PrepareLines();
    void QueueLines();
    // Every action, in order, with no triggerer.
    void RunActions();

    int32_t GetState() const { return m_State; }
    // A waiting line of the script sets it back to not finished: every change is counted.
    void SetState(int32_t state) {
        if (state != m_State) SpeechPacing::NoteChange();
        m_State = state;
    }
    // As the speech queues see the script: finishing (1, from another state) runs the actions.
    void SetSpeechScriptState(int32_t state) override;
    size_t GetSpeechLineCount() const override { return m_Lines.size(); }
    // The sum of the lines' lengths; 10 seconds for a line of unknown length.
    float GetEstimatedDuration() const;

    // The lines still alive, in order.
    std::vector<ChatLine*> GetLines() const;
    size_t GetActionCount() const { return m_Actions.size(); }

private:
    void SortLines();
    void RewriteLineNames();

    std::vector<ChatLine*> m_Lines;  // not owned; checked live before use
    int32_t m_State = STATE_NOT_FINISHED;
    std::vector<AIAction*> m_Actions;  // not owned; checked live before use
};
