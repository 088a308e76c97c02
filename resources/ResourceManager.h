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
#include <iterator>

#include "core/InternedName.h"

class ObjectSet;
class ResourceObject;

// A resource's place in the manager's list, kept inside the resource itself: a level load makes
// resources by the thousand, and a list of its own would allocate a node for each and need an
// index of the nodes to take one out again. Only the manager changes it.
struct ResourceListPlace {
    ResourceListPlace* previous = nullptr;
    ResourceListPlace* next = nullptr;
    ResourceObject* resource = nullptr;  // none while the resource is not listed
};

// The listed resources in order of registration, walked front to back.
class ResourceListView {
public:
    class Iterator {
    public:
        using iterator_concept = std::forward_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = ResourceObject*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ResourceObject*;

        Iterator() = default;
        explicit Iterator(const ResourceListPlace* place) : m_Place(place) {}
        ResourceObject* operator*() const { return m_Place->resource; }
        Iterator& operator++() {
            m_Place = m_Place->next;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            m_Place = m_Place->next;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_Place == other.m_Place; }

    private:
        const ResourceListPlace* m_Place = nullptr;
    };

    ResourceListView() = default;
    // A view, never a copy: a walk that may make or delete resources copies the pointers first.
    ResourceListView(const ResourceListView&) = delete;
    ResourceListView& operator=(const ResourceListView&) = delete;

    Iterator begin() const { return Iterator(m_First); }
    Iterator end() const { return Iterator(); }
    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    ResourceObject* front() const { return m_First ? m_First->resource : nullptr; }
    ResourceObject* back() const { return m_Last ? m_Last->resource : nullptr; }

private:
    friend class ResourceManager;
    ResourceListPlace* m_First = nullptr;
    ResourceListPlace* m_Last = nullptr;
    size_t m_Count = 0;
};

class ResourceManager {
public:
    using ResourceList = ResourceListView;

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

    // Takes the listed resource of that place out of the list.
    void Forget(ResourceListPlace& place);

    // Each resource keeps its own place (ResourceObject's), so that listing and unlisting one
    // allocate nothing and a level unload takes each out where it is, keeping the registration
    // order that the walks follow.
    ResourceList m_Resources;
    bool m_LoadingEnabled = false;
};
