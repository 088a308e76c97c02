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
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/math/MathTypes.h"

namespace ckit {

// The model block's leading word.
constexpr uint32_t kModelMagic = 0x4F485942;
// Model codes of the stored form.
constexpr uint32_t kCodeQuantised = 1;
constexpr uint32_t kCodeNoLeafTree = 2;
constexpr uint32_t kCodeSingleNode = 4;
// Most triangles in one leaf of the stored form.
constexpr uint32_t kMaxLeafTriangles = 16;
constexpr uint32_t kDefaultLeafSize = 4;

// Starts the kit. Nothing needs starting; kept so callers have one place to do it.
bool Init();

// Whether a walk being made may find its leaves' grid steps with the processor's 256-bit
// registers where it has them (the default). The steps are the same either way; the tests make
// the walk both ways.
void SetWideLeafSteps(bool allowed);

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
    // Most triangles the split leaves in one leaf, 1 to 16. Small leaves make queries
    // faster and the tree larger.
    uint32_t leafSize = kDefaultLeafSize;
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

// The tree as the queries walk it is one run of 32-bit words per node, in the stored form's
// node order, holding an entry for each child in turn:
// - a node child: its box as the stored floats (centre, then half extents), then the child's
//   walk reference;
// - a leaf child: the lowest and highest corner of the leaf's triangles as six 16-bit steps of
//   the model's grid (rounded outward, so that the box holds every triangle of the leaf), then
//   the leaf's triangle run (first * 16 + count - 1).
// A walk reference is the node's first word * 4, plus 1 when its first child is a leaf and 2
// when its second child is. Node children keep the stored floats, so that every box test and
// every order of the walk is the stored tree's; only the leaf bounds, which pass over leaves and
// never order them, are rounded.
constexpr uint32_t kNodeEntryWords = 7;
constexpr uint32_t kLeafEntryWords = 4;

struct RayStart;

class HybridModel {
public:
    // Builds over the mesh, which must stay alive while the model is used. False for an
    // empty mesh or options asking for a tree kind that is not built.
    bool Build(const Mesh& mesh, const BuildOptions& options = {});
    // Bytes the model holds in use, itself included (reserved but unused capacity is not
    // counted).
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
    uint32_t GetLeafCount() const { return m_LeafCount; }
    uint32_t GetNodeCount() const { return m_NodeCount; }
    const std::vector<uint32_t>& GetTriangleOrder() const { return m_Order; }
    void Clear();

    // The leaf test of a walk that tests no leaf.
    struct AnyLeaf {
        bool operator()(const uint16_t*) const { return true; }
    };

    // For leaf tests, on axis k (0 to 2): the first grid step whose value is at least v (65536
    // when there is none), and the last grid step whose value is at most v (-1 when there is
    // none). A leaf whose lowest step is at or above the first lies wholly at or above v; one
    // whose highest step is at or below the second lies wholly at or below v.
    int32_t FirstStepAtOrAbove(int k, float v) const;
    int32_t LastStepAtOrBelow(int k, float v) const;

    // For the queries: walks every leaf whose parent box passes `enter`, calling
    // `visit(triangles, corners, count)` with the triangle indices of the leaf and, beside
    // them, each triangle's three vertex indices; a single-node model visits every triangle at
    // once.
    // `enter(box, key)` tests a node's box (six floats: centre, then half extents) and gives it
    // a key (a distance along the query); children are visited lowest key first, and
    // `keep(key)` may drop a waiting subtree when the query has since been answered closer.
    // `leafTest(steps)` may pass over a leaf child by its triangles' bounds: the grid steps of
    // their lowest (x, y, z) and highest corner (x, y, z), rounded outward (see GridSteps). It
    // must drop only leaves whose every triangle the visit would pass over, so that answers and
    // their order stay the same. A leaf keeps its parent's key either way.
    template <class Enter, class Visit, class Keep, class LeafTest = AnyLeaf>
    void Walk(Enter&& enter, Visit&& visit, Keep&& keep, LeafTest&& leafTest = {}) const;
    // The same walk begun at a node (its walk reference, taken as entered with the key), as if
    // every node above it had been entered and every sibling on the way passed over.
    // Only for a model that is not a single node, with a reference its tree holds.
    template <class Enter, class Visit, class Keep, class LeafTest>
    void WalkFrom(uint32_t ref, float key, Enter&& enter, Visit&& visit, Keep&& keep, LeafTest&& leafTest) const;

