// One vertex layout on the device, made from a constant table of elements. The renderer's fixed
// layouts are global objects made at start-up, before the device exists; the device's creation
// pass makes their device declarations, which survive every reset.
#pragma once

#include "platform/gfx/Gfx.h"
#include "render/device/RenResource.h"

class VertexDeclaration : public RenResource {
public:
    // Registers with the render device and keeps the table, which ends with the end marker and
    // must outlive the object. On a device that exists already the declaration is made at once.
    explicit VertexDeclaration(const gfx::VertexElement* elements);
    ~VertexDeclaration() override;

    // Makes the layout current, on every call (there is no cache of the current declaration).
    void Set();
    const gfx::VertexElement* GetElements() const { return m_Elements; }
    gfx::VertexDeclaration* GetDeclaration() const { return m_Declaration.Get(); }

    // Makes the device declaration (releasing one made before).
    void InitDeviceObjects() override;
    void DeleteDeviceObjects() override;

private:
    const gfx::VertexElement* m_Elements;
    gfx::Ref<gfx::VertexDeclaration> m_Declaration;
};
