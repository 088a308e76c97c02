/*
 * Turns triangle meshes into closed shadow volumes whose edges can be pulled apart without leaving
 * gaps. AddMesh copies a part's vertices and indices out of its buffers, AddTriangles reduces them
 * to a set of distinct triangles, and BuildVolume pairs each directed edge with its reverse,
 * stitching zero-area triangles where the two faces do not share vertices. Finished volumes are
 * welded, optimised and, if large, split, then wait in m_Finished until CreateMeshes turns them
 * into render meshes and empties the list.
 */
#include "models/compile/ShadowVolumeBuilder.h"

#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/math/Math.h"
#include "platform/mesh/MeshOps.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModel.h"

namespace {

// Ordered by x, then y, then z, as a tuple of the three orders them (a NaN stops the comparison
// there, as unordered), spelt out: the tuple's comparison was a tenth of a level's load.
bool Less(const Vec3& a, const Vec3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

bool HasUsage(const gfx::VertexElement* layout, uint8_t usage) {
    if (!layout) return false;
    for (uint32_t i = 0; i < gfx::kMaxVertexElements && !gfx::IsVertexElementEnd(layout[i]); ++i)
        if (layout[i].usage == usage) return true;
    return false;
}

// What an open edge remembers of the face that put it in the table: the face normal, to judge
// sharpness, and two positions in the output vertex list, to share or stitch. The entry lives
// until a face with the reversed edge takes it out.
struct EdgeEntry {
    Vec3 normal;
    uint32_t a;  // the owning face's index of the edge's first corner
    uint32_t b;
};

using Edge = std::pair<ShadowVolumeBuilder::ShadowVertex, ShadowVolumeBuilder::ShadowVertex>;

// The open edges are only looked up, taken out and counted, never walked in order, so a hashed
// table builds the same volume as an ordered one with a fraction of the comparisons (a model's
// volumes were most of a level's load). The hash agrees with the vertices' equality: minus and
// plus zero are equal, so they hash alike. A NaN equals every number under that equality, which
// no hash can agree with: a set holding one keeps the ordered table.
uint64_t FloatKey(float f) {
    if (f == 0.0f) f = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

bool SameVec(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

struct EdgeHash {
    size_t operator()(const Edge& e) const {
        uint64_t h = 0;
        for (const ShadowVolumeBuilder::ShadowVertex* v : {&e.first, &e.second})
            for (const uint64_t k : {FloatKey(v->position.x), FloatKey(v->position.y), FloatKey(v->position.z),
                                     uint64_t(v->blendIndices), FloatKey(v->weights.x), FloatKey(v->weights.y),
                                     FloatKey(v->weights.z)})
                h = (h ^ k) * 0x100000001B3ull + (h >> 29);
        return size_t(h);
    }
};

struct EdgeEqual {
    bool operator()(const Edge& a, const Edge& b) const {
        const auto same = [](const ShadowVolumeBuilder::ShadowVertex& p, const ShadowVolumeBuilder::ShadowVertex& q) {
            return SameVec(p.position, q.position) && p.blendIndices == q.blendIndices && SameVec(p.weights, q.weights);
        };
        return same(a.first, b.first) && same(a.second, b.second);
    }
};

// Checks just the float fields that take part in edge equality; triangle normals are left out
// because no table key contains them.
bool HoldsNaN(const ShadowVolumeBuilder::TriangleSet& set) {
    for (const ShadowVolumeBuilder::ShadowTriangle& t : set)
        for (const ShadowVolumeBuilder::ShadowVertex& v : t.v)
            for (const float f : {v.position.x, v.position.y, v.position.z, v.weights.x, v.weights.y, v.weights.z})
                if (std::isnan(f)) return true;
    return false;
}

// The faces of the set and the zero-area triangles along their edges (the front pass), then a
// back-facing copy of the faces when edges stay open; true when every edge was closed.
template <class EdgeTable>
bool BuildFaces(const ShadowVolumeBuilder::TriangleSet& set, EdgeTable& edges,
                std::vector<ShadowVolumeBuilder::OutputVertex>& out, std::vector<uint32_t>& indices) {
    using ShadowTriangle = ShadowVolumeBuilder::ShadowTriangle;
    using ShadowVertex = ShadowVolumeBuilder::ShadowVertex;
    // The front pass records edges that found no partner. The back pass records none and closes
    // what is left: a front edge a to b that stayed open is met by b to a in the flipped copy of
    // the same triangle.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1 && edges.empty()) break;
        for (const ShadowTriangle& source : set) {
            ShadowTriangle tri = source;
            Vec3 n = tri.normal;
            if (pass == 1) {
                // Swapping two corners reverses the winding: (a, b, c) becomes (a, c, b), with
                // edges a-c, c-b and b-a, each the reverse of a front edge.
                std::swap(tri.v[1], tri.v[2]);
                tri.normal = -tri.normal;
                // Vertices of back faces carry a zero normal, which sets them apart from front
                // vertices at the same position.
                n = {0, 0, 0};
            }
            bool matched[3] = {false, false, false};
            bool smooth[3] = {false, false, false};
            uint32_t nA[3] = {0, 0, 0}, nB[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const ShadowVertex& a = tri.v[k];
                const ShadowVertex& b = tri.v[(k + 1) % 3];
                // Neighbouring faces with the same winding run along their common edge in opposite
                // directions, so the partner of a-b is stored under b-a.
                auto it = edges.find({b, a});
                if (it == edges.end()) continue;
                matched[k] = true;
                const Vec3 m = it->second.normal;
                nB[k] = it->second.a;  // the neighbour gave b its first corner
                nA[k] = it->second.b;
                // Taken out once paired, so an entry serves one partner; a third face on the same
                // edge has to open it anew or find another. The fields needed later were copied
                // above, before the iterator became invalid.
                edges.erase(it);
                // In the front pass an edge is smooth when the dot product of the two normals
                // reaches 1, so unit normals must point the same way. In the back pass the face's
                // vertices have zero normals, so sharing is right only if the stored front normal
                // is zero as well.
                const bool sharp = pass == 0 ? Vec3Dot(m, tri.normal) < 1.0f : !(m == Vec3{0, 0, 0});
                smooth[k] = !sharp;
            }
            uint32_t corner[3];
            for (int i = 0; i < 3; ++i) {
                const int before = (i + 2) % 3;
                // Corner i starts edge i and ends edge i - 1 (for corner 0, edge 2). A smooth
                // partner on either one lends its vertex, the starting edge first; otherwise the
                // corner gets a new vertex with this face's normal.
                if (matched[i] && smooth[i]) {
                    corner[i] = nA[i];
                } else if (matched[before] && smooth[before]) {
                    corner[i] = nB[before];
                } else {
                    corner[i] = uint32_t(out.size());
                    out.push_back({tri.v[i].position, tri.v[i].weights, tri.v[i].blendIndices, n});
                }
            }
            indices.insert(indices.end(), {corner[0], corner[1], corner[2]});
            for (int k = 0; k < 3; ++k) {
                const uint32_t iA = corner[k], iB = corner[(k + 1) % 3];
                if (!matched[k]) {
                    // Done after the corners are settled, since the entry must hold their final
                    // output indices. If an equal directed edge is already open, emplace keeps the
                    // earlier entry.
                    if (pass == 0) edges.emplace(Edge{tri.v[k], tri.v[(k + 1) % 3]}, EdgeEntry{tri.normal, iA, iB});
                    continue;
                }
                // Where both ends are shared, nothing is added. One end can differ even on a
                // smooth edge, because a corner between two smooth edges takes its vertex from the
                // edge it starts.
                const bool sameA = nA[k] == iA, sameB = nB[k] == iB;
                if (!sameA && !sameB) {
                    // Two triangles fill the gap. With iA = 3, iB = 4, nA = 1 and nB = 0 they are
                    // (4, 3, 0) and (1, 0, 3): 4-3 runs against this face's edge and 1-0 against
                    // the neighbour's, so the winding stays consistent all round.
                    indices.insert(indices.end(), {iB, iA, nB[k], nA[k], nB[k], iA});
                } else if (sameA && !sameB) {
                    indices.insert(indices.end(), {iB, iA, nB[k]});
                } else if (!sameA && sameB) {
                    indices.insert(indices.end(), {iB, iA, nA[k]});
                }
            }
        }
    }
    return edges.empty();
}

}  // namespace

// Position decides first, then blend indices, then weights. Without NaNs, two vertices are
// equivalent here exactly when EdgeEqual calls them equal, so the ordered and the hashed table
// pair the same edges.
bool ShadowVolumeBuilder::ShadowVertex::operator<(const ShadowVertex& o) const {
    if (Less(position, o.position)) return true;
    if (Less(o.position, position)) return false;
    if (blendIndices != o.blendIndices) return blendIndices < o.blendIndices;
    return Less(weights, o.weights);
}

ShadowVolumeBuilder::ShadowTriangle::ShadowTriangle(const ShadowVertex& a, const ShadowVertex& b,
                                                    const ShadowVertex& c, const Vec3& n)
    : normal(n) {
    // Rotates the smallest corner to the front without changing the winding, so a triangle
    // compares equal whichever corner it was listed from. For corners ranked 5, 2, 9 the second
    // branch stores 2, 9, 5, the same cycle. A mirrored triangle stays different.
    if (a < b && a < c) {
        v[0] = a, v[1] = b, v[2] = c;
    } else if (!(a < b) && b < c) {
        v[0] = b, v[1] = c, v[2] = a;
    } else {
        v[0] = c, v[1] = a, v[2] = b;
    }
}

// The normal takes no part, so triangles with equal corners count as the same one.
bool ShadowVolumeBuilder::ShadowTriangle::operator<(const ShadowTriangle& o) const {
    for (int i = 0; i < 3; ++i) {
        if (v[i] < o.v[i]) return true;
        if (o.v[i] < v[i]) return false;
    }
    return false;
}

ShadowVolumeBuilder::ShadowVolumeBuilder(const gfx::VertexElement* outputLayout) : m_OutputLayout(outputLayout) {}
ShadowVolumeBuilder::~ShadowVolumeBuilder() = default;

void ShadowVolumeBuilder::AddTriangles(TriangleSet& set, const gfx::VertexElement* sourceLayout,
                                       const uint8_t* vertices, uint32_t vertexCount, const uint16_t* indices,
                                       uint32_t triangleCount) {
    const bool weights = HasUsage(sourceLayout, gfx::kDeclUsageBlendWeight);
    const bool blend = HasUsage(sourceLayout, gfx::kDeclUsageBlendIndices);
    const uint32_t stride = sourceLayout ? gfx::DeclVertexSize(sourceLayout, 0) : 0;
    // Bytes read per vertex: 12 for the position, 4 more for blend indices, 12 more for weights.
    // Weights without blend indices are not read, hence 12 in that case. A missing layout gives
    // stride 0 and also ends here.
    const uint32_t needed = weights && blend ? 28 : blend ? 16 : 12;
    if (stride < needed) return;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        ShadowVertex corner[3];
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) {
            const uint16_t index = indices[t * 3 + i];
            if (index >= vertexCount) {
                inside = false;  // an index past the part's vertices is not read
                break;
            }
            const uint8_t* p = vertices + size_t(index) * stride;
            std::memcpy(&corner[i].position, p, 12);
            if (weights && blend) {
                std::memcpy(&corner[i].weights, p + 12, 12);
                std::memcpy(&corner[i].blendIndices, p + 24, 4);
            } else if (blend) {
                std::memcpy(&corner[i].blendIndices, p + 12, 4);
            }
        }
        if (!inside) continue;
        const Vec3 n = Vec3Normalize(
            Vec3Cross(corner[1].position - corner[0].position, corner[2].position - corner[0].position));
        set.insert(ShadowTriangle(corner[0], corner[1], corner[2], n));
    }
}

