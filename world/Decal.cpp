#include "world/Decal.h"

#include <cmath>
#include <cstring>

#include "core/Geometry.h"
#include "core/RandomR250.h"
#include "platform/math/Math.h"
#include "render/effects/ResourceDecal.h"
#include "world/CollisionCellStore.h"

namespace {

// A face the cells reported that turns towards the decal: its corners and unit normal.
struct CandidateTriangle {
    Vec3 corner[3];
    Vec3 normal;
};

// The builder's scratch: one decal builds at a time, on the main thread.
struct BuildState {
    std::vector<CandidateTriangle> candidates;
    Vec3 normal;
};
BuildState& State() {
    static BuildState state;
    return state;
}

// The prism test's tolerance: a point this close outside an edge still counts as inside.
constexpr float kPrismBias = 0.001f;
// A support corner closer to the hit than this gives no direction.
constexpr float kMinAxisLength = 1e-6f;

PlaneEquation KeepAtMost(const Vec3& axis, const Vec3& at, float limit) {
    // axis . (x - at) <= limit  <=>  -axis . x + axis . at + limit >= 0
    return {-axis.x, -axis.y, -axis.z, Vec3Dot(axis, at) + limit};
}
PlaneEquation KeepAtLeast(const Vec3& axis, const Vec3& at, float limit) {
    // axis . (x - at) >= -limit  <=>  axis . x - axis . at + limit >= 0
    return {axis.x, axis.y, axis.z, limit - Vec3Dot(axis, at)};
}
float Side(const PlaneEquation& plane, const Vec3& p) {
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}
DecalVertex Crossing(const DecalVertex& from, const DecalVertex& to, float t) {
    DecalVertex v{};
    v.position = Vec3Lerp(from.position, to.position, t);
    v.normal = Vec3Lerp(from.normal, to.normal, t);
    return v;
}

}  // namespace

Decal::~Decal() { RemoveFromScene(); }

bool Decal::SetGeometry(std::vector<DecalVertex> vertices, std::vector<Triangle> triangles) {
    for (const Triangle& t : triangles)
        for (uint16_t index : t)
            if (index >= vertices.size()) {
                m_Vertices.clear();
                m_Triangles.clear();
                return false;
            }
    m_Vertices = std::move(vertices);
    m_Triangles = std::move(triangles);
    return true;
}

ResourceDecal* Decal::Build(ResourceDecal* resource, const Vec3& position, const Vec3& normal,
                            float size, float depth) {
    m_Vertices.clear();
    m_Triangles.clear();
    m_Resource = resource;
    m_Position = position;
    m_Normal = normal;
    m_Size = size;
    CollisionCellStore* store = CollisionCellStore::GetCurrent();
    // A box of no size would divide the texture window by zero.
    if (!resource || !(size > 0.0f) || !store) return nullptr;

    BuildState& state = State();
    state.candidates.clear();
    state.normal = normal;
    DecalTriangleSink* previous = GetCurrentDecalSink();
    SetCurrentDecalSink(this);
    store->CollectDecalTriangles(position, size);
    SetCurrentDecalSink(previous);

    // The support: the last face whose prism holds the hit; the axes lean between all faces.
    Vec3 normalSum{0, 0, 0};
    const CandidateTriangle* support = nullptr;
    for (const CandidateTriangle& c : state.candidates) {
        normalSum += c.normal;
        if (PointInTriangleAlongDirection(position, c.corner[0], c.corner[1], c.corner[2], c.normal,
                                          kPrismBias))
            support = &c;
    }
    if (!support) return nullptr;

    const Vec3 n = Vec3Normalize(normalSum);
    // The side axis points at a random corner of the support; a corner on the hit itself gives
    // no direction, so the next one is taken.
    const uint32_t first = RandomR250() % 3u;
    Vec3 t{0, 0, 0};
    for (uint32_t k = 0; k < 3; ++k) {
        const Vec3 towards = support->corner[(first + k) % 3] - position;
        if (Vec3Length(towards) > kMinAxisLength) {
            t = Vec3Normalize(towards);
            break;
        }
    }
    if (Vec3Length(t) == 0.0f) return nullptr;
    const Vec3 b = Vec3Cross(normal, t);

    const float across = size * depth;
    const PlaneEquation planes[6] = {
        KeepAtLeast(t, position, size),   KeepAtMost(t, position, size),
        KeepAtLeast(b, position, size),   KeepAtMost(b, position, size),
        KeepAtLeast(normal, position, across), KeepAtMost(normal, position, across),
    };

    // Each clip adds at most one corner: 3 + 6 = 9.
    DecalVertex polygon[2][kMaxPolygon + 1];
    for (const CandidateTriangle& c : state.candidates) {
        if (!(Vec3Dot(c.normal, normal) > kFacingLimit)) continue;
        int count = 3;
        for (int i = 0; i < 3; ++i) polygon[0][i] = DecalVertex{c.corner[i], c.normal, {0, 0}};
        int in = 0;
        for (const PlaneEquation& plane : planes) {
            count = ClipPolygonToPlane(plane, polygon[in], count, polygon[1 - in]);
            in = 1 - in;
            if (count == 0) break;
        }
        // Fewer than three corners left (a face that only touches the box) make no triangle.
        if (count < 3) continue;
        if (!AddPolygon(polygon[in], count)) break;
    }

    // Texture coordinates: the box's sides along the side and up axes meet the window's edges.
    const Vec3 v = Vec3Cross(n, t);
    const float uScale = resource->m_HalfWidthU / size;
    const float vScale = resource->m_HalfHeightV / size;
    for (DecalVertex& vertex : m_Vertices) {
        const Vec3 d = vertex.position - position;
        vertex.texCoord.x = Vec3Dot(d, t) * uScale + resource->m_CentreU;
        vertex.texCoord.y = Vec3Dot(d, v) * vScale + resource->m_CentreV;
    }
    return resource;
}

