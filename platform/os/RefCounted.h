// Objects counted by reference, as the device layers hand them out: a creating call fills a
// Ref<T>, and the object goes when its last Ref does. An object that is part of another (a level
// of a texture, the 3-D side of a sound buffer) shares its owner's count, so holding the part
// keeps the whole alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace plat {

class RefCounted {
public:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef();
    // Deletes the object when the count reaches zero.
    void Release();
    // The object's own count (its owner's when it belongs to one).
    uint32_t RefCount() const;

protected:
    // Set by an owner whose count this object shares.
    void SetContainer(RefCounted* container) { m_Container = container; }

private:
    uint32_t m_Refs = 0;
    RefCounted* m_Container = nullptr;
};

// An owning handle to a RefCounted object.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes a reference of its own.
    explicit Ref(T* object) : m_Object(object) {
        if (m_Object) m_Object->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_Object) {}
    Ref(Ref&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}
    ~Ref() { Reset(); }
    Ref& operator=(const Ref& other) {
        Ref(other).Swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        Ref(std::move(other)).Swap(*this);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    void Reset() {
        if (T* object = std::exchange(m_Object, nullptr)) object->Release();
    }
    void Swap(Ref& other) noexcept { std::swap(m_Object, other.m_Object); }
    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }
    bool operator==(const Ref& other) const { return m_Object == other.m_Object; }

private:
    T* m_Object = nullptr;
};

}  // namespace plat