void ShadowVolumeBuilder::AddMesh(const RenModelComponent& part, const gfx::VertexElement* sourceLayout) {
    if (!part.FitsMesh() || !sourceLayout) return;
    RenVertexBuffer* vb = part.mesh->GetVertexBuffer();
    RenIndexBuffer* ib = part.mesh->GetIndexBuffer();
    const uint32_t stride = gfx::DeclVertexSize(sourceLayout, 0);
    if (stride != vb->GetStride()) return;  // the layout does not describe these vertices
    // Indices count from baseVertexIndex, so the locked range starts there and includes the unused
    // vertices below minIndex. With minIndex 10 and numVertices 20, 30 vertices are copied and
    // indices 10 to 29 fit without shifting.
    const uint32_t vertexCount = part.minIndex + part.numVertices;
    const uint32_t indexCount = part.primitiveCount * 3;
    TriangleSet set;
    const auto* vertices = static_cast<const uint8_t*>(vb->LockRange(part.baseVertexIndex, vertexCount, 0));
    if (!vertices) return;
    std::vector<uint8_t> vertexCopy(vertices, vertices + size_t(vertexCount) * stride);
    vb->Unlock();
    const auto* indexBytes = static_cast<const uint8_t*>(ib->LockRange(part.startIndex, indexCount, 0));
    if (!indexBytes) return;
    std::vector<uint16_t> indices(indexCount);
    // Indices are taken as 16-bit, two bytes each.
    std::memcpy(indices.data(), indexBytes, size_t(indexCount) * 2);
    ib->Unlock();
    AddTriangles(set, sourceLayout, vertexCopy.data(), vertexCount, indices.data(), part.primitiveCount);
    BuildVolume(set);
}

