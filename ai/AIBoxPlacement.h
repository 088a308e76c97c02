// What the level objects placed as a box (height maps, projectile launchers) share: their
// position is the box's centre, moving them keeps the box's size, and their properties name the
// box's six corner values in the order minimum x, y, z, maximum x, y, z.
#pragma once

#include "platform/math/Math.h"
#include "world/AABoundingBox.h"

inline Vec3 BoxCentre(const AABoundingBox& box) {
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

inline void CentreBoxOn(AABoundingBox& box, const Vec3& centre) {
    const Vec3 half = (box.GetMax() - box.GetMin()) * 0.5f;
    box.Set(centre - half, centre + half);
}

// Corner value 0 to 5: minimum x, y, z, then maximum x, y, z.
inline float BoxCorner(const AABoundingBox& box, int index) {
    const Vec3& v = index < 3 ? box.GetMin() : box.GetMax();
    return index % 3 == 0 ? v.x : index % 3 == 1 ? v.y : v.z;
}
