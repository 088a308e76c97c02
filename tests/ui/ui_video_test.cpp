// The movie player: an empty queue ends at once, a movie shows letterboxed to its shape, select
// or back skips to the next, a still picture waits until it is skipped (or at once in the stress
// test and in a run nobody watches), a movie ends by itself, a file that is no movie or no file
// at all, and the loop of PlayMovies ended by a closed window.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/video/Video.h"
#include "render/textures/RenTextureVideoResource.h"
#include "tests/support/MovieEncoder.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIQuad.h"
#include "ui/UIVideo.h"
#include "ui/UIWidgetText.h"

namespace {

class UIVideoTest : public UIFixture {
protected:
    void SetUp() override {
        video::SetClock(clock);
        UIFixture::SetUp();
        // Whole frames of their own: no scene left open by the fixture.
        Rec().EndScene();
    }
    void TearDown() override {
        UIFixture::TearDown();
        video::SetClock(nullptr);
    }
    std::string Movie(const std::string& name, int width, int height, int frames = 3) {
        const std::string path = m_Root.Path() + "/UI/" + name;
        EXPECT_TRUE(testmovie::Write(path, testmovie::Kind::kRawAvi, width, height,
                                     std::vector<uint32_t>(size_t(frames), 0x336699)));
        return Path(name);
    }
    static void Queue(const std::vector<std::string>& names) {
        for (const std::string& name : names) UI().GetMovieQueue().push_back(name);
    }
    // Presses Return for the next pass only.
    void PressReturn() { keyboard.pressed = {UIInput::kReturnKey}; }
    bool Pass(UIVideo& player) {
        const bool going = player.Update();
        keyboard.pressed.clear();
        mouse.buttons = 0;
        player.Render();
        return going;
    }

    std::shared_ptr<video::ManualClock> clock = std::make_shared<video::ManualClock>();
};

}  // namespace

TEST_F(UIVideoTest, AnEmptyQueueEndsAtOnceAndDrawsNothing) {
    UIVideo player;
    const int presents = Rec().PresentCount();
    system->Log().Clear();
    EXPECT_FALSE(Pass(player));
    EXPECT_TRUE(TakeDraws().empty());
    EXPECT_EQ(Rec().PresentCount(), presents);
    EXPECT_FALSE(UI().IsMoviePlaying());
    EXPECT_EQ(player.GetOpenedCount(), 0);
}

TEST_F(UIVideoTest, AMovieTwiceAsWideAsHighFillsTheWidthBetweenBlackBars) {
    Queue({Movie("wide.avi", 64, 32)});
    UIVideo player;
    ASSERT_TRUE(Pass(player));
    ASSERT_NE(player.GetVideo(), nullptr);
    EXPECT_TRUE(UI().IsMoviePlaying());
    EXPECT_EQ(player.GetVideo()->loop, 0);
    EXPECT_EQ(player.GetVideo()->playing, 1);
    FloatRect bounds;
    player.GetMovieQuad().GetQuad().GetBounds(bounds);
    EXPECT_EQ(bounds, (FloatRect{-0.5f, 127.5f, 639.5f, 1023.5f}));
    const UIQuad& quad = player.GetMovieQuad().GetQuad();
    EXPECT_FLOAT_EQ(quad.u[2], 64.0f / static_cast<float>(quad.TextureWidth()));
    EXPECT_FLOAT_EQ(quad.v[2], 32.0f / static_cast<float>(quad.TextureHeight()));
    // The black backdrop under it, then the movie: two quads of a whole frame, presented.
    const int presents = Rec().PresentCount();
    system->Log().Clear();
    player.Render();
    EXPECT_EQ(TakeDraws().size(), 2u);
    EXPECT_EQ(Rec().PresentCount(), presents + 1);
}

TEST_F(UIVideoTest, SelectOrBackSkipsToTheNextInTheSamePassAndTheLastSkipEnds) {
    Queue({Movie("one.avi", 16, 16, 50), Movie("two.avi", 16, 16, 50), Movie("three.avi", 16, 16, 50)});
    UIVideo player;
    ASSERT_TRUE(Pass(player));
    ASSERT_NE(player.GetVideo(), nullptr);
    PressReturn();
    ASSERT_TRUE(Pass(player));
    // The first movie was stopped and let go of; the second plays.
    ASSERT_NE(player.GetVideo(), nullptr);
    EXPECT_EQ(player.GetVideo()->playing, 1);
    EXPECT_EQ(player.GetOpenedCount(), 2);
    mouse.buttons = 2;  // a right click is back
    ASSERT_TRUE(Pass(player));
    EXPECT_EQ(player.GetOpenedCount(), 3);
    // Nothing pressed: the movie plays on.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Pass(player));
    mouse.buttons = 1;
    EXPECT_FALSE(Pass(player));
    EXPECT_EQ(player.GetSkippedCount(), 3);
    EXPECT_FALSE(UI().IsMoviePlaying());
    // The key that skipped does not reach the next screen.
    EXPECT_FALSE(Input().select);
}

