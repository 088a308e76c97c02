// The collision data of the whole level's terrain, as the session gathers it from every
// terrain object: vertices (three floats each), triangles (three vertex indices each) and one
// material per triangle. The collision layer makes a collision cell of it.
#pragma once

#include <cstdint>
#include <vector>

class ResourceMaterial;

struct TerrainCollisionData {
    // Above these the arrays are not made (the cell is left empty) rather than overflow.
    static constexpr uint64_t kMaxVertices = 1u << 28;
    static constexpr uint64_t kMaxTriangles = 1u << 28;

    std::vector<float> vertices;
    std::vector<uint32_t> triangles;
    std::vector<const ResourceMaterial*> materials;

    uint32_t GetVertexCount() const { return uint32_t(vertices.size() / 3); }
    uint32_t GetTriangleCount() const { return uint32_t(triangles.size() / 3); }
};
