// The current player's difficulty, as the tuning values see it.
#include <gtest/gtest.h>

#include "app/Settings.h"
#include "game/PlayerProfile.h"
#include "packages/tuning/TuningDataManager.h"

namespace {

// Checks that tuning lookups follow the difficulty of the first profile in Settings. Each test
// starts with fresh Settings and TuningDataManager singletons, and one index gets a different
// factor in each of three difficulty units and in the level unit, so the number read back shows
// which factors went into it. The tests then change the profile list or a profile's difficulty and
// look the value up again.
class TuningDifficulty : public ::testing::Test {
protected:
    static constexpr int kIndex = 1106;  // a base value of 4.5
    // These factors and their products are exact in binary floating point, so the tests can
    // compare with EXPECT_EQ.
    static constexpr float kBase = 4.5f, kEasy = 0.5f, kHard = 1.5f, kVeryHard = 3.0f,
                           kLevel = 1.25f;

    // Settings is destroyed but not made again here; the test that expects FindInstance() to be
    // null depends on that.
    void SetUp() override {
        Settings::DestroyInstance();
        TuningDataManager::DestroyInstance();
        TuningDataManager* m = TuningDataManager::Instance();
        m->GetUnit(TDSTYPE_GLOBALEASY, kIndex)->SetValue(kEasy);
        m->GetUnit(TDSTYPE_GLOBALHARD, kIndex)->SetValue(kHard);
        m->GetUnit(TDSTYPE_GLOBALVHARD, kIndex)->SetValue(kVeryHard);
        m->GetUnit(TDSTYPE_LEVEL, kIndex)->SetValue(kLevel);
    }
    void TearDown() override {
        Settings::DestroyInstance();
        TuningDataManager::DestroyInstance();
    }
    static float Value() { return TuningDataManager::Instance()->GetValue(kIndex); }
};

// SetUp installs no provider and has just replaced the manager, so the provider must already be
// set and must outlast the manager instance.
TEST_F(TuningDifficulty, TheApplicationInstallsTheProviderBeforeMain) {
    EXPECT_EQ(TuningDataManager::GetDifficultyProvider(), &GetCurrentPlayerDifficulty);
}

TEST_F(TuningDifficulty, WithoutAProfileValuesAreAtNormal) {
    EXPECT_EQ(Settings::Instance()->GetProfile(0), nullptr);
    EXPECT_EQ(GetCurrentPlayerDifficulty(), 1);
    // The level factor applies at normal too: 4.5 * 1.25 = 5.625.
    EXPECT_EQ(Value(), kBase * kLevel);
}

TEST_F(TuningDifficulty, WithoutSettingsValuesAreAtNormalAndNoSettingsAreMade) {
    EXPECT_EQ(Value(), kBase * kLevel);
    EXPECT_EQ(GetCurrentPlayerDifficulty(), 1);
    // Asked through FindInstance(), because Instance() would create the object whose absence is
    // checked.
    EXPECT_EQ(Settings::FindInstance(), nullptr);
}

TEST_F(TuningDifficulty, EveryLookupReadsTheCurrentProfilesDifficulty) {
    auto* profile = new PlayerProfile();
    EXPECT_EQ(profile->GetDifficulty(), PlayerProfile::DIFFICULTY_NORMAL);
    Settings::Instance()->AddProfile(profile);
    struct Case {
        int difficulty;
        float expected;
    };
    // Difficulty 2 gives 4.5 * 1.5 = 6.75, then 6.75 * 1.25 = 8.4375. The out-of-range 4 and -1
    // fall back to normal, 5.625.
    const Case cases[] = {
        {1, kBase * kLevel},           {0, (kBase * kEasy) * kLevel},
        {2, (kBase * kHard) * kLevel}, {3, (kBase * kVeryHard) * kLevel},
        {4, kBase * kLevel},           {-1, kBase * kLevel},
    };
    for (const Case& c : cases) {
        profile->SetDifficulty(c.difficulty);  // nothing is cached between lookups
        EXPECT_EQ(Value(), c.expected) << c.difficulty;
    }
}

TEST_F(TuningDifficulty, OnlyTheFirstProfileIsTheCurrentPlayer) {
    auto* first = new PlayerProfile();
    auto* second = new PlayerProfile();
    // If the second profile counted, the value would be 8.4375 and not 5.625.
    second->SetDifficulty(PlayerProfile::DIFFICULTY_HARD);
    Settings::Instance()->AddProfile(first);
    Settings::Instance()->AddProfile(second);
    EXPECT_EQ(Settings::Instance()->GetProfile(1), second);
    EXPECT_EQ(Settings::Instance()->GetProfile(2), nullptr);
    EXPECT_EQ(Settings::Instance()->GetProfile(-1), nullptr);
    EXPECT_EQ(Value(), kBase * kLevel);

    // A cleared list leaves no current player: back at normal, and the profiles are gone.
    second->SetDifficulty(PlayerProfile::DIFFICULTY_EASY);
    // Hard on the first profile makes the later return to normal visible: 8.4375 before the clear,
    // 5.625 after it.
    first->SetDifficulty(PlayerProfile::DIFFICULTY_HARD);
    EXPECT_EQ(Value(), (kBase * kHard) * kLevel);
    Settings::Instance()->ClearProfiles();
    EXPECT_EQ(Settings::Instance()->GetProfileCount(), 0);
    EXPECT_EQ(Value(), kBase * kLevel);
}

TEST_F(TuningDifficulty, SettingsAreNamedGlobalSettings) {
    EXPECT_EQ(Settings::Instance()->GetName(), "GlobalSettings");
    Settings::DestroyInstance();
    EXPECT_EQ(Settings::Instance()->GetName(), "GlobalSettings");  // the name was given back
}

}  // namespace
