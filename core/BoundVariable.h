// Declaring a plain variable bound to a member: made with the member's current value, bound,
// and added to the set. The profile and record classes declare dozens of these.
#pragma once

#include <string>

#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"

template <class T>
PQVariableTemplate<T>* AddBoundVariable(PQVariableSet* set, const std::string& name, T* member) {
    auto* variable = new PQVariableTemplate<T>(name, *member);
    variable->Bind(member);
    set->Add(variable);
    return variable;
}

// Texts and flags use the classes that read the whole text and "False" the way the files do.
inline PQVariableString* AddBoundVariable(PQVariableSet* set, const std::string& name,
                                          std::string* member) {
    auto* variable = new PQVariableString(name, *member);
    variable->Bind(member);
    set->Add(variable);
    return variable;
}
inline PQVariableBool* AddBoundVariable(PQVariableSet* set, const std::string& name, bool* member) {
    auto* variable = new PQVariableBool(name, *member);
    variable->Bind(member);
    set->Add(variable);
    return variable;
}
