// ModelTerrain: a placed piece of level terrain, a world model placed by the 16 numbers of its
// "WorldMatrix" and collided with as one polygon shape (flags 79: terrain, bullet, object, AI
// walk and sight; never player). It hands its world-space triangles to collision cells: its own,
// or one shared by all terrain of the level. Until the render model's buffers are read back for
// it, its triangles are given by SetCollisionMesh.
#pragma once

#include <cstdint>
#include <vector>

#include "models/WorldObjectModel.h"

class Decl;
class ResourceMaterial;

class ModelTerrain : public WorldObjectModel {
    PQ_DECLARE_CLASS(ModelTerrain)
public:
    // TERRAIN | BULLET | OBJECT | AIWALK | SIGHT.
    static constexpr uint32_t kTerrainFlags = 79;

    // Storage class 0, one polygon shape, the generic bullet and ricochet impact sounds.
    ModelTerrain();
    ~ModelTerrain() override;

    // "ResourceRef" again (after the inherited properties), then "WorldMatrix".
    void DeclareVariables() override;
    // The world model's properties, then the model box (shrunk by 0.001) and the matrix, which
    // wins over position and angles.
    void ReadVariables() override;
    void WriteVariables() override;
    // Final: a type test for terrain may ask this first (it is far cheaper than the cast).
    bool IsTerrainModel() const final { return true; }
    // Terrain keeps its single polygon shape.
    void BuildCollidables() override {}
    // A hit on terrain shows no material effects.
    void ApplyDamage(DamageInfo&) override {}
    // A plain world model in place of this terrain.
    bool ConvertToModel();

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
    // What ReadVariables does with the model's name and the matrix's elements it found in the
    // set (each only when the set has it; an element only where named says so).
    void ReadTerrain(const std::string* reference, const float (*matrix)[4],
                     const bool (*named)[4]);
    // Reads a terrain's declaration without the set, when the load frees its sets.
    friend void ReadTerrainDeclaration(Abstract& object, const Decl& declaration);

    std::vector<float> m_Vertices;
    std::vector<uint32_t> m_Triangles;
    unsigned m_CollisionRebuilds = 0;
};
