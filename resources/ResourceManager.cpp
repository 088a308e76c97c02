/*
 * Threads the registered resources into a doubly linked list through a place inside each resource,
 * and runs the bulk work over it: preloading, unloading, deleting, reloading and memory sums.
 * Register appends, and Forget does the unlinking for Unregister, DeleteWhere and the destructor.
 * Unloading leaves a resource in the list while deletion takes it out, so deletion has a walk of
 * its own.
 */
#include "resources/ResourceManager.h"

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "resources/ResourceObject.h"

namespace {

ResourceManager*& InstancePointer() {
    static ResourceManager* instance = nullptr;
    return instance;
}

bool InPackage(ResourceObject* resource, const InternedName& package) {
    return resource->GetPackageName() == package.GetText();
}

}  // namespace

ResourceManager& ResourceManager::Instance() {
    ResourceManager*& instance = InstancePointer();
    if (!instance) instance = new ResourceManager;
    return *instance;
}

// Creates nothing, so null means that no manager exists at the moment.
ResourceManager* ResourceManager::FindInstance() {
    return InstancePointer();
}

void ResourceManager::DestroyInstance() {
    // The pointer stays set while the manager deletes its resources: they unregister through it.
    delete InstancePointer();
}

ResourceManager::ResourceManager() : m_LoadingEnabled(true) {}

ResourceManager::~ResourceManager() {
    size_t before;
    do {
        // Passes repeat until one leaves the list no shorter, because deleting a resource can
        // release the last reference to another.
        before = m_Resources.size();
        DeleteWhere([](ResourceObject* resource) { return resource->GetRefCount() == 0; });
    } while (m_Resources.size() < before);

    // Still referenced, by global references or by each other: their references are told
    // through the registry and drop them.
    while (!m_Resources.empty()) {
        ResourceObject* resource = m_Resources.front();
        Forget(*m_Resources.m_First);  // whatever its destructor does, the walk moves on
        delete resource;
    }

    if (InstancePointer() == this) InstancePointer() = nullptr;
}

void ResourceManager::Register(ResourceObject* resource) {
    ResourceListPlace& place = resource->m_ListPlace;
    // A filled place marks the resource as listed, so registering it twice changes nothing.
    if (place.resource) return;
    place.resource = resource;
    place.previous = m_Resources.m_Last;
    place.next = nullptr;
    (m_Resources.m_Last ? m_Resources.m_Last->next : m_Resources.m_First) = &place;
    m_Resources.m_Last = &place;
    ++m_Resources.m_Count;
}

void ResourceManager::Unregister(ResourceObject* resource) {
    if (resource->m_ListPlace.resource) Forget(resource->m_ListPlace);
}

// The neighbours are joined before the place is cleared, since its own links are needed for that.
// With A, B and C listed, forgetting B makes C follow A and A precede C; at either end the list's
// first or last pointer moves instead.
void ResourceManager::Forget(ResourceListPlace& place) {
    (place.previous ? place.previous->next : m_Resources.m_First) = place.next;
    (place.next ? place.next->previous : m_Resources.m_Last) = place.previous;
    // The emptied place makes a later Unregister do nothing, so the count drops only once per
    // resource.
    place = ResourceListPlace{};
    --m_Resources.m_Count;
}

template <class Predicate>
bool ResourceManager::DeleteWhere(Predicate qualifies) {
    bool deletedAny = false;
    ResourceListPlace* place = m_Resources.m_First;
    while (place) {
        ResourceObject* resource = place->resource;
        if (!qualifies(resource)) {
            place = place->next;
            continue;
        }
        // The destructor unregisters the resource; take it out first all the same, so that the
        // walk cannot meet it again.
        Forget(*place);
        delete resource;
        deletedAny = true;
        // Starts again at the front: the delete may have removed other resources, so a saved next
        // link could dangle, and one already passed may now qualify.
        place = m_Resources.m_First;
    }
    return deletedAny;
}

void ResourceManager::PreloadAll() {
    for (ResourceObject* resource : m_Resources) {
        if (!resource->IsLoaded() && resource->GetRefCount() == 0 && resource->IsPreload())
            resource->TryLoad();
    }
}

void ResourceManager::UnloadAllUnreferenced() {
    for (ResourceObject* resource : m_Resources)
        if (resource->GetRefCount() == 0) resource->Unload();
}

void ResourceManager::DeleteAllUnreferenced() {
    DeleteWhere([](ResourceObject* resource) { return resource->GetRefCount() == 0; });
}

void ResourceManager::UnloadAll() {
    for (ResourceObject* resource : m_Resources) resource->Unload();
    ObjectRegistry::Instance().ReflectAll();
}

void ResourceManager::GatherPackageResources(ObjectSet& objects, const InternedName& package) {
    for (ResourceObject* resource : m_Resources) {
        if (!InPackage(resource, package)) continue;
        // Brings the variables up to the resource's present state before it joins the set; a
        // texture copies its file name there.
        resource->WriteVariables();
        objects.Add(resource);
    }
}

void ResourceManager::UnloadUnreferencedInPackage(const InternedName& package) {
    for (ResourceObject* resource : m_Resources)
        if (resource->GetRefCount() == 0 && InPackage(resource, package)) resource->Unload();
}

void ResourceManager::DeleteUnreferencedInPackage(const InternedName& package) {
    DeleteWhere([&package](ResourceObject* resource) {
        return resource->GetRefCount() == 0 && InPackage(resource, package);
    });
}

void ResourceManager::ReloadPackage(const InternedName& package) {
    for (ResourceObject* resource : m_Resources)
        if (InPackage(resource, package)) {
            // Asked for explicitly: a resource that failed before gets another try.
            resource->ClearLoadFailure();
            resource->Load();
        }
    ObjectRegistry::Instance().ReflectAll();
}

void ResourceManager::UnloadPackage(const InternedName& package) {
    for (ResourceObject* resource : m_Resources)
        if (InPackage(resource, package)) resource->Unload();
    ObjectRegistry::Instance().ReflectAll();
}

// Summed in 64 bits: two resources at the 32-bit limit of 2147483647 give 4294967294. Unloaded
// resources count too, with whatever size they keep, as a texture does after Unload.
int64_t ResourceManager::SumPackageCounter(const InternedName& package) const {
    int64_t sum = 0;
    for (ResourceObject* resource : m_Resources)
        if (InPackage(resource, package)) sum += resource->GetMemorySize();
    return sum;
}

// Spans every package: the key name "Texture", which ResourceObjectTexture sets in its
// constructor, takes in the textures of them all.
int64_t ResourceManager::SumKeyNameCounter(const InternedName& keyName) const {
    int64_t sum = 0;
    for (ResourceObject* resource : m_Resources)
        if (resource->GetInternedKeyName() == keyName) sum += resource->GetMemorySize();
    return sum;
}
