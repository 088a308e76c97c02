/*
 * Keeps, for a mesh of a fixed vertex count, the vertices and weights that each bone moves, and
 * builds from them a mesh whose vertices carry their own bone slots and weights. The setters check
 * their input, so the later steps index by the stored vertex numbers without checking again.
 * VertexInfluences turns the per-bone lists into per-vertex lists, and the influence counts and
 * the conversion start from it. The conversion also groups faces into bone palettes and relies on
 * MeshOps for index checks, cache ordering and the attribute table.
 */
#include "platform/mesh/SkinInfo.h"

#include "platform/mesh/MeshOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mesh {

std::unique_ptr<SkinInfo> SkinInfo::Create(uint32_t numVertices, uint32_t numBones) {
    if (numVertices > kMaxMeshVertices || numBones > kMaxSkinBones) return nullptr;
    std::unique_ptr<SkinInfo> s(new SkinInfo());
    s->m_NumVertices = numVertices;
    s->m_Bones.resize(numBones);
    for (Bone& b : s->m_Bones) {
        // Elements 0, 5, 10 and 15 are the diagonal of the 4x4 matrix.
        for (int i = 0; i < 4; ++i) b.offset[size_t(i) * 5] = 1.0f;
    }
    return s;
}

bool SkinInfo::SetBoneName(uint32_t bone, const std::string& name) {
    if (bone >= m_Bones.size()) return false;
    m_Bones[bone].name = name;
    return true;
}

// The static empty string gives an out-of-range bone something to refer to after the call returns;
// the vertex and weight getters do the same.
const std::string& SkinInfo::GetBoneName(uint32_t bone) const {
    static const std::string kEmpty;
    return bone < m_Bones.size() ? m_Bones[bone].name : kEmpty;
}

bool SkinInfo::SetBoneOffsetMatrix(uint32_t bone, const Matrix& m) {
    if (bone >= m_Bones.size()) return false;
    m_Bones[bone].offset = m;
    return true;
}

// Points into the bone itself, so a later SetBoneOffsetMatrix shows through a pointer obtained
// earlier.
const SkinInfo::Matrix* SkinInfo::GetBoneOffsetMatrix(uint32_t bone) const {
    return bone < m_Bones.size() ? &m_Bones[bone].offset : nullptr;
}

// Replaces the bone's earlier influence rather than adding to it. All pairs are checked before
// anything is stored, so a refusal leaves the old lists whole. Vertices may repeat, and zero or
// negative weights are accepted.
bool SkinInfo::SetBoneInfluence(uint32_t bone, const std::vector<uint32_t>& vertices, const std::vector<float>& weights) {
    if (bone >= m_Bones.size() || vertices.size() != weights.size()) return false;
    for (size_t i = 0; i < vertices.size(); ++i) {
        // A NaN weight would break the ordering that VertexInfluences sorts by, and a vertex past
        // the count would index outside its table.
        if (vertices[i] >= m_NumVertices || !std::isfinite(weights[i])) return false;
    }
    m_Bones[bone].vertices = vertices;
    m_Bones[bone].weights = weights;
    return true;
}

const std::vector<uint32_t>& SkinInfo::GetBoneVertices(uint32_t bone) const {
    static const std::vector<uint32_t> kNone;
    return bone < m_Bones.size() ? m_Bones[bone].vertices : kNone;
}

const std::vector<float>& SkinInfo::GetBoneWeights(uint32_t bone) const {
    static const std::vector<float> kNone;
    return bone < m_Bones.size() ? m_Bones[bone].weights : kNone;
}

