// Sets with fixed float members for a 3-vector ("x", "y", "z") and a 4x4 matrix ("m11" ...
// "m44", row by row). They stay plain variable sets in every other way (type "PQVariableSet"),
// so they are written, read and merged as nested sets, and a script may give only some members.
#pragma once

#include <string>

#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/MathTypes.h"

// The set keeps direct links to its members for speed; a link is used only while it is still
// the member at its place, otherwise the member is looked up by name, and a member that was
// taken out of the set reads as 0 and takes no value.
class PQVariableFixedFloatSet : public PQVariableSet {
public:
    explicit PQVariableFixedFloatSet(const std::string& name) : PQVariableSet(name) {}

protected:
    void AddMember(const char* name);
    PQVariableFloat* Member(size_t index) const;
    float GetMember(size_t index) const;
    void SetMember(size_t index, float value);

private:
    struct Link {
        std::string name;
        PQVariableFloat* member;
    };
    std::vector<Link> m_Links;
};

class PQVariableSetVector3 : public PQVariableFixedFloatSet {
public:
    PQVariableSetVector3();  // named "UnnamedVariableSet"
    explicit PQVariableSetVector3(const std::string& name);

    void SetValue(const Vec3& value);
    Vec3 GetValue() const;
};

class PQVariableSetMatrix : public PQVariableFixedFloatSet {
public:
    PQVariableSetMatrix();  // named "UnnamedVariableSet"
    explicit PQVariableSetMatrix(const std::string& name);

    // Element (r, c) to the member "m" r c, rows and columns counted from 1.
    void SetValue(const Matrix44& value);
    Matrix44 GetValue() const;
};
