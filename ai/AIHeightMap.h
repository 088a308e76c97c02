// AIHeightMap: a box placed over terrain so that some collision queries (particles, missiles)
// are answered from a precomputed grid of heights instead of from the terrain's geometry. At
// level start the map casts one vertical ray per grid node against the terrain and keeps the
// hit height and normal of each; afterwards it answers, by bilinear interpolation, how high the
// ground is at a point, with which normal and material. The world query manager lists every map
// and asks those whose collision-type flags match a query.
//
// Properties: the box ("Min_X" ... "Max_Z"), "NodeSize", the group "CollisionType_Flags" (one
// bool per collision type) and "Material".
//
// A node size of 0 or less, or a box narrower than half a node, gives no grid: every sample is
// false. A grid never holds more than kMaxNodes nodes; a finer one is refused the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "world/MaterialAccess.h"
#include "world/WorldObject.h"
#include "world/WorldQueryManager.h"

class AIHeightMap : public WorldObject, public HeightMapEntry {
    PQ_DECLARE_CLASS(AIHeightMap)
public:
    static constexpr int64_t kMaxNodes = 1048576;
    static constexpr float kNoHeight = -999.0f;
    static constexpr uint32_t kAllCollisionTypes = 511;

    struct Node {
        float height = kNoHeight;
        Vec3 normal{0, 1, 0};
        bool valid = false;
    };

    // Box (-10, -10, -10) to (10, 10, 10), node size 4, every collision type; enters the front
    // of the world query manager's list.
    AIHeightMap();
    ~AIHeightMap() override;  // leaves the list

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    void UpdateBounds() override {}
    // Builds the grid from the terrain, once per level.
    void StartInPlay() override;

    // The box centre; moving the map keeps the box's size and does not rebuild the grid.
    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& position) override;

    // ---- HeightMapEntry
    uint32_t GetCollisionTypeFlags() const override { return m_CollisionTypes; }
    const AABoundingBox& GetBox() const override { return GetWorldBox(); }
    bool SampleHeight(float x, float z, float& height, Vec3& normal,
                      const ResourceMaterial*& material) const override;
    // The height alone.
    bool SampleHeight(float x, float z, float& height) const;

    void SetBox(const Vec3& minimum, const Vec3& maximum);
    void SetNodeSize(float size) { m_NodeSize = size; }
    void SetCollisionTypeFlags(uint32_t flags) { m_CollisionTypes = flags; }
    // Casts the rays again over the box as it stands.
    void BuildGrid();

    float GetNodeSize() const { return m_NodeSize; }
    float GetStepX() const { return m_StepX; }
    float GetStepZ() const { return m_StepZ; }
    int32_t GetNodeCountX() const { return m_CountX; }
    int32_t GetNodeCountZ() const { return m_CountZ; }
    int32_t GetNodeTotal() const { return m_NodeTotal; }
    const Node& GetNode(int32_t i, int32_t j) const;
    const ResourceMaterial* GetMaterial() const { return m_Material.Get(); }

private:
    WorldQueryManager::Position<HeightMapEntry> m_Entry;
    float m_NodeSize = 4.0f;
    float m_StepX = 4.0f;
    float m_StepZ = 4.0f;
    int32_t m_CountX = 0;
    int32_t m_CountZ = 0;
    int32_t m_NodeTotal = 0;
    std::vector<Node> m_Nodes;
    uint32_t m_CollisionTypes = kAllCollisionTypes;
    MaterialRef m_Material;
};