// Entry v lists the bone and weight pairs of vertex v, strongest first, cut to `limit`. Weights
// 0.2, 0.5 and 0.3 from bones 0, 1 and 2 with a limit of 2 leave bone 1 and bone 2; the kept
// weights are not rescaled and here sum to 0.8.
std::vector<std::vector<std::pair<uint32_t, float>>> SkinInfo::VertexInfluences(uint32_t limit) const {
    std::vector<std::vector<std::pair<uint32_t, float>>> per(m_NumVertices);
    for (uint32_t b = 0; b < m_Bones.size(); ++b) {
        const Bone& bone = m_Bones[b];
        for (size_t i = 0; i < bone.vertices.size(); ++i) {
            auto& list = per[bone.vertices[i]];
            // A bone named twice for one vertex counts once, with its weights summed.
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == b; });
            if (it != list.end()) {
                it->second += bone.weights[i];
            } else {
                list.emplace_back(b, bone.weights[i]);
            }
        }
    }
    for (auto& list : per) {
        // Bones were added in rising order and the sort is stable, so of equal weights the lower
        // bone comes first and the cut gives the same result each time.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        if (list.size() > limit) list.resize(limit);
    }
    return per;
}

uint32_t SkinInfo::GetMaxVertexInfluences() const {
    uint32_t most = 0;
    // The largest limit cuts nothing. Influences of weight zero are counted as well.
    for (const auto& list : VertexInfluences(0xFFFFFFFFu)) most = std::max(most, uint32_t(list.size()));
    return most;
}

// Counts the distinct bones over a face's three corners: corners with bones 1 2, 2 3 and 3 need
// three. A mesh that does not fit this skin gives 0.
uint32_t SkinInfo::GetMaxFaceInfluences(const Mesh& m) const {
    if (m.GetNumVertices() != m_NumVertices || !IndicesValid(m)) return 0;
    const auto per = VertexInfluences(0xFFFFFFFFu);
    uint32_t most = 0;
    std::vector<uint32_t> bones;
    for (uint32_t f = 0; f < m.GetNumFaces(); ++f) {
        bones.clear();
        for (int k = 0; k < 3; ++k) {
            for (const auto& p : per[m.GetIndex(size_t(f) * 3 + k)]) bones.push_back(p.first);
        }
        // std::unique drops only adjacent repeats, so the list must be sorted first.
        std::sort(bones.begin(), bones.end());
        most = std::max(most, uint32_t(std::unique(bones.begin(), bones.end()) - bones.begin()));
    }
    return most;
}

