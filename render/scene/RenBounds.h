// An axis-aligned box as the renderer keeps it for scenes, lights and instances: a minimum and a
// maximum corner. Empty (minimum above maximum) until a point is added.
#pragma once

#include <cfloat>

#include "platform/math/Math.h"

struct RenBounds {
    Vec3 minimum{FLT_MAX, FLT_MAX, FLT_MAX};
    Vec3 maximum{-FLT_MAX, -FLT_MAX, -FLT_MAX};

    void Reset() { *this = RenBounds{}; }
    void AddPoint(const Vec3& p) {
        minimum = Vec3Minimize(minimum, p);
        maximum = Vec3Maximize(maximum, p);
    }
    // minimum = centre - size / 2, maximum = minimum + size.
    void SetCentreSize(const Vec3& centre, const Vec3& size) {
        minimum = centre - size * 0.5f;
        maximum = minimum + size;
    }
    Vec3 GetCentre() const { return (minimum + maximum) * 0.5f; }
    bool IsEmpty() const { return minimum.x > maximum.x || minimum.y > maximum.y || minimum.z > maximum.z; }
};
