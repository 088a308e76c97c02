/*
 * Takes an imported mesh to the model's vertex format in steps that share one XFileMesh. A mesh
 * with a skin must pass ConvertToIndexedBlended before FinishMesh accepts it, while a rigid one
 * can go straight there. FinishMesh turns palette slots into bone numbers, welds, optimises and
 * clones to the wanted layout. Conversion and finishing replace the held mesh, so pointers into
 * the earlier vertex data do not survive them. ComputeTangents then works on a mesh whose layout
 * already has room for tangents.
 */
#include "models/import/XFileMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/mesh/MeshOps.h"

namespace modelimport {

const gfx::VertexElement kRigidLayout[] = {
    {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
    {0, 12, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageNormal, 0},
    {0, 24, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageColor, 0},
    {0, 28, gfx::kDeclTypeFloat2, 0, gfx::kDeclUsageTexCoord, 0},
    {0, 36, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageTangent, 0},
    gfx::kVertexElementEnd,
};

const gfx::VertexElement kSkinnedLayout[] = {
    {0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
    {0, 12, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageBlendIndices, 0},
    {0, 16, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageNormal, 0},
    {0, 28, gfx::kDeclTypeFloat2, 0, gfx::kDeclUsageTexCoord, 0},
    {0, 36, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsageTangent, 0},
    {0, 48, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageColor, 0},
    gfx::kVertexElementEnd,
};

bool PrepareSkinnedMesh(XFileMesh& m) {
    // The skin's weights refer to vertices by number, so a different vertex count would put them
    // on the wrong vertices.
    if (!m.mesh || !m.skin || m.skin->GetNumVertices() != m.mesh->GetNumVertices()) return false;
    mesh::RebuildAttributeTable(*m.mesh);
    m.attributeTable = m.mesh->GetAttributeTable();
    m.maxFaceInfluences = m.skin->GetMaxFaceInfluences(*m.mesh);
    return true;
}

void ConvertToIndexedBlended(XFileMesh& m) {
    if (!m.mesh || !m.skin) return;
    // Collected in a local, so a refused conversion leaves the combinations already held as they
    // were.
    std::vector<mesh::BoneCombination> combos;
    std::unique_ptr<mesh::Mesh> blended = m.skin->ConvertToIndexedBlendedMesh(
        *m.mesh, uint32_t(mesh::kMeshManaged) | uint32_t(mesh::kOptVertexCache), kPaletteSize, nullptr, &combos);
    if (!blended) return;
    m.mesh = std::move(blended);
    m.indexedBlended = true;
    m.combinations = std::move(combos);
    m.attributeTable.clear();
    // One range is made per combination, and the mesh is given the same table as the container so
    // that the two agree.
    for (const mesh::BoneCombination& c : m.combinations) {
        m.attributeTable.push_back({c.attribId, c.faceStart, c.faceCount, c.vertexStart, c.vertexCount});
    }
    m.mesh->SetAttributeTable(m.attributeTable);
}

namespace {

uint32_t BlendOffset(const mesh::Mesh& m) {
    const gfx::VertexElement* e = m.FindElement(gfx::kDeclUsageBlendIndices);
    // Zero stands for a missing element, and callers test for it. Both layouts here start with the
    // position, so their blend indices never lie at offset 0.
    return e ? e->offset : 0;
}

// Each vertex's strongest palette slot becomes the model bone of its face's palette, in the
// lowest byte, the others 0 (a slot outside the palette, or an unused one, reads bone 0). Done
// before welding: two copies of a vertex in different palettes may carry the same slot for
// different bones, and only their bones tell whether they are one vertex.
void PaletteSlotsToBones(XFileMesh& m) {
    mesh::Mesh& x = *m.mesh;
    const uint32_t at = BlendOffset(x);
    if (at == 0 || !mesh::IndicesValid(x)) return;
    // Faces share vertices, and each may be converted just once. With the palette {4, 9, 17}, slot
    // 2 becomes bone 17; a second visit would take 17 for a slot, find it outside the palette and
    // write 0.
    std::vector<bool> done(x.GetNumVertices(), false);
    for (uint32_t f = 0; f < x.GetNumFaces(); ++f) {
        // In a converted mesh the face's attribute is used as the index of its bone combination.
        const uint32_t palette = x.GetAttributes()[f];
        const std::vector<uint32_t>* bones = palette < m.combinations.size() ? &m.combinations[palette].boneId : nullptr;
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = x.GetIndex(size_t(f) * 3 + size_t(k));
            if (done[v]) continue;
            done[v] = true;
            uint8_t* p = x.GetVertex(v) + at;
            const uint8_t slot = p[0];
            uint32_t bone = bones && slot < bones->size() ? (*bones)[slot] : 0;
            if (bone == mesh::kNoBone) bone = 0;
            const uint8_t value[4] = {uint8_t(bone & 0xFF), 0, 0, 0};
            std::memcpy(p, value, 4);
        }
    }
}

}  // namespace

bool FinishMesh(XFileMesh& m, const gfx::VertexElement* layout, int64_t& faceChange, int64_t& vertexChange) {
    // Cleared before the checks, so a refused mesh reports no change.
    faceChange = vertexChange = 0;
    if (!m.mesh || (m.skin && !m.indexedBlended)) return false;
    m.finished = true;
    // Taken before welding and kept as signed 64-bit values, so a loss comes out negative: 100
    // vertices welded to 80 give -20.
    const int64_t faces = m.mesh->GetNumFaces(), vertices = m.mesh->GetNumVertices();

    if (m.indexedBlended) PaletteSlotsToBones(m);
    mesh::WeldVertices(*m.mesh);
    // Sorting moves faces, so the table is fetched again along with the new mesh. If no mesh comes
    // back, the welded one stays in use.
    if (auto optimised = mesh::Optimize(*m.mesh, mesh::kOptCompact | mesh::kOptAttrSort | mesh::kOptVertexCache)) {
        m.mesh = std::move(optimised);
        m.attributeTable = m.mesh->GetAttributeTable();
    }
    std::unique_ptr<mesh::Mesh> clone = m.mesh->Clone(m.mesh->GetOptions(), layout);
    if (clone && m.indexedBlended) {
        // The bones go over byte for byte, whatever type the new layout gives the element.
        const uint32_t from = BlendOffset(*m.mesh), to = BlendOffset(*clone);
        // Cloning keeps the vertex numbering, so vertex v is the same vertex in both meshes.
        if (from != 0 && to != 0) {
            for (uint32_t v = 0; v < clone->GetNumVertices(); ++v) {
                std::memcpy(clone->GetVertex(v) + to, m.mesh->GetVertex(v) + from, 4);
            }
        }
    }
    if (clone) m.mesh = std::move(clone);
    faceChange = int64_t(m.mesh->GetNumFaces()) - faces;
    vertexChange = int64_t(m.mesh->GetNumVertices()) - vertices;
    return true;
}

namespace {

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(float s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector stays zero.
V3 Normalise(V3 a) {
    const float len = std::sqrt(Dot(a, a));
    return len > 0.0f ? (1.0f / len) * a : V3{};
}
V3 Read3(const uint8_t* p) {
    V3 v;
    // V3 is three floats without padding, which matches the 12 bytes of a float3 element.
    std::memcpy(&v, p, 12);
    return v;
}

}  // namespace

// Each face adds its u and v directions to its three corners; a second pass normalises the sums
// and stores one vector per vertex. Vertices shared between faces therefore get a blend, and a
// vertex without faces gets zero.
bool ComputeTangents(mesh::Mesh& m) {
    const gfx::VertexElement *pos = nullptr, *nrm = nullptr, *uv = nullptr, *tan = nullptr;
    int count = 0;
    for (const gfx::VertexElement& e : m.GetElements()) {
        switch (e.usage) {
        case gfx::kDeclUsagePosition: pos = &e; ++count; break;
        case gfx::kDeclUsageNormal: nrm = &e; ++count; break;
        case gfx::kDeclUsageTexCoord: uv = &e; ++count; break;
        case gfx::kDeclUsageTangent: tan = &e; ++count; break;
        // Other elements, such as colour and blend indices, do not count, so both layouts above
        // qualify.
        default: break;
        }
    }
    if (count != 4 || pos->type != gfx::kDeclTypeFloat3 || nrm->type != gfx::kDeclTypeFloat3 ||
        uv->type != gfx::kDeclTypeFloat2 || tan->type != gfx::kDeclTypeFloat3 || !mesh::IndicesValid(m)) {
        return false;
    }
    const uint32_t n = m.GetNumVertices();
    std::vector<V3> sSum(n), tSum(n);
    for (uint32_t f = 0; f < m.GetNumFaces(); ++f) {
        uint32_t c[3];
        V3 p[3];
        float u[3][2];
        for (int k = 0; k < 3; ++k) {
            c[k] = m.GetIndex(size_t(f) * 3 + k);
            p[k] = Read3(m.GetVertex(c[k]) + pos->offset);
            std::memcpy(u[k], m.GetVertex(c[k]) + uv->offset, 8);
        }
        const V3 e1 = p[1] - p[0], e2 = p[2] - p[0];
        const float du1 = u[1][0] - u[0][0], dv1 = u[1][1] - u[0][1];
        const float du2 = u[2][0] - u[0][0], dv2 = u[2][1] - u[0][1];
        const float det = du1 * dv2 - du2 * dv1;
        // A tiny determinant means the texture mapping is almost collapsed, and dividing by it
        // would let this face swamp its neighbours: 0.000025 would scale by 40000. With texture
        // corners (0,0), (1,0), (0,1) the determinant is 1, and s and t are simply the two edges.
        const float r = std::fabs(det) <= 0.0001f ? 1.0f : 1.0f / det;
        const V3 s = r * (dv2 * e1 - dv1 * e2);  // growing u
        const V3 t = r * (du1 * e2 - du2 * e1);  // growing v
        for (int k = 0; k < 3; ++k) {
            sSum[c[k]] = sSum[c[k]] + s;
            tSum[c[k]] = tSum[c[k]] + t;
        }
    }
    for (uint32_t v = 0; v < n; ++v) {
        const V3 normal = Normalise(Read3(m.GetVertex(v) + nrm->offset));
        const V3 s = Normalise(sSum[v]), t = Normalise(tSum[v]);
        V3 out = t;
        // After normalising, a length is either about 1 or 0, so this asks whether a v direction
        // exists. If not, it is built from the other two: normal (0,0,1) and s (1,0,0) give
        // (0,1,0). With neither direction the tangent stays zero.
        if (Dot(t, t) <= 0.0001f && Dot(s, s) > 0.0001f) out = Cross(normal, s);
        std::memcpy(m.GetVertex(v) + tan->offset, &out, 12);
    }
    return true;
}

}  // namespace modelimport