// Runs in stages: faces into palettes, the new layout, vertices per palette, then copying and
// ordering. A vertex stores slots in its palette, not bone numbers, so one used by two palettes is
// duplicated: bone 7 is slot 1 in palette 3 7 but slot 0 in palette 7 9. Null means a mismatch, a
// face with too many bones or a mesh that could not be made.
std::unique_ptr<Mesh> SkinInfo::ConvertToIndexedBlendedMesh(const Mesh& m, uint32_t options, uint32_t paletteSize,
                                                            uint32_t* maxVertexInfluences,
                                                            std::vector<BoneCombination>* combinations) const {
    // Cleared before the checks, so a refused call does not leave an earlier result behind.
    if (combinations) combinations->clear();
    if (m.GetNumVertices() != m_NumVertices || m_Bones.size() > kMaxIndexedBones || paletteSize == 0 ||
        paletteSize > kMaxIndexedBones || !IndicesValid(m)) {
        return nullptr;
    }
    const auto per = VertexInfluences(kMaxVertexBones);
    // Starts at 1 so that a mesh without influences still gets its index element, with the slots
    // at 0.
    uint32_t most = 1;
    for (const auto& list : per) most = std::max(most, uint32_t(list.size()));

    // Faces by attribute (stable), then each face into the first palette of its attribute that
    // can take its bones.
    const uint32_t faces = m.GetNumFaces();
    std::vector<uint32_t> order(faces);
    for (uint32_t f = 0; f < faces; ++f) order[f] = f;
    const uint32_t* attr = m.GetAttributes();
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return attr[a] < attr[b]; });

    struct Palette {
        uint32_t attrib;
        std::vector<uint32_t> bones;  // sorted
        std::vector<uint32_t> faces;
    };
    std::vector<Palette> palettes;
    size_t firstOfAttrib = 0;
    std::vector<uint32_t> need, merged;
    for (uint32_t f : order) {
        // Faces come grouped by attribute, so the palettes of the current one are those from here
        // to the end. For a new attribute that range is empty and the face opens a palette.
        if (palettes.empty() || palettes.back().attrib != attr[f]) firstOfAttrib = palettes.size();
        need.clear();
        for (int k = 0; k < 3; ++k) {
            for (const auto& p : per[m.GetIndex(size_t(f) * 3 + k)]) need.push_back(p.first);
        }
        std::sort(need.begin(), need.end());
        need.erase(std::unique(need.begin(), need.end()), need.end());
        // A face cannot be divided between palettes, so a single one with too many bones fails the
        // whole conversion.
        if (need.size() > paletteSize) return nullptr;
        Palette* home = nullptr;
        for (size_t i = firstOfAttrib; i < palettes.size() && !home; ++i) {
            merged.clear();
            std::set_union(palettes[i].bones.begin(), palettes[i].bones.end(), need.begin(), need.end(),
                           std::back_inserter(merged));
            // With a palette size of 4, palette 0 1 2 takes a face needing 2 3 and becomes 0 1 2
            // 3; a face needing 4 would make five and moves on to the next palette.
            if (merged.size() <= paletteSize) {
                palettes[i].bones = merged;
                home = &palettes[i];
            }
        }
        if (!home) {
            palettes.push_back({attr[f], need, {}});
            // Taken after push_back, which may move the palettes in memory.
            home = &palettes.back();
        }
        home->faces.push_back(f);
    }

    // The new layout: position, weights, indices, then the other elements packed behind.
    std::vector<VertexElement> layout;
    const VertexElement* pos = m.FindElement(gfx::kDeclUsagePosition);
    uint16_t offset = 0;
    if (pos) {
        layout.push_back({0, 0, pos->type, pos->method, pos->usage, pos->usageIndex});
        offset = uint16_t(gfx::DeclTypeSize(pos->type));
    }
    VertexElement weights{};
    const bool hasWeights = most > 1;
    if (hasWeights) {
        // One weight fewer than the influences is stored. For three influences and a 12-byte
        // position, two floats lie at offset 12, the indices at 20 and the remaining elements from
        // 24.
        weights = {0, offset, uint8_t(gfx::kDeclTypeFloat1 + (most - 2)), 0, gfx::kDeclUsageBlendWeight, 0};
        layout.push_back(weights);
        offset = uint16_t(offset + 4 * (most - 1));
    }
    const VertexElement blend{0, offset, gfx::kDeclTypeD3dColor, 0, gfx::kDeclUsageBlendIndices, 0};
    layout.push_back(blend);
    offset = uint16_t(offset + 4);
    struct Carry { const VertexElement* from; VertexElement to; };
    std::vector<Carry> carried;
    for (const VertexElement& e : m.GetElements()) {
        // Blend data the source already had is dropped, since the new weights and slots take its
        // place.
        if (&e == pos || e.usage == gfx::kDeclUsageBlendWeight || e.usage == gfx::kDeclUsageBlendIndices) continue;
        VertexElement to = e;
        to.offset = offset;
        offset = uint16_t(offset + gfx::DeclTypeSize(e.type));
        layout.push_back(to);
        carried.push_back({&e, to});
    }
    // Mesh::Create gets the layout without a length, so the end marker must close it.
    layout.push_back(gfx::kVertexElementEnd);

    // Vertices per palette, in the order its faces first use them.
    std::vector<uint32_t> sourceOf;
    std::vector<uint32_t> paletteOf;
    std::vector<uint32_t> indices;
    std::vector<uint32_t> map(m_NumVertices, 0xFFFFFFFFu);
    for (uint32_t p = 0; p < palettes.size(); ++p) {
        std::vector<uint32_t> used;
        for (uint32_t f : palettes[p].faces) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = m.GetIndex(size_t(f) * 3 + k);
                if (map[v] == 0xFFFFFFFFu) {
                    map[v] = uint32_t(sourceOf.size());
                    sourceOf.push_back(v);
                    paletteOf.push_back(p);
                    used.push_back(v);
                }
                indices.push_back(map[v]);
            }
        }
        // Forgets this palette's vertices, so that the next palette makes its own copies.
        for (uint32_t v : used) map[v] = 0xFFFFFFFFu;
    }
    // The optimise flags are instructions to this function, not properties of the mesh.
    uint32_t outOptions = options & ~uint32_t(kOptCompact | kOptAttrSort | kOptVertexCache);
    // Duplication can push the count past the 16-bit limit even when the source was below it.
    if (sourceOf.size() > kMax16BitVertices) outOptions |= kMesh32Bit;
    std::unique_ptr<Mesh> out = Mesh::Create(faces, uint32_t(sourceOf.size()), outOptions, layout.data());
    if (!out) return nullptr;
    for (uint32_t v = 0; v < sourceOf.size(); ++v) {
        const uint8_t* src = m.GetVertex(sourceOf[v]);
        uint8_t* dst = out->GetVertex(v);
        if (pos) std::memcpy(dst, src + pos->offset, gfx::DeclTypeSize(pos->type));
        for (const Carry& c : carried) std::memcpy(dst + c.to.offset, src + c.from->offset, gfx::DeclTypeSize(c.to.type));
        const auto& inf = per[sourceOf[v]];
        const auto& bones = palettes[paletteOf[v]].bones;
        uint8_t slots[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < inf.size() && i < 4; ++i) {
            // The bone is certain to be found: the palette took in the bones of each face it
            // holds, from the same cut lists. The position in the sorted palette is the slot.
            slots[i] = uint8_t(std::lower_bound(bones.begin(), bones.end(), inf[i].first) - bones.begin());
            if (hasWeights && i + 1 < most) std::memcpy(dst + weights.offset + i * 4, &inf[i].second, 4);
        }
        std::memcpy(dst + blend.offset, slots, 4);
    }
    uint32_t f = 0;
    for (uint32_t p = 0; p < palettes.size(); ++p) {
        for (size_t i = 0; i < palettes[p].faces.size(); ++i, ++f) {
            for (int k = 0; k < 3; ++k) out->SetIndex(size_t(f) * 3 + k, indices[size_t(f) * 3 + k]);
            // The palette number stands in as the attribute, which keeps palettes apart even if
            // they share an original attribute. The original is handed back in the combinations.
            out->GetAttributes()[f] = p;
        }
    }
    if (options & kOptVertexCache) {
        // Runs while attributes are palette numbers, so faces are reordered only within their
        // palette. If it fails, the unordered mesh is kept.
        std::unique_ptr<Mesh> ordered = Optimize(*out, kOptVertexCache);
        if (ordered) out = std::move(ordered);
    }
    RebuildAttributeTable(*out);
    if (combinations) {
        const auto& table = out->GetAttributeTable();
        // Each palette has at least one face and its own number, and they follow in order, so
        // table range p belongs to palette p.
        for (size_t p = 0; p < palettes.size() && p < table.size(); ++p) {
            BoneCombination c;
            c.attribId = palettes[p].attrib;
            c.faceStart = table[p].faceStart;
            c.faceCount = table[p].faceCount;
            c.vertexStart = table[p].vertexStart;
            c.vertexCount = table[p].vertexCount;
            // Slots beyond the palette's bones keep kNoBone, so `boneId` has the full palette size
            // for each combination.
            c.boneId.assign(paletteSize, kNoBone);
            for (size_t i = 0; i < palettes[p].bones.size(); ++i) c.boneId[i] = palettes[p].bones[i];
            combinations->push_back(std::move(c));
        }
    }
    if (maxVertexInfluences) *maxVertexInfluences = most;
    return out;
}

}  // namespace mesh
