/*
 * Copies a box to and from its property group, which Declare has to add first since Read and Write
 * do nothing without it, and moves an object's box by its centre.
 */
#include "ai/AIBoxProperty.h"

#include "core/PQVariableSetMath.h"
#include "platform/math/Math.h"
#include "world/WorldObject.h"

namespace aibox {

namespace {

const char* const kAABB = "AABB";
const char* const kMin = "Min";
const char* const kMax = "Max";

PQVariableSet* Group(PQVariableSet* set) {
    return set ? set->FindAs<PQVariableSet>(kAABB) : nullptr;
}

}  // namespace

void Declare(PQVariableSet& set) {
    auto* box = new PQVariableSet(kAABB);
    box->Add(new PQVariableSetVector3(kMin));
    box->Add(new PQVariableSetVector3(kMax));
    set.Add(box);
}

void Read(PQVariableSet* set, AABoundingBox& box) {
    PQVariableSet* group = Group(set);
    if (!group) return;
    // Each corner is looked up by itself, so a group with one of them sets just that corner.
    if (auto* v = group->FindAs<PQVariableSetVector3>(kMin)) box.SetMin(v->GetValue());
    if (auto* v = group->FindAs<PQVariableSetVector3>(kMax)) box.SetMax(v->GetValue());
}

void Write(PQVariableSet* set, const AABoundingBox& box) {
    PQVariableSet* group = Group(set);
    if (!group) return;
    if (auto* v = group->FindAs<PQVariableSetVector3>(kMin)) v->SetValue(box.GetMin());
    if (auto* v = group->FindAs<PQVariableSetVector3>(kMax)) v->SetValue(box.GetMax());
}

Vec3 Centre(const AABoundingBox& box) {
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

void MoveTo(WorldObject& object, const Vec3& position) {
    AABoundingBox& box = object.GetWorldBox();
    // The size comes from the old corners: 0 to 2 on an axis, moved to 5, becomes 4 to 6.
    // UpdateContext follows so that it sees the new box.
    box.SetCentreSize(position, box.GetMax() - box.GetMin());
    object.UpdateContext();
    object.SetNetDirty();
}

}  // namespace aibox