void ShadowVolumeBuilder::BuildVolume(const TriangleSet& set) {
    std::vector<OutputVertex> out;
    std::vector<uint32_t> indices;
    bool closed = false;
    if (HoldsNaN(set)) {
        std::map<Edge, EdgeEntry> edges;
        closed = BuildFaces(set, edges, out, indices);
    } else {
        std::unordered_map<Edge, EdgeEntry, EdgeHash, EdgeEqual> edges;
        edges.reserve(set.size());
        closed = BuildFaces(set, edges, out, indices);
    }
    // Stored before the early returns below, so they describe the latest build even when it yields
    // no mesh.
    m_LastVertices = out;
    m_LastIndices = indices;
    if (!closed || out.empty()) return;
    // 32-bit indices when the volume is too large for 16; it is split into 16-bit pieces below.
    const bool wide = out.size() > 65535 || indices.size() > 65535;
    // The index count alone can force the wide form: 21845 triangles make 65535 indices and stay
    // narrow, one more makes 65538.
    const uint32_t options = mesh::kMeshSystemMem | (wide ? uint32_t(mesh::kMesh32Bit) : 0u);
    std::unique_ptr<mesh::Mesh> working =
        mesh::Mesh::Create(uint32_t(indices.size() / 3), uint32_t(out.size()), options, m_OutputLayout);
    if (!working) return;
    const bool weights = HasUsage(m_OutputLayout, gfx::kDeclUsageBlendWeight);
    const bool blend = HasUsage(m_OutputLayout, gfx::kDeclUsageBlendIndices);
    // Position and normal take 24 bytes. With weights and blend indices the total is 40, written
    // at offsets 0 (position), 12 (weights), 24 (indices) and 28 (normal); a smaller stride would
    // let the copies below run into the next vertex.
    const uint32_t packed = 24 + (weights ? 12 : 0) + (blend ? 4 : 0);
    if (working->GetStride() < packed) return;
    for (size_t v = 0; v < out.size(); ++v) {
        uint8_t* p = working->GetVertex(uint32_t(v));
        std::memcpy(p, &out[v].position, 12);
        p += 12;
        if (weights) {
            std::memcpy(p, &out[v].weights, 12);
            p += 12;
        }
        if (blend) {
            std::memcpy(p, &out[v].blendIndices, 4);
            p += 4;
        }
        std::memcpy(p, &out[v].normal, 12);
    }
    for (size_t i = 0; i < indices.size(); ++i) working->SetIndex(i, indices[i]);
    WeldAndOptimize(working);
    if (!wide) {
        m_Finished.push_back(std::move(working));
        return;
    }
    for (std::unique_ptr<mesh::Mesh>& piece : mesh::SplitMesh(*working, kMaxPieceVertices, mesh::kMeshSystemMem)) {
        // Each piece has a vertex list of its own, so it is welded and reordered again after the
        // split.
        WeldAndOptimize(piece);
        m_Finished.push_back(std::move(piece));
    }
}

void ShadowVolumeBuilder::WeldAndOptimize(std::unique_ptr<mesh::Mesh>& m) {
    // Positions, weights and normals must match exactly; the layouts hold nothing else that
    // could differ but blend indices, which always must.
    mesh::WeldEpsilons eps;
    for (float& t : eps.texCoord) t = 1000.0f;
    eps.tangent = 1000.0f;
    eps.binormal = 1000.0f;
    mesh::WeldVertices(*m, mesh::kWeldPartialMatches, &eps);
    // When no optimised mesh comes back, the welded one stays in place.
    if (std::unique_ptr<mesh::Mesh> optimised = mesh::Optimize(*m, mesh::kOptCompact | mesh::kOptVertexCache)) {
        m = std::move(optimised);
    }
}

// Appends to `out` without clearing it and hands over raw pointers that the builder does not keep.
// Emptying m_Finished means a later call delivers just the volumes built since.
void ShadowVolumeBuilder::CreateMeshes(std::vector<RenMesh*>& out) {
    for (const std::unique_ptr<mesh::Mesh>& finished : m_Finished) {
        auto* mesh = new RenMesh;
        mesh->CreateFromMesh(*finished);
        out.push_back(mesh);
    }
    m_Finished.clear();
}
