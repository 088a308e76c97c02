// The game view: its window, the projection it builds, and how it follows an object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/GameController.h"
#include "app/input/DirectInput.h"
#include "tests/game/DebugCameraSupport.h"
#include "game/GameSessionHost.h"
#include "game/GameView.h"
#include "platform/input/HeadlessInput.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/scene/Viewport.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/support/MathExpect.h"
#include "world/WorldObject.h"

namespace {

// An object the view follows: at (3, 4, 5) with a zoom of its own.
struct Target : WorldObject {
    // The world matrix is a pure translation, so a camera placed at this object has the inverse as
    // its view matrix: a translation by (-3, -4, -5), the value the following tests compare with.
    Target() { SetWorldMatrix(MatrixTranslation(3, 4, 5)); }
    float GetZoom() const override { return zoom; }
    // Tests change this between two updates; GetZoom reads it afresh on each call, so the next
    // UpdateCamera sees the new value.
    float zoom = 1.0f;
};

// Answers the view from plain fields that a test sets before an update, and counts the
// ShowFirstPlayerModel calls in shown. It offers no mouse, and its fixed clock step makes the
// flown distance predictable.
struct FakeHost : GameView::Host {
    bool IsConsoleOpen() const override { return consoleOpen; }
    bool IsTiledScreenshotActive() const override { return tiled; }
    void ShowFirstPlayerModel() override { ++shown; }
    const DIDevice* GetMouse() const override { return nullptr; }
    const DIDevice* GetKeyboard() const override { return &keyboard; }
    const GameActionSource* GetFirstController() const override { return &controller; }
    int32_t GetFirstProfileInvertMouse() const override { return 0; }
    float GetClockStep() const override { return step; }
    bool consoleOpen = false, tiled = false;
    int shown = 0;
    ScriptedKeyboard keyboard;
    ScriptedController controller;
    float step = 0.1f;
};

class GameViewTest : public ::testing::Test {
protected:
    void SetUp() override { plat::ResetWindowSystem(); }
    // Runs after the test body has returned, so the body's local targets and hosts are already
    // gone while views made with new may still be open. The windows go first, then the window
    // system they live in is reset.
    void TearDown() override {
        DestroyAllWindows();
        plat::ResetWindowSystem();
    }
    static GameView* Make(float far = GameView::kDefaultFarPlane) {
        return new GameView({0, 0, 800, 600}, far);
    }
    // The elements a perspective projection must hold; every other element is 0.
    static void ExpectPerspective(const Matrix44& p, float m00, float m11, float m22, float m32) {
        Matrix44 expected;
        expected.m[0][0] = m00;
        expected.m[1][1] = m11;
        expected.m[2][2] = m22;
        // With 1 here and 0 in m[3][3], a transformed point's w is its depth in view space, which
        // is what makes the later divide by w a perspective one.
        expected.m[2][3] = 1;
        expected.m[3][2] = m32;
        expected.m[3][3] = 0;
        ExpectNear(p, expected, 2e-5f);
    }
};

}  // namespace

TEST_F(GameViewTest, IsTheGamesTopLevelWindow) {
    GameView* view = Make();
    ASSERT_NE(view->GetHandle(), nullptr);
    EXPECT_EQ(view->GetWindowHandle(), static_cast<gfx::WindowHandle>(view->GetHandle()));
    // The lookup must work both ways: the view gives its handle, and the handle leads back to the
    // same object.
    EXPECT_EQ(Window::FromHandle(view->GetHandle()), view);
    EXPECT_EQ(plat::GetNativeClassName(view->GetHandle()), "Window");
    EXPECT_EQ(view->GetText(), "Orvanta");
    EXPECT_EQ(view->GetParent(), nullptr);
    EXPECT_TRUE(view->IsViewEnabled());
    EXPECT_EQ(view->GetFreeCameraMode(), 0);
    // The debug camera's first aim, along +z from the origin, is the identity.
    ExpectNear(view->GetCamera().view, MatrixIdentity());
}

