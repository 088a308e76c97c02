/*
 * Drives one level task through its phases. Trigger enters the current phase and processes it
 * once, and later Process calls forward to the phase singletons, which call back into the Init and
 * Process steps of the objective they are given. A phase with actions is run by StartList and
 * RunList, which share m_ActionPosition and m_ListStarts, while Main runs the sub-objectives and
 * the countdown. SetState is where a running objective changes phase, and it enters the new one at
 * once. Reading and writing variables carries the same state to and from level data and quick
 * saves, where the lists must be read before the saved position is.
 */
#include "objectives/Objective.h"

#include "ai/RegisterManager.h"
#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/GameMode.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "objectives/ChatScriptAccess.h"
#include "objectives/ObjectiveAction.h"
#include "objectives/ObjectiveHooks.h"
#include "objectives/ObjectiveManager.h"
#include "objectives/SubObjective.h"
#include "ui/UIManager.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(Objective, 1);

float Objective::s_NumberCounter = 0.0f;

namespace {

// DeclareVariables creates the variables under these names, and the read and write methods look
// them up again by the same names. A lookup that finds nothing is skipped silently, so a changed
// name loses the value without any error.
const char* const kNumber = "Number";
const char* const kDesignerPhase = "Designer Phase";
const char* const kTimingInfo = "TimingInfo";
const char* const kTimed = "Timed";
const char* const kTimeToComplete = "TimeToComplete";
const char* const kObjectiveFailState = "FailState";
const char* const kRepeatInfo = "ObjectiveRepeatInfo";
const char* const kTimeToRepeat = "TimeToRepeat";
const char* const kRepeatInRadius = "RepeatInRadius";
const char* const kRepeatRadius = "RepeatRadius";
const char* const kDescription = "Description";
const char* const kSpokenObjective = "SpokenObjective";
const char* const kNextObjective = "NextObjective";
const char* const kObjectiveActions = "Actions";
const char* const kSubObjectives = "SubObjectives";
const char* const kState = "m_pState";
const char* const kObjectiveTimeLeft = "m_TimeLeft";
const char* const kActionIndex = "m_itrOA";
const char* const kMainStarted = "m_bTriggered";

// The groups of the four action lists, in list order.
const char* const kListGroups[Objective::LIST_COUNT] = {"Preamble", "Success", "PartialFail",
                                                        "TotalFail"};

// The lists hold plain pointers to objects the objective doesn't own, so an entry may dangle. It
// goes through the registry first and is used only if the answer isn't null.
ObjectiveAction* ObjectiveLiveAction(ObjectiveAction* action) {
    return ObjectRegistry::Instance().FindLiveAs<ObjectiveAction>(action);
}

// True for both directions of a quick save. WriteVariables then leaves the order of the action
// lists alone.
bool ObjectiveQuickSaveInProgress() {
    const int phase = ObjectRegistry::Instance().GetPhase();
    return phase == PHASE_QUICKSAVE_WRITE || phase == PHASE_QUICKSAVE_READ;
}


SubObjective* LiveSubObjective(SubObjective* subObjective) {
    return ObjectRegistry::Instance().FindLiveAs<SubObjective>(subObjective);
}

double ObjectiveFrameStep() {
    return GameTime::GetSessionStep();
}

}  // namespace

// ---- Phases ------------------------------------------------------------------------------------

ObjectiveState_Preamble* ObjectiveState_Preamble::Instance() {
    // One instance serves all objectives. That works because the phase is handed the objective on
    // each call and the phase methods here store nothing of their own, so m_State can be a plain
    // pointer that nobody deletes.
    static ObjectiveState_Preamble instance;
    return &instance;
}
bool ObjectiveState_Preamble::Process(Objective& objective) {
    return objective.ProcessPreamble();
}
void ObjectiveState_Preamble::Enter(Objective& objective) {
    objective.InitPreamble();
}

