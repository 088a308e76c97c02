// Player scores and their records: records made for the level list, kept for levels the list
// no longer knows, best times and scores, and reading records back.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/PQVariableList.h"
#include "game/PlayerScore.h"
#include "profile_support.h"
#include "tests/app/AppHooksSupport.h"

namespace {

std::vector<std::string> RecordNames(PlayerScore& score) {
    score.WriteVariables();
    auto* list = score.GetVariableSet()->FindAs<PQVariableListAbstractRef>("LevelRecords");
    std::vector<std::string> names;
    for (size_t i = 0; i < list->GetCount(); ++i) names.push_back(list->GetElementText(i));
    return names;
}

std::vector<std::string> LevelNames(const PlayerScore& score) {
    std::vector<std::string> names;
    for (LevelRecord* record : score.GetLevelRecords()) names.push_back(record->GetLevelName());
    return names;
}

TEST(PlayerScore, EveryListedLevelGetsARecordWithTwentyDeathRecords) {
    PlayerScore score("Odile Fenn");
    score.SyncLevelRecords({"Level_Brack", "Level_Sollum", "Level_Tarrow", "Extra_Vane"});
    ASSERT_EQ(LevelNames(score),
              (std::vector<std::string>{"Level_Brack", "Level_Sollum", "Level_Tarrow", "Extra_Vane"}));
    for (LevelRecord* record : score.GetLevelRecords()) {
        const auto deaths = record->GetDeathRecords();
        ASSERT_EQ(deaths.size(), 20u);
        for (size_t i = 0; i < deaths.size(); ++i) {
            EXPECT_EQ(deaths[i]->GetEntityNiceName(), LevelRecord::kCreatureKinds[i]);
            EXPECT_EQ(deaths[i]->GetDeathToll(), 0u);
        }
        EXPECT_FALSE(record->m_UnlockedForLevelAttack);
        EXPECT_TRUE(record->m_LevelAttackEasyAvailable);
        EXPECT_TRUE(record->m_LevelAttackNormalAvailable);
        EXPECT_TRUE(record->m_LevelAttackHardAvailable);
    }
    EXPECT_EQ(RecordNames(score).size(), 4u);
}

TEST(PlayerScore, RecordsOfLevelsTheListNoLongerHoldsAreKept) {
    PlayerScore score("Odile Fenn");
    score.SyncLevelRecords({"Level_Brack", "Level_Sollum"});
    score.FindLevelRecord("Level_Brack")->UpdateBestScore(900);
    // The description of Level_Brack failed to load this time; a new level appeared.
    score.SyncLevelRecords({"Level_Sollum", "Level_Quay"});
    EXPECT_EQ(LevelNames(score),
              (std::vector<std::string>{"Level_Brack", "Level_Sollum", "Level_Quay"}));
    EXPECT_EQ(score.FindLevelRecord("Level_Brack")->GetBestScore(), 900);
    const auto names = RecordNames(score);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], score.FindLevelRecord("Level_Brack")->GetName());
}

// A level named twice gets one record, the second naming finding the record the first made;
// a name differing only in case is another level.
TEST(PlayerScore, ALevelTheListNamesTwiceGetsOneRecord) {
    PlayerScore score("Odile Fenn");
    score.SyncLevelRecords({"Level_Brack"});
    score.SyncLevelRecords({"Level_Sollum", "Level_Brack", "Level_Sollum", "level_sollum", "Level_Sollum"});
    EXPECT_EQ(LevelNames(score), (std::vector<std::string>{"Level_Brack", "Level_Sollum", "level_sollum"}));
    EXPECT_EQ(RecordNames(score).size(), 3u);
}

TEST(PlayerScore, AnEmptyLevelListChangesNothing) {
    PlayerScore score("Odile Fenn");
    score.SyncLevelRecords({"Level_Brack"});
    PlayerScore::SetLevelListProvider(nullptr);
    score.SyncLevelRecords();
    score.SyncLevelRecords(std::vector<std::string>{});
    EXPECT_EQ(LevelNames(score), (std::vector<std::string>{"Level_Brack"}));
}

TEST(PlayerScore, TheLevelListProviderFeedsSyncOnSave) {
    PlayerScore::SetLevelListProvider([] { return std::vector<std::string>{"Level_Hale"}; });
    PlayerScore score("Odile Fenn");
    ObjectSet set;
    score.CollectSaveObjects(set);
    PlayerScore::SetLevelListProvider(nullptr);
    EXPECT_EQ(LevelNames(score), (std::vector<std::string>{"Level_Hale"}));
    EXPECT_EQ(set.GetCount(), 1u + 20u);
}