    // Where the walks of rays lying in the box (low to high, finite) may begin: see RayStart.
    // The start is the root when no node below it qualifies, or none for an unbounded box.
    void FindRayStart(const float low[3], const float high[3], RayStart& start) const;

private:
    // The stored form's tree: nodes and leaf records.
    struct StoredTree {
        std::vector<Node> nodes;
        std::vector<uint32_t> leaves;
    };

    uint32_t BuildRange(uint32_t first, uint32_t count, std::vector<float>& centroids,
                        StoredTree& tree);
    // The leaf-ordered vertex indices of the mesh's triangles (see m_Corners).
    void GatherCorners();
    // The walk's words from the stored tree (checked before, mesh attached), and back. False
    // for a tree too large for walk references.
    bool MakeWalkTree(const StoredTree& tree);
    StoredTree Stored() const;
    // A leaf bound on the grid of axis k: the grid step q's value. The walk and the rounding
    // use the same expression.
    float GridValue(int k, uint32_t q) const { return m_GridBase[k] + float(q) * m_GridStep[k]; }
    // The first grid step q of axis k (0 to 65536) for which `rises(q)` holds, `rises` being
    // false up to some step and true from there on; v is where to look first.
    template <class Rises>
    uint32_t FirstStep(int k, float v, Rises&& rises) const {
        uint32_t guess = 0;
        if (m_GridStep[k] > 0) {
            const double q = (double(v) - m_GridBase[k]) / m_GridStep[k];
            guess = q > 0 ? uint32_t(q < double(kGridLast) ? q : double(kGridLast)) : 0;
        }
        return FirstStepFrom(guess, rises);
    }
    // The same, looking first at step guess (0 to 65535): the answer does not depend on it, only
    // the number of tests does.
    template <class Rises>
    static uint32_t FirstStepFrom(uint32_t guess, Rises&& rises) {
        uint32_t lo = 0, hi = kGridLast + 1;  // the answer lies in [lo, hi]
        if (rises(guess)) {
            hi = guess;
            if (guess == 0 || !rises(guess - 1)) return guess;
        } else {
            lo = guess + 1;
            if (lo > kGridLast || rises(lo)) return lo;
        }
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (rises(mid)) hi = mid;
            else lo = mid + 1;
        }
        return lo;
    }
    // The highest grid step.
    static constexpr uint32_t kGridLast = 0xFFFF;

    Mesh m_Mesh;
    uint32_t m_LeafSize = kMaxLeafTriangles;
    uint32_t m_Code = kCodeSingleNode;
    uint32_t m_NodeCount = 0;
    uint32_t m_LeafCount = 0;
    std::vector<uint32_t> m_Order;   // triangles in leaf order; empty for a single node
    // The three vertex indices of each triangle of m_Order, in the same order: a leaf's
    // triangles lie together, without a look-up through the mesh's triangle array.
    std::vector<uint32_t> m_Corners;
    float m_RootBox[6] = {};         // the root's box: centre, then half extents
    uint32_t m_RootRef = 0;          // the root's walk reference
    std::vector<float> m_Walk;       // the nodes' words (references read bitwise)
    float m_GridBase[3] = {0, 0, 0};  // the leaf bounds' grid
    float m_GridStep[3] = {0, 0, 0};
    // A tree read but not yet attached to its mesh, as stored.
    StoredTree m_Pending;
    // Kept only when the stored tree numbers its leaves otherwise than the walk meets them
    // (child 0 first from the root; every leaf met once): the stored leaf records, and the
    // stored number of each leaf in the order the walk meets them.
    std::vector<uint32_t> m_StoredLeaves;
    std::vector<uint32_t> m_LeafNumbers;
    std::vector<uint32_t> m_All;     // 0 .. triangle count - 1, for a single node
};

// A list that keeps its first N entries inline, so that a query's fresh cache or container
// costs no allocation unless it collects many entries.
template <class T, uint32_t N>
class SmallList {
public:
    SmallList() = default;
    SmallList(const SmallList&) = delete;
    SmallList& operator=(const SmallList&) = delete;

