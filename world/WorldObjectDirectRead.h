// What the direct readers of world objects share (see DirectReader in core/TextObjectReader.h):
// a kind that reads some declarations straight into its fields does first what
// GameObject::ReadVariables and WorldObject::ReadVariables would do with the set, and takes its
// own values from the declaration as the set's variables would take them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/PQVariableTemplate.h"
#include "core/TextObjectGrammar.h"

class WorldObject;

namespace worldread {

// A "__GUID" value: it names the object and makes no member.
bool IsGuid(const Decl& declaration);
// A "Package" value, the one member of the base classes a direct read takes.
bool IsPackageValue(const Decl& declaration);
// The base classes' members that only the set can read: the pin and the saved context
// ("LockedContext", "DebugContext", "QUICKSAVE_WorldObject", and "Package" as anything but a
// value). A declaration naming one goes through the set.
bool IsBaseMemberOnlyTheSetReads(const Decl& declaration);

// What the base classes read from a set that holds this package text (the last "Package" value
// the merge kept, or none: the set's own, which comes to the same) and no pin: the package is
// set as GameObject::ReadVariables sets it, the pin is cleared, and while a quick save is read
// the object leaves its context as it would for the empty saved context.
void ReadBase(WorldObject& object, const std::string* package);

// ---- Values as the set's variables take them (with force) ----------------------------------

inline const std::string& TextOf(const Decl& declaration) {
    return static_cast<const ValueDecl&>(declaration).m_Value;
}
// PQVariableBool: exactly "0" and "False" are false.
inline void TakeFlag(const Decl& declaration, bool& value) {
    const std::string& text = TextOf(declaration);
    value = !(text == "0" || text == "False");
}
// PQVariableTemplate<T>: the value stays when the text holds none.
template <class T>
void TakeNumber(const Decl& declaration, T& value) {
    pqtext::Parse(TextOf(declaration), value);
}

// ---- The members a reader knows -------------------------------------------------------------
// A block of the set as a table: each member a value with the way it takes its text, a block
// with its own table, or a member only the set can read (which refuses the declaration).
template <class Values>
struct Member {
    std::string_view name;
    void (*take)(const Decl& declaration, Values& values) = nullptr;
    const Member* members = nullptr;
    size_t count = 0;
    bool refused = false;
    // For a block: whether the set takes members it does not have (then a declaration naming
    // one is refused, since the set would keep it) or passes them over.
    bool takesNewMembers = false;
};
template <class Values, size_t N>
constexpr Member<Values> Block(std::string_view name, const Member<Values> (&members)[N],
                               bool takesNewMembers = false) {
    return {name, nullptr, members, N, false, takesNewMembers};
}
constexpr size_t kMostMembers = 20;

template <class Values>
const Member<Values>* MemberNamed(const Member<Values>* members, size_t count,
                                  const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (members[i].name == name) return &members[i];
    return nullptr;
}

// Whether every member the block names has the form the table gives it (a value, or a block
// with members, checked in turn).
template <class Values>
bool Accepts(const Decl& block, const Member<Values>* members, size_t count, bool takesNewMembers) {
    for (const auto& child : block.m_Children) {
        const Member<Values>* member = MemberNamed(members, count, child->m_Name);
        if (!member) {
            if (takesNewMembers && !IsGuid(*child)) return false;
            continue;
        }
        if (member->refused) return false;
        const Decl::Kind kind = child->GetKind();
        if (member->take
                ? kind != Decl::Kind::kValue
                : kind != Decl::Kind::kBlock || child->m_Children.empty() ||
                      !Accepts(*child, member->members, member->count, member->takesNewMembers))
            return false;
    }
    return true;
}
template <class Values, size_t N>
bool Accepts(const Decl& block, const Member<Values> (&members)[N], bool takesNewMembers) {
    static_assert(N <= kMostMembers);
    return Accepts(block, members, N, takesNewMembers);
}

// Takes the values of an accepted block. Records are in reverse file order and merging keeps
// the first of a name that the file wrote, so each member takes the last record of its name,
// whole: every accepted record makes a variable (there is no empty block), and a block kept
// replaces the others of its name.
template <class Values>
void Take(const Decl& block, const Member<Values>* members, size_t count, Values& values) {
    const Decl* kept[kMostMembers] = {};
    for (const auto& child : block.m_Children)
        if (const Member<Values>* member = MemberNamed(members, count, child->m_Name))
            kept[member - members] = child.get();
    for (size_t i = 0; i < count; ++i) {
        if (!kept[i]) continue;
        if (members[i].take)
            members[i].take(*kept[i], values);
        else
            Take(*kept[i], members[i].members, members[i].count, values);
    }
}
template <class Values, size_t N>
void Take(const Decl& block, const Member<Values> (&members)[N], Values& values) {
    Take(block, members, N, values);
}

}  // namespace worldread
