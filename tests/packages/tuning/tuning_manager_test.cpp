/*
 * Checks how TuningDataManager stores tuning values and combines them. A value read is the base
 * set's value times the multiplier of the current difficulty's set times the level set's
 * multiplier, with the difficulty asked from a provider function. Scripts bring units into these
 * sets: the manager makes its own with defaults, and a script that reads values for a set takes
 * over its slot there. The manager is a singleton, so the fixture destroys it around each test and
 * the next Instance call builds it afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "packages/tuning/TuningDataManager.h"
#include "packages/tuning/TuningDataScript.h"
#include "packages/tuning/TuningDataScripts.h"
#include "packages/tuning/TuningTables.h"
#include "resources/ResourceHooks.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceObject.h"

namespace {

// The provider is a plain function without arguments, so the difficulty it reports lives in a
// global. The fixture sets it back to 1, the difficulty that uses no multiplier set.
int g_ManagerDifficulty = 1;
int CurrentDifficulty() {
    return g_ManagerDifficulty;
}

class TuningManager : public ::testing::Test {
protected:
    // The provider is static and outlives the instance, so destroying the manager is not enough
    // and it has to be cleared separately.
    void SetUp() override {
        TuningDataManager::DestroyInstance();
        TuningDataManager::SetDifficultyProvider(nullptr);
        g_ManagerDifficulty = 1;
    }
    void TearDown() override {
        TuningDataManager::DestroyInstance();
        TuningDataManager::SetDifficultyProvider(nullptr);
    }
    // Builds the manager if there is none. Call it again after DestroyInstance instead of keeping
    // the pointer.
    static TuningDataManager* M() { return TuningDataManager::Instance(); }
    // Installs the provider too. Once that is done, a test can change the difficulty by writing
    // g_ManagerDifficulty alone.
    static void SetDifficulty(int d) {
        g_ManagerDifficulty = d;
        TuningDataManager::SetDifficultyProvider(&CurrentDifficulty);
    }
    // Gives the script in the lowest filled slot, or null when the set has none. Slots are
    // searched from 1.
    static TuningDataScript* FirstScript(int set) {
        for (int slot = 1; slot < TuningDataManager::kSlotCount; ++slot)
            if (TuningDataScript* script = M()->GetScript(set, slot)) return script;
        return nullptr;
    }
    // Goes through SetValue and not the m_Value field, because SetValue also moves the change
    // count on. A failed ASSERT_NE leaves only this helper; the calling test carries on.
    static void SetUnit(int set, int index, float value) {
        TuningDataUnit* unit = M()->GetUnit(set, index);
        ASSERT_NE(unit, nullptr);
        unit->SetValue(value);
    }
};

// Values a test script "read from a file" gives, by group and name; everything else not given.
std::function<float(const TuningDataUnit&)> Given(
    std::map<std::pair<std::string, std::string>, float> values) {
    // The closure owns the map, so the returned function stays valid after this call. A pair that
    // is not in the map yields the marker and not 0, since 0 would be a real value.
    return [values = std::move(values)](const TuningDataUnit& unit) {
        auto it = values.find({unit.m_Group, unit.m_Name});
        return it == values.end() ? kTuningValueNotGiven : it->second;
    };
}

TEST_F(TuningManager, FreshManagerHoldsDefaultsInBaseSetAndOnesElsewhere) {
    TuningDataManager* m = M();
    for (int set = 0; set < TuningDataManager::kSetCount; ++set) {
        for (int slot = 1; slot < TuningDataManager::kSlotCount; ++slot)
            ASSERT_NE(m->GetScript(set, slot), nullptr) << set << "/" << slot;
        for (int index = 0; index < TuningDataManager::kValueCount; ++index) {
            const TuningDataUnit* unit = m->GetUnit(set, index);
            ASSERT_NE(unit, nullptr) << set << "/" << index;
            // Only the base set holds real values. The other sets hold multipliers, where 1
            // changes nothing.
            float expected =
                set == TDSTYPE_GLOBALNORMAL ? tuning::kValues[index].defaultValue : 1.0f;
            EXPECT_EQ(unit->m_Value, expected) << set << "/" << index;
        }
    }
}

TEST_F(TuningManager, FreshManagerGivesDefaultsAtEveryDifficulty) {
    // 7 and -1 lie outside the four difficulties and must act like normal instead of reaching for
    // a set that does not exist.
    for (int d : {0, 1, 2, 3, 7, -1}) {
        SetDifficulty(d);
        EXPECT_EQ(M()->GetValue(1401), 30.0f) << d;
        EXPECT_EQ(M()->GetValue(448), 12.0f) << d;  // registered after 449, found by index
        EXPECT_EQ(M()->GetValue(882), -1.0f) << d;
        EXPECT_EQ(M()->GetValue(1096), 100.0f) << d;
        EXPECT_EQ(M()->GetValue(1097), 20.0f) << d;
    }
}

// At difficulty 2 the value is 4.5 * 1.5 * 1.25 = 8.4375. At difficulty 1, at an unknown
// difficulty or without a provider the middle factor drops out, leaving 4.5 * 1.25 = 5.625. The
// level multiplier applies in every case.
TEST_F(TuningManager, DifficultyAndLevelMultipliers) {
    const int index = 1106;  // Mk4 bullet strength, 4.5
    const float n = 4.5f, easy = 0.5f, hard = 1.5f, vhard = 3.0f, level = 1.25f;
    SetUnit(TDSTYPE_GLOBALEASY, index, easy);
    SetUnit(TDSTYPE_GLOBALHARD, index, hard);
    SetUnit(TDSTYPE_GLOBALVHARD, index, vhard);
    SetUnit(TDSTYPE_LEVEL, index, level);
    struct Case {
        bool provider;
        int difficulty;
        float expected;
    };
    const Case cases[] = {
        {false, 0, n * level},         {true, 0, (n * easy) * level},  {true, 1, n * level},
        {true, 2, (n * hard) * level}, {true, 3, (n * vhard) * level}, {true, 4, n * level},
        {true, -3, n * level},
    };
    for (const Case& c : cases) {
        // Clears the provider left by the previous case, so a case without one is really tested
        // that way.
        TuningDataManager::SetDifficultyProvider(nullptr);
        if (c.provider) SetDifficulty(c.difficulty);
        EXPECT_EQ(M()->GetValue(index), c.expected) << c.provider << " " << c.difficulty;
    }
    // Read on every call: a change shows at once.
    SetDifficulty(3);
    EXPECT_EQ(M()->GetValue(index), (n * vhard) * level);
    g_ManagerDifficulty = 0;
    EXPECT_EQ(M()->GetValue(index), (n * easy) * level);
}

// A run of values read at once is each value read alone, at every difficulty, with the
// profile asked once: empty cells, multipliers on both sides, and runs that reach past either
// end of the table.
int g_DifficultyAsks = 0;
int CountedDifficulty() {
    ++g_DifficultyAsks;
    return g_ManagerDifficulty;
}

TEST_F(TuningManager, ValuesReadTogetherAreTheValuesReadAlone) {
    SetUnit(TDSTYPE_GLOBALEASY, 1326, 0.5f);
    SetUnit(TDSTYPE_GLOBALHARD, 1327, 1.5f);
    SetUnit(TDSTYPE_GLOBALVHARD, 1413, 3.0f);
    SetUnit(TDSTYPE_LEVEL, 1, 1.25f);
    M()->UnregisterUnit(TDSTYPE_GLOBALNORMAL, 1330);  // base 0
    M()->UnregisterUnit(TDSTYPE_GLOBALHARD, 1331);    // multiplier 1
    M()->UnregisterUnit(TDSTYPE_LEVEL, 1332);         // multiplier 1
    struct Run {
        int first, count;
    };
    // The first run, 1325 to 1335, covers the changed cells in that area. {-2, 5} starts two
    // before the table and ends at index 2, and {1410, 8} passes the last index, 1413, by four.
    // {-3, 2} and {1414, 3} lie wholly outside.
    const Run runs[] = {{1325, 11}, {1325, 4}, {-2, 5}, {1410, 8}, {-3, 2}, {1414, 3}};
    for (int d : {0, 1, 2, 3, 9}) {
        g_ManagerDifficulty = d;
        for (const Run& run : runs) {
            TuningDataManager::SetDifficultyProvider(&CountedDifficulty);
            // Filled with a value no cell holds, so a cell that GetValues skips is noticed.
            // Indexes outside the table must be written as 0, as GetValue returns them.
            std::vector<float> together(size_t(run.count), -99.0f);
            // Reset right before the call and checked right after it, because the single GetValue
            // calls below ask the provider too.
            g_DifficultyAsks = 0;
            M()->GetValues(run.first, run.count, together.data());
            EXPECT_EQ(g_DifficultyAsks, 1) << d << " " << run.first;
            for (int i = 0; i < run.count; ++i)
                EXPECT_EQ(together[size_t(i)], M()->GetValue(run.first + i)) << d << " " << run.first + i;
        }
    }
    TuningDataManager::SetDifficultyProvider(nullptr);
    // A count of zero writes nothing, not even the first cell.
    float untouched = -99.0f;
    M()->GetValues(1325, 0, &untouched);
    EXPECT_EQ(untouched, -99.0f);
}

// Every way a value a reader gets can change moves the count on; reading does not.
TEST_F(TuningManager, TheChangeCountGrowsWithEveryChangeAndNoRead) {
    // Also makes the manager, and its scripts with it, before the first count is taken. Otherwise
    // the first read would build them and seem to be a change.
    ASSERT_NE(FirstScript(TDSTYPE_LEVEL), nullptr);
    TuningDataUnit spare(7, "Spare", "Test", 4.0f);
    // The order of the cases matters. Index 7 must be emptied before the spare can be registered
    // there, the spare must be out again before the manager is destroyed, and the last case needs
    // the manager gone. Reading a script's values counts as a change even when none is given.
    const struct {
        const char* name;
        std::function<void()> change;
        bool counts;
    } cases[] = {
        {"a value read", [] { (void)M()->GetValue(1325); }, false},
        {"values read together", [] { float v[4]; M()->GetValues(1325, 4, v); }, false},
        {"a value set", [] { M()->GetUnit(TDSTYPE_GLOBALNORMAL, 1325)->SetValue(0.2f); }, true},
        {"a script's values read", [] { FirstScript(TDSTYPE_LEVEL)->ReadValues(TDSTYPE_LEVEL, Given({})); }, true},
        {"level values reset", [] { M()->ResetLevelValues(); }, true},
        {"a unit gone", [] { M()->UnregisterUnit(TDSTYPE_GLOBALHARD, 7); }, true},
        {"a unit registered", [&spare] { M()->RegisterUnit(&spare, TDSTYPE_GLOBALHARD, 7); }, true},
        {"the difficulty provider", [] { TuningDataManager::SetDifficultyProvider(&CurrentDifficulty); }, true},
        {"the manager destroyed", [] {
             M()->UnregisterUnit(TDSTYPE_GLOBALHARD, 7);  // the spare is not the manager's to delete
             TuningDataManager::DestroyInstance();
         }, true},
        {"the manager made", [] { M(); }, true},
    };
    for (const auto& c : cases) {
        // The count belongs to the class and not the instance, so it can be compared across
        // destroying and making the manager.
        const uint64_t before = TuningDataManager::GetChangeCount();
        c.change();
        EXPECT_EQ(TuningDataManager::GetChangeCount() != before, c.counts) << c.name;
    }
}

TEST_F(TuningManager, ResetLevelValuesTouchesOnlyTheLevelSet) {
    SetUnit(TDSTYPE_LEVEL, 10, 4.0f);
    SetUnit(TDSTYPE_GLOBALHARD, 10, 2.0f);
    SetUnit(TDSTYPE_GLOBALNORMAL, 10, 9.0f);
    M()->ResetLevelValues();
    for (int index = 0; index < TuningDataManager::kValueCount; ++index)
        ASSERT_EQ(M()->GetUnit(TDSTYPE_LEVEL, index)->m_Value, 1.0f) << index;
    EXPECT_EQ(M()->GetUnit(TDSTYPE_GLOBALHARD, 10)->m_Value, 2.0f);
    // No provider is set, so the hard multiplier of 2 is kept but not applied: 9 * 1 = 9.
    EXPECT_EQ(M()->GetValue(10), 9.0f);
}

TEST_F(TuningManager, DestroyInstanceThenLookupRebuildsDefaults) {
    SetUnit(TDSTYPE_GLOBALNORMAL, 1401, 5.0f);
    EXPECT_EQ(M()->GetValue(1401), 5.0f);
    TuningDataManager::DestroyInstance();
    // Existing looks without creating. Instance would build a new manager here and hide whether
    // the old one was gone.
    EXPECT_EQ(TuningDataManager::Existing(), nullptr);
    EXPECT_EQ(M()->GetValue(1401), 30.0f);
}

TEST_F(TuningManager, DuplicateUnitThrowsAndKeepsTheFirst) {
    TuningDataUnit* first = M()->GetUnit(TDSTYPE_GLOBALHARD, 5);
    TuningDataUnit intruder(5, "X", "Y", 2.0f);
    try {
        M()->RegisterUnit(&intruder, TDSTYPE_GLOBALHARD, 5);
        FAIL() << "no exception";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "DUPLICATE 'TuningDataUnit' REGISTERED\n");
    }
    EXPECT_EQ(M()->GetUnit(TDSTYPE_GLOBALHARD, 5), first);
}

// Valid are sets 0 to 4, indexes 0 to 1413 and slots below 40. Outside them, registering returns
// false and lookups return 0, null or an empty string. Unlike a duplicate, nothing throws.
TEST_F(TuningManager, OutOfRangeRequestsAreRefused) {
    TuningDataUnit unit(0, "X", "Y", 2.0f);
    for (auto [set, index] : {std::pair{-1, 0}, {5, 0}, {0, -1}, {0, 1414}})
        EXPECT_FALSE(M()->RegisterUnit(&unit, set, index)) << set << "/" << index;
    EXPECT_FALSE(M()->RegisterScript(nullptr, 5, 1));
    EXPECT_FALSE(M()->RegisterScript(nullptr, 0, 40));
    EXPECT_EQ(M()->GetValue(-1), 0.0f);
    EXPECT_EQ(M()->GetValue(1414), 0.0f);
    EXPECT_EQ(M()->GetUnit(5, 0), nullptr);
    EXPECT_EQ(M()->GetScript(0, 40), nullptr);
    EXPECT_EQ(TuningDataManager::GetSetName(5), "");
    EXPECT_EQ(TuningDataManager::GetSetName(4), "_Level");
}

TEST_F(TuningManager, FileScriptOfHardSetGivingOneValue) {
    SetDifficulty(2);
    SetUnit(TDSTYPE_GLOBALHARD, 383, 7.0f);  // made by the manager's script, replaced below
    // Not deleted by the test: once ReadValues succeeds, the script sits in the manager's table.
    auto* script = new TuningDataScript_CliffMite();
    EXPECT_FALSE(script->IsRegistered());
    // TDSTYPE_NUM stands for no set yet. ReadValues assigns the set and registers the script in
    // one call.
    EXPECT_EQ(script->GetValueSet(), TDSTYPE_NUM);
    ASSERT_TRUE(script->ReadValues(TDSTYPE_GLOBALHARD, Given({{{"Missile", "Damage"}, 2.0f}})));
    EXPECT_TRUE(script->IsRegistered());
    EXPECT_EQ(M()->GetScript(TDSTYPE_GLOBALHARD, TuningDataScript_CliffMite::kSlot), script);
    EXPECT_EQ(script->GetKeyName(), "TuningDataScript_Resource_GlobalHard");
    EXPECT_EQ(M()->GetValue(412), 24.0f);  // 12 x 2
    // The script covers 383 to 417. In a multiplier set, values not given become 1, so the 7 put
    // at 383 above is gone along with the unit that held it.
    for (int index = 383; index <= 417; ++index) {
        if (index != 412) {
            EXPECT_EQ(M()->GetUnit(TDSTYPE_GLOBALHARD, index)->m_Value, 1.0f) << index;
        }
    }
}

// In the base set a value not given falls back to the class default, not to 1. It makes no
// difference whether the file leaves the value out, as with 1321, or gives the marker itself.
TEST_F(TuningManager, FileScriptOfBaseSetKeepsDefaultsOfValuesNotGiven) {
    auto* script = new TuningDataScript_HandGrenade();
    ASSERT_TRUE(script->ReadValues(
        TDSTYPE_GLOBALNORMAL,
        Given({{{"Blast", "Force"}, 250.0f}, {{"Blast", "HotSpot"}, kTuningValueNotGiven}})));
    EXPECT_EQ(M()->GetValue(1331), 250.0f);
    EXPECT_EQ(M()->GetValue(1332), 3.5f);  // given as the not-given value: the default stays
    EXPECT_EQ(M()->GetValue(1321), 5.0f);
}

TEST_F(TuningManager, SecondFileScriptReplacesTheFirst) {
    auto* first = new TuningDataScript_Ragdoll();
    ASSERT_TRUE(first->ReadValues(TDSTYPE_LEVEL, Given({{{"Drag", "Drag Factor"}, 3.0f}})));
    auto* second = new TuningDataScript_Ragdoll();
    // Gives no "Drag Factor". The second script replaces the first as a whole, so the 3 read
    // before is not carried over and that multiplier is 1 again.
    ASSERT_TRUE(second->ReadValues(TDSTYPE_LEVEL, Given({{{"Blast", "BlastFactor"}, 0.5f}})));
    EXPECT_EQ(M()->GetScript(TDSTYPE_LEVEL, TuningDataScript_Ragdoll::kSlot), second);
    EXPECT_EQ(M()->GetValue(1412), 2.0f);
    EXPECT_EQ(M()->GetValue(1413), 10.0f);
}

// A script without a valid value set has no place in the manager's tables: it is refused and
// every value set keeps its scripts and values.
TEST_F(TuningManager, FileScriptWithoutValidSetIsRefused) {
    const int slot = TuningDataScript_LandMine::kSlot;
    TuningDataScript* kept[TuningDataManager::kSetCount];
    for (int set = 0; set < TuningDataManager::kSetCount; ++set)
        kept[set] = M()->GetScript(set, slot);
    for (int bad : {static_cast<int>(TDSTYPE_NUM), -1, 6, 1000}) {
        SCOPED_TRACE(bad);
        // Held by a unique_ptr because a refused script never enters the manager's tables and
        // stays with the test.
        auto script = std::make_unique<TuningDataScript_LandMine>();
        EXPECT_FALSE(script->ReadValues(bad, Given({{{"Blast", "Force"}, 1.0f}})));
        EXPECT_FALSE(script->IsRegistered());
        EXPECT_FALSE(script->Register());  // still no set
        script.reset();                    // never registered: leaves the tables alone
        for (int set = 0; set < TuningDataManager::kSetCount; ++set)
            EXPECT_EQ(M()->GetScript(set, slot), kept[set]);
        EXPECT_EQ(M()->GetValue(1398), 50.0f);
        // Destroying the refused script must not clear the cells that the manager's own script
        // fills for the same indexes.
        EXPECT_NE(M()->GetUnit(TDSTYPE_GLOBALNORMAL, 1398), nullptr);
    }
}

TEST_F(TuningManager, ReReadUpdatesInPlaceButKeepsTheSet) {
    auto* script = new TuningDataScript_NukeLauncher();
    ASSERT_TRUE(
        script->ReadValues(TDSTYPE_GLOBALHARD, Given({{{"Missile", "FlightSpeed"}, 2.0f}})));
    // The second read overwrites the first: the unit ends at 3, not at 2 * 3.
    ASSERT_TRUE(
        script->ReadValues(TDSTYPE_GLOBALHARD, Given({{{"Missile", "FlightSpeed"}, 3.0f}})));
    EXPECT_EQ(M()->GetUnit(TDSTYPE_GLOBALHARD, 1353)->m_Value, 3.0f);
    // Its units sit under the hard set; moving them would leave dangling cells.
    EXPECT_FALSE(script->ReadValues(TDSTYPE_LEVEL, Given({{{"Missile", "FlightSpeed"}, 4.0f}})));
    EXPECT_EQ(script->GetValueSet(), TDSTYPE_GLOBALHARD);
    EXPECT_EQ(M()->GetUnit(TDSTYPE_GLOBALHARD, 1353)->m_Value, 3.0f);
    EXPECT_EQ(M()->GetUnit(TDSTYPE_LEVEL, 1353)->m_Value, 1.0f);
}

TEST_F(TuningManager, ManagerScriptsCarryBaseNamesAndSetDefaults) {
    TuningDataScript* s = M()->GetScript(TDSTYPE_GLOBALHARD, TuningDataScript_HandGrenade::kSlot);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetBaseName(), "TDS_handGrenade");
    // The cliff mite script has this same key name in the hard set, so the key tells the set and
    // not the class. The base name tells the classes apart.
    EXPECT_EQ(s->GetKeyName(), "TuningDataScript_Resource_GlobalHard");
    EXPECT_TRUE(s->IsRegistered());
    // A builder-made script holds the class defaults whatever set it will read.
    TuningDataScript_Sentinel fresh;
    EXPECT_EQ(fresh.GetKeyName(), "TuningDataScript_Resource");
    ASSERT_EQ(fresh.GetUnits().size(), 27u);
    // GetUnits is indexed by position within the script, counted from 0, and not by the value
    // index that the manager uses.
    EXPECT_EQ(fresh.GetUnits()[4]->m_Value, 80.0f);  // 422 "SpottingIdle" "RangeMax"
}

// The comparison is exact, without tolerance. Floats of this size are 0.0078125 apart, so the
// neighbours tested are -99999.890625 and -99999.90625, and both count as given values.
TEST(TuningNotGiven, OnlyTheMarkerCounts) {
    EXPECT_TRUE(IsTuningValueNotGiven(-99999.8984375f));
    EXPECT_FALSE(IsTuningValueNotGiven(std::nextafter(-99999.8984375f, 0.0f)));
    EXPECT_FALSE(IsTuningValueNotGiven(std::nextafter(-99999.8984375f, -1e9f)));
    EXPECT_FALSE(IsTuningValueNotGiven(-99999.0f));
}

}  // namespace

// A tuning script has nothing to read: loading it leaves it loaded, so the resource manager's
// preload neither reports it as failed nor tries it again.
TEST_F(TuningManager, ScriptsCountAsLoadedAndReportNoFailure) {
    // Static because the hook's lambda captures nothing and so cannot reach a local. It keeps its
    // contents between runs of the test, hence the clear.
    static std::vector<std::string> failures;
    failures.clear();
    SetResourceFailureHook([](const std::string& message) { failures.push_back(message); });
    // Makes the tuning manager for its side effect: its scripts then appear among the resource
    // manager's resources.
    M();
    size_t scripts = 0;
    for (ResourceObject* resource : ResourceManager::Instance().GetResources()) {
        if (!dynamic_cast<TuningDataScript*>(resource)) continue;
        ++scripts;
        EXPECT_TRUE(resource->TryLoad());
        EXPECT_TRUE(resource->IsLoaded());
        resource->Unload();
        EXPECT_FALSE(resource->IsLoaded());
    }
    // Without this the test would pass even if the loop found no script at all.
    EXPECT_GT(scripts, 0u);
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
    // The hook is global, so it is taken out before other tests can report into this vector.
    SetResourceFailureHook(nullptr);
    ResourceManager::DestroyInstance();
}
