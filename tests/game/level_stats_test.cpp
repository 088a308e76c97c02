// Level statistics: the defaults of a level without a ".stats" file, the value a file gives
// the loading screen, and the text form read back.
#include <sstream>

#include "core/Abstract.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "level_support.h"

namespace {

using level_test::LevelTest;

class LevelStatsTest : public LevelTest {
protected:
    GameSession& Level(const std::string& name) {
        GameSession& session = Start();
        session.SetLevelName(name);
        return session;
    }
};

TEST_F(LevelStatsTest, MissingFileGivesTheDefaults) {
    GameSession& session = Level("Level_Quarry");
    session.LoadLevelStats();
    ASSERT_NE(session.GetLevelStats(), nullptr);
    EXPECT_EQ(session.GetLoadingScreenValue(), 25000);
    EXPECT_EQ(session.GetLevelStats()->GetLoadingImage(), "");
}

TEST_F(LevelStatsTest, FileSetsTheLoadingScreenValueAndReplacesTheOldObject) {
    WriteLevelScript("Level_Quarry", "Level_Quarry.stats",
                     Object("LevelStats", "Stats_Quarry", "",
                            "\tNumObjects: { \"1200\" }\n\tLoadingImage: { \"quarry.tga\" }\n"));
    GameSession& session = Level("Level_Quarry");
    session.LoadLevelStats();
    LevelStats* first = session.GetLevelStats();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(session.GetLoadingScreenValue(), 1200);
    EXPECT_EQ(first->GetLoadingImage(), "quarry.tga");

    // Loading again deletes the old object first, so the file's object name is free again.
    session.LoadLevelStats();
    ASSERT_NE(session.GetLevelStats(), nullptr);
    EXPECT_EQ(session.GetLevelStats()->GetName(), "Stats_Quarry");
    EXPECT_EQ(session.GetLoadingScreenValue(), 1200);
}

// The session owns its statistics: a second object read takes the first one's place, and the
// first is deleted rather than left to no one.
TEST_F(LevelStatsTest, ASecondStatisticsObjectTakesThePlaceOfTheFirst) {
    WriteLevelScript("Level_Quarry", "Level_Quarry.stats",
                     Object("LevelStats", "Stats_First", "", "\tNumObjects: { \"10\" }\n") +
                         Object("LevelStats", "Stats_Second", "", "\tNumObjects: { \"20\" }\n"));
    GameSession& session = Level("Level_Quarry");
    const size_t live = ObjectRegistry::Instance().GetLiveCount();
    session.LoadLevelStats();
    ASSERT_NE(session.GetLevelStats(), nullptr);
    EXPECT_EQ(session.GetLevelStats()->GetName(), "Stats_Second");
    EXPECT_EQ(session.GetLoadingScreenValue(), 20);
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Stats_First"), nullptr);
    // The session's own statistics from its construction went too: one object for one.
    EXPECT_EQ(ObjectRegistry::Instance().GetLiveCount(), live);
}

TEST_F(LevelStatsTest, FileWithoutStatisticsGivesTheDefaults) {
    WriteLevelScript("Level_Quarry", "Level_Quarry.stats", "// nothing here\n");
    GameSession& session = Level("Level_Quarry");
    session.LoadLevelStats();
    ASSERT_NE(session.GetLevelStats(), nullptr);
    EXPECT_EQ(session.GetLoadingScreenValue(), 25000);
}

TEST_F(LevelStatsTest, TextFormReadsBackTheSameValues) {
    Level("Level_Quarry");
    auto* stats = new LevelStats;
    stats->SetName("Stats_Written");
    stats->SetObjectCount(4321);
    stats->SetLoadingImage("dusk.tga");
    ObjectSet set;
    set.Add(stats);
    std::ostringstream text;
    WriteObjectsText(text, set);
    delete stats;

    ASSERT_TRUE(LoadScriptText("stats", text.str()));
    GameSession::FinishBatch(true);
    LevelStats* read = Session().GetLevelStats();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetObjectCount(), 4321);
    EXPECT_EQ(read->GetLoadingImage(), "dusk.tga");
}

}  // namespace
