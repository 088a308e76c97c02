/*
 * Moves the four shape kinds, the flag and the three distances between the object's fields and a
 * tree of named variables. Declaring builds that tree with two nested sets, and reading and
 * writing then find each entry by the same name constants, so one table has to serve all three.
 * Both getters answer from the fields alone, so a changed variable has no effect on them until the
 * next read.
 */
#include "world/ResourceObjectCollidableInfo.h"

#include "core/Builder.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"

PQ_REGISTER_BUILDER(ResourceObjectCollidableInfo, 0);

namespace {

using Info = ResourceObjectCollidableInfo;
using TypeVariable = PQVariableEnum<eCollidableType>;

const char* const kTypes = "Collidable_Types";
const char* const kTypeNames[Info::kLevelCount] = {"Collidable_0_Near", "Collidable_1",
                                                   "Collidable_2", "Collidable_3_Far"};
const char* const kAutoRanges = "Auto_Ranges";
const char* const kRanges = "Collidable_Ranges";
const char* const kRangeNames[Info::kRangeCount] = {"Range_0_1", "Range_1_2", "Range_2_3"};

}  // namespace

ResourceObjectCollidableInfo::ResourceObjectCollidableInfo() {
    m_KeyName = InternedName("ResourceCollidableInfo");
}

void ResourceObjectCollidableInfo::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* types = new PQVariableSet(kTypes);
    // The kinds get no default here, unlike the flag and the ranges. Reading therefore replaces
    // the constructor's value: a script that omits the nearest kind ends with COLLIDABLE_NONE, not
    // COLLIDABLE_BONEBOXES.
    for (const char* name : kTypeNames) types->Add(new TypeVariable(name));
    set->Add(types);
    set->Add(new PQVariableBool(kAutoRanges, kDefaultAutoRanges));
    auto* ranges = new PQVariableSet(kRanges);
    for (int i = 0; i < kRangeCount; ++i)
        ranges->Add(new PQVariableFloat(kRangeNames[i], kDefaultRanges[size_t(i)]));
    set->Add(ranges);
}

void ResourceObjectCollidableInfo::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // With no set the fields keep their current values, and the flag at the end is not set here.
    if (!set) return;
    auto* types = FindMember<PQVariableSet>(set, kTypes);
    for (int i = 0; i < kLevelCount; ++i)
        if (auto* type = FindMember<TypeVariable>(types, kTypeNames[i]))
            m_Types[size_t(i)] = type->Get();
    if (auto* autoRanges = FindMember<PQVariableBool>(set, kAutoRanges))
        m_AutoRanges = autoRanges->Get();
    auto* ranges = FindMember<PQVariableSet>(set, kRanges);
    for (int i = 0; i < kRangeCount; ++i)
        if (auto* range = FindMember<PQVariableFloat>(ranges, kRangeNames[i]))
            m_Ranges[size_t(i)] = range->Get();
    m_bPropertiesRead = true;
}

void ResourceObjectCollidableInfo::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    auto* types = FindMember<PQVariableSet>(set, kTypes);
    for (int i = 0; i < kLevelCount; ++i)
        if (auto* type = FindMember<TypeVariable>(types, kTypeNames[i])) type->Set(m_Types[size_t(i)]);
    if (auto* autoRanges = FindMember<PQVariableBool>(set, kAutoRanges))
        autoRanges->SetValue(m_AutoRanges);
    auto* ranges = FindMember<PQVariableSet>(set, kRanges);
    for (int i = 0; i < kRangeCount; ++i)
        if (auto* range = FindMember<PQVariableFloat>(ranges, kRangeNames[i]))
            range->SetValue(m_Ranges[size_t(i)]);
}

eCollidableType ResourceObjectCollidableInfo::GetCollidableType(int level) const {
    // The check precedes the cast, since a negative level would become a huge index.
    if (level < 0 || level >= kLevelCount) return COLLIDABLE_NONE;
    return m_Types[size_t(level)];
}

float ResourceObjectCollidableInfo::GetRange(int index) const {
    // Index i is the border between levels i and i + 1: by default index 1 gives 75, where level 2
    // takes over from level 1.
    if (index < 0 || index >= kRangeCount) return 0.0f;
    return m_Ranges[size_t(index)];
}