ObjectiveState_Main* ObjectiveState_Main::Instance() {
    static ObjectiveState_Main instance;
    return &instance;
}
bool ObjectiveState_Main::Process(Objective& objective) {
    return objective.ProcessMain();
}
void ObjectiveState_Main::Enter(Objective& objective) {
    objective.InitMain();
}

ObjectiveState_Success* ObjectiveState_Success::Instance() {
    static ObjectiveState_Success instance;
    return &instance;
}
bool ObjectiveState_Success::Process(Objective& objective) {
    return objective.ProcessSuccess();
}
void ObjectiveState_Success::Enter(Objective& objective) {
    objective.InitSuccess();
}

ObjectiveState_PartialFail* ObjectiveState_PartialFail::Instance() {
    static ObjectiveState_PartialFail instance;
    return &instance;
}
bool ObjectiveState_PartialFail::Process(Objective& objective) {
    return objective.ProcessPartialFail();
}
void ObjectiveState_PartialFail::Enter(Objective& objective) {
    objective.InitPartialFail();
}

ObjectiveState_TotalFail* ObjectiveState_TotalFail::Instance() {
    static ObjectiveState_TotalFail instance;
    return &instance;
}
bool ObjectiveState_TotalFail::Process(Objective& objective) {
    return objective.ProcessTotalFail();
}
void ObjectiveState_TotalFail::Enter(Objective& objective) {
    objective.InitTotalFail();
}

// In this code the phase is reached only through StateForEndState, by a FailState or a saved
// phase. It has no action list.
ObjectiveState_Complete* ObjectiveState_Complete::Instance() {
    static ObjectiveState_Complete instance;
    return &instance;
}

// ---- Objective ---------------------------------------------------------------------------------

Objective::Objective() : m_State(ObjectiveState_Preamble::Instance()) {
    SetStorageClass(STORAGE_INSTANCE);
    ObjectiveManager& manager = ObjectiveManager::Instance();
    // The returned iterator is kept so that the destructor can unregister without searching. It is
    // meaningful only together with the serial stored next.
    m_RegistrationPosition = manager.RegisterObjective(this);
    m_RegisteredWith = manager.GetSerial();
    // The value is taken before the counter moves on, so the first objective built gets 0 and the
    // second 1. The member is bound to the "Number" variable, through which level data can replace
    // it.
    m_Number = s_NumberCounter;
    s_NumberCounter += 1.0f;
}

// The stored iterator belongs to the list of one particular manager. Comparing serials keeps it
// from being used on another manager's list, and without a manager there is nothing to undo.
Objective::~Objective() {
    // The manager that took the registration may have gone (and another come) meanwhile.
    if (ObjectiveManager* manager = ObjectiveManager::FindInstance();
        manager && manager->GetSerial() == m_RegisteredWith)
        manager->UnregisterObjective(m_RegistrationPosition);
}

