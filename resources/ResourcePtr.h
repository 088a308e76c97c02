// Typed references to resources. A reference is an object-reference property (so it knows its
// resource by name and follows it through the live-object registry) that also holds exactly
// one count on the resource it points at:
//   - made from a name before the resource exists, it waits; when a resource takes the name,
//     the registry binds it and it takes hold (counting, and so loading, the resource);
//   - when the resource is deleted it drops it and waits again under the same name.
// To hold a resource r is, in this order: give back the count on the resource held, keep r,
// point the reference at r, take a count on r. A reference never holds an object of another
// class than its own: bound to one, it holds nothing.
#pragma once

#include <string>

#include "core/PQVariableAbstractRef.h"
#include "resources/ResourceObject.h"

class ResourceBasePtr : public PQVariableAbstractRef {
public:
    ResourceBasePtr() = default;  // unnamed, empty, holds nothing
    ResourceBasePtr(const ResourceBasePtr&) = delete;
    ResourceBasePtr& operator=(const ResourceBasePtr&) = delete;
    ~ResourceBasePtr() override;  // gives its count back

    // The only ways counts change outside the resource itself; null is harmless.
    static void AddRefResource(ResourceObject* resource);
    static int ReleaseResource(ResourceObject* resource);  // the new count; 0 for null

    // Takes the name (binding at once or waiting for it), then holds what it names when that
    // is of this reference's kind and not held already.
    bool FromString(const std::string& text, bool force) override;
    // The same, unforced, without re-taking a name the reference has already.
    void SetByName(const std::string& name);
    // Lets go of the resource and of its name, so that no wait for the name is left behind in
    // the registry (an empty Set keeps the name and may keep waiting under it).
    void Release();

    // The registry bound the waiting reference: hold the object when it is of this kind.
    void Resolve() override;
    // The registry is deleting the held resource. Its own part is gone by then, so this only
    // drops the pointer; the name stays, and a resource made under it later is taken up.
    void Clear() override;

    // The held resource while it lives; none otherwise.
    ResourceObject* GetResource() const;

    // Assignments that would bypass the count: use the typed Set and assignment instead.
    bool Set(Abstract* object, bool force = false) = delete;
    void Assign(const PQVariableAbstractRef& other) = delete;

protected:
    // The object as this reference's kind of resource, or none.
    virtual ResourceObject* Convert(Abstract* object) const;
    void Hold(ResourceObject* resource);
    // Holds what the reference is bound to, converted, when that differs from the held one.
    void HoldBoundTarget();
    ResourceObject* GetHeld() const { return m_Held; }  // unchecked: for comparisons only

private:
    ResourceObject* m_Held = nullptr;
};

// Everything typed about a reference; ResourcePtr<T> is this under its usual name, and kinds
// that add to their references specialise ResourcePtr on top of it.
template <class T>
class TypedResourcePtr : public ResourceBasePtr {
public:
    TypedResourcePtr() = default;
    explicit TypedResourcePtr(T* resource) {
        if (resource) Hold(resource);
    }
    explicit TypedResourcePtr(std::string name) { SetByName(name); }
    TypedResourcePtr(const TypedResourcePtr& other) : ResourceBasePtr() {
        if (T* resource = other.Get()) Hold(resource);
    }
    TypedResourcePtr& operator=(const TypedResourcePtr& other) {
        Set(other.Get());
        return *this;
    }

    // Holds the resource unless it is the one held already.
    void Set(T* resource) {
        if (static_cast<ResourceObject*>(resource) != GetHeld()) Hold(resource);
    }
    T* Get() const { return static_cast<T*>(GetResource()); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

protected:
    ResourceObject* Convert(Abstract* object) const override { return dynamic_cast<T*>(object); }
};

template <class T>
class ResourcePtr : public TypedResourcePtr<T> {
public:
    using TypedResourcePtr<T>::TypedResourcePtr;
    ResourcePtr() = default;
    ResourcePtr(const ResourcePtr&) = default;
    ResourcePtr& operator=(const ResourcePtr&) = default;
};

// References to string tables carry an entry key besides (resources/ResourceStringTable.h).
class ResourceStringTable;
template <>
class ResourcePtr<ResourceStringTable>;
