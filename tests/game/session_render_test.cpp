// The session's frame and scene on the recording device: the clear-or-render table, the frame
// bracket with its screenshots and blanked first frames, the master viewport, the camera map
// and the performance overlay.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ObjectRegistry.h"
#include "game/GameView.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/scene/View.h"
#include "render/scene/Viewport.h"
#include "render/screen/OverlayText.h"
#include "session_support.h"
#include "tests/ui/UITestSupport.h"
#include "tests/render/FakePipeline.h"
#include "tests/support/TempFolder.h"
#include "ui/hud/HUDManager.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "ui/TextBox.h"

namespace {

using session_test::g_Steps;
using session_test::Joined;
using session_test::SessionTest;

// UpdateCamera counts the call and leaves the base out, so the camera stays where a test put it
// and the count tells whether the session asked for an update.
class TestView : public View {
public:
    void UpdateCamera() override { ++m_CameraUpdates; }
    int m_CameraUpdates = 0;
};

class ConsoleHost : public GameSessionHost {
public:
    bool IsConsoleOpen() override { return m_Console; }
    Abstract* GetLocalPlayerEntity() override { return m_Player; }
    bool m_Console = false;
    Abstract* m_Player = nullptr;
};

// SetUp builds from the bottom up: the device over a recording system, the capture folders, the
// host, then the session and its view. Tests read back what happened from g_Steps, from the
// device's log or from files in m_Folder.
class SessionRenderTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        m_System->Log().SetOn(true);
        // Set before CreateD3D so that the device comes from the recording system and not from the
        // real graphics runtime.
        gfx::SetSystemFactory([this] { return gfx::Ref<gfx::System>(m_System); });
        RenderDevice& device = RenderDevice::Instance();
        ASSERT_TRUE(device.CreateD3D());
        device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        ASSERT_NE(device.GetDevice(), nullptr);
        // Movie stills go to one folder and ordinary screenshots to another; both are created
        // below, since opening a file for writing does not make its folder.
        RenderDevice::SetCaptureFolderSource(
            [this](bool still) { return m_Folder.Path() + (still ? "/stills" : "/shots"); });
        std::filesystem::create_directories(m_Folder.Path() + "/shots");
        std::filesystem::create_directories(m_Folder.Path() + "/stills");
        GameSession::SetHost(&m_Host);
        Start();
        m_View.MakeCurrent();
    }
    // The session's own teardown runs while the renderer's singletons still stand; then they go,
    // with the device after the managers. Both callbacks capture this fixture and are cleared so
    // that they don't outlive it.
    void TearDown() override {
        SessionTest::TearDown();
        RenderManager::DestroyInstance();
        OverlayTextManager::Destroy();
        RenderDevice::SetCaptureFolderSource(nullptr);
        RenderDevice::DestroyInstance();
        gfx::SetSystemFactory(nullptr);
    }
    gfx::Device& Device() { return *RenderDevice::Instance().GetDevice(); }
    std::vector<std::string> DeviceLog() const { return m_System->Log().Entries(); }
    // A file that can't be opened gives an empty vector, so a missing screenshot shows up as a
    // wrong size.
    static std::vector<uint8_t> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // memcpy is used because BMP fields such as the file size at offset 2 are not aligned for a
    // 32-bit read. The caller has to check the bounds first.
    static uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    gfx::Ref<gfx::RecordingSystem> m_System{new gfx::RecordingSystem()};
    TempFolder m_Folder;
    ConsoleHost m_Host;
    TestView m_View;
};

