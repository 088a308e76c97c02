/*
 * Ties each resource's lifetime to the render device's registry and combines the separate create
 * and release steps into whole ones.
 */
#include "render/device/RenResource.h"

#include "render/device/RenderDevice.h"

RenResource::RenResource(uint32_t flags) : m_Flags(flags) { RenderDevice::Instance().RegisterResource(this); }

RenResource::~RenResource() {
    // After shut-down there is no device and nothing to leave.
    if (RenderDevice* device = RenderDevice::Existing()) device->LeaveRegistry(*this);
}

void RenResource::CreateDeviceObjects() {
    InitDeviceObjects();
    RestoreDeviceObjects();
}

void RenResource::DestroyDeviceObjects() {
    DeleteDeviceObjects();
    InvalidateDeviceObjects();
}

void RenResource::CreateIfDeviceExists() {
    RenderDevice* device = RenderDevice::Existing();
    // A resource made before the device exists stays registered and gets its objects from
    // CreateForWindow's walk.
    if (!device || !device->GetDevice()) return;
    InitDeviceObjects();
    if (device->CanRestoreResourcesNow()) RestoreDeviceObjects();
}
