#include "app/window/AcceleratorTable.h"

#include "app/window/Window.h"

AcceleratorTable AcceleratorTable::Load(uint16_t resource, AcceleratorTable* next) {
    AcceleratorTable table;
    table.m_Handle = plat::LoadAcceleratorResource(GetInstanceHandle(), resource);
    table.m_Next = next;
    return table;
}

bool AcceleratorTable::Translate(plat::WindowHandle window,
                                 const plat::WindowMessage& message) const {
    // Walked as a loop so a chain that links back to itself cannot recurse without end.
    int guard = 0;
    for (const AcceleratorTable* t = this; t && guard < 64; t = t->m_Next, ++guard)
        if (t->m_Handle && plat::TranslateNativeAccelerator(window, t->m_Handle, message))
            return true;
    return false;
}

void AcceleratorTable::Destroy() {
    if (m_Handle) plat::DestroyAcceleratorTable(m_Handle);
    m_Handle = nullptr;
}
