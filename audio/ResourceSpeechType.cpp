/*
 * Picks one line of speech at random and hands it to its speaker's queue. Lines come in through
 * ReadVariables, which rebuilds m_Lines from the "Speech" list, or one at a time through
 * AddSpeech, which keeps that list in step. m_Lines holds plain pointers, so each use goes through
 * LiveLine first and a line that has gone simply drops out. Say leaves its choice in m_LastLine,
 * which the next call reads to avoid repeating it.
 */
#include "audio/ResourceSpeechType.h"

#include <algorithm>

#include "audio/SpeechLine.h"
#include "audio/SpeechQueueManager.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"

PQ_REGISTER_BUILDER(ResourceSpeechType, 1);

namespace {

const char* const kSpeechType = "SpeechType";
const char* const kChance = "Chance";
const char* const kSpeech = "Speech";

// A line still alive, as a line; none otherwise.
SpeechLine* LiveLine(GameObject* line) {
    // The cast works on what the registry returns, not on the pointer passed in, which may point
    // at an object already deleted.
    return dynamic_cast<SpeechLine*>(ObjectRegistry::Instance().FindLive(line));
}

}  // namespace

ResourceSpeechType::ResourceSpeechType() {
    m_KeyName = InternedName("SpeechType");
}

void ResourceSpeechType::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableString(kSpeechType));
    set->Add(new PQVariableUInt(kChance, kDefaultChance));
    set->Add(new PQVariableListAbstractRef(kSpeech));
    // Fills the variables just added from the members, so that a new set shows the current values.
    WriteVariables();
}

void ResourceSpeechType::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A variable missing from the set leaves its member as it was.
    if (auto* chance = set->FindAs<PQVariableUInt>(kChance)) m_Chance = chance->Get();
    if (auto* name = set->FindAs<PQVariableString>(kSpeechType)) m_SpeechTypeName = name->Get();
    if (auto* speech = set->FindAs<PQVariableListAbstractRef>(kSpeech)) {
        // Cleared only once the list is found, so a set without "Speech" keeps the lines held. An
        // entry listed twice is also held twice here, unlike in AddSpeech.
        m_Lines.clear();
        for (const PQVariableAbstractRef& entry : speech->GetElements()) {
            Abstract* target = entry.GetTarget();
            if (LiveLine(dynamic_cast<GameObject*>(target)))
                m_Lines.push_back(dynamic_cast<GameObject*>(target));
        }
    }
    m_bPropertiesRead = true;
}

void ResourceSpeechType::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* chance = set->FindAs<PQVariableUInt>(kChance)) chance->SetValue(m_Chance);
    if (auto* name = set->FindAs<PQVariableString>(kSpeechType)) name->SetValue(m_SpeechTypeName);
    if (auto* speech = set->FindAs<PQVariableListAbstractRef>(kSpeech)) {
        speech->Clear();
        for (GameObject* line : m_Lines)
            if (LiveLine(line)) speech->Append(line->GetName(), true);
    }
}

void ResourceSpeechType::AddSpeech(GameObject* line) {
    if (!LiveLine(line)) return;
    if (std::find(m_Lines.begin(), m_Lines.end(), line) != m_Lines.end()) return;
    m_Lines.push_back(line);
    // Listed in "Speech" too, so that reading the type again keeps the lines that joined it.
    PQVariableSet* set = FindVariableSet();
    if (auto* speech = set ? set->FindAs<PQVariableListAbstractRef>(kSpeech) : nullptr)
        speech->Append(line->GetName(), true);
}

GameObject* ResourceSpeechType::GetLastLine() const {
    return LiveLine(m_LastLine) ? m_LastLine : nullptr;
}

bool ResourceSpeechType::Say(Abstract* speaker) {
    // Lines die with their level: only the living ones are candidates.
    std::vector<GameObject*> live;
    live.reserve(m_Lines.size());
    for (GameObject* line : m_Lines)
        if (LiveLine(line)) live.push_back(line);
    if (live.empty()) return false;

    // Scales a 32-bit draw to 0 to 99 by taking the upper half of a 64-bit product; in 32 bits the
    // product would overflow. A draw of 2147483648 gives 50, which is not above the default chance
    // of 50 and so still speaks.
    const uint32_t roll = static_cast<uint32_t>((uint64_t{RandomR250()} * 100) >> 32);
    if (roll > m_Chance) return false;

    if (!GetLastLine()) m_LastLine = nullptr;  // a dead last line is forgotten
    // A single living line is taken as it is, even when it was also the last one said.
    GameObject* chosen = live.front();
    if (live.size() > 1) {
        std::vector<GameObject*> candidates;
        candidates.reserve(live.size());
        for (GameObject* line : live)
            if (line != m_LastLine) candidates.push_back(line);
        // A list that holds the last line only (a line listed twice) has nothing new to say.
        if (candidates.empty()) return false;
        chosen = candidates[RandomR250() % candidates.size()];
    }

    SpeechLine* line = LiveLine(chosen);
    // Set before the queue is looked up, because the queue is found through the speaker the line
    // itself reports.
    line->SetLineSpeaker(speaker);
    if (SpeechQueue* queue = SpeechQueueManager::Instance().GetQueue(line->GetLineSpeaker()))
        queue->Add(chosen);
    m_LastLine = chosen;
    return true;
}
