// The credits' slide show on the recording device: pictures found by number up to the first
// gap, each faded in over four seconds, shown for ten, cross-faded into the next and the last
// faded out; select or back leaves at once, a show with no first picture at once, and in a
// game the menus' level is loaded first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/ui/screens/FrontEndFixture.h"
#include "ui/UIQuad.h"
#include "ui/screens/UIScreenCredits.h"

namespace {

using Credits = UIScreenCredits;

// Everything the show reads lives under the fixture's own folder: SetUp points the credits hook
// there, Cards writes the numbered pictures, and Seconds drives the clock.
class CreditsScreenTest : public FrontEndFixture {
protected:
    void SetUp() override {
        FrontEndFixture::SetUp();
        std::filesystem::create_directories(m_Root.Path() + "/UI/credits");
        // Starting from MakeHooks keeps the fixture's other hooks; just the credits folder is
        // replaced.
        UIScreenHooks hooks = MakeHooks();
        hooks.creditsFolder = [this] { return m_Root.Path() + "/UI/credits/"; };
        SetUIScreenHooks(hooks);
    }
    void Cards(std::initializer_list<int> numbers) {
        for (int n : numbers) Picture("credits/credits" + std::to_string(n) + ".tga", 64, 64);
    }
    static Credits& Screen() { return FrontEndFixture::Screen<Credits>(Credits::kScreenId); }
    static float Alpha(const UIWidgetTexturedQuad* quad) { return quad->GetQuad().alpha[0]; }
    // Seconds of frames of a quarter second while the credits stay.
    static void Seconds(float seconds) {
        // Quarters add up exactly in a float, so 2.0 gives eight frames; the small margin keeps a
        // rounded argument from adding one more. The loop also ends once another screen has taken
        // over.
        for (float t = 0.0f; t < seconds - 1e-3f && UI().GetCurrentScreenId() == Credits::kScreenId; t += 0.25f)
            Frame(0.25f);
    }
};

}  // namespace

TEST_F(CreditsScreenTest, OnePictureFadesInForFourSecondsShowsForTenFadesOutThenTheMainMenu) {
    Cards({1});
    Show(Credits::kScreenId);
    EXPECT_FALSE(Screen().showCursor);
    Credits& screen = Screen();
    EXPECT_EQ(screen.GetState(), Credits::kFadingIn);
    Seconds(2.0f);
    // One frame is 0.25 / 4 = 0.0625 of the fade, so a tolerance of 0.07 allows the state to be
    // one frame off.
    EXPECT_NEAR(Alpha(screen.GetCurrent()), 0.5f, 0.07f);
    Seconds(2.0f);
    EXPECT_EQ(screen.GetState(), Credits::kShowing);
    // Thirty-nine frames stop one short of ten seconds, and the next one must start the fade.
    Seconds(9.75f);
    EXPECT_EQ(screen.GetState(), Credits::kShowing);
    Seconds(0.25f);
    EXPECT_EQ(screen.GetState(), Credits::kFadingOut);
    Seconds(4.0f);
    EXPECT_EQ(screen.GetState(), Credits::kFinished);
    Frame(0.05f);
    EXPECT_EQ(FollowTo(), 7);
}

TEST_F(CreditsScreenTest, TheNextPictureCrossFadesInAsTheCurrentFadesOut) {
    Cards({1, 2, 3});
    Show(Credits::kScreenId);
    Seconds(14.0f);
    Credits& screen = Screen();
    ASSERT_EQ(screen.GetState(), Credits::kCrossFading);
    Seconds(2.0f);
    // Half-way both show, together opaque.
    EXPECT_TRUE(screen.GetNext()->visible);
    // The sum is held to a far tighter tolerance than the single alpha, because the two must match
    // each other whichever frame is reached.
    EXPECT_NEAR(Alpha(screen.GetCurrent()) + Alpha(screen.GetNext()), 1.0f, 1e-4);
    EXPECT_NEAR(Alpha(screen.GetNext()), 0.5f, 0.07f);
    Seconds(2.0f);
    EXPECT_EQ(screen.GetState(), Credits::kShowing);
    // The quads trade roles after a cross-fade: the second one is now the current picture.
    EXPECT_EQ(screen.GetCurrent(), screen.GetQuad(1));
    // The list holds the pictures still to come; here that is the third.
    EXPECT_EQ(screen.GetPictures().size(), 1u);
}

TEST_F(CreditsScreenTest, AGapInTheNumbersEndsTheShowThere) {
    Cards({1, 2, 4});
    Show(Credits::kScreenId);
    // The search stops at the missing 3, so 4 is not found; 1 is already on show and 2 waits.
    EXPECT_EQ(Screen().GetPictures().size(), 1u);
    Seconds(14.0f + 4.0f + 10.0f);
    EXPECT_EQ(Screen().GetState(), Credits::kFadingOut);
}

TEST_F(CreditsScreenTest, WithoutAFirstPictureTheScreenIsLeftAtOnce) {
    Cards({2});
    UI().ShowScreen(7);
    Frame(0.1f);
    Settle();
    UI().ShowScreen(Credits::kScreenId);
    Frame(0.1f);
    Settle();
    EXPECT_EQ(Screen().GetCurrent()->GetQuad().GetTexture(), nullptr);
    Frame(0.05f);
    EXPECT_EQ(FollowTo(), 7);
}

TEST_F(CreditsScreenTest, SelectOrBackLeaveAtOnceInEveryState) {
    Cards({1, 2});
    // With two pictures the show runs: fade in to 4 s, shown to 14, cross-fade to 18, shown to 28,
    // fade out to 32. Each time falls inside the state it names.
    struct Case {
        float after;
        Credits::State state;
    } cases[] = {{1.0f, Credits::kFadingIn}, {6.0f, Credits::kShowing}, {15.0f, Credits::kCrossFading},
                 {30.0f, Credits::kFadingOut}};
    for (const Case& c : cases)
        for (bool back : {false, true}) {
            SCOPED_TRACE(c.after);
            Show(Credits::kScreenId);
            Seconds(c.after);
            ASSERT_EQ(Screen().GetState(), c.state);
            (back ? Input().back : Input().select) = true;
            Frame(0.05f);
            EXPECT_EQ(FollowTo(), 7);
        }
}

TEST_F(CreditsScreenTest, InAGameLeavingLoadsTheMenusLevelFirst) {
    Cards({1});
    UI().mode = UIManager::kModeInGame;
    Show(Credits::kScreenId);
    // Drops the calls made while opening, so that the later list comes from leaving.
    TakeCalls();
    Input().select = true;
    Frame(0.05f);
    EXPECT_EQ(UI().mode, UIManager::kModeFrontEnd);
    // Bounded at four seconds, so a screen that never closes fails the test instead of hanging it.
    for (int i = 0; i < 40 && UI().IsVisible(); ++i) Frame(0.1f);
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "level \"Level_UserInterface\""), calls.end());
    EXPECT_EQ(UI().GetCurrentScreenId(), 7);
}
