// LivePointer: a kept pointer to an object that can die (a line, a script, a speaker of the
// level) and its live, typed form. The live check (FindLive) and the type test run again only
// after some object has died: while the registry's death count stays the same, an answer once
// given still holds. Code that looks at the same pointers every frame pays one compare instead
// of a hashed probe and a cast. The kept pointer itself is never dereferenced.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/Abstract.h"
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

// SerialPointer: a kept pointer that also remembers the serial number of the object it was
// given, so that an object made later at a dead one's address is never taken for it. Set
// checks nothing: it is given a living object or none.
template <class T>
class SerialPointer {
public:
    SerialPointer() = default;
    explicit SerialPointer(Abstract* object) { Set(object); }
    // The same for an object already held as a T (or a class of T), as a method's own `this`:
    // no type test to make. The test through a deep class tree spread over shared libraries
    // compares type names, and methods that guard themselves against their own death keep
    // `this` on every call.
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, Abstract>)
    explicit SerialPointer(U* object) {
        Set(object);
    }

    // Keeps the object (none allowed) and its serial number.
    void Set(Abstract* object) {
        m_Raw = object;
        m_Serial = object ? object->GetSerialNumber() : 0;
        m_Live = object ? dynamic_cast<T*>(object) : nullptr;
        m_CheckedAt = ObjectRegistry::DeathCount();
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, Abstract>)
    void Set(U* object) {
        T* typed = object;
        Abstract* abstract = typed;
        m_Raw = abstract;
        m_Serial = abstract ? abstract->GetSerialNumber() : 0;
        m_Live = typed;
        m_CheckedAt = ObjectRegistry::DeathCount();
    }
    // Whether an object was kept, alive or not.
    bool IsSet() const { return m_Raw != nullptr; }
    const Abstract* GetRaw() const { return m_Raw; }

    // The kept object while it is the same living object and a T; null otherwise.
    T* Get() const {
        const uint64_t deaths = ObjectRegistry::DeathCount();
        if (deaths != m_CheckedAt) {
            Abstract* live = m_Live ? ObjectRegistry::Instance().FindLive(m_Raw) : nullptr;
            m_Live = live && live->GetSerialNumber() == m_Serial ? dynamic_cast<T*>(live) : nullptr;
            m_CheckedAt = deaths;
        }
        return m_Live;
    }
    // Get's answer while no object has died since the last check, with no type test to make
    // (so T may be only declared where this is read); false when Get must check again.
    bool GetIfChecked(T*& live) const {
        if (ObjectRegistry::DeathCount() != m_CheckedAt) return false;
        live = m_Live;
        return true;
    }

private:
    Abstract* m_Raw = nullptr;
    uint32_t m_Serial = 0;
    mutable T* m_Live = nullptr;
    mutable uint64_t m_CheckedAt = 0;
};
