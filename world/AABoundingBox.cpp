/*
 * Holds a box as a minimum and a maximum corner, with tests, combinations and a 24-byte file form
 * built on them. The centre is cached and recomputed on demand, so code that writes the corners
 * directly must mark it stale, as Read does.
 */
#include "world/AABoundingBox.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "core/FileManager.h"
#include "core/FileReader.h"
#include "platform/math/Math.h"

namespace {

void ReadCorner(FileReader& reader, Vec3& corner) {
    // With fewer than 12 bytes left the corner keeps its former value, and Read still returns
    // true.
    if (reader.Size() - reader.Tell() < 12) return;
    reader.ReadU32(corner.x).ReadU32(corner.y).ReadU32(corner.z);
}

void PutCorner(uint8_t* out, const Vec3& corner) {
    const float values[3] = {corner.x, corner.y, corner.z};
    for (int k = 0; k < 3; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &values[k], 4);
        // Lowest byte first whatever the host's byte order: 1.0f, bits 0x3F800000, is written as
        // 00 00 80 3F.
        for (int b = 0; b < 4; ++b) out[k * 4 + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
}

}  // namespace

bool AABoundingBox::Read(FileReader& reader) {
    ReadCorner(reader, m_Min);
    ReadCorner(reader, m_Max);
    m_CentreStale = true;
    return true;
}

bool AABoundingBox::Write(FileWriteHandle& handle) {
    uint8_t bytes[24];
    PutCorner(bytes, m_Min);
    PutCorner(bytes + 12, m_Max);
    handle.GetStream().write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return true;
}

const Vec3& AABoundingBox::GetCentre() {
    if (m_CentreStale) {
        m_Centre = {(m_Min.x + m_Max.x) * 0.5f, (m_Min.y + m_Max.y) * 0.5f,
                    (m_Min.z + m_Max.z) * 0.5f};
        m_CentreStale = false;
    }
    return m_Centre;
}

// Picks the corner with the smallest dot product with the direction; (1, 0, -1) gives min x, max
// y, max z. GetFurthestCorner resolves zero the other way, so the two are always diagonally
// opposite.
Vec3 AABoundingBox::GetNearestCorner(const Vec3& direction) const {
    return {direction.x > 0 ? m_Min.x : m_Max.x, direction.y > 0 ? m_Min.y : m_Max.y,
            direction.z > 0 ? m_Min.z : m_Max.z};
}

Vec3 AABoundingBox::GetFurthestCorner(const Vec3& direction) const {
    return {direction.x > 0 ? m_Max.x : m_Min.x, direction.y > 0 ? m_Max.y : m_Min.y,
            direction.z > 0 ? m_Max.z : m_Min.z};
}

void AABoundingBox::SetInfinite() {
    Set({-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX});
}

// Shared faces count as inside, so a box contains itself.
bool AABoundingBox::Contains(const AABoundingBox& other) const {
    return other.m_Min.x >= m_Min.x && other.m_Min.y >= m_Min.y && other.m_Min.z >= m_Min.z &&
           other.m_Max.x <= m_Max.x && other.m_Max.y <= m_Max.y && other.m_Max.z <= m_Max.z;
}

bool AABoundingBox::IsBounded() const {
    return m_Max.x < FLT_MAX && m_Max.y < FLT_MAX && m_Max.z < FLT_MAX && m_Min.x > -FLT_MAX &&
           m_Min.y > -FLT_MAX && m_Min.z > -FLT_MAX;
}

AABoundingBox AABoundingBox::Intersection(const AABoundingBox& other) const {
    AABoundingBox out;
    // Boxes that do not overlap leave the result as default-constructed.
    if (Overlaps(other)) out.Set(Vec3Maximize(m_Min, other.m_Min), Vec3Minimize(m_Max, other.m_Max));
    out.m_CentreStale = true;
    return out;
}

void AABoundingBox::SetCentreSize(const Vec3& centre, const Vec3& size) {
    Set(centre - size * 0.5f, centre + size * 0.5f);
}

// Inverted on purpose: any ordinary point is below this minimum and above this maximum, so the
// first AddPoint sets both corners to it.
void AABoundingBox::Reset() {
    Set({FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX});
}

void AABoundingBox::AddPoint(const Vec3& point) {
    Set(Vec3Minimize(m_Min, point), Vec3Maximize(m_Max, point));
}

bool CompareNearestCornersAlong(const Vec3& direction, const AABoundingBox& a,
                                const AABoundingBox& b) {
    const Vec3 nearA = a.GetNearestCorner(direction);
    const Vec3 nearB = b.GetNearestCorner(direction);
    // Strict, so equal distances give false, as a sort predicate requires. Along (0, 0, 1), near
    // corners at z 2 and 5 give 3 > 0, and a comes first.
    return Vec3Dot(nearB - nearA, direction) > 0;
}
