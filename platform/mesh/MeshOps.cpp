/*
 * Welds, reorders, splits and measures triangle meshes, finds face neighbours, and tests a ray
 * against one triangle. The mesh-wide operations call IndicesValid first, because the code after
 * it uses indices as array subscripts without further checks. Welding and adjacency share
 * PointGrid, which proposes nearby vertices that the caller must still confirm. Welding, Optimize
 * and SplitMesh each work out a vertex renumbering and a face order as plain arrays, then hand
 * both to Rebuild, which makes the new mesh and its attribute table.
 */
#include "platform/mesh/MeshOps.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

namespace mesh {

bool IndicesValid(const Mesh& m) {
    const size_t n = size_t(m.GetNumFaces()) * 3;
    for (size_t i = 0; i < n; ++i) {
        if (m.GetIndex(i) >= m.GetNumVertices()) return false;
    }
    return true;
}

// Works in two passes: the first cuts the faces into runs, the second finds the vertex span of
// each run. Attributes 0 0 1 1 1 0 give three ranges, starting at faces 0, 2 and 5, so an
// attribute that comes back later gets a second range. The indices must be current when this is
// called, since the spans come from them.
void RebuildAttributeTable(Mesh& m) {
    std::vector<AttributeRange> table;
    const uint32_t* attr = m.GetAttributes();
    for (uint32_t f = 0; f < m.GetNumFaces(); ++f) {
        if (table.empty() || table.back().attribId != attr[f]) {
            table.push_back({attr[f], f, 0, 0, 0});
        }
        table.back().faceCount++;
    }
    for (AttributeRange& r : table) {
        // A range is opened by a face, so it holds at least one and these start values are always
        // replaced. The span runs from lowest to highest index and counts the vertices between
        // them even if the run skips them: indices 4, 9 and 6 give start 4 and count 6.
        uint32_t lo = 0xFFFFFFFFu, hi = 0;
        for (uint32_t f = r.faceStart; f < r.faceStart + r.faceCount; ++f) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = m.GetIndex(size_t(f) * 3 + k);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        r.vertexStart = lo;
        r.vertexCount = hi - lo + 1;
    }
    m.SetAttributeTable(std::move(table));
}

namespace {

// Position of a vertex: the first POSITION element, else the first three floats.
void PositionOf(const Mesh& m, uint32_t v, float out[3]) {
    // With no position element and a stride below 12 bytes the result is the origin, so the
    // vertices of such a mesh all count as one point.
    const VertexElement* e = m.FindElement(gfx::kDeclUsagePosition);
    float f[4] = {0, 0, 0, 0};
    if (e) {
        ReadElement(m.GetVertex(v), *e, f);
    } else if (m.GetStride() >= 12) {
        std::memcpy(f, m.GetVertex(v), 12);
    }
    out[0] = f[0];
    out[1] = f[1];
    out[2] = f[2];
}

// Equal bytes give equal hashes, but different bytes may collide. Callers therefore treat a match
// as a candidate only: the exact weld confirms it with memcmp, the grid's users with Within.
uint64_t HashBytes(const uint8_t* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Groups points lying within `eps` of each other on every axis. For eps 0 equal positions
// (+0 and -0 alike) share a key; otherwise a grid of cells twice eps wide is searched in the
// 27 cells around a point.
class PointGrid {
public:
    explicit PointGrid(float eps) : m_Eps(eps), m_Cell(eps > 0.0f ? eps * 2.0f : 0.0f) {}

    // Visits candidates, not confirmed neighbours: a cell holds points up to its full width apart,
    // and colliding keys can bring in distant ones. The walk cannot be stopped early, so visitors
    // that want the first match must ignore later calls themselves.
    template <class Visit>
    void Near(const float p[3], Visit&& visit) const {
        // A point with an infinite or NaN coordinate has no cell number, so it is looked up by its
        // bit pattern, as Key stored it.
        if (m_Cell == 0.0f || !Finite(p)) {
            auto it = m_Cells.find(Key(p, 0, 0, 0));
            if (it != m_Cells.end()) for (uint32_t id : it->second) visit(id);
            return;
        }
        // Points within eps are at most one cell apart on each axis. With eps 0.5 the cells are
        // 1.0 wide: 0.9 lies in cell 0 and 1.2 in cell 1, so looking in the point's own cell alone
        // would miss the pair.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = m_Cells.find(Key(p, dx, dy, dz));
                    if (it != m_Cells.end()) for (uint32_t id : it->second) visit(id);
                }
    }
    void Add(const float p[3], uint32_t id) { m_Cells[Key(p, 0, 0, 0)].push_back(id); }
    float Eps() const { return m_Eps; }

private:
    static bool Finite(const float p[3]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }
    uint64_t Key(const float p[3], int dx, int dy, int dz) const {
        if (m_Cell == 0.0f || !Finite(p)) {
            float q[3];
            // Negative zero compares equal to zero and is replaced by positive zero here. Without
            // this the two would hash differently, although Within calls them equal.
            for (int i = 0; i < 3; ++i) q[i] = p[i] == 0.0f ? 0.0f : p[i];
            return HashBytes(reinterpret_cast<const uint8_t*>(q), sizeof q);
        }
        int64_t c[3] = {int64_t(std::floor(double(p[0]) / m_Cell)) + dx, int64_t(std::floor(double(p[1]) / m_Cell)) + dy,
                        int64_t(std::floor(double(p[2]) / m_Cell)) + dz};
        return HashBytes(reinterpret_cast<const uint8_t*>(c), sizeof c);
    }
    float m_Eps;
    float m_Cell;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_Cells;
};

bool Within(const float a[3], const float b[3], float eps) {
    for (int i = 0; i < 3; ++i) {
        // The second test is for equal infinities: their difference is NaN and fails the first. A
        // NaN coordinate fails both, so such a point matches nothing, not even itself.
        if (!(std::fabs(a[i] - b[i]) <= eps) && !(a[i] == b[i])) return false;
    }
    return true;
}

// The weld epsilon of an element; negative when the element must match bitwise.
float EpsilonOf(const VertexElement& e, const WeldEpsilons& w) {
    // A type of size zero does not block a merge: ElementsClose then compares no bytes and reports
    // a match before it looks at the epsilon.
    if (gfx::DeclTypeSize(e.type) == 0) return -1.0f;
    // Relies on the float types having the lowest type numbers, up to kDeclTypeFloat4. Colours
    // join them, so a colour can be given a tolerance too.
    const bool floats = e.type <= gfx::kDeclTypeFloat4 || e.type == gfx::kDeclTypeD3dColor;
    if (!floats) return -1.0f;
    switch (e.usage) {
    case gfx::kDeclUsagePosition: return w.position;
    case gfx::kDeclUsageBlendWeight: return w.blendWeights;
    case gfx::kDeclUsageNormal: return w.normal;
    case gfx::kDeclUsagePSize: return w.pSize;
    case gfx::kDeclUsageColor: return e.usageIndex == 0 ? w.diffuse : w.specular;
    case gfx::kDeclUsageTexCoord: return e.usageIndex < 8 ? w.texCoord[e.usageIndex] : -1.0f;
    case gfx::kDeclUsageTangent: return w.tangent;
    case gfx::kDeclUsageBinormal: return w.binormal;
    case gfx::kDeclUsageTessFactor: return w.tessFactor;
    default: return -1.0f;
    }
}

bool ElementsClose(const uint8_t* a, const uint8_t* b, const VertexElement& e, float eps) {
    const uint32_t size = gfx::DeclTypeSize(e.type);
    // Bitwise equality is tested first, so identical NaNs or infinities match although the
    // subtraction below would reject them. It also settles the elements that have no epsilon.
    if (std::memcmp(a + e.offset, b + e.offset, size) == 0) return true;
    if (eps < 0.0f) return false;
    float fa[4], fb[4];
    if (!ReadElement(a, e, fa) || !ReadElement(b, e, fb)) return false;
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(fa[i] - fb[i]) <= eps)) return false;
    }
    return true;
}

