// An input script's waits on saved games and on the mission's outcome, asked as a scripted run
// asks them (the judge the application's services install): "saved" counts the current
// profile's whole saves in the saves folder, not its level-start records nor another profile's
// saves; "outcome" waits while no mission end shows; "team" and the scores wait while no
// network game runs, "holding" while no player is in play, "beside" while no other player's
// body stands and "alone" while there is no game to be alone in; words a condition cannot take
// name nothing there is.
#include <gtest/gtest.h>

#include <string>

#include "game/PlayerProfile.h"
#include "game/SaveGameManager.h"
#include "platform/input/HeadlessInput.h"
#include "tests/app/AppHooksSupport.h"

namespace {

using plat::headless_input::WaitAnswer;

class ScriptWaitsTest : public AppHooksTest {
protected:
    WaitAnswer Ask(const std::string& condition) {
        const plat::headless_input::WaitJudge judge = plat::headless_input::GetWaitJudge();
        if (!judge) {
            ADD_FAILURE() << "no wait judge installed";
            return WaitAnswer::Unknown;
        }
        m_Why.clear();
        return judge(condition, m_Why);
    }
    // A record in the saves folder (its state file does not matter to the count).
    void Record(const std::string& file, const std::string& profile, int32_t kind) {
        SaveGameInfo info;
        info.displayName = info.fileName = file;
        info.profileName = profile;
        info.kind = kind;
        ASSERT_TRUE(SaveGameManager::Instance()->WriteSaveInfo(info, file + SaveGameManager::kRecordExtension));
    }
    std::string m_Why;
};

}  // namespace

TEST_F(ScriptWaitsTest, SavedCountsTheCurrentProfilesWholeSavesAlone) {
    m_Hooks.SelectNewProfile("Tamsel");
    EXPECT_EQ(Ask("saved 0"), WaitAnswer::Holds);
    EXPECT_EQ(Ask("saved 1"), WaitAnswer::NotYet);
    // A level-start record is no saved game; another profile's save is not this one's.
    Record("Cinderholt 001", "Tamsel", 0);
    Record("Ordway 10_00_00 01_02_2026", "Ordway", 1);
    EXPECT_EQ(Ask("saved 1"), WaitAnswer::NotYet);
    Record("Cinderholt 12_30_05 20_12_2026", "Tamsel", 1);
    EXPECT_EQ(Ask("saved 1"), WaitAnswer::Holds);
    EXPECT_EQ(Ask("saved 2"), WaitAnswer::NotYet);
    // Counting reads the folder: the manager's own list (the load screen's) is left as it was.
    EXPECT_TRUE(SaveGameManager::Instance()->GetRecords().empty());
}

TEST_F(ScriptWaitsTest, OutcomeWaitsForTheMissionsEnd) {
    m_Hooks.SelectNewProfile("Tamsel");
    for (const char* outcome : {"outcome success", "outcome failure", "outcome recalled"})
        EXPECT_EQ(Ask(outcome), WaitAnswer::NotYet) << outcome;
}

// Outside a network game no player is on a team yet: the wait waits.
TEST_F(ScriptWaitsTest, TeamWaitsWithoutANetworkGame) {
    EXPECT_EQ(Ask("team 1 1"), WaitAnswer::NotYet);
    EXPECT_EQ(Ask("team 32 2"), WaitAnswer::NotYet);
    // Nor has anyone a score, nor is a lobby showing team scores.
    for (const char* wait : {"frags 4 5", "deaths 2 1", "bugkills 3 1", "tallies 1", "teamscores 0"})
        EXPECT_EQ(Ask(wait), WaitAnswer::NotYet) << wait;
    // Nor is there a player with a weapon in hand, nor another player's body to stand beside.
    EXPECT_EQ(Ask("holding MORITIA_MK2_CARBINE"), WaitAnswer::NotYet);
    EXPECT_EQ(Ask("beside 2 2"), WaitAnswer::NotYet);
    EXPECT_EQ(Ask("beside 32 0"), WaitAnswer::NotYet);
    // Nor is a host left alone in one.
    EXPECT_EQ(Ask("alone"), WaitAnswer::NotYet);
}