TEST(PlayerScore, FindingALevelIsExactAndCaseSensitive) {
    PlayerScore score("Odile Fenn");
    score.SyncLevelRecords({"level_a"});
    EXPECT_EQ(score.FindLevelRecord("Level_A"), nullptr);
    EXPECT_NE(score.FindLevelRecord("level_a"), nullptr);
    EXPECT_EQ(score.FindLevelRecord("level_"), nullptr);
}

TEST(PlayerScore, LevelAttackLevelsAreTheUnlockedRecordsInOrder) {
    PlayerScore score("Odile Fenn");
    score.SyncLevelRecords({"L1", "L2", "L3"});
    EXPECT_FALSE(score.AnyUnlockedForLevelAttack());
    score.FindLevelRecord("L3")->m_UnlockedForLevelAttack = true;
    score.FindLevelRecord("L1")->m_UnlockedForLevelAttack = true;
    std::vector<std::string> names;
    score.CollectLevelAttackLevels(names);
    EXPECT_EQ(names, (std::vector<std::string>{"L1", "L3"}));
    EXPECT_TRUE(score.IsUnlockedForLevelAttack("L3"));
    EXPECT_FALSE(score.IsUnlockedForLevelAttack("L2"));
    EXPECT_FALSE(score.IsUnlockedForLevelAttack("L9"));
    EXPECT_TRUE(score.AnyUnlockedForLevelAttack());
}

// The index answers as FindLevelRecord does. Enough levels that names share home slots and
// probe past each other, and names that differ from a held one only in case or by a character.
TEST(LevelRecordIndex, FindsWhatTheScoresOwnSearchFinds) {
    PlayerScore score("Odile Fenn");
    std::vector<std::string> levels;
    for (int i = 0; i < 300; ++i) levels.push_back("Level_Marsh" + std::to_string(i));
    score.SyncLevelRecords(levels);
    const LevelRecordIndex index = score.IndexLevelRecords();
    EXPECT_EQ(index.GetRecords(), score.GetLevelRecords());
    for (const std::string& level : levels) {
        ASSERT_NE(index.Find(level), nullptr) << level;
        EXPECT_EQ(index.Find(level), score.FindLevelRecord(level)) << level;
    }
    for (const char* missing : {"level_marsh7", "LEVEL_MARSH7", "Level_Marsh", "Level_Marsh300", "Level_Marsh07",
                                "Level_Marsh7 ", ""})
        EXPECT_EQ(index.Find(missing), nullptr) << missing;
}

// A damaged or edited profile may hold two records of one level: the first answers, whether it
// was given at the start or added, and through the table's growing.
TEST(LevelRecordIndex, TheFirstRecordOfANameAnswers) {
    std::vector<std::unique_ptr<LevelRecord>> owned;
    const auto record = [&owned](const std::string& level) {
        owned.push_back(std::make_unique<LevelRecord>(level));
        return owned.back().get();
    };
    LevelRecord* brack = record("Level_Brack");
    LevelRecord* sollum = record("Level_Sollum");
    const LevelRecordIndex given({brack, sollum, record("Level_Brack")});
    EXPECT_EQ(given.Find("Level_Brack"), brack);
    EXPECT_EQ(given.Find("Level_Sollum"), sollum);
    EXPECT_EQ(given.GetRecords().size(), 3u);

    LevelRecordIndex added;
    EXPECT_EQ(added.Find("Level_Brack"), nullptr);
    added.Add(brack);
    added.Add(record("Level_Brack"));
    for (int i = 0; i < 40; ++i) added.Add(record("Level_Quay" + std::to_string(i)));
    LevelRecord* quay3 = added.Find("Level_Quay3");
    ASSERT_NE(quay3, nullptr);
    added.Add(record("Level_Quay3"));
    for (int i = 40; i < 80; ++i) added.Add(record("Level_Quay" + std::to_string(i)));
    EXPECT_EQ(added.Find("Level_Brack"), brack);
    EXPECT_EQ(added.Find("Level_Quay3"), quay3);
    EXPECT_EQ(added.Find("Level_Quay3")->GetLevelName(), "Level_Quay3");
    for (int i = 0; i < 80; ++i) EXPECT_NE(added.Find("Level_Quay" + std::to_string(i)), nullptr) << i;
    EXPECT_EQ(added.GetRecords().size(), 83u);
}