// Variables added with AddBoundVariableAs are tied to a member. The others, such as the enum, the
// description, the references and the lists, have no such tie, so ReadVariables and WriteVariables
// must copy them by hand. A new unbound variable needs code in both.
void Objective::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    AddBoundVariableAs<PQVariableFloat>(set, kNumber, &m_Number);
    AddBoundVariableAs<PQVariableBool>(set, kDesignerPhase, &m_DesignerPhase);

    auto* timing = new PQVariableSet(kTimingInfo);
    set->Add(timing);
    AddBoundVariableAs<PQVariableBool>(timing, kTimed, &m_Timed);
    AddBoundVariableAs<PQVariableDouble>(timing, kTimeToComplete, &m_TimeToComplete);
    timing->Add(new PQVariableEnum<eObjectiveState>(kObjectiveFailState, m_FailState));

    auto* repeat = new PQVariableSet(kRepeatInfo);
    set->Add(repeat);
    AddBoundVariableAs<PQVariableDouble>(repeat, kTimeToRepeat, &m_TimeToRepeat);
    AddBoundVariableAs<PQVariableBool>(repeat, kRepeatInRadius, &m_RepeatInRadius);
    AddBoundVariableAs<PQVariableFloat>(repeat, kRepeatRadius, &m_RepeatRadius);

    set->Add(new PQVariableStringTableEntry(kDescription));
    set->Add(new PQVariableAbstractRef(kSpokenObjective));
    AddBoundVariableAs<PQVariableFloat>(set, kNextObjective, &m_NextObjective);
    for (int list = 0; list < LIST_COUNT; ++list) {
        auto* group = new PQVariableSet(kListGroups[list]);
        set->Add(group);
        group->Add(new PQVariableListAbstractRef(kObjectiveActions));
        // The sub-objectives go straight into the main set, right after the Preamble group, and
        // not into that group. Lookups for them therefore start at the main set.
        if (list == LIST_PREAMBLE) set->Add(new PQVariableListAbstractRef(kSubObjectives));
    }

    auto* quickSave = new PQVariableSet(kQuickSaveGroup);
    set->Add(quickSave);
    quickSave->Add(new PQVariableEnum<eObjectiveState>(kState));
    quickSave->Add(new PQVariableDouble(kObjectiveTimeLeft));
    quickSave->Add(new PQVariableInt(kActionIndex));
    quickSave->Add(new PQVariableBool(kMainStarted));
    // The group stays locked outside WriteQuickSave, which opens it just long enough to store the
    // values.
    quickSave->SetLocked(kVariableValueLocked);
    // Gives the unbound variables the current member values, so the freshly declared set matches
    // the objective.
    WriteVariables();
}

void Objective::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    set->Store();

    // A value outside the range keeps the FailState the objective already has.
    // OBJECTIVESTATE_NOSTATE is let through on purpose: it later makes StateForEndState answer
    // null, and a timeout then changes no phase.
    if (auto* timing = set->FindAs<PQVariableSet>(kTimingInfo))
        if (auto* fail = timing->FindAs<PQVariableEnum<eObjectiveState>>(kObjectiveFailState);
            fail && fail->GetIndex() >= OBJECTIVESTATE_NOSTATE &&
            fail->GetIndex() <= OBJECTIVESTATE_COMPLETE)
            m_FailState = fail->Get();
    if (auto* description = set->FindAs<PQVariableStringTableEntry>(kDescription))
        m_Description.SetFromEntry(*description);

    // Each list is emptied before the lookup, so a missing group leaves an empty list and not the
    // actions of an earlier read. Outside a quick save ReadActionList also sorts the actions and
    // writes the sorted order back to the variable.
    for (int list = 0; list < LIST_COUNT; ++list) {
        m_Actions[list].clear();
        if (auto* group = set->FindAs<PQVariableSet>(kListGroups[list]))
            if (auto* actions = group->FindAs<ObjectiveReferenceList>(kObjectiveActions))
                m_Actions[list] = ObjectiveAction::ReadActionList(*actions);
    }

    if (auto* spoken = set->FindAs<PQVariableAbstractRef>(kSpokenObjective))
        SetSpokenObjective(spoken->GetTargetAs<Abstract>());

    // A name of anything but a sub-objective is left out.
    m_SubObjectives.clear();
    if (auto* subObjectives = set->FindAs<ObjectiveReferenceList>(kSubObjectives))
        for (const PQVariableAbstractRef& entry : subObjectives->GetElements())
            if (auto* target = entry.GetTargetAs<SubObjective>()) m_SubObjectives.push_back(target);

    // Places the position at the end of the Preamble, so no action counts as running until
    // StartList sets it to 0. With three actions it becomes 3. This has to come before
    // ReadQuickSave, which may replace it with the saved index.
    m_ActionPosition = m_Actions[LIST_PREAMBLE].size();
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ)
        if (auto* quickSave = set->FindAs<PQVariableSet>(kQuickSaveGroup))
            ReadQuickSave(*quickSave);
}