void Decal::AddCandidateTriangles(const uint32_t* triangles, uint32_t count, const ckit::Mesh& mesh,
                                  const Matrix44*) {
    BuildState& state = State();
    if (!triangles || !mesh.triangles || !mesh.vertices) return;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t face = triangles[i];
        if (face >= mesh.triangleCount) continue;
        CandidateTriangle c;
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const uint32_t index = mesh.triangles[face * 3 + uint32_t(k)];
            if (index >= mesh.vertexCount) inside = false;
            else c.corner[k] = mesh.Vertex(index);
        }
        if (!inside) continue;
        // A degenerate face normalises to zero and so never faces the decal.
        c.normal = Vec3Normalize(Vec3Cross(c.corner[2] - c.corner[1], c.corner[0] - c.corner[1]));
        if (Vec3Dot(c.normal, state.normal) > kFacingLimit) state.candidates.push_back(c);
    }
}

int Decal::ClipPolygonToPlane(const PlaneEquation& plane, const DecalVertex* polygon, int count,
                              DecalVertex* out) {
    if (count <= 0) return 0;
    bool anyInside = false;
    for (int i = 0; i < count; ++i)
        if (!(Side(plane, polygon[i].position) < 0.0f)) anyInside = true;
    if (!anyInside) return 0;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const int j = i == 0 ? count - 1 : i - 1;
        const float si = Side(plane, polygon[i].position);
        const float sj = Side(plane, polygon[j].position);
        const bool iOut = si < 0.0f, jOut = sj < 0.0f;
        if (iOut && !jOut) {
            out[written++] = Crossing(polygon[j], polygon[i], sj / (sj - si));
        } else if (!iOut && jOut) {
            out[written++] = Crossing(polygon[i], polygon[j], si / (si - sj));
            out[written++] = polygon[i];
        } else if (!iOut) {
            out[written++] = polygon[i];
        }
    }
    return written;
}

bool Decal::AddPolygon(const DecalVertex* polygon, int count) {
    const int32_t vertices = GetVertexCount(), triangles = GetTriangleCount();
    if (count < 0 || vertices + count >= kCapacity || triangles + count - 2 >= kCapacity) return false;
    const auto base = static_cast<uint16_t>(vertices);
    for (int i = 2; i < count; ++i)
        m_Triangles.push_back({base, static_cast<uint16_t>(base + i - 1), static_cast<uint16_t>(base + i)});
    m_Vertices.insert(m_Vertices.end(), polygon, polygon + count);
    return true;
}

void Decal::AddToScene(DecalRenderer& renderer) {
    RemoveFromScene();
    m_Renderer = &renderer;
    m_ScenePosition = renderer.AddDecal(this);
}

void Decal::RemoveFromScene() {
    if (!m_Renderer) return;
    m_Renderer->RemoveDecal(m_ScenePosition);
    m_Renderer = nullptr;
}

Abstract* Decal::GetDecalResource() const { return m_Resource; }

void Decal::WriteGeometry(void* vertices, uint16_t* indices, uint16_t baseVertex) const {
    if (!m_Vertices.empty()) std::memcpy(vertices, m_Vertices.data(), m_Vertices.size() * sizeof(DecalVertex));
    for (const Triangle& t : m_Triangles)
        for (uint16_t index : t) *indices++ = static_cast<uint16_t>(index + baseVertex);
}
