// DamageInfo: the one record that describes a hit. Whoever causes damage builds it on the
// stack, sets the intensities of the damage types it deals and passes it by address to the
// target's damage operation. It is a plain value: copying it copies everything, including the
// variable slots of an owner that keeps one as a quick-saved member.
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"

class Abstract;
class GameObject;
class PQVariable;
class PQVariableSet;

enum eDamageType : int32_t {
    DAMAGETYPE_PIERCESOFT = 0,
    DAMAGETYPE_PIERCEHARD = 1,
    DAMAGETYPE_SLASH = 2,
    DAMAGETYPE_PUNCH = 3,
    DAMAGETYPE_BLAST = 4,
    DAMAGETYPE_HEAT = 5,
    DAMAGETYPE_CORROSIVE = 6,
    DAMAGETYPE_ELECTRICITY = 7,
    DAMAGETYPE_PSIOPS = 8,
    DAMAGETYPE_LIGHT = 9,
    // The eleventh slot has no name; it is carried, copied and saved like the others.
};

class DamageInfo {
public:
    static constexpr int kIntensityCount = 11;
    static constexpr int kVariableCount = 17;

    // Every field zero, no aggressor.
    DamageInfo() = default;
    // A hit: no intensity yet, the direction computed from origin to position.
    DamageInfo(const Vec3& position, const Vec3& normal, const Vec3& origin, Abstract* aggressor,
               float damage);

    // The unit direction from origin to position, or straight up (0, 1, 0) when they meet.
    void ComputeDirection();

    // The damage-type word of an intensity slot; empty for the eleventh and out of range.
    static const char* GetDamageTypeName(int index);

    // Quick-save form for an owner that keeps the record as a member: a nested set
    // "DamageInfo" in the owner's set, whose variables the record keeps in its slots.
    void DeclareVariables(PQVariableSet& ownerSet);
    void WriteVariables();
    // The direction is read as stored. An aggressor that is no longer alive reads as none.
    void ReadVariables();

    float m_Intensity[kIntensityCount] = {};
    Vec3 m_Pos;
    Vec3 m_Normal;
    Vec3 m_Origin;
    Vec3 m_Dir;
    float m_fDamage = 0.0f;
    // Not owned, never kept alive: test it with ObjectRegistry::FindLive before use.
    Abstract* m_pAggressor = nullptr;
    PQVariable* m_Variables[kVariableCount] = {};
};
