#include "resources/ResourcePtr.h"

#include "core/KeptCast.h"
#include "core/ObjectRegistry.h"

ResourceBasePtr::~ResourceBasePtr() {
    ReleaseResource(GetResource());
    m_Held = nullptr;
}

void ResourceBasePtr::AddRefResource(ResourceObject* resource) {
    if (resource) resource->AddRef();
}

int ResourceBasePtr::ReleaseResource(ResourceObject* resource) {
    return resource ? resource->Release() : 0;
}

ResourceObject* ResourceBasePtr::GetResource() const {
    // Every frame reads resources through their pointers (a model's clip, twice a frame): the
    // class test's answer is kept per class.
    return KeptCast<ResourceObject>(ObjectRegistry::Instance().FindLive(m_Held));
}

ResourceObject* ResourceBasePtr::Convert(Abstract* object) const {
    return dynamic_cast<ResourceObject*>(object);
}

void ResourceBasePtr::Hold(ResourceObject* resource) {
    ReleaseResource(GetResource());
    // A resource that is gone or was never tracked cannot be followed: hold nothing instead.
    // The class test is kept per class, as GetResource's is (a model's load holds each of its
    // shaders this way): a dead resource's place may hold a live object of another class.
    m_Held = KeptCast<ResourceObject>(ObjectRegistry::Instance().FindLive(resource));
    PQVariableAbstractRef::SetFound(m_Held, false);
    AddRefResource(m_Held);
}

void ResourceBasePtr::HoldBoundTarget() {
    ResourceObject* resource = Convert(GetBoundTarget());
    if (resource != m_Held) Hold(resource);
}

bool ResourceBasePtr::FromString(const std::string& text, bool force) {
    bool result = PQVariableAbstractRef::FromString(text, force);
    HoldBoundTarget();
    return result;
}

void ResourceBasePtr::SetByName(const std::string& name) {
    if (name != GetKeptName()) PQVariableAbstractRef::FromString(name, false);
    HoldBoundTarget();
}

void ResourceBasePtr::Release() {
    SetByName("_NULL_");
}

void ResourceBasePtr::Resolve() {
    HoldBoundTarget();
}

void ResourceBasePtr::Clear() {
    m_Held = nullptr;
}