// Copies per new vertex its old vertex and rewrites the indices through `oldToNew`.
std::unique_ptr<Mesh> Rebuild(const Mesh& m, const std::vector<uint32_t>& newToOld,
                              const std::vector<uint32_t>& oldToNew, const std::vector<uint32_t>& faceOrder,
                              const std::vector<uint32_t>& indices, uint32_t options) {
    std::unique_ptr<Mesh> out =
        Mesh::Create(uint32_t(faceOrder.size()), uint32_t(newToOld.size()), options, m.GetDeclaration());
    if (!out) return nullptr;
    for (size_t v = 0; v < newToOld.size(); ++v) {
        std::memcpy(out->GetVertex(uint32_t(v)), m.GetVertex(newToOld[v]), m.GetStride());
    }
    for (size_t f = 0; f < faceOrder.size(); ++f) {
        for (int k = 0; k < 3; ++k) out->SetIndex(f * 3 + k, oldToNew[indices[f * 3 + k]]);
        out->GetAttributes()[f] = m.GetAttributes()[faceOrder[f]];
    }
    RebuildAttributeTable(*out);
    return out;
}

}  // namespace

// Each vertex gets a representative in `rep`, itself or an earlier survivor, and the renumbering
// follows from that. Because vertices are visited in order, the lowest-numbered vertex of a group
// survives and its values stand for the group.
bool WeldVertices(Mesh& m, uint32_t flags, const WeldEpsilons* epsilons) {
    if (!IndicesValid(m)) return false;
    const WeldEpsilons eps = epsilons ? *epsilons : WeldEpsilons{};
    const uint32_t n = m.GetNumVertices();
    const uint32_t stride = m.GetStride();
    std::vector<uint32_t> rep(n);
    std::iota(rep.begin(), rep.end(), 0u);

    bool anyEps = false;
    std::vector<float> elementEps;
    for (const VertexElement& e : m.GetElements()) {
        elementEps.push_back(EpsilonOf(e, eps));
        if (elementEps.back() > 0.0f) anyEps = true;
    }
    const bool partial = (flags & kWeldPartialMatches) != 0;

    // The bytewise path is taken only if no element has a positive epsilon. It is stricter than
    // the grid path with epsilon 0, where positive and negative zero in a float element still
    // match.
    if (!anyEps && !partial) {
        // The exact form: whole vertices, byte for byte.
        std::unordered_map<uint64_t, std::vector<uint32_t>> seen;
        for (uint32_t v = 0; v < n; ++v) {
            const uint8_t* bytes = m.GetVertex(v);
            auto& bucket = seen[HashBytes(bytes, stride)];
            for (uint32_t r : bucket) {
                if (std::memcmp(m.GetVertex(r), bytes, stride) == 0) { rep[v] = r; break; }
            }
            // Only survivors enter the bucket, so a representative is never itself merged into
            // another vertex.
            if (rep[v] == v) bucket.push_back(v);
        }
    } else {
        PointGrid grid(std::max(eps.position, 0.0f));
        for (uint32_t v = 0; v < n; ++v) {
            float p[3];
            PositionOf(m, v, p);
            uint8_t* bytes = m.GetVertex(v);
            uint32_t found = v;
            grid.Near(p, [&](uint32_t r) {
                // The first match wins. In partial mode this also stops later candidates from
                // overwriting elements of a vertex that has already found its survivor.
                if (found != v) return;
                float q[3];
                PositionOf(m, r, q);
                // Partial matching copies elements between vertices, so it must be kept to those
                // at the same place. Without this test a mere cell neighbour or a hash collision
                // could pass on its normal or colour.
                if (!Within(p, q, grid.Eps())) return;
                const uint8_t* rb = m.GetVertex(r);
                bool all = true;
                for (size_t i = 0; i < m.GetElements().size(); ++i) {
                    const VertexElement& e = m.GetElements()[i];
                    if (ElementsClose(rb, bytes, e, elementEps[i])) {
                        // The survivor's value replaces this vertex's own even when the vertex as
                        // a whole does not merge. Two corners with close normals but different
                        // texture coordinates thus end with one normal and stay two vertices.
                        if (partial) std::memcpy(bytes + e.offset, rb + e.offset, gfx::DeclTypeSize(e.type));
                    } else {
                        all = false;
                    }
                }
                // Merge only vertices now equal in every element they hold (within epsilon).
                if (all) found = r;
            });
            if (found != v) {
                rep[v] = found;
            } else {
                grid.Add(p, v);
            }
        }
    }

    std::vector<uint32_t> oldToNew(n), newToOld;
    for (uint32_t v = 0; v < n; ++v) {
        if (rep[v] == v) {
            oldToNew[v] = uint32_t(newToOld.size());
            newToOld.push_back(v);
        }
    }
    // Nothing merged, so indices and table stay as they are; elements aligned by partial matching
    // have already been written into the mesh.
    if (newToOld.size() == n) return true;
    // Survivors were numbered in the loop above and represent themselves, so they keep their
    // number here. With rep 0 1 0 3 the survivors 0, 1 and 3 become 0, 1 and 2, and the map ends
    // as 0 1 0 2.
    for (uint32_t v = 0; v < n; ++v) oldToNew[v] = oldToNew[rep[v]];
    std::vector<uint32_t> faces(m.GetNumFaces()), indices(size_t(m.GetNumFaces()) * 3);
    std::iota(faces.begin(), faces.end(), 0u);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = m.GetIndex(i);
    std::unique_ptr<Mesh> welded = Rebuild(m, newToOld, oldToNew, faces, indices, m.GetOptions());
    if (!welded) return false;
    m = std::move(*welded);
    return true;
}

