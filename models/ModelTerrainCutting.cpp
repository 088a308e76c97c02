// Cutting terrain triangles along a zone's box: the triangles inside go to the zone, those
// across its faces are split where the box's edges pierce them and clipped along its planes.
#include <algorithm>
#include <cmath>

#include "models/ModelTerrainCompiled.h"
#include "platform/math/Math.h"
#include "platform/mesh/MeshOps.h"

namespace {

float Axis(const Vec3& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }

bool Inside(const Vec3& p, const AABoundingBox& box) {
    const Vec3& lo = box.GetMin();
    const Vec3& hi = box.GetMax();
    return lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y && lo.z <= p.z && p.z <= hi.z;
}

// Per channel: each end as a fraction of 255, blended, kept within 0..1, back to a byte rounded.
uint32_t BlendColour(const float weights[3], const uint32_t colours[3], int count) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float c = 0.0f;
        for (int i = 0; i < count; ++i) c += weights[i] * (float((colours[i] >> shift) & 255) / 255.0f);
        c = std::clamp(c, 0.0f, 1.0f);
        out |= uint32_t(c * 255.0f + 0.5f) << shift;
    }
    return out;
}

TerrainTriangle Triangle(const TerrainVertex& a, const TerrainVertex& b, const TerrainVertex& c) {
    TerrainTriangle t;
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    return t;
}

