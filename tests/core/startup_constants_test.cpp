// Program-wide constants made at start-up.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/StartupConstants.h"
#include "core/Timer.h"

namespace {

TEST(StartupConstants, LayoutNumbersAreTheWidthTimesTheirFractions) {
    struct Case {
        float value;
        float expected;
    };
    const Case cases[] = {
        {startup::kUIWidth, 1024.0f},    {startup::kUIWidth006, 61.44f},
        {startup::kUIWidth026, 266.24f}, {startup::kUIWidth0325, 332.8f},
        {startup::kUIWidth039, 399.36f}, {startup::kUIWidth0445, 455.68f},
        {startup::kUIWidth0475, 486.4f}, {startup::kUIWidth075, 768.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected);
}

TEST(StartupConstants, StartupMoviesPlayInOrderAndTheProductLogoIsNotInTheDemo) {
    using startup::kStartupMovies;
    const std::string order[] = {startup::kPublisherLogoMovie, "corporate.avi", "nvidia.avi",
                                 startup::kStudioLogoMovie, startup::kProductLogoMovie};
    std::set<std::string> distinct;
    for (int i = 0; i < startup::kStartupMovieCount; ++i) {
        EXPECT_EQ(kStartupMovies[i].fileName, order[i]) << i;
        EXPECT_EQ(kStartupMovies[i].folder,
                  i == 2 ? startup::MOVIEFOLDER_LANGUAGE : startup::MOVIEFOLDER_USERINTERFACE)
            << i;
        EXPECT_EQ(kStartupMovies[i].inDemonstration, i != 4) << i;
        distinct.insert(kStartupMovies[i].fileName);
    }
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(StartupConstants, NameTablesHoldDistinctEntriesInTheirCounts) {
    struct Case {
        const std::vector<InternedName>& table;
        size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {startup::GetLightKindNames(), 3, "LIGHT_DIRECTIONAL", "LIGHT_SPOT"},
        {startup::GetCollisionKindNames(), 4, "COLLIDABLE_NONE", "COLLIDABLE_POLYGON"},
        {startup::GetTuningSetKindNames(), 6, "TDSTYPE_GLOBALEASY", "TDSTYPE_NUM"},
        {startup::GetHUDProgressStateNames(), 7, "HUD_PROGRESS_INITIALISE", "HUD_PROGRESS_OFF"},
        {startup::GetFireflyAttackNames(), 2, "AIFIREFLY_FIRESPRAY", "AIFIREFLY_FIREBALL"},
        {startup::GetChainStateNames(), 5, "CHAIN_UNCHAINED", "CHAIN_UNKNOWN"},
        {startup::GetBlendModeNames(), 16, "__INVALID__", "BLEND_INVBLENDFACTOR"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.table.size(), c.count) << c.first;
        EXPECT_EQ(c.table.front().GetText(), c.first);
        EXPECT_EQ(c.table.back().GetText(), c.last);
        std::set<std::string> distinct;
        for (const InternedName& name : c.table) distinct.insert(name.GetText());
        EXPECT_EQ(distinct.size(), c.count) << c.first;
    }
}

TEST(StartupConstants, WidgetDefaultTextsAreEmptyForAnyIndex) {
    for (int index : {-1, 0, 7, 8, 1000}) EXPECT_TRUE(startup::GetWidgetDefaultText(index).empty());
    EXPECT_GE(startup::GetLoadingRedrawTimer().GetElapsedSeconds(), 0.0L);
}

}  // namespace
