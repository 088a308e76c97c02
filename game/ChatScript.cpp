/*
 * Keeps a conversation as a sorted list of lines it does not own and feeds them to their speakers'
 * queues. ReadVariables builds the list; Start trims it, links the lines into a chain and queues
 * them. The queues report back through SetSpeechScriptState, which runs the actions once the
 * script becomes finished. Lines and actions can be destroyed while they are listed here, so
 * stored pointers go through the registry before they are used.
 */
#include "game/ChatScript.h"

#include <algorithm>

#include "ai/AIAction.h"
#include "ai/AIEntity.h"
#include "audio/AudioPlayable.h"
#include "audio/SpeechQueueManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableList.h"
#include "game/ChatLine.h"

PQ_REGISTER_BUILDER(ChatScript);

namespace {

using ReferenceList = PQVariableListTemplate<PQVariableAbstractRef>;

const char* const kLines = "Lines";
const char* const kActions = "Actions";
// A line whose estimated length is unknown counts this long.
const float kUnknownLineSeconds = 10.0f;

template <class T>
T* ChatScriptLive(T* object) {
    return ObjectRegistry::Instance().FindLiveAs<T>(object);
}

}  // namespace

ChatScript::ChatScript() {
    GetWorldBox().Set({-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f});
}

ChatScript::~ChatScript() {
    m_Lines.clear();
    m_Actions.clear();
}

void ChatScript::DeclareVariables() {
    WorldObject::DeclareVariables();
    GetVariableSet()->Add(new ReferenceList(kLines));
    GetVariableSet()->Add(new ReferenceList(kActions));
}

// The sort is stable, so lines of equal order keep the sequence of the list, as when all have the
// default 1. A line that has gone counts as 0: orders 2, gone, 1 become gone, 1, 2.
void ChatScript::SortLines() {
    std::stable_sort(m_Lines.begin(), m_Lines.end(), [](ChatLine* a, ChatLine* b) {
        ChatLine* liveA = ChatScriptLive(a);
        ChatLine* liveB = ChatScriptLive(b);
        const float orderA = liveA ? liveA->GetOrder() : 0.0f;
        const float orderB = liveB ? liveB->GetOrder() : 0.0f;
        return orderA < orderB;
    });
}

// A line that has gone is written as "NULL" and not skipped, so the entries still match m_Lines
// one for one.
void ChatScript::RewriteLineNames() {
    auto* lines = GetVariableSet()->FindAs<ReferenceList>(kLines);
    if (!lines) return;
    lines->Clear();
    for (ChatLine* line : m_Lines) {
        ChatLine* live = ChatScriptLive(line);
        lines->Append(live ? live->GetName() : std::string("NULL"), false);
    }
}

void ChatScript::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    set->Store();
    m_Lines.clear();
    // A line named twice would be queued twice and follow itself: it is kept once.
    if (auto* lines = set->FindAs<ReferenceList>(kLines))
        for (const PQVariableAbstractRef& entry : lines->GetElements())
            if (auto* line = entry.GetTargetAs<ChatLine>();
                line && std::find(m_Lines.begin(), m_Lines.end(), line) == m_Lines.end())
                m_Lines.push_back(line);
    // The variable is rewritten after the sort, so it shows the list as kept: A (order 2), B
    // (order 1), A again becomes B, A.
    SortLines();
    RewriteLineNames();
    // Unlike lines, actions are neither sorted nor checked for repeats: one named twice runs
    // twice.
    m_Actions.clear();
    if (auto* actions = set->FindAs<ReferenceList>(kActions))
        for (const PQVariableAbstractRef& entry : actions->GetElements())
            if (auto* action = entry.GetTargetAs<AIAction>()) m_Actions.push_back(action);
}

