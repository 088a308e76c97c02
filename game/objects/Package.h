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
    // Asks for the line where the object's entry would be found, for a removal soon after.
    void PrefetchMember(const GameObject* object) const { m_Objects.Prefetch(object); }
    // A global package ignores the call unless forced.
    void SetChanged(bool value, bool force);
    // Destroys every object of the package and marks it changed; it keeps its name and stays
    // with the manager.
    void Clear();

    const PointerSet<GameObject>& GetObjects() const {
        EnterJoining();
        return m_Objects;
    }
    size_t GetObjectCount() const { return GetObjects().Size(); }
    bool IsEmpty() const { return GetObjects().Empty(); }

private:
    friend class PackageManager;
    explicit Package(std::string name) : m_Name(std::move(name)) {}
    ~Package() = default;
    // The manager is going: the objects are told they have no package any more.
    void DetachObjects();

    // Puts the objects that joined last in the set.
    void EnterJoining() const {
        if (m_JoiningCount) EnterJoiningNow();
    }
    void EnterJoiningNow() const;

    std::string m_Name;
    bool m_Changed = true;
    mutable PointerSet<GameObject> m_Objects;  // by identity; never null
    mutable uint64_t m_Joined = 0;             // objects ever added, so that Clear sees newcomers
    // A level's objects join the default package by the thousand as they are made, and the set
    // is far larger than the caches: the newest few wait here while their lines are asked for,
    // and enter the set together (or as soon as anything looks at it). While the package is
    // being cleared, objects enter at once.
    static constexpr size_t kJoining = 8;
    mutable GameObject* m_Joining[kJoining] = {};
    mutable size_t m_JoiningCount = 0;
    int m_Clearing = 0;
};
