// The mesh of one mesh container of an imported model file and the steps that bring it into the
// model's vertex format: the skinned preparation, the indexed blended conversion with a palette
// of 27 bone matrices, the finishing (weld, optimise, clone to the target layout, palette slots
// turned into model bone numbers) and the tangents, which hold the v direction of the texture
// mapping.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mesh/Mesh.h"
#include "platform/mesh/SkinInfo.h"

namespace modelimport {

// Bone matrices one indexed blended draw may use.
inline constexpr uint32_t kPaletteSize = 27;

// Target layouts of finished meshes (stream 0).
// Rigid: POSITION float3 0, NORMAL float3 12, COLOR colour 24, TEXCOORD float2 28, TANGENT float3 36 (48 bytes).
extern const gfx::VertexElement kRigidLayout[];
// Skinned: POSITION float3 0, BLENDINDICES colour 12, NORMAL float3 16, TEXCOORD float2 28, TANGENT float3 36,
// COLOR colour 48 (52 bytes).
extern const gfx::VertexElement kSkinnedLayout[];

struct XFileMesh {
    std::unique_ptr<mesh::Mesh> mesh;
    std::unique_ptr<mesh::SkinInfo> skin;  // null when the mesh has no bones
    std::vector<uint32_t> adjacency;
    std::vector<mesh::AttributeRange> attributeTable;
    std::vector<mesh::BoneCombination> combinations;
    uint32_t maxFaceInfluences = 0;
    bool indexedBlended = false;
    bool finished = false;
};

// A skinned mesh's attribute table and the most bones moving one face. False without a mesh or
// skin, or when the skin does not fit the mesh.
bool PrepareSkinnedMesh(XFileMesh& m);

// The skinned mesh as an indexed blended mesh (vertex-cache order), its table one range per bone
// combination. Nothing changes when the conversion is refused (the mesh then stays as it is and
// is never finished).
void ConvertToIndexedBlended(XFileMesh& m);

// Welds, optimises (compact, attribute sort, vertex cache) and clones the mesh to `layout`; for
// an indexed blended mesh every vertex's blend indices become the model bone of its strongest
// palette slot in the lowest byte, the others 0. A skinned mesh that is not indexed blended is
// left alone (false). `faceChange`/`vertexChange` receive the change of the mesh's counts.
bool FinishMesh(XFileMesh& m, const gfx::VertexElement* layout, int64_t& faceChange, int64_t& vertexChange);

// Writes the tangents of a mesh with exactly one each of POSITION, NORMAL, TEXCOORD and TANGENT
// (as float3, float3, float2, float3); any other mesh is left unchanged (false).
bool ComputeTangents(mesh::Mesh& m);

}  // namespace modelimport
