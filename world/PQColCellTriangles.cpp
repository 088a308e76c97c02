// The triangle-record side of a collision cell: records added in a bone's frame, the grid that
// splits a crowded cell into children, and the tests that walk the hierarchy. Moving models
// use it through their per-bone cells (CollisionPolygonData).
#include <algorithm>
#include <cmath>

#include "core/Geometry.h"
#include "platform/math/Math.h"
#include "world/CollisionQuery.h"
#include "world/MaterialAccess.h"
#include "world/PQColCell.h"

namespace {

// Strict overlap on all three axes of two boxes given by their corners.
bool Overlaps(const Vec3& mn, const Vec3& mx, const AABoundingBox& box) {
    const Vec3& bn = box.GetMin();
    const Vec3& bx = box.GetMax();
    return mn.x < bx.x && bn.x < mx.x && mn.y < bx.y && bn.y < mx.y && mn.z < bx.z && bn.z < mx.z;
}

// Box and bounding-sphere rejection shared by cells and records.
bool SphereAndBoxOverlap(const CollisionQuery& query, const Vec3& mn, const Vec3& mx, const Vec3& centre,
                         float radius) {
    if (!Overlaps(mn, mx, query.m_SweptBox)) return false;
    if (!(query.m_InvLengthSq > 0)) return true;
    float t = Vec3Dot(centre - query.m_Start, query.m_Delta) * query.m_InvLengthSq;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec3 nearest = query.m_Start + query.m_Delta * t;
    const float reach = radius + query.m_Radius;
    return Vec3LengthSq(nearest - centre) < reach * reach;
}

Vec3 Scaled(const Vec3& v, const Vec3& s) {
    return {v.x * s.x, v.y * s.y, v.z * s.z};
}

int GridAxis(float value, float low, float high, int count) {
    const float size = high - low;
    int i = size > 0 ? static_cast<int>((value - low) * static_cast<float>(count) / size) : 0;
    return std::clamp(i, 0, count - 1);
}

// InverseTransformPoint's arithmetic in line, for the two ends of every ray a bone's posed
// bounds let through (its exported call was a tenth of a spark shower's frame): the same
// operations in the same order, so the same point to the bit; each axis's squared length is
// given, worked out once for both ends.
Vec3 IntoBone(const Vec3& p, const Matrix44& m, const float axisSq[3]) {
    const Vec3 d = p - Vec3{m.m[3][0], m.m[3][1], m.m[3][2]};
    float out[3];
    for (int k = 0; k < 3; ++k) out[k] = Vec3Dot(d, Vec3{m.m[k][0], m.m[k][1], m.m[k][2]}) / axisSq[k];
    return {out[0], out[1], out[2]};
}

// The corners CollisionQuery::Update gives a query of no radius (its padding is zero),
// compared with a box as OverlapsQuery compares them: a ray carried into a bone's frame that
// misses the cell's box is turned away before its query is built, and any other ray meets the
// same test there.
bool RayBoxOverlaps(const Vec3& low, const Vec3& high, const Vec3& start, const Vec3& end) {
    const float s[3] = {start.x, start.y, start.z};
    const float e[3] = {end.x, end.y, end.z};
    float mn[3], mx[3];
    for (int k = 0; k < 3; ++k) {
        mn[k] = s[k] < e[k] ? s[k] : e[k];
        mx[k] = s[k] > e[k] ? s[k] : e[k];
    }
    return low.x < mx[0] && mn[0] < high.x && low.y < mx[1] && mn[1] < high.y && low.z < mx[2] && mn[2] < high.z;
}

// The per-axis cell count for the grid edge; at least 1.
int AxisCount(float size, float edge) {
    const float n = size / edge + 0.5f;
    if (!(n >= 1.0f)) return 1;
    return n > 4096.0f ? 4096 : static_cast<int>(n);
}

}  // namespace

