// The X-file text reader and the model import over it. A refused file leaves an empty document
// with a message naming the file; an accepted one parses the same way twice. The import either
// refuses the file whole (no frames, no counts) or holds meshes whose every index, material and
// count agrees with a walk of its containers.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "models/XFileModel.h"
#include "platform/mesh/MeshLoad.h"
#include "platform/mesh/MeshOps.h"
#include "platform/xfile/XFile.h"

namespace {

bool all_finished = false;


void CheckFrames(XFileFrame* frame, uint32_t& vertices, uint32_t& faces, uint32_t depth) {
    FUZZ_CHECK(depth <= XFileModel::kMaxFrameDepth + 1);
    for (; frame; frame = frame->m_pSibling) {
        uint32_t count = 0;
        for (XFileMeshContainer* c = frame->m_pMeshes; c; c = c->m_pNext) {
            ++count;
            const mesh::Mesh* m = c->GetMesh();
            FUZZ_CHECK(m && mesh::IndicesValid(*m));
            FUZZ_CHECK(!c->m_MaterialNames.empty());
            FUZZ_CHECK(c->m_MaterialNames.size() == c->m_pMaterials.size());
            FUZZ_CHECK(c->m_MaterialNames.size() == c->m_TextureNames.size());
            FUZZ_CHECK(c->m_ppBoneFrames.size() == c->m_NumBones && c->m_ppBoneMatrices.size() == c->m_NumBones);
            for (uint32_t b = 0; b < c->m_NumBones; ++b) {
                // A bound bone reads its frame's matrix; an unbound one reads none.
                FUZZ_CHECK((c->m_ppBoneFrames[b] == nullptr) == (c->m_ppBoneMatrices[b] == nullptr));
                if (c->m_ppBoneFrames[b]) FUZZ_CHECK(c->m_ppBoneMatrices[b] == &c->m_ppBoneFrames[b]->m_CombinedTransform);
            }
            if (c->m_Mesh.finished) {
                // Finished meshes are in the model's layout.
                FUZZ_CHECK(m->GetStride() == 48 || m->GetStride() == 52);
                const auto& table = m->GetAttributeTable();
                for (const mesh::AttributeRange& r : table) {
                    FUZZ_CHECK(uint64_t(r.faceStart) + r.faceCount <= m->GetNumFaces());
                    FUZZ_CHECK(uint64_t(r.vertexStart) + r.vertexCount <= m->GetNumVertices());
                }
            } else {
                // Only a skinned mesh whose conversion was refused stays unfinished once the
                // model finished its meshes (at load for a skinned model).
                FUZZ_CHECK(!all_finished || (c->GetSkinInfo() && !c->m_Mesh.indexedBlended));
            }
            vertices += c->GetNumVertices();
            faces += c->GetNumFaces();
        }
        FUZZ_CHECK(count == frame->m_NumMeshes);
        if (frame->m_pFirstChild) {
            FUZZ_CHECK(frame->m_pFirstChild->m_pParent == frame);
            CheckFrames(frame->m_pFirstChild, vertices, faces, depth + 1);
        }
    }
}

// Every Mesh object through the mesh load: refused with a message naming it, empty, or a mesh
// whose indices, materials and skin all fit.
void CheckMeshLoads(const xfile::DataObject& object, int depth) {
    FUZZ_CHECK(depth < 1000);
    if (object.GetType() == xfile::guids::kMesh) {
        mesh::LoadedMesh loaded;
        std::string error;
        switch (mesh::LoadMesh(object, "fuzz.x", loaded, error)) {
        case mesh::LoadResult::kDamaged:
            FUZZ_CHECK(!loaded.mesh && error.find("\"fuzz.x\"") != std::string::npos);
            break;
        case mesh::LoadResult::kEmpty:
            FUZZ_CHECK(!loaded.mesh);
            break;
        case mesh::LoadResult::kLoaded: {
            FUZZ_CHECK(loaded.mesh && mesh::IndicesValid(*loaded.mesh));
            FUZZ_CHECK(loaded.adjacency.size() == size_t(loaded.mesh->GetNumFaces()) * 3);
            for (uint32_t f = 0; f < loaded.mesh->GetNumFaces(); ++f) {
                FUZZ_CHECK(loaded.materials.empty() || loaded.mesh->GetAttributes()[f] < loaded.materials.size());
            }
            if (loaded.skin) {
                FUZZ_CHECK(loaded.skin->GetNumVertices() == loaded.mesh->GetNumVertices());
                FUZZ_CHECK(loaded.skin->GetNumBones() <= mesh::kMaxIndexedBones);
            }
            break;
        }
        }
    }
    for (const xfile::DataObject* child : object.GetChildren()) CheckMeshLoads(*child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    xfile::Document doc;
    const bool parsed = doc.Parse(data, size, "fuzz.x");
    if (!parsed) {
        FUZZ_CHECK(doc.GetError().find("\"fuzz.x\"") != std::string::npos);
        FUZZ_CHECK(doc.GetTopLevel().empty() && doc.GetObjectCount() == 0);
    } else {
        FUZZ_CHECK(doc.GetError().empty());
        xfile::Document again;
        FUZZ_CHECK(again.Parse(data, size, "fuzz.x"));
        FUZZ_CHECK(again.GetObjectCount() == doc.GetObjectCount());
        FUZZ_CHECK(doc.GetObjectCount() <= xfile::Document::kMaxObjects);
        for (const xfile::DataObject* object : doc.GetTopLevel()) CheckMeshLoads(*object, 0);
    }

    XFileModel model("models/fuzz.x", data, size);
    if (!parsed) FUZZ_CHECK(!model.HasMeshes() && model.GetRootFrame() == nullptr);
    if (!model.GetRootFrame()) {
        FUZZ_CHECK(!model.HasMeshes());
        FUZZ_CHECK(model.GetNumVertices() == 0 && model.GetNumFaces() == 0);
        FUZZ_CHECK(!model.GetError().empty() || !parsed);
        return 0;
    }
    uint32_t vertices = 0, faces = 0;
    all_finished = model.HasSkin();
    CheckFrames(model.GetRootFrame(), vertices, faces, 0);
    FUZZ_CHECK(faces == model.GetNumFaces());
    // The model's count also holds positions no face uses.
    FUZZ_CHECK(vertices <= model.GetNumVertices());

    // The finishing a rigid build runs: every mesh welded, optimised and in the model's layout.
    model.FinishMeshes(model.GetRootFrame(), false);
    all_finished = true;
    vertices = faces = 0;
    CheckFrames(model.GetRootFrame(), vertices, faces, 0);
    FUZZ_CHECK(faces == model.GetNumFaces());
    FUZZ_CHECK(vertices <= model.GetNumVertices());
    return 0;
}
