/*
 * Tests a rocket's flight segment against spherical zones that ride on the bones of an animated
 * model. Reading the properties fills each node and the info's node list; ResolveBones then turns
 * bone names into one index per detail level, and has to run again whenever the bone name or the
 * model changes. During play the info asks its nodes in turn, and each places its point through
 * the entity's current bone matrices before measuring the segment against it. A hit shortens the
 * caller's query, while a miss leaves it as it was.
 */
#include "models/ResourceObjectRocketTarget.h"

#include <cmath>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "models/ResourceObjectModel.h"
#include "models/WorldObjectModel.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ResourceObjectRocketTargetNode, 0);
PQ_REGISTER_BUILDER(ResourceObjectRocketTargetInfo, 1);

namespace {

const char* const kResourceObjectRocketTargetBoneName = "BoneName";
const char* const kNodePos = "NodePos";
const char* const kNodeSize = "NodeSize";
const char* const kTestSize = "TestSize";
const char* const kNodes = "Nodes";
const char* const kNodeInfix = "_Node_";
constexpr unsigned kRenameTries = 9999;

// The package a script leaves out stays the one the constructor chose.
void ShowPackage(ResourceObject& resource) {
    // The qualified call runs the base version alone. A virtual call would reach the class's own
    // override, which looks for properties that are not declared yet at this point.
    resource.ResourceObject::WriteVariables();
}

}  // namespace

// ---- ResourceObjectRocketTargetNode -----------------------------------------------------------

ResourceObjectRocketTargetNode::ResourceObjectRocketTargetNode() {
    m_KeyName = InternedName(StaticClassName());
    SetPackageByName(kPackage);
}

void ResourceObjectRocketTargetNode::DeclareVariables() {
    ResourceObject::DeclareVariables();
    ShowPackage(*this);
    PQVariableSet* set = GetVariableSet();
    // Declared without a first value, unlike the three below, so a script that omits it gives an
    // empty bone name and not kUnsetBoneName.
    set->Add(new PQVariableString(kResourceObjectRocketTargetBoneName));
    // A script that leaves a value out keeps the field's first value.
    auto* position = new PQVariableSetVector3(kNodePos);
    position->SetValue(m_NodePos);
    set->Add(position);
    set->Add(new PQVariableFloat(kNodeSize, m_NodeSize));
    set->Add(new PQVariableFloat(kTestSize, m_TestSize));
}

void ResourceObjectRocketTargetNode::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = FindMember<PQVariableString>(set, kResourceObjectRocketTargetBoneName)) m_BoneName = v->Get();
    if (auto* v = FindMember<PQVariableSetVector3>(set, kNodePos)) m_NodePos = v->GetValue();
    if (auto* v = FindMember<PQVariableFloat>(set, kNodeSize)) m_NodeSize = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(set, kTestSize)) m_TestSize = v->Get();
    m_bPropertiesRead = true;
}

void ResourceObjectRocketTargetNode::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableSetVector3>(set, kNodePos)) v->SetValue(m_NodePos);
    if (auto* v = FindMember<PQVariableFloat>(set, kNodeSize)) v->SetValue(m_NodeSize);
    if (auto* v = FindMember<PQVariableFloat>(set, kTestSize)) v->SetValue(m_TestSize);
}

void ResourceObjectRocketTargetNode::ResolveBones(const ResourceObjectModel& model) {
    // Rebuilt from nothing on each call, so resolving against another model leaves no indices of
    // the former one behind.
    m_BoneIndices.clear();
    RenModel* render = model.GetRenderModel();
    RenModelDetailSet* details = render ? render->GetDetailSet() : nullptr;
    if (!details) {
        // One entry is enough for all levels, because GetNodePosition clamps the level to the last
        // entry.
        m_BoneIndices.push_back(render ? static_cast<int32_t>(render->FindBone(m_BoneName)) : 0);
        return;
    }
    for (size_t i = 0; i < details->GetCount(); ++i) {
        RenModel* detail = details->Get(static_cast<uint32_t>(i));
        // A missing detail model still takes a place, so that entry i keeps meaning level i: bone
        // 7, no model, bone 5 gives {7, 0, 5}.
        m_BoneIndices.push_back(detail ? static_cast<int32_t>(detail->FindBone(m_BoneName)) : 0);
    }
}

Vec3 ResourceObjectRocketTargetNode::GetNodePosition(const WorldObjectModel& entity) {
    // The entity must have a render instance by the time a position is asked for.
    const RenModelInstance* instance = entity.GetRenderInstance();
    int32_t bone = 0;
    if (!m_BoneIndices.empty()) {
        const size_t last = m_BoneIndices.size() - 1;
        // With indices {12, 9} and an instance at level 3, the level becomes min(3, 1) = 1 and
        // bone 9 is used.
        const size_t level = std::min<size_t>(instance->GetDetailLevel(), last);
        bone = m_BoneIndices[level];
    }
    const std::vector<Matrix44>& matrices = instance->GetMatrices();
    // Without matrices there is nothing to carry the offset, so NodePos itself is returned as the
    // position.
    if (matrices.empty()) {
        m_WorldPosition = m_NodePos;
        return m_WorldPosition;
    }
    // The empty case has already returned, so matrix 0 exists as the fallback for an index out of
    // range.
    const bool inRange = bone >= 0 && static_cast<size_t>(bone) < matrices.size();
    const Matrix44& matrix = matrices[inRange ? static_cast<size_t>(bone) : 0];
    TransformPoint(m_NodePos, matrix, m_WorldPosition);
    return m_WorldPosition;
}

