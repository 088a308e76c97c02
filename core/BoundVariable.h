// Declaring a variable bound to a member: made with the member's current value (where its class
// takes one), bound, and added to the set. The one way every class binds a property to a field;
// the profile and record classes declare dozens of these.
#pragma once

#include <string>
#include <type_traits>

#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"

// The step every form below ends with, for a variable the caller has made: bound, so that the
// set's store writes the member and its fetch reads it.
template <class V, class T>
V* BindVariable(V* variable, T* member) {
    variable->Bind(member);
    return variable;
}

// The variable's class named: for a member that a class of its own reads (a file or folder
// name, a float kept as a double). A class made from its name alone (the path classes) takes the
// member's value at the set's first fetch. MakeBoundVariable makes the variable without adding
// it, for a caller that adds it itself.
template <class V, class T>
V* MakeBoundVariable(const std::string& name, T* member) {
    if constexpr (std::is_constructible_v<V, const std::string&, const T&>)
        return BindVariable(new V(name, *member), member);
    else
        return BindVariable(new V(name), member);
}

template <class V, class T>
V* AddBoundVariableAs(PQVariableSet* set, const std::string& name, T* member) {
    V* variable = MakeBoundVariable<V>(name, member);
    set->Add(variable);
    return variable;
}

template <class T>
PQVariableTemplate<T>* AddBoundVariable(PQVariableSet* set, const std::string& name, T* member) {
    return AddBoundVariableAs<PQVariableTemplate<T>>(set, name, member);
}

// Texts and flags use the classes that read the whole text and "False" the way the files do.
inline PQVariableString* AddBoundVariable(PQVariableSet* set, const std::string& name,
                                          std::string* member) {
    return AddBoundVariableAs<PQVariableString>(set, name, member);
}
inline PQVariableBool* AddBoundVariable(PQVariableSet* set, const std::string& name, bool* member) {
    return AddBoundVariableAs<PQVariableBool>(set, name, member);
}