// First gives each vertex a point number, so that corners split by normals or texture coordinates
// still join, then pairs edges by those numbers. Vertices are compared with the first vertex of a
// point, not chained: at epsilon 1, positions 0, 0.8 and 1.6 along one axis give two points, the
// third being 1.6 from the first.
std::vector<uint32_t> GenerateAdjacency(const Mesh& m, float epsilon) {
    if (!IndicesValid(m)) return {};
    const uint32_t n = m.GetNumVertices();
    std::vector<uint32_t> point(n);
    PointGrid grid(std::max(epsilon, 0.0f));
    for (uint32_t v = 0; v < n; ++v) {
        float p[3];
        PositionOf(m, v, p);
        uint32_t found = v;
        grid.Near(p, [&](uint32_t r) {
            if (found != v) return;
            float q[3];
            PositionOf(m, r, q);
            if (Within(p, q, grid.Eps())) found = r;
        });
        point[v] = found;
        if (found == v) grid.Add(p, v);
    }
    const uint32_t faces = m.GetNumFaces();
    std::vector<uint32_t> adj(size_t(faces) * 3, kNoFace);
    // Open edges by (from, to) point; a face's edge meets the first open reversed edge.
    std::unordered_map<uint64_t, std::vector<uint32_t>> open;
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t a = point[m.GetIndex(size_t(f) * 3 + k)];
            const uint32_t b = point[m.GetIndex(size_t(f) * 3 + (k + 1) % 3)];
            // An edge whose ends fall on one point has no length and no neighbour; its entry stays
            // kNoFace.
            if (a == b) continue;
            // Neighbours of like winding run along their common edge in opposite directions. Face
            // 0 1 2 opens the edge 1 to 2; face 2 1 3 starts with 2 to 1, looks up 1 to 2 and
            // finds it. Faces of opposed winding do not pair.
            auto it = open.find((uint64_t(b) << 32) | a);
            bool matched = false;
            if (it != open.end()) {
                auto& list = it->second;
                for (size_t j = 0; j < list.size(); ++j) {
                    const uint32_t other = list[j];
                    // A collapsed face can hold an edge and its reverse; skipping its own entries
                    // keeps it from becoming its own neighbour.
                    if (other / 3 == f) continue;
                    adj[size_t(f) * 3 + k] = other / 3;
                    adj[other] = f;
                    // A paired edge is closed, so where three or more faces meet at one edge each
                    // entry still gets at most one partner and the links stay mutual.
                    list.erase(list.begin() + long(j));
                    matched = true;
                    break;
                }
            }
            if (!matched) open[(uint64_t(a) << 32) | b].push_back(f * 3 + k);
        }
    }
    return adj;
}

