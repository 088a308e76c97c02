/*
 * Turns one parsed mesh object into a triangle mesh with materials, adjacency and, if bones are
 * present, a skin. LoadMesh first reads positions and faces, then checks each optional child list
 * against them, all into local arrays. Only then does it merge the face corners into vertices,
 * build a layout from what was found, and fill the mesh. The arrays starts and corners tie the
 * steps together: normals, vertices and triangles are all found through the same corner positions.
 * Any damage empties the result and leaves a message, so a caller never gets a half-built mesh.
 */
#include "platform/mesh/MeshLoad.h"

#include "platform/mesh/MeshOps.h"
#include "platform/xfile/XFile.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace mesh {

namespace {

using Cursor = xfile::NumberReader;

// Returns the first direct child of the type, so later ones of the same type are ignored. Null
// means the object has none, which LoadMesh takes as an optional part left out.
const xfile::DataObject* Child(const xfile::DataObject& o, const xfile::Guid& type) {
    for (const xfile::DataObject* c : o.GetChildren())
        if (c->GetType() == type) return c;
    return nullptr;
}

bool IsTemplate(const xfile::DataObject& o, const char* name) { return o.GetTemplateName() == name; }

// Reads a list of faces: per face its corner count and corners, each below `limit`.
bool ReadFaces(Cursor& in, uint32_t count, uint32_t limit, std::vector<uint32_t>& starts, std::vector<uint32_t>& corners) {
    // One entry more than there are faces, so face f owns corners starts[f] up to but not
    // including starts[f + 1]. A triangle followed by a quad gives 0, 3, 7.
    starts.assign(size_t(count) + 1, 0);
    corners.clear();
    for (uint32_t f = 0; f < count; ++f) {
        uint32_t n = 0;
        // At least three corners are required, which the triangle count in LoadMesh relies on when
        // it subtracts 2. Comparing with what remains stops a false count before its corners are
        // read.
        if (!in.Count(n) || n < 3 || n > kMaxFaceCorners || n > in.Remaining()) return false;
        starts[f] = uint32_t(corners.size());
        for (uint32_t c = 0; c < n; ++c) {
            uint32_t index = 0;
            if (!in.Count(index) || index >= limit) return false;
            corners.push_back(index);
        }
    }
    starts[count] = uint32_t(corners.size());
    return true;
}

uint32_t Byte(float v) {
    if (v >= 1.0f) return 255;
    // NaN also ends here, as it fails both comparisons. In between, adding 0.5 rounds to nearest:
    // 0.5 gives 127.5 + 0.5, so 128.
    if (!(v > 0.0f)) return 0;
    return uint32_t(v * 255.0f + 0.5f);
}

}  // namespace