bool PQColCell::AddTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const ResourceMaterial* material) {
    ColTriangle record;
    record.p0 = p0;
    record.p1 = p1;
    record.p2 = p2;
    // A zero-area triangle keeps a zero normal: no plane test can pass with it.
    record.normal = Vec3Normalize(Vec3Cross(p1 - p0, p2 - p0));
    record.min = Vec3Minimize(Vec3Minimize(p0, p1), p2);
    record.max = Vec3Maximize(Vec3Maximize(p0, p1), p2);
    record.centre = (record.min + record.max) * 0.5f;
    record.radius = std::sqrt(std::max({Vec3LengthSq(p0 - record.centre), Vec3LengthSq(p1 - record.centre),
                                        Vec3LengthSq(p2 - record.centre)}));
    record.material = material;
    if (!(record.radius > 0)) return false;
    m_Min = Vec3Minimize(m_Min, record.min);
    m_Max = Vec3Maximize(m_Max, record.max);
    m_Records.push_back(record);
    return true;
}

bool PQColCell::BuildGrid(int depth) {
    m_Centre = (m_Min + m_Max) * 0.5f;
    m_Radius = Vec3Length(m_Max - m_Min) * 0.5f;
    m_GridX = m_GridY = m_GridZ = 0;
    m_Children.clear();
    if (m_Records.size() <= kMaxTrianglesUnsplit || depth >= kMaxGridDepth) return false;
    const uint32_t k = std::min<uint32_t>(static_cast<uint32_t>(m_Records.size() / kMaxTrianglesUnsplit), 8);
    const Vec3 size = m_Max - m_Min;
    const float volume = size.x * size.y * size.z;
    if (!(volume > 0) || !std::isfinite(volume)) return false;  // flat: one grid cell
    const float edge = std::pow(volume / static_cast<float>(k), 0.333f);
    const int nx = AxisCount(size.x, edge), ny = AxisCount(size.y, edge), nz = AxisCount(size.z, edge);
    if (static_cast<int64_t>(nx) * ny * nz <= 1 || static_cast<int64_t>(nx) * ny * nz > 4096) return false;
    m_GridX = nx;
    m_GridY = ny;
    m_GridZ = nz;
    m_Children.resize(static_cast<size_t>(nx * ny * nz));
    const Vec3 child{size.x / static_cast<float>(nx), size.y / static_cast<float>(ny),
                     size.z / static_cast<float>(nz)};
    for (size_t i = 0; i < m_Records.size();) {
        const ColTriangle& record = m_Records[i];
        int c[3][3];
        GridCoords(record.p0, c[0][0], c[0][1], c[0][2]);
        GridCoords(record.p1, c[1][0], c[1][1], c[1][2]);
        GridCoords(record.p2, c[2][0], c[2][1], c[2][2]);
        const int g0 = c[0][2] + nz * (c[0][1] + ny * c[0][0]);
        const int g1 = c[1][2] + nz * (c[1][1] + ny * c[1][0]);
        const int g2 = c[2][2] + nz * (c[2][1] + ny * c[2][0]);
        if (g0 != g1 || g1 != g2) {
            ++i;  // spans grid cells: stays here
            continue;
        }
        std::unique_ptr<PQColCell>& slot = m_Children[static_cast<size_t>(g0)];
        if (!slot) {
            const Vec3 lo{m_Min.x + static_cast<float>(c[0][0]) * child.x, m_Min.y + static_cast<float>(c[0][1]) * child.y,
                          m_Min.z + static_cast<float>(c[0][2]) * child.z};
            const Vec3 hi{m_Min.x + static_cast<float>(c[0][0] + 1) * child.x,
                          m_Min.y + static_cast<float>(c[0][1] + 1) * child.y,
                          m_Min.z + static_cast<float>(c[0][2] + 1) * child.z};
            slot = std::make_unique<PQColCell>(&lo, &hi);
        }
        slot->m_Records.push_back(record);
        // The last record fills the gap and is examined next.
        m_Records[i] = m_Records.back();
        m_Records.pop_back();
    }
    for (auto& childCell : m_Children)
        if (childCell) childCell->BuildGrid(depth + 1);
    return true;
}