    void clear() {
        m_Size = 0;
        m_Heap.clear();
    }
    void push_back(const T& v) {
        if (m_Size < N) {
            m_Local[m_Size++] = v;
            return;
        }
        if (m_Size == N) m_Heap.assign(m_Local, m_Local + N);
        m_Heap.push_back(v);
        ++m_Size;
    }
    uint32_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    const T* data() const { return m_Size > N ? m_Heap.data() : m_Local; }
    T* data() { return m_Size > N ? m_Heap.data() : m_Local; }
    const T& operator[](uint32_t i) const { return data()[i]; }
    T& operator[](uint32_t i) { return data()[i]; }
    const T& front() const { return data()[0]; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_Size; }

private:
    T m_Local[N];
    uint32_t m_Size = 0;
    std::vector<T> m_Heap;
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
    SmallList<uint32_t, 64> touched;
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
using StabbedFaces = SmallList<StabbedFace, 8>;

// Where the walk of every ray lying in a box begins (HybridModel::FindRayStart): the deepest
// node down a run of nodes each holding the box, whose sibling lies wholly apart from it (a
// node box or a leaf's bounds beyond it on some axis, by far more than the rounding of the
// walk's tests). The walk of such a ray enters each of those nodes at distance 0 and passes
// over each sibling, so beginning at the last, at distance 0, it meets the same nodes, leaves
// and triangles in the same order. The box held is the one given, widened by that margin; a
// ray whose own box (its ends, widened as RayQuery widens them) does not lie in it walks from
// the root.
struct RayStart {
    float low[3] = {0, 0, 0}, high[3] = {-1, -1, -1};  // held by no ray until found
    uint32_t ref = 0;  // the node's walk reference; 0: the root
    uint32_t depth = 0;  // nodes passed over on the way (0: the root itself)
};

class RayQuery {
public:
    void SetFirstContact(bool on) { m_FirstContact = on; }
    void SetClosestHit(bool on) { m_ClosestHit = on; }
    void SetCulling(bool on) { m_Culling = on; }
    void SetMaterialFlagOffset(size_t offset) { m_FlagOffset = offset; }
    // Stabs the triangles met by the ray from origin along the unit direction within the
    // distance. With closest-hit on the container holds only the nearest face.
    // With a start found in the same model for a box holding the ray, the walk begins there;
    // the answer is the same to the bit.
    bool Collide(StabbedFaces& faces, const Vec3& origin, const Vec3& direction, float maxDistance,
                 const HybridModel& model, const void* const* materials, uint32_t typeMask,
                 const RayStart* start = nullptr) const;

private:
    bool m_FirstContact = false;
    bool m_ClosestHit = false;
    bool m_Culling = false;
    size_t m_FlagOffset = 0;
};

struct CapsuleCache {
    SmallList<uint32_t, 64> touched;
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
    struct Entry {
        uint32_t ref;   // a node's walk reference, or a leaf's record
        uint32_t leaf;  // nonzero for a leaf
        float key;
    };
    void Push(uint32_t ref, uint32_t leaf, float key) {
        if (m_Size < kLocal) {
            m_Local[m_Size++] = {ref, leaf, key};
        } else {
            m_Spill.push_back({ref, leaf, key});
            ++m_Size;
        }
    }
    bool Empty() const { return m_Size == 0; }
    Entry Pop() {
        --m_Size;
        if (m_Size >= kLocal) {
            Entry e = m_Spill.back();
            m_Spill.pop_back();
            return e;
        }
        return m_Local[m_Size];
    }

private:
    static constexpr uint32_t kLocal = 64;
    Entry m_Local[kLocal];
    uint32_t m_Size = 0;
    std::vector<Entry> m_Spill;
};
}  // namespace detail

template <class Enter, class Visit, class Keep, class LeafTest>
void HybridModel::Walk(Enter&& enter, Visit&& visit, Keep&& keep, LeafTest&& leafTest) const {
    if (!m_Mesh.triangles) return;
    if (m_Code == kCodeSingleNode) {
        if (!m_All.empty()) visit(m_All.data(), m_Mesh.triangles, uint32_t(m_All.size()));
        return;
    }
    if (m_Walk.empty()) return;
    float rootKey = 0;
    if (!enter(static_cast<const float*>(m_RootBox), rootKey)) return;
    WalkFrom(m_RootRef, rootKey, enter, visit, keep, leafTest);
}