TEST_F(SessionRenderTest, ClearOrRenderByConsoleScreenAndClock) {
    struct Row {
        bool console, screen, showScene, paused;
        const char* expected;
    };
    // The rule behind the rows: the scene is drawn if the console is closed and either no
    // interface screen is up, or the screen lets the level show and the clock runs. A pause alone
    // does not stop the drawing (row 6); together with a screen over a visible level it does (row
    // 7).
    const Row rows[] = {
        {true, false, false, false, "clear"},  {true, true, true, false, "clear"},
        {false, false, false, false, "scene"}, {false, true, false, false, "clear"},
        {false, true, true, false, "scene"},   {false, false, false, true, "scene"},
        {false, true, true, true, "clear"},    {false, true, false, true, "clear"},
    };
    UIManager& ui = UIManager::Instance();
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.console << row.screen << row.showScene << row.paused);
        m_Host.m_Console = row.console;
        if (row.screen)
            uitest::ShowPlainScreen(3);
        else
            uitest::CloseInterface();
        ui.showLevelBehind = row.showScene;
        Session().GetClock().SetPaused(row.paused);
        const uint32_t before = Session().GetRenderedFrameCount();
        const int cameraUpdates = m_View.m_CameraUpdates;
        Record();
        Session().Render(m_View);
        EXPECT_EQ(Joined(g_Steps), row.expected);
        // The camera is updated once in cleared frames as well, while the count of rendered frames
        // goes up for scenes only. expected[0] tells the two apart: 's' for scene, 'c' for clear.
        EXPECT_EQ(m_View.m_CameraUpdates, cameraUpdates + 1);
        EXPECT_EQ(Session().GetRenderedFrameCount(), before + (row.expected[0] == 's' ? 1 : 0));
        if (row.expected[0] == 'c') {
            EXPECT_EQ(DeviceLog().back().rfind("Clear 0 7 0xFF000000 1 0", 0), 0u);
        }
    }
    // The frame-rate graph is drawn over a cleared screen too.
    m_Host.m_Console = false;
    uitest::ShowPlainScreen(3);
    ui.showLevelBehind = false;
    Session().SetDebugDisplayFlags(GameSession::DEBUG_FRAME_RATE_GRAPH);
    Record();
    Session().Render(m_View);
    EXPECT_EQ(Joined(g_Steps), "clear, frame-rate graph");
}

// A shake that counts its frames and never ends.
class CountingShake : public RenCameraShaker {
public:
    explicit CountingShake(int& frames) : m_Frames(frames) {}
    bool UpdateShake(RenCamera&) override {
        ++m_Frames;
        return true;
    }

private:
    int& m_Frames;
};

// The zones seen from the view's camera queue their scenes, which the frame driver hands to the
// active pipeline; the camera shakes run while the clock runs; a frame begins opaque black.
TEST_F(SessionRenderTest, TheZonesSeenFromTheCameraAreDrawnThroughThePipeline) {
    std::vector<std::string> log;
    auto* pipeline = new FakePipeline("SM2", log);
    // The pipeline writes into this test's log, so DestroyInstance at the end of the body has to
    // come before log goes out of scope.
    RenPipelineManager::Instance().AddPipeline(pipeline);
    RenderSettingsHooks settings;
    settings.cameraShake = [] { return 1; };
    SetRenderSettingsHooks(settings);

    WorldObjectContext* root = Session().CreateRootContext();
    root->GetWorldBox().Set({-100, -100, -100}, {100, 100, 100});
    auto* hall = new WorldObjectContext;
    hall->GetWorldBox().Set({-10, -10, -10}, {10, 10, 10});
    root->AddChild(hall);
    auto* cellar = new WorldObjectContext;  // closed and out of sight: not drawn
    cellar->GetWorldBox().Set({50, -10, 50}, {60, 10, 60});
    cellar->SetInheritLights(false);
    root->AddChild(cellar);
    m_View.GetRenCamera().SetView(MatrixLookAtLH({0, 0, -5}, {0, 0, 5}, {0, 1, 0}));
    m_View.GetRenCamera().SetProjection(MatrixPerspectiveFovLH(1.2f, 1.333f, 0.1f, 1000.0f));
    int shakes = 0;
    RenCamera::Current()->AddShaker(new CountingShake(shakes));

    Session().BeginFrame();
    EXPECT_EQ(RenderManager::Instance().GetClearColourArgb(), 0xFF000000u);
    Session().Render(m_View);
    EXPECT_EQ(log.back(), "SM2 render 2");
    EXPECT_EQ(pipeline->drawn,
              (std::vector<RenderScene*>{&hall->GetRenderScene(), &root->GetRenderScene()}));  // the root queued last
    EXPECT_EQ(hall->GetRenderScene().GetFrameNumber(), RenderManager::Instance().GetFrameNumber());
    EXPECT_EQ(shakes, 1);
    Session().GetClock().SetPaused(true);
    Session().Render(m_View);
    EXPECT_EQ(shakes, 1);  // frozen while paused
    // The frame number still reaches 2, so the paused session did render; the shake was left out,
    // not the whole frame.
    EXPECT_EQ(RenderManager::Instance().GetFrameNumber(), 2u);
    RenPipelineManager::DestroyInstance();
    SetRenderSettingsHooks({});
}