// Needs the action lists already read, because the saved index is checked against their size. The
// phase is assigned directly and not through SetState: entering it would start its list again from
// the first action or trigger the sub-objectives.
void Objective::ReadQuickSave(PQVariableSet& group) {
    // A saved phase that names none keeps the phase the objective has.
    if (auto* state = group.FindAs<PQVariableEnum<eObjectiveState>>(kState))
        if (ObjectiveState* saved = StateForEndState(state->GetIndex())) m_State = saved;
    if (auto* left = group.FindAs<PQVariableDouble>(kObjectiveTimeLeft)) m_TimeLeft = left->Get();
    // Depends on the phase restored just above. With three actions a saved index of 1 resumes at
    // the second action, while 3 or -1 gives 3, the end. For Main and Complete the position is
    // left as it was.
    const eActionList list = ListOfState(m_State->GetId());
    if (list != LIST_COUNT) {
        const size_t size = m_Actions[list].size();
        m_ActionPosition = size;
        // An index outside the list (or below 0) is the list's end.
        if (auto* index = group.FindAs<PQVariableInt>(kActionIndex);
            index && index->Get() >= 0 && static_cast<size_t>(index->Get()) < size)
            m_ActionPosition = static_cast<size_t>(index->Get());
    }
    // Without this flag the next entry into Main would treat the countdown as new and overwrite
    // the time left restored above.
    if (auto* started = group.FindAs<PQVariableBool>(kMainStarted)) m_MainStarted = started->Get();
}

void Objective::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    const bool quickSave = ObjectiveQuickSaveInProgress();
    for (int list = 0; list < LIST_COUNT; ++list) {
        // Sorting can move entries and drops dead ones, while m_ActionPosition is a plain index
        // into the list. A quick save therefore leaves the members in the order they run in.
        if (!quickSave) ObjectiveAction::SortByOrder(m_Actions[list]);
        if (auto* group = set->FindAs<PQVariableSet>(kListGroups[list]))
            if (auto* actions = group->FindAs<ObjectiveReferenceList>(kObjectiveActions))
                ObjectiveAction::WriteActionList(m_Actions[list], *actions);
    }
    GameObject::WriteVariables();
    set->Fetch();
    if (auto* timing = set->FindAs<PQVariableSet>(kTimingInfo))
        if (auto* fail = timing->FindAs<PQVariableEnum<eObjectiveState>>(kObjectiveFailState))
            fail->Set(m_FailState);
    // Writes the table name and the key joined by a colon, for example "Mission:Intro" for key
    // "Intro" in table "Mission". If the table isn't available the key is written alone, so it
    // isn't lost.
    if (auto* description = set->FindAs<PQVariableStringTableEntry>(kDescription)) {
        ResourceStringTable* table = m_Description.Get();
        const std::string& key = m_Description.GetKey().GetText();
        description->FromString(table ? table->GetName() + ":" + key : key, true);
    }
    if (auto* spoken = set->FindAs<PQVariableAbstractRef>(kSpokenObjective))
        spoken->Set(GetSpokenObjectiveObject(), true);
    // The list is rebuilt from the names of the live sub-objectives, so dead ones drop out of the
    // variable but stay in the member. The lock state is lifted for the rebuild and then put back
    // as it was.
    if (auto* subObjectives = set->FindAs<ObjectiveReferenceList>(kSubObjectives)) {
        const int lock = subObjectives->GetLockState();
        subObjectives->SetLockState(0);
        subObjectives->Clear();
        for (SubObjective* subObjective : GetSubObjectives()) subObjectives->Append(subObjective->GetName(), true);
        subObjectives->SetLockState(lock);
    }
    // Ordinary writes, including the one at the end of DeclareVariables, leave the quick-save
    // group untouched.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE)
        if (auto* group = set->FindAs<PQVariableSet>(kQuickSaveGroup)) WriteQuickSave(*group);
}

