/*
 * Tracks the current view and ties it to a camera, a screen effect and the window presented into;
 * until MakeCurrent runs, SetRenderMode does nothing and the window is null.
 */
#include "render/scene/View.h"

#include "core/ObjectRegistry.h"
#include "render/device/RenderDevice.h"

namespace {
View* g_ViewCurrent = nullptr;

gfx::WindowHandle CurrentViewWindow() { return g_ViewCurrent ? g_ViewCurrent->GetWindowHandle() : nullptr; }
}  // namespace

View::View() : m_Camera(std::make_unique<RenCamera>()) {}

View::~View() {
    if (g_ViewCurrent == this) g_ViewCurrent = nullptr;
}

View* View::Current() { return g_ViewCurrent; }

void View::SetRenderMode(int mode) {
    if (!g_ViewCurrent || mode < kStandard || mode > kDepth) return;
    g_ViewCurrent->SetDebugViewMode(mode);
}

Vec3 View::GetCameraPosition() {
    const RenCamera* camera = RenCamera::Current();
    return camera ? camera->GetPosition() : Vec3{};
}

void View::MakeCurrent() {
    g_ViewCurrent = this;
    m_Camera->MakeCurrent();
    // The device presents into the current view's window; it learns where to ask from here.
    RenderDevice::SetPresentWindowSource(&CurrentViewWindow);
}

void View::SetScreenEffect(ViewEffect* effect) {
    // Without this return, setting the same effect again would delete the one just stored.
    if (effect == m_ScreenEffect) return;
    ViewEffect* old = m_ScreenEffect;
    // Stored before the old effect is detached and deleted, so a ForgetScreenEffect call for the
    // old one no longer matches and cannot clear the new one.
    m_ScreenEffect = effect;
    if (old) {
        old->SetView(nullptr);
        delete old;
    }
    if (effect) effect->SetView(this);
}

void View::ForgetScreenEffect(const ViewEffect* effect) {
    if (effect && effect == m_ScreenEffect) m_ScreenEffect = nullptr;
}

Abstract* View::GetSubject() const {
    return m_Subject ? ObjectRegistry::Instance().FindLive(m_Subject) : nullptr;
}