// Orders the faces first and the vertices second, because the vertex numbering follows the first
// use in the final index order. The source is left untouched, and `vertexRemap` is written only
// when the copy was made.
std::unique_ptr<Mesh> Optimize(const Mesh& m, uint32_t flags, std::vector<uint32_t>* vertexRemap) {
    if (!IndicesValid(m)) return nullptr;
    const uint32_t faces = m.GetNumFaces();
    const uint32_t n = m.GetNumVertices();
    std::vector<uint32_t> order(faces);
    std::iota(order.begin(), order.end(), 0u);
    const uint32_t* attr = m.GetAttributes();
    if (flags & kOptAttrSort) {
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return attr[a] < attr[b]; });
    }
    std::vector<uint32_t> indices(size_t(faces) * 3);
    for (uint32_t f = 0; f < faces; ++f) {
        for (int k = 0; k < 3; ++k) indices[size_t(f) * 3 + k] = m.GetIndex(size_t(order[f]) * 3 + k);
    }
    if (flags & kOptVertexCache) {
        // Each run of one attribute separately, so faces never cross into another run.
        std::vector<uint32_t> out(indices.size());
        uint32_t start = 0;
        // Without the attribute sort, one attribute may form several runs, and each is ordered on
        // its own.
        while (start < faces) {
            uint32_t end = start + 1;
            while (end < faces && attr[order[end]] == attr[order[start]]) ++end;
            // The optimiser keeps each triangle's corners (and so its winding) as given, and
            // every face of the run has the same attribute, so the faces need no remap.
            meshopt_optimizeVertexCache(out.data() + size_t(start) * 3, indices.data() + size_t(start) * 3,
                                        size_t(end - start) * 3, n);
            start = end;
        }
        indices.swap(out);
    }
    std::vector<uint32_t> newToOld, oldToNew(n, 0xFFFFFFFFu);
    if (flags & (kOptCompact | kOptVertexCache)) {
        // Numbers vertices as the faces first use them: indices 7 2 5 2 7 9 become 0 1 2 1 0 3.
        for (uint32_t idx : indices) {
            if (oldToNew[idx] == 0xFFFFFFFFu) {
                oldToNew[idx] = uint32_t(newToOld.size());
                newToOld.push_back(idx);
            }
        }
        // Without compaction the unused vertices are kept, placed behind the used ones in their
        // old order.
        if (!(flags & kOptCompact)) {
            for (uint32_t v = 0; v < n; ++v) {
                if (oldToNew[v] == 0xFFFFFFFFu) {
                    oldToNew[v] = uint32_t(newToOld.size());
                    newToOld.push_back(v);
                }
            }
        }
    } else {
        newToOld.resize(n);
        std::iota(newToOld.begin(), newToOld.end(), 0u);
        oldToNew = newToOld;
    }
    std::unique_ptr<Mesh> out = Rebuild(m, newToOld, oldToNew, order, indices, m.GetOptions());
    if (out && vertexRemap) *vertexRemap = newToOld;
    return out;
}

