// Scoring: the score-value table and the register's kill score, penalty, bonuses and total.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/PQVariable.h"
#include "ai/RegisterManager.h"
#include "ai/ScoreValues.h"

namespace {

using K = RegisterManager;

// The names are compared in order as well as by spelling, so moving a variable in the table's
// declaration fails here just as renaming one does. The list holds 31 names: Package first, then
// the 30 values.
TEST(ScoreValues, DeclaresThePackageAndThenThirtyValuesInOrder) {
    ScoreValues values;
    std::vector<std::string> names;
    for (PQVariable* variable : values.GetVariableSet()->GetMembers())
        names.push_back(variable->GetName());
    const std::vector<std::string> expected = {
        "Package", "WarriorScore", "TigerScore", "TigerShardScore", "TigerSpitScore",
        "HopperScore", "HopperRipplerScore", "HopperFireFly", "TankerScore", "BabyTankerScore",
        "PlasmaScore", "BabyPlasmaScore", "ChariotScore", "CliffMiteScore", "SentinelScore",
        "BlasterScore", "RoyalScore", "RoyalXXXScore", "MindBugScore", "RhinoScore",
        "KeltanDeathPenalty", "ParTimeBonusScore", "HealthLeftBonus", "EasyModifier",
        "HardModifier", "VeryHardModifier", "CheeseFactor", "EasyCompletionBonus",
        "NormalCompletionBonus", "HardCompletionBonus", "VeryHardCompletionBonus"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(values.GetVariableSet()->Find("CheeseFactor")->GetTypeName(), "float");
    EXPECT_EQ(values.GetCheeseFactor(), 1.5707964f);
    // A million must come out as plain digits; an exponent form would fail.
    EXPECT_EQ(values.GetVariableSet()->Find("MindBugScore")->ToString(), "1000000");

    // A table read from data overrides the values.
    values.GetVariableSet()->Find("WarriorScore")->FromString("12", false);
    // FromString changes the variable in the set; ReadVariables then brings it to what
    // GetWarriorScore returns, so the call has to sit between the two.
    values.ReadVariables();
    EXPECT_EQ(values.GetWarriorScore(), 12u);
}

// Constructing a table makes it the current instance, and destroying one clears the current
// instance even when a different table holds that place. Both halves are pinned here with two
// tables alive at once.
TEST(ScoreValues, DestroyingAnyTableLeavesNoneUntilTheNextUse) {
    delete ScoreValues::Instance();
    auto* older = new ScoreValues();
    EXPECT_EQ(ScoreValues::Instance(), older);
    auto* newer = new ScoreValues();
    EXPECT_EQ(ScoreValues::Instance(), newer);
    newer->GetVariableSet()->Find("WarriorScore")->FromString("99", false);
    newer->ReadVariables();
    delete older;
    ScoreValues* fresh = ScoreValues::Instance();  // a fresh default table, not the newer one
    // newer is still alive at this point, so the two addresses can't coincide; deleting it earlier
    // would let the allocator reuse its memory and make this check unreliable.
    EXPECT_NE(fresh, newer);
    EXPECT_EQ(fresh->GetWarriorScore(), 10u);
    delete newer;
    // Deleted through its own pointer, since deleting newer has already cleared the current
    // instance. No table is left behind, so a later test starts from the defaults.
    delete fresh;
}

// A running session that reports its game time and level-attack par time.
class SessionTimes : public RegisterServices {
public:
    SessionTimes(double time, float par) : m_Time(time), m_Par(par) {}
    bool GetSessionTimes(double& gameTime, float& levelAttackParTime) const override {
        gameTime = m_Time;
        levelAttackParTime = m_Par;
        // Returning true makes the register take these times in place of its own level result.
        return true;
    }
    double m_Time;
    float m_Par;
};

TEST(Scoring, KillScoreWithAndWithoutTheTimePenalty) {
    delete ScoreValues::Instance();  // the defaults
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The base score is 10 * 10 + 1 * 2000 = 2100, and 2100 - 1599 = 501 at twice the par time.
    // The wrapping row is 5000 * 1000000 = 5000000000, less 4294967296, which leaves 705032704.
    struct Case {
        const char* what;
        uint32_t warriors, plasmas, minds;
        float time, par;
        bool penalty;
        uint32_t expected;
    } cases[] = {
        {"10 warriors and 1 plasma", 10, 1, 0, 0, 0, false, 2100},
        {"twice the par time: penalty 1599, not 1600", 10, 1, 0, 200, 100, true, 501},
        {"a tenth over the par time is within the allowance", 10, 1, 0, 110, 100, true, 2100},
        {"under the par time", 10, 1, 0, 50, 100, true, 2100},
        {"a par time of 0 takes nothing", 10, 1, 0, 500, 0, true, 2100},
        {"a penalty above the score gives 0", 1, 0, 0, 200, 100, true, 0},
        {"a penalty beyond 32 bits gives 0", 10, 1, 0, 1e9f, 1, true, 0},
        {"no time is no penalty", 10, 1, 0, nan, 100, true, 2100},
        {"the sum wraps at 32 bits", 0, 0, 5000, 0, 0, false, 705032704},
    };
    for (const Case& c : cases) {
        // A new register for each row, so no kills carry over from the row before.
        RegisterManager reg;
        reg.SetKills(K::KILLS_WARRIOR, c.warriors);
        reg.SetKills(K::KILLS_PLASMA, c.plasmas);
        reg.SetKills(K::KILLS_MIND, c.minds);
        reg.SetLevelResult(c.time, 1.0f, c.par, 1);
        EXPECT_EQ(reg.ComputeScore(c.penalty), c.expected) << c.what;
    }
}

TEST(Scoring, ARunningSessionGivesTheTimesOfThePenalty) {
    RegisterManager reg;
    reg.SetKills(K::KILLS_WARRIOR, 10);
    reg.SetKills(K::KILLS_PLASMA, 1);
    reg.SetLevelResult(50.0f, 1.0f, 100.0f, 1);  // would take nothing
    SessionTimes session(200.0, 100.0f);
    reg.SetServices(&session);
    // The session's 200 against 100 costs 1599; the stored 50 against 100 would have left 2100.
    EXPECT_EQ(reg.ComputeScore(true), 501u);
    EXPECT_EQ(reg.ComputeScore(false), 2100u);
}

TEST(Scoring, EveryKindScoresWithItsOwnValue) {
    // Indexed by eKillCounter, whose order differs from the declaration order of the score table.
    // A counter added to the enum without a value here gets 0 and fails the comparison below.
    const uint32_t values[K::KILL_COUNTER_COUNT] = {10,  25,   50,  40,   20,      60,   30,
                                                    2000, 200, 1000, 250,   100,  1,
                                                    15,  20,   20,  1000000, 1500, 50000};
    for (int counter = 0; counter < K::KILL_COUNTER_COUNT; ++counter) {
        RegisterManager reg;
        reg.SetKills(static_cast<K::eKillCounter>(counter), 2);
        EXPECT_EQ(reg.ComputeScore(false), 2 * values[counter]) << counter;
        EXPECT_EQ(reg.GetTotalKills(), 2u);
    }
}

TEST(Scoring, CompletionBonusByDifficulty) {
    struct Case {
        int32_t difficulty;
        uint32_t bonus;
    } cases[] = {{0, 0}, {1, 2500}, {2, 5000}, {3, 0}, {-1, 0}, {7, 0}};
    // Only difficulties 1 and 2 earn a bonus; 0, 3 and values outside that range, negative ones
    // included, give 0.
    for (const Case& c : cases) {
        RegisterManager reg;
        reg.SetLevelResult(0, 0, 0, c.difficulty);
        EXPECT_EQ(reg.GetCompletionBonus(), c.bonus) << c.difficulty;
    }
}

TEST(Scoring, ParTimeBonusAndTheTotal) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Time and par time each lose their fraction before the subtraction, at 30 points a second:
    // 250.7 against 300 gives (300 - 250) * 30 = 1500, where truncating the difference of 49.3
    // would give 1470. A NaN on either side gives no bonus.
    struct Case {
        float time, par;
        uint32_t bonus;
    } cases[] = {{250.7f, 300.0f, 1500}, {300.0f, 300.0f, 0}, {310.0f, 300.0f, 0},
                 {nan, 300.0f, 0},       {10.0f, nan, 0},       {0.5f, 1.9f, 30}};
    for (const Case& c : cases) {
        RegisterManager reg;
        reg.SetLevelResult(c.time, 1.0f, c.par, 1);
        EXPECT_EQ(reg.GetParTimeBonus(), c.bonus) << c.time << " " << c.par;
    }

    RegisterManager reg;
    reg.SetKills(K::KILLS_WARRIOR, 10);
    reg.SetLevelResult(250.7f, 1.0f, 300.0f, 1);
    EXPECT_EQ(reg.ComputeTotalScore(false), 100u + 2500u);  // not won: no par-time bonus
    reg.SetCampaignWon(true);
    EXPECT_EQ(reg.ComputeTotalScore(false), 100u + 2500u + 1500u);
    // The campaign flag is cleared first, so the bonus below can come only from the mode flag.
    reg.SetCampaignWon(false);
    reg.SetModeWon(true);
    // Asking for the penalty changes nothing here, because 250.7 is under the par time of 300.
    EXPECT_EQ(reg.ComputeTotalScore(true), 100u + 2500u + 1500u);
}

}  // namespace
