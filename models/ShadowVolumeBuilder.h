// ShadowVolumeBuilder: turns the triangles of one drawable part into stencil shadow-volume
// geometry. Every triangle becomes a face whose corners carry the face's normal; where two faces
// meet along an edge with different normals, zero-area triangles along the edge keep the surface
// closed when the shadow programs move the faces apart. A part whose surface is open is closed by
// a back-facing copy of its whole surface with zero normals, stitched to the open edges.
//
// The meshes it hands out are system-memory meshes of 16-bit triangle lists in the output
// layout. This form builds a mesh of at most 65,535 vertices and indices; a larger volume is not
// built (the part then casts no stencil shadow).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/math/MathTypes.h"
#include "render/models/RenModelServices.h"

class ShadowVolumeBuilder : public RenShadowVolumeBuilder {
public:
    static constexpr uint32_t kMaxVertices = 65535;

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
    // Builds the volume of the set into a finished mesh; nothing when edges stay open or the
    // volume is too large.
    void BuildVolume(const TriangleSet& set);

    size_t GetFinishedCount() const { return m_Finished.size(); }
    // The last build's output before it became a mesh (for checks).
    const std::vector<OutputVertex>& GetLastVertices() const { return m_LastVertices; }
    const std::vector<uint32_t>& GetLastIndices() const { return m_LastIndices; }

private:
    struct Finished {
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
    };
    const gfx::VertexElement* m_OutputLayout;
    std::vector<Finished> m_Finished;
    std::vector<OutputVertex> m_LastVertices;
    std::vector<uint32_t> m_LastIndices;
};