void PQColCell::GridCoords(const Vec3& point, int& ix, int& iy, int& iz) const {
    if (!HasGrid()) {
        ix = iy = iz = -1;
        return;
    }
    ix = GridAxis(point.x, m_Min.x, m_Max.x, m_GridX);
    iy = GridAxis(point.y, m_Min.y, m_Max.y, m_GridY);
    iz = GridAxis(point.z, m_Min.z, m_Max.z, m_GridZ);
}

const PQColCell* PQColCell::GetChild(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_Children.size()) return nullptr;
    return m_Children[static_cast<size_t>(index)].get();
}

void PQColCell::PosedBounds(const Matrix44& m, float low[3], float high[3]) const {
    const Vec3 c = (m_Min + m_Max) * 0.5f, h = (m_Max - m_Min) * 0.5f;
    for (int a = 0; a < 3; ++a) {
        const float centre = c.x * m.m[0][a] + c.y * m.m[1][a] + c.z * m.m[2][a] + m.m[3][a];
        const float half = h.x * std::fabs(m.m[0][a]) + h.y * std::fabs(m.m[1][a]) + h.z * std::fabs(m.m[2][a]);
        const float reach = half + 1e-3f * (1.0f + std::fabs(centre) + half);
        low[a] = centre - reach;
        high[a] = centre + reach;
    }
}

bool PQColCell::TestInFrame(CollisionQuery& query, const Matrix44& boneMatrix, bool culled) const {
    if (!HoldsRecords()) return false;
    const bool ray = query.m_Radius == 0;
    // A ray strikes only inside the cell's box, so a ray that misses the box carried into the
    // world is turned away before the query is carried into the bone's frame: of the many bones
    // of a model whose world box a short ray enters, most lie away from it.
    if (ray && !culled) {
        float low[3], high[3];
        PosedBounds(boneMatrix, low, high);
        if (!RayMayMeet(query.m_SweptBox.GetMin(), query.m_SweptBox.GetMax(), low, high)) return false;
    }
    float axisSq[3];
    for (int k = 0; k < 3; ++k) {
        const Vec3 axis{boneMatrix.m[k][0], boneMatrix.m[k][1], boneMatrix.m[k][2]};
        axisSq[k] = Vec3Dot(axis, axis);
    }
    const Vec3 start = IntoBone(query.m_Start, boneMatrix, axisSq);
    const Vec3 end = IntoBone(query.m_End, boneMatrix, axisSq);
    if (ray && !RayBoxOverlaps(m_Min, m_Max, start, end)) return false;
    Vec3 scale{1, 1, 1};
    if (query.m_Radius != 0) {
        for (int r = 0; r < 3; ++r) {
            const float length = Vec3Length(Vec3{boneMatrix.m[r][0], boneMatrix.m[r][1], boneMatrix.m[r][2]});
            (&scale.x)[r] = length > 0 ? length : 1.0f;  // a collapsed axis keeps the query finite
        }
    }
    if (!ray) {
        // The carried query's swept box as its Update makes it: where that misses the cell's
        // box, TestHierarchy's first test turns the query away, so it is not built. Most bones
        // of a big model turn a blast's sphere away here.
        const float s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
        const float sc[3] = {scale.x, scale.y, scale.z};
        const float low[3] = {m_Min.x, m_Min.y, m_Min.z}, high[3] = {m_Max.x, m_Max.y, m_Max.z};
        for (int k = 0; k < 3; ++k) {
            const float pad = query.m_Radius / sc[k];
            const float mn = (s[k] < e[k] ? s[k] : e[k]) - pad, mx = (s[k] > e[k] ? s[k] : e[k]) + pad;
            if (!(low[k] < mx && mn < high[k])) return false;
        }
    }
    CollisionQuery local(start, end, query.m_Radius, scale);
    local.m_TypeMask = query.m_TypeMask;
    // Only a static sphere reads the contact it holds (a nearer one wins): a ray's tests write
    // their own contact on a hit and never read the one before, and a static query of no
    // radius touches nothing.
    if (!ray && Vec3LengthSq(query.m_Contact) > 0.001f) {
        Vec3 contact, normal;
        InverseTransformPoint(query.m_Contact, boneMatrix, contact);
        InverseTransformVectorScaled(query.m_Normal, boneMatrix, normal);
        local.SetContact(contact, normal);
    }
    if (!TestHierarchy(local)) return false;
    Vec3 contact, normal;
    TransformPoint(local.m_Contact, boneMatrix, contact);
    TransformVector(local.m_Normal, boneMatrix, normal);
    query.SetContact(contact, Vec3Normalize(normal));
    if (query.m_InvLengthSq > 0) {
        Vec3 newEnd;
        query.SetEnd(TransformPoint(local.m_End, boneMatrix, newEnd));
    }
    query.m_HitMaterial = local.m_HitMaterial;
    return true;
}