// Fills one piece at a time: `map` tells which vertices the open piece holds, and flush turns the
// collected faces into a mesh. A vertex used by several pieces is copied into each. With a limit
// of 4, faces 0 1 2 and 2 1 3 share a piece; face 3 4 5 would make six vertices, so it starts the
// next, with its own copy of vertex 3.
std::vector<std::unique_ptr<Mesh>> SplitMesh(const Mesh& m, uint32_t maxVertices, uint32_t options) {
    std::vector<std::unique_ptr<Mesh>> pieces;
    // Three is the least that holds any triangle, which guarantees that a face fits into an empty
    // piece after a flush.
    if (maxVertices < 3 || !IndicesValid(m)) return pieces;
    if (!(options & kMesh32Bit)) maxVertices = std::min(maxVertices, kMax16BitVertices);
    const uint32_t faces = m.GetNumFaces();
    std::vector<uint32_t> map(m.GetNumVertices(), 0xFFFFFFFFu);
    std::vector<uint32_t> newToOld, pieceFaces, pieceIndices;
    auto flush = [&]() {
        if (pieceFaces.empty()) return;
        std::vector<uint32_t> oldToNew(m.GetNumVertices(), 0);
        for (size_t v = 0; v < newToOld.size(); ++v) oldToNew[newToOld[v]] = uint32_t(v);
        std::unique_ptr<Mesh> piece = Rebuild(m, newToOld, oldToNew, pieceFaces, pieceIndices, options);
        if (piece) pieces.push_back(std::move(piece));
        // Only the entries this piece set are cleared, which spares a pass over the whole map for
        // each piece.
        for (uint32_t v : newToOld) map[v] = 0xFFFFFFFFu;
        newToOld.clear();
        pieceFaces.clear();
        pieceIndices.clear();
    };
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t fresh = 0;
        uint32_t corner[3];
        for (int k = 0; k < 3; ++k) {
            corner[k] = m.GetIndex(size_t(f) * 3 + k);
            bool counted = map[corner[k]] != 0xFFFFFFFFu;
            // A corner repeated within the face is counted once, or a degenerate face could end a
            // piece too early.
            for (int j = 0; j < k; ++j) counted = counted || corner[j] == corner[k];
            if (!counted) ++fresh;
        }
        if (newToOld.size() + fresh > maxVertices) flush();
        for (int k = 0; k < 3; ++k) {
            if (map[corner[k]] == 0xFFFFFFFFu) {
                map[corner[k]] = uint32_t(newToOld.size());
                newToOld.push_back(corner[k]);
            }
            pieceIndices.push_back(corner[k]);
        }
        pieceFaces.push_back(f);
    }
    flush();
    return pieces;
}