// Sorted again because SetOrder may have been called since the read. Actions that have gone are
// left out of the list.
void ChatScript::WriteVariables() {
    SortLines();
    RewriteLineNames();
    if (auto* actions = GetVariableSet()->FindAs<ReferenceList>(kActions)) {
        actions->Clear();
        for (AIAction* action : m_Actions)
            if (AIAction* live = ChatScriptLive(action)) actions->Append(live->GetName(), false);
    }
    WorldObject::WriteVariables();
    GetVariableSet()->Fetch();
}

// Preparing comes first, since queueing relies on the trimmed list and its links. If no line
// survives, nothing is queued and the state stays as it was.
void ChatScript::Start() {
    PrepareLines();
    QueueLines();
}

void ChatScript::PrepareLines() {
    std::vector<ChatLine*> kept;
    for (ChatLine* line : m_Lines) {
        ChatLine* live = ChatScriptLive(line);
        if (!live) continue;
        // A line without a speaker is dropped as well. The test relies on the order of the modes:
        // AIMODE_DEAD and whatever ranks above it are refused.
        AIEntity* speaker = ChatScriptLive(live->GetSpeaker());
        if (speaker && speaker->GetMode() < AIMODE_DEAD) kept.push_back(live);
    }
    m_Lines = kept;  // the dropped lines leave the script for good
    if (m_Lines.empty()) return;
    ChatLine* previous = nullptr;
    // Renumbering closes the gaps left by dropped lines: orders 1, 2.5 and 7 without the middle
    // one become 1 and 2. The last flag is cleared on each line because an earlier start may have
    // set it on one that no longer ends the script.
    for (ChatLine* line : m_Lines) {
        line->SetScript(this);
        line->SetFirst(previous == nullptr);
        line->SetLast(false);
        line->SetPreviousLine(previous);
        line->SetPreviousSpeaker(previous ? previous->GetSpeaker() : nullptr);
        line->SetOrder(previous ? previous->GetOrder() + 1.0f : 1.0f);
        previous = line;
    }
    m_Lines.back()->SetLast(true);
}

// Can be called without PrepareLines, so it checks line and speaker again. Lines go to different
// queues, and their previous-line links carry the order across them.
void ChatScript::QueueLines() {
    for (ChatLine* line : m_Lines) {
        ChatLine* live = ChatScriptLive(line);
        if (!live || !live->GetSpeaker()) continue;
        if (SpeechQueue* queue = SpeechQueueManager::Instance().GetQueue(live->GetSpeaker()))
            queue->Add(live);
    }
}

// The change is detected before SetState overwrites the old state, so reporting finished twice
// runs the actions once. The state is set before they run, so an action that asks already finds
// the script finished.
void ChatScript::SetSpeechScriptState(int32_t state) {
    const bool finishing = state == STATE_FINISHED && m_State != STATE_FINISHED;
    SetState(state);
    if (finishing) RunActions();
}

void ChatScript::RunActions() {
    // Copied: an action may change the script.
    const std::vector<AIAction*> actions = m_Actions;
    // Looked up just before its turn, as an earlier action may have destroyed it.
    for (AIAction* action : actions)
        if (AIAction* live = ChatScriptLive(action)) live->Run(nullptr);
}

// A missing playable is treated like a negative length: lines of 3.5 seconds, unknown and 2
// seconds give 15.5. The delays before the lines are not counted.
float ChatScript::GetEstimatedDuration() const {
    float seconds = 0.0f;
    for (ChatLine* line : GetLines()) {
        AudioPlayable* playable = line->GetPlayable();
        const float length = playable ? playable->GetDurationSeconds() : -1.0f;
        seconds += length < 0.0f ? kUnknownLineSeconds : length;
    }
    return seconds;
}

// Returns a new list, which can be shorter than GetSpeechLineCount, since that counts lines that
// have gone too.
std::vector<ChatLine*> ChatScript::GetLines() const {
    std::vector<ChatLine*> lines;
    for (ChatLine* line : m_Lines)
        if (ChatLine* live = ChatScriptLive(line)) lines.push_back(live);
    return lines;
}
