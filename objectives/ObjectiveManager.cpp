/*
 * Runs the current objective from a table sorted by Number and moves m_Current, an iterator into
 * that table, when the objective ends. Registered objectives reach the table through
 * OrderObjectives; ResetCurrentObjective and Initialise then start the first one, and Process
 * drives the rest. After a quick load ReadQuickSave comes first, then ResumeCurrentObjective, then
 * RebuildGlobalObjectives, since each uses what the one before it set. The used-object and
 * collected-item tables are kept beside the progression and travel in the quick save and, for the
 * first few inventory items, in the multiplayer record.
 */
#include "objectives/ObjectiveManager.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableList.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/WorldObjectModel.h"
#include "objectives/Objective.h"
#include "objectives/ObjectiveStates.h"
#include "ui/hud/HUDManager.h"

namespace {

const char* const kCurrentObjective = "CurrentObjective";
const char* const kObjectUseGUID = "ObjectUseGUID";
const char* const kObjectUseFlag = "ObjectUseFlag";
const char* const kObjectsCollected = "ObjectsCollected";
const char* const kGlobalObjectives = "m_GlobalObjectives";
const char* const kTimeElapsed = "m_TimeElapsed";
const char* const kNameElement = "Name";
const char* const kFlagElement = "Flag";
// The older group's one member.
const char* const kOlderCurrentObjective = "m_CurrentObjective";

// Each manager made in a run gets the next serial; 0 is never one.
unsigned g_NextSerial = 0;

// "None" is -1.0 exactly, bit for bit.
bool IsNoObjective(float number) {
    return std::bit_cast<uint32_t>(number) ==
           std::bit_cast<uint32_t>(ObjectiveManager::kNoObjective);
}

// A saved Number that no file gave: the declared groups start with it.
constexpr float kNotSaved = std::numeric_limits<float>::quiet_NaN();

// Gives "table:key", for example "Missions:Goal1", or the key alone when the table cannot be had.
std::string EntryText(const ResourcePtr<ResourceStringTable>& text) {
    ResourceStringTable* table = text.Get();
    const std::string& key = text.GetKey().GetText();
    return table ? table->GetName() + ":" + key : key;
}

}  // namespace

// m_Current starts at the table's end, which means no current objective; this needs m_Objectives
// to be declared before it. The serial is raised before use, so the first manager gets 1.
ObjectiveManager::ObjectiveManager()
    : m_Current(m_Objectives.end()),
      m_NewObjectiveSound(std::string(kNewObjectiveSound)),
      m_Serial(++g_NextSerial) {}

ObjectiveManager::~ObjectiveManager() {
    // The chime goes back to the sound that made it (the audio layer may have ended first).
    if (AudioPlayable* playable = m_NewObjectivePlayable.Take()) {
        if (AudioPlayableManager* audio = AudioPlayableManager::FindInstance()) audio->Stop(playable);
        ResourceSound::GiveBack(playable);
    }
}

// ---- Registration and order --------------------------------------------------------------------

ObjectiveManager::RegistrationPosition ObjectiveManager::RegisterObjective(Objective* objective) {
    // List positions stay valid while other objectives come and go, so an objective can keep its
    // own for leaving. Duplicates are not looked for.
    return m_Registered.insert(m_Registered.end(), objective);
}

// The position must come from the present list. One taken before Clear is no longer valid to
// erase, so the caller has to compare GetSerial with the serial of its registration first.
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
        // Entering a Number leaves existing table positions valid, so m_Current stays on its entry
        // even if that entry now names another objective. An objective whose Number has changed
        // since the last call gets a second entry, and the old one stays.
        m_Objectives[live->GetNumber()] = live;
    }
}

// Call this after OrderObjectives. On an empty table it leaves m_Current at the end, and
// objectives entered later do not move it from there.
void ObjectiveManager::ResetCurrentObjective() {
    m_Current = m_Objectives.begin();
}

void ObjectiveManager::Initialise() {
    // A session that already has time on its clock is not started here; after a quick load
    // ResumeCurrentObjective does the triggering.
    if (GameTime::GetSessionGameTime() != 0.0) return;
    if (Objective* current = GetCurrentObjective()) current->Trigger();
}