// Screenshots skip existing numbers, are 32-bit bottom-up BMP files of the back buffer, and a
// request of 1 goes back to 0; the console holds a request until it closes.
TEST_F(SessionRenderTest, ScreenshotsAreNumberedBottomUpBitmaps) {
    HUDManager::Instance().CreateLevelElements();
    const std::string shots = m_Folder.Path() + "/shots/";
    // Numbers 0 and 1 are taken, so the first free one is 2. The stream is a temporary, closed at
    // the semicolon, so the four bytes are written before the session looks.
    std::ofstream(shots + "screenshot_00000.bmp") << "kept";
    std::ofstream(shots + "screenshot_00001.bmp") << "kept";
    const gfx::DisplayMode mode = RenderDevice::Instance().GetCurrentMode();
    ASSERT_GT(mode.width, 0u);
    Device().Clear(0, nullptr, gfx::kClearTarget, 0xFF102030, 1.0f, 0);
    // The top row gets its own colour; a picture of one colour would look the same whichever way
    // up its rows were written.
    const gfx::Rect top{0, 0, static_cast<int32_t>(mode.width), 1};
    Device().Clear(1, &top, gfx::kClearTarget, 0xFFAABBCC, 1.0f, 0);

    Session().GetClock().SetPaused(true);  // no blanking of the first frames here
    RenderDevice::Instance().SetScreenshotRequest(1);
    m_Host.m_Console = true;
    Session().EndFrame();
    EXPECT_EQ(RenderDevice::Instance().GetScreenshotRequest(), 1);
    EXPECT_FALSE(std::filesystem::exists(shots + "screenshot_00002.bmp"));
    m_Host.m_Console = false;
    Session().EndFrame();
    EXPECT_EQ(RenderDevice::Instance().GetScreenshotRequest(), 0);
    const TextBoxUserInfo* status = HUDManager::Instance().GetElements().statusBox;
    ASSERT_EQ(status->GetLines().size(), 1u);
    EXPECT_EQ(status->GetLines().back()->GetElement()->text, L"[HUD_TAKING_SCREENSHOT]");
    EXPECT_EQ(ReadFile(shots + "screenshot_00000.bmp").size(), 4u);

    const std::vector<uint8_t> bmp = ReadFile(shots + "screenshot_00002.bmp");
    // Four bytes a pixel, so rows end on a four-byte boundary as BMP demands and need no padding.
    // The 54 bytes added are the 14-byte file header and the 40-byte information header. The size
    // assertion also guards the indexed reads that follow.
    const uint32_t imageSize = mode.width * mode.height * 4;
    ASSERT_EQ(bmp.size(), imageSize + 54u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), imageSize + 54);
    EXPECT_EQ(U32(bmp, 6), 0u);
    EXPECT_EQ(U32(bmp, 10), 54u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), mode.width);
    EXPECT_EQ(U32(bmp, 22), mode.height);
    EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);
    EXPECT_EQ(bmp[28] | bmp[29] << 8, 32);
    EXPECT_EQ(U32(bmp, 30), 0u);
    EXPECT_EQ(U32(bmp, 34), imageSize);
    for (size_t at = 38; at < 54; at += 4) EXPECT_EQ(U32(bmp, at), 0u) << at;
    // The first row written is the bottom one; the top row, cleared apart, comes last.
    EXPECT_EQ(U32(bmp, 54), 0xFF102030u);
    // Last pixel of the first row in the file: 54 + (width - 1) * 4. The last row begins width * 4
    // bytes before the end, so its two ends are at size - width * 4 and size - 4.
    EXPECT_EQ(U32(bmp, 54 + (mode.width - 1) * 4), 0xFF102030u);
    EXPECT_EQ(U32(bmp, bmp.size() - 4), 0xFFAABBCCu);
    EXPECT_EQ(U32(bmp, bmp.size() - mode.width * 4), 0xFFAABBCCu);

    RenderDevice::Instance().SetScreenshotRequest(1);
    Session().EndFrame();
    EXPECT_TRUE(std::filesystem::exists(shots + "screenshot_00003.bmp"));
}

TEST_F(SessionRenderTest, MovieStillsTakeOnePerFrameWithoutAMessage) {
    HUDManager::Instance().CreateLevelElements();
    RenderDevice::Instance().SetScreenshotRequest(2);
    // Unlike a request of 1, a request of 2 survives being served, so three EndFrame calls give
    // three numbered stills from one request, in the folder the source returns for true.
    for (int i = 0; i < 3; ++i) Session().EndFrame();
    for (const char* name :
         {"moviestill_00000.bmp", "moviestill_00001.bmp", "moviestill_00002.bmp"})
        EXPECT_TRUE(std::filesystem::exists(m_Folder.Path() + "/stills/" + name)) << name;
    EXPECT_EQ(RenderDevice::Instance().GetScreenshotRequest(), 2);
    EXPECT_TRUE(HUDManager::Instance().GetElements().statusBox->GetLines().empty());
}

