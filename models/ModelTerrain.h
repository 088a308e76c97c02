// ModelTerrain: the terrain model object placed in a level. This first slice keeps what the
// session's terrain passes ask of it: its collision triangles and vertices in world
// coordinates, which it fills into arrays shared by every terrain object, and the rebuilding of
// its collision cell from its render model.
#pragma once

#include <cstdint>
#include <vector>

#include "world/WorldObject.h"

class ResourceMaterial;

class ModelTerrain : public WorldObject {
    PQ_DECLARE_CLASS(ModelTerrain)
public:
    ModelTerrain();
    ~ModelTerrain() override;

    virtual uint32_t GetCollisionTriangleCount() const;
    virtual uint32_t GetCollisionVertexCount() const;
    // Writes its triangles (three vertex indices each, offset by the vertex base), its vertices
    // (three floats each) and one material per triangle at its place in the shared arrays: the
    // arrays start at its first triangle and first vertex.
    virtual void FillCollisionData(uint32_t* triangles, float* vertices,
                                   const ResourceMaterial** materials, uint32_t vertexBase) const;
    // Rebuilds its polygon collision cell from its render model; compiled tells that the object
    // is compiled terrain.
    virtual void RebuildCollisionCell(bool compiled);
    unsigned GetCollisionRebuildCount() const { return m_CollisionRebuilds; }

    // The geometry, in world coordinates, until the render model provides it.
    void SetCollisionMesh(std::vector<float> vertices, std::vector<uint32_t> triangles);

private:
    std::vector<float> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    unsigned m_CollisionRebuilds = 0;
};