// Counterpart of ReadQuickSave, and both must agree on names and meaning. The group is unlocked
// first and locked again at the end, so no early return may be added between the two.
void Objective::WriteQuickSave(PQVariableSet& group) {
    group.SetLocked(0);
    if (auto* state = group.FindAs<PQVariableEnum<eObjectiveState>>(kState))
        state->SetValue(m_State->GetId());
    if (auto* left = group.FindAs<PQVariableDouble>(kObjectiveTimeLeft)) left->SetValue(m_TimeLeft);
    // Main and Complete run no list, so the position means nothing there and the variable keeps
    // its old value. ReadQuickSave ignores it for the same phases.
    if (auto* index = group.FindAs<PQVariableInt>(kActionIndex))
        if (ListOfState(m_State->GetId()) != LIST_COUNT)
            index->SetValue(static_cast<int32_t>(m_ActionPosition));
    if (auto* started = group.FindAs<PQVariableBool>(kMainStarted))
        started->SetValue(m_MainStarted);
    group.SetLocked(kVariableValueLocked);
}

// ---- Running -----------------------------------------------------------------------------------

void Objective::Trigger() {
    // The Process that follows lets a phase with nothing to do move on immediately: with an empty
    // Preamble, this one call already enters Main and triggers the sub-objectives.
    m_State->Enter(*this);
    Process();
}

bool Objective::Process() {
    return m_State->Process(*this);
}

// The phase is stored before it is entered because entering may trigger an action that calls
// SetState again. The inner call then has the last word; storing afterwards would undo it. The new
// phase is entered here but not processed.
void Objective::SetState(ObjectiveState* state) {
    if (!state) return;
    m_State = state;
    state->Enter(*this);
}

ObjectiveState* Objective::StateForEndState(int endState) {
    switch (endState) {
        case OBJECTIVESTATE_PREAMBLE:
            return ObjectiveState_Preamble::Instance();
        case OBJECTIVESTATE_MAIN:
            return ObjectiveState_Main::Instance();
        case OBJECTIVESTATE_SUCCESS:
            return ObjectiveState_Success::Instance();
        case OBJECTIVESTATE_PARTIALFAILURE:
            return ObjectiveState_PartialFail::Instance();
        case OBJECTIVESTATE_TOTALFAILURE:
            return ObjectiveState_TotalFail::Instance();
        case OBJECTIVESTATE_COMPLETE:
            return ObjectiveState_Complete::Instance();
        // Null stands for "no change" to both callers: SetState ignores it and ReadQuickSave keeps
        // the phase it has.
        default:
            return nullptr;
    }
}

// LIST_COUNT is one past the last valid index of m_Actions, so callers must test for it before
// they index with the result.
Objective::eActionList Objective::ListOfState(int stateId) {
    switch (stateId) {
        case OBJECTIVESTATE_PREAMBLE:
            return LIST_PREAMBLE;
        case OBJECTIVESTATE_SUCCESS:
            return LIST_SUCCESS;
        case OBJECTIVESTATE_PARTIALFAILURE:
            return LIST_PARTIALFAIL;
        case OBJECTIVESTATE_TOTALFAILURE:
            return LIST_TOTALFAIL;
        default:
            return LIST_COUNT;
    }
}

// The order matters. Triggering comes last because the action may switch the phase and start
// another list, and anything set after that would overwrite the new list's position.
void Objective::StartList(eActionList list) {
    ++m_ListStarts;
    m_ActionPosition = 0;
    // Position 0 already equals the size of an empty list, so the next RunList reports the end.
    if (m_Actions[list].empty()) return;
    if (ObjectiveAction* first = ObjectiveLiveAction(m_Actions[list].front())) first->Trigger();
}