// ---- Progression -------------------------------------------------------------------------------

Objective* ObjectiveManager::LiveObjective(TablePosition position) const {
    if (position == m_Objectives.end()) return nullptr;
    return ObjectRegistry::Instance().FindLiveAs<Objective>(position->second);
}

ObjectiveManager::TablePosition ObjectiveManager::FindObjective(float number) {
    // A number that is not a number would compare equal to every key.
    if (std::isnan(number)) return m_Objectives.end();
    // The match is exact: 1.5 finds an objective numbered 1.5 but not one numbered 1.25.
    return m_Objectives.find(number);
}

void ObjectiveManager::Process(double step) {
    ++m_ProcessCount;
    m_TimeElapsed += step;
    // A current objective that went is not run; the progression stays where it is.
    Objective* current = GetCurrentObjective();
    if (!current) return;
    // An action may clear the table and fill it again within the call below. Testing m_Current
    // against the end would miss that, so the count of clears is compared too.
    const unsigned clears = m_ClearCount;
    if (current->Process()) return;
    // The objective's actions may have emptied the table meanwhile.
    if (clears != m_ClearCount || m_Current == m_Objectives.end()) return;

    // Asked again because the objective may have been destroyed by its own actions. It then leaves
    // no description and names no successor, and the progression goes on in Number order unless a
    // jump is pending.
    Objective* ended = GetCurrentObjective();
    if (ended && !ended->IsDesignerPhase()) AppendDescription(*ended);
    const float next = ended ? ended->GetNextObjective() : kNoObjective;
    // With objectives 1, 2 and 3 and 1 ending, a jump to 3 wins over a NextObjective of 2. The
    // target is reset once used, so it steers one change. With neither, the step below goes to 2;
    // after 3 it reaches the end and nothing is current.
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
    // The Number is checked when asked for and looked up again when the jump is made, as the table
    // may change between. Process makes the jump when the current objective ends; until then a
    // later valid request replaces this one.
    if (FindObjective(number) == m_Objectives.end()) return;
    m_JumpTarget = number;
    if (keepRunning) return;
    if (Objective* current = GetCurrentObjective()) current->Trigger();
}

void ObjectiveManager::AnnounceNewObjective() {
    ++m_Announcements;
    AudioPlayable* playable = m_NewObjectivePlayable.Get();
    // Stopping first makes a chime that is still sounding start over. The playable is made once
    // and used again for later announcements.
    if (playable) AudioPlayableManager::Instance().Stop(playable);
    if (ResourceSound* sound = m_NewObjectiveSound.Get(); sound && sound->IsLoaded()) {
        if (!playable) {
            playable = sound->CreatePlayable();
            m_NewObjectivePlayable.Set(playable);
        }
        if (playable) AudioPlayableManager::Instance().Play(playable, play_flags::kPlayBeside, nullptr, 0);
    }
    HUDManager::Instance().SetBannerVisible(true);
}

