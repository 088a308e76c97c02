// RenResource: base of every renderer object that owns objects on the graphics device. Each
// splits its device objects into those that survive a device reset (managed and system-memory
// resources, shaders, declarations) and those a reset destroys (default-pool resources, render
// targets, state blocks), with one operation to create and one to release each set. The render
// device keeps every live RenResource in its registry and drives these operations when the
// device is created, around every reset and at shut-down.
#pragma once

#include <cstdint>
#include <list>

class RenResource;

// One place in the render device's registry: the resource and when it joined.
struct RenResourceEntry {
    RenResource* resource;
    uint64_t serial;
};
using RenResourceRegistry = std::list<RenResourceEntry>;

class RenResource {
public:
    // Registers with the render device (made on first use). Flags other than 0 put the object
    // at the front of the registry: restored before all others and released after them.
    explicit RenResource(uint32_t flags = 0);
    // Leaves the registry; releases nothing (each subclass releases its own objects).
    virtual ~RenResource();
    RenResource(const RenResource&) = delete;
    RenResource& operator=(const RenResource&) = delete;

    // Everything: InitDeviceObjects, then RestoreDeviceObjects.
    virtual void CreateDeviceObjects();
    // Everything: DeleteDeviceObjects, then InvalidateDeviceObjects.
    virtual void DestroyDeviceObjects();
    // The objects that survive a reset.
    virtual void InitDeviceObjects() {}
    // The objects a reset destroys; called after every reset.
    virtual void RestoreDeviceObjects() {}
    // Releases what InitDeviceObjects made. Must tolerate having nothing to release.
    virtual void DeleteDeviceObjects() {}
    // Releases what RestoreDeviceObjects made; called before every reset. Must tolerate having
    // nothing to release.
    virtual void InvalidateDeviceObjects() {}

    uint32_t GetFlags() const { return m_Flags; }

protected:
    // For the end of a subclass constructor: when the device exists already, make the device
    // objects now, since the device's creation pass is over. While the resources are released
    // for a reset only the objects that survive it are made; the reset's restore makes the rest.
    void CreateIfDeviceExists();

private:
    friend class RenderDevice;
    uint32_t m_Flags;
    // The registry holding this resource (none when null) and its place there, so that leaving
    // it needs no search however many resources there are.
    const RenResourceRegistry* m_Registry = nullptr;
    RenResourceRegistry::iterator m_RegistrySlot;
};