// Processes at most one action per call and reports the end one call late. With actions A and B,
// the call in which A finishes moves to 1 and triggers B, the call in which B finishes moves to 2
// and still answers true, and the next one answers false.
bool Objective::RunList(eActionList list) {
    const std::vector<ObjectiveAction*>& actions = m_Actions[list];
    if (m_ActionPosition >= actions.size()) return false;
    // Remembered to notice a list started from inside the action's Process. If that happens the
    // count differs and the position is already 0 for the new list; advancing it would skip that
    // list's first action.
    const unsigned starts = m_ListStarts;
    // An action that went counts as finished: the list moves past it.
    ObjectiveAction* action = ObjectiveLiveAction(actions[m_ActionPosition]);
    if (action && action->Process()) return true;
    if (starts != m_ListStarts) return true;  // the action sent the objective into another phase
    ++m_ActionPosition;
    // The next action is triggered in the same step but gets its first Process on the next call. A
    // dead one isn't triggered, and that call moves past it.
    if (m_ActionPosition < actions.size())
        if (ObjectiveAction* next = ObjectiveLiveAction(actions[m_ActionPosition])) next->Trigger();
    return true;
}

void Objective::InitPreamble() {
    StartList(LIST_PREAMBLE);
}

bool Objective::ProcessPreamble() {
    if (RunList(LIST_PREAMBLE)) return true;
    // Main is entered before the announcement and the chat script, so the sub-objectives are
    // already triggered when those start. Main's own step first runs on the next Process.
    SetState(ObjectiveState_Main::Instance());
    // A designer phase moves on without an announcement, though its chat script still starts.
    if (!m_DesignerPhase) ObjectiveManager::Instance().AnnounceNewObjective();
    if (ChatScriptAccess* spoken = GetSpokenObjective()) spoken->Start();
    return true;
}

void Objective::InitMain() {
    // The countdown starts once: a quick load or a jump back into Main keeps the time left.
    if (!m_MainStarted) {
        if (m_Timed) {
            m_TimeLeft = m_TimeToComplete;
            HUDManager::Instance().SetObjectiveTimer(m_TimeLeft);
        }
        m_MainStarted = true;
    }
    // Runs on each entry into Main, unlike the countdown setup. The loop walks a copy of the list,
    // and each entry is checked again because triggering one sub-objective may remove another.
    for (SubObjective* subObjective : GetSubObjectives())
        if (SubObjective* live = LiveSubObjective(subObjective)) live->Trigger();
}

bool Objective::ProcessMain() {
    // The HUD is asked for only when there is something to tell it: most frames of an untimed
    // objective have none.
    if (m_Timed) {
        HUDManager& hud = HUDManager::Instance();
        // The time left may drop below zero: 0.01 seconds left and a step of 0.016 give -0.006,
        // which counts as run out. The HUD is given that value as it stands.
        m_TimeLeft -= ObjectiveFrameStep();
        hud.SetObjectiveTimer(m_TimeLeft);
        // Running out doesn't end the step. The sub-objectives below are still processed, which
        // gives the last one its chance to finish in this very frame.
        if (m_TimeLeft <= 0.0) {
            // "No state" names no phase: the objective stays in Main.
            SetState(StateForEndState(m_FailState));
            hud.ShowObjectiveTimer(false);
        }
    }
    // Every sub-objective runs every frame, also those that finished.
    bool running = false;
    // The cached checks are matched to the sub-objectives by index, so both vectors must have the
    // same length before the loop.
    if (m_LiveSubObjectives.size() != m_SubObjectives.size()) m_LiveSubObjectives.resize(m_SubObjectives.size());
    for (size_t i = 0; i < m_SubObjectives.size(); ++i) {
        SubObjective* live = m_LiveSubObjectives[i].Find(m_SubObjectives[i]);
        // Process is called before the flag is touched; folding both into a short-circuit "or"
        // would stop the later sub-objectives after the first running one. A dead one counts as
        // finished, and with no sub-objectives at all Main succeeds on its first step.
        if (live && live->Process()) running = true;
    }
    if (running) return true;
    // None runs: Success replaces whatever phase the countdown entered in this frame.
    SetState(ObjectiveState_Success::Instance());
    HUDManager::Instance().ShowObjectiveTimer(false);
    // Checked alive once more, since entering Success has just triggered its first action and that
    // may have removed a sub-objective.
    for (SubObjective* subObjective : m_SubObjectives)
        if (SubObjective* live = LiveSubObjective(subObjective)) live->ReleaseMarker();
    return true;
}

