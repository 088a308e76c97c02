// The render device's share of the render-target context: where it is kept, and making the back
// buffer current again.
#include "render/device/RenderDevice.h"

RenderDevice::TargetContext& RenderDevice::GetTargetContext() {
    static TargetContext context;
    return context;
}

void RenderDevice::RestoreBackBuffer() {
    TargetContext& context = GetTargetContext();
    if (!context.savedBackBuffer) return;
    if (m_Device) m_Device->SetRenderTarget(0, context.savedBackBuffer.Get());
    context.current = nullptr;
}