TEST(LevelRecord, BestTimesAndScores) {
    struct TimeCase {
        float best;
        float offered;
        bool taken;
    } times[] = {
        {0.0f, 500.0f, true},    // no time yet: any time, also a long one
        {0.009f, 600.0f, true},  // under 0.01 counts as none
        {95.5f, 90.0f, true},
        {95.5f, 100.0f, false},
        {95.5f, 95.5f, false},
    };
    for (const TimeCase& c : times) {
        LevelRecord record("Level_Brack");
        if (c.best > 0.0f) {
            ASSERT_TRUE(record.UpdateBestTime(c.best));
        }
        EXPECT_EQ(record.UpdateBestTime(c.offered), c.taken) << c.best << " " << c.offered;
        EXPECT_EQ(record.GetBestTime(), c.taken ? c.offered : c.best);
    }
    LevelRecord record("Level_Brack");
    EXPECT_FALSE(record.UpdateBestScore(0));
    EXPECT_FALSE(record.UpdateBestScore(-5));
    EXPECT_TRUE(record.UpdateBestScore(1));
    EXPECT_EQ(record.GetBestScore(), 1);
    record.m_UnlockedForLevelAttack = true;
    record.m_LevelAttackHardAvailable = false;
    record.ResetLevelAttack();
    EXPECT_FALSE(record.m_UnlockedForLevelAttack);
    EXPECT_TRUE(record.m_LevelAttackHardAvailable);
    EXPECT_EQ(record.GetBestScore(), 0);
    EXPECT_EQ(record.GetBestTime(), 0.0f);
}

TEST(LevelRecord, DeathTollsByKind) {
    LevelRecord record("Level_Brack");
    record.AddDeathRecords();
    record.GetDeathRecordOf("Tiger")->SetDeathToll(14);
    EXPECT_EQ(record.GetDeathToll("Tiger"), 14u);
    EXPECT_EQ(record.GetDeathToll("Gnat"), 0u);
    EXPECT_TRUE(record.FindDeathRecord("RoyalX"));
    EXPECT_FALSE(record.FindDeathRecord("royalx"));
}

TEST(PlayerScore, ReadingKeepsRecordsAlreadyHeldAndSkipsNamesOfNoRecord) {
    auto score = std::make_unique<PlayerScore>("Odile Fenn");
    score->SyncLevelRecords({"Level_Brack"});
    auto* list = score->GetVariableSet()->FindAs<PQVariableListAbstractRef>("LevelRecords");
    // Already holding records: the names are ignored.
    auto* stray = new LevelRecord("Level_Stray");  // the fresh score below takes it
    list->Append(stray->GetName(), true);
    score->ReadVariables();
    EXPECT_EQ(LevelNames(*score), (std::vector<std::string>{"Level_Brack"}));

    // A fresh score reading a damaged list: names of nothing or of another class are passed
    // over, and a record another score holds is not taken.
    PlayerScore fresh;
    auto* freshList = fresh.GetVariableSet()->FindAs<PQVariableListAbstractRef>("LevelRecords");
    freshList->Append("NoSuchRecord", true);
    freshList->Append(score->GetName(), true);
    freshList->Append(score->FindLevelRecord("Level_Brack")->GetName(), true);
    freshList->Append(stray->GetName(), true);
    fresh.ReadVariables();
    EXPECT_EQ(LevelNames(fresh), (std::vector<std::string>{"Level_Stray"}));
    fresh.ReadVariables();  // the second reflect pass adds nothing
    EXPECT_EQ(LevelNames(fresh).size(), 1u);
    EXPECT_EQ(stray->GetOwner(), &fresh);
}

}  // namespace

// The running program: the application installs the level list as the provider, so a profile
// saved after the list is built holds one record per single-player level of the installation.
TEST(PlayerScore, TheApplicationsLevelListGivesAProfileItsRecords) {
    AppHooks hooks;
    hooks.BuildLevelList();
    PlayerProfile& profile = hooks.SelectNewProfile("Odile Fenn");
    ASSERT_NE(profile.GetScore(), nullptr);
    // The campaign's levels, then its extra level.
    EXPECT_EQ(LevelNames(*profile.GetScore()),
              (std::vector<std::string>{"Level_CommandShip", "Level_Cinderholt", "Level_Velloran"}));
    EXPECT_EQ(profile.GetScore()->GetLevelRecords().front()->GetDeathRecords().size(), 20u);

    std::ifstream file(AppHooks::Path(hooks.Get().GetProfilesFolder()) + "/Odile Fenn");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("LevelName: { \"Level_Cinderholt\" }"), std::string::npos)
        << text.str();
}
