// ResourceClassPtr: a counted reference, like ResourcePtr<T>, to a resource of one class that
// the holder knows by its class name only. A resource kind that lives in a folder above the
// holder (the model resource that an ammunition pickup or a destructable object shows) is held
// this way without an include running upward: the reference holds only objects whose class key
// is the one given, and hands them out as ResourceObject.
#pragma once

#include <string>

#include "resources/ResourcePtr.h"

class ResourceClassPtr : public ResourceBasePtr {
public:
    // Holds objects of the class of that name ("ResourceObjectModel").
    explicit ResourceClassPtr(const char* className) : m_ClassKey(MakeClassKey(className)) {}

    // The held resource while it lives; none otherwise.
    ResourceObject* Get() const { return GetResource(); }
    // Holds the resource when it is of the class (none otherwise), unless it holds it already.
    void Set(ResourceObject* resource) {
        ResourceObject* accepted = resource ? Convert(resource) : nullptr;
        if (accepted != GetHeld()) Hold(accepted);
    }
    const InternedName& GetClassKey() const { return m_ClassKey; }

protected:
    ResourceObject* Convert(Abstract* object) const override {
        return object && object->GetClassKey() == m_ClassKey ? dynamic_cast<ResourceObject*>(object) : nullptr;
    }

private:
    InternedName m_ClassKey;
};
