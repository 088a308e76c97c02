// CollisionPolygonData: the collision form of one model resource, so that a moving, skinned
// model collides with its real triangles bone by bone. One PQColCell per bone matrix of the
// render model holds, in the bone's own frame, the triangles that bone moves, split into a
// grid. Generated once from the render mesh the first time a moving-polygon shape asks the
// model resource for it, kept by the resource and shared by every object showing the model.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/MathTypes.h"

class PQColCell;
class RenModel;
class RenShader;
class ResourceMaterial;

// One component of a render mesh as the generation reads it: a range of 16-bit indices into
// a vertex array whose positions fill the first 12 bytes of each vertex.
struct CollisionMeshComponent {
    uint32_t shaderKind = 1;  // kinds 0, 2 and 3 carry no collision geometry
    uint32_t primitiveType = 4;
    uint32_t primitiveCount = 0;
    uint32_t firstBone = 0;
    uint32_t baseVertex = 0;
    const uint16_t* indices = nullptr;  // 3 x primitiveCount of them
    const uint8_t* vertices = nullptr;
    uint32_t vertexCount = 0;
    uint32_t stride = 0;
    const ResourceMaterial* material = nullptr;
};

// Everything the generation reads, in plain memory: the bone boxes (one cell each) and the
// ordered components, with the offset of the blend-index bytes in a vertex (-1: not skinned).
struct CollisionMeshSource {
    std::vector<std::pair<Vec3, Vec3>> boneBoxes;
    int32_t blendOffset = -1;
    std::vector<CollisionMeshComponent> components;
};

class CollisionPolygonData {
public:
    using MaterialLookup = std::function<const ResourceMaterial*(const RenShader*)>;

    CollisionPolygonData();
    ~CollisionPolygonData();
    CollisionPolygonData(const CollisionPolygonData&) = delete;
    CollisionPolygonData& operator=(const CollisionPolygonData&) = delete;

    // From a render model: its bone boxes, its mesh locked for reading and its drawn
    // components in order, each component's material from the lookup. Without a model the
    // data stays empty.
    void GenerateCollisionData(const RenModel* model, const MaterialLookup& materials);
    // The generation proper: one cell per bone box; each triangle goes to the cells of its
    // vertices' bones (the component's first bone plus the vertex's first blend-index byte),
    // once per distinct neighbouring bone. A bone outside the cells, or an index outside the
    // vertices, drops the triangle. A component that is not a triangle list ends the
    // generation: the cells keep what they hold and get no grid.
    void Generate(const CollisionMeshSource& source);

    // The cell of a bone; null outside the list.
    PQColCell* GetCell(uint32_t bone) const;
    size_t GetCellCount() const { return m_Cells.size(); }
    // Triangles dropped because their data named a missing bone or vertex.
    uint32_t GetDroppedCount() const { return m_Dropped; }

    // The blend-index offset of the skinned vertex layout.
    static int32_t SkinnedBlendOffset();

private:
    std::vector<std::unique_ptr<PQColCell>> m_Cells;
    uint32_t m_Dropped = 0;
};
