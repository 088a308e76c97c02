// Copying one action field from and to its property, for the action classes whose properties
// are not bound to their fields: a property that is missing (the level did not name it and the
// set was made elsewhere) leaves the field as it is. Every action of a level reads its own at
// each of the load's two readings: the class test of a property is the kept one (KeptCast holds
// for variables as for objects, neither has virtual bases), not a walk of the class tree.
#pragma once

#include "core/KeptCast.h"
#include "core/PQVariable.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"

namespace actionprops {

template <class T>
void ReadInto(const PQVariableSet* set, const char* name, T& field) {
    if (!set) return;
    if (auto* variable = KeptCast<PQVariableTemplate<T>>(set->Find(name))) field = variable->Get();
}

template <class T>
void WriteFrom(const PQVariableSet* set, const char* name, const T& field) {
    if (!set) return;
    if (auto* variable = KeptCast<PQVariableTemplate<T>>(set->Find(name))) variable->SetValue(field);
}

// The same for a property of names (an enumeration).
template <class E>
void ReadEnum(const PQVariableSet* set, const char* name, E& field) {
    if (!set) return;
    if (auto* variable = KeptCast<PQVariableEnum<E>>(set->Find(name))) field = variable->Get();
}

template <class E>
void WriteEnum(const PQVariableSet* set, const char* name, E value) {
    if (!set) return;
    if (auto* variable = KeptCast<PQVariableEnum<E>>(set->Find(name))) variable->Set(value);
}

}  // namespace actionprops
