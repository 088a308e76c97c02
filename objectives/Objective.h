// Objective: one task of a level, defined by level data. It passes through phases: a Preamble
// of actions that introduce it, a Main phase in which its sub-objectives must be completed
// (optionally against a countdown), and an ending phase (Success, PartialFail or TotalFail),
// each with its own list of actions that run one after another. The objective manager
// triggers the objective when it becomes current and processes it once per frame until it
// ends. The objective owns none of its actions, sub-objectives or chat script: they are level
// objects of their own and are checked alive before every use.
//
// A timed objective counts its Main phase down on the HUD's objective timer; when the time runs
// out it enters its "FailState" phase, unless its last sub-objective finishes in that frame.
// A total failure never ends for the manager: once its actions are done it marks the mission
// failed and opens the mission-end screen (the level-attack score screen in level attack).
#pragma once

#include <array>
#include <cstddef>
#include <list>
#include <vector>

#include "core/LivePointer.h"
#include "game/objects/GameObject.h"
#include "objectives/ObjectiveStates.h"
#include "resources/ResourceStringTable.h"

class ChatScriptAccess;
class ObjectiveAction;
class PQVariableSet;
class SubObjective;

class Objective : public GameObject {
    PQ_DECLARE_CLASS(Objective)
public:
    // The action lists, one per phase that has one.
    enum eActionList : int {
        LIST_PREAMBLE = 0,
        LIST_SUCCESS,
        LIST_PARTIALFAIL,
        LIST_TOTALFAIL,
        LIST_COUNT
    };

    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_Objective";
    static constexpr double kDefaultTimeToComplete = 10.0;

    // Registers with the objective manager, takes the next counter value as its Number and
    // lies in the Preamble until it is triggered.
    Objective();
    ~Objective() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Enters the current phase again and processes it once.
    virtual void Trigger();
    // The current phase's step: true while the objective runs, false once it has ended.
    virtual bool Process();

    // Makes the phase current and enters it; none is ignored.
    void SetState(ObjectiveState* state);
    ObjectiveState* GetState() const { return m_State; }
    // The phase of an eObjectiveState value (1 to 6); none for any other value.
    static ObjectiveState* StateForEndState(int endState);

    // ---- Phase steps (the phases call these) -------------------------------------------------
    void InitPreamble();
    bool ProcessPreamble();
    void InitMain();
    bool ProcessMain();
    void InitSuccess();
    bool ProcessSuccess();
    void InitPartialFail();
    bool ProcessPartialFail();
    void InitTotalFail();
    bool ProcessTotalFail();

    // ---- Properties --------------------------------------------------------------------------
    float GetNumber() const { return m_Number; }
    void SetNumber(float number) { m_Number = number; }
    float GetNextObjective() const { return m_NextObjective; }
    void SetNextObjective(float number) { m_NextObjective = number; }
    bool IsDesignerPhase() const { return m_DesignerPhase; }
    void SetDesignerPhase(bool designer) { m_DesignerPhase = designer; }
    bool IsTimed() const { return m_Timed; }
    void SetTimed(bool timed) { m_Timed = timed; }
    double GetTimeToComplete() const { return m_TimeToComplete; }
    void SetTimeToComplete(double seconds) { m_TimeToComplete = seconds; }
    double GetTimeLeft() const { return m_TimeLeft; }
    eObjectiveState GetFailState() const { return m_FailState; }
    void SetFailState(eObjectiveState state) { m_FailState = state; }
    bool HasMainStarted() const { return m_MainStarted; }
    const ResourcePtr<ResourceStringTable>& GetDescription() const { return m_Description; }

    // The spoken objective while it is alive and a chat script; none otherwise.
    ChatScriptAccess* GetSpokenObjective() const;
    Abstract* GetSpokenObjectiveObject() const;
    void SetSpokenObjective(Abstract* script);  // kept only when it is a chat script

    // The live actions of a list, in running order.
    std::vector<ObjectiveAction*> GetActions(eActionList list) const;
    // Replaces a list (for code that builds objectives itself); sorted by Order.
    void SetActions(eActionList list, const std::vector<ObjectiveAction*>& actions);
    // Index of the running action in the current phase's list; the list's size when none runs.
    size_t GetActionPosition() const { return m_ActionPosition; }
    // The live sub-objectives, in list order.
    std::vector<SubObjective*> GetSubObjectives() const;
    // Replaces the list (for code that builds objectives itself).
    void SetSubObjectives(const std::vector<SubObjective*>& subObjectives) { m_SubObjectives = subObjectives; }

    // The counter that numbers objectives without a "Number"; it is never reset.
    static float PeekNumberCounter() { return s_NumberCounter; }

private:
    // The list a phase runs; LIST_COUNT for Main and Complete.
    static eActionList ListOfState(int stateId);
    // Running a list: Init sets the position to the first action and triggers it; each Process
    // step answers true while an action is still running and false at the end of the list.
    void StartList(eActionList list);
    bool RunList(eActionList list);
    void ReadQuickSave(PQVariableSet& set);
    void WriteQuickSave(PQVariableSet& set);

    bool m_DesignerPhase = false;
    bool m_Timed = false;
    double m_TimeToComplete = kDefaultTimeToComplete;
    double m_TimeLeft = 0.0;
    eObjectiveState m_FailState = OBJECTIVESTATE_TOTALFAILURE;
    float m_Number = 0.0f;
    float m_NextObjective = -1.0f;
    double m_TimeToRepeat = 0.0;
    bool m_RepeatInRadius = false;
    float m_RepeatRadius = 0.0f;
    Abstract* m_SpokenObjective = nullptr;  // not owned; checked live before use
    ResourcePtr<ResourceStringTable> m_Description;
    unsigned m_RegisteredWith = 0;  // the manager (by its serial) that holds the registration
    std::list<Objective*>::iterator m_RegistrationPosition{};
    std::vector<SubObjective*> m_SubObjectives;  // not owned
    // The live checks of the sub-objectives run every frame: each entry's answer holds until
    // some object dies (an entry whose pointer changed is checked afresh).
    std::vector<LivePointer<SubObjective>> m_LiveSubObjectives;
    ObjectiveState* m_State;
    std::array<std::vector<ObjectiveAction*>, LIST_COUNT> m_Actions;  // not owned
    size_t m_ActionPosition = 0;
    // Counts the starts of lists: an action that sends the objective into another phase while
    // it runs leaves the new phase's list alone.
    unsigned m_ListStarts = 0;
    bool m_MainStarted = false;

    static float s_NumberCounter;
};
