// Skin of a mesh: per bone its name, offset matrix and the vertices it moves with their weights;
// and the conversion into an indexed blended mesh, where every vertex names up to four bones by
// their slot in a palette of bone matrices shared by its faces.
#pragma once

#include "platform/mesh/Mesh.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace mesh {

// Bones of one palette. `boneId` has the palette's size; unused slots hold kNoBone.
struct BoneCombination {
    uint32_t attribId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    std::vector<uint32_t> boneId;
};

inline constexpr uint32_t kNoBone = 0xFFFFFFFFu;
// Blend indices are bytes: a skin of more bones cannot be drawn indexed.
inline constexpr uint32_t kMaxIndexedBones = 255;
// Bones a vertex of an indexed blended mesh names.
inline constexpr uint32_t kMaxVertexBones = 4;
// Bones a skin may hold at all (anything larger is damaged data).
inline constexpr uint32_t kMaxSkinBones = 1u << 16;

class SkinInfo {
public:
    using Matrix = std::array<float, 16>;

    // Null when the counts are over the limits.
    static std::unique_ptr<SkinInfo> Create(uint32_t numVertices, uint32_t numBones);

    uint32_t GetNumVertices() const { return m_NumVertices; }
    uint32_t GetNumBones() const { return uint32_t(m_Bones.size()); }

    bool SetBoneName(uint32_t bone, const std::string& name);
    // Empty for a bone outside the skin.
    const std::string& GetBoneName(uint32_t bone) const;
    bool SetBoneOffsetMatrix(uint32_t bone, const Matrix& m);
    // Null for a bone outside the skin.
    const Matrix* GetBoneOffsetMatrix(uint32_t bone) const;
    // Replaces the bone's influences; false (nothing changed) when a vertex lies outside the
    // skin or a weight is not finite.
    bool SetBoneInfluence(uint32_t bone, const std::vector<uint32_t>& vertices, const std::vector<float>& weights);
    const std::vector<uint32_t>& GetBoneVertices(uint32_t bone) const;
    const std::vector<float>& GetBoneWeights(uint32_t bone) const;

    // The most bones moving one vertex.
    uint32_t GetMaxVertexInfluences() const;
    // The most bones moving the corners of one face of the mesh (0 when the mesh does not fit
    // the skin).
    uint32_t GetMaxFaceInfluences(const Mesh& m) const;

    // The mesh with a BLENDWEIGHT element (one float fewer than the bones a vertex names, none
    // for one bone) and a BLENDINDICES element (four bytes, strongest bone first, each the
    // bone's slot in its face's palette) after the position; faces grouped by palette, the
    // attribute of each face its palette's number, each vertex copied into every palette that
    // uses it. `combinations` receives the palettes in order. Null when the mesh does not fit
    // the skin, the skin has more than kMaxIndexedBones bones, or a face needs more bones than
    // the palette holds. With kOptVertexCache in `options` each palette's faces are ordered for
    // the vertex cache.
    std::unique_ptr<Mesh> ConvertToIndexedBlendedMesh(const Mesh& m, uint32_t options, uint32_t paletteSize,
                                                      uint32_t* maxVertexInfluences,
                                                      std::vector<BoneCombination>* combinations) const;

private:
    struct Bone {
        std::string name;
        Matrix offset{};
        std::vector<uint32_t> vertices;
        std::vector<float> weights;
    };
    SkinInfo() = default;
    // Per vertex its (bone, weight) pairs, strongest first, at most `limit`.
    std::vector<std::vector<std::pair<uint32_t, float>>> VertexInfluences(uint32_t limit) const;

    uint32_t m_NumVertices = 0;
    std::vector<Bone> m_Bones;
};

}  // namespace mesh
