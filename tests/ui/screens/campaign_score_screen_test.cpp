// The campaign score after a won level: the ranks' bounds, the booking into the profile (the
// totals, the level opened for level attack, the next level's start save and choice, the extras
// by their rules, against a plain model of the rules), the rank by the booked total, the last
// campaign level leading to the credits and its outro, the message that shrinks to fit, the
// stress test's next mission and the profile written once, on leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/PQVariable.h"
#include "tests/ui/screens/LevelScreensFixture.h"
#include "ui/UIQuad.h"
#include "ui/UIUnlockableExtra.h"
#include "ui/screens/UIScreenCampaignScore.h"

namespace {

using Score = UIScreenCampaignScore;

// Fixture for the score screen: each test starts from a small campaign, a fresh profile and hooks
// that write what the screen asks of them into the log as text. Tests choose the won level through
// current and fill the kill register. Showing the screen then books the result, which they read
// back from the profile, the widgets and the log.
class CampaignScoreScreenTest : public LevelScreensFixture {
protected:
    void SetUp() override {
        LevelScreensFixture::SetUp();
        // Added only when the interface has no screen of this id yet. A plain UIScreen is enough,
        // because the tests check only which id is reached.
        if (!UI().FindScreen(Score::kCreditsScreen)) UI().AddScreen(std::make_unique<UIScreen>(Score::kCreditsScreen));
        // The last value is the level's number. The gap after 4 matters: Level_Greyweir has no
        // level 5 to lead to, 11 ends the campaign, and 0 is the level whose result is not booked.
        BuildLevels({{"Level_Emberfall", "GITYPE_SINGLEPLAYER", 3},
                     {"Level_Greyweir", "GITYPE_SINGLEPLAYER", 4},
                     {"Level_Lastlight", "GITYPE_SINGLEPLAYER", 11},
                     {"Level_Drillyard", "GITYPE_SINGLEPLAYER", 0}});
        current = FindLevel("Level_Emberfall");
        current->SetAllowedInLevelAttack(true);
        MakeProfile("WREN");
        // The booking test reads Level_Emberfall's record straight through the returned pointer,
        // so its name must stay in this list.
        profile->GetScore()->SyncLevelRecords({"Level_Emberfall", "Level_Greyweir"});
        hooks = MakeHooks();
        // Replaced after MakeHooks, which assigns the whole set, and before SetUIScreenHooks hands
        // the set over. The text form is matched literally, as in "totals 2499 142".
        hooks.setRecordTotals = [this](int32_t score, int32_t bugs) {
            log.push_back("totals " + std::to_string(score) + " " + std::to_string(bugs));
        };
        SetUIScreenHooks(hooks);
    }
    // The qualified name is needed: this Screen hides the fixture's template of the same name.
    static Score& Screen() { return FrontEndFixture::Screen<Score>(Score::kScreenId); }
    PlayerScore& Totals() { return *profile->GetScore(); }
    // The level's kills and its score as the register computes it.
    static int32_t LevelScore(uint32_t kills) {
        // The kills stay in the shared register after the call, and that is what the screen books
        // later. Kills of other kinds set earlier count in the returned score too.
        RegisterManager::Instance()->SetKills(RegisterManager::KILLS_WARRIOR, kills);
        return static_cast<int32_t>(RegisterManager::Instance()->ComputeTotalScore(false));
    }
    int Saves() {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& line) {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test.
            return line.rfind("save ", 0) == 0;
        }));
    }

    UIScreenHooks hooks;
};

}  // namespace

