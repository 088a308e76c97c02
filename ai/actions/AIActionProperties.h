// Copying one action field from and to its property, for the action classes whose properties
// are not bound to their fields: a property that is missing (the level did not name it and the
// set was made elsewhere) leaves the field as it is.
#pragma once

#include "core/PQVariable.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"

namespace actionprops {

template <class T>
void ReadInto(const PQVariableSet* set, const char* name, T& field) {
    if (!set) return;
    if (auto* variable = set->FindAs<PQVariableTemplate<T>>(name)) field = variable->Get();
}

template <class T>
void WriteFrom(const PQVariableSet* set, const char* name, const T& field) {
    if (!set) return;
    if (auto* variable = set->FindAs<PQVariableTemplate<T>>(name)) variable->SetValue(field);
}

// The same for a property of names (an enumeration).
template <class E>
void ReadEnum(const PQVariableSet* set, const char* name, E& field) {
    if (!set) return;
    if (auto* variable = set->FindAs<PQVariableEnum<E>>(name)) field = variable->Get();
}

template <class E>
void WriteEnum(const PQVariableSet* set, const char* name, E value) {
    if (!set) return;
    if (auto* variable = set->FindAs<PQVariableEnum<E>>(name)) variable->Set(value);
}

}  // namespace actionprops
