// DeathWatch and AbstractDeathWatch: tell a test whether an object it saw has since been
// destroyed. Asking the live-object tables about a pointer alone cannot tell that: the allocator
// may hand the freed address to the next object of the same size, which is then live there.
#pragma once

#include <cstdint>

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/Watcher.h"

namespace test_support {

class DeathWatch : public Watcher {
public:
    explicit DeathWatch(Watchable* watched = nullptr) { Reset(watched); }
    // Watches another object from now on; null watches nothing.
    void Reset(Watchable* watched) {
        if (m_Watched) Unwatch(m_Watched);
        m_Watched = watched;
        m_Gone = false;
        Watch(watched);
    }
    bool IsGone() const { return m_Gone; }
    void OnWatchableDestroyed(Watchable* watchable) override {
        if (watchable != m_Watched) return;
        Unwatch(m_Watched);
        m_Watched = nullptr;
        m_Gone = true;
    }

private:
    Watchable* m_Watched = nullptr;
    bool m_Gone = false;
};

// For data objects: the registry's answer for the address, and the serial number the object had
// when it was seen.
class AbstractDeathWatch {
public:
    explicit AbstractDeathWatch(const Abstract* object)
        : m_Object(object), m_Serial(object ? object->GetSerialNumber() : 0) {}
    bool IsGone() const {
        const Abstract* live = ObjectRegistry::Instance().FindLive(m_Object);
        return !live || live->GetSerialNumber() != m_Serial;
    }

private:
    const Abstract* m_Object;
    uint32_t m_Serial;
};

}  // namespace test_support
