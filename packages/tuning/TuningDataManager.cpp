/*
 * Holds the tables of tuning units and scripts for five value sets and answers lookups by
 * multiplying the normal set's base value by the difficulty's and the level's multipliers. Scripts
 * own their units and enter both into the tables; the manager owns the scripts and deletes them
 * when they are replaced or when it is destroyed. The single instance is built on first use
 * together with all default scripts. Changes to the tables or the provider raise
 * TuningDataUnit::s_Changes, which readers can compare to notice them.
 */
#include "packages/tuning/TuningDataManager.h"

#include "core/HookRegistry.h"
#include "packages/tuning/TuningDataScript.h"
#include "packages/tuning/TuningDataScripts.h"
#include "packages/tuning/TuningTables.h"

static_assert(TuningDataManager::kValueCount == tuning::kValueCount);
// Slots count from 1, so the script table needs one column more than there are script classes.
static_assert(TuningDataManager::kSlotCount == tuning::kScriptClassCount + 1);

TuningDataManager* TuningDataManager::s_Instance = nullptr;

namespace {
TuningDataManager::DifficultyProvider& Provider() {
    // A static inside the function is ready at its first use, so the provider can be set or read
    // during start-up whatever order the static objects are built in.
    static TuningDataManager::DifficultyProvider provider = nullptr;
    return provider;
}
const HookDeclaration kDifficultyHook("packages/tuning/TuningDataManager.h:SetDifficultyProvider",
                                      [] { return Provider() != nullptr; },
                                      &CountPointerHook<[]() -> auto& { return Provider(); }>);
}  // namespace

namespace {
// Indexed by set number, so the order must follow eTDScriptType.
const char* const kSetNames[TuningDataManager::kSetCount] = {
    "_GlobalEasy", "_GlobalNormal", "_GlobalHard", "_GlobalVeryHard", "_Level"};

bool ValidIndex(int index) {
    return index >= 0 && index < TuningDataManager::kValueCount;
}
bool ValidSlot(int slot) {
    return slot >= 0 && slot < TuningDataManager::kSlotCount;
}
}  // namespace

void TuningDataManager::SetDifficultyProvider(DifficultyProvider provider) {
    Provider() = provider;
    ++TuningDataUnit::s_Changes;
}

TuningDataManager::DifficultyProvider TuningDataManager::GetDifficultyProvider() {
    return Provider();
}

TuningDataManager* TuningDataManager::Instance() {
    if (!s_Instance) new TuningDataManager();  // the constructor makes itself the instance
    return s_Instance;
}

TuningDataManager* TuningDataManager::Existing() {
    return s_Instance;
}

// The next change count differs even if no manager existed. Pointers to units or scripts taken
// from the tables are invalid afterwards.
void TuningDataManager::DestroyInstance() {
    delete s_Instance;
    s_Instance = nullptr;
    ++TuningDataUnit::s_Changes;
}

TuningDataManager::TuningDataManager() : m_Units(), m_Scripts() {
    // Every script's constructor reaches the manager through Instance while it is built.
    if (!s_Instance) s_Instance = this;
    for (int set = 0; set < kSetCount; ++set) CreateScripts(set);
}

TuningDataManager::~TuningDataManager() {
    for (int set = 0; set < kSetCount; ++set) {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            // The cell is emptied before the delete, so the script's destructor doesn't find
            // itself there. s_Instance must still be set at this point, because that destructor
            // uses Existing to empty its unit cells.
            TuningDataScript* script = m_Scripts[set][slot];
            m_Scripts[set][slot] = nullptr;
            delete script;
        }
    }
    // Units are owned by their scripts; none should be left, but never leave one behind.
    for (int set = 0; set < kSetCount; ++set) {
        for (int index = 0; index < kValueCount; ++index) {
            delete m_Units[set][index];
            m_Units[set][index] = nullptr;
        }
    }
    if (s_Instance == this) s_Instance = nullptr;
}