template <class Enter, class Visit, class Keep, class LeafTest>
void HybridModel::WalkFrom(uint32_t startRef, float startKey, Enter&& enter, Visit&& visit, Keep&& keep,
                           LeafTest&& leafTest) const {
    constexpr bool kTestsLeaves = !std::is_same_v<std::decay_t<LeafTest>, AnyLeaf>;
    const float* words = m_Walk.data();
    const uint32_t* order = m_Order.data();
    const uint32_t* corners = m_Corners.data();
    auto word = [](const float* at) {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    };
    auto visitLeaf = [&](uint32_t record) {
        const uint32_t first = record / kMaxLeafTriangles;
        visit(order + first, corners + size_t(first) * 3, record % kMaxLeafTriangles + 1);
    };
    auto fetchLeaf = [&](uint32_t record) {
        __builtin_prefetch(corners + size_t(record / kMaxLeafTriangles) * 3);
    };
    auto fetchNode = [&](uint32_t child) { __builtin_prefetch(words + (child >> 2)); };
    // A leaf whose bounds are not all finite numbers is marked by a lowest step above its
    // highest: no leaf test may pass over it.
    auto takeLeaf = [&](const float* entry) {
        if constexpr (kTestsLeaves) {
            uint16_t steps[6];
            std::memcpy(steps, entry, sizeof steps);
            if (steps[0] <= steps[3]) return bool(leafTest(static_cast<const uint16_t*>(steps)));
        }
        return true;
    };
    detail::WalkStack stack;
    // The walk goes on into the nearer child at once and leaves the farther one on the stack:
    // the same order as pushing both, the farther first, and taking the top. Children are
    // fetched while this node's boxes are tested: one of them is usually walked next. A leaf
    // has no box of its own: it takes its parent's key. Of equal keys child 0 goes first.
    uint32_t ref = startRef, leaf = 0;
    float key = startKey;
    for (;;) {
        if (keep(key)) {
            if (leaf) {
                visitLeaf(ref);
            } else {
                const float* entry = words + (ref >> 2);
                uint32_t child[2];
                uint32_t isLeaf[2];
                float keys[2] = {key, key};
                bool take[2];
                switch (ref & 3) {
                    case 0: {  // two node children
                        const float* second = entry + kNodeEntryWords;
                        child[0] = word(entry + 6);
                        child[1] = word(second + 6);
                        fetchNode(child[0]);
                        fetchNode(child[1]);
                        isLeaf[0] = isLeaf[1] = 0;
                        take[0] = enter(entry, keys[0]);
                        take[1] = enter(second, keys[1]);
                        break;
                    }
                    case 1: {  // a leaf, then a node
                        const float* second = entry + kLeafEntryWords;
                        child[0] = word(entry + 3);
                        child[1] = word(second + 6);
                        fetchLeaf(child[0]);
                        fetchNode(child[1]);
                        isLeaf[0] = 1;
                        isLeaf[1] = 0;
                        take[0] = takeLeaf(entry);
                        take[1] = enter(second, keys[1]);
                        break;
                    }
                    case 2: {  // a node, then a leaf
                        const float* second = entry + kNodeEntryWords;
                        child[0] = word(entry + 6);
                        child[1] = word(second + 3);
                        fetchNode(child[0]);
                        fetchLeaf(child[1]);
                        isLeaf[0] = 0;
                        isLeaf[1] = 1;
                        take[0] = enter(entry, keys[0]);
                        take[1] = takeLeaf(second);
                        break;
                    }
                    default: {  // two leaves, both with this node's key: child 0 first
                        const float* second = entry + kLeafEntryWords;
                        const uint32_t first = word(entry + 3), next = word(second + 3);
                        const bool takeFirst = takeLeaf(entry), takeNext = takeLeaf(second);
                        if (takeFirst) visitLeaf(first);
                        if (takeNext && keep(key)) visitLeaf(next);
                        goto pop;
                    }
                }
                const int near = keys[1] < keys[0] ? 1 : 0, far = 1 - near;
                if (take[far]) stack.Push(child[far], isLeaf[far], keys[far]);
                if (take[near]) {
                    ref = child[near];
                    leaf = isLeaf[near];
                    key = keys[near];
                    continue;
                }
            }
        }
    pop:
        if (stack.Empty()) break;
        const detail::WalkStack::Entry top = stack.Pop();
        ref = top.ref;
        leaf = top.leaf;
        key = top.key;
    }
}

}  // namespace ckit
