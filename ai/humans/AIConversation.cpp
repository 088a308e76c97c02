/*
 * Runs a chat as a timer polled by Process: while the next line's time lies ahead nothing happens,
 * and after it one speaker and one line are chosen and the time is set anew. A choice that fails
 * leaves the time alone, so the next frame tries again. The shuffled order holds indices into the
 * chat lines, and Process rebuilds it whenever its size no longer fits them. The variable methods
 * carry the soldiers, lines, active state and delays to and from the object's variable set.
 */
#include "ai/humans/AIConversation.h"

#include <algorithm>

#include "ai/AIEntity.h"
#include "ai/AIRules.h"
#include "audio/AudioPlayable.h"
#include "audio/SpeechLine.h"
#include "audio/SpeechQueue.h"
#include "audio/SpeechQueueManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(AIConversation, 1);

namespace {

// One key serves to declare, find, read and write a variable, so a changed name loses the values
// that level data stores under the old one.
const char* const kHumans = "Humans";
const char* const kChatLines = "ChatLines";
const char* const kActive = "Active";
const char* const kDelayMin = "DelayMin";
const char* const kDelayMax = "DelayMax";

using airules::Fraction;
using airules::Now;
using airules::Pick;

SpeechLine* AsLine(Abstract* object) {
    // The live check comes before the cast because dynamic_cast reads the object itself and must
    // not touch a deleted one.
    return dynamic_cast<SpeechLine*>(ObjectRegistry::Instance().FindLive(object));
}

}  // namespace

AIConversation::AIConversation() {
    SetStorageClass(STORAGE_INSTANCE);
}

AIConversation::~AIConversation() {
    // Watches are taken back while the list still names the soldiers; a soldier that is already
    // gone is skipped.
    for (const Human& human : m_Humans)
        if (AIEntity* live = human.entity.Get()) Unwatch(live);
    m_Humans.clear();
    m_ChatLines.clear();
    m_LineOrder.clear();
}

void AIConversation::AddHuman(AIEntity* human) {
    if (!ObjectRegistry::Instance().FindLiveAs<AIEntity>(human)) return;
    // The Watchable address is worked out now, while the soldier is whole, so that
    // OnWatchableDestroyed can find the entry by comparing addresses alone.
    m_Humans.push_back({SerialPointer<AIEntity>(human), static_cast<const Watchable*>(human)});
    Watch(human);
}

void AIConversation::AddChatLine(Abstract* line) {
    if (AsLine(line)) m_ChatLines.emplace_back(line);
}

std::vector<AIEntity*> AIConversation::GetHumans() const {
    std::vector<AIEntity*> live;
    for (const Human& human : m_Humans)
        if (AIEntity* h = human.entity.Get()) live.push_back(h);
    return live;
}

AIEntity* AIConversation::GetLastSpeaker() const {
    return m_pLastSpeaker.Get();
}

Abstract* AIConversation::GetCurrentLine() const {
    return m_pCurrentLine.Get();
}

void AIConversation::OnWatchableDestroyed(Watchable* watchable) {
    const auto it = std::find_if(m_Humans.begin(), m_Humans.end(),
                                 [watchable](const Human& human) { return human.watched == watchable; });
    if (it != m_Humans.end()) m_Humans.erase(it);
}

// Draws indices without putting them back: from 0, 1, 2 a pick of 1 takes 1 and leaves 0, 2;
// another pick of 1 takes 2, and 0 comes last. Pick must answer below the size it is given.
void AIConversation::ShuffleChatLines() {
    m_LineOrder.clear();
    std::vector<int32_t> left(m_ChatLines.size());
    for (size_t i = 0; i < left.size(); ++i) left[i] = int32_t(i);
    while (!left.empty()) {
        const size_t k = Pick(left.size());
        m_LineOrder.push_back(left[k]);
        left.erase(left.begin() + ptrdiff_t(k));
    }
}