TEST_F(UIVideoTest, AMovieEndsByItselfAndTheNextOneOpens) {
    Queue({Movie("short.avi", 8, 8, 2), Movie("after.avi", 8, 8, 2)});
    UIVideo player;
    ASSERT_TRUE(Pass(player));
    bool next = false;
    for (int i = 0; i < 400 && !next; ++i) {
        clock->Advance(0.1);
        ASSERT_TRUE(Pass(player));
        next = player.GetOpenedCount() == 2;
        if (!next) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(next);
    EXPECT_EQ(player.GetSkippedCount(), 0);
}

TEST_F(UIVideoTest, AStillPictureWaitsUntilSkippedUnlessNobodyWatches) {
    Picture("still.dds", 1024, 1024);
    Write("broken.avi", "no movie in here");
    // A movie that does not open and one that is missing say so with their paths on disk.
    struct Case {
        const char* what;
        std::string file;
        bool stressTest, unattended;
        int passesShown;  // passes until it has gone, with nothing pressed (0: waits)
        std::string said;
    } cases[] = {
        {"a picture waits", Path("still.dds"), false, false, 0, ""},
        {"a movie file that does not open waits as a picture", Path("broken.avi"), false, false, 0,
         "Movie " + m_Root.Path() + "/UI/broken.avi holds no video this program plays; it shows as a still picture\n"},
        {"the stress test skips it", Path("still.dds"), true, false, 1, ""},
        {"a run nobody watches skips it", Path("still.dds"), false, true, 1, ""},
        {"a missing file is passed over", Path("nowhere.avi"), false, false, 1,
         "Movie " + m_Root.Path() + "/UI/nowhere.avi is missing; it is passed over\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.stressTest = [&c] { return c.stressTest; };
        host.unattended = [&c] { return c.unattended; };
        SetUIHost(host);
        Queue({c.file});
        testing::internal::CaptureStderr();
        UIVideo player;
        const bool going = Pass(player);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("Movie "), said.rfind("Movie ")) << "said more than once: " << said;
        if (c.said.empty()) {
            EXPECT_EQ(said.find("Movie "), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
        if (c.passesShown == 1) {
            EXPECT_FALSE(going);
            continue;
        }
        ASSERT_TRUE(going);
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(Pass(player));
        EXPECT_EQ(player.GetVideo(), nullptr);
        // The whole screen, the picture's top 1024 x 768.
        FloatRect bounds;
        player.GetMovieQuad().GetQuad().GetBounds(bounds);
        EXPECT_EQ(bounds, (FloatRect{-0.5f, -0.5f, 767.5f, 1023.5f}));
        PressReturn();
        EXPECT_FALSE(Pass(player));
    }
}

TEST_F(UIVideoTest, PlayMoviesRunsTheLoopUntilTheQueueIsDoneOrTheWindowCloses) {
    Picture("still.dds", 64, 64);
    host.stressTest = [] { return true; };
    SetUIHost(host);
    UI().PlayMovies({Path("still.dds"), Movie("clip.avi", 8, 8)});
    EXPECT_EQ(UI().GetLastMoviesOpened(), 2);
    EXPECT_EQ(UI().GetLastMoviesSkipped(), 2);
    EXPECT_TRUE(UI().GetMovieQueue().empty());
    // A closed window: the loop ends before the first file, and the queue is dropped.
    host.stressTest = nullptr;
    host.quitRequested = [] { return true; };
    SetUIHost(host);
    UI().PlayMovies({Path("still.dds")});
    EXPECT_EQ(UI().GetLastMoviesOpened(), 0);
    EXPECT_TRUE(UI().GetMovieQueue().empty());
    // The start-up movies are not played with "-skipmov".
    host.skipMovies = [] { return true; };
    SetUIHost(host);
    UI().PlayIntroMovies();
    EXPECT_EQ(UI().GetLastMoviesOpened(), 0);
}
