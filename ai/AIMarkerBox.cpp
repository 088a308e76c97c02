/*
 * Keeps a box, its kind, heading and switch state in step with named properties, and stays listed
 * with the world query manager from construction to destruction. DeclareVariables creates the
 * property members, ReadVariables copies them into the object and WriteVariables copies the object
 * back into them. Reading stores the switch flag alone; BuildCollidables and OnSwitchedChanged
 * turn it into collision flags, and both ignore kinds other than the player wall.
 */
#include "ai/AIMarkerBox.h"

#include <cmath>

#include "core/Builder.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"
#include "world/CollisionInfo.h"

PQ_REGISTER_BUILDER(AIMarkerBox, 1);

namespace {

const char* const kMarkerBoxType = "Type";
// The order must match the corner arrays below, minimum x, y, z and then maximum x, y, z, since
// names and values are paired by index.
const char* const kMarkerBoxCorners[6] = {"Min_X", "Min_Y", "Min_Z", "Max_X", "Max_Y", "Max_Z"};
const char* const kAngle = "Angle";
const char* const kMarkerBoxOn = "On";
// The axis-aligned box collidable and its scale.
constexpr int kMarkerBoxBoxCollidable = 1;
constexpr float kBoxScale = 1.0f;

}  // namespace

AIMarkerBox::AIMarkerBox() {
    SetStorageClass(STORAGE_INSTANCE);
    WorldObject::GetWorldBox().Set({-1, -1, -1}, {1, 1, 1});
    // The returned position is kept because the destructor needs it to take this entry out again.
    m_Listed = WorldQueryManager::Instance().AddMarkerBox(this);
}

AIMarkerBox::~AIMarkerBox() {
    WorldQueryManager::Instance().RemoveMarkerBox(m_Listed);
}

void AIMarkerBox::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableEnum<eAIMarkerBoxType>(kMarkerBoxType, m_Type));
    const AABoundingBox& box = WorldObject::GetWorldBox();
    const float corners[6] = {box.GetMin().x, box.GetMin().y, box.GetMin().z,
                              box.GetMax().x, box.GetMax().y, box.GetMax().z};
    for (int i = 0; i < 6; ++i) set->Add(new PQVariableFloat(kMarkerBoxCorners[i], corners[i]));
    set->Add(new PQVariableFloat(kAngle, m_Angle * kDegreesPerRadian));
    set->Add(new PQVariableBool(kMarkerBoxOn, IsSwitchedOn()));
}

void AIMarkerBox::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* type = FindMember<PQVariableEnum<eAIMarkerBoxType>>(set, kMarkerBoxType)) m_Type = type->Get();
    AABoundingBox& box = WorldObject::GetWorldBox();
    // Starting from the present corners means a property missing from the set leaves its own
    // coordinate unchanged.
    float corners[6] = {box.GetMin().x, box.GetMin().y, box.GetMin().z,
                        box.GetMax().x, box.GetMax().y, box.GetMax().z};
    for (int i = 0; i < 6; ++i)
        if (auto* value = FindMember<PQVariableFloat>(set, kMarkerBoxCorners[i])) corners[i] = value->Get();
    box.Set({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
    // Goes through SetAngle so that the facing follows the angle; the division undoes the
    // multiplication in DeclareVariables.
    if (auto* angle = FindMember<PQVariableFloat>(set, kAngle)) SetAngle(angle->Get() / kDegreesPerRadian);
    // The stored state only: a player wall applies it once its collidables are built.
    if (auto* on = FindMember<PQVariableBool>(set, kMarkerBoxOn)) StoreSwitchedOn(on->Get());
    // Has to follow box.Set, so that the object is re-placed by its new bounds.
    UpdateContext();
}

void AIMarkerBox::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* type = FindMember<PQVariableEnum<eAIMarkerBoxType>>(set, kMarkerBoxType)) type->Set(m_Type);
    const AABoundingBox& box = WorldObject::GetWorldBox();
    const float corners[6] = {box.GetMin().x, box.GetMin().y, box.GetMin().z,
                              box.GetMax().x, box.GetMax().y, box.GetMax().z};
    for (int i = 0; i < 6; ++i)
        if (auto* value = FindMember<PQVariableFloat>(set, kMarkerBoxCorners[i])) value->SetValue(corners[i]);
    // The angle is recovered from the facing, so it comes back within half a turn of zero: a
    // stored 270 is written as about -90.
    if (auto* angle = FindMember<PQVariableFloat>(set, kAngle))
        angle->SetValue(std::atan2(-m_Facing.x, -m_Facing.z) * kDegreesPerRadian);
    if (auto* on = FindMember<PQVariableBool>(set, kMarkerBoxOn)) on->SetValue(IsSwitchedOn());
}

void AIMarkerBox::SetAngle(float radians) {
    m_Angle = radians;
    m_Facing = {-std::sin(radians), 0.0f, -std::cos(radians)};
}

void AIMarkerBox::BuildCollidables() {
    if (m_Type != AIMBT_PLAYERWALL) return;
    CollisionInfo& info = GetCollisionInfo();
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        info.SetCollidable(level, kMarkerBoxBoxCollidable, kBoxScale);
    // Applies the switch state that ReadVariables only stored; without this call a wall would wait
    // for the next switch to get its flags.
    OnSwitchedChanged();
}

void AIMarkerBox::OnSwitchedChanged() {
    if (m_Type != AIMBT_PLAYERWALL) return;
    // Switching off clears the flags but leaves the collidables in place, so switching on again
    // needs no rebuild.
    GetCollisionInfo().SetFlags(IsSwitchedOn() ? kPlayerWallFlags : 0);
}

Vec3 AIMarkerBox::GetPosition() const {
    const AABoundingBox& box = WorldObject::GetWorldBox();
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

void AIMarkerBox::SetPosition(const Vec3& position) {
    AABoundingBox& box = WorldObject::GetWorldBox();
    // Taken before the box is overwritten: the default box moved to (10, 0, 0) becomes (9, -1, -1)
    // to (11, 1, 1).
    const Vec3 half = (box.GetMax() - box.GetMin()) * 0.5f;
    box.Set(position - half, position + half);
    UpdateContext();
    SetNetDirty();
}