namespace {
// The difficulty's value set, or -1 at normal (and for anything unknown or no provider).
int DifficultySet() {
    if (!Provider()) return -1;
    switch (Provider()()) {
        case 0:
            return TDSTYPE_GLOBALEASY;
        case 2:
            return TDSTYPE_GLOBALHARD;
        case 3:
            return TDSTYPE_GLOBALVHARD;
        // Normal needs no multiplier, since its set already holds the base values.
        default:
            return -1;
    }
}

// An empty cell (a registration that stopped half-way) counts as base 0 and multiplier 1.
float ScaledValue(TuningDataUnit* const (&units)[TuningDataManager::kSetCount][TuningDataManager::kValueCount],
                  int difficultySet, int index) {
    if (!ValidIndex(index)) return 0.0f;
    const TuningDataUnit* base = units[TDSTYPE_GLOBALNORMAL][index];
    const TuningDataUnit* level = units[TDSTYPE_LEVEL][index];
    float n = base ? base->m_Value : 0.0f;
    float l = level ? level->m_Value : 1.0f;
    if (difficultySet < 0) return n * l;
    const TuningDataUnit* d = units[difficultySet][index];
    float m = d ? d->m_Value : 1.0f;
    // With base 10, a hard multiplier of 1.5 and a level multiplier of 2 the result is 30; at
    // normal difficulty it is 20.
    return (n * m) * l;
}
}  // namespace

float TuningDataManager::GetValue(int index) const {
    if (!ValidIndex(index)) return 0.0f;
    return ScaledValue(m_Units, DifficultySet(), index);
}

void TuningDataManager::GetValues(int first, int count, float* out) const {
    if (count <= 0) return;
    const int difficultySet = DifficultySet();
    // Each index is checked on its own: first 1412 with count 3 fills two values and writes 0 for
    // index 1414.
    for (int i = 0; i < count; ++i) out[i] = ScaledValue(m_Units, difficultySet, first + i);
}

bool TuningDataManager::RegisterUnit(TuningDataUnit* unit, int set, int index) {
    if (!IsValidTDScriptType(set) || !ValidIndex(index)) return false;
    if (m_Units[set][index]) throw std::string("DUPLICATE 'TuningDataUnit' REGISTERED\n");
    m_Units[set][index] = unit;
    ++TuningDataUnit::s_Changes;
    return true;
}

// Only empties the cell; the unit stays with its script, which deletes it.
void TuningDataManager::UnregisterUnit(int set, int index) {
    if (!IsValidTDScriptType(set) || !ValidIndex(index)) return;
    m_Units[set][index] = nullptr;
    ++TuningDataUnit::s_Changes;
}

bool TuningDataManager::RegisterScript(TuningDataScript* script, int set, int slot) {
    if (!IsValidTDScriptType(set) || !ValidSlot(slot)) return false;
    TuningDataScript* old = m_Scripts[set][slot];
    // The old script has to go before the new one enters its units, because RegisterUnit throws on
    // a cell that is still taken.
    if (old && old != script) delete old;  // its destructor empties its cells
    m_Scripts[set][slot] = script;
    return true;
}

void TuningDataManager::UnregisterScript(int set, int slot) {
    if (IsValidTDScriptType(set) && ValidSlot(slot)) m_Scripts[set][slot] = nullptr;
}

void TuningDataManager::CreateScripts(int set) {
    if (!IsValidTDScriptType(set)) return;
    for (int slot : tuning::kScriptCreationOrder)
        CreateTuningDataScript(slot, static_cast<eTDScriptType>(set));  // registers itself
}

// The new level scripts displace the old ones, which are deleted with their units, so pointers
// held to level units or scripts don't survive this call.
void TuningDataManager::ResetLevelValues() {
    CreateScripts(TDSTYPE_LEVEL);
}

std::string TuningDataManager::GetSetName(int set) {
    return IsValidTDScriptType(set) ? kSetNames[set] : std::string();
}

TuningDataUnit* TuningDataManager::GetUnit(int set, int index) const {
    return IsValidTDScriptType(set) && ValidIndex(index) ? m_Units[set][index] : nullptr;
}

TuningDataScript* TuningDataManager::GetScript(int set, int slot) const {
    return IsValidTDScriptType(set) && ValidSlot(slot) ? m_Scripts[set][slot] : nullptr;
}
