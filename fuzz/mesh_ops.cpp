// Bytes as a mesh and its skin, through welding, optimising, splitting and the indexed blended
// conversion. Whatever the bytes, each step keeps every triangle with its winding and its
// promises (no unused vertex after compaction, small pieces, every face's bones in its palette),
// or refuses the mesh; nothing is read out of bounds.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/mesh/MeshOps.h"
#include "platform/mesh/SkinInfo.h"

namespace {

using namespace mesh;

// Position fills bytes 0 to 11, colour 12 to 15 and one texture coordinate pair 16 to 23. The
// target writes vertices through the raw offsets 12 and 16, so a change here must be matched
// there.
const VertexElement kLayout[] = {
    {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
    {0, 12, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageColor, 0},
    {0, 16, gfx::kDeclTypeFloat2, 0, gfx::kDeclUsageTexCoord, 0},
    gfx::kVertexElementEnd,
};

class Bytes {
public:
    Bytes(const uint8_t* d, size_t n) : m_Data(d), m_Size(n) {}
    // Past the end it yields 0, so a short input still builds a complete mesh: empty input gives
    // one vertex, no faces and no bones.
    uint8_t Next() { return m_Pos < m_Size ? m_Data[m_Pos++] : 0; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

// Names a face by its corners' bytes instead of its indices, so the key survives renumbering of
// vertices. Starting at the smallest corner keeps the cyclic order: corners B, C, A give ABC,
// while the reversed face A, C, B gives ACB.
std::string FaceKey(const Mesh& m, uint32_t f) {
    std::string c[3];
    for (int k = 0; k < 3; ++k) {
        c[k].assign(reinterpret_cast<const char*>(m.GetVertex(m.GetIndex(size_t(f) * 3 + k))), m.GetStride());
    }
    int first = 0;
    for (int k = 1; k < 3; ++k)
        if (c[k] < c[first]) first = k;
    return c[first] + c[(first + 1) % 3] + c[(first + 2) % 3] + std::to_string(m.GetAttributes()[f]);
}

// A multiset ignores face order but still counts duplicates, so losing one of two identical
// triangles shows.
std::multiset<std::string> Faces(const Mesh& m) {
    std::multiset<std::string> out;
    for (uint32_t f = 0; f < m.GetNumFaces(); ++f) out.insert(FaceKey(m, f));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    // At least one vertex, because the count is later a divisor for indices and bone influences.
    const uint32_t vertices = 1 + in.Next() % 64;
    const uint32_t faces = in.Next() % 64;
    const uint32_t bones = in.Next() % 40;
    const bool wild = (in.Next() & 1) != 0;  // indices left unchecked, to be refused
    std::unique_ptr<Mesh> m = Mesh::Create(faces, vertices, 0, kLayout);
    if (!m) __builtin_trap();
    for (uint32_t v = 0; v < vertices; ++v) {
        // Coordinates come from a coarse grid so that identical vertices turn up often and welding
        // has work to do.
        float p[3] = {float(in.Next() % 4), float(in.Next() % 4), float(in.Next() % 2)};
        std::memcpy(m->GetVertex(v), p, 12);
        m->GetVertex(v)[12] = in.Next() & 3;
        float uv[2] = {float(in.Next() % 3) * 0.5f, 0.0f};
        std::memcpy(m->GetVertex(v) + 16, uv, 8);
    }
    bool valid = true;
    for (size_t i = 0; i < size_t(faces) * 3; ++i) {
        uint32_t index = in.Next();
        if (!wild) index %= vertices;
        // A wild mesh may still be valid. With 10 vertices, byte 200 becomes index 0 when tame;
        // when wild it stays 200 and spoils the mesh, but a wild 7 does not.
        if (index >= vertices) valid = false;
        m->SetIndex(i, index);
    }
    for (uint32_t f = 0; f < faces; ++f) m->GetAttributes()[f] = in.Next() % 3;
    if (IndicesValid(*m) != valid) __builtin_trap();
    // An invalid mesh has at least one face, so an empty result from splitting or adjacency here
    // means refusal, not an empty mesh.
    if (!valid) {
        if (WeldVertices(*m) || Optimize(*m, kOptCompact) || !SplitMesh(*m, 8, 0).empty() ||
            !GenerateAdjacency(*m, 0.0f).empty()) {
            __builtin_trap();
        }
        return 0;
    }

    // Welding keeps every corner's bytes in place.
    std::vector<std::string> corners;
    for (size_t i = 0; i < size_t(faces) * 3; ++i) {
        corners.emplace_back(reinterpret_cast<const char*>(m->GetVertex(m->GetIndex(i))), m->GetStride());
    }
    // Welding works on a clone because the skin below is applied to the original mesh with its
    // original vertex numbering.
    std::unique_ptr<Mesh> welded = m->Clone(0, kLayout);
    if (!welded || !WeldVertices(*welded)) __builtin_trap();
    for (size_t i = 0; i < corners.size(); ++i) {
        if (std::memcmp(welded->GetVertex(welded->GetIndex(i)), corners[i].data(), welded->GetStride()) != 0) __builtin_trap();
    }

    // Adjacency is symmetric.
    const std::vector<uint32_t> adj = GenerateAdjacency(*welded, 0.0f);
    if (adj.size() != size_t(faces) * 3) __builtin_trap();
    for (uint32_t f = 0; f < faces; ++f) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t g = adj[size_t(f) * 3 + k];
            if (g == kNoFace) continue;
            // If face 0 names face 2 as a neighbour, entries 6 to 8 must contain 0. The range test
            // comes first so that the search stays inside the array.
            if (g >= faces || std::find(adj.begin() + long(g) * 3, adj.begin() + long(g) * 3 + 3, f) ==
                                  adj.begin() + long(g) * 3 + 3) {
                __builtin_trap();
            }
        }
    }

    // Optimising keeps the triangles, sorts them and leaves no unused vertex.
    std::unique_ptr<Mesh> o = Optimize(*welded, kOptCompact | kOptAttrSort | kOptVertexCache);
    if (!o || Faces(*o) != Faces(*welded)) __builtin_trap();
    if (!std::is_sorted(o->GetAttributes(), o->GetAttributes() + o->GetNumFaces())) __builtin_trap();
    std::vector<bool> used(o->GetNumVertices(), false);
    for (size_t i = 0; i < size_t(faces) * 3; ++i) used[o->GetIndex(i)] = true;
    // With no faces nothing is marked, so the compacted mesh must then have no vertices at all.
    if (std::find(used.begin(), used.end(), false) != used.end()) __builtin_trap();

    // Small pieces hold the faces in order.
    const uint32_t limit = 3 + in.Next() % 20;
    std::vector<std::string> joined;
    for (const auto& p : SplitMesh(*o, limit, 0)) {
        if (p->GetNumVertices() > limit || p->Is32Bit()) __builtin_trap();
        for (uint32_t f = 0; f < p->GetNumFaces(); ++f) joined.push_back(FaceKey(*p, f));
    }
    if (joined.size() != faces) __builtin_trap();
    for (uint32_t f = 0; f < faces; ++f) {
        if (joined[f] != FaceKey(*o, f)) __builtin_trap();
    }

    // The skin: each bone some vertices with weights from the bytes.
    std::unique_ptr<SkinInfo> skin = SkinInfo::Create(vertices, bones);
    if (!skin) __builtin_trap();
    for (uint32_t b = 0; b < bones; ++b) {
        std::vector<uint32_t> vs;
        std::vector<float> ws;
        const uint32_t n = in.Next() % 6;
        for (uint32_t i = 0; i < n; ++i) {
            // A bone may name the same vertex twice or have no vertices, and weights run from 0 to
            // 7/8 without being normalised.
            vs.push_back(in.Next() % vertices);
            ws.push_back(float(in.Next() % 8) / 8.0f);
        }
        if (!skin->SetBoneInfluence(b, vs, ws)) __builtin_trap();
    }
    const uint32_t palette = 1 + in.Next() % 8;
    std::vector<BoneCombination> combos;
    std::unique_ptr<Mesh> blended = skin->ConvertToIndexedBlendedMesh(*m, kOptVertexCache, palette, nullptr, &combos);
    // A null result is also accepted for a mesh without faces.
    if (!blended) {
        // Refused only when a face needs more bones than a palette holds.
        if (faces > 0 && skin->GetMaxFaceInfluences(*m) <= palette) __builtin_trap();
        return 0;
    }
    const VertexElement* bi = blended->FindElement(gfx::kDeclUsageBlendIndices);
    if (!bi || blended->GetNumFaces() != faces || combos.size() != blended->GetAttributeTable().size()) __builtin_trap();
    for (size_t c = 0; c < combos.size(); ++c) {
        const BoneCombination& combo = combos[c];
        if (combo.boneId.size() != palette) __builtin_trap();
        for (uint32_t f = combo.faceStart; f < combo.faceStart + combo.faceCount; ++f) {
            // Each face's attribute must be the index of the combination that covers it, which
            // ties the face to its palette.
            if (f >= faces || blended->GetAttributes()[f] != c) __builtin_trap();
            for (int k = 0; k < 3; ++k) {
                // The stored byte is a palette slot, not a bone number: with a palette of 4 it
                // must be 0 to 3, even when the mesh has 30 bones.
                const uint8_t slot = blended->GetVertex(blended->GetIndex(size_t(f) * 3 + k))[bi->offset];
                if (slot >= palette) __builtin_trap();
            }
        }
    }
    return 0;
}