void Objective::InitSuccess() {
    StartList(LIST_SUCCESS);
}

// Answers false once the list is through, which is how the caller learns that the objective has
// ended. An empty list gives false on the first call.
bool Objective::ProcessSuccess() {
    return RunList(LIST_SUCCESS);
}

void Objective::InitPartialFail() {
    StartList(LIST_PARTIALFAIL);
}

bool Objective::ProcessPartialFail() {
    return RunList(LIST_PARTIALFAIL);
}

void Objective::InitTotalFail() {
    StartList(LIST_TOTALFAIL);
}

bool Objective::ProcessTotalFail() {
    // A total failure never ends for the manager.
    if (RunList(LIST_TOTALFAIL)) return true;
    // The screen is asked for until the interface has opened it.
    if (const UIManager* ui = UIManager::FindInstance(); ui && ui->IsVisible()) return true;
    // Reached on each step until the interface is visible, so whatever is done here must bear
    // repeating. The outcome flags are set before the screen is asked for. Other game modes set no
    // flags and open no screen, yet the objective still answers that it runs.
    switch (GetGameMode()) {
        case GAMEMODE_CAMPAIGN:
            RegisterManager::Instance()->SetCampaignWon(false);
            RegisterManager::Instance()->SetFailed(true);
            UIManager::Instance().ShowScreen(UIManager::kMissionEndScreen);
            break;
        case GAMEMODE_LEVELATTACK:
            RegisterManager::Instance()->SetModeWon(false);
            RegisterManager::Instance()->SetFailed(true);
            UIManager::Instance().ShowScreen(UIManager::kLevelAttackScoreScreen);
            break;
        default:
            break;
    }
    return true;
}

// ---- Access ------------------------------------------------------------------------------------

ChatScriptAccess* Objective::GetSpokenObjective() const {
    return ObjectRegistry::Instance().FindLiveAs<ChatScriptAccess>(m_SpokenObjective);
}

// Gives the same script as an Abstract, the form the reference variable takes in WriteVariables.
// It is null whenever GetSpokenObjective is.
Abstract* Objective::GetSpokenObjectiveObject() const {
    return GetSpokenObjective() ? ObjectRegistry::Instance().FindLive(m_SpokenObjective) : nullptr;
}

// An object that isn't a live chat script clears the stored pointer; the earlier script isn't
// kept.
void Objective::SetSpokenObjective(Abstract* script) {
    m_SpokenObjective =
        ObjectRegistry::Instance().FindLiveAs<ChatScriptAccess>(script) ? script : nullptr;
}

// Dead entries are left out of the result but stay in the member, so indexes into the two may
// differ: three entries with the second dead give a result of two.
std::vector<SubObjective*> Objective::GetSubObjectives() const {
    std::vector<SubObjective*> live;
    for (SubObjective* subObjective : m_SubObjectives)
        if (SubObjective* found = LiveSubObjective(subObjective)) live.push_back(found);
    return live;
}

std::vector<ObjectiveAction*> Objective::GetActions(eActionList list) const {
    std::vector<ObjectiveAction*> live;
    if (list < 0 || list >= LIST_COUNT) return live;
    for (ObjectiveAction* action : m_Actions[list])
        if (ObjectiveAction* found = ObjectiveLiveAction(action)) live.push_back(found);
    return live;
}

void Objective::SetActions(eActionList list, const std::vector<ObjectiveAction*>& actions) {
    if (list < 0 || list >= LIST_COUNT) return;
    m_Actions[list] = actions;
    ObjectiveAction::SortByOrder(m_Actions[list]);
    // Taken after sorting, which may have shortened the list. Replacing the list of the current
    // phase stops it: with four new actions the position becomes 4, and none runs until the phase
    // is entered again. Main and Complete never match here.
    if (ListOfState(m_State->GetId()) == list) m_ActionPosition = m_Actions[list].size();
}
