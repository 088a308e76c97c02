#include "render/scene/View.h"

#include "core/ObjectRegistry.h"
#include "render/device/RenderDevice.h"

namespace {
View* g_Current = nullptr;

gfx::WindowHandle CurrentViewWindow() { return g_Current ? g_Current->GetWindowHandle() : nullptr; }
}  // namespace

View::View() : m_Camera(std::make_unique<RenCamera>()) {}

View::~View() {
    if (g_Current == this) g_Current = nullptr;
}

View* View::Current() { return g_Current; }

void View::SetRenderMode(int mode) {
    if (!g_Current || mode < kStandard || mode > kDepth) return;
    g_Current->SetDebugViewMode(mode);
}

Vec3 View::GetCameraPosition() {
    const RenCamera* camera = RenCamera::Current();
    return camera ? camera->GetPosition() : Vec3{};
}

void View::MakeCurrent() {
    g_Current = this;
    m_Camera->MakeCurrent();
    // The device presents into the current view's window; it learns where to ask from here.
    RenderDevice::SetPresentWindowSource(&CurrentViewWindow);
}

void View::SetScreenEffect(ViewEffect* effect) {
    if (effect == m_ScreenEffect) return;
    ViewEffect* old = m_ScreenEffect;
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
