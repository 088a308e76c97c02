// A package: a named collection of game objects that are stored together. Which file an
// object is written to, whether it survives a change of level (packages whose name holds the
// package manager's global text) and whether it is thrown away after loading ("DELETEME")
// all follow from its package.
//
// Packages are made and deleted only by the PackageManager, which owns them. A package does
// not own its objects; every object in the set names this package as its own, and GameObject
// keeps both sides in step.
#pragma once

#include <string>

#include "core/PointerSet.h"

class GameObject;
class PackageManager;

class Package {
public:
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    const std::string& GetName() const { return m_Name; }
    bool IsChanged() const { return m_Changed; }
    // True when the name contains the manager's global text ("global"), case-sensitively.
    bool IsGlobal() const;

    // Null is ignored; an object already here stays once. Either way the package is changed.
    void AddObject(GameObject* object);
    // Erases the object when it is here; the package is changed in either case.
    void RemoveObject(GameObject* object);
    // A global package ignores the call unless forced.
    void SetChanged(bool value, bool force);
    // Destroys every object of the package and marks it changed; it keeps its name and stays
    // with the manager.
    void Clear();

    const PointerSet<GameObject>& GetObjects() const { return m_Objects; }
    size_t GetObjectCount() const { return m_Objects.Size(); }
    bool IsEmpty() const { return m_Objects.Empty(); }

private:
    friend class PackageManager;
    explicit Package(std::string name) : m_Name(std::move(name)) {}
    ~Package() = default;
    // The manager is going: the objects are told they have no package any more.
    void DetachObjects();

    std::string m_Name;
    bool m_Changed = true;
    PointerSet<GameObject> m_Objects;  // by identity; never null
    uint64_t m_Joined = 0;             // objects ever added, so that Clear sees newcomers
};