TEST_F(GameViewTest, ProjectionElementsMatchHandComputedValues) {
    // Element values worked out by hand from cot(fov / 2) with fov = 67.5 degrees / zoom.
    struct Case {
        // m11 is the cotangent and m00 is m11 * height / width; m22 is far / (far - near) and m32
        // is -near * m22, with near at 0.05. For zoom 1 at 4:3, cot(33.75 degrees) = 1.496606, m00
        // = 1.496606 * 3 / 4 = 1.122454, and m22 = 15000 / 14999.95 = 1.0000033.
        float zoom, width, height, far;
        float m00, m11, m22, m32;
    } cases[] = {
        {1.0f, 4, 3, 15000, 1.122454f, 1.496606f, 1.0000033f, -0.05000017f},
        {2.0f, 4, 3, 15000, 2.472419f, 3.296558f, 1.0000033f, -0.05000017f},
        {0.5f, 16, 9, 2500, 0.2329952f, 0.4142136f, 1.00002f, -0.050001f},
        {4.0f, 1, 1, 800, 6.741453f, 6.741453f, 1.0000625f, -0.05000313f},
    };
    for (const Case& c : cases) {
        GameView* view = Make(c.far);
        EXPECT_FLOAT_EQ(view->GetFarPlane(), c.far);
        // The aspect is set before there is a subject, so the projection has to be rebuilt with
        // the object's zoom by UpdateCamera while keeping this aspect.
        view->SetPerspective(c.width, c.height);
        Target target;
        target.zoom = c.zoom;
        view->SetSubject(&target);
        view->UpdateCamera();
        SCOPED_TRACE(c.zoom);
        ExpectPerspective(view->GetCamera().projection, c.m00, c.m11, c.m22, c.m32);
        EXPECT_NEAR(view->GetCamera().fieldOfView, GameView::kFieldOfView / c.zoom, 1e-6f);
        // The zoom narrows or widens the camera's angle only; the view's own base angle stays 67.5
        // degrees, 1.1780972 radians, whatever the zoom.
        EXPECT_FLOAT_EQ(view->GetFieldOfView(), 1.1780972f);
        // The view goes before the target it follows leaves scope, and before the next case makes
        // its own view.
        delete view;
    }
}

TEST_F(GameViewTest, NewViewIsAFourByThreePerspective) {
    GameView* view = Make();
    EXPECT_FLOAT_EQ(view->GetNearPlane(), 0.05f);
    EXPECT_FLOAT_EQ(view->GetAspectWidth(), 4.0f);
    EXPECT_FLOAT_EQ(view->GetAspectHeight(), 3.0f);
    // No UpdateCamera has run here: the constructor alone must leave a usable projection.
    ExpectPerspective(view->GetCamera().projection, 1.122454f, 1.496606f, 1.0000033f, -0.05000017f);
}

TEST_F(GameViewTest, FollowingPlacesTheCameraAtTheObject) {
    GameView* view = Make();
    Target target;
    view->UpdateCamera();  // nothing followed: nothing changes
    ExpectNear(view->GetCamera().view, MatrixIdentity());
    view->SetSubject(&target);
    view->UpdateCamera();
    ExpectNear(view->GetCamera().view, MatrixTranslation(-3, -4, -5));

    // A tiled screenshot owns the projection: only the view matrix follows.
    FakeHost host;
    host.tiled = true;
    view->SetHost(&host);
    // If the update rebuilt the projection, this zoom would raise m00 from 1.122454 to 2.472419,
    // so an unchanged matrix proves that the step was skipped.
    target.zoom = 2.0f;
    Matrix44 before = view->GetCamera().projection;
    view->UpdateCamera();
    ExpectNear(view->GetCamera().projection, before);
}

