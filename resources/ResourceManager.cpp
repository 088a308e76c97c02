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
        before = m_Resources.size();
        DeleteWhere([](ResourceObject* resource) { return resource->GetRefCount() == 0; });
    } while (m_Resources.size() < before);

    // Still referenced, by global references or by each other: their references are told
    // through the registry and drop them.
    while (!m_Resources.empty()) {
        ResourceObject* resource = m_Resources.front();
        Forget(m_Resources.begin());  // whatever its destructor does, the walk moves on
        delete resource;
    }

    if (InstancePointer() == this) InstancePointer() = nullptr;
}

void ResourceManager::Register(ResourceObject* resource) {
    const auto [entry, added] = m_Positions.try_emplace(resource);
    if (!added) return;
    try {
        entry->second = m_Resources.insert(m_Resources.end(), resource);
    } catch (...) {
        m_Positions.erase(entry);
        throw;
    }
}

void ResourceManager::Unregister(ResourceObject* resource) {
    const auto found = m_Positions.find(resource);
    if (found == m_Positions.end()) return;
    m_Resources.erase(found->second);
    m_Positions.erase(found);
}

void ResourceManager::Forget(ResourceList::iterator position) {
    m_Positions.erase(*position);
    m_Resources.erase(position);
}

template <class Predicate>
bool ResourceManager::DeleteWhere(Predicate qualifies) {
    bool deletedAny = false;
    auto it = m_Resources.begin();
    while (it != m_Resources.end()) {
        ResourceObject* resource = *it;
        if (!qualifies(resource)) {
            ++it;
            continue;
        }
        // The destructor unregisters the resource; take it out first all the same, so that the
        // walk cannot meet it again.
        Forget(it);
        delete resource;
        deletedAny = true;
        it = m_Resources.begin();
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

int64_t ResourceManager::SumPackageCounter(const InternedName& package) const {
    int64_t sum = 0;
    for (ResourceObject* resource : m_Resources)
        if (InPackage(resource, package)) sum += resource->GetMemorySize();
    return sum;
}

int64_t ResourceManager::SumKeyNameCounter(const InternedName& keyName) const {
    int64_t sum = 0;
    for (ResourceObject* resource : m_Resources)
        if (resource->GetInternedKeyName() == keyName) sum += resource->GetMemorySize();
    return sum;
}
