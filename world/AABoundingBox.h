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

private:
    Vec3 m_Min;
    Vec3 m_Max;
    bool m_CentreStale = true;
    Vec3 m_Centre;
};
