// The variables the particle resources and systems declare: each bound to its own field, so that
// a read stores into the field and a write fetches from it, and the vectors they set by value.
// One home for what every one of their files would otherwise write again.
#pragma once

#include <string>

#include "core/BoundVariable.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"

// The binding itself is the program's one form (core/BoundVariable.h); these names are the short
// ones the particle files call it by.
namespace bound_variables {

template <class Variable, class Field>
Variable* Bound(Variable* variable, Field* field) {
    return BindVariable(variable, field);
}

inline PQVariableFloat* BoundFloat(const std::string& name, float* field) {
    return MakeBoundVariable<PQVariableFloat>(name, field);
}

inline PQVariableBool* BoundBool(const std::string& name, bool* field) {
    return MakeBoundVariable<PQVariableBool>(name, field);
}

inline PQVariableSetVector3* Vector(const std::string& name, const Vec3& value) {
    auto* vector = new PQVariableSetVector3(name);
    vector->SetValue(value);
    return vector;
}

// The vector member of the set into out (left as it is without one), and the value into it.
inline void ReadVector(PQVariableSet* set, const char* name, Vec3& out) {
    if (auto* v = set ? set->FindAs<PQVariableSetVector3>(name) : nullptr) out = v->GetValue();
}

inline void WriteVector(PQVariableSet* set, const char* name, const Vec3& value) {
    if (auto* v = set ? set->FindAs<PQVariableSetVector3>(name) : nullptr) v->SetValue(value);
}

}  // namespace bound_variables
