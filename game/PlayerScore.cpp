/*
 * Keeps the campaign results as a tree of reflected objects: a score holds level records, and each
 * level record holds a tally of deaths per creature kind. Bound variables carry the plain values,
 * Store bringing them into the members and Fetch taking them out, while the links between objects
 * travel as lists of object names. On reading, an owner claims the named objects and marks itself
 * as their owner, which later decides who deletes them. Saving goes the other way: missing level
 * records are made from the installed level list, then each object writes its variables before it
 * enters the save set. A temporary hash index keeps that matching of levels to records from
 * searching the whole list once per level.
 */
#include "game/PlayerScore.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/Builder.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableList.h"
#include "core/BoundVariable.h"

PQ_REGISTER_BUILDER(EntityDeathRecord);
PQ_REGISTER_BUILDER(LevelRecord);
PQ_REGISTER_BUILDER(PlayerScore);

namespace {

constexpr char kLevelRecordsVariable[] = "LevelRecords";
constexpr char kDeathRecordsVariable[] = "EntityDeathRecords";
constexpr unsigned kUniqueNameLimit = 9999;
// Below this a best time counts as none yet.
constexpr float kNoBestTime = 0.01f;

// Null until the level list installs it; SyncLevelRecords then works with an empty list and leaves
// the records alone.
PlayerScore::LevelListProvider s_LevelListProvider = nullptr;
const HookDeclaration kLevelListHook("game/PlayerScore.h:SetLevelListProvider",
                                     [] { return s_LevelListProvider != nullptr; },
    &CountPointerHook<[]() -> auto& { return s_LevelListProvider; }>);

// The live objects of class T among kept pointers, in order.
template <class T>
std::vector<T*> LiveOnly(const std::vector<T*>& objects) {
    // A kept pointer may already dangle, so it goes to the registry as it is and is not followed
    // before the registry has confirmed it.
    std::vector<T*> live;
    for (T* object : objects) {
        if (T* found = ObjectRegistry::Instance().FindLiveAs<T>(object)) live.push_back(found);
    }
    return live;
}

template <class T>
void DeleteLive(std::vector<T*>& objects) {
    // The member list is emptied before the first delete, so code reached from a destructor finds
    // no half-deleted entries in it. The live objects are picked once, ahead of all the deletes,
    // so the list must not hold the same pointer twice.
    std::vector<T*> owned;
    owned.swap(objects);
    for (T* object : LiveOnly(owned)) delete object;
}

// Refills a list of references with the names of the objects, in order.
template <class T>
void FillNameList(PQVariableSet* set, const char* name, const std::vector<T*>& objects) {
    auto* list = set->FindAs<PQVariableListAbstractRef>(name);
    if (!list) return;
    // Cleared first, since this runs at every write and the names would otherwise pile up.
    list->Clear();
    for (T* object : objects) list->Append(object->GetName(), true);
}

// The objects a list of references names that are live objects of class T and claimed by no
// other owner. A damaged or edited file may name anything; such names are passed over.
template <class T>
std::vector<T*> ClaimableFromList(PQVariableSet* set, const char* name, const Abstract* owner) {
    std::vector<T*> found;
    auto* list = set ? set->FindAs<PQVariableListAbstractRef>(name) : nullptr;
    if (!list) return found;
    for (size_t i = 0; i < list->GetCount(); ++i) {
        auto* object = dynamic_cast<T*>(
            ObjectRegistry::Instance().FindByName(list->GetElementText(i)));
        // A name that finds nothing and an object of another class both end up null here. An
        // object already marked with this same owner is still accepted, while one held elsewhere
        // is refused, because two owners would both delete it.
        if (!object || (object->GetOwner() && object->GetOwner() != owner)) continue;
        // A file may list one name twice. Taken twice, the object would stand twice in the owner's
        // list and DeleteLive would delete it twice.
        if (std::find(found.begin(), found.end(), object) != found.end()) continue;
        found.push_back(object);
    }
    return found;
}

}  // namespace

// ---- EntityDeathRecord ----------------------------------------------------------------------

EntityDeathRecord::EntityDeathRecord() : Abstract(false) {}

EntityDeathRecord::EntityDeathRecord(const std::string& kind, const std::string& levelName)
    : Abstract(false), m_EntityNiceName(kind) {
    // Owners find their records again by object name, so the name has to be free among the
    // objects; level and kind alone do not ensure that.
    GenerateUniqueName("DeathRecord_" + levelName + "_" + kind, false, kUniqueNameLimit);
}

EntityDeathRecord::~EntityDeathRecord() = default;

