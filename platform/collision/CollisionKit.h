// The collision kit: box trees over indexed triangle meshes and the sphere, ray and capsule
// queries the world's collision cells run against them.
//
// A model is two-level: the triangles are first grouped into leaves of 1 to 16 triangles by a
// top-down box split, then a tree without leaf nodes is laid over the leaves' boxes (every
// node has two children, each either another node or a leaf). A mesh that fits into one leaf
// gets a single-node model without tree. The model can be written to and read from bytes; a
// read model is checked in full before any query may walk it.
//
// The kit never owns the mesh arrays: the caller keeps them alive while a model refers to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/MathTypes.h"

namespace ckit {

// The model block's leading word.
constexpr uint32_t kModelMagic = 0x4F485942;
// Model codes of the stored form.
constexpr uint32_t kCodeQuantised = 1;
constexpr uint32_t kCodeNoLeafTree = 2;
constexpr uint32_t kCodeSingleNode = 4;
// Most triangles in one leaf.
constexpr uint32_t kMaxLeafTriangles = 16;

// Starts the kit. Nothing needs starting; kept so callers have one place to do it.
bool Init();

// An indexed triangle mesh: three vertex indices per triangle, three floats per vertex.
struct Mesh {
    uint32_t triangleCount = 0;
    uint32_t vertexCount = 0;
    const uint32_t* triangles = nullptr;
    const float* vertices = nullptr;

    Vec3 Vertex(uint32_t index) const {
        return {vertices[index * 3], vertices[index * 3 + 1], vertices[index * 3 + 2]};
    }
    // False with a reason when a vertex index lies outside the vertex array.
    bool CheckIndices(std::string& error) const;
};

// The unit normal (v1 - v0) x (v2 - v0) of a triangle; zero for a degenerate one. A ray meets
// the triangle's front face when it travels against this normal.
Vec3 FaceNormal(const Mesh& mesh, uint32_t triangle);

// Split rules: by the centre of the triangles' centroids, along the axis where the centroids
// spread most.
constexpr uint32_t kSplitGeometricCentre = 2;
constexpr uint32_t kSplitSplatterPoints = 32;

struct BuildOptions {
    uint32_t rules = kSplitGeometricCentre | kSplitSplatterPoints;
    bool noLeafTree = true;   // the only tree kind built
    bool quantised = false;   // not built
};

// One tree node as stored: a box as centre and half extents, and two child references. A
// reference with bit 0 set is a leaf (leaf number * 2 + 1); otherwise it is the byte offset of
// the child node from the first node.
struct Node {
    float centre[3];
    float extents[3];
    uint32_t positive;
    uint32_t negative;
};
static_assert(sizeof(Node) == 32);

class HybridModel {
public:
    // Builds over the mesh, which must stay alive while the model is used. False for an
    // empty mesh or options asking for a tree kind that is not built.
    bool Build(const Mesh& mesh, const BuildOptions& options = {});
    // Bytes the model holds, itself included.
    size_t GetUsedBytes() const;

    // Appends the model block of the stored form.
    void Save(std::vector<uint8_t>& out) const;
    // Reads a model block from size bytes at data; used gets the bytes taken. On failure the
    // model is left empty and error says why. The mesh is attached afterwards with Attach.
    bool Load(const uint8_t* data, size_t size, size_t& used, std::string& error);
    // Attaches the mesh a loaded model belongs to, after checking that every triangle index
    // of the model lies inside it. False with a reason otherwise (the model is then emptied).
    bool Attach(const Mesh& mesh, std::string& error);

    bool IsSingleNode() const { return m_Code == kCodeSingleNode; }
    bool HasMesh() const { return m_Mesh.triangles != nullptr; }
    const Mesh& GetMesh() const { return m_Mesh; }
    uint32_t GetLeafCount() const { return uint32_t(m_Leaves.size()); }
    uint32_t GetNodeCount() const { return uint32_t(m_Nodes.size()); }
    const std::vector<uint32_t>& GetTriangleOrder() const { return m_Order; }
    void Clear();

    // For the queries: walks every leaf whose box passes `enter`, calling `visit` with the
    // triangle indices of the leaf. A single-node model visits every triangle at once.
    // `enter` takes a Node and returns whether to descend; `order` takes the two child nodes
    // (null for a leaf) and returns true when the negative child should be visited first.
    template <class Enter, class Visit, class Order>
    void Walk(Enter&& enter, Visit&& visit, Order&& order) const;

private:
    uint32_t BuildRange(uint32_t first, uint32_t count, std::vector<float>& centroids,
                        std::vector<Node>& nodes);
    void LeafRange(uint32_t leaf, uint32_t& first, uint32_t& count) const;

