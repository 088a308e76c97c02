/*
 * Builds sets whose float members are added in a fixed order and then reached by index. The
 * constructors add the members in the order that GetValue and SetValue count them, and both go
 * through Member to find each float. The names come into play once a link no longer matches its
 * place.
 */
#include "core/PQVariableSetMath.h"

void PQVariableFixedFloatSet::AddMember(const char* name) {
    auto* member = new PQVariableFloat(name);
    Add(member);
    // Link i is checked against member i of the set, so the order of the AddMember calls fixes
    // each index.
    m_Links.push_back({name, member});
}

PQVariableFloat* PQVariableFixedFloatSet::Member(size_t index) const {
    const Link& link = m_Links[index];
    const std::vector<PQVariable*>& members = GetMembers();
    // The linked pointer is compared before it is used, not followed, so a link whose member has
    // left the set is not touched.
    if (index < members.size() && members[index] == link.member) return link.member;
    return FindAs<PQVariableFloat>(link.name);
}

float PQVariableFixedFloatSet::GetMember(size_t index) const {
    PQVariableFloat* member = Member(index);
    return member ? member->Get() : 0.0f;
}

void PQVariableFixedFloatSet::SetMember(size_t index, float value) {
    if (PQVariableFloat* member = Member(index)) member->SetValue(value);
}

// ---- Vector -----------------------------------------------------------------------------------

PQVariableSetVector3::PQVariableSetVector3() : PQVariableSetVector3("UnnamedVariableSet") {}

PQVariableSetVector3::PQVariableSetVector3(const std::string& name)
    : PQVariableFixedFloatSet(name) {
    AddMember("x");
    AddMember("y");
    AddMember("z");
}

void PQVariableSetVector3::SetValue(const Vec3& value) {
    SetMember(0, value.x);
    SetMember(1, value.y);
    SetMember(2, value.z);
}

Vec3 PQVariableSetVector3::GetValue() const {
    return Vec3{GetMember(0), GetMember(1), GetMember(2)};
}

// ---- Matrix -----------------------------------------------------------------------------------

PQVariableSetMatrix::PQVariableSetMatrix() : PQVariableSetMatrix("UnnamedVariableSet") {}

PQVariableSetMatrix::PQVariableSetMatrix(const std::string& name) : PQVariableFixedFloatSet(name) {
    // The two digits are overwritten on each pass, so r = 1, c = 2 gives "m23"; the link holds its
    // own copy of the name, which lets the buffer be reused.
    char memberName[] = "m11";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            memberName[1] = static_cast<char>('1' + r);
            memberName[2] = static_cast<char>('1' + c);
            AddMember(memberName);
        }
    }
}

void PQVariableSetMatrix::SetValue(const Matrix44& value) {
    for (int r = 0; r < 4; ++r) {
        // This index repeats the constructor's adding order: r = 2, c = 1 gives 9, the member
        // "m32".
        for (int c = 0; c < 4; ++c) SetMember(static_cast<size_t>(r * 4 + c), value.m[r][c]);
    }
}

Matrix44 PQVariableSetMatrix::GetValue() const {
    Matrix44 value;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) value.m[r][c] = GetMember(static_cast<size_t>(r * 4 + c));
    }
    return value;
}