void EntityDeathRecord::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    AddBoundVariable(set, "EntityNiceName", &m_EntityNiceName);
    AddBoundVariable(set, "DeathToll", &m_DeathToll);
}

void EntityDeathRecord::ReadVariables() {
    // Without a variable set there is nothing to read, and the members keep their values.
    if (PQVariableSet* set = FindVariableSet()) set->Store();
}

void EntityDeathRecord::WriteVariables() {
    GetVariableSet()->Fetch();
}

// ---- LevelRecord ----------------------------------------------------------------------------

const char* const LevelRecord::kCreatureKinds[kCreatureKindCount] = {
    "Warrior", "BabyPlasma", "Blaster", "Chariot",    "CliffMite", "HopperFirefly", "HopperRippler",
    "Hopper",  "Plasma",     "Rhino",   "Sentinel",   "Tanker",    "TankerBaby",    "Royal",
    "Tiger",   "TigerShard", "TigerSpit", "Human",    "MindBug",   "RoyalX",
};

LevelRecord::LevelRecord() : Abstract(false) {}

LevelRecord::LevelRecord(const std::string& levelName) : Abstract(false), m_LevelName(levelName) {
    GenerateUniqueName("LevelRecord_" + levelName, false, kUniqueNameLimit);
}

LevelRecord::~LevelRecord() {
    DeleteLive(m_DeathRecords);
}

void LevelRecord::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    AddBoundVariable(set, "LevelName", &m_LevelName);
    AddBoundVariable(set, "UnlockedForLevelAttack", &m_UnlockedForLevelAttack);
    AddBoundVariable(set, "LevelAttackEasyAvailable", &m_LevelAttackEasyAvailable);
    AddBoundVariable(set, "LevelAttackNormalAvailable", &m_LevelAttackNormalAvailable);
    AddBoundVariable(set, "LevelAttackHardAvailable", &m_LevelAttackHardAvailable);
    AddBoundVariable(set, "LevelAttackBestTime", &m_LevelAttackBestTime);
    AddBoundVariable(set, "LevelAttackBestScore", &m_LevelAttackBestScore);
    // The list has to be in the set before WriteVariables runs, because FillNameList looks it up
    // by name and does nothing when it is missing.
    set->Add(new PQVariableListAbstractRef(kDeathRecordsVariable));
    WriteVariables();
}

void LevelRecord::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    set->Store();
    // If the first pass found none of the named objects, the list is still empty and the next pass
    // tries again. Once one live record is held, no further names are claimed.
    if (!GetDeathRecords().empty()) return;
    for (EntityDeathRecord* record : ClaimableFromList<EntityDeathRecord>(set, kDeathRecordsVariable, this))
        Adopt(record);
}

void LevelRecord::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    // The name list is not bound to a member as the plain values are, so Fetch is followed by
    // rebuilding it from the records held.
    FillNameList(set, kDeathRecordsVariable, GetDeathRecords());
}

void LevelRecord::Adopt(EntityDeathRecord* record) {
    // The owner mark is what makes ClaimableFromList refuse this record to another level record.
    // Nothing here checks for a repeat, so callers pass a record that is not held yet.
    record->SetOwner(this);
    m_DeathRecords.push_back(record);
}

void LevelRecord::AddDeathRecords() {
    // Makes a full set without looking for existing ones, so it belongs to a new record; a second
    // call would double every kind.
    for (const char* kind : kCreatureKinds) AddDeathRecord(kind);
}

void LevelRecord::AddDeathRecord(const std::string& kind) {
    auto* record = new EntityDeathRecord(kind, m_LevelName);
    Adopt(record);
    // Adds the one new name to the variable directly, which keeps it in step without refilling the
    // list for each kind.
    if (auto* list = GetVariableSet()->FindAs<PQVariableListAbstractRef>(kDeathRecordsVariable))
        list->Append(record->GetName(), true);
}

EntityDeathRecord* LevelRecord::GetDeathRecordOf(const std::string& kind) const {
    for (EntityDeathRecord* record : GetDeathRecords()) {
        if (record->GetEntityNiceName() == kind) return record;
    }
    return nullptr;
}

bool LevelRecord::FindDeathRecord(const std::string& name) const {
    return GetDeathRecordOf(name) != nullptr;
}

uint32_t LevelRecord::GetDeathToll(const std::string& kind) const {
    const EntityDeathRecord* record = GetDeathRecordOf(kind);
    // A result of 0 does not tell a kind without deaths from a kind without a record.
    return record ? record->GetDeathToll() : 0;
}

std::vector<EntityDeathRecord*> LevelRecord::GetDeathRecords() const {
    return LiveOnly(m_DeathRecords);
}