TEST_F(CampaignScoreScreenTest, RanksCoverEveryScoreFromNoneOnAndNothingBelow) {
    const std::vector<Score::RankRow> table = Score::BuildRankTable();
    ASSERT_EQ(table.size(), 25u);
    // Each rank must begin one point above the end of the one before, so a gap and an overlap both
    // fail. The last row's upper bound is never incremented, so a bound of INT32_MAX could not
    // overflow here.
    for (size_t i = 1; i < table.size(); ++i) EXPECT_EQ(table[i].lowest, table[i - 1].highest + 1) << table[i].key;
    const struct {
        int32_t score;
        const wchar_t* rank;
    } cases[] = {
        {0, L"[UI_RANK_MARAUDER_VOLUNTEER]"},  {2499, L"[UI_RANK_MARAUDER_VOLUNTEER]"},
        {2500, L"[UI_RANK_MARAUDER_ROOKIE]"},  {149999, L"[UI_RANK_MARAUDER_VETERAN]"},
        {999999, L"[UI_RANK_MARAUDER_ULTIMATE]"}, {1000000, L"[UI_RANK_MARAUDER_ELITE]"},
        {INT32_MAX, L"[UI_RANK_MARAUDER_ELITE]"}, {-1, L"[UI_UNAVAILABLE]"},
        {INT32_MIN, L"[UI_UNAVAILABLE]"},
    };
    for (const auto& c : cases) EXPECT_EQ(Score::GetRankText(table, c.score), c.rank) << c.score;
}

TEST_F(CampaignScoreScreenTest, AWonLevelIsBookedAndTheNextOneStartsFromItsSave) {
    const int32_t levelScore = LevelScore(40);
    ASSERT_GT(levelScore, 0);
    // A second kind of kill shows that the booking sums over kinds. The score is computed again
    // below because the first value covers the 40 warriors alone.
    RegisterManager::Instance()->SetKills(RegisterManager::KILLS_HOPPER, 2);
    const int32_t levelScoreAll = static_cast<int32_t>(RegisterManager::Instance()->ComputeTotalScore(false));
    // Booked, the total stands just under the second rank; counted twice it would pass it.
    Totals().m_TotalCampaignScore = 2499 - levelScoreAll;
    // 100 booked before, plus 40 warriors and 2 hoppers, gives the 142 expected below.
    Totals().m_TotalCampaignBugsKilled = 100;
    profile->SetDifficulty(PlayerProfile::DIFFICULTY_NORMAL);
    // The booking happens as the screen is entered, so the totals, register and difficulty must be
    // set before this.
    Show(Score::kScreenId);
    EXPECT_EQ(Totals().m_TotalCampaignScore, 2499);
    EXPECT_EQ(Totals().m_TotalCampaignBugsKilled, 142);
    EXPECT_EQ(Screen().GetRankText()->text.text, L"[UI_RANK_MARAUDER_VOLUNTEER]");
    // Looked up by name, since current has already moved on to the next level by now.
    EXPECT_EQ(Screen().GetLevelText()->text.text, FindLevel("Level_Emberfall")->GetDisplayString());
    EXPECT_EQ(Screen().GetProfileText()->text.text, L"WREN");
    EXPECT_EQ(Screen().GetDifficultyText()->text.text, L"[UI_DIFFICULTY_NORMAL]");
    const LevelRecord* record = Totals().FindLevelRecord("Level_Emberfall");
    EXPECT_TRUE(record->m_UnlockedForLevelAttack);
    EXPECT_TRUE(record->m_LevelAttackEasyAvailable && record->m_LevelAttackNormalAvailable &&
                record->m_LevelAttackHardAvailable);
    // The next level's start: its save in the folder, and the chosen level.
    EXPECT_NE(std::find(log.begin(), log.end(), "totals 2499 142"), log.end());
    // The booking moves the choice from level 3 to level 4.
    EXPECT_EQ(current, FindLevel("Level_Greyweir"));
    std::vector<std::string> saves;
    for (const auto& entry : std::filesystem::directory_iterator(m_Root.Path() + "/Saves"))
        saves.push_back(entry.path().filename().string());
    EXPECT_EQ(saves.size(), 1u);
    EXPECT_TRUE(Score::IsProfileChanged());
    // Next mission and main menu; texts hidden until the backdrop was lit, shown now.
    ASSERT_NE(Screen().GetButton(Score::kNextMission), nullptr);
    ASSERT_NE(Screen().GetButton(Score::kMainMenu), nullptr);
    EXPECT_EQ(Screen().GetButton(Score::kContinue), nullptr);
    EXPECT_FLOAT_EQ(Screen().GetButton(Score::kNextMission)->label.x, 870.4f);
    EXPECT_TRUE(Screen().GetRankText()->visible);
    EXPECT_FLOAT_EQ(Screen().GetBackdrop()->GetQuad().alpha[0], 1.0f);
    // The profile is marked as changed but not yet written; that waits until the screen is left.
    EXPECT_EQ(Saves(), 0);

    // On to the next mission: its briefing after it has loaded; the profile written once.
    TakeCalls();
    Click(*Screen().GetButton(Score::kNextMission));
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_EQ(Saves(), 1);
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "level \"Level_Greyweir\""), calls.end());
    EXPECT_EQ(UI().GetCurrentScreenId(), UIManager::kBriefingScreen);
    EXPECT_EQ(UI().mode, UIManager::kModeInGame);
}

