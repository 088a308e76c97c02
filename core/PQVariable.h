// Reflected properties. A PQVariable has a name, a lock state and a value that travels as text
// (ToString / FromString); the derived classes hold the values. PQVariableSet is the variable
// that owns other variables: every Abstract has one, and sets nest.
//
// Lock states: 0 free; any other value keeps the name; 2 also refuses assignments from text and
// by reference unless forced (the classes say where they honour it). Callers use 0 and 2.
//
// Broken rules throw std::string with the message ("Cannot set name of a locked variable\n");
// everything else answers by result.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/SmallObjectPool.h"

class Abstract;
class PQVariableList;
class PQVariableSet;

class PQVariable {
public:
    // Every loaded object makes, reads and frees a dozen or more variables: they come from the
    // small-object pool.
    PQ_SMALL_OBJECT_POOL

    PQVariable();  // named "UnnamedVariable"
    explicit PQVariable(std::string name);  // moved in: a name given as text is built once
    virtual ~PQVariable();

    virtual std::string GetTypeName() const = 0;  // "float", "PQVariableSet", ...
    virtual std::string ToString() const = 0;
    virtual void WriteValue(std::ostream& out) const = 0;
    // Throws "Cannot set name of a locked variable\n" when the lock state is not 0.
    virtual void SetName(const std::string& name);
    // True when the value was taken; the base takes nothing.
    virtual bool FromString(const std::string& text, bool force);
    // Same class, name and value; owned by the caller.
    virtual PQVariable* Clone() const = 0;
    // One property line: depth tabs, name, ": { \"", value, "\" }", newline.
    virtual void WriteText(std::ostream& out, int depth) const;
    virtual void Store();  // value to the bound field
    virtual void Fetch();  // bound field to value
    virtual void SetOwner(Abstract* owner);
    virtual Abstract* GetOwner() const;
    virtual void NotifyOwner();

    // The polymorphic structure variable answers true: it is never cloned into another set and
    // its value is never copied by a merge.
    virtual bool IsStructPolymorph() const { return false; }

    // This variable as a set or as a list when it is one, else none: the same answer as a
    // dynamic_cast, without its walk of the type tree (a level load asks for every value).
    virtual PQVariableSet* AsSet() { return nullptr; }
    virtual PQVariableList* AsList() { return nullptr; }

    const std::string& GetName() const { return m_Name; }
    int GetLockState() const { return m_LockState; }
    void SetLockState(int state) { m_LockState = state; }
    bool GetWriteFlag() const { return m_WriteFlag; }
    void SetWriteFlag(bool write) { m_WriteFlag = write; }

    // Name, lock state and write flag of the other variable; not its value.
    void CopyNameAndFlags(const PQVariable& other);

    // A short digest of a name: equal names have equal keys, so a look-up compares the names of
    // only the members whose key is the one asked for. A set finds its members by name at every
    // declaration, read and write of an object's properties, among names that often share their
    // length and most of their letters ("DiffuseUScale", "DiffuseVScale").
    static uint32_t NameKey(std::string_view name);
    uint32_t GetNameKey() const { return m_NameKey; }

protected:
    PQVariable(const PQVariable&) = default;
    PQVariable& operator=(const PQVariable&) = default;
    // Renames without the lock test (reference assignment copies the name this way).
    void SetNameUnchecked(const std::string& name);

private:
    // Every change of the name goes through these members, which keep the key with it: a
    // member renamed after it joined a set is found by its new name and no longer by the old.
    std::string m_Name;
    uint32_t m_NameKey = 0;
    int m_LockState = 0;
    bool m_WriteFlag = true;
};

class PQVariableSet : public PQVariable {
public:
    PQVariableSet();  // named "UnnamedVariableSet"
    explicit PQVariableSet(const std::string& name);
    ~PQVariableSet() override;
    PQVariableSet(const PQVariableSet&) = delete;
    PQVariableSet& operator=(const PQVariableSet&) = delete;

    std::string GetTypeName() const override { return "PQVariableSet"; }
    std::string ToString() const override { return std::string(); }
    void WriteValue(std::ostream&) const override {}
    PQVariable* Clone() const override;
    // Header, braces and members one level deeper; nothing for an empty set.
    void WriteText(std::ostream& out, int depth) const override;
    void Store() override;  // Store on every member
    void Fetch() override;  // Fetch on every member
    void SetOwner(Abstract* owner) override { m_Owner = owner; }
    Abstract* GetOwner() const override { return m_Owner; }
    void NotifyOwner() override;  // the owner's ReadVariables
    PQVariableSet* AsSet() override { return this; }

    // Takes ownership; a member of the same name is deleted first. The new member is told the
    // set's owner. A null variable is ignored.
    void Add(PQVariable* variable);
    // Exact, case matters; of members of one name (a member renamed after it was added may
    // share another's) the first added.
    PQVariable* Find(std::string_view name) const;
    template <class T>
    T* FindAs(std::string_view name) const {
        return dynamic_cast<T*>(Find(name));
    }
    void RemoveByName(std::string_view name);  // the member Find gives
    // Throws "Cannot clear a locked VariableSet" when the set is locked.
    void Clear();
    // The lock state of the set and of its direct members (not of their members).
    void SetLocked(int state);
    void StoreAll() { Store(); }
    void FetchAll() { Fetch(); }

    // When the write flag is set: WriteText (depth + 1) on every member.
    void WriteMembers(std::ostream& out, int depth) const;
    std::vector<std::pair<std::string, std::string>> GetMembersInfo() const;

    // Merges this set into the target; see the notes in PQVariable.cpp.
    void CopyInto(PQVariableSet& target, bool checkTypes, bool force) const;

    bool GetAcceptsNewMembers() const { return m_AcceptsNewMembers; }
    void SetAcceptsNewMembers(bool accepts) { m_AcceptsNewMembers = accepts; }

    size_t GetCount() const { return m_Members.size(); }
    // Room for that many members before the next allocation of the member list.
    void Reserve(size_t count) { m_Members.reserve(count); }
    const std::vector<PQVariable*>& GetMembers() const { return m_Members; }

private:
    bool m_AcceptsNewMembers = false;
    std::vector<PQVariable*> m_Members;  // owned, in the order of adding
    Abstract* m_Owner = nullptr;
};

// The set's member of that name and type; null for no set, no such member or one of another type.
template <class T>
T* FindMember(const PQVariableSet* set, std::string_view name) {
    return set ? set->FindAs<T>(name) : nullptr;
}