bool PQColCell::SweptBoxOverlaps(const Vec3& start, const Vec3& end) const {
    return RayBoxOverlaps(m_Min, m_Max, start, end);
}

bool PQColCell::TestHierarchy(CollisionQuery& query) const {
    if (!OverlapsQuery(query)) return false;
    bool result = TestTriangles(query);
    if (!HasGrid()) return result;
    int lo[3], hi[3];
    GridCoords(query.m_SweptBox.GetMin(), lo[0], lo[1], lo[2]);
    GridCoords(query.m_SweptBox.GetMax(), hi[0], hi[1], hi[2]);
    // Nearest children along the motion first; the ranges stay as they were when a hit
    // shortens the query.
    const float delta[3] = {query.m_Delta.x, query.m_Delta.y, query.m_Delta.z};
    int from[3], to[3], step[3];
    for (int a = 0; a < 3; ++a) {
        const bool forward = delta[a] >= 0;
        from[a] = forward ? lo[a] : hi[a];
        to[a] = forward ? hi[a] + 1 : lo[a] - 1;
        step[a] = forward ? 1 : -1;
    }
    for (int ix = from[0]; ix != to[0]; ix += step[0])
        for (int iy = from[1]; iy != to[1]; iy += step[1])
            for (int iz = from[2]; iz != to[2]; iz += step[2]) {
                const PQColCell* child = m_Children[static_cast<size_t>(iz + m_GridZ * (iy + m_GridY * ix))].get();
                if (child && child->TestHierarchy(query)) result = true;
            }
    return result;
}

bool PQColCell::GatherRecordsMeeting(const Vec3& low, const Vec3& high, std::vector<const ColTriangle*>& out,
                                     size_t most) const {
    const auto misses = [&](const Vec3& mn, const Vec3& mx) {
        return mn.x > high.x || low.x > mx.x || mn.y > high.y || low.y > mx.y || mn.z > high.z || low.z > mx.z;
    };
    if (!(std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(low.z) && std::isfinite(high.x) &&
          std::isfinite(high.y) && std::isfinite(high.z)))
        return false;
    if (misses(m_Min, m_Max)) return true;
    for (const ColTriangle& record : m_Records) {
        if (misses(record.min, record.max)) continue;
        if (out.size() >= most) return false;
        out.push_back(&record);
    }
    if (!HasGrid()) return true;
    // A child's records lie inside its grid cell, so only the grid cells the box covers are
    // asked; the box is first cut to the cell's own, which it meets.
    int lo[3], hi[3];
    GridCoords(Vec3Maximize(low, m_Min), lo[0], lo[1], lo[2]);
    GridCoords(Vec3Minimize(high, m_Max), hi[0], hi[1], hi[2]);
    for (int ix = lo[0]; ix <= hi[0]; ++ix)
        for (int iy = lo[1]; iy <= hi[1]; ++iy)
            for (int iz = lo[2]; iz <= hi[2]; ++iz) {
                const PQColCell* child = m_Children[static_cast<size_t>(iz + m_GridZ * (iy + m_GridY * ix))].get();
                if (child && !child->GatherRecordsMeeting(low, high, out, most)) return false;
            }
    return true;
}

