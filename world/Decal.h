// Decal: one decal's geometry as the world cuts it from the surfaces it lies on (a scorch, a
// bullet hole): its decal resource, 32-byte vertices (position, normal, texture coordinate) and
// triangles of three 16-bit vertex indices. A decal in a zone adds itself to the end of its
// render scene's decal list and keeps its position there to leave by; the decal renderer copies
// its geometry into the shared buffers with WriteGeometry.
//
// Build cuts the geometry: the terrain cells hand it the faces a sphere round the hit touches
// (the decal is their current triangle sink while it builds), the faces turned towards the
// decal's normal are clipped to a box round the hit, and the pieces get texture coordinates
// from the resource's window. Builds use one set of scratch state: main thread, one at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/MathTypes.h"
#include "render/scene/DecalRenderer.h"
#include "world/PQColCell.h"

class ResourceDecal;

struct DecalVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 texCoord;
};
static_assert(sizeof(DecalVertex) == DecalRenderer::kVertexSize);

class Decal : public DecalGeometry, public DecalTriangleSink {
public:
    using Triangle = std::array<uint16_t, 3>;

    // Storage of one decal: fewer than 64 vertices and 64 triangles are ever cut.
    static constexpr int32_t kCapacity = 64;
    // A face takes part when its unit normal and the decal's normal give more than this.
    static constexpr float kFacingLimit = 0.25f;
    // A triangle clipped by the six planes of the box has at most nine corners.
    static constexpr int kMaxPolygon = 9;

    explicit Decal(ResourceDecal* resource = nullptr) : m_Resource(resource) {}
    // Leaves its scene's list.
    ~Decal() override;
    Decal(const Decal&) = delete;
    Decal& operator=(const Decal&) = delete;

    void SetResource(ResourceDecal* resource) { m_Resource = resource; }
    ResourceDecal* GetResource() const { return m_Resource; }
    // Takes the cut geometry. Refused (the decal keeps none) when a triangle names a vertex that
    // is not there; a decal of 64 or more vertices or triangles is kept but never drawn.
    bool SetGeometry(std::vector<DecalVertex> vertices, std::vector<Triangle> triangles);

    // Cuts the decal of the resource at `position` (the hit), facing `normal` (not normalised
    // here), `size` half the box's edge along the surface and `depth` times that across it,
    // from the faces of the current session's terrain cells. The resource, or none when no face
    // under the point supports it: then the decal has no geometry. A size of 0 or less, a
    // missing resource or no cell store cut nothing either.
    ResourceDecal* Build(ResourceDecal* resource, const Vec3& position, const Vec3& normal,
                         float size, float depth);

    // Appends a convex polygon of k corners as a fan of k - 2 triangles. Refused, nothing
    // appended, when the vertices or the triangles would reach 64.
    bool AddPolygon(const DecalVertex* polygon, int count);

    // A plane keeps the points x with a x.x + b x.y + c x.z + d not below 0: the corners kept
    // and the crossing points (position and normal interpolated) in order into `out`, which
    // must hold count + 1 entries. The number written; 0 when every corner lies outside.
    static int ClipPolygonToPlane(const PlaneEquation& plane, const DecalVertex* polygon,
                                  int count, DecalVertex* out);

    // ---- DecalTriangleSink: the faces a cell's sphere touched, while this decal builds.
    void AddCandidateTriangles(const uint32_t* triangles, uint32_t count, const ckit::Mesh& mesh,
                               const Matrix44* matrix) override;

    // Into the scene's list at the end (leaving the list it was in first).
    void AddToScene(DecalRenderer& renderer);
    void RemoveFromScene();
    bool IsInScene() const { return m_Renderer != nullptr; }
    DecalRenderer* GetRenderer() const { return m_Renderer; }

    const Vec3& GetPosition() const { return m_Position; }
    const Vec3& GetNormal() const { return m_Normal; }
    float GetSize() const { return m_Size; }
    const std::vector<DecalVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<Triangle>& GetTriangles() const { return m_Triangles; }

    // ---- DecalGeometry
    Abstract* GetDecalResource() const override;
    int32_t GetVertexCount() const override { return static_cast<int32_t>(m_Vertices.size()); }
    int32_t GetTriangleCount() const override { return static_cast<int32_t>(m_Triangles.size()); }
    void WriteGeometry(void* vertices, uint16_t* indices, uint16_t baseVertex) const override;
    // The same copy under the name the world's callers know.
    void CopyGeometry(void* vertices, uint16_t* indices, uint16_t baseVertex) const {
        WriteGeometry(vertices, indices, baseVertex);
    }

private:
    ResourceDecal* m_Resource = nullptr;
    Vec3 m_Position;
    Vec3 m_Normal;
    float m_Size = 0.0f;
    std::vector<DecalVertex> m_Vertices;
    std::vector<Triangle> m_Triangles;
    DecalRenderer* m_Renderer = nullptr;
    DecalRenderer::Position m_ScenePosition{};
};