LoadResult LoadMesh(const xfile::DataObject& object, const std::string& fileName, LoadedMesh& out, std::string& error) {
    out = LoadedMesh{};
    // Used for every failure, including those after the mesh is made. It clears what has been
    // gathered in out, so the flags and materials set along the way do not survive.
    auto damaged = [&](const std::string& why) {
        error = "Model file \"" + fileName + "\": mesh \"" + object.GetName() + "\": " + why;
        out = LoadedMesh{};
        return LoadResult::kDamaged;
    };

    Cursor in(object.GetNumbers());
    uint32_t vertexCount = 0, faceCount = 0;
    // Compared with the numbers left before anything is allocated, so a false count cannot ask for
    // huge memory. The 64-bit product keeps a large count from wrapping to a small one.
    if (!in.Count(vertexCount) || uint64_t(vertexCount) * 3 > in.Remaining()) return damaged("vertex count larger than its data");
    std::vector<float> positions(size_t(vertexCount) * 3);
    if (vertexCount && !in.Vec(positions.data(), positions.size())) return damaged("a vertex is not a number");
    // A face takes at least four numbers, its corner count and three corners, so 10 faces need 40
    // or more.
    if (!in.Count(faceCount) || uint64_t(faceCount) * 4 > in.Remaining()) return damaged("face count larger than its data");
    std::vector<uint32_t> starts, corners;
    if (!ReadFaces(in, faceCount, vertexCount, starts, corners)) return damaged("a face's corners are damaged or outside the vertices");
    // Reached only with sound data. Faces without any vertices have already failed in ReadFaces,
    // because no index is below a limit of 0.
    if (vertexCount == 0 || faceCount == 0) return LoadResult::kEmpty;

    // Normals are a list of their own, indexed per corner.
    std::vector<float> normals;
    std::vector<uint32_t> normalOf;
    if (const xfile::DataObject* n = Child(object, xfile::guids::kMeshNormals)) {
        Cursor c(n->GetNumbers());
        uint32_t count = 0, faces = 0;
        if (!c.Count(count) || uint64_t(count) * 3 > c.Remaining()) return damaged("normal count larger than its data");
        normals.resize(size_t(count) * 3);
        if (count && !c.Vec(normals.data(), normals.size())) return damaged("a normal is not a number");
        std::vector<uint32_t> nStarts;
        // Equal starts mean that each face has as many normal corners as position corners, so
        // normalOf[c] belongs to corners[c]. The merging of vertices below depends on that. An
        // empty normal list fails too, since no corner can index it.
        if (!c.Count(faces) || faces != faceCount || !ReadFaces(c, faces, count, nStarts, normalOf) || nStarts != starts)
            return damaged("normal faces unlike the mesh's faces");
        out.hasNormals = true;
    }
    std::vector<float> uvs;
    if (const xfile::DataObject* t = Child(object, xfile::guids::kMeshTextureCoords)) {
        Cursor c(t->GetNumbers());
        uint32_t count = 0;
        // Texture coordinates come one per position, not per corner, so their count must match
        // exactly and they later follow the position index.
        if (!c.Count(count) || count != vertexCount || uint64_t(count) * 2 > c.Remaining())
            return damaged("texture coordinates unlike the vertices");
        uvs.resize(size_t(count) * 2);
        if (!c.Vec(uvs.data(), uvs.size())) return damaged("a texture coordinate is not a number");
        out.hasTextureCoords = true;
    }
    std::vector<uint32_t> colours;
    if (const xfile::DataObject* k = Child(object, xfile::guids::kMeshVertexColors)) {
        Cursor c(k->GetNumbers());
        uint32_t count = 0;
        if (!c.Count(count) || uint64_t(count) * 5 > c.Remaining()) return damaged("colour count larger than its data");
        // Vertices the list does not name stay opaque white. If one is named twice, the last
        // colour wins.
        colours.assign(vertexCount, 0xFFFFFFFFu);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            float rgba[4];
            if (!c.Count(index) || index >= vertexCount || !c.Vec(rgba, 4)) return damaged("a vertex colour is damaged");
            // Packed as alpha, red, green, blue from the top byte down: opaque red is 0xFFFF0000.
            // On a little-endian machine that lies in memory as B, G, R, A, the order ReadElement
            // expects of a D3dColor.
            colours[index] = (Byte(rgba[3]) << 24) | (Byte(rgba[0]) << 16) | (Byte(rgba[1]) << 8) | Byte(rgba[2]);
        }
        out.hasVertexColours = true;
    }

    // Materials: per face a number below the material count; a short list repeats its last.
    std::vector<uint32_t> faceMaterial(faceCount, 0);
    if (const xfile::DataObject* list = Child(object, xfile::guids::kMeshMaterialList)) {
        Cursor c(list->GetNumbers());
        uint32_t materialCount = 0, indexCount = 0;
        // A material the list neither holds nor any face names is never drawn, so a count past
        // both is damage, not a reason to make that many defaults.
        if (!c.Count(materialCount) || !c.Count(indexCount) || indexCount > c.Remaining() ||
            materialCount > uint64_t(list->GetChildren().size()) + indexCount)
            return damaged("material list counts larger than their data");
        for (uint32_t i = 0; i < indexCount; ++i) {
            uint32_t m = 0;
            if (!c.Count(m) || m >= materialCount) return damaged("a face names a material the list does not have");
            // Entries past the last face are still checked against the material count, then
            // dropped.
            if (i < faceCount) faceMaterial[i] = m;
        }
        // With five faces and the entries 2, 0 the faces get 2, 0, 0, 0, 0. An empty list has no
        // last entry to repeat, so the faces stay at 0.
        for (uint32_t i = indexCount; i < faceCount && indexCount > 0; ++i) faceMaterial[i] = faceMaterial[indexCount - 1];
        for (const xfile::DataObject* m : list->GetChildren()) {
            if (m->GetType() != xfile::guids::kMaterial || out.materials.size() >= materialCount) continue;
            FileMaterial fm;
            fm.name = m->GetName();
            Cursor mc(m->GetNumbers());
            if (!mc.Vec(fm.diffuse, 4) || !mc.Float(fm.power) || !mc.Vec(fm.specular, 3) || !mc.Vec(fm.emissive, 3))
                return damaged("material \"" + fm.name + "\" is damaged");
            if (const xfile::DataObject* tex = Child(*m, xfile::guids::kTextureFilename)) {
                if (!tex->GetStrings().empty()) fm.texture = tex->GetStrings()[0];
            }
            out.materials.push_back(std::move(fm));
        }
        // Materials the list counts but does not hold stay as defaults.
        out.materials.resize(materialCount);
    }

    // The skin.
    struct Weights {
        std::string bone;
        std::vector<uint32_t> vertices;
        std::vector<float> weights;
        SkinInfo::Matrix offset{};
    };
    std::vector<Weights> bones;
    for (const xfile::DataObject* c : object.GetChildren()) {
        if (IsTemplate(*c, "XSkinMeshHeader")) {
            Cursor h(c->GetNumbers());
            uint32_t v = 0, f = 0;
            // A header lacking either number is passed over without an error, and both fields keep
            // their initial values.
            if (h.Count(v) && h.Count(f)) {
                out.maxSkinWeightsPerVertex = v;
                out.maxSkinWeightsPerFace = f;
            }
        } else if (IsTemplate(*c, "SkinWeights")) {
            if (bones.size() >= kMaxIndexedBones) return damaged("a skin of more than 255 bones");
            Weights w;
            if (!c->GetStrings().empty()) w.bone = c->GetStrings()[0];
            Cursor s(c->GetNumbers());
            uint32_t count = 0;
            // The numbers come as all vertex indices, then all weights, then a 16-number matrix,
            // so three influences need 3 + 3 + 16 = 22. The reads below must keep that order.
            if (!s.Count(count) || uint64_t(count) * 2 + 16 > s.Remaining()) return damaged("bone weights larger than their data");
            w.vertices.resize(count);
            w.weights.resize(count);
            for (uint32_t& v : w.vertices)
                if (!s.Count(v) || v >= vertexCount) return damaged("bone \"" + w.bone + "\" moves a vertex the mesh does not have");
            for (float& f : w.weights)
                if (!s.Float(f)) return damaged("bone \"" + w.bone + "\" has a weight that is not a number");
            if (!s.Vec(w.offset.data(), 16)) return damaged("bone \"" + w.bone + "\" has a damaged offset");
            bones.push_back(std::move(w));
        }
    }

    // One vertex per distinct (position, normal) pair; faces fanned into triangles.
    uint64_t triangles = 0;
    // A face of n corners becomes n - 2 triangles. The sum is 64-bit so that it cannot wrap before
    // it is compared with the limit.
    for (uint32_t f = 0; f < faceCount; ++f) triangles += starts[f + 1] - starts[f] - 2;
    if (triangles > kMaxMeshFaces) return damaged("too many triangles");
    std::unordered_map<uint64_t, uint32_t> vertexOf;
    std::vector<uint32_t> source, sourceNormal, cornerVertex(corners.size());
    for (size_t c = 0; c < corners.size(); ++c) {
        const uint32_t n = out.hasNormals ? normalOf[c] : 0;
        // The key holds the position index in its upper half and the normal index in its lower
        // half. emplace leaves an existing entry alone, so the pairs (5, 0), (5, 1), (5, 0) give
        // vertices 0, 1, 0. Indices are compared, not coordinates: equal points listed twice stay
        // apart. Without normals, each position used gives one vertex.
        auto [it, added] = vertexOf.emplace((uint64_t(corners[c]) << 32) | n, uint32_t(source.size()));
        if (added) {
            source.push_back(corners[c]);
            sourceNormal.push_back(n);
        }
        cornerVertex[c] = it->second;
    }
    if (source.size() > kMaxMeshVertices) return damaged("too many vertices");
    {
        // Marked by flag, so a position shared by many corners counts once. Positions that no
        // corner names get no vertex and are only counted.
        std::vector<bool> used(vertexCount, false);
        for (uint32_t corner : corners) used[corner] = true;
        for (bool u : used) out.unusedPositions += u ? 0 : 1;
    }

    std::vector<VertexElement> layout;
    uint16_t offset = 0;
    // Appends an element at the running offset and returns where it was placed. With everything
    // present the offsets are 0, 12, 24 and 28, which makes a stride of 36. Optional parts take no
    // room when absent, and their offset of 0 is then never used.
    auto add = [&](uint8_t type, uint8_t usage) {
        layout.push_back({0, offset, type, 0, usage, 0});
        offset = uint16_t(offset + gfx::DeclTypeSize(type));
        return layout.back().offset;
    };
    add(gfx::kDeclTypeFloat3, gfx::kDeclUsagePosition);
    const uint16_t normalAt = out.hasNormals ? add(gfx::kDeclTypeFloat3, gfx::kDeclUsageNormal) : 0;
    const uint16_t colourAt = out.hasVertexColours ? add(gfx::kDeclTypeD3dColor, gfx::kDeclUsageColor) : 0;
    const uint16_t uvAt = out.hasTextureCoords ? add(gfx::kDeclTypeFloat2, gfx::kDeclUsageTexCoord) : 0;
    layout.push_back(gfx::kVertexElementEnd);

    // 65535 vertices still fit 16-bit indices; 65536 switch to 32-bit. Create would refuse the
    // larger mesh without the flag.
    const uint32_t options = kMeshManaged | (source.size() > kMax16BitVertices ? uint32_t(kMesh32Bit) : 0u);
    out.mesh = Mesh::Create(uint32_t(triangles), uint32_t(source.size()), options, layout.data());
    if (!out.mesh) return damaged("the mesh cannot be made");
    for (uint32_t v = 0; v < source.size(); ++v) {
        uint8_t* dst = out.mesh->GetVertex(v);
        // The copy sizes must match the element types added above: three floats, three floats, one
        // packed colour, two floats. source and sourceNormal lead back from the new vertex to the
        // lists in the file.
        std::memcpy(dst, &positions[size_t(source[v]) * 3], 12);
        if (out.hasNormals) std::memcpy(dst + normalAt, &normals[size_t(sourceNormal[v]) * 3], 12);
        if (out.hasVertexColours) std::memcpy(dst + colourAt, &colours[source[v]], 4);
        if (out.hasTextureCoords) std::memcpy(dst + uvAt, &uvs[size_t(source[v]) * 2], 8);
    }
    size_t t = 0;
    for (uint32_t f = 0; f < faceCount; ++f) {
        // Fans out from the face's first corner: a quad with corners 0, 1, 2, 3 gives (0, 1, 2)
        // and (0, 2, 3), keeping the winding. t runs on across faces and ends at the triangle
        // count given to Create. Each triangle takes its face's material number.
        for (uint32_t c = starts[f] + 1; c + 1 < starts[f + 1]; ++c, ++t) {
            out.mesh->SetIndex(t * 3, cornerVertex[starts[f]]);
            out.mesh->SetIndex(t * 3 + 1, cornerVertex[c]);
            out.mesh->SetIndex(t * 3 + 2, cornerVertex[c + 1]);
            out.mesh->GetAttributes()[t] = faceMaterial[f];
        }
    }
    RebuildAttributeTable(*out.mesh);

    if (!bones.empty()) {
        // A position's weights move every vertex made from it.
        std::vector<std::vector<uint32_t>> madeFrom(vertexCount);
        // The reverse of source. If position 5 became vertices 0 and 1, a weight of 0.5 on it is
        // passed on as 0.5 for both, so the seam between them does not open when the bone moves. A
        // position no face uses has an empty list, and its weights are dropped.
        for (uint32_t v = 0; v < source.size(); ++v) madeFrom[source[v]].push_back(v);
        out.skin = SkinInfo::Create(uint32_t(source.size()), uint32_t(bones.size()));
        if (!out.skin) return damaged("the skin cannot be made");
        for (uint32_t b = 0; b < bones.size(); ++b) {
            std::vector<uint32_t> vs;
            std::vector<float> ws;
            for (size_t i = 0; i < bones[b].vertices.size(); ++i) {
                for (uint32_t v : madeFrom[bones[b].vertices[i]]) {
                    vs.push_back(v);
                    ws.push_back(bones[b].weights[i]);
                }
            }
            // Bones are numbered in the order their objects appear in the file. One left without
            // vertices still gets its number, name and offset.
            out.skin->SetBoneName(b, bones[b].bone);
            out.skin->SetBoneOffsetMatrix(b, bones[b].offset);
            if (!out.skin->SetBoneInfluence(b, vs, ws)) return damaged("bone \"" + bones[b].bone + "\" is damaged");
        }
    }
    // Works on the finished mesh, so the positions and indices must all be in place by now.
    out.adjacency = GenerateAdjacency(*out.mesh, 0.0f);
    return LoadResult::kLoaded;
}

}  // namespace mesh
