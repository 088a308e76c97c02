// The loading screens on the recording device: the share they show, how ticks gather into at
// most ten frames a second, the level screen's bar and picture, and the frame each draws.
#include <cstdint>
#include <string>

#include "core/Timer.h"
#include "render/screen/TextElement.h"
#include "render/textures/TextureHandle.h"
#include "tests/ui/UIFixture.h"
#include "ui/UILoadingScreen.h"

namespace {

// The tick timer's counter, moved by the test; with a device given, each frame it presents
// also moves it on by the frame's time.
int64_t g_Counts = 0;
const gfx::RecordingDevice* g_Presenter = nullptr;
int64_t g_FrameCounts = 0;
int64_t FakeCounter() { return g_Counts + (g_Presenter ? g_Presenter->PresentCount() * g_FrameCounts : 0); }

class LoadingScreenTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The screens begin their own scenes.
        Rec().EndScene();
        g_Counts = 0;
        Timer::SetCounterSource(&FakeCounter);
    }
    void TearDown() override {
        Timer::SetCounterSource(nullptr);
        g_Presenter = nullptr;
        LoadingTicks() = 0;
        LoadingCap() = 0;
        UIFixture::TearDown();
    }
    static void At(double seconds) { g_Counts = static_cast<int64_t>(seconds * Timer::GetCounterFrequency()); }
};

TEST_F(LoadingScreenTest, TheReloadLineShowsTheShareUpToTheCap) {
    UILoadingScreen screen(200, true);
    LoadingCap() = 100;
    LoadingTicks() = 50;
    screen.Draw();
    const TextElement* text = screen.GetText();
    EXPECT_EQ(text->text, L"[UI_PLEASEWAIT_GFXRESOURCELOAD] - 25%");
    EXPECT_EQ(text->x, 512.0f);
    EXPECT_EQ(text->y, 384.0f);
    EXPECT_EQ(text->flags, 0x52u);
    // The front end's backdrop, not the menus' loading picture.
    EXPECT_NE(screen.GetPicture()->GetName().find("BDROP_GENERIC.DDS"), std::string::npos);

    const struct {
        uint32_t budget, ticks, cap, percent;
    } cases[] = {
        {200, 50, 100, 25},
        {200, 190, 40, 40},         // the cap bounds the share
        {200, 400, 100, 100},       // ticks beyond the budget
        {0, 3, 100, 100},           // a budget of 0 counts as 1
        {1, UINT32_MAX, 100, 100},  // x 100 in 64 bits: no wrap
        {100, 99, 100, 99},
    };
    for (const auto& c : cases) {
        UILoadingScreen other(c.budget, true);
        LoadingTicks() = c.ticks;
        LoadingCap() = c.cap;
        EXPECT_EQ(other.GetPercent(), c.percent) << c.budget << " " << c.ticks;
    }
}

TEST_F(LoadingScreenTest, TicksGatherIntoOneFrameATenthOfASecond) {
    UILoadingScreen screen(1000, false);
    EXPECT_EQ(LoadingTicks(), 0u);
    const struct {
        double at;
        unsigned draws;
    } ticks[] = {{0.04, 0}, {0.08, 0}, {0.12, 1}, {0.15, 1}, {0.2, 1}, {0.26, 2}, {0.5, 3}, {0.55, 3}};
    for (const auto& t : ticks) {
        At(t.at);
        screen.Tick();
        EXPECT_EQ(screen.GetDrawCount(), t.draws) << t.at;
    }
    EXPECT_EQ(LoadingTicks(), 8u);
    // The menus' line counts its dots 0 to 3 round, over every plain screen.
    const int first = UILoadingScreen::GetDotCount();
    for (int draw = 0; draw < 5; ++draw) {
        screen.Draw();
        const int dots = (first + draw) % 4;
        EXPECT_EQ(screen.GetText()->text, L"[UI_LOADING]" + std::wstring(size_t(dots), L'.'));
    }
    EXPECT_EQ(screen.GetText()->x, 716.8f);
    EXPECT_EQ(screen.GetText()->flags, 0x51u);
}

