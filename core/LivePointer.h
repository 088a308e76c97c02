// LivePointer: a kept pointer to an object that can die (a line, a script, a speaker of the
// level) and its live, typed form. The live check (FindLive) and the type test run again only
// after some object has died: while the registry's death count stays the same, an answer once
// given still holds. Code that looks at the same pointers every frame pays one compare instead
// of a hashed probe and a cast. The kept pointer itself is never dereferenced.
#pragma once

#include <cstdint>

#include "core/ObjectRegistry.h"

template <class T>
class LivePointer {
public:
    LivePointer() = default;
    explicit LivePointer(const void* object) : m_Raw(object) {}

    // Keeps another pointer (null allowed); the next Get checks it afresh.
    void Reset(const void* object) {
        m_Raw = object;
        m_CheckedAt = kUnchecked;
    }
    const void* GetRaw() const { return m_Raw; }

    // The object when it is alive and a T; null otherwise.
    T* Get() const {
        const uint64_t deaths = ObjectRegistry::DeathCount();
        if (deaths != m_CheckedAt) {
            m_Live = ObjectRegistry::Instance().FindLiveAs<T>(m_Raw);
            m_CheckedAt = deaths;
        }
        return m_Live;
    }
    // Keeps the object when it is another one than the one kept, then answers as Get: a memo for
    // a pointer that usually stays the same from one ask to the next.
    T* Find(const void* object) {
        if (object != m_Raw) Reset(object);
        return Get();
    }

private:
    static constexpr uint64_t kUnchecked = ~uint64_t{0};
    const void* m_Raw = nullptr;
    mutable T* m_Live = nullptr;
    mutable uint64_t m_CheckedAt = kUnchecked;
};
