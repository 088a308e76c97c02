// The front end's backdrop movie: made while the menus lead, letterboxed to the movie's shape,
// playing behind the start screen and paused behind the others.
#include <filesystem>

#include "platform/video/Video.h"
#include "render/screen/ScreenSprite.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureHandle.h"
#include "render/textures/TextureManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/MovieEncoder.h"
#include "tests/support/TempFolder.h"
#include "ui/UIManager.h"

namespace {

class BackdropTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        video::SetClock(clock);
        SetUserInterfaceFolderSource([this] { return m_Folder.Path() + "/UI/"; });
        std::filesystem::create_directories(m_Folder.Path() + "/UI");
        CreateFixedRenderObjects();
        Start();
    }
    void TearDown() override {
        UIManager::DestroyInstance();
        TextureManager::Instance().PurgeUnused();
        DestroyFixedRenderObjects();
        SetUserInterfaceFolderSource(nullptr);
        video::SetClock(nullptr);
        DeviceFixture::TearDown();
    }
    static RenTextureVideoResource* Video(const ScreenSprite* backdrop) {
        return backdrop ? dynamic_cast<RenTextureVideoResource*>(backdrop->GetTexture()->GetTexture()) : nullptr;
    }

    std::shared_ptr<video::ManualClock> clock = std::make_shared<video::ManualClock>();
    TempFolder m_Folder{"tolvenar_backdrop"};
    DataRootGuard m_Root{m_Folder.Path()};
};

TEST_F(BackdropTest, TheStartScreenPlaysTheBackdropAndOtherScreensPauseIt) {
    ASSERT_TRUE(testmovie::Write(m_Folder.Path() + "/UI/uibackground.avi", testmovie::Kind::kRawAvi, 64, 36,
                                 {0x102030, 0x203040}));
    UIManager& ui = UIManager::Instance();
    ui.SetStartMode(UIManager::kStartModeMenus);
    ui.CreateScreens();
    ui.ShowScreen(UIManager::kStartScreen);
    ui.Render();
    const ScreenSprite* backdrop = ui.GetBackdrop();
    ASSERT_NE(backdrop, nullptr);
    RenTextureVideoResource* video = Video(backdrop);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->playing, 1);
    EXPECT_EQ(video->loop, 1);
    EXPECT_FLOAT_EQ(backdrop->width, 1024.0f);
    EXPECT_FLOAT_EQ(backdrop->height, 576.0f);  // 36 x 1024 / 64
    FloatRect frame;
    ASSERT_TRUE(backdrop->GetFrame(0, frame));
    EXPECT_FLOAT_EQ(frame.right, 1.0f);

    ui.ShowScreen(UIManager::kPauseScreen);
    ui.Render();
    EXPECT_EQ(video->playing, 0);
    ui.ReleaseResources();
    EXPECT_EQ(ui.GetBackdrop(), nullptr);
}

TEST_F(BackdropTest, NoMovieOrAGameStartMakesNoBackdrop) {
    UIManager& ui = UIManager::Instance();
    ui.SetStartMode(UIManager::kStartModeMenus);
    ui.ShowScreen(UIManager::kStartScreen);
    ui.Render();
    EXPECT_EQ(ui.GetBackdrop(), nullptr);  // no file
    ASSERT_TRUE(testmovie::Write(m_Folder.Path() + "/UI/uibackground.avi", testmovie::Kind::kRawAvi, 8, 8, {0}));
    ui.Render();
    EXPECT_EQ(ui.GetBackdrop(), nullptr);  // looked for once
    ui.ReleaseResources();
    ui.SetStartMode(UIManager::kStartModeLevel);
    ui.Render();
    EXPECT_EQ(ui.GetBackdrop(), nullptr);
}

}  // namespace