void LevelRecord::ResetLevelAttack() {
    // Locks the level again but leaves all three difficulties available, as in a new record. The
    // death records are not touched.
    m_UnlockedForLevelAttack = false;
    m_LevelAttackEasyAvailable = true;
    m_LevelAttackNormalAvailable = true;
    m_LevelAttackHardAvailable = true;
    m_LevelAttackBestScore = 0;
    m_LevelAttackBestTime = 0.0f;
}

bool LevelRecord::UpdateBestTime(float time) {
    // The stored best starts at 0, which no positive time could beat, hence the second test. From
    // 0, a time of 95.5 is taken; then 90 replaces it, and 100 is refused.
    if (time < m_LevelAttackBestTime || m_LevelAttackBestTime < kNoBestTime) {
        m_LevelAttackBestTime = time;
        return true;
    }
    return false;
}

bool LevelRecord::UpdateBestScore(int32_t score) {
    // An equal score does not count as a new best, and since the best starts at 0, a first score
    // of 0 or less is refused too.
    if (score > m_LevelAttackBestScore) {
        m_LevelAttackBestScore = score;
        return true;
    }
    return false;
}

void LevelRecord::CollectSaveObjects(ObjectSet& objects) {
    for (EntityDeathRecord* record : GetDeathRecords()) {
        // Written first, so the set receives the object with its current values in its variables.
        record->WriteVariables();
        objects.Add(record);
    }
}

// ---- LevelRecordIndex -----------------------------------------------------------------------

namespace {

size_t NameHash(std::string_view name) {
    // Enter and Find must hash alike, so both get their hash from here.
    return std::hash<std::string_view>()(name);
}

// The slot's check value: the hash's high half, while its low bits choose the home slot.
uint32_t NameTag(size_t hash) {
    // Where size_t has 32 bits the tag is 0 for every name, and the name comparison alone decides.
    return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32);
}

}  // namespace

LevelRecordIndex::LevelRecordIndex(std::vector<LevelRecord*> records) : m_Records(std::move(records)) {
    // The slot count stays a power of two, so that a mask can replace the division, and at least
    // twice the number of records. For 20 records it goes 16, 32, 64, since 32 is still below 40.
    size_t slots = 16;
    while (slots < m_Records.size() * 2) slots *= 2;
    m_Slots.resize(slots);
    // Entered in list order, which is what lets the first record of a repeated name win.
    for (size_t place = 0; place < m_Records.size(); ++place) Enter(place, NameHash(m_Records[place]->GetLevelName()));
}

void LevelRecordIndex::Add(LevelRecord* record) {
    m_Records.push_back(record);
    // Keeps the table at most half full, and must come before Enter. With 16 slots and 8 in use,
    // 18 exceeds 16 and the table doubles to 32. An index made empty has no slots, so its first
    // Add makes 16.
    if ((m_Entered + 1) * 2 > m_Slots.size()) Grow();
    Enter(m_Records.size() - 1, NameHash(record->GetLevelName()));
}

void LevelRecordIndex::Enter(size_t place, size_t hash) {
    const std::string& name = m_Records[place]->GetLevelName();
    const size_t mask = m_Slots.size() - 1;
    const uint32_t tag = NameTag(hash);
    // Probing wraps round at the end of the table. It ends because at least half the slots are
    // empty.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_Slots[i];
        if (slot.place == 0) {
            slot = {tag, static_cast<uint32_t>(place + 1)};
            ++m_Entered;
            return;
        }
        if (slot.tag == tag && m_Records[slot.place - 1]->GetLevelName() == name) return;  // the first stays
    }
}

void LevelRecordIndex::Grow() {
    const std::vector<Slot> old = std::exchange(m_Slots, std::vector<Slot>(std::max<size_t>(16, m_Slots.size() * 2)));
    // Enter counts each slot again as it refills the new table.
    m_Entered = 0;
    // A slot keeps just the tag and not the low bits that choose its home, so the hash is taken
    // again from the name.
    for (const Slot& slot : old)
        if (slot.place != 0) Enter(slot.place - 1, NameHash(m_Records[slot.place - 1]->GetLevelName()));
}

LevelRecord* LevelRecordIndex::Find(std::string_view levelName) const {
    // With no slots the mask would wrap to the largest value and the probe would read outside the
    // table.
    if (m_Slots.empty()) return nullptr;
    const size_t hash = NameHash(levelName);
    const size_t mask = m_Slots.size() - 1;
    const uint32_t tag = NameTag(hash);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_Slots[i];
        // Nothing is ever removed from the table, so an empty slot proves that the name was not
        // entered further along.
        if (slot.place == 0) return nullptr;
        if (slot.tag == tag && m_Records[slot.place - 1]->GetLevelName() == levelName) return m_Records[slot.place - 1];
    }
}