    Mesh m_Mesh;
    uint32_t m_Code = kCodeSingleNode;
    std::vector<uint32_t> m_Order;   // triangles in leaf order; empty for a single node
    std::vector<uint32_t> m_Leaves;  // first * 16 + (count - 1)
    std::vector<Node> m_Nodes;       // node 0 is the root
    std::vector<uint32_t> m_All;     // 0 .. triangle count - 1, for a single node
};

// Reads the collision-type flags of a material: the 32-bit word at the configured offset.
// A triangle without material always takes part.
struct MaterialFilter {
    const void* const* materials = nullptr;  // one per triangle, may be null
    size_t flagOffset = 0;
    uint32_t typeMask = 0xFFFFFFFF;

    bool Accepts(uint32_t triangle) const;
};

// The touched triangles of a sphere query.
struct SphereCache {
    std::vector<uint32_t> touched;
};

struct SphereResult {
    bool contact = false;
    Vec3 point;       // the deepest triangle's closest point to the centre
    Vec3 normal;      // its face normal
    uint32_t triangle = 0;
};

class SphereQuery {
public:
    void SetFirstContact(bool on) { m_FirstContact = on; }
    void SetMaterialFlagOffset(size_t offset) { m_FlagOffset = offset; }
    // Every triangle that takes part and lies strictly within the radius of the centre goes
    // into the cache's list; the deepest gives the contact.
    SphereResult Collide(SphereCache& cache, const Vec3& centre, float radius,
                         const HybridModel& model, const void* const* materials,
                         uint32_t typeMask) const;

private:
    bool m_FirstContact = false;
    size_t m_FlagOffset = 0;
};

struct StabbedFace {
    uint32_t triangle;
    float distance;
};
using StabbedFaces = std::vector<StabbedFace>;

class RayQuery {
public:
    void SetFirstContact(bool on) { m_FirstContact = on; }
    void SetClosestHit(bool on) { m_ClosestHit = on; }
    void SetCulling(bool on) { m_Culling = on; }
    void SetMaterialFlagOffset(size_t offset) { m_FlagOffset = offset; }
    // Stabs the triangles met by the ray from origin along the unit direction within the
    // distance. With closest-hit on the container holds only the nearest face.
    bool Collide(StabbedFaces& faces, const Vec3& origin, const Vec3& direction, float maxDistance,
                 const HybridModel& model, const void* const* materials, uint32_t typeMask) const;

private:
    bool m_FirstContact = false;
    bool m_ClosestHit = false;
    bool m_Culling = false;
    size_t m_FlagOffset = 0;
};

struct CapsuleCache {
    std::vector<uint32_t> touched;
};

class CapsuleQuery {
public:
    void SetFirstContact(bool on) { m_FirstContact = on; }
    // Whether any triangle lies strictly within the radius of the segment. Materials do not
    // count here.
    bool Collide(CapsuleCache& cache, const Vec3& start, const Vec3& end, float radius,
                 const HybridModel& model) const;

private:
    bool m_FirstContact = false;
};

// Geometry shared by the queries, public for the tests.
Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c);
float SegmentTriangleDistanceSq(const Vec3& p, const Vec3& q, const Vec3& a, const Vec3& b,
                                const Vec3& c);

// ---------------------------------------------------------------------------------------------

namespace detail {
// A walk stack that spills to the heap only for very deep trees.
class WalkStack {
public:
    void Push(uint32_t v) {
        if (m_Size < kLocal) {
            m_Local[m_Size++] = v;
        } else {
            m_Spill.push_back(v);
            ++m_Size;
        }
    }
    bool Empty() const { return m_Size == 0; }
    uint32_t Pop() {
        --m_Size;
        if (m_Size >= kLocal) {
            uint32_t v = m_Spill.back();
            m_Spill.pop_back();
            return v;
        }
        return m_Local[m_Size];
    }

private:
    static constexpr uint32_t kLocal = 64;
    uint32_t m_Local[kLocal];
    uint32_t m_Size = 0;
    std::vector<uint32_t> m_Spill;
};
}  // namespace detail

template <class Enter, class Visit, class Order>
void HybridModel::Walk(Enter&& enter, Visit&& visit, Order&& order) const {
    if (!m_Mesh.triangles) return;
    if (m_Code == kCodeSingleNode) {
        if (!m_All.empty()) visit(m_All.data(), uint32_t(m_All.size()));
        return;
    }
    if (m_Nodes.empty()) return;
    detail::WalkStack stack;
    stack.Push(0);  // a node reference: byte offset 0
    while (!stack.Empty()) {
        uint32_t ref = stack.Pop();
        if (ref & 1) {
            uint32_t first, count;
            LeafRange(ref >> 1, first, count);
            visit(m_Order.data() + first, count);
            continue;
        }
        const Node& node = m_Nodes[ref / sizeof(Node)];
        if (!enter(node)) continue;
        // The child pushed last is visited first.
        const Node* positive = node.positive & 1 ? nullptr : &m_Nodes[node.positive / sizeof(Node)];
        const Node* negative = node.negative & 1 ? nullptr : &m_Nodes[node.negative / sizeof(Node)];
        if (order(positive, negative)) {
            stack.Push(node.positive);
            stack.Push(node.negative);
        } else {
            stack.Push(node.negative);
            stack.Push(node.positive);
        }
    }
}

}  // namespace ckit
