/*
 * Turns the terrain under a box into a grid of heights and normals, then answers height queries
 * from that grid. The box, node size and flags come from the property set or the setters;
 * BuildGrid derives cell counts and steps from them and casts one ray per node, and SampleHeight
 * blends the four nodes around a point, fetched through GetNode. Counts, steps and nodes describe
 * the box as it was at the last BuildGrid, so a changed box or node size shows in the grid only
 * after another build. SampleHeight measures from the box's present minimum corner, so a moved map
 * carries its old heights along.
 */
#include "ai/AIHeightMap.h"

#include <cmath>

#include "ai/AIBoxPlacement.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"
#include "resources/ResourceObject.h"
#include "world/Collider.h"

PQ_REGISTER_BUILDER(AIHeightMap, 1);

namespace {

// The order matches the index BoxCorner takes: ReadVariables treats 0 to 2 as the minimum corner
// and 3 to 5 as the maximum.
const char* const kBoxNames[6] = {"Min_X", "Min_Y", "Min_Z", "Max_X", "Max_Y", "Max_Z"};
const char* const kNodeSize = "NodeSize";
const char* const kFlags = "CollisionType_Flags";
const char* const kMaterial = "Material";
const char* const kDefaultMaterial = "ResourceMaterial_TEST";

struct FlagName {
    const char* name;
    uint32_t bit;
};
// Bit 32 has no member: a level file never sets it.
constexpr FlagName kFlagNames[] = {{"COLTYPE_TERRAIN", 1},  {"COLTYPE_BULLET", 2},   {"COLTYPE_OBJECT", 4},
                                   {"COLTYPE_AIWALK", 8},   {"COLTYPE_PLAYER", 16},  {"COLTYPE_SIGHT", 64},
                                   {"COLTYPE_EFENCE", 128}, {"COLTYPE_PARTICLE", 256}};

// The cells along one side: the side over the node size, rounded; none for a size that gives
// no spacing or a side shorter than half a node.
int32_t CellCount(float side, float nodeSize) {
    // The negated comparisons also turn away NaN, which fails every ordered comparison.
    if (!(nodeSize > 0.0f) || !(side >= 0.0f)) return 0;
    // A side of 20 with node size 4 gives 5.5, cut to 5 cells; a side of 1 gives 0.75, so none.
    const double cells = static_cast<double>(side) * (1.0 / static_cast<double>(nodeSize)) + 0.5;
    // The limit is tested while the value is still a double, because converting one too large for
    // int32_t is undefined.
    if (!(cells < static_cast<double>(AIHeightMap::kMaxNodes))) return 0;
    return static_cast<int32_t>(cells);
}

}  // namespace

AIHeightMap::AIHeightMap() {
    SetStorageClass(STORAGE_STATIC_KEPT);
    GetWorldBox().Set({-10, -10, -10}, {10, 10, 10});
    // The position in the manager's list is kept because the destructor needs it to take the map
    // out again.
    m_Entry = WorldQueryManager::Instance().AddHeightMap(this);
}

AIHeightMap::~AIHeightMap() {
    WorldQueryManager::Instance().RemoveHeightMap(m_Entry);
}

void AIHeightMap::DeclareVariables() {
    WorldObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    for (const char* name : kBoxNames) set->Add(new PQVariableFloat(name));
    set->Add(new PQVariableFloat(kNodeSize));
    auto* flags = new PQVariableSet(kFlags);
    for (const FlagName& flag : kFlagNames) flags->Add(new PQVariableBool(flag.name));
    set->Add(flags);
    auto* material = new PQVariableAbstractRef(kMaterial);
    set->Add(material);
    material->FromString(kDefaultMaterial, true);
    // WriteVariables copies m_Material into the "Material" variable and so replaces the default
    // name set just above; the line after it puts that name back.
    WriteVariables();
    material->FromString(kDefaultMaterial, true);
}

