// A mesh read from a Mesh data object of a model file: vertices of the layout the file's
// contents call for (position; normal, colour and texture coordinate when the file has them), one
// vertex per distinct position and normal pair, faces fanned into triangles with their material
// numbers, the materials as the file gives them, the skin and the face adjacency. Everything the
// file says is checked before it is used: a damaged mesh is refused with a message naming the file
// and the mesh, never half read.
#pragma once

#include "platform/mesh/Mesh.h"
#include "platform/mesh/SkinInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace xfile {
class DataObject;
}

namespace mesh {

// A material as the file gives it; the model's naming and defaulting rules live with the model.
struct FileMaterial {
    std::string name;  // the Material object's name, empty when unnamed
    float diffuse[4] = {0, 0, 0, 0};
    float power = 0.0f;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    std::string texture;  // the first TextureFilename, empty when none
};

struct LoadedMesh {
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<SkinInfo> skin;  // null when the mesh names no bones
    std::vector<uint32_t> adjacency;
    std::vector<FileMaterial> materials;
    bool hasNormals = false;
    bool hasVertexColours = false;
    bool hasTextureCoords = false;
    // Positions of the file that no face uses (they make no vertex).
    uint32_t unusedPositions = 0;
    // From the skin header, when the file has one.
    uint32_t maxSkinWeightsPerVertex = 0;
    uint32_t maxSkinWeightsPerFace = 0;
};

enum class LoadResult {
    kLoaded,
    kEmpty,    // no vertices or no faces: nothing to draw, not an error
    kDamaged,  // counts, indexes or bones the data cannot hold; `error` says which
};

// Corners a face may have; a larger count is damage, not a polygon.
inline constexpr uint32_t kMaxFaceCorners = 256;

LoadResult LoadMesh(const xfile::DataObject& object, const std::string& fileName, LoadedMesh& out, std::string& error);

}  // namespace mesh
