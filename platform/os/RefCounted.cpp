/*
 * Counts references on the object or, when it has a container, passes calls up, so the outermost
 * object counts and deletes itself.
 */
#include "platform/os/RefCounted.h"

namespace plat {

void RefCounted::AddRef() {
    if (m_Container) {
        m_Container->AddRef();
        return;
    }
    ++m_Refs;
}

void RefCounted::Release() {
    if (m_Container) {
        m_Container->Release();
        return;
    }
    if (m_Refs > 0 && --m_Refs == 0) delete this;
}

uint32_t RefCounted::RefCount() const { return m_Container ? m_Container->RefCount() : m_Refs; }

}  // namespace plat
