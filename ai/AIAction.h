// AIAction: one step of a level script, run by triggers, objectives, chat scripts and other
// actions. Every run goes through Run, which applies the action's chance and delay: at once, or
// later through a queued EventAIAction, the action's Execute does its work. An action whose
// target is missing, gone or of the wrong kind does nothing and stays usable.
//
// Properties: "Percent_Chance" (0 to 100, default 100), "Delay_Min" and "Delay_Max" (seconds of
// game time, default 0). A property the level text does not name keeps its default.
#pragma once

#include <cstdint>
#include <string>

#include "game/objects/Event.h"
#include "game/objects/GameObject.h"

class AIAction : public GameObject {
    PQ_DECLARE_CLASS(AIAction)
public:
    AIAction();  // storage class 1
    ~AIAction() override = default;

    void DeclareVariables() override;
    // Stores the delays and reads the chance, clamped into 0..100.
    void ReadVariables() override;
    void WriteVariables() override;

    // The run rule. With a delay (either one above 0) an event is queued at the session's game
    // time plus Delay_Min, plus a draw of the span up to Delay_Max when that is larger; the chance
    // is rolled when it fires. Without one the chance is rolled now (no draw at 100) and Execute
    // runs at once. The triggerer may be null. The common run, at once and sure, is made here;
    // lists run thousands of them.
    void Run(Abstract* triggerer) {
        ++m_Runs;
        if (m_DelayMin > 0.0 || m_DelayMax > 0.0 || m_PercentChance < 100)
            RunByRule(triggerer);
        else
            Execute(triggerer);
    }
    // The action's effect, without chance or delay; the base does nothing.
    virtual void Execute(Abstract* triggerer);

    // A chance roll: one draw of the game's generator, 0 to 99.
    static int32_t RollChance();

    int32_t GetPercentChance() const { return m_PercentChance; }
    void SetPercentChance(int32_t percent);  // clamped into 0..100
    double GetDelayMin() const { return m_DelayMin; }
    double GetDelayMax() const { return m_DelayMax; }
    void SetDelays(double minimum, double maximum) {
        m_DelayMin = minimum;
        m_DelayMax = maximum;
    }
    // How many times Run was asked, whatever its chance and delay made of it.
    unsigned GetRunCount() const { return m_Runs; }

private:
    // The delayed path, or the immediate one with its chance roll.
    void RunByRule(Abstract* triggerer);

    int32_t m_PercentChance = 100;
    double m_DelayMin = 0.0;
    double m_DelayMax = 0.0;
    unsigned m_Runs = 0;
};

// The delayed run of an action: at its fire time it rolls the action's chance as it is then,
// and runs the action's Execute with the kept triggerer. Kept in saved states ("ActionRef",
// "TriggererRef" after "EventTime").
class EventAIAction : public Event {
    PQ_DECLARE_CLASS(EventAIAction)
public:
    // For loading: not scheduled, nothing held; ReadVariables fills and schedules it.
    EventAIAction() = default;
    // Scheduled at once at that time.
    EventAIAction(AIAction* action, Abstract* triggerer, double fireTime);
    ~EventAIAction() override = default;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // One chance roll, always; then Execute on the action when it still lives (a triggerer
    // that is gone is passed as none).
    void Execute() override;

    AIAction* GetAction() const;  // none when gone
    Abstract* GetTriggerer() const;

private:
    AIAction* m_Action = nullptr;     // checked live before use
    Abstract* m_Triggerer = nullptr;  // checked live before use
};
