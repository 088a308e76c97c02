// Abstract: the base of every data object. It gives each object a unique name (written as its
// "__GUID"), a variable set of named properties made on first need, a place in the live-object
// registry, the back-references that let reference variables follow it through renames and
// deletion, and the optional link to its network object in multiplayer games.
//
// Most objects never have a back reference, an observer or a network object: those live in a
// record of their own, made when the first one comes and freed with the object, so that every
// object is one cache line of Abstract and the per-frame walk over many objects stays dense.
//
// Each concrete class names itself with PQ_DECLARE_CLASS(ClassName) inside its definition; that
// name, never a compiler type name, makes its class key "class_ClassName" (Builder.h).
//
// Broken rules of the data model are thrown as std::string holding the message, which ends in
// a newline (for example "Cannot set name of a locked variable\n"). Everything else reports by
// return value.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>

#include "core/InternedName.h"
#include "core/ObjectRegistry.h"

class PQVariableSet;
class PQVariableAbstractRef;
class MultiplayerNetObject;

// "class_" followed by the class name with blanks turned into '_'.
InternedName MakeClassKey(const char* className);

// Inside a class definition: names the class for its class key and its builder.
#define PQ_DECLARE_CLASS(ClassName)                                                  \
public:                                                                              \
    using PQDeclaredClass [[maybe_unused]] = ClassName;                              \
    static const char* StaticClassName() {                                           \
        return #ClassName;                                                           \
    }                                                                                \
    static const InternedName& StaticClassKey() {                                    \
        static const InternedName* key = new InternedName(MakeClassKey(#ClassName)); \
        return *key;                                                                 \
    }                                                                                \
    const InternedName& GetClassKey() const override {                               \
        return StaticClassKey();                                                     \
    }                                                                                \
                                                                                     \
private:

class Abstract {
public:
    using BackReferenceSet = std::set<PQVariableAbstractRef*>;
    using BackReferencePosition = BackReferenceSet::iterator;

    // An untracked object is in the live set but FindLive answers none for it, and neither
    // renames nor its destruction touch references. Every class of the game passes false.
    explicit Abstract(bool untracked = false);
    virtual ~Abstract();
    Abstract(const Abstract&) = delete;
    Abstract& operator=(const Abstract&) = delete;

    // ---- Properties ---------------------------------------------------------------------------
    // Creates the named variables, binds them to fields and adds them to the variable set.
    virtual void DeclareVariables() = 0;
    // Variables to fields (after a script load, a quick load or an editor change).
    virtual void ReadVariables() = 0;
    // Fields to variables (before writing, a quick save, or reading a property by name).
    virtual void WriteVariables() = 0;
    // The object's block in the text object format; calls WriteVariables first.
    virtual void WriteText(std::ostream& out, int depth);
    // Told when an observed object is destroyed.
    virtual void OnObservedDeleted(Abstract* object);
    virtual void ReservedHookA(Abstract* object);
    virtual void ReservedHookB(Abstract* object);

    // The key under which this object's class builder is registered ("class_AIActionList").
    virtual const InternedName& GetClassKey() const = 0;

    // Makes a new set owned by this object and calls DeclareVariables. Call only when there is
    // no set yet; GetVariableSet does that test.
    void EnsureVariableSet();
    PQVariableSet* GetVariableSet();                                  // made on first use
    PQVariableSet* FindVariableSet() const { return m_VariableSet; }  // none when not made
    void FreeVariableSet();

    // ---- Name ---------------------------------------------------------------------------------
    // The unique name; an unnamed object is first given a generated time-and-counter name.
    const std::string& GetName();
    bool HasName() const { return m_HasName; }
    // False, with nothing changed, when another object holds the name.
    bool SetName(const std::string& name);
    // A free name made from a base: "a" put before a base that does not start with a letter,
    // then trailing digits and underscores cut and "_0001", "_0002"... tried below the limit.
    void GenerateUniqueName(const std::string& base, bool tryBaseFirst = false,
                            unsigned limit = 9999);

    uint32_t GetSerialNumber() const { return m_SerialNumber; }
    bool IsUntracked() const { return m_Untracked; }

    // ---- References and observers -------------------------------------------------------------
    // Enters a reference variable that points here; a second entry of the same reference
    // returns the existing position.
    BackReferencePosition AddReference(PQVariableAbstractRef* reference);
    // The position came from AddReference, so the record is there.
    void RemoveReference(BackReferencePosition position) {
        m_Links->backReferences.erase(position);
    }
    const BackReferenceSet& GetBackReferences() const;
    void AddObserver(Abstract* observer);
    void NotifyObserversDeleted();
    void NotifyObserversHookA();
    void NotifyObserversHookB();

    // ---- Network link (see core/NetworkLink.h) --------------------------------------------
    void CreateNetObject(uint8_t kind, uint32_t id, uint32_t value, uint8_t state);
    MultiplayerNetObject* GetNetObject() const;  // none when missing or dead
    MultiplayerNetObject* GetNetGhost() const;   // none when missing or dead
    void SetNetGhost(MultiplayerNetObject* ghost);
    // Clears the net-ghost link when it is this network object, dead or not (its destructor).
    void ForgetNetGhost(const MultiplayerNetObject* ghost) {
        if (m_Links && m_Links->netGhost == ghost) m_Links->netGhost = nullptr;
    }
    void DeleteNetObject();
    void DeleteNetGhost();

    // ---- Properties by name (editor helpers) --------------------------------------------------
    // Walks the set (nested sets at once) for a member of that name, in a set of the filter's
    // name when the filter is not empty; the member found takes the text (not forced).
    static bool SetVariableText(PQVariableSet* set, const std::string& name,
                                const std::string& value, const std::string& setFilter);
    static bool FindVariableText(PQVariableSet* set, const std::string& name,
                                 const std::string& setFilter, std::string& out);
    void SetOwnVariableText(const std::string& name, const std::string& value,
                            const std::string& setFilter);
    // One shared result, "Not found" unless found; each call overwrites the last result.
    const std::string& GetVariableText(const std::string& name, const std::string& setFilter);

private:
    friend class ObjectRegistry;
    friend class ObjectNameIndex;

    // The members few objects use.
    struct Links {
        BackReferenceSet backReferences;
        std::set<Abstract*> observers;
        MultiplayerNetObject* netGhost = nullptr;
        MultiplayerNetObject* netObject = nullptr;
    };
    Links& MakeLinks();

    uint32_t m_SerialNumber;
    bool m_Untracked;
    bool m_HasName = false;
    bool m_NameIndexed = false;  // the index's entry under m_Name holds this object
    // The object keeps its own name: ObjectNameIndex::Remove may take the entry away while the
    // object keeps the name.
    std::string m_Name;
    PQVariableSet* m_VariableSet = nullptr;
    Links* m_Links = nullptr;  // made on first need
};

// The objects a writer is about to write (scripts, settings, profiles, saves), each once.
class ObjectSet {
public:
    void Add(Abstract* object) { m_Objects.insert(object); }
    // WriteText (depth 0) on every member that is still alive.
    std::ostream& WriteAll(std::ostream& out) const;
    void Clear() { m_Objects.clear(); }
    size_t GetCount() const { return m_Objects.size(); }
    const std::set<Abstract*>& GetObjects() const { return m_Objects; }

private:
    std::set<Abstract*> m_Objects;
};
