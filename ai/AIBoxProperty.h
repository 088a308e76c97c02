// The box of the level objects whose box is data rather than a model's (spawners, spawn groups,
// trigger boxes): the "AABB" property, a group of "Min" and "Max" with floats "x", "y", "z", and
// moving such a box by its centre.
#pragma once

#include "platform/math/MathTypes.h"

class AABoundingBox;
class PQVariableSet;
class WorldObject;

namespace aibox {

// Adds the "AABB" group to the set.
void Declare(PQVariableSet& set);
// The corners from the property into the box; nothing without the property.
void Read(PQVariableSet* set, AABoundingBox& box);
void Write(PQVariableSet* set, const AABoundingBox& box);
Vec3 Centre(const AABoundingBox& box);
// Centres the object's world box on the point, keeping its size; the object is re-placed in its
// context and its network replica told that it moved.
void MoveTo(WorldObject& object, const Vec3& position);

}  // namespace aibox