void AIConversation::Process() {
    const double now = Now();
    // The time starts at 0, so a new conversation speaks on its first frame that has a line and a
    // speaker.
    if (m_dNextLineTime > 0.0 && now < m_dNextLineTime) return;
    if (SpeechLine* current = AsLine(m_pCurrentLine.Get())) current->SetLineSpeaker(nullptr);
    // Lines with nothing to say: the conversation waits.
    if (m_ChatLines.empty()) return;
    std::vector<AIEntity*> candidates;
    AIEntity* last = m_pLastSpeaker.Get();
    // Leaving out the last speaker means that a lone survivor says one line and then waits until
    // somebody else can answer. Once the last speaker is gone, everyone alive may speak.
    for (const Human& human : m_Humans)
        if (AIEntity* h = human.entity.Get(); h && h->IsAlive() && h != last) candidates.push_back(h);
    if (candidates.empty()) return;
    AIEntity* speaker = candidates[Pick(candidates.size())];
    // A cursor of 0 starts a new round; the other tests catch a line list that has changed size
    // since the shuffle. Together they keep both lookups below in range.
    if (m_nNextLine <= 0 || size_t(m_nNextLine) >= m_ChatLines.size() || m_LineOrder.size() != m_ChatLines.size()) {
        m_nNextLine = 0;
        ShuffleChatLines();
    }
    Abstract* object = m_ChatLines[size_t(m_LineOrder[size_t(m_nNextLine)])].Get();
    // Moved on before the line is checked, so a dead or soundless line loses its turn and the next
    // frame tries another, instead of the same one for ever. With 4 lines the cursor goes 0, 1, 2,
    // 3 and back to 0, which brings the next shuffle.
    m_nNextLine = (m_nNextLine + 1) % int32_t(m_ChatLines.size());
    SpeechLine* line = AsLine(object);
    AudioPlayable* playable = line ? line->GetLinePlayable() : nullptr;
    const double length = playable ? double(playable->GetDurationSeconds()) : -1.0;
    // A line without a sound that tells its length is passed over.
    if (!playable || length < 0.0) return;
    SpeechQueue* queue = SpeechQueueManager::Instance().GetQueue(speaker);
    if (!queue) return;
    line->SetLineSpeaker(speaker);
    queue->Add(object);
    // Speaker, line and time are recorded once the line is queued; a failed try above leaves the
    // last speaker as it was.
    m_pCurrentLine.Set(object);
    m_pLastSpeaker.Set(speaker);
    // Counted from the moment of queueing: at 100.0, a 2 second line with delays 0.5 and 1.0 and a
    // Fraction of 0.5 sets 102.75.
    m_dNextLineTime = now + length + double(m_fDelayMin) + double(m_fDelayMax - m_fDelayMin) * Fraction();
}

void AIConversation::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableListAbstractRef(kHumans));
    set->Add(new PQVariableListAbstractRef(kChatLines));
    set->Add(new PQVariableBool(kActive, false));
    // The defaults come from the members, so a level that gives no delays keeps the values set in
    // the class.
    set->Add(new PQVariableFloat(kDelayMin, m_fDelayMin));
    set->Add(new PQVariableFloat(kDelayMax, m_fDelayMax));
}

void AIConversation::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kHumans)) {
        // The old soldiers must be unwatched before the list is cleared, as nothing would name
        // them afterwards; AddHuman then watches the new ones. A variable that is not found leaves
        // its member as it is.
        for (const Human& human : m_Humans)
            if (AIEntity* live = human.entity.Get()) Unwatch(live);
        m_Humans.clear();
        for (const PQVariableAbstractRef& element : list->GetElements()) AddHuman(element.GetTargetAs<AIEntity>());
    }
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kChatLines)) {
        m_ChatLines.clear();
        for (const PQVariableAbstractRef& element : list->GetElements())
            if (Abstract* line = ObjectRegistry::Instance().FindLive(element.GetTarget())) AddChatLine(line);
    }
    if (auto* v = FindMember<PQVariableBool>(set, kActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableFloat>(set, kDelayMin)) m_fDelayMin = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kDelayMax)) m_fDelayMax = v->Get();
}

void AIConversation::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kHumans)) {
        // Emptied first so that writing twice does not double the names. Soldiers and lines that
        // have died are left out of what is written.
        list->Clear();
        for (AIEntity* human : GetHumans()) list->AppendFromString(std::string(), human->GetName(), true);
    }
    if (auto* list = FindMember<PQVariableListAbstractRef>(set, kChatLines)) {
        list->Clear();
        for (const auto& line : m_ChatLines)
            if (Abstract* live = line.Get()) list->AppendFromString(std::string(), live->GetName(), true);
    }
    if (auto* v = FindMember<PQVariableBool>(set, kActive)) v->SetValue(IsActive());
    if (auto* v = FindMember<PQVariableFloat>(set, kDelayMin)) v->SetValue(m_fDelayMin);
    if (auto* v = FindMember<PQVariableFloat>(set, kDelayMax)) v->SetValue(m_fDelayMax);
}
