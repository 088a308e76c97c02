// Program-wide constants made at start-up.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/StartupConstants.h"
#include "core/Timer.h"

namespace {

// 1024 is a power of two, so scaling a float fraction by it loses nothing: 0.06f * 1024 is exactly
// the float written 61.44f. That is why the loop can compare with EXPECT_EQ and needs no
// tolerance.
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
    // The expected playing order, index 0 to 4. The loop below indexes this array up to
    // kStartupMovieCount, so a movie added to the program's table needs an entry here too, or
    // order[i] reads past the end.
    const std::string order[] = {startup::kPublisherLogoMovie, "corporate.avi", "chipmaker.avi",
                                 startup::kStudioLogoMovie, startup::kProductLogoMovie};
    std::set<std::string> distinct;
    for (int i = 0; i < startup::kStartupMovieCount; ++i) {
        EXPECT_EQ(kStartupMovies[i].fileName, order[i]) << i;
        // Index 2, chipmaker.avi, is the one movie expected in the language folder.
        EXPECT_EQ(kStartupMovies[i].folder,
                  i == 2 ? startup::MOVIEFOLDER_LANGUAGE : startup::MOVIEFOLDER_USERINTERFACE)
            << i;
        // Index 4 is the product logo, the one entry whose flag must be false.
        EXPECT_EQ(kStartupMovies[i].inDemonstration, i != 4) << i;
        distinct.insert(kStartupMovies[i].fileName);
    }
    // The set drops repeats, so five distinct names rule out a table that lists one movie twice.
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(StartupConstants, FileNamesAreTheNamesTheFilesAreFoundBy) {
    // A typo here makes a file silently missing, so each name is checked whole.
    struct Case {
        // Both sides are C strings, so the loop needs EXPECT_STREQ: EXPECT_EQ would compare the
        // two addresses and not the characters.
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {startup::kUIStringTableScript, "Global_UIStringTable.resources"},
        {startup::kUIAudioScript, "Global_UIAudio.resources"},
        {startup::kUITextureAtlas, "ui01.tga"},
        {startup::kUIMissingTexture, "missing_texture.dds"},
        {startup::kUIBackgroundMovie, "uibackground.avi"},
        {startup::kFont1Texture, "font01.dds"},
        {startup::kFont1Glyphs, "font01.dat"},
        {startup::kFont2Texture, "font02.dds"},
        {startup::kFont2Glyphs, "font02.dat"},
        {startup::kIntroMovie, "intro.avi"},
        {startup::kOutroMovie, "outro.avi"},
        {startup::kCreditsName, "credits"},
        {startup::kPublisherLogoMovie, "publisher_logo.avi"},
        {startup::kCorporateMovie, "corporate.avi"},
        {startup::kGraphicsVendorMovie, "chipmaker.avi"},
        {startup::kStudioLogoMovie, "studio_logo.avi"},
        {startup::kProductLogoMovie, "tolvenar_logo.avi"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.value, c.expected);
}

TEST(StartupConstants, NameTablesHoldEveryEntryInOrder) {
    struct Case {
        const std::vector<InternedName>& table;
        std::vector<std::string> expected;
    };
    // Position matters as much as spelling. In the blend table __INVALID__ takes index 0, which
    // puts BLEND_ZERO at 1 and BLEND_ONE at 2. Closing entries such as TDSTYPE_NUM belong to the
    // expected table as well, so a name added in front of one has to be added here in the same
    // place.
    const Case cases[] = {
        {startup::GetLightKindNames(), {"LIGHT_DIRECTIONAL", "LIGHT_POINT", "LIGHT_SPOT"}},
        {startup::GetCollisionKindNames(),
         {"COLLIDABLE_NONE", "COLLIDABLE_BOUNDINGBOX", "COLLIDABLE_BONEBOXES",
          "COLLIDABLE_POLYGON"}},
        {startup::GetTuningSetKindNames(),
         {"TDSTYPE_GLOBALEASY", "TDSTYPE_GLOBALNORMAL", "TDSTYPE_GLOBALHARD",
          "TDSTYPE_GLOBALVHARD", "TDSTYPE_LEVEL", "TDSTYPE_NUM"}},
        {startup::GetHUDProgressStateNames(),
         {"HUD_PROGRESS_INITIALISE", "HUD_PROGRESS_MAIN", "HUD_PROGRESS_PAUSED",
          "HUD_PROGRESS_RESET", "HUD_PROGRESS_FINISHED", "HUD_PROGRESS_MAXREALSTATES",
          "HUD_PROGRESS_OFF"}},
        {startup::GetFireflyAttackNames(), {"AIFIREFLY_FIRESPRAY", "AIFIREFLY_FIREBALL"}},
        {startup::GetChainStateNames(),
         {"CHAIN_UNCHAINED", "CHAIN_CHAINSTART", "CHAIN_CHAINED", "CHAIN_CHAINEND",
          "CHAIN_UNKNOWN"}},
        {startup::GetBlendModeNames(),
         {"__INVALID__", "BLEND_ZERO", "BLEND_ONE", "BLEND_SRCCOLOR", "BLEND_INVSRCCOLOR",
          "BLEND_SRCALPHA", "BLEND_INVSRCALPHA", "BLEND_DESTALPHA", "BLEND_INVDESTALPHA",
          "BLEND_DESTCOLOR", "BLEND_INVDESTCOLOR", "BLEND_SRCALPHASAT", "BLEND_BOTHSRCALPHA",
          "BLEND_BOTHINVSRCALPHA", "BLEND_BLENDFACTOR", "BLEND_INVBLENDFACTOR"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        // The texts are copied out of the InternedName objects so that whole lists can be
        // compared; a missing, extra or swapped name fails the case.
        for (const InternedName& name : c.table) names.push_back(name.GetText());
        EXPECT_EQ(names, c.expected);
    }
}

TEST(StartupConstants, WidgetDefaultTextsAreEmptyForAnyIndex) {
    for (int index : {-1, 0, 7, 8, 1000}) EXPECT_TRUE(startup::GetWidgetDefaultText(index).empty());
    // The elapsed time depends on the run, so just its lower bound can be checked.
    EXPECT_GE(startup::GetLoadingRedrawTimer().GetElapsedSeconds(), 0.0L);
}

}  // namespace