// Lower is better: two triangles sharing an edge load four vertices, a ratio of 2, while triangles
// that share nothing cost 3 each. An empty or invalid mesh gives 0, which is not a measurement.
float VertexCacheMissRatio(const Mesh& m) {
    if (m.GetNumFaces() == 0 || !IndicesValid(m)) return 0.0f;
    std::vector<uint32_t> indices(size_t(m.GetNumFaces()) * 3);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = m.GetIndex(i);
    meshopt_VertexCacheStatistics s =
        meshopt_analyzeVertexCache(indices.data(), indices.size(), m.GetNumVertices(), 16, 0, 0);
    return s.acmr;
}

// Computes in double and writes the outputs only on a hit. For the triangle (0,0,0), (1,0,0),
// (0,1,0), origin (0.25,0.25,1) and direction (0,0,-2), det is 2, u and v are 0.25 and the
// distance is 0.5, half the direction's length.
bool IntersectTriangle(const float origin[3], const float direction[3], const float v0[3], const float v1[3],
                       const float v2[3], float& u, float& v, float& distance) {
    // Moller and Trumbore's test: the hit's barycentric coordinates from two cross products.
    const double e1[3] = {double(v1[0]) - v0[0], double(v1[1]) - v0[1], double(v1[2]) - v0[2]};
    const double e2[3] = {double(v2[0]) - v0[0], double(v2[1]) - v0[1], double(v2[2]) - v0[2]};
    const double d[3] = {direction[0], direction[1], direction[2]};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // Parallel rays and degenerate triangles have no single hit (and NaNs fail here too).
    if (!(std::fabs(det) > 1e-12)) return false;
    // The sign of det tells which side the ray comes from. Dividing by the signed value corrects
    // u, v and the distance alike, so both sides are accepted.
    const double inv = 1.0 / det;
    const double t[3] = {double(origin[0]) - v0[0], double(origin[1]) - v0[1], double(origin[2]) - v0[2]};
    const double bu = (t[0] * p[0] + t[1] * p[1] + t[2] * p[2]) * inv;
    if (bu < 0.0 || bu > 1.0) return false;
    const double q[3] = {t[1] * e1[2] - t[2] * e1[1], t[2] * e1[0] - t[0] * e1[2], t[0] * e1[1] - t[1] * e1[0]};
    const double bv = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (bv < 0.0 || bu + bv > 1.0) return false;
    const double along = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    // Written as a negation so that NaN is refused: a NaN origin passes the two range tests above,
    // whose comparisons are all false for it.
    if (!(along >= 0.0)) return false;
    u = float(bu);
    v = float(bv);
    distance = float(along);
    return true;
}

}  // namespace mesh
