/*
 * Keeps one camera record and pushes its matrices and field of view to the renderer camera
 * whenever they change. Each camera update takes the view from the debug camera or from the
 * inverse of the followed object's transform, then normally rebuilds the perspective from that
 * object's zoom. Projection setters therefore last only until the next such rebuild, unless a
 * tiled screenshot is active.
 */
#include "game/GameView.h"

#include <cmath>

#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "platform/math/Math.h"
#include "world/WorldObject.h"

namespace {

// The game's view is the current one; its host is the application's.
// Counted where the view asks its host.
const HookUseCounter kViewHostHook("game/GameView.h:SetHost", [] {
    const auto* view = dynamic_cast<const GameView*>(View::Current());
    return view && view->GetHost();
});

}  // namespace

GameView::GameView(const plat::WinRect& rect, float farPlane)
    : Window(GetWindowClassRecord(WindowClassId::Window), kTitle, plat::kStyleClipChildren, rect,
             nullptr, 0),
      m_Far(farPlane) {
    // Needs m_Far already set, because the reset builds the first projection from it.
    ResetCamera();
    // The debug camera starts at the origin looking along +z.
    m_DebugCamera.LookAt(Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}, m_Camera.view);
}

GameView::~GameView() {
    SetScreenEffect(nullptr);
}

void GameView::MakeCurrent() {
    View::MakeCurrent();
    PublishCamera();
}

void GameView::PublishCamera() {
    RenCamera& camera = GetRenCamera();
    camera.SetView(m_Camera.view);
    camera.SetProjection(m_Camera.projection);
    camera.SetFieldOfView(m_Camera.fieldOfView);
}

WorldObject* GameView::GetFollowedObject() const {
    return ObjectRegistry::Instance().FindLiveAs<WorldObject>(GetSubject());
}

void GameView::SetProjection(const Matrix44& projection) {
    m_Camera.projection = projection;
    PublishCamera();
}

bool GameView::OnMessage(uint32_t message, plat::WParam wParam, plat::LParam lParam, plat::LResult* result) {
    if (message == plat::msg::Close) {
        // Handled here without reaching Window::OnMessage, so the base class never acts on the
        // close.
        plat::PostQuit(0);
        *result = 0;
        return true;
    }
    return Window::OnMessage(message, wParam, lParam, result);
}

void GameView::BuildPerspective(float fieldOfView) {
    m_Camera.projection =
        MatrixPerspectiveFovLH(fieldOfView, m_AspectWidth / m_AspectHeight, m_Near, m_Far);
    m_Camera.fieldOfView = fieldOfView;
    PublishCamera();
}

void GameView::UpdateCamera() {
    // Any nonzero mode counts as free flight. With no host, or with the console open, the camera
    // simply holds its last view.
    if (m_FreeCameraMode != 0) {
        if (m_Host) kViewHostHook.Count();
        if (m_Host && !m_Host->IsConsoleOpen()) {
            m_Host->ShowFirstPlayerModel();
            m_DebugCamera.Update(m_Host->GetMouse(), m_Host->GetKeyboard(), m_Host->GetClockStep(),
                                 m_Camera.view);
            PublishCamera();
        }
        return;
    }
    // An object that died since it was followed is not followed any more.
    const WorldObject* followed = GetFollowedObject();
    if (!followed) return;
    Matrix44 world;
    followed->GetTransform(world);
    Matrix44 inverse;
    // A transform that cannot be inverted leaves the previous view in place.
    if (MatrixInverse(inverse, nullptr, world)) m_Camera.view = inverse;
    if (m_Host) kViewHostHook.Count();
    if (m_Host && m_Host->IsTiledScreenshotActive()) {
        // Only the view is refreshed here; rebuilding the perspective would overwrite the
        // projection given to SetProjection.
        PublishCamera();
        return;
    }
    // A zoom of zero would divide the field of view by zero; the last good zoom stands in.
    const float zoom = followed->GetZoom();
    if (std::isfinite(zoom) && zoom > 0.0f) m_LastZoom = zoom;
    // A zoom of 2 halves the 67.5 degree field to 33.75, while the aspect stays as last set.
    BuildPerspective(m_FieldOfView / m_LastZoom);
}

void GameView::UpdateScreenEffect() {
    if (ViewEffect* effect = GetScreenEffect(); effect && GetSubject()) effect->Update(m_Camera.view);
}

void GameView::ResetCamera() {
    m_Camera.view = MatrixIdentity();
    m_Camera.projection = MatrixIdentity();
    Matrix44 inverse;
    // The identity set above remains if the placement has no inverse.
    if (MatrixInverse(inverse, nullptr, m_Camera.transform)) m_Camera.view = inverse;
    SetPerspective(4.0f, 3.0f);
}

void GameView::SetPerspective(float width, float height) {
    // Written as negated comparisons so that NaN is refused too, which a plain "<= 0" test would
    // let through.
    if (!(width > 0.0f) || !(height > 0.0f)) return;
    m_AspectWidth = width;
    m_AspectHeight = height;
    BuildPerspective(m_FieldOfView);
}

void GameView::SetOrthographic(float width, float height) {
    if (!(width > 0.0f) || !(height > 0.0f)) return;
    m_AspectWidth = width;
    m_AspectHeight = height;
    // Half the size is spanned, so 800 by 600 shows 400 by 300 units. The stored field of view
    // keeps its last perspective value.
    m_Camera.projection = MatrixOrthoLH(width / 2, height / 2, m_Near, m_Far);
    PublishCamera();
}

void GameView::SetDefaultViewMatrix() {
    m_Camera.view = MatrixLookAtLH(Vec3{0, 0, -40}, Vec3{0, 0, -39}, Vec3{0, 1, 0});
    PublishCamera();
}

void GameView::ToggleFreeCamera() {
    if (m_FreeCameraMode == 0)
        m_FreeCameraMode = 1;
    else if (m_FreeCameraMode == 1)
        m_FreeCameraMode = 0;
}