TEST_F(GameViewTest, ZeroZoomKeepsTheLastZoom) {
    GameView* view = Make();
    Target target;
    target.zoom = 2.0f;
    view->SetSubject(&target);
    // This update makes 2.0 the last good zoom, the value that the bad ones below must fall back
    // to.
    view->UpdateCamera();
    // The angle is divided by the zoom, so zero would make it infinite, a negative zoom would turn
    // it negative, infinity would shrink it to 0 and a NaN would spread into the matrix.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        target.zoom = bad;
        view->UpdateCamera();
        EXPECT_FLOAT_EQ(view->GetLastZoom(), 2.0f) << bad;
        EXPECT_NEAR(view->GetCamera().fieldOfView, GameView::kFieldOfView / 2, 1e-6f) << bad;
        EXPECT_TRUE(std::isfinite(view->GetCamera().projection.m[0][0])) << bad;
    }
}

TEST_F(GameViewTest, FixedOrthographicCameraThenBackToTheObject) {
    GameView* view = Make();
    Target target;
    view->SetSubject(&target);
    view->SetDefaultViewMatrix();
    view->SetOrthographic(4.0f, 3.0f);
    // The camera sits at (0, 0, -40) looking along +z.
    Vec3 eye = Vec3TransformCoord(Vec3{0, 0, -40}, view->GetCamera().view);
    ExpectNear(eye, Vec3{0, 0, 0});
    // A point one unit beyond the eye lands at depth +1, which fixes the viewing direction as well
    // as the position checked above.
    Vec3 ahead = Vec3TransformCoord(Vec3{0, 0, -39}, view->GetCamera().view);
    ExpectNear(ahead, Vec3{0, 0, 1});
    // 2.0 wide and 1.5 high.
    EXPECT_FLOAT_EQ(view->GetCamera().projection.m[0][0], 1.0f);
    // An orthographic scale is 2 / size: 2 / 2.0 = 1 across and 2 / 1.5 = 1.3333 up. The size is
    // half the 4 by 3 passed in.
    EXPECT_FLOAT_EQ(view->GetCamera().projection.m[1][1], 2.0f / 1.5f);
    EXPECT_FLOAT_EQ(view->GetCamera().projection.m[2][3], 0.0f);

    view->SetPerspective(4.0f, 3.0f);
    // SetPerspective restores the projection; this call brings the view matrix back from the fixed
    // camera to the subject, which stayed set throughout.
    view->RefreshCamera();
    ExpectNear(view->GetCamera().view, MatrixTranslation(-3, -4, -5));
    ExpectPerspective(view->GetCamera().projection, 1.122454f, 1.496606f, 1.0000033f, -0.05000017f);

    // A flat or empty aspect is refused: the projection stays.
    Matrix44 before = view->GetCamera().projection;
    view->SetPerspective(4.0f, 0.0f);
    view->SetOrthographic(-1.0f, 3.0f);
    ExpectNear(view->GetCamera().projection, before);
    // The stored aspect must survive the refused calls too, since later updates build the
    // projection from it.
    EXPECT_FLOAT_EQ(view->GetAspectHeight(), 3.0f);
}

TEST_F(GameViewTest, FreeCameraFliesOnlyWhileTheConsoleIsClosed) {
    GameView* view = Make();
    FakeHost host;
    Target target;
    view->SetHost(&host);
    view->SetSubject(&target);
    view->ToggleFreeCamera();
    EXPECT_EQ(view->GetFreeCameraMode(), 1);

    host.consoleOpen = true;
    view->UpdateCamera();
    // With the console open the free camera neither flies nor falls back to following: the view
    // stays at the identity although the subject is at (3, 4, 5).
    ExpectNear(view->GetCamera().view, MatrixIdentity());
    EXPECT_EQ(host.shown, 0);

    host.consoleOpen = false;
    host.controller.actions.insert(ACTION_MOVEFORWARD);
    view->UpdateCamera();
    // Flown 0.1 along +z (1 unit a second for 0.1 s), not following.
    ExpectNear(view->GetCamera().view, MatrixTranslation(0, 0, -0.1f));
    EXPECT_EQ(host.shown, 1);

    view->ToggleFreeCamera();
    EXPECT_EQ(view->GetFreeCameraMode(), 0);
    view->UpdateCamera();
    ExpectNear(view->GetCamera().view, MatrixTranslation(-3, -4, -5));
}