bool ResourceObjectRocketTargetNode::TestRocket(CollisionQuery& query, const WorldObjectModel& entity) {
    // A node never resolved against a model follows no bone.
    if (m_BoneIndices.empty()) return false;
    const Vec3 P = GetNodePosition(entity);
    const Vec3 R = query.m_Start;
    const Vec3 D = query.m_End - query.m_Start;
    // The negated comparisons from here on also turn away NaN, which fails every ordered
    // comparison.
    const float lengthSq = Vec3LengthSq(D);
    // A segment of no length passes nowhere.
    if (!(lengthSq > 0.0f)) return false;
    // Projects the point onto the segment; t is the fraction of its length. From (0,0,0) to
    // (10,0,0) with the point at (4,0.5,0), t = 40/100 = 0.4 and C = (4,0,0); the squared distance
    // 0.25 is a hit for a NodeSize of 1.
    const float t = Vec3Dot(P - R, D) * (1.0f / lengthSq);
    // A segment that stops short does not hit, even with its end inside the radius: ending the
    // example at (3.5,0,0) gives t = 14/12.25, about 1.14.
    if (!(t > 0.0f && t < 1.0f)) return false;
    const Vec3 C = R + D * t;
    if (!(Vec3LengthSq(P - C) < m_NodeSize * m_NodeSize)) return false;
    const Vec3 toNode = P - R;
    const float distance = std::sqrt(Vec3LengthSq(toNode));
    if (!(distance > 0.0f)) return false;
    // The sight line runs from the segment's start towards the node, not along the flight path.
    // With the node 10 away and a TestSize of 2 it ends after 8, so whatever surrounds the point
    // within the last 2 does not block it.
    const Vec3 sightEnd = P - toNode * (m_TestSize / distance);
    Collider sight;
    sight.m_Query.m_TypeMask = COLTYPE_SIGHT;
    sight.m_Query.Set(R, sightEnd, 0.0f, 1.0f, 1.0f, 1.0f);
    if (WorldQueryManager::Instance().Collide(sight, nullptr)) return false;
    // Changed only once every test has passed, so the info can hand the same query to the next
    // node after a miss.
    query.SetEnd(C);
    return true;
}

// ---- ResourceObjectRocketTargetInfo -----------------------------------------------------------

ResourceObjectRocketTargetInfo::ResourceObjectRocketTargetInfo() {
    m_KeyName = InternedName(StaticClassName());
    SetPackageByName(ResourceObjectRocketTargetNode::kPackage);
}

void ResourceObjectRocketTargetInfo::DeclareVariables() {
    ResourceObject::DeclareVariables();
    ShowPackage(*this);
    GetVariableSet()->Add(new PQVariableListAbstractRef(kNodes));
}

void ResourceObjectRocketTargetInfo::ReadVariables() {
    ResourceObject::ReadVariables();
    // Cleared before the list is looked up: a second read replaces the nodes instead of adding to
    // them.
    m_Nodes.clear();
    PQVariableSet* set = FindVariableSet();
    auto* nodes = FindMember<PQVariableListAbstractRef>(set, kNodes);
    if (!nodes) return;
    const std::string base = GetName() + kNodeInfix;
    // Renaming a node updates the references' kept names, not the list itself.
    for (const PQVariableAbstractRef& entry : nodes->GetElements()) {
        auto* node = entry.GetTargetAs<ResourceObjectRocketTargetNode>();
        // Skipped entries leave no gap, so a node's index can differ from its place in "Nodes":
        // with A, an empty reference and B, B has index 1.
        if (!node) continue;
        // An info named "Info1" and a node on "Spine" ask for "Info1_Node_Spine". The node's own
        // properties need to be read before this, as the name uses its bone name.
        node->GenerateUniqueName(base + node->GetBoneName(), false, kRenameTries);
        node->SetPackage(GetPackage());
        m_Nodes.push_back(node);
    }
    m_bPropertiesRead = true;
}

void ResourceObjectRocketTargetInfo::WriteVariables() {
    ResourceObject::WriteVariables();
}

ResourceObjectRocketTargetNode* ResourceObjectRocketTargetInfo::GetNode(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_Nodes.size()) return nullptr;
    // The stored pointer may outlive its node, so it is only looked up among the live objects and
    // not followed directly.
    return ObjectRegistry::Instance().FindLiveAs<ResourceObjectRocketTargetNode>(m_Nodes[static_cast<size_t>(index)]);
}

void ResourceObjectRocketTargetInfo::ResolveBones(const ResourceObjectModel& model) {
    for (int i = 0; i < static_cast<int>(m_Nodes.size()); ++i)
        if (ResourceObjectRocketTargetNode* node = GetNode(i)) node->ResolveBones(model);
}

int ResourceObjectRocketTargetInfo::TestRocket(CollisionQuery& query, const WorldObjectModel& entity) {
    // List order decides, not distance: when nodes 0 and 2 are both hit, 0 is returned even if
    // zone 2 lies nearer the segment's start.
    for (int i = 0; i < static_cast<int>(m_Nodes.size()); ++i) {
        ResourceObjectRocketTargetNode* node = GetNode(i);
        if (node && node->TestRocket(query, entity)) return i;
    }
    return -1;
}

bool ResourceObjectRocketTargetInfo::GetNodePosition(int index, const WorldObjectModel& entity, Vec3& out) {
    ResourceObjectRocketTargetNode* node = GetNode(index);
    if (!node) return false;
    out = node->GetNodePosition(entity);
    return true;
}