TEST_F(CampaignScoreScreenTest, LevelZeroAddsNothingToTheTotals) {
    current = FindLevel("Level_Drillyard");
    // Called for its side effect: the register must hold a score worth adding, or unchanged totals
    // would prove nothing.
    LevelScore(40);
    Totals().m_TotalCampaignScore = 700;
    Show(Score::kScreenId);
    EXPECT_EQ(Totals().m_TotalCampaignScore, 700);
    EXPECT_EQ(Totals().m_TotalCampaignBugsKilled, 0);
    EXPECT_FALSE(Score::IsProfileChanged());
    // Nothing changed: nothing written.
    UI().CloseUI(0);
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_EQ(Saves(), 0);
}

TEST_F(CampaignScoreScreenTest, TheLastCampaignLevelLeadsToTheCreditsAndItsOutro) {
    struct Case {
        const char* what;
        bool skipMovies;
        int opened;
    } cases[] = {{"-skipmov", true, 0}, {"the outro plays", false, 1}};
    // The file only has to exist to be opened; the test counts openings and needs no playable
    // picture.
    std::ofstream(m_Root.Path() + "/UI/outro.avi") << "not a movie";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.localisedMoviesFolder = [] { return Path(""); };
        host.skipMovies = [&c] { return c.skipMovies; };
        // Nobody watches: an opened movie is skipped at once.
        host.unattended = [] { return true; };
        SetUIHost(host);
        current = FindLevel("Level_Lastlight");
        Show(Score::kScreenId);
        EXPECT_TRUE(Score::IsCampaignComplete());
        ASSERT_NE(Screen().GetButton(Score::kContinue), nullptr);
        EXPECT_EQ(Screen().GetButton(Score::kNextMission), nullptr);
        EXPECT_EQ(Screen().GetButton(Score::kMainMenu), nullptr);
        // The only button stands at 512, not at the 870.4 of the next mission button.
        EXPECT_FLOAT_EQ(Screen().GetButton(Score::kContinue)->label.x, 512.0f);
        Click(*Screen().GetButton(Score::kContinue));
        // Both cases must reach the credits: skipping the movie must not break the path to them.
        EXPECT_EQ(FollowTo(), Score::kCreditsScreen);
        EXPECT_EQ(UI().GetLastMoviesOpened(), c.opened);
        UI().CloseUI(0);
        ASSERT_TRUE(FramesUntilClosed());
    }
}

TEST_F(CampaignScoreScreenTest, TheStressTestGoesOnToTheNextMissionOrTheMainMenu) {
    host.stressTest = [] { return true; };
    SetUIHost(host);
    struct Case {
        const char* level;
        std::string next;
        int screen, mode;
    } cases[] = {{"Level_Emberfall", "Level_Greyweir", UIManager::kBriefingScreen, UIManager::kModeInGame},
                 {"Level_Greyweir", "Level_UserInterface", UIManager::kMainMenuScreen, UIManager::kModeFrontEnd}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        current = FindLevel(c.level);
        Show(Score::kScreenId);
        // One short frame without any click is enough for the stress test to move on.
        Frame(0.05f);
        EXPECT_EQ(UI().GetPendingLevelName(), c.next);
        EXPECT_EQ(UI().mode, c.mode);
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_EQ(UI().GetCurrentScreenId(), c.screen);
        // Drops the screen the round ended on, so the next round does not start from it.
        UI().SetCurrentScreen(nullptr, true);
    }
}