// ---- Through the application ----------------------------------------------------------------------

// The program's game view: made by the application, current, answered by the application's
// host; a viewport that renders makes it follow the viewport's owner, and the renderer's
// camera follows the view. In free-camera mode it flies on the application's keyboard.
TEST(GameViewWiring, TheApplicationsViewFollowsTheViewportOwnerAndFliesOnItsKeyboard) {
    AppHooks hooks;
    AppGame& app = hooks.Get();
    app.CreateGameWindow();
    GameView* view = app.GetGameView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(View::Current(), view);
    EXPECT_NE(view->GetHost(), nullptr);
    auto* session = new GameSession;
    app.SetSession(session);

    // On the heap because it is deleted halfway through, while the view still follows it.
    auto* target = new Target;
    target->zoom = 2.0f;
    Viewport viewport;
    viewport.Set(0, 0, 640, 480, 0.0f, 1.0f);
    viewport.SetOwner(target);
    viewport.SetActive(true);
    viewport.Render();
    EXPECT_EQ(view->GetFollowedObject(), target);
    ExpectNear(view->GetCamera().view, MatrixTranslation(-3, -4, -5));
    EXPECT_NEAR(view->GetCamera().fieldOfView, GameView::kFieldOfView / 2, 1e-6f);
    ASSERT_EQ(RenCamera::Current(), &view->GetRenCamera());
    ExpectNear(RenCamera::Current()->GetView(), view->GetCamera().view);
    ExpectNear(RenCamera::Current()->GetProjection(), view->GetCamera().projection);
    EXPECT_EQ(RenCamera::Current()->GetFieldOfView(), view->GetCamera().fieldOfView);
    // The object goes: the view no longer follows anything and its camera stays.
    delete target;
    // An update after the deletion must not reach the dead object; it leaves the last view matrix
    // in place.
    view->UpdateCamera();
    EXPECT_EQ(view->GetFollowedObject(), nullptr);
    ExpectNear(view->GetCamera().view, MatrixTranslation(-3, -4, -5));

    const AppWindowHandle window = app.GetServices().GetViewWindow(view);
    ASSERT_NE(app.GetKeyboard(window), nullptr);
    ASSERT_NE(app.GetMouse(window), nullptr);
    // Built on the application's own devices and registered first, so it is the one the host hands
    // out as the first controller.
    auto* controller = new GameController(app.GetMouse(), app.GetKeyboard());
    ControllerManager::Instance().Register(controller);
    plat::headless_input::Reset();
    plat::headless_input::SetManualClock(1000);
    // Keypad Enter: the camera starts orbiting where it is, its eye two units out along x and z.
    ASSERT_TRUE(plat::headless_input::LoadScriptText("0 keyboard 156 press\n"));
    // The manual clock moves only when told to, so the scripted key press is due only after this
    // step; the keyboard update that follows then picks it up.
    plat::headless_input::AdvanceClock(10);
    app.GetKeyboard()->Update();
    // A new session's clock starts paused, so it is released before it is advanced.
    session->GetClock().SetPaused(false);
    session->GetClock().Advance();
    view->ToggleFreeCamera();
    EXPECT_TRUE(GameSession::GetHost().IsFreeCameraMode());
    // The camera reads the application's keyboard and controller 0.
    EXPECT_EQ(view->GetHost()->GetKeyboard(), app.GetKeyboard());
    EXPECT_EQ(view->GetHost()->GetFirstController(), controller);
    view->UpdateCamera();
    EXPECT_TRUE(view->GetDebugCamera().IsOrbiting());
    EXPECT_GT(view->GetDebugCamera().GetPosition().z, 0.0f);
    ExpectNear(RenCamera::Current()->GetView(), view->GetCamera().view);
    // The controller holds the application's mouse and keyboard, so its manager goes before the
    // input system is released.
    ControllerManager::DestroyInstance();
    app.GetServices().ReleaseInputSystem();
}
