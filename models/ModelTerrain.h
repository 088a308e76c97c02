// ModelTerrain: a placed piece of level terrain, a world model placed by the 16 numbers of its
// "WorldMatrix" and collided with as one polygon shape (flags 79: terrain, bullet, object, AI
// walk and sight; never player). It hands the world-space triangles of its render model to
// collision cells: its own, or one shared by all terrain of the level.
#pragma once

#include <cstdint>
#include <vector>

#include "models/WorldObjectModel.h"

class Decl;
class RenModel;
class RenModelComponent;
class RenShader;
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

    // ---- Collision ---------------------------------------------------------------------------
    // Where AppendCollisionMesh writes: the vertex base (the vertices of the objects before this
    // one) and the next free entries of the shared arrays, each advanced past what is written.
    struct CollisionCursor {
        uint32_t vertexBase = 0;
        uint32_t* triangles = nullptr;                // three vertex indices each
        float* vertices = nullptr;                    // three floats each
        const ResourceMaterial** materials = nullptr;  // one per triangle
    };
    // The vertices and triangles the render model's mesh holds (its vertex bytes by its stride,
    // its index bytes by 6); 0 and 0 for a model that is not rigid, or none.
    void GetCollisionSizes(uint32_t& vertexCount, uint32_t& triangleCount) const;
    // Refills the cell of the polygon shape (its old arrays freed first) with the mesh in world
    // coordinates: each part's indices counted from the part's first vertex, each triangle with
    // the material of its part's shader when asked, else none. Raw-geometry, shadow-volume and
    // caster parts give no material.
    void BuildCollisionCell(bool withMaterials);
    // The same triangles into arrays shared by several objects (GetCollisionSizes says how many
    // entries it takes), indices raised by the cursor's vertex base, always with materials.
    void AppendCollisionMesh(CollisionCursor& cursor) const;
    unsigned GetCollisionBuildCount() const { return m_CollisionBuilds; }

    // The mesh of a render model as the terrain reads it: the kept source mesh and its parts when
    // the model has them, else the drawn ones; each part's first vertex and first index counted
    // from the mesh's own start (a drawn mesh may sit inside a shared buffer).
    struct MeshView {
        struct Part {
            RenShader* shader = nullptr;
            const RenModelComponent* component = nullptr;
            uint32_t firstVertex = 0;
            uint32_t firstIndex = 0;
            uint32_t triangleCount = 0;
        };
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        uint32_t stride = 0;
        uint32_t vertexCount = 0;
        std::vector<Part> parts;  // the parts over this mesh, in the model's order
    };
    // False (the view empty) for no model or one that is not rigid, or a mesh without buffers.
    static bool ReadMesh(const RenModel* model, MeshView& out);

protected:
    // The world-space mesh of the render model: vertices, triangles of absolute indices, and
    // (when asked) each triangle's material.
    bool CollisionMesh(std::vector<float>& vertices, std::vector<uint32_t>& triangles,
                       std::vector<const ResourceMaterial*>* materials) const;

private:
    // What ReadVariables does with the model's name and the matrix's elements it found in the
    // set (each only when the set has it; an element only where named says so).
    void ReadTerrain(const std::string* reference, const float (*matrix)[4],
                     const bool (*named)[4]);
    // Reads a terrain's declaration without the set, when the load frees its sets.
    friend void ReadTerrainDeclaration(Abstract& object, const Decl& declaration);

    unsigned m_CollisionBuilds = 0;
};
