// Rocket-target zones: points fixed to bones of a creature's animated model, each with a radius,
// that a rocket's flight segment can hit. A ResourceObjectRocketTargetInfo lists
// ResourceObjectRocketTargetNode resources, each naming a bone, an offset in the bone's space, a
// hit radius and how far short of the zone the line of sight ends. A creature resolves the bone
// names against its model when it is set up; during play it asks its info which zone a segment
// hits (with a clear line of sight) and where a zone lies in the world.
//
// Both kinds live in the package "Global_AIRocketTargetInfo"; reading an info renames its nodes
// after it and moves them into its own package. The creature passes itself as the world model
// whose render instance gives the current level of detail and the bone matrices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/MathTypes.h"
#include "resources/ResourceObject.h"

class CollisionQuery;
class ResourceObjectModel;
class WorldObjectModel;

class ResourceObjectRocketTargetNode : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectRocketTargetNode)
public:
    static constexpr const char* kPackage = "Global_AIRocketTargetInfo";
    static constexpr const char* kUnsetBoneName = "INSERT_BONE_NAME";

    ResourceObjectRocketTargetNode();

    // "BoneName" (text, empty), "NodePos" (vector), "NodeSize", "TestSize" (floats, 1).
    void DeclareVariables() override;
    void ReadVariables() override;
    // "BoneName" keeps the text it was read from.
    void WriteVariables() override;
    // Nothing to load: usable once its properties are read.
    void Load() override { m_bLoaded = true; }
    void Unload() override {}

    // One component index per level of detail of the model (the render model's alone when it
    // has no detail list); a bone the model does not know is component 0.
    void ResolveBones(const ResourceObjectModel& model);
    // The zone's point on the entity: NodePos carried by the matrix of the resolved bone at the
    // entity's level of detail (the last resolved level past them; the first matrix for a bone
    // the instance has no matrix for, or before any bone was resolved). Kept as the world
    // position.
    Vec3 GetNodePosition(const WorldObjectModel& entity);
    // False before any bone was resolved. Otherwise whether the query's segment passes strictly within NodeSize of the zone's point, strictly
    // between its ends, with nothing of the world on the sight line from the segment's start to
    // TestSize short of the point. A hit moves the query's end to the segment's point nearest
    // the zone.
    bool TestRocket(CollisionQuery& query, const WorldObjectModel& entity);

    const std::string& GetBoneName() const { return m_BoneName; }
    const Vec3& GetNodePos() const { return m_NodePos; }
    float GetNodeSize() const { return m_NodeSize; }
    float GetTestSize() const { return m_TestSize; }
    const std::vector<int32_t>& GetBoneIndices() const { return m_BoneIndices; }
    const Vec3& GetWorldPosition() const { return m_WorldPosition; }

private:
    std::string m_BoneName = kUnsetBoneName;
    Vec3 m_NodePos{0, 0, 0};
    float m_NodeSize = 1.0f;
    float m_TestSize = 1.0f;
    std::vector<int32_t> m_BoneIndices;
    Vec3 m_WorldPosition{0, 0, 0};
};

class ResourceObjectRocketTargetInfo : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectRocketTargetInfo)
public:
    // The name creatures give their infos: this prefix and the creature's name.
    static constexpr const char* kNamePrefix = "RocketTargetInfo_";

    ResourceObjectRocketTargetInfo();

    // "Nodes": a list of references, empty.
    void DeclareVariables() override;
    // The nodes that "Nodes" names, in its order (one listed twice is held twice); entries that
    // name nothing or no rocket-target node are skipped. Each is renamed after the info (its
    // name, "_Node_" and the bone name, made unique) and moved into the info's package.
    void ReadVariables() override;
    // "Nodes" keeps the entries it was given.
    void WriteVariables() override;
    void Load() override { m_bLoaded = true; }
    void Unload() override {}

    // Every node against the model, in order.
    void ResolveBones(const ResourceObjectModel& model);
    // The index of the first node whose zone the segment hits (the query then ends at that
    // zone), or -1.
    int TestRocket(CollisionQuery& query, const WorldObjectModel& entity);
    // The world position of the node at the index; false, with `out` untouched, for an index
    // outside the list or a node that has been destroyed.
    bool GetNodePosition(int index, const WorldObjectModel& entity, Vec3& out);

    size_t GetNodeCount() const { return m_Nodes.size(); }
    // The node at the index while it lives; none otherwise.
    ResourceObjectRocketTargetNode* GetNode(int index) const;

private:
    // Not counted: the nodes are resources of their own, which a package change may delete.
    std::vector<ResourceObjectRocketTargetNode*> m_Nodes;
};