void Bounds(const TerrainTriangle& t, Vec3& lo, Vec3& hi) {
    lo = hi = t.v[0].position;
    for (int k = 1; k < 3; ++k) {
        const Vec3& p = t.v[k].position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

}  // namespace

TerrainVertex ModelTerrainCompiled::LerpTerrainVertex(float t, const TerrainVertex& a, const TerrainVertex& b) {
    TerrainVertex out;
    out.position = a.position + (b.position - a.position) * t;
    out.normal = Vec3Normalize(a.normal * (1.0f - t) + b.normal * t);
    out.tangent = Vec3Normalize(a.tangent * (1.0f - t) + b.tangent * t);
    out.u = a.u + (b.u - a.u) * t;
    out.v = a.v + (b.v - a.v) * t;
    const float weights[3] = {1.0f - t, t, 0.0f};
    const uint32_t colours[3] = {a.colour, b.colour, 0};
    out.colour = BlendColour(weights, colours, 2);
    return out;
}

bool ModelTerrainCompiled::TerrainVerticesEqual(const TerrainVertex& a, const TerrainVertex& b) {
    return std::fabs(a.position.x - b.position.x) <= 0.001f && std::fabs(a.position.y - b.position.y) <= 0.001f &&
           std::fabs(a.position.z - b.position.z) <= 0.001f;
}

bool ModelTerrainCompiled::IsDegenerateTerrainTriangle(const TerrainTriangle& t) {
    return TerrainVerticesEqual(t.v[0], t.v[1]) || TerrainVerticesEqual(t.v[1], t.v[2]) ||
           TerrainVerticesEqual(t.v[2], t.v[0]);
}

int ModelTerrainCompiled::ClipEdgeToBox(const TerrainVertex& a, const TerrainVertex& b, const AABoundingBox& box,
                                        TerrainVertex out[2]) {
    // The planes in this order: the maximum faces x, y, z, then the minimum faces.
    const Vec3& lo = box.GetMin();
    const Vec3& hi = box.GetMax();
    const float planes[6] = {hi.x, hi.y, hi.z, lo.x, lo.y, lo.z};
    float found[2] = {0.0f, 0.0f};
    int count = 0;
    for (int p = 0; p < 6 && count < 2; ++p) {
        const int k = p % 3;
        const float from = Axis(a.position, k), to = Axis(b.position, k);
        if (from == to) continue;  // parallel to the plane
        const float t = (planes[p] - from) / (to - from);
        if (!(t >= 0.0f && t <= 1.0f)) continue;
        // On the plane exactly: a point a rounding off it would count as outside the box.
        Vec3 point = a.position + (b.position - a.position) * t;
        (k == 0 ? point.x : (k == 1 ? point.y : point.z)) = planes[p];
        bool within = true;
        for (int other = 0; other < 3; ++other) {
            if (other == k) continue;
            const float c = Axis(point, other);
            within = within && Axis(lo, other) <= c && c <= Axis(hi, other);
        }
        if (!within) continue;
        found[count] = t;
        out[count] = LerpTerrainVertex(t, a, b);
        out[count].position = point;
        ++count;
    }
    if (count == 2 && found[1] < found[0]) std::swap(out[0], out[1]);
    return count;
}

void ModelTerrainCompiled::TriangulateClippedPolygon(std::vector<PolygonVertex> polygon, TerrainTriangleList& outside,
                                                     TerrainTriangleList& inside) {
    const int n = int(polygon.size());
    if (n < 3) return;
    std::vector<int> next(static_cast<size_t>(n)), prev(static_cast<size_t>(n));
    std::vector<bool> alive(static_cast<size_t>(n), true);
    for (int i = 0; i < n; ++i) {
        next[size_t(i)] = (i + 1) % n;
        prev[size_t(i)] = (i + n - 1) % n;
    }
    int left = n;
    int head = n - 1;  // the vertex added last
    auto emit = [&](int v, TerrainTriangleList& to) {
        const TerrainTriangle t =
            Triangle(polygon[size_t(v)].vertex, polygon[size_t(next[size_t(v)])].vertex,
                     polygon[size_t(prev[size_t(v)])].vertex);
        if (!IsDegenerateTerrainTriangle(t)) to.push_back(t);
    };
    auto remove = [&](int v) {
        next[size_t(prev[size_t(v)])] = next[size_t(v)];
        prev[size_t(next[size_t(v)])] = prev[size_t(v)];
        alive[size_t(v)] = false;
        --left;
        if (v == head) head = next[size_t(v)];
    };
    // The corners outside the box are cut off, pass after pass, while a pass cuts any.
    for (bool cut = true; cut && left > 2;) {
        cut = false;
        for (int v = 0; v < n && left > 2; ++v) {
            if (!alive[size_t(v)] || !polygon[size_t(v)].outside) continue;
            emit(v, outside);
            remove(v);
            cut = true;
        }
    }
    // What remains lies inside: a fan, each time cutting off the head.
    while (left > 2) {
        const int v = head;
        emit(v, inside);
        remove(v);
    }
}

bool ModelTerrainCompiled::SplitTriangleAtRayHit(TerrainTriangleList& list, const TerrainTriangle& t,
                                                 const Vec3& origin, const Vec3& direction) {
    float u = 0.0f, v = 0.0f, distance = 0.0f;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float p0[3] = {t.v[0].position.x, t.v[0].position.y, t.v[0].position.z};
    const float p1[3] = {t.v[1].position.x, t.v[1].position.y, t.v[1].position.z};
    const float p2[3] = {t.v[2].position.x, t.v[2].position.y, t.v[2].position.z};
    if (!mesh::IntersectTriangle(o, d, p0, p1, p2, u, v, distance)) return false;
    if (!(u > 0.001f && u < 0.999f && v > 0.001f && v < 0.999f)) return false;
    const float w[3] = {1.0f - u - v, u, v};
    TerrainVertex hit;
    hit.position = t.v[0].position * w[0] + t.v[1].position * w[1] + t.v[2].position * w[2];
    // Where the ray runs along an axis-aligned line (a box edge), the hit lies on it exactly.
    if (direction.x == 0.0f) hit.position.x = origin.x;
    if (direction.y == 0.0f) hit.position.y = origin.y;
    if (direction.z == 0.0f) hit.position.z = origin.z;
    hit.normal = Vec3Normalize(t.v[0].normal * w[0] + t.v[1].normal * w[1] + t.v[2].normal * w[2]);
    hit.tangent = Vec3Normalize(t.v[0].tangent * w[0] + t.v[1].tangent * w[1] + t.v[2].tangent * w[2]);
    hit.u = t.v[0].u * w[0] + t.v[1].u * w[1] + t.v[2].u * w[2];
    hit.v = t.v[0].v * w[0] + t.v[1].v * w[1] + t.v[2].v * w[2];
    const uint32_t colours[3] = {t.v[0].colour, t.v[1].colour, t.v[2].colour};
    hit.colour = BlendColour(w, colours, 3);
    for (int i = 0; i < 3; ++i) {
        const TerrainTriangle piece = Triangle(t.v[i], t.v[(i + 1) % 3], hit);
        if (!IsDegenerateTerrainTriangle(piece)) list.push_back(piece);
    }
    return true;
}

bool ModelTerrainCompiled::SplitTriangleByBoxEdges(const TerrainTriangle& t, const AABoundingBox& box,
                                                   TerrainTriangleList& list) {
    const Vec3& lo = box.GetMin();
    const Vec3& hi = box.GetMax();
    const Vec3 size = hi - lo;
    // The four edges along each axis, each from its corner on the minimum side.
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3 direction{axis == 0 ? size.x : 0.0f, axis == 1 ? size.y : 0.0f, axis == 2 ? size.z : 0.0f};
        for (int corner = 0; corner < 4; ++corner) {
            const bool first = (corner & 1) != 0, second = (corner & 2) != 0;
            Vec3 origin = lo;
            if (axis == 0) origin = {lo.x, first ? hi.y : lo.y, second ? hi.z : lo.z};
            if (axis == 1) origin = {first ? hi.x : lo.x, lo.y, second ? hi.z : lo.z};
            if (axis == 2) origin = {first ? hi.x : lo.x, second ? hi.y : lo.y, lo.z};
            if (SplitTriangleAtRayHit(list, t, origin, direction)) return true;
        }
    }
    return false;
}

