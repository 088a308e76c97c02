/*
 * Wraps a constant element table in a device declaration, asking for the render device afresh on
 * each call, so an object made before the device stays empty until InitDeviceObjects runs.
 */
#include "render/device/VertexDeclaration.h"

#include "render/device/RenderDevice.h"

namespace {
gfx::Device* VertexDeclarationDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}
}  // namespace

VertexDeclaration::VertexDeclaration(const gfx::VertexElement* elements) : m_Elements(elements) {
    CreateIfDeviceExists();
}

// The render device's shut-down releases the declaration; one destroyed earlier gives it back here.
VertexDeclaration::~VertexDeclaration() = default;

void VertexDeclaration::Set() {
    if (gfx::Device* device = VertexDeclarationDevice()) device->SetVertexDeclaration(m_Declaration.Get());
}

void VertexDeclaration::InitDeviceObjects() {
    // Dropping the old declaration first means that a missing device leaves the object empty.
    DeleteDeviceObjects();
    if (gfx::Device* device = VertexDeclarationDevice()) device->CreateVertexDeclaration(m_Elements, m_Declaration);
}

void VertexDeclaration::DeleteDeviceObjects() { m_Declaration = nullptr; }
