// The front end's backdrop movie: made as the interface opens in the front end, letterboxed to
// the movie's shape, playing behind the screens that show it and paused behind the others, and
// gone when the interface closes.
#include <memory>

#include "platform/video/Video.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureHandle.h"
#include "tests/support/MovieEncoder.h"
#include "tests/ui/UIFixture.h"
#include "ui/UIQuad.h"
#include "ui/UIScreen.h"
#include "ui/UIWidgetText.h"

namespace {

class BackdropTest : public UIFixture {
protected:
    void SetUp() override {
        video::SetClock(clock);
        UIFixture::SetUp();
        UI().AddScreen(std::make_unique<UIScreen>(UIManager::kMainMenuScreen));
    }
    void TearDown() override {
        UIFixture::TearDown();
        video::SetClock(nullptr);
    }
    static RenTextureVideoResource* Video() {
        const UIWidgetTexturedQuad* backdrop = UI().GetBackdrop();
        return backdrop ? dynamic_cast<RenTextureVideoResource*>(backdrop->GetQuad().GetTexture()->GetTexture())
                        : nullptr;
    }

    std::shared_ptr<video::ManualClock> clock = std::make_shared<video::ManualClock>();
};

}  // namespace

TEST_F(BackdropTest, TheStartScreenPlaysTheBackdropAndOtherScreensPauseIt) {
    ASSERT_TRUE(testmovie::Write(m_Root.Path() + "/UI/uibackground.avi", testmovie::Kind::kRawAvi, 64, 36,
                                 {0x102030, 0x203040}));
    UI().mode = UIManager::kModeFrontEnd;
    UI().ShowScreen(UIManager::kStartScreen);
    // Opened with the request, before any frame: no frame of the menus pays for the opening.
    RenTextureVideoResource* video = Video();
    ASSERT_NE(video, nullptr);
    Frame(0.1f);
    EXPECT_EQ(Video(), video);
    EXPECT_EQ(video->playing, 1);
    EXPECT_EQ(video->loop, 1);
    // The full width, letterboxed: 36 x 1024 / 64 = 576 high, centred on 384.
    FloatRect bounds;
    UI().GetBackdrop()->GetQuad().GetBounds(bounds);
    EXPECT_FLOAT_EQ(bounds.left, -0.5f);
    EXPECT_FLOAT_EQ(bounds.right, 1023.5f);
    EXPECT_FLOAT_EQ(bounds.top, 96.0f - 0.5f);
    EXPECT_FLOAT_EQ(bounds.bottom, 672.0f - 0.5f);
    const UIQuad& quad = UI().GetBackdrop()->GetQuad();
    EXPECT_FLOAT_EQ(quad.u[1], 64.0f / static_cast<float>(quad.TextureWidth()));
    EXPECT_FLOAT_EQ(quad.v[2], 36.0f / static_cast<float>(quad.TextureHeight()));
    // Drawn behind the start screen, as the first quad of the frame.
    UI().Render();

    // A screen shown changes the movie as the interface opens on it.
    UI().ShowScreen(UIManager::kMainMenuScreen);
    Frame(0.1f);
    EXPECT_EQ(video->playing, 0);
    UI().ShowScreen(UIManager::kStartScreen);
    Frame(0.1f);
    EXPECT_EQ(video->playing, 1);
    // Closing takes it away.
    UI().CloseUI(0);
    for (int i = 0; i < 5 && UI().GetScreen(); ++i) Frame(1.0f);
    EXPECT_EQ(UI().GetBackdrop(), nullptr);
}

TEST_F(BackdropTest, NoMovieOrAGameMakesNoBackdrop) {
    UI().mode = UIManager::kModeFrontEnd;
    UI().ShowScreen(UIManager::kStartScreen);
    Frame(0.1f);
    EXPECT_EQ(UI().GetBackdrop(), nullptr);  // no file
    ASSERT_TRUE(testmovie::Write(m_Root.Path() + "/UI/uibackground.avi", testmovie::Kind::kRawAvi, 8, 8, {0}));
    UI().mode = UIManager::kModeInGame;
    UI().ShowScreen(UIManager::kStartScreen);
    Frame(0.1f);
    EXPECT_EQ(UI().GetBackdrop(), nullptr);
}
