// Axis-aligned bounding box of world objects, collision and AI. Keeps its centre, recomputed
// on demand after a corner changes. Its stored form is the two corners, 24 bytes.
#pragma once

#include "platform/math/MathTypes.h"

class FileReader;
class FileWriteHandle;

class AABoundingBox {
public:
    AABoundingBox() = default;  // both corners at the origin
    virtual ~AABoundingBox() = default;
    AABoundingBox(const AABoundingBox&) = default;
    AABoundingBox& operator=(const AABoundingBox&) = default;

    // Reads each corner (three little-endian floats) when 12 bytes remain for it; a corner
    // without them keeps its value and the cursor stays. Always true.
    virtual bool Read(FileReader& reader);
    // Writes the minimum, then the maximum corner: 24 bytes. A failed write shows in the
    // stream's state; the result stays true.
    virtual bool Write(FileWriteHandle& handle);

    const Vec3& GetMin() const { return m_Min; }
    const Vec3& GetMax() const { return m_Max; }
    void SetMin(const Vec3& minimum) {
        m_Min = minimum;
        m_CentreStale = true;
    }
    void SetMax(const Vec3& maximum) {
        m_Max = maximum;
        m_CentreStale = true;
    }
    void Set(const Vec3& minimum, const Vec3& maximum) {
        SetMin(minimum);
        SetMax(maximum);
    }
    // The midpoint of the corners.
    const Vec3& GetCentre();

    // The corner lying least far along the direction: min where the direction's component is
    // positive, max where it is zero or negative.
    Vec3 GetNearestCorner(const Vec3& direction) const;
    // The corner lying furthest along the direction: max where the component is positive.
    Vec3 GetFurthestCorner(const Vec3& direction) const;
    // Every coordinate from -FLT_MAX to +FLT_MAX.
    void SetInfinite();
    // True when the other box lies inside this one, faces touching included.
    bool Contains(const AABoundingBox& other) const;
    // Strict overlap on all three axes: boxes that only touch do not overlap. Inline: every
    // collision query asks it of each object on its zones' lists.
    bool Overlaps(const AABoundingBox& other) const {
        const Vec3 &an = m_Min, &ax = m_Max, &bn = other.m_Min, &bx = other.m_Max;
        return an.x < bx.x && bn.x < ax.x && an.y < bx.y && bn.y < ax.y && an.z < bx.z && bn.z < ax.z;
    }
    // False when a corner reaches +-FLT_MAX (an inverted empty box counts as bounded).
    bool IsBounded() const;
    // The common part of two strictly overlapping boxes, else both corners at the origin.
    AABoundingBox Intersection(const AABoundingBox& other) const;
    void SetCentreSize(const Vec3& centre, const Vec3& size);
    // An inverted, empty box that the first AddPoint collapses onto the point.
    void Reset();
    void AddPoint(const Vec3& point);

private:
    Vec3 m_Min;
    Vec3 m_Max;
    bool m_CentreStale = true;
    Vec3 m_Centre;
};

// True when B's nearest corner along the direction lies further along it than A's: the order in
// which light along the direction reaches the boxes.
bool CompareNearestCornersAlong(const Vec3& direction, const AABoundingBox& a,
                                const AABoundingBox& b);