// The tenth of a second between frames is the loader's: frames that take half a second each
// (a large screen drawn in software on a busy machine) do not make every later report draw.
// Reports 0.03 s of loading apart: a frame at every fourth, by ticks as by a level's paced
// reports, and by a screen made long after an earlier one restarted the tick timer.
TEST_F(LoadingScreenTest, AFrameSlowerThanATenthLeavesTheLoaderItsTenthBetweenFrames) {
    for (const bool paced : {false, true}) {
        for (const double madeAt : {0.0, 300.0}) {
            SCOPED_TRACE(std::string(paced ? "paced reports" : "ticks") + " on a screen made at " +
                         std::to_string(madeAt));
            g_Presenter = nullptr;
            At(0.0);
            UILoadingScreen earlier(1000, false);
            At(madeAt);
            UILoadingScreen screen(1000, false);
            g_Presenter = &Rec();
            g_FrameCounts = static_cast<int64_t>(0.5 * Timer::GetCounterFrequency());
            // The fake clock's time so far, then the loading alone moves it.
            const int64_t start = g_Counts - Rec().PresentCount() * g_FrameCounts;
            for (int report = 1; report <= 40; ++report) {
                g_Counts = start + static_cast<int64_t>(0.03 * report * Timer::GetCounterFrequency());
                if (paced)
                    screen.RedrawPaced();
                else
                    screen.Tick();
            }
            EXPECT_EQ(screen.GetDrawCount(), 10u);
            g_Presenter = nullptr;
        }
    }
}

TEST_F(LoadingScreenTest, TheLevelsBarGrowsAcrossTheScreenUnderItsOnePicture) {
    Picture("level_loading.dds", 64, 64);
    UILoadingScreenKYE screen(10, Path("level_loading.dds"), L"Cinderholt");
    const TextureHandle* picture = screen.GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->HasDeviceTexture());
    EXPECT_EQ(screen.GetPictureCount(), 1u);
    EXPECT_EQ(screen.GetPicturesLeft(), 0u);
    LoadingCap() = 100;
    screen.Draw();
    EXPECT_EQ(screen.GetBarWidth(), 0.0f);
    EXPECT_EQ(screen.GetText()->text, L"Cinderholt - [UI_RETRIEVING]");
    // Past half way the next picture is wanted; there is none, so the first stays.
    for (int i = 0; i < 10; ++i) {
        At(0.2 * (i + 1));
        screen.Tick();
    }
    EXPECT_EQ(screen.GetPercent(), 100u);
    EXPECT_EQ(screen.GetPicture(), picture);
    EXPECT_EQ(screen.GetPictureCount(), 1u);
    EXPECT_EQ(screen.GetBarWidth(), 1024.0f);
    EXPECT_EQ(screen.GetText()->text.rfind(L"Cinderholt - [UI_RETRIEVING]", 0), 0u);
    // Without a title, the status text alone.
    UILoadingScreenKYE untitled(10, Path("level_loading.dds"), L"");
    untitled.Draw();
    EXPECT_EQ(untitled.GetText()->text, L"[UI_RETRIEVING]");
}

TEST_F(LoadingScreenTest, AFrameIsThePictureTheBarAndTheLineThenPresented) {
    UILoadingScreenKYE screen(10, Path("absent.dds"), L"Cinderholt");
    LoadingCap() = 100;
    LoadingTicks() = 5;
    const int presents = Rec().PresentCount();
    system->Log().Clear();
    screen.Draw();
    const std::vector<std::string> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 3u);
    // Two strips of two triangles, drawn even without a picture, then the text.
    EXPECT_EQ(draws[0].rfind("DrawIndexedPrimitive 5 0 0 4 0 2", 0), 0u) << draws[0];
    EXPECT_EQ(draws[1].rfind("DrawIndexedPrimitive 5 0 0 4 0 2", 0), 0u) << draws[1];
    EXPECT_EQ(draws[2].rfind("DrawPrimitive ", 0), 0u) << draws[2];
    EXPECT_EQ(Rec().PresentCount(), presents + 1);
    // A scene that cannot begin draws nothing into it.
    Rec().BeginScene();
    screen.Draw();
    EXPECT_TRUE(TakeDraws().empty());
    Rec().EndScene();
}

}  // namespace
