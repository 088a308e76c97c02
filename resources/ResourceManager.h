// The application-wide list of every ResourceObject, in order of registration. Each resource
// registers itself when it is constructed and leaves when it is destroyed. The manager loads
// resources ahead of use, unloads or deletes the resources of one package at a time, gathers a
// package's resources for saving, and deletes every resource at shut-down. It never loads or
// unloads on its own: the level loader, the package switch and the package writers decide.
//
// Package and key names are compared as exact text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "core/InternedName.h"

class ObjectSet;
class ResourceObject;

class ResourceManager {
public:
    using ResourceList = std::list<ResourceObject*>;

    static ResourceManager& Instance();      // made on first use (by the first resource)
    static ResourceManager* FindInstance();  // none when not made
    // Shut-down: deletes the manager, and with it every resource; the next Instance makes a
    // new one.
    static void DestroyInstance();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    // Deletes the unreferenced resources first, pass after pass while that frees more, so that
    // resources holding others go before them; then the rest, head first.
    virtual ~ResourceManager();

    // Called by the ResourceObject constructor and destructor. A resource is listed once:
    // registering a listed one again does nothing, nor does unregistering one not listed.
    void Register(ResourceObject* resource);
    void Unregister(ResourceObject* resource);

    size_t GetResourceCount() const { return m_Resources.size(); }
    // In registration order. Walkers must not make or delete resources meanwhile.
    const ResourceList& GetResources() const { return m_Resources; }
    bool IsLoadingEnabled() const { return m_LoadingEnabled; }

    // Loads every unloaded, unreferenced resource that carries the preload mark (referenced
    // ones were loaded by AddRef).
    void PreloadAll();
    void UnloadAllUnreferenced();
    void DeleteAllUnreferenced();
    // Unloads every resource, then lets every object take up its references again.
    void UnloadAll();

    // WriteVariables on every resource of the package and adds it to the set, which the
    // caller writes to the package's ".resources" file.
    void GatherPackageResources(ObjectSet& objects, const InternedName& package);
    void UnloadUnreferencedInPackage(const InternedName& package);
    // Deletes the package's unreferenced resources, including those that become unreferenced
    // because a resource deleted here held them.
    void DeleteUnreferencedInPackage(const InternedName& package);
    // Loads every resource of the package (loaded or not), then reflects every object.
    void ReloadPackage(const InternedName& package);
    void UnloadPackage(const InternedName& package);

    // Sums of the loaded data sizes (wider than one size, so that many large ones fit).
    int64_t SumPackageCounter(const InternedName& package) const;
    int64_t SumKeyNameCounter(const InternedName& keyName) const;

private:
    ResourceManager();

    // Deletes the first resource that qualifies and starts again at the head, since a
    // deletion may free resources before it in the list; true when any was deleted.
    template <class Predicate>
    bool DeleteWhere(Predicate qualifies);

    // Takes the resource at that place out of the list and out of the position index.
    void Forget(ResourceList::iterator position);

    ResourceList m_Resources;
    // Each listed resource's place in the list. A level unload releases thousands of resources,
    // each a search of the whole list without it; the list keeps the registration order that
    // the walks follow, which an unordered removal would break.
    std::unordered_map<const ResourceObject*, ResourceList::iterator> m_Positions;
    bool m_LoadingEnabled = false;
};
