#include "objectives/ObjectiveManager.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveStates.h"
#include "ui/hud/HUDManager.h"

namespace {

const char* const kCurrentObjective = "m_CurrentObjective";

// Each manager made in a run gets the next serial; 0 is never one.
unsigned g_NextSerial = 0;

// "None" is -1.0 exactly, bit for bit.
bool IsNoObjective(float number) {
    return std::bit_cast<uint32_t>(number) ==
           std::bit_cast<uint32_t>(ObjectiveManager::kNoObjective);
}

}  // namespace

ObjectiveManager::ObjectiveManager() : m_Current(m_Objectives.end()), m_Serial(++g_NextSerial) {}

// ---- Registration and order --------------------------------------------------------------------

ObjectiveManager::RegistrationPosition ObjectiveManager::RegisterObjective(Objective* objective) {
    return m_Registered.insert(m_Registered.end(), objective);
}

void ObjectiveManager::UnregisterObjective(RegistrationPosition position) {
    if (position != m_Registered.end()) m_Registered.erase(position);
}

void ObjectiveManager::OrderObjectives() {
    ++m_OrderCount;
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    for (Objective* objective : m_Registered) {
        Objective* live = registry.FindLiveAs<Objective>(objective);
        // A Number that is not a number has no place in the order.
        if (!live || std::isnan(live->GetNumber())) continue;
        m_Objectives[live->GetNumber()] = live;
    }
}

void ObjectiveManager::ResetCurrentObjective() {
    m_Current = m_Objectives.begin();
}

void ObjectiveManager::Initialise() {
    if (GameTime::GetSessionGameTime() != 0.0) return;
    if (Objective* current = GetCurrentObjective()) current->Trigger();
}

// ---- Progression -------------------------------------------------------------------------------

Objective* ObjectiveManager::LiveObjective(TablePosition position) const {
    if (position == m_Objectives.end()) return nullptr;
    return ObjectRegistry::Instance().FindLiveAs<Objective>(position->second);
}

Objective* ObjectiveManager::GetCurrentObjective() const {
    return LiveObjective(m_Current);
}

ObjectiveManager::TablePosition ObjectiveManager::FindObjective(float number) {
    // A number that is not a number would compare equal to every key.
    if (std::isnan(number)) return m_Objectives.end();
    return m_Objectives.find(number);
}

void ObjectiveManager::Process(double step) {
    ++m_ProcessCount;
    m_TimeElapsed += step;
    // A current objective that went is not run; the progression stays where it is.
    Objective* current = GetCurrentObjective();
    if (!current) return;
    const unsigned clears = m_ClearCount;
    if (current->Process()) return;
    // The objective's actions may have emptied the table meanwhile.
    if (clears != m_ClearCount || m_Current == m_Objectives.end()) return;

    Objective* ended = GetCurrentObjective();
    if (ended && !ended->IsDesignerPhase()) AppendDescription(*ended);
    const float next = ended ? ended->GetNextObjective() : kNoObjective;
    if (!IsNoObjective(m_JumpTarget)) {
        m_Current = FindObjective(m_JumpTarget);
        m_JumpTarget = kNoObjective;
    } else if (next != kNoObjective) {
        m_Current = FindObjective(next);  // a Number that no objective has ends the progression
    } else {
        ++m_Current;
    }
    if (Objective* following = GetCurrentObjective()) following->Trigger();
}

void ObjectiveManager::JumpToObjective(float number, bool keepRunning) {
    if (FindObjective(number) == m_Objectives.end()) return;
    m_JumpTarget = number;
    if (keepRunning) return;
    if (Objective* current = GetCurrentObjective()) current->Trigger();
}

int ObjectiveManager::GetCurrentObjectiveNumber() const {
    if (m_Current == m_Objectives.end()) return -1;
    const float number = m_Current->first;
    // Numbers beyond the integers have no integer to give.
    if (!(number > -2147483648.0f && number < 2147483648.0f)) return -1;
    return static_cast<int>(number);
}

void ObjectiveManager::SetCurrentObjectiveNumber(int number) {
    m_SavedCurrentNumber = static_cast<float>(number);
    m_Current = FindObjective(m_SavedCurrentNumber);
}

void ObjectiveManager::AnnounceNewObjective() {
    ++m_Announcements;
    HUDManager::Instance().SetBannerVisible(true);
}

void ObjectiveManager::GetObjectiveTexts(std::vector<ResourcePtr<ResourceStringTable>>& texts) const {
    texts.push_back(m_GlobalObjective);
    texts.insert(texts.end(), m_CompletedTexts.begin(), m_CompletedTexts.end());
    const Objective* current = GetCurrentObjective();
    if (current && !current->IsDesignerPhase() && current->GetState() &&
        current->GetState()->GetId() != OBJECTIVESTATE_PREAMBLE)
        texts.push_back(current->GetDescription());
}

void ObjectiveManager::AppendDescription(const Objective& objective) {
    m_CompletedTexts.push_back(objective.GetDescription());
}

// ---- Saved state -------------------------------------------------------------------------------

void ObjectiveManager::WriteQuickSave(PQVariableSet& set) const {
    auto* group = new PQVariableSet(kQuickSaveGroup);
    // A value that matches no objective when none is current.
    const float current = m_Current == m_Objectives.end() ? kNoObjective : m_Current->first;
    group->Add(new PQVariableFloat(kCurrentObjective, current));
    set.Add(group);
}

void ObjectiveManager::ReadQuickSave(const PQVariableSet& set) {
    const auto* group = set.FindAs<PQVariableSet>(kQuickSaveGroup);
    if (!group) return;
    if (const auto* current = group->FindAs<PQVariableFloat>(kCurrentObjective))
        m_SavedCurrentNumber = current->Get();
}

void ObjectiveManager::ResumeCurrentObjective() {
    m_Current = FindObjective(m_SavedCurrentNumber);
    m_ResumedObjective = GetCurrentObjectiveNumber();
    if (Objective* current = GetCurrentObjective()) current->Trigger();
}

void ObjectiveManager::RebuildGlobalObjectiveList() {
    ++m_GlobalListBuilds;
    m_CompletedTexts.clear();
    for (auto position = m_Objectives.begin(); position != m_Current; ++position)
        if (Objective* objective = LiveObjective(position);
            objective && !objective->IsDesignerPhase())
            AppendDescription(*objective);
}

void ObjectiveManager::Clear() {
    m_Objectives.clear();
    m_Registered.clear();
    m_Current = m_Objectives.end();
    m_JumpTarget = kNoObjective;
    // Objectives registered before keep positions in the emptied list: a new serial tells them
    // that their registration is gone.
    m_Serial = ++g_NextSerial;
    ++m_ClearCount;
}

void ObjectiveManager::ClearUsedAndCollected() {
    m_UsedObjects.clear();
    m_CollectedItems.clear();
    ++m_UsedAndCollectedClears;
}

void ObjectiveManager::SetObjectUsed(const std::string& objectName) {
    auto found = m_UsedObjects.find(objectName);
    if (found != m_UsedObjects.end()) found->second = true;
}

bool ObjectiveManager::IsObjectUsed(const std::string& objectName) const {
    auto found = m_UsedObjects.find(objectName);
    return found != m_UsedObjects.end() && found->second;
}