// The first rendered frames of a running level are blanked before the scene ends.
TEST_F(SessionRenderTest, TheFirstFramesAreBlanked) {
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        Record();
        Session().BeginFrame();
        Session().Render(m_View);
        Session().EndFrame();
        // Render raises the count before EndFrame looks at it, so frames 0, 1 and 2 read 1, 2 and
        // 3 and are blanked, while frame 3 reads 4 and is shown.
        const bool blanked = Session().GetRenderedFrameCount() <= 3;
        EXPECT_EQ(Joined(g_Steps), blanked ? "begin scene, scene, blank, end scene"
                                           : "begin scene, scene, end scene");
    }
    const auto log = DeviceLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Clear 0 1 0xFF000000 1 0"), log.end());
    // A paused clock blanks nothing.
    Start().GetClock().SetPaused(true);
    Record();
    Session().EndFrame();
    EXPECT_EQ(Joined(g_Steps), "end scene");
}

TEST_F(SessionRenderTest, AScriptedCameraWhoseOwnerWentIsSwitchedOff) {
    auto* camera = new WorldObject;
    Session().SetMasterViewportOwner(camera);
    Viewport* master = Session().GetMasterViewport();
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->IsActive());
    EXPECT_EQ(Session().GetListenerEntity(), camera);
    Record();
    Session().RenderFrame();
    EXPECT_EQ(Joined(g_Steps), "master viewport, scene");
    // The test does not tell the session of the deletion. The next RenderFrame has to find the
    // owner gone without touching its freed memory, draw nothing and switch the viewport off.
    delete camera;
    Record();
    Session().RenderFrame();
    EXPECT_EQ(Joined(g_Steps), "");
    EXPECT_EQ(master->GetOwner(), nullptr);
    EXPECT_FALSE(master->IsActive());
}

TEST_F(SessionRenderTest, TheCameraMapKeepsTheFirstEntryOfAName) {
    auto* soldier = new WorldObject;
    soldier->SetName("Sentry_Varn");
    auto* first = new Viewport;
    first->SetOwner(soldier);
    // Both viewports take their key from the same owner's name, so the second add meets an
    // existing entry and changes nothing.
    auto* second = new Viewport;
    second->SetOwner(soldier);
    Session().AddCamera(first);
    Session().AddCamera(second);
    ASSERT_EQ(Session().GetCameras().size(), 1u);
    EXPECT_EQ(Session().GetCameras().at("Sentry_Varn"), first);
    Session().RemoveCamera(second);  // not the entry's camera
    EXPECT_EQ(Session().GetCameras().size(), 1u);
    Session().SetViewportActive("Sentry_Varn", true);
    EXPECT_TRUE(first->IsActive());
    // The map did not take second, so the test deletes it; first is still in the map when the
    // level objects are destroyed.
    delete second;

    Session().DestroyLevelObjects();
    EXPECT_TRUE(Session().GetCameras().empty());
    EXPECT_EQ(Session().GetMasterViewport(), nullptr);
}

TEST_F(SessionRenderTest, ThePlayerViewSwitchesTheHUDAndFreesTheMasterViewport) {
    auto* player = new WorldObject;
    player->SetName("Vanner_Ossel");
    m_Host.m_Player = player;
    auto* own = new Viewport;
    own->SetOwner(player);
    own->SetActive(true);
    Session().AddCamera(own);
    auto* scripted = new WorldObject;
    Session().SetMasterViewportOwner(scripted);

    Session().SetPlayerView(false);
    EXPECT_FALSE(HUDManager::Instance().IsEnabled());
    EXPECT_FALSE(own->IsActive());
    EXPECT_EQ(Session().GetMasterViewport()->GetOwner(), scripted);
    // The listener is the player again though the scripted object still owns the master viewport.
    // That ownership ends later, when the player view is switched on.
    EXPECT_EQ(Session().GetListenerEntity(), player);

    Session().SetPlayerView(true);
    EXPECT_TRUE(HUDManager::Instance().IsEnabled());
    EXPECT_TRUE(own->IsActive());
    EXPECT_EQ(Session().GetMasterViewport()->GetOwner(), nullptr);
    // Losing its owner this way leaves the master viewport active, in contrast to an owner that
    // was deleted, where it is switched off.
    EXPECT_TRUE(Session().GetMasterViewport()->IsActive());
}

