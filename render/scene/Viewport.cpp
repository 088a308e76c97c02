/*
 * Turns a rectangle and an owner into one drawn view of the scene. Set and SetFromSize only store
 * the rectangle and depth range, which reach the device when Render runs. Render then points the
 * current view at the owner and passes that view to one renderer function shared by every
 * viewport. Without an installed renderer or a current view, no scene is drawn.
 */
#include "render/scene/Viewport.h"

#include <algorithm>

#include "core/Abstract.h"
#include "core/HookRegistry.h"
#include "render/device/RenderDevice.h"
#include "render/scene/View.h"

namespace {

Viewport::SceneRenderer& Renderer() {
    static Viewport::SceneRenderer renderer = nullptr;
    return renderer;
}

const HookDeclaration kSceneRendererHook("render/scene/Viewport.h:SetSceneRenderer",
                                         [] { return Renderer() != nullptr; },
    &CountPointerHook<[]() -> auto& { return Renderer(); }>);

}  // namespace

void Viewport::SetSceneRenderer(SceneRenderer renderer) {
    Renderer() = renderer;
}

void Viewport::Set(int left, int top, int right, int bottom, float minZ, float maxZ) {
    m_DeviceViewport.x = static_cast<uint32_t>(std::max(left, 0));
    m_DeviceViewport.y = static_cast<uint32_t>(std::max(top, 0));
    // The size is a difference: left 100 and right 740 give 640. Reversed edges give 0, not a huge
    // unsigned value.
    m_DeviceViewport.width = static_cast<uint32_t>(std::max(right - left, 0));
    m_DeviceViewport.height = static_cast<uint32_t>(std::max(bottom - top, 0));
    m_DeviceViewport.minZ = minZ;
    m_DeviceViewport.maxZ = maxZ;
}

namespace {
uint32_t Pixels(float value) {
    // Below 0, not a number, or beyond the device's range: nothing sensible to truncate.
    if (!(value > 0.0f)) return 0;
    // The largest float below 2^32; casting 2^32 or more to uint32_t would be undefined.
    if (value >= 4294967040.0f) return 0xFFFFFF00u;
    return static_cast<uint32_t>(value);
}
}  // namespace

void Viewport::SetFromSize(float x, float y, float width, float height, float minZ, float maxZ) {
    m_DeviceViewport.x = Pixels(x);
    m_DeviceViewport.y = Pixels(y);
    m_DeviceViewport.width = Pixels(width);
    m_DeviceViewport.height = Pixels(height);
    m_DeviceViewport.minZ = minZ;
    m_DeviceViewport.maxZ = maxZ;
}

void Viewport::SetOwner(Abstract* owner) {
    m_Owner = owner;
    // Setting an owner never activates: after SetOwner(nullptr) a new SetActive(true) is needed.
    if (!owner) m_Active = false;
}

void Viewport::Render() {
    if (!m_Active) return;
    auto* ownerModel = dynamic_cast<ViewportOwnerModel*>(m_Owner);
    // Read before ShowOwnerModel changes it, so that the last step can restore it.
    const bool wasShown = ownerModel && ownerModel->IsOwnerModelShown();
    if (ownerModel) ownerModel->ShowOwnerModel(m_ShowOwner);
    if (RenderDevice* device = RenderDevice::Existing())
        if (gfx::Device* gfxDevice = device->GetDevice()) gfxDevice->SetViewport(m_DeviceViewport);
    if (View* view = View::Current()) {
        view->SetSubject(m_Owner);
        if (Renderer()) Renderer()(*view);
    }
    if (ownerModel) ownerModel->ShowOwnerModel(wasShown);
}
