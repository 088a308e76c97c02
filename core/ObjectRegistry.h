// The live-object registry: every constructed and not yet destroyed Abstract, the references
// that wait for an object of some name to exist, and the program's load phase.
//
// Every removal is by a kept position: an object keeps its place in the live set, and each
// reference keeps its place in its target's back-reference set or among the pending references.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/PointerSet.h"

class Abstract;
class PQVariableAbstractRef;

// The load phase: classes read it in their variable operations to tell a quick save or a quick
// load from a script load. The registry itself gives it no meaning, except that entering
// PHASE_PACKAGE first makes the package manager's default package current.
enum eRegistryPhase {
    PHASE_BUILDING = 0,         // objects are being built from a script and reflected
    PHASE_PACKAGE = 1,          // new game objects join the package manager's current package
    PHASE_RUNNING = 2,          // normal running
    PHASE_SESSION = 3,          // a game session is being torn down or made
    PHASE_QUICKSAVE_WRITE = 4,  // a quick save is being written
    PHASE_QUICKSAVE_READ = 5,   // a quick save is being read
};

// The value that reference variables hand out during phases 4 and 5 for a reference that holds
// a name but no object. It is never an object: FindLive answers none for it, and nothing may
// dereference it.
inline Abstract* PendingMarker() {
    return reinterpret_cast<Abstract*>(uintptr_t{1});
}
inline bool IsPendingMarker(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer) == 1;
}

class ObjectRegistry {
public:
    // A waiting reference's place among those waiting under its name.
    struct PendingEntry;
    using PendingPosition = PendingEntry*;
    // What a kept position holds: the waiting reference and the name it waits under.
    static PQVariableAbstractRef* GetPendingReference(PendingPosition position);
    static const std::string& GetPendingName(PendingPosition position);

    static ObjectRegistry& Instance();  // made on first use, never destroyed

    // Called by the Abstract constructor and destructor only.
    void Register(Abstract* object);
    void Unregister(Abstract* object);

    // The object when the pointer denotes a living, tracked object; none for null, for the
    // pending marker and for anything else. Every kept raw pointer goes through this before use.
    Abstract* FindLive(const void* pointer) const;
    // Asks for the memory FindLive reads for the pointer, a little before asking FindLive.
    void PrefetchLive(const void* pointer) const { m_Live.Prefetch(pointer); }
    // Typed form: FindLive followed by a type test.
    template <class T>
    T* FindLiveAs(const void* pointer) const {
        return dynamic_cast<T*>(FindLive(pointer));
    }
    Abstract* FindByName(const std::string& name) const;

    void SetPhase(int phase);
    int GetPhase() const { return m_Phase; }

    // Files a reference under the name it keeps (its text value), after those already waiting
    // under it; the reference keeps the position. The hinted form is for copies of a reference
    // that is already filed: the copy waits just before it.
    PendingPosition AddPendingReference(PQVariableAbstractRef* reference);
    PendingPosition AddPendingReference(PQVariableAbstractRef* reference, PendingPosition hint);
    // Takes a bound reference out of its target's back-reference set, or a waiting one out of
    // the pending references, at the position it keeps.
    void ForgetReference(PQVariableAbstractRef* reference);

    // After an object took a new name: its references learn the name, and every reference
    // waiting under that name is bound to it.
    void OnObjectRenamed(Abstract* object);

    // For every living object, in address order: GetName, WriteVariables when it has no
    // variable set, then ReadVariables.
    void ReflectAll();
    // Gives every living object without a name a generated one (GetName on each, in address
    // order). Objects made or destroyed meanwhile are handled safely.
    void NameAll();
    // Drops the variable set of every living object; the next use builds a fresh one.
    void FreeAllVariableSets();

    size_t GetLiveCount() const { return m_Live.Size() + m_NewCount; }
    // How many objects have died so far: while it stays the same, a pointer FindLive accepted
    // still denotes the same living object.
    uint64_t GetDeathCount() const { return s_Deaths; }
    // The same count without reaching the registry: the registry is one for the program.
    static uint64_t DeathCount() { return s_Deaths; }
    // Every living object, in address order, for checks that look over the whole program.
    std::vector<Abstract*> GetLiveObjects() const;
    size_t GetPendingCount(const std::string& name) const;
    size_t GetPendingCount() const { return m_PendingCount; }

    // The package manager's seam: called when PHASE_PACKAGE is entered, before it is stored,
    // to make the default package current. Set by the layer that owns the package manager.
    using PackagePhaseHook = void (*)();
    static void SetPackagePhaseHook(PackagePhaseHook hook);

private:
    ObjectRegistry() = default;
    ~ObjectRegistry() = default;

    // Enters the newest objects in the live set.
    void EnterNewObjects();
    // Whether the pointer is a living object, tracked or not.
    bool IsLive(const void* pointer) const;

    // Every living object, flagged when untracked: FindLive is asked for every kept pointer
    // before use, so it is one hashed probe that never touches the object itself.
    PointerSet<Abstract> m_Live;
    // While a script is built, objects are made by the thousand, and the live set is far larger
    // than the caches: entering each at once would wait for its line every time. So the newest
    // few wait here while their lines are asked for, and enter the set together once there are
    // kNewObjects of them, or when the phase changes. Every question asks here first.
    static constexpr size_t kNewObjects = 8;
    struct NewObject {
        Abstract* object;
        bool untracked;
    };
    NewObject m_New[kNewObjects];
    size_t m_NewCount = 0;
    inline static uint64_t s_Deaths = 0;
    // The waiting references: for each name, a list in the order they were filed (the order in
    // which the name's object binds them). A level's load files and forgets thousands, nearly
    // all under names shared by many, so the lists' entries come from a pool and a name is
    // found by one hashed probe; a name leaves the table when its last reference leaves.
    struct PendingName {
        const std::string* name = nullptr;  // the table's key
        PendingEntry* first = nullptr;
        PendingEntry* last = nullptr;
        size_t count = 0;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };
    PendingPosition FilePending(PQVariableAbstractRef* reference, PendingEntry* before);
    void ErasePending(PendingPosition position);
    PendingEntry* NewPendingEntry();
    std::unordered_map<std::string, PendingName, NameHash, NameEqual> m_PendingNames;
    std::vector<std::unique_ptr<PendingEntry[]>> m_PendingPool;
    PendingEntry* m_FreePending = nullptr;
    size_t m_PendingCount = 0;
    int m_Phase = PHASE_BUILDING;
};