void AIHeightMap::ReadVariables() {
    WorldObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    float corners[6];
    for (int i = 0; i < 6; ++i) {
        // Each corner starts from the present box, so a property missing from the set leaves its
        // side where it was.
        corners[i] = BoxCorner(GetWorldBox(), i);
        if (auto* v = FindMember<PQVariableFloat>(set, kBoxNames[i])) corners[i] = v->Get();
    }
    SetBox({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
    if (auto* v = FindMember<PQVariableFloat>(set, kNodeSize)) m_NodeSize = v->Get();
    if (auto* flags = FindMember<PQVariableSet>(set, kFlags)) {
        // The mask is rebuilt from zero, so a flag missing from the group counts as off. With all
        // eight named flags on, the result is 479, not the initial 511, since bit 32 has no name.
        // Without the group the old mask stays.
        m_CollisionTypes = 0;
        for (const FlagName& flag : kFlagNames)
            if (auto* v = FindMember<PQVariableBool>(flags, flag.name); v && v->Get()) m_CollisionTypes |= flag.bit;
    }
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kMaterial)) m_Material.SetObject(v->GetTargetAs<ResourceObject>());
}

void AIHeightMap::WriteVariables() {
    WorldObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    for (int i = 0; i < 6; ++i)
        if (auto* v = FindMember<PQVariableFloat>(set, kBoxNames[i])) v->SetValue(BoxCorner(GetWorldBox(), i));
    if (auto* v = FindMember<PQVariableFloat>(set, kNodeSize)) v->SetValue(m_NodeSize);
    if (auto* flags = FindMember<PQVariableSet>(set, kFlags))
        for (const FlagName& flag : kFlagNames)
            if (auto* v = FindMember<PQVariableBool>(flags, flag.name)) v->SetValue((m_CollisionTypes & flag.bit) != 0);
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kMaterial)) v->Set(m_Material.GetObject());
}

void AIHeightMap::SetBox(const Vec3& minimum, const Vec3& maximum) {
    GetWorldBox().Set(minimum, maximum);
    UpdateContext();
}

Vec3 AIHeightMap::GetPosition() const {
    return BoxCentre(GetWorldBox());
}

void AIHeightMap::SetPosition(const Vec3& position) {
    CentreBoxOn(GetWorldBox(), position);
    UpdateContext();
    SetNetDirty();
}

void AIHeightMap::StartInPlay() {
    BuildGrid();
}

void AIHeightMap::BuildGrid() {
    // The old nodes go first, so a refused build leaves an empty grid and not a stale one.
    m_Nodes.clear();
    m_NodeTotal = 0;
    const Vec3 lo = GetWorldBox().GetMin(), hi = GetWorldBox().GetMax();
    const float dx = hi.x - lo.x, dz = hi.z - lo.z;
    // CellCount limits each axis alone; the product of both can still pass 32 bits, which is why
    // the check below multiplies in 64.
    int32_t countX = CellCount(dx, m_NodeSize);
    int32_t countZ = CellCount(dz, m_NodeSize);
    // No spacing along an axis, or more nodes than a map may hold: no grid, every sample false.
    if (countX <= 0 || countZ <= 0 ||
        (static_cast<int64_t>(countX) + 1) * (static_cast<int64_t>(countZ) + 1) > kMaxNodes) {
        // SampleHeight takes zero counts as the sign that there is no grid.
        m_CountX = m_CountZ = 0;
        return;
    }
    m_CountX = countX;
    m_CountZ = countZ;
    // The step is fitted to the side so that the last node falls on the box's far face: a side of
    // 10 with node size 4 gives 3 cells of about 3.33.
    m_StepX = dx / static_cast<float>(countX);
    m_StepZ = dz / static_cast<float>(countZ);
    m_Nodes.reserve(static_cast<size_t>(countX + 1) * static_cast<size_t>(countZ + 1));
    Collider collider;
    collider.m_Query.m_TypeMask = 1;  // the terrain alone, whatever queries the map answers
    WorldQueryManager& world = WorldQueryManager::Instance();
    // X is the outer loop and Z the inner one; GetNode's index depends on this order. The bounds
    // are inclusive because n cells need n + 1 nodes.
    for (int32_t i = 0; i <= countX; ++i) {
        for (int32_t j = 0; j <= countZ; ++j) {
            const float x = static_cast<float>(i) * m_StepX + lo.x;
            const float z = static_cast<float>(j) * m_StepZ + lo.z;
            // The ray runs from the box's top face to its bottom face, so terrain above or below
            // the box is not found.
            collider.m_Query.Set({x, hi.y, z}, {x, lo.y, z}, 0.0f, 1.0f, 1.0f, 1.0f);
            Node node;
            if (world.Collide(collider, this)) {
                node.height = collider.m_Query.m_Contact.y;
                node.normal = collider.m_Query.m_Normal;
                node.valid = true;
            }
            // A miss is stored too, as an invalid node, or every later index would shift.
            m_Nodes.push_back(node);
            ++m_NodeTotal;
        }
    }
}

