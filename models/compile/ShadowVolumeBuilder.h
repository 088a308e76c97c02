// ShadowVolumeBuilder: turns the triangles of one drawable part into stencil shadow-volume
// geometry. Every triangle becomes a face whose corners carry the face's normal; where two faces
// meet along an edge with different normals, zero-area triangles along the edge keep the surface
// closed when the shadow programs move the faces apart. A part whose surface is open is closed by
// a back-facing copy of its whole surface with zero normals, stitched to the open edges.
//
// The meshes it hands out are system-memory meshes of 16-bit triangle lists in the output
// layout, welded and ordered for the vertex cache; a volume too large for 16-bit indices comes
// out as several meshes of at most 65,534 vertices each.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/math/MathTypes.h"
#include "render/models/RenModelServices.h"

namespace mesh {
class Mesh;
}

class ShadowVolumeBuilder : public RenShadowVolumeBuilder {
public:
    // Vertices of one finished piece when a volume needs splitting.
    static constexpr uint32_t kMaxPieceVertices = 65534;

    struct ShadowVertex {
        Vec3 position{0, 0, 0};
        uint32_t blendIndices = 0;
        Vec3 weights{0, 0, 0};
        bool operator<(const ShadowVertex& o) const;
        bool operator==(const ShadowVertex& o) const { return !(*this < o) && !(o < *this); }
    };
    struct ShadowTriangle {
        ShadowVertex v[3];
        Vec3 normal{0, 0, 0};
        // Rotated so that the smallest corner comes first, the winding kept.
        ShadowTriangle(const ShadowVertex& a, const ShadowVertex& b, const ShadowVertex& c, const Vec3& n);
        bool operator<(const ShadowTriangle& o) const;
    };
    using TriangleSet = std::set<ShadowTriangle>;
    struct OutputVertex {
        Vec3 position;
        Vec3 weights;
        uint32_t blendIndices;
        Vec3 normal;
    };

    // The output layout must outlive the builder.
    explicit ShadowVolumeBuilder(const gfx::VertexElement* outputLayout);
    ~ShadowVolumeBuilder() override;

    void AddMesh(const RenModelComponent& part, const gfx::VertexElement* sourceLayout) override;
    void CreateMeshes(std::vector<RenMesh*>& out) override;

    // The triangles of `triangleCount` x 3 16-bit indices (relative to `vertices`) into the set,
    // each corner read as the layout says: position first, then blend data when it has them.
    static void AddTriangles(TriangleSet& set, const gfx::VertexElement* sourceLayout, const uint8_t* vertices,
                             uint32_t vertexCount, const uint16_t* indices, uint32_t triangleCount);
    // Builds the volume of the set into finished meshes; nothing when edges stay open or the
    // mesh cannot be made.
    void BuildVolume(const TriangleSet& set);
    // Welds equal vertices and orders the mesh for the vertex cache; a failed optimisation keeps
    // the welded mesh.
    static void WeldAndOptimize(std::unique_ptr<mesh::Mesh>& m);
    // The finished mesh `i` (for checks); null past the end.
    const mesh::Mesh* GetFinished(size_t i) const { return i < m_Finished.size() ? m_Finished[i].get() : nullptr; }

    size_t GetFinishedCount() const { return m_Finished.size(); }
    // The last build's output before it became a mesh (for checks).
    const std::vector<OutputVertex>& GetLastVertices() const { return m_LastVertices; }
    const std::vector<uint32_t>& GetLastIndices() const { return m_LastIndices; }

private:
    const gfx::VertexElement* m_OutputLayout;
    std::vector<std::unique_ptr<mesh::Mesh>> m_Finished;
    std::vector<OutputVertex> m_LastVertices;
    std::vector<uint32_t> m_LastIndices;
};
