// A property that points at another Abstract. In text it is the target's name; in memory it
// follows its target through renames and deletion with the help of the registry:
//   state 0  empty (kept name empty for a new reference, "_NULL_" after an empty assignment)
//   state 1  waiting among the registry's pending references under the kept name
//   state 2  bound: entered in the target's back-reference set
//   state 3  the target died; waiting again under the kept name
// Each reference keeps its position in the back-reference set (state 2) or among the
// pending references (states 1 and 3), so leaving either needs no search.
//
// The registry drives the moves it makes through Bind, OnTargetRenamed and OnTargetDeleted;
// the reference's own assignments first leave where they were (ObjectRegistry::ForgetReference).
#pragma once

#include <string>

#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"

class PQVariableAbstractRef : public PQVariable {
public:
    enum eState { STATE_EMPTY = 0, STATE_WAITING = 1, STATE_BOUND = 2, STATE_ORPHANED = 3 };

    PQVariableAbstractRef();
    explicit PQVariableAbstractRef(const std::string& name);
    // The other's name, target, state and kept name (lock state 0), registered anew.
    PQVariableAbstractRef(const PQVariableAbstractRef& other);
    PQVariableAbstractRef& operator=(const PQVariableAbstractRef& other) {
        Assign(other);
        return *this;
    }
    ~PQVariableAbstractRef() override;

    std::string GetTypeName() const override { return "PQVariableAbstractRef"; }
    std::string ToString() const override { return m_KeptName; }
    void WriteValue(std::ostream& out) const override { out << m_KeptName; }
    // Points the reference at the object of that name, or files it to wait for one. "_NULL_"
    // empties it and answers false. Throws "Variable locked - cannot assign by validation\n"
    // when locked against validation and not forced.
    bool FromString(const std::string& text, bool force) override;
    PQVariable* Clone() const override;
    void SetOwner(Abstract* owner) override { m_Owner = owner; }
    Abstract* GetOwner() const override { return m_Owner; }
    void NotifyOwner() override;

    // Hooks for derived references: after the registry bound a waiting reference, and after the
    // target was destroyed. Clear runs inside the target's destruction, so it must not call
    // into the target; it only drops what the reference held. FromString binding an object
    // that already holds the name does not call Resolve.
    virtual void Resolve() {}
    virtual void Clear() {}

    // Copies the other's variable name (without the lock test), target, kept name and state.
    void Assign(const PQVariableAbstractRef& other);
    // Points at a living object (FindLive decides: none, the pending marker and dead objects
    // empty the reference and answer false). Same lock rule as FromString, except that setting
    // the current target always succeeds.
    bool Set(Abstract* object, bool force = false);
    // Set for an object FindLive has just answered (null, or a living tracked object): the
    // same, without asking the registry again.
    bool SetFound(Abstract* live, bool force = false);
    // Set, keeping "_DELETED_OBJECT_" as the name when a quick save finds no name to keep.
    bool SetKeepDeletedName(Abstract* object, bool force = false);
    // The target; during phases 4 and 5 a reference holding only a name answers the pending
    // marker, which must go through ObjectRegistry::FindLive before any use.
    Abstract* GetTarget() const;
    // The bound target when it is alive and of class T; never the pending marker.
    template <class T>
    T* GetTargetAs() const {
        return ObjectRegistry::Instance().FindLiveAs<T>(m_Target);
    }

    int GetState() const { return m_State; }
    const std::string& GetKeptName() const { return m_KeptName; }

    // ---- Called by the registry only ----------------------------------------------------------
    void Bind(Abstract* object);  // waiting -> bound, then Resolve
    void OnTargetRenamed();       // kept name := the target's name
    void OnTargetDeleted();       // bound -> orphaned under the kept name, then Clear
    Abstract* GetBoundTarget() const { return m_Target; }
    Abstract::BackReferencePosition GetBackReferencePosition() const { return m_BackPosition; }
    ObjectRegistry::PendingPosition GetPendingPosition() const { return m_PendingPosition; }

private:
    void Register(const PQVariableAbstractRef* hintSource);
    bool SetLive(Abstract* live, bool force);  // Set's work once the target is known
    void Forget();

    int m_State = STATE_EMPTY;
    Abstract* m_Target = nullptr;
    std::string m_KeptName;
    Abstract::BackReferencePosition m_BackPosition{};
    ObjectRegistry::PendingPosition m_PendingPosition{};
    Abstract* m_Owner = nullptr;
};