const AIHeightMap::Node& AIHeightMap::GetNode(int32_t i, int32_t j) const {
    // One shared invalid node stands in for any index off the grid, so a reference can be returned
    // in every case.
    static const Node none;
    if (i < 0 || j < 0 || i > m_CountX || j > m_CountZ) return none;
    // With 5 cells along Z a column holds 6 nodes, so node (2, 3) is at 2 * 6 + 3 = 15.
    const size_t index = static_cast<size_t>(i) * static_cast<size_t>(m_CountZ + 1) + static_cast<size_t>(j);
    // The size check matters for a map without a grid: its counts are 0, so (0, 0) passes the
    // range test although no node exists.
    return index < m_Nodes.size() ? m_Nodes[index] : none;
}

bool AIHeightMap::SampleHeight(float x, float z, float& height) const {
    Vec3 normal;
    const ResourceMaterial* material = nullptr;
    return SampleHeight(x, z, height, normal, material);
}

bool AIHeightMap::SampleHeight(float x, float z, float& height, Vec3& normal,
                               const ResourceMaterial*& material) const {
    if (m_CountX <= 0 || m_CountZ <= 0) return false;
    const Vec3& lo = GetWorldBox().GetMin();
    const float u = (x - lo.x) / m_StepX;
    // The far edge is excluded so that node i + 1 exists for every accepted point; a NaN
    // coordinate fails here as well.
    if (!(u >= 0.0f && u < static_cast<float>(m_CountX))) return false;
    const float v = (z - lo.z) / m_StepZ;
    if (!(v >= 0.0f && v < static_cast<float>(m_CountZ))) return false;
    const int32_t i = static_cast<int32_t>(u), j = static_cast<int32_t>(v);
    const Node& a = GetNode(i, j);
    const Node& b = GetNode(i, j + 1);
    const Node& c = GetNode(i + 1, j);
    const Node& d = GetNode(i + 1, j + 1);
    // One missing corner refuses the whole cell, since blending its -999 would pull the height far
    // down.
    if (!a.valid || !b.valid || !c.valid || !d.valid) return false;
    const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
    // The weights sum to 1: fu = 0.25 and fv = 0.5 give 0.375, 0.375, 0.125 and 0.125.
    const float wa = (1 - fu) * (1 - fv), wb = (1 - fu) * fv, wc = fu * (1 - fv), wd = fu * fv;
    height = wa * a.height + wb * b.height + wc * c.height + wd * d.height;
    Vec3 n = a.normal * wa + b.normal * wb + c.normal * wc + d.normal * wd;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Blended normals are shorter than 1 and could cancel out entirely; straight up then replaces
    // a division by zero.
    normal = length > 0.0f ? n * (1.0f / length) : Vec3{0, 1, 0};
    material = m_Material.Get();
    return true;
}