TEST_F(CampaignScoreScreenTest, ExtrasAreEarnedByTheirRulesAndTheDifficulty) {
    // Level 3 is won; "any level" is -1.
    struct Case {
        const char* what;
        // Difficulty runs 0 easy, 1 normal, 2 hard; total is the campaign score that rule 9
        // compares with an extra's value.
        int32_t difficulty, total;
        std::vector<std::vector<int32_t>> extras;  // id, level, rule, value
        // Compared as a whole vector, so the order of unlocking counts as well as the ids.
        std::vector<int32_t> unlocked;
    } cases[] = {
        {"completing the level, on any level", 1, 0, {{10, 3, 1}, {11, -1, 1}, {12, 5, 1}}, {10, 11}},
        {"hard brings every rule of the level up to hard",
         2, 0, {{20, 3, 1}, {21, 3, 2}, {22, 3, 3}, {23, 3, 4}, {24, 5, 4}}, {20, 21, 22, 23}},
        {"hard on a level whose hard extra names another level", 2, 0, {{30, 3, 2}, {31, 3, 3}, {32, 5, 4}}, {}},
        {"a hard extra of any level starts the collection", 2, 0, {{40, 3, 2}, {41, -1, 4}, {42, 3, 4}}, {40, 42}},
        {"easy collects rules 1 and 2 only", 0, 0, {{50, 3, 2}, {51, 3, 3}, {52, 3, 1}}, {50, 52}},
        {"normal without a normal extra collects nothing", 1, 0, {{60, 3, 2}, {61, 3, 4}}, {}},
        {"the campaign score", 1, 5000, {{70, 3, 9, 5000}, {71, -1, 9, 5001}, {72, 3, 9, 100}}, {70, 72}},
        {"other rules earn nothing here", 2, 0, {{80, 3, 5}, {81, 3, 11}, {82, 3, 0}}, {}},
    };
    // Rules 2 to 4 belong to difficulties 0 to 2, and one match collects the won level's rules
    // from 1 up to itself. On hard, extra 41 (any level, rule 4) collects 40 and 42 of level 3 but
    // not itself, as its own level is -1. For rule 9 the bound is inclusive: a total of 5000 earns
    // 70 but not 71, which asks 5001.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        extras.clear();
        // An extra listed without a fourth number gets the value -1.
        for (const auto& e : c.extras) AddExtra(e[0], e[1], e[2], e.size() > 3 ? e[3] : -1);
        // A new profile each round, so nothing unlocked by the case before hides a missing unlock.
        PlayerProfile& player = MakeProfile("WREN");
        player.SetDifficulty(c.difficulty);
        player.GetScore()->m_TotalCampaignScore = c.total;
        EXPECT_EQ(Score::GrantExtras(player, 3), static_cast<int32_t>(c.unlocked.size()));
        EXPECT_EQ(player.GetUnlockedItemIDs(), c.unlocked);
        // A second booking adds nothing more.
        EXPECT_EQ(Score::GrantExtras(player, 3), 0);
    }
}

TEST_F(CampaignScoreScreenTest, TheBookingMatchesTheRulesAsWrittenForEveryExtra) {
    // The rules as written: every qualifying extra adds its own id or the whole collection.
    auto model = [this](PlayerProfile& player, int32_t level) {
        // Starts from what the player already owns and works on a copy, so the model leaves the
        // profile untouched.
        std::vector<int32_t> ids = player.GetUnlockedItemIDs();
        auto add = [&ids](int32_t id) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        };
        for (const auto& extra : extras) {
            // A negative level means any level, so only an extra naming a different real level is
            // passed over.
            if (extra->GetUnlockingLevelId() != level && extra->GetUnlockingLevelId() >= 0) continue;
            const int32_t how = extra->GetHow();
            const int32_t difficulty = player.GetDifficulty();
            if (how == 1 || (how == 9 && player.GetScore()->m_TotalCampaignScore >= extra->GetUnlockValue())) {
                add(extra->GetExtraId());
            } else if (how >= 2 && how <= 4 && difficulty == how - 2) {
                // The collection asks for the exact level, unlike the trigger above. An any-level
                // extra can therefore start a collection it is not part of, though it may still be
                // added by rule 1 or 9.
                for (const auto& other : extras)
                    if (other->GetUnlockingLevelId() == level && other->GetHow() >= 1 && other->GetHow() <= how)
                        add(other->GetExtraId());
            }
        }
        return ids;
    };
    // The fixed seed repeats the same rounds in every run, so a failure can be found again by the
    // round number in the trace.
    std::mt19937 random(61);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        extras.clear();
        // Up to 30 extras share 20 ids, so duplicate ids turn up and must be unlocked once only.
        // Levels run from -1 to 2 and rules from 0 to 10, which takes in rules that earn nothing
        // here.
        const int count = 1 + static_cast<int>(random() % 30);
        for (int i = 0; i < count; ++i)
            AddExtra(static_cast<int32_t>(random() % 20), static_cast<int32_t>(random() % 4) - 1,
                     static_cast<int32_t>(random() % 11), static_cast<int32_t>(random() % 3000));
        PlayerProfile& player = MakeProfile("WREN");
        player.SetDifficulty(static_cast<int32_t>(random() % 3));
        player.GetScore()->m_TotalCampaignScore = static_cast<int32_t>(random() % 3000);
        // Items owned beforehand must keep their places and not be added twice.
        for (int i = 0; i < 3; ++i) player.UnlockItem(static_cast<int32_t>(random() % 20));
        // Must come before GrantExtras, because the model reads the unlocked items that the call
        // changes.
        const std::vector<int32_t> expected = model(player, 2);
        Score::GrantExtras(player, 2);
        EXPECT_EQ(player.GetUnlockedItemIDs(), expected);
    }
}

