#include "models/ModelTerrain.h"

#include <algorithm>

#include "core/Builder.h"

PQ_REGISTER_BUILDER(ModelTerrain);

ModelTerrain::ModelTerrain() = default;

ModelTerrain::~ModelTerrain() = default;

uint32_t ModelTerrain::GetCollisionTriangleCount() const {
    return uint32_t(m_Triangles.size() / 3);
}

uint32_t ModelTerrain::GetCollisionVertexCount() const {
    return uint32_t(m_Vertices.size() / 3);
}

void ModelTerrain::FillCollisionData(uint32_t* triangles, float* vertices,
                                     const ResourceMaterial** materials,
                                     uint32_t vertexBase) const {
    const size_t triangleCount = GetCollisionTriangleCount();
    for (size_t i = 0; i < triangleCount * 3; ++i) triangles[i] = m_Triangles[i] + vertexBase;
    std::copy(m_Vertices.begin(), m_Vertices.begin() + GetCollisionVertexCount() * 3, vertices);
    std::fill(materials, materials + triangleCount, nullptr);
}

void ModelTerrain::RebuildCollisionCell(bool) {
    ++m_CollisionRebuilds;
}

void ModelTerrain::SetCollisionMesh(std::vector<float> vertices, std::vector<uint32_t> triangles) {
    // Only whole vertices and triangles, and no index past the last vertex: the arrays they
    // go into are sized from these counts.
    vertices.resize(vertices.size() / 3 * 3);
    triangles.resize(triangles.size() / 3 * 3);
    const uint32_t vertexCount = uint32_t(vertices.size() / 3);
    for (uint32_t& index : triangles)
        if (index >= vertexCount) index = 0;
    if (vertexCount == 0) triangles.clear();
    m_Vertices = std::move(vertices);
    m_Triangles = std::move(triangles);
}