void ObjectiveManager::GetObjectiveTexts(std::vector<ResourcePtr<ResourceStringTable>>& texts) const {
    // Pushed even when no global objective is set, so the first text added is always the global
    // one. Texts already in the caller's list stay.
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

void ObjectiveManager::DeclareQuickSave(PQVariableSet& set) const {
    auto* group = new PQVariableSet(kQuickSaveGroup);
    set.Add(group);
    // The start value cannot be kNoObjective, because WriteQuickSave stores that when nothing is
    // current. ReadQuickSave takes a value that is not a number as a sign that the save lacks this
    // group.
    group->Add(new PQVariableFloat(kCurrentObjective, kNotSaved));
    group->Add(new PQVariableListString(kObjectUseGUID));
    group->Add(new PQVariableListBool(kObjectUseFlag));
    group->Add(new PQVariableListString(kObjectsCollected));
    group->Add(new PQVariableStringTableEntry(kGlobalObjectives));
    group->Add(new PQVariableDouble(kTimeElapsed, m_TimeElapsed));
    // Read from saves made before the group above; never written.
    auto* older = new PQVariableSet(kOlderQuickSaveGroup);
    set.Add(older);
    older->Add(new PQVariableFloat(kOlderCurrentObjective, kNotSaved));
    older->SetWriteFlag(false);
}

void ObjectiveManager::WriteQuickSave(PQVariableSet& set) const {
    auto* group = set.FindAs<PQVariableSet>(kQuickSaveGroup);
    if (!group) return;
    // The table's key is written, not the objective's own Number, so a current objective that was
    // destroyed still keeps its place in the save.
    if (auto* current = group->FindAs<PQVariableFloat>(kCurrentObjective))
        // A value that matches no objective when none is current.
        current->SetValue(m_Current == m_Objectives.end() ? kNoObjective : m_Current->first);
    auto* names = group->FindAs<PQVariableListString>(kObjectUseGUID);
    auto* flags = group->FindAs<PQVariableListBool>(kObjectUseFlag);
    // The two lists are parallel: entry i of one belongs to entry i of the other. "Door" used and
    // "Lever" not used give the names Door, Lever and the flags 1, 0. Both are emptied first so
    // that an earlier save leaves nothing behind.
    if (names && flags) {
        names->Clear();
        flags->Clear();
        for (const auto& [name, used] : m_UsedObjects) {
            names->AppendFromString(kNameElement, name, true);
            flags->AppendFromString(kFlagElement, used ? "1" : "0", true);
        }
    }
    if (auto* collected = group->FindAs<PQVariableListString>(kObjectsCollected)) {
        collected->Clear();
        for (const std::string& item : m_CollectedItems) collected->AppendFromString(kNameElement, item, true);
    }
    if (auto* global = group->FindAs<PQVariableStringTableEntry>(kGlobalObjectives))
        global->FromString(EntryText(m_GlobalObjective), true);
    if (auto* time = group->FindAs<PQVariableDouble>(kTimeElapsed)) time->SetValue(m_TimeElapsed);
}

void ObjectiveManager::ReadQuickSave(PQVariableSet& set) {
    auto* group = set.FindAs<PQVariableSet>(kQuickSaveGroup);
    const auto* current = group ? group->FindAs<PQVariableFloat>(kCurrentObjective) : nullptr;
    if (!current || std::isnan(current->Get())) {
        // A save of the older kind keeps only the current objective's Number.
        const auto* older = set.FindAs<PQVariableSet>(kOlderQuickSaveGroup);
        if (const auto* number = older ? older->FindAs<PQVariableFloat>(kOlderCurrentObjective) : nullptr;
            number && !std::isnan(number->Get()))
            m_SavedCurrentNumber = number->Get();
        // The other tables stay as they were, and the objectives are not ordered on this path, so
        // the table must be filled by another call before ResumeCurrentObjective.
        return;
    }
    m_SavedCurrentNumber = current->Get();
    // Emptied before the lists are compared: when their lengths differ, the used-object table
    // stays empty while the items, time and global objective keep their values.
    m_UsedObjects.clear();
    const auto* names = group->FindAs<PQVariableListString>(kObjectUseGUID);
    const auto* flags = group->FindAs<PQVariableListBool>(kObjectUseFlag);
    // Lists of different lengths do not say which flag is whose: nothing more is taken.
    if (!names || !flags || names->GetCount() != flags->GetCount()) return;
    for (size_t i = 0; i < names->GetCount(); ++i)
        m_UsedObjects[names->At(i).Get()] = flags->At(i).Get();
    m_CollectedItems.clear();
    if (const auto* collected = group->FindAs<PQVariableListString>(kObjectsCollected))
        for (const PQVariableString& item : collected->GetElements()) m_CollectedItems.insert(item.Get());
    // ResumeCurrentObjective looks the saved Number up in the table, so the objectives have to be
    // entered by then.
    OrderObjectives();
    if (auto* global = group->FindAs<PQVariableStringTableEntry>(kGlobalObjectives))
        m_GlobalObjective.SetFromEntry(*global);
    if (const auto* time = group->FindAs<PQVariableDouble>(kTimeElapsed)) m_TimeElapsed = time->Get();
}

void ObjectiveManager::ResumeCurrentObjective() {
    // A saved kNoObjective normally matches no entry, which leaves nothing current.
    m_Current = FindObjective(m_SavedCurrentNumber);
    if (Objective* current = GetCurrentObjective()) current->Trigger();
}

void ObjectiveManager::RebuildGlobalObjectives() {
    ++m_GlobalListBuilds;
    m_CompletedTexts.clear();
    // Counts by order, not by what was played: with 1, 2, 3 and 4 and 3 current, the texts of 1
    // and 2 are added even if a jump passed over 2. With nothing current the loop covers the whole
    // table, so m_Current must be set before.
    for (auto position = m_Objectives.begin(); position != m_Current; ++position)
        if (Objective* objective = LiveObjective(position);
            objective && !objective->IsDesignerPhase())
            AppendDescription(*objective);
}

void ObjectiveManager::Clear() {
    m_Objectives.clear();
    m_Registered.clear();
    // Emptying the table invalidates a position that pointed to an entry, so m_Current is set
    // anew.
    m_Current = m_Objectives.end();
    m_JumpTarget = kNoObjective;
    // Objectives registered before keep positions in the emptied list: a new serial tells them
    // that their registration is gone.
    m_Serial = ++g_NextSerial;
    // Tells a Process call that is still running that its objective's table was emptied.
    ++m_ClearCount;
}

void ObjectiveManager::ClearUsedAndCollected() {
    m_UsedObjects.clear();
    m_CollectedItems.clear();
    ++m_UsedAndCollectedClears;
}

// ---- Usable objects and items ------------------------------------------------------------------

void ObjectiveManager::SetObjectUsed(const std::string& objectName) {
    auto found = m_UsedObjects.find(objectName);
    // An unknown name must not gain an entry, because UsedAtAwaitedObject takes the presence of a
    // name as a sign that it is awaited.
    if (found != m_UsedObjects.end()) found->second = true;
}

bool ObjectiveManager::IsObjectUsed(const std::string& objectName) const {
    auto found = m_UsedObjects.find(objectName);
    return found != m_UsedObjects.end() && found->second;
}

// The pointers lead into m_InventoryItems and hold while those items stay in it. An item's place
// in this list is its index in the record, so both sides need the same item names for the bytes to
// match.
std::vector<const std::string*> ObjectiveManager::RecordItems() const {
    std::vector<const std::string*> items;
    for (const std::string& item : m_InventoryItems) {
        if (items.size() == kRecordItems) break;
        items.push_back(&item);
    }
    return items;
}

const std::string* ObjectiveManager::UsedAtAwaitedObject(const std::string& itemName) const {
    auto usedAt = m_ItemUsedAt.find(itemName);
    if (usedAt == m_ItemUsedAt.end() || !m_UsedObjects.count(usedAt->second)) return nullptr;
    return &usedAt->second;
}

void ObjectiveManager::WriteObjectUseState(std::span<uint8_t> record) const {
    if (record.size() < kRecordMinimumSize) return;
    const std::vector<const std::string*> items = RecordItems();
    for (size_t i = 0; i < items.size(); ++i) {
        // The item at index 2 has its collected byte at 22 and its used byte at 27. Bytes for
        // places without an item are left as they were.
        record[kCollectedOffset + i] = IsItemCollected(*items[i]) ? 1 : 0;
        const std::string* object = UsedAtAwaitedObject(*items[i]);
        record[kUsedOffset + i] = object && m_UsedObjects.at(*object) ? 1 : 0;
    }
}

void ObjectiveManager::ReadObjectUseState(std::span<const uint8_t> record) {
    if (record.size() < kRecordMinimumSize) return;
    const std::vector<const std::string*> items = RecordItems();
    // The set is replaced, not merged: an item beyond the record's five places is no longer
    // collected after this.
    m_CollectedItems.clear();
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = *items[i];
        const bool collected = record[kCollectedOffset + i] != 0;
        if (collected) m_CollectedItems.insert(item);
        // The item's model shows while nobody carries it.
        if (auto* model = dynamic_cast<WorldObjectModel*>(registry.FindByName(item))) model->SetRender(!collected);
        // A zero byte does not take back a use already noted. A set byte counts when this side's
        // own m_ItemUsedAt names the object and the object is awaited.
        if (record[kUsedOffset + i] != 0)
            if (const std::string* object = UsedAtAwaitedObject(item)) m_UsedObjects[*object] = true;
    }
}
