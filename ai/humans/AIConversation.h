// AIConversation: a level object that makes a few soldiers chat. While it runs it picks a living
// soldier other than the last speaker, gives it the next line of a shuffled order of its chat
// lines (every line once per round, a new order each round), queues the line on that soldier's
// speech queue and waits for the line's length and a random pause before the next one. Scripts
// (and objectives) start and stop it; a stopped conversation goes on where it was when started
// again.
//
// The soldiers are watched and leave the list when destroyed; they, the lines, the last speaker
// and the current line are checked alive before every use.
//
// Properties: the game object's, then "Humans", "ChatLines", "Active" (false when the level
// does not give it: scripts start conversations), "DelayMin" and "DelayMax".
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/LivePointer.h"
#include "core/Watcher.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"

class AIEntity;
class SpeechLine;

class AIConversation : public GameObject, public Watcher, public Processable {
    PQ_DECLARE_CLASS(AIConversation)
public:
    AIConversation();
    ~AIConversation() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void Start() { SetActive(true); }
    void Stop() { SetActive(false); }
    // Once per frame while running: the next line when the pause after the last one is over.
    void Process() override;
    // A new order of the lines, each once.
    void ShuffleChatLines();
    void OnWatchableDestroyed(Watchable* watchable) override;

    // For scripts and tests.
    void AddHuman(AIEntity* human);
    void AddChatLine(Abstract* line);
    void SetDelays(float minimum, float maximum) {
        m_fDelayMin = minimum;
        m_fDelayMax = maximum;
    }
    std::vector<AIEntity*> GetHumans() const;
    size_t GetChatLineCount() const { return m_ChatLines.size(); }
    const std::deque<int32_t>& GetLineOrder() const { return m_LineOrder; }
    AIEntity* GetLastSpeaker() const;
    Abstract* GetCurrentLine() const;
    double GetNextLineTime() const { return m_dNextLineTime; }

private:
    struct Human {
        SerialPointer<AIEntity> entity;
        const Watchable* watched;  // compared only: its entity may be half gone when it tells
    };
    std::vector<Human> m_Humans;
    std::deque<SerialPointer<Abstract>> m_ChatLines;
    std::deque<int32_t> m_LineOrder;
    int32_t m_nNextLine = 0;
    double m_dNextLineTime = 0.0;
    SerialPointer<AIEntity> m_pLastSpeaker;
    SerialPointer<Abstract> m_pCurrentLine;
    float m_fDelayMin = 0.5f;
    float m_fDelayMax = 1.0f;
};