// ---- PlayerScore ----------------------------------------------------------------------------

void PlayerScore::SetLevelListProvider(LevelListProvider provider) {
    s_LevelListProvider = provider;
}

PlayerScore::LevelListProvider PlayerScore::GetLevelListProvider() {
    return s_LevelListProvider;
}

PlayerScore::PlayerScore() : Abstract(false) {}

PlayerScore::PlayerScore(const std::string& profileName)
    : Abstract(false), m_ProfileName(profileName) {
    // The object name does not contain the profile's name; that is kept in its own variable, and
    // the number tells the scores apart.
    GenerateUniqueName("PlayerScore", false, kUniqueNameLimit);
}

PlayerScore::~PlayerScore() {
    DeleteLive(m_LevelRecords);
}

void PlayerScore::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    AddBoundVariable(set, "ProfileName", &m_ProfileName);
    AddBoundVariable(set, "TotalCampaignScore", &m_TotalCampaignScore);
    AddBoundVariable(set, "TotalCampaignBugsKilled", &m_TotalCampaignBugsKilled);
    set->Add(new PQVariableListAbstractRef(kLevelRecordsVariable));
    // A set made again after it was freed must still name the records held.
    FillNameList(set, kLevelRecordsVariable, GetLevelRecords());
}

void PlayerScore::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    set->Store();
    // Same rule as for a level record's death records: names are claimed just while no live record
    // is held, so a repeated read does not adopt twice.
    if (!GetLevelRecords().empty()) return;
    for (LevelRecord* record : ClaimableFromList<LevelRecord>(set, kLevelRecordsVariable, this))
        Adopt(record);
}

void PlayerScore::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    FillNameList(set, kLevelRecordsVariable, GetLevelRecords());
}

void PlayerScore::Adopt(LevelRecord* record) {
    record->SetOwner(this);
    m_LevelRecords.push_back(record);
}

std::vector<LevelRecord*> PlayerScore::GetLevelRecords() const {
    return LiveOnly(m_LevelRecords);
}

LevelRecord* PlayerScore::FindLevelRecord(const std::string& levelName) const {
    // Each call gathers the live records and walks them; a pass over many names should use
    // IndexLevelRecords instead.
    for (LevelRecord* record : GetLevelRecords()) {
        if (record->GetLevelName() == levelName) return record;
    }
    return nullptr;
}

bool PlayerScore::IsUnlockedForLevelAttack(const std::string& levelName) const {
    const LevelRecord* record = FindLevelRecord(levelName);
    return record && record->m_UnlockedForLevelAttack;
}

void PlayerScore::CollectLevelAttackLevels(std::vector<std::string>& names) const {
    for (LevelRecord* record : GetLevelRecords()) {
        // Appends to what the caller's list already holds.
        if (record->m_UnlockedForLevelAttack) names.push_back(record->GetLevelName());
    }
}

bool PlayerScore::AnyUnlockedForLevelAttack() const {
    for (const LevelRecord* record : GetLevelRecords())
        if (record->m_UnlockedForLevelAttack) return true;
    return false;
}

void PlayerScore::SyncLevelRecords() {
    SyncLevelRecords(s_LevelListProvider ? s_LevelListProvider() : std::vector<std::string>());
}

void PlayerScore::SyncLevelRecords(const std::vector<std::string>& levelDirectories) {
    if (levelDirectories.empty()) return;
    // Each level's record is looked for among those held and those made so far: a search of
    // every record per level made a long campaign's every save quadratic.
    LevelRecordIndex records = IndexLevelRecords();
    for (const std::string& directory : levelDirectories) {
        // The index also knows the records made in this loop, so a directory listed twice gets one
        // record. With B held and the list A, B, A, a record for A is made once and the order
        // becomes B, A.
        if (records.Find(directory)) continue;
        auto* record = new LevelRecord(directory);
        record->AddDeathRecords();
        Adopt(record);
        records.Add(record);
    }
    // Dead entries go; every live record keeps its place, known to the list or not.
    m_LevelRecords = GetLevelRecords();
    FillNameList(GetVariableSet(), kLevelRecordsVariable, m_LevelRecords);
}

void PlayerScore::CollectSaveObjects(ObjectSet& objects) {
    // Runs first so that levels added since the last save get their records into this one.
    SyncLevelRecords();
    for (LevelRecord* record : GetLevelRecords()) {
        record->WriteVariables();
        // The record goes in ahead of its death records; one just made by the sync brings 21
        // objects, itself and 20 kinds. The score itself is left to the caller.
        objects.Add(record);
        record->CollectSaveObjects(objects);
    }
}
