// A keyboard-accelerator table of the program, loaded by its resource number and linked to a
// next table: a key message is offered down the chain and the first table that maps it sends
// its command to the target window.
#pragma once

#include <cstdint>

#include "platform/window/NativeWindow.h"

class AcceleratorTable {
public:
    // Loads the resource from the application instance; a missing resource leaves a null handle.
    static AcceleratorTable Load(uint16_t resource, AcceleratorTable* next);

    // True when this table or one further down the chain turned the message into a command.
    bool Translate(plat::WindowHandle window, const plat::WindowMessage& message) const;
    plat::AcceleratorHandle GetHandle() const { return m_Handle; }
    AcceleratorTable* GetNext() const { return m_Next; }
    // Destroys the platform table; the object never does so by itself.
    void Destroy();

private:
    plat::AcceleratorHandle m_Handle = nullptr;
    AcceleratorTable* m_Next = nullptr;  // not owned
};