TEST_F(SessionRenderTest, ThePerformanceOverlayFollowsTheFlags) {
    OverlayText* overlay = Session().GetPerformanceOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->visible);
    EXPECT_EQ(overlay->format, 256u);
    const auto& texts = OverlayTextManager::Instance().GetTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), overlay), texts.end());

    Session().SetDebugDisplayFlags(GameSession::DEBUG_GAME_TIME);
    // 125.437 seconds are 2 minutes, 5 seconds and 43 hundredths, the last 7 thousandths being cut
    // off and not rounded. The pause keeps Update from moving the time before the text is made.
    Session().GetClock().Reset(125.437);
    Session().GetClock().SetPaused(true);
    Session().Update();
    EXPECT_TRUE(overlay->visible);
    EXPECT_EQ(overlay->GetText(), "02:05:43\n");
    const gfx::DisplayMode mode = RenderDevice::Instance().GetCurrentMode();
    EXPECT_EQ(overlay->left, static_cast<int>(mode.width / 2));
    EXPECT_EQ(overlay->bottom, static_cast<int>(mode.height / 2));

    Session().SetDebugDisplayFlags(0);
    // With the flag off, the new time of 3 seconds is not written into the text: Update hides the
    // overlay and leaves the old string.
    Session().GetClock().Reset(3.0);
    Session().Update();
    EXPECT_FALSE(overlay->visible);
    EXPECT_EQ(overlay->GetText(), "02:05:43\n");  // kept
}

// The game view with its overlay steps written down.
class OverlayView : public GameView {
public:
    // The three matrix overrides write the step down and still run the base, while RefreshCamera
    // and DrawViewHUD just record. Sizes are cut to whole numbers so that the steps compare as
    // plain text.
    OverlayView() : GameView({0, 0, 640, 480}) {}
    void SetDefaultViewMatrix() override {
        steps.push_back("default");
        GameView::SetDefaultViewMatrix();
    }
    void SetOrthographic(float width, float height) override {
        steps.push_back("orthographic " + std::to_string(int(width)) + " " +
                        std::to_string(int(height)));
        GameView::SetOrthographic(width, height);
    }
    void SetPerspective(float width, float height) override {
        steps.push_back("perspective " + std::to_string(int(width)) + " " +
                        std::to_string(int(height)));
        GameView::SetPerspective(width, height);
    }
    void RefreshCamera() override { steps.push_back("refresh"); }
    void DrawViewHUD() override { steps.push_back("hud"); }
    std::vector<std::string> steps;
};

TEST_F(SessionRenderTest, TheGameViewsOverlaysRunInPlayAndItsHUDWhileTheConsoleIsClosed) {
    const std::vector<std::string> camera = {"default", "orthographic 4 3", "perspective 4 3",
                                             "refresh"};
    struct Case {
        const char* why;
        int phase;
        bool freeCamera, console, hud;
        bool cameraSteps, hudStep;
    };
    // Two separate conditions: the camera steps need the running phase and a camera that is not
    // flying free; the HUD step needs a closed console and an enabled HUD, and ignores the phase,
    // as the last row shows.
    const Case cases[] = {
        {"in play", PHASE_RUNNING, false, false, true, true, true},
        {"a camera flying free keeps its place", PHASE_RUNNING, true, false, true, false, true},
        {"the console open: no view HUD", PHASE_RUNNING, false, true, true, true, false},
        {"the HUD switched off", PHASE_RUNNING, false, false, false, true, false},
        {"not in play", PHASE_SESSION, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new view for each case, because steps gather and ToggleFreeCamera flips a state: on a
        // shared view the free camera would carry over into the next row.
        OverlayView view;
        if (c.freeCamera) view.ToggleFreeCamera();
        ObjectRegistry::Instance().SetPhase(c.phase);
        m_Host.m_Console = c.console;
        HUDManager::Instance().SetEnabled(c.hud, 0.0f, 0.0f);
        Session().DrawGameViewOverlays(&view);
        std::vector<std::string> expected = c.cameraSteps ? camera : std::vector<std::string>{};
        if (c.hudStep) expected.push_back("hud");
        EXPECT_EQ(view.steps, expected);
    }
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    m_Host.m_Console = false;
    HUDManager::DestroyInstance();
    DestroyAllWindows();
}

}  // namespace