TEST_F(ScriptWaitsTest, WordsTheConditionsCannotTakeNameNothing) {
    struct Case {
        const char* condition;
        const char* why;
    } cases[] = {
        {"saved", "\"saved\" takes a number of saved games"},
        {"saved one", "\"saved\" takes a number of saved games"},
        {"saved -1", "\"saved\" takes a number of saved games"},
        {"saved 1 2", "\"saved\" takes a number of saved games"},
        {"outcome", "\"outcome\" takes success, failure or recalled"},
        {"outcome won", "\"outcome\" takes success, failure or recalled"},
        {"outcome success now", "\"outcome\" takes success, failure or recalled"},
        {"team", "\"team\" takes a player's number (1 to 32) and a team (1 or 2)"},
        {"team 2", "\"team\" takes a player's number (1 to 32) and a team (1 or 2)"},
        {"team 0 1", "\"team\" takes a player's number (1 to 32) and a team (1 or 2)"},
        {"team 33 1", "\"team\" takes a player's number (1 to 32) and a team (1 or 2)"},
        {"team 2 0", "\"team\" takes a player's number (1 to 32) and a team (1 or 2)"},
        {"team 2 3", "\"team\" takes a player's number (1 to 32) and a team (1 or 2)"},
        {"team 2 2 1", "\"team\" takes a player's number (1 to 32) and a team (1 or 2)"},
        {"used", "\"used\" takes a usable object's name and a number"},
        {"used Hatch", "\"used\" takes a usable object's name and a number"},
        {"used Hatch one", "\"used\" takes a usable object's name and a number"},
        {"frags", "\"frags\" takes a player's number (1 to 32) and a number"},
        {"frags 2", "\"frags\" takes a player's number (1 to 32) and a number"},
        {"frags 0 1", "\"frags\" takes a player's number (1 to 32) and a number"},
        {"frags 33 1", "\"frags\" takes a player's number (1 to 32) and a number"},
        {"frags 2 many", "\"frags\" takes a player's number (1 to 32) and a number"},
        {"deaths 0 1", "\"deaths\" takes a player's number (1 to 32) and a number"},
        {"deaths 2", "\"deaths\" takes a player's number (1 to 32) and a number"},
        {"bugkills 33 1", "\"bugkills\" takes a player's number (1 to 32) and a number"},
        {"bugkills 2 1 1", "\"bugkills\" takes a player's number (1 to 32) and a number"},
        {"tallies", "\"tallies\" takes one number"},
        {"tallies four", "\"tallies\" takes one number"},
        {"teamscores", "\"teamscores\" takes one number"},
        {"teamscores 1 2", "\"teamscores\" takes one number"},
        {"holding", "\"holding\" takes a kind of carried weapon"},
        {"holding SHOTGUN", "\"holding\" takes a kind of carried weapon"},
        {"holding STATIC_DOUBLE", "\"holding\" takes a kind of carried weapon"},
        {"holding NONE", "\"holding\" takes a kind of carried weapon"},
        {"holding ROCKET_LAUNCHER now", "\"holding\" takes a kind of carried weapon"},
        {"beside", "\"beside\" takes a player's number (1 to 32) and a distance"},
        {"beside 2", "\"beside\" takes a player's number (1 to 32) and a distance"},
        {"beside 0 2", "\"beside\" takes a player's number (1 to 32) and a distance"},
        {"beside 33 2", "\"beside\" takes a player's number (1 to 32) and a distance"},
        {"beside 2 -1", "\"beside\" takes a player's number (1 to 32) and a distance"},
        {"beside 2 near", "\"beside\" takes a player's number (1 to 32) and a distance"},
        {"beside 2 inf", "\"beside\" takes a player's number (1 to 32) and a distance"},
        {"beside 2 2 3", "\"beside\" takes a player's number (1 to 32) and a distance"},
        {"alone 1", "\"alone\" takes nothing more"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ask(c.condition), WaitAnswer::Unknown) << c.condition;
        EXPECT_EQ(m_Why, c.why) << c.condition;
    }
}
