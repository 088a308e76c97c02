// The render device's share of the render-target context: making the back buffer current again.
#include "render/device/RenderDevice.h"

void RenderDevice::RestoreBackBuffer() {
    if (!m_SavedBackBuffer) return;
    if (m_Device) m_Device->SetRenderTarget(0, m_SavedBackBuffer.Get());
    m_CurrentTextureTarget = nullptr;
}
