// ResourceObject: the base of every piece of shared game data that is loaded from files
// (models, textures, sounds, string tables, tunings...). A resource is a named object of a
// registered class, built and filled from its properties like any data object, but it lives
// outside every game session: it is listed by the ResourceManager from construction to
// destruction, loaded on its first reference, shared by reference count and deleted package by
// package by the manager only.
//
// Counts change through ResourcePtr<T> (and the null-safe ResourceBasePtr::AddRefResource and
// ReleaseResource); a count falling to 0 never unloads or deletes by itself.
#pragma once

#include <cstdint>
#include <string>

#include "core/InternedName.h"
#include "game/objects/GameObject.h"
#include "packages/CompiledAsset.h"
#include "resources/ResourceManager.h"

class ResourceObject : public GameObject {
public:
    // Storage class 0, registered with the manager (made on first use) and taken out of the
    // session's object list, so that no session owns or saves it.
    ResourceObject();
    ~ResourceObject() override;  // unregisters

    // A plain resource has the one property of GameObject, "Package".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Hands the files the resource is made from to the asset compiler; nothing here.
    virtual void CollectAssetFiles(CompiledAssetList& assets);
    virtual std::string GetKeyName() const;
    // Loads the data: sets m_nMemorySize and, on success, m_bLoaded.
    virtual void Load() = 0;
    // Frees the data and clears m_bLoaded.
    virtual void Unload() = 0;
    // Reads the compiled form and reports success; true for kinds without one.
    virtual bool LoadCompiled();

    // One more count. While the resource is not loaded (and the manager allows loading) it
    // reports "Resource Load" progress and loads. A load that fails is reported once and not
    // tried again by AddRef or PreloadAll (they run many times a level); only an explicit
    // reload (ResourceManager::ReloadPackage) tries it again.
    void AddRef();
    // Loads unless the resource is loaded or its load failed before; a load that leaves it
    // unloaded marks it failed and reports it (ReportResourceLoadFailure). True when loaded.
    bool TryLoad();
    // Forgets an earlier failure, so that the next TryLoad tries again.
    void ClearLoadFailure() { m_bLoadFailed = false; }
    bool HasLoadFailed() const { return m_bLoadFailed; }
    // One count fewer, never below 0; the new count.
    int Release();

    int32_t GetRefCount() const { return m_nRefCount; }
    InternedName GetInternedKeyName() const { return m_KeyName; }
    bool IsLoaded() const { return m_bLoaded; }
    bool IsPreload() const { return m_bPreload; }
    bool ArePropertiesRead() const { return m_bPropertiesRead; }
    int32_t GetMemorySize() const { return m_nMemorySize; }

protected:
    int32_t m_nRefCount = 0;
    int32_t m_nMemorySize = 0;       // bytes of loaded data, summed by the manager
    bool m_bPropertiesRead = false;  // set by a kind's ReadVariables
    bool m_bLoaded = false;
    bool m_bPreload = true;  // loaded by ResourceManager::PreloadAll while unreferenced
    // A kind with nothing to load (a material) never counts as loaded, and so is asked to load
    // again on every count; it never counts as failed either.
    bool m_bLoadsNothing = false;
    InternedName m_KeyName;  // the resource's kind; set by each kind's constructor

private:
    friend class ResourceManager;

    bool m_bLoadFailed = false;  // a load left it unloaded; reported, not retried on its own
    ResourceListPlace m_ListPlace;  // the manager's, while listed
};
