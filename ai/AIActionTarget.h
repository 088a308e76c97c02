// The one shape every script action (and every trigger box) gives a single object reference:
//
//   reading   the pointer is what the reference gives now, the pending marker included while a
//             quick save is written or read; the owner's storage class becomes 1 with a target
//             and 0 without (so a targetless action stays out of quick saves); the reference's
//             text is kept as the level named it, except while a quick save is read, which must
//             not replace the level's name with the save's.
//   writing   the reference from the pointer (a pointer that died gives "_NULL_", or
//             "_DELETED_OBJECT_" inside a save); while a quick save is written, the reference
//             names the kept name again, so that a save names its target as the level did even
//             when the target is gone.
//
// The pointer is kept raw and may denote an object that died or the pending marker: it is only
// ever used through ResolveTarget, which checks it live and of its class.
#pragma once

#include <string>

#include "ai/AIAction.h"
#include "core/KeptCast.h"
#include "core/ObjectRegistry.h"

class Abstract;
class GameObject;
class PQVariableSet;

class AIActionTarget {
public:
    explicit AIActionTarget(const char* property = "Target") : m_Property(property) {}

    const char* GetProperty() const { return m_Property; }

    // Adds the reference property to the set.
    void Declare(PQVariableSet& set) const;
    // The pointer from the reference, the owner's storage class from the pointer, and the kept
    // name outside a quick-save read. Without the property nothing changes.
    void Read(GameObject& owner, const PQVariableSet& set);
    void Write(PQVariableSet& set) const;

    // The pointer as read: null, the pending marker, a living object or one that died.
    Abstract* GetPointer() const { return m_Target; }
    void SetPointer(Abstract* target) { m_Target = target; }
    const std::string& GetKeptName() const { return m_KeptName; }

private:
    const char* m_Property;
    Abstract* m_Target = nullptr;
    std::string m_KeptName;
};

// Where an action looks when its target pointer is null.
enum class eTargetFallback {
    None,       // the target or nothing
    Triggerer,  // the triggerer, when it passes the same test
};

// The object an action acts on: the target, or with no target (a null pointer; the pending
// marker is not "no target") the triggerer when the class falls back on it; none when that
// candidate is null, the pending marker, dead or not a T.
template <class T>
T* ResolveTarget(Abstract* target, Abstract* triggerer, eTargetFallback fallback = eTargetFallback::None) {
    if (!target && fallback == eTargetFallback::Triggerer) target = triggerer;
    // Every run of an action makes this test: the class's answer is kept.
    return KeptCast<T>(ObjectRegistry::Instance().FindLive(target));
}

template <class T>
T* ResolveTarget(const AIActionTarget& target, Abstract* triggerer,
                 eTargetFallback fallback = eTargetFallback::None) {
    return ResolveTarget<T>(target.GetPointer(), triggerer, fallback);
}

// The shape of an action with one target: the target's property after the action's own, read
// and written by the pattern above. The class's Execute resolves it.
class AIActionOnTarget : public AIAction {
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void SetTarget(Abstract* target) { m_Target.SetPointer(target); }
    const AIActionTarget& GetTarget() const { return m_Target; }

protected:
    explicit AIActionOnTarget(const char* property = "Target") : m_Target(property) {}

private:
    AIActionTarget m_Target;
};