bool PQColCell::OverlapsQuery(const CollisionQuery& query) const {
    return SphereAndBoxOverlap(query, m_Min, m_Max, m_Centre, m_Radius);
}

bool PQColCell::TriangleOverlapsQuery(const CollisionQuery& query, const ColTriangle& record) {
    return SphereAndBoxOverlap(query, record.min, record.max, record.centre, record.radius);
}

bool PQColCell::ClosestPointOnTriangle(const ColTriangle& record, Vec3& point) {
    const Vec3* v[3] = {&record.p0, &record.p1, &record.p2};
    int count[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const Vec3 e = *v[j] - *v[i];
        const Vec3 d = point - *v[i];
        const float f = Vec3Dot(d, e);
        if (f < 0) {
            ++count[i];
        } else if (f > Vec3LengthSq(e)) {
            ++count[j];
        } else {
            const Vec3 w = Vec3Cross(e, record.normal);  // points out of the triangle
            const float outside = Vec3Dot(d, w);
            const float wSq = Vec3LengthSq(w);
            if (outside > 0 && wSq > 0) {
                point = point - w * (outside / wSq);
                return false;
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        if (count[i] >= 2) {
            point = *v[i];
            return false;
        }
    return true;
}

bool PQColCell::TestTriangles(CollisionQuery& query) const {
    bool hit = false;
    const float r = query.m_Radius;
    for (const ColTriangle& record : m_Records) {
        if (record.material && !(MaterialCollisionFlags(record.material, kCollisionTypeAll) & query.m_TypeMask))
            continue;
        if (!TriangleOverlapsQuery(query, record)) continue;
        const Vec3& n = record.normal;
        const Vec3& start = query.m_Start;
        const Vec3& delta = query.m_Delta;
        Vec3 Q, C;
        if (query.m_InvLengthSq > 0) {
            if (r > 0) {
                const Vec3 leading = start - n * r;
                const float f = Vec3Dot(leading - record.p0, n);
                const float d = -Vec3Dot(delta, n);
                if (!(0 < f && f < d)) continue;
                const float t = f / d;
                Q = leading + delta * t;
                C = start + delta * t;
                if (!ClosestPointOnTriangle(record, Q)) {
                    // Contact on an edge or a vertex: slide back along the motion until the
                    // sphere just touches that point.
                    const float k = Vec3Dot(Q - start, delta) * query.m_InvLengthSq;
                    const Vec3 S = start + delta * k;
                    const float offSq = Vec3LengthSq(Q - S);
                    if (!(offSq < r * r)) continue;
                    C = S - delta * std::sqrt((r * r - offSq) * query.m_InvLengthSq);
                    const float along = Vec3Dot(C - start, delta);
                    if (!(0 < along && along < Vec3LengthSq(delta))) continue;
                }
            } else {
                const float f = Vec3Dot(start - record.p0, n);
                const float d = -Vec3Dot(n, delta);
                if (!(0 < f && f < d)) continue;
                Q = C = start + delta * (f / d);
                if (!ClosestPointOnTriangle(record, Q)) continue;
            }
            if (!(Vec3LengthSq(C - start) <= Vec3LengthSq(delta))) continue;
            query.SetContact(Q, n);
            query.m_End = C;
            query.Update();
            query.m_HitMaterial = record.material;
            hit = true;
        } else {
            const Vec3& e = query.m_End;
            const float h = Vec3Dot(e - record.p0, n);
            const float hs = Vec3Dot(Scaled(e - record.p0, query.m_Scale), n);
            if (!(0 < hs && hs < r)) continue;
            Q = e - n * h;
            ClosestPointOnTriangle(record, Q);
            if (!(Vec3LengthSq(Scaled(e - Q, query.m_Scale)) < r * r)) continue;
            const bool none = Vec3LengthSq(query.m_Contact) < 0.001f;
            if (!none && !(Vec3LengthSq(Q - start) < Vec3LengthSq(query.m_Contact - start))) continue;
            query.SetContact(Q, n);
            query.m_HitMaterial = record.material;
            hit = true;
        }
    }
    return hit;
}