TEST_F(CampaignScoreScreenTest, TheUnlockedMessageShrinksUntilItFits) {
    std::filesystem::create_directories(m_Root.Path() + "/strings/lang_english");
    // The byte order mark of little-endian UTF-16, the encoding the table file is written in.
    std::string units = "\xFF\xFE";
    // The 120 letters make the line too wide for the starting scale of 0.7; %d takes the number of
    // extras.
    const std::string text = "UI_UNLOCKED_EXTRAS_MANYOF\tYou have earned %d extras: " + std::string(120, 'x') +
                             "\r\nUI_UNLOCKED_EXTRAS_ONEOF\tOne extra\r\n";
    // Each ASCII character becomes one 16-bit unit, low byte first. The braces append the zero
    // byte too, which a plain string literal would lose.
    for (const char ch : text) units += {ch, '\0'};
    // Binary mode keeps the bytes as built; a newline translation would insert a single byte and
    // shift every unit after it.
    std::ofstream(m_Root.Path() + "/strings/lang_english/score_test.txt", std::ios::binary) << units;
    Write(UIManager::kStringTableScript, "class_ResourceStringTable:\n{\n\t__GUID: { \"UIStringTable\" }\n"
                                         "\tFilename: { \"score_test.txt\" }\n}\n");
    // Loaded only after both the script and the text file it names are in place.
    UI().LoadStringTable();
    ASSERT_NE(UI().GetStringTable(), nullptr);
    struct Case {
        const char* what;
        std::vector<int32_t> ids;
        // The scale of the empty case is never compared, since no message widget is made when
        // nothing was earned.
        float scale;
    } cases[] = {
        // 8 units a glyph: 160 glyphs at 0.7 are 896 wide, at 0.6 768.
        {"many", {90, 91}, 0.6f},
        {"one", {95}, 0.7f},
        {"none", {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        extras.clear();
        // Rule 1 on level 3: winning Level_Emberfall earns it on any difficulty.
        for (int32_t id : c.ids) AddExtra(id, 3, 1);
        MakeProfile("WREN");
        // Chosen again every round, as the booking of the round before moved the choice on.
        current = FindLevel("Level_Emberfall");
        // Shown without running frames, unlike the other tests, so the message can be checked
        // while it is still hidden. Its text and scale are already settled on entering.
        UI().ShowScreen(Score::kScreenId);
        const UIWidgetStaticText* message = Screen().GetUnlockedText();
        EXPECT_EQ(message != nullptr, !c.ids.empty());
        if (message) {
            EXPECT_NEAR(message->text.scale, c.scale, 1e-4);
            FloatRect bounds;
            message->GetBounds(bounds);
            EXPECT_LE(bounds.right - bounds.left, Score::kMessageWidth);
            if (c.ids.size() > 1) {
                // The count in the text must be that of the newly earned extras, here two.
                EXPECT_NE(message->text.text.find(L"earned 2 extras"), std::wstring::npos);
            }
            EXPECT_FALSE(message->visible);
        }
        UI().CloseUI(0);
        Frame(0.1f);
        FramesUntilClosed();
    }
}