void ModelTerrainCompiled::CutTriangles(TerrainTriangleList& from, TerrainTriangleList& to, const AABoundingBox& box) {
    const Vec3& lo = box.GetMin();
    const Vec3& hi = box.GetMax();
    TerrainTriangleList kept;
    kept.reserve(from.size());
    // Which triangle of the list as it came each piece was cut from, and how many pieces each
    // gave: the pieces go to the end of the list and are cut again in the same walk.
    const size_t sources = from.size();
    std::vector<uint32_t> source;
    std::vector<uint32_t> pieces(sources, 0);
    auto sourceOf = [&](size_t i) { return i < sources ? uint32_t(i) : source[i - sources]; };
    auto appended = [&](uint32_t origin, size_t before) {
        const size_t added = from.size() - before;
        source.insert(source.end(), added, origin);
        pieces[origin] += uint32_t(added);
    };
    for (size_t i = 0; i < from.size(); ++i) {
        const TerrainTriangle t = from[i];
        Vec3 tlo, thi;
        Bounds(t, tlo, thi);
        const bool overlaps = tlo.x < hi.x && lo.x < thi.x && tlo.y < hi.y && lo.y < thi.y && tlo.z < hi.z &&
                              lo.z < thi.z;
        if (!overlaps) {
            kept.push_back(t);
            continue;
        }
        bool in[3];
        for (int k = 0; k < 3; ++k) in[k] = Inside(t.v[k].position, box);
        if (in[0] && in[1] && in[2]) {
            to.push_back(t);
            continue;
        }
        const uint32_t origin = sourceOf(i);
        // A triangle cut into this many pieces already is left as it stands.
        if (pieces[origin] >= kMaxPiecesPerTriangle) {
            kept.push_back(t);
            continue;
        }
        const size_t before = from.size();
        if (SplitTriangleByBoxEdges(t, box, from)) {
            appended(origin, before);
            continue;
        }
        std::vector<PolygonVertex> polygon;
        bool anyPoint = false;
        for (int k = 0; k < 3; ++k) {
            polygon.push_back({t.v[k], !in[k]});
            TerrainVertex points[2];
            const int count = ClipEdgeToBox(t.v[k], t.v[(k + 1) % 3], box, points);
            for (int p = 0; p < count; ++p) polygon.push_back({points[p], false});
            anyPoint = anyPoint || count > 0;
        }
        if (!anyPoint) {
            kept.push_back(t);
            continue;
        }
        const size_t inside = to.size();
        TriangulateClippedPolygon(std::move(polygon), from, to);
        if (to.size() == inside) {
            // Nothing of it lies inside (it meets the box along a face or an edge): its pieces
            // would only tile it again, and be cut again the same way.
            from.resize(before);
            kept.push_back(t);
            continue;
        }
        pieces[origin] += uint32_t(to.size() - inside);
        appended(origin, before);
    }
    from = std::move(kept);
}
