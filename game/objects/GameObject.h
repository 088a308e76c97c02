// GameObject: the base of every object that lives in a running level. To Abstract it adds
// membership of exactly one package (which decides the file it is stored in), a storage class
// (which of the package's files holds it and what a saved state does with it) and a listing
// in the object list of the session that was current when it was made.
//
// Storage classes: 0 and 1 go to ".instancesstatic" and are not saved in a state (0 is kept
// when one is loaded, 1 re-reads its variables after it), 2 goes to ".instances" and is saved
// and re-created, 3 goes to ".instancesstatic" and is destroyed and not re-created.
//
// Derived classes call the three variable operations of GameObject first, then handle their
// own properties. GameObject declares one property, "Package" (the package name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "core/Abstract.h"
#include "game/objects/GameObjectList.h"

class Package;

class GameObject : public Abstract {
public:
    enum eStorageClass : int32_t {
        STORAGE_STATIC_KEPT = 0,
        STORAGE_STATIC_REREAD = 1,
        STORAGE_INSTANCE = 2,
        STORAGE_TRANSIENT = 3,
    };

    // Joins the default package (the manager's current package during load phase 1) and the
    // current object list, when there is one.
    GameObject();
    ~GameObject() override;

    // Game objects are made in the game-object pool (GameObjectPool.h).
    static void* operator new(size_t size);
    static void* operator new(size_t size, std::align_val_t alignment);
    static void operator delete(void* block, size_t size);
    static void operator delete(void* block, size_t size, std::align_val_t alignment);

    void DeclareVariables() override;
    // "Package" to the package: an empty text means the default package. Without a variable
    // set there is nothing to read.
    void ReadVariables() override;
    void WriteVariables() override;

    // Moves the object when the package differs; null is ignored.
    void SetPackage(Package* package);
    // The package of that name (lower-cased, made when missing), then as SetPackage.
    void SetPackageByName(const std::string& name);
    // None only after the package manager was destroyed while the object lived.
    Package* GetPackage() const { return m_Package; }
    std::string GetPackageName() const;

    int32_t GetStorageClass() const { return m_StorageClass; }
    void SetStorageClass(int32_t storageClass) { m_StorageClass = storageClass; }  // unchecked

    bool IsListed() const { return m_List != nullptr; }
    GameObjectList* GetList() const { return m_List; }
    // Takes the object out of the session's object list that holds it, for objects that live
    // outside every session (resources); nothing when it is not listed.
    void LeaveList();

private:
    friend class Package;
    friend class GameObjectList;
    void ForgetPackage() { m_Package = nullptr; }
    void ForgetList() {
        m_List = nullptr;
        m_ListPrevious = m_ListNext = nullptr;
    }

    Package* m_Package = nullptr;
    GameObjectList* m_List = nullptr;      // the list that holds the object, while listed
    GameObject* m_ListPrevious = nullptr;  // its neighbours there
    GameObject* m_ListNext = nullptr;
    int32_t m_StorageClass = STORAGE_INSTANCE;
};
