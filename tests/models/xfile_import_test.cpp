// The import records on the mesh layer: the sample models' text and binary forms give equal
// frames, containers, materials, bones and finished meshes; skins bound to frames (a bone naming
// no frame binds to none); the blended build's bone slots from a skin; texture paths and their
// fallbacks; files that are refused whole (missing, cyclic or too deep).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "models/XFileModel.h"
#include "platform/mesh/MeshOps.h"
#include "render/models/RenModelKinds.h"
#include "render/textures/TextureHandle.h"
#include "tests/models/model_import_support.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

using modeltest::Import;
using modeltest::ModelFixture;

// The folder the samples are imported under. The bytes themselves are read from the source tree,
// so this prefix only sets the path the importer sees, and with it the texture names it produces.
const std::string kModels = "ArtAssets\\Globals\\Models\\";

// Opened in binary mode so that no line ending or byte of the binary form is translated. A file
// that cannot be opened yields an empty string, which ImportSample reports.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads the bytes of one file but imports them under a path of the caller's choice, so two
// differently named files can pose as the same model. An empty read is recorded as a failure
// without stopping; callers still have to check HasMeshes before they follow any frame.
std::unique_ptr<XFileModel> ImportSample(const std::string& file, const std::string& asPath) {
    const std::string bytes = ReadFile(std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/Models/" + file);
    EXPECT_FALSE(bytes.empty()) << file;
    return Import(bytes, asPath);
}

// Lists a frame before its children, and children in sibling order, so that equal trees give equal
// lists index by index. The siblings of the root itself are not visited, and a null root gives an
// empty list.
std::vector<XFileFrame*> PreOrder(XFileFrame* root) {
    std::vector<XFileFrame*> out;
    std::function<void(XFileFrame*)> walk = [&](XFileFrame* f) {
        out.push_back(f);
        for (XFileFrame* c = f->m_pFirstChild; c; c = c->m_pSibling) walk(c);
    };
    if (root) walk(root);
    return out;
}

// Every record of the two imports, byte for byte where they are bytes.
void ExpectEqualRecords(XFileModel& a, XFileModel& b, const std::string& what) {
    EXPECT_EQ(a.GetNumVertices(), b.GetNumVertices()) << what;
    EXPECT_EQ(a.GetNumFaces(), b.GetNumFaces()) << what;
    EXPECT_EQ(a.HasSkin(), b.HasSkin()) << what;
    EXPECT_EQ(a.HasVertexColours(), b.HasVertexColours()) << what;
    EXPECT_EQ(a.GetMaxVertexInfluences(), b.GetMaxVertexInfluences()) << what;
    const std::vector<XFileFrame*> fa = PreOrder(a.GetRootFrame()), fb = PreOrder(b.GetRootFrame());
    // The loop below indexes both lists by the first one's size, so unequal counts have to stop
    // here. A failed ASSERT leaves only this function; the calling test carries on with its next
    // statement.
    ASSERT_EQ(fa.size(), fb.size()) << what;
    for (size_t i = 0; i < fa.size(); ++i) {
        const std::string where = what + " frame " + fa[i]->m_Name;
        EXPECT_EQ(fa[i]->m_Name, fb[i]->m_Name) << where;
        // 64 bytes are the sixteen floats of a 4x4 matrix. Comparing bytes is stricter than
        // comparing floats: even 0.0 against -0.0 counts as a difference.
        EXPECT_EQ(std::memcmp(&fa[i]->m_BindTransform, &fb[i]->m_BindTransform, 64), 0) << where;
        EXPECT_EQ(std::memcmp(&fa[i]->m_Transform, &fb[i]->m_Transform, 64), 0) << where;
        // The container loop ends with the shorter list, so without this check the surplus meshes
        // of the longer one would go unnoticed.
        ASSERT_EQ(fa[i]->m_NumMeshes, fb[i]->m_NumMeshes) << where;
        for (XFileMeshContainer *ca = fa[i]->m_pMeshes, *cb = fb[i]->m_pMeshes; ca && cb; ca = ca->m_pNext, cb = cb->m_pNext) {
            EXPECT_EQ(ca->m_Name, cb->m_Name) << where;
            EXPECT_EQ(ca->m_MaterialNames, cb->m_MaterialNames) << where;
            EXPECT_EQ(ca->m_TextureNames, cb->m_TextureNames) << where;
            ASSERT_EQ(ca->m_pMaterials.size(), cb->m_pMaterials.size()) << where;
            EXPECT_EQ(std::memcmp(ca->m_pMaterials.data(), cb->m_pMaterials.data(),
                                  ca->m_pMaterials.size() * sizeof(RenMaterialColours)),
                      0)
                << where;
            // A rigid mesh has 0 bones, so the loop below never touches its skin info, which may
            // be null. Equal counts also keep the second container's bone arrays within range.
            ASSERT_EQ(ca->m_NumBones, cb->m_NumBones) << where;
            for (uint32_t k = 0; k < ca->m_NumBones; ++k) {
                EXPECT_EQ(ca->GetSkinInfo()->GetBoneName(k), cb->GetSkinInfo()->GetBoneName(k)) << where;
                // The frames belong to two separate models, so their addresses always differ. What
                // can be compared is whether each side is bound at all, and then the name of the
                // frame it is bound to.
                ASSERT_EQ(ca->m_ppBoneFrames[k] != nullptr, cb->m_ppBoneFrames[k] != nullptr) << where;
                if (ca->m_ppBoneFrames[k]) {
                    EXPECT_EQ(ca->m_ppBoneFrames[k]->m_Name, cb->m_ppBoneFrames[k]->m_Name) << where;
                }
                EXPECT_EQ(std::memcmp(&ca->m_BoneOffsets[k], &cb->m_BoneOffsets[k], 64), 0) << where;
            }
            const mesh::Mesh* ma = ca->GetMesh();
            const mesh::Mesh* mb = cb->GetMesh();
            ASSERT_TRUE(ma && mb) << where;
            EXPECT_EQ(ca->m_Mesh.finished, cb->m_Mesh.finished) << where;
            EXPECT_EQ(ca->m_Mesh.indexedBlended, cb->m_Mesh.indexedBlended) << where;
            // Stride, vertex count and face count must agree first, because the byte comparisons
            // below take their lengths from the first mesh alone and would otherwise read past the
            // end of a smaller second one.
            ASSERT_EQ(ma->GetStride(), mb->GetStride()) << where;
            ASSERT_EQ(ma->GetNumVertices(), mb->GetNumVertices()) << where;
            ASSERT_EQ(ma->GetNumFaces(), mb->GetNumFaces()) << where;
            EXPECT_EQ(std::memcmp(ma->GetVertices(), mb->GetVertices(), size_t(ma->GetNumVertices()) * ma->GetStride()), 0)
                << where;
            // Three indices per face. ASSERT ends the comparison at the first difference instead
            // of reporting every index that follows it.
            for (size_t k = 0; k < size_t(ma->GetNumFaces()) * 3; ++k) ASSERT_EQ(ma->GetIndex(k), mb->GetIndex(k)) << where;
            // One 4-byte attribute per face.
            EXPECT_EQ(std::memcmp(ma->GetAttributes(), mb->GetAttributes(), size_t(ma->GetNumFaces()) * 4), 0) << where;
            EXPECT_EQ(ma->GetAttributeTable(), mb->GetAttributeTable()) << where;
            ASSERT_EQ(ca->m_Mesh.combinations.size(), cb->m_Mesh.combinations.size()) << where;
            for (size_t k = 0; k < ca->m_Mesh.combinations.size(); ++k)
                EXPECT_EQ(ca->m_Mesh.combinations[k].boneId, cb->m_Mesh.combinations[k].boneId) << where;
        }
    }
}

TEST_F(ModelFixture, SampleModelsGiveEqualRecordsInTextAndBinaryForm) {
    for (const char* stem : {"HingeArm", "LanternPost"}) {
        // Both forms read as the same path, so that textures resolve alike.
        auto text = ImportSample(std::string(stem) + ".x", kModels + stem + ".x");
        auto binary = ImportSample(std::string(stem) + "_Bin.x", kModels + stem + ".x");
        ASSERT_TRUE(text->HasMeshes()) << stem << ": " << text->GetError();
        ASSERT_TRUE(binary->HasMeshes()) << stem << ": " << binary->GetError();
        EXPECT_TRUE(text->GetWarnings().empty()) << stem;
        // Only the lantern post has vertex colours.
        EXPECT_EQ(text->HasVertexColours(), std::string(stem) == "LanternPost") << stem;
        // Compared once as loaded and once finished, so the label of a failure tells at which
        // stage the two forms parted.
        ExpectEqualRecords(*text, *binary, std::string(stem) + " as loaded");
        // The rigid model's meshes are finished by the build; finish them here to compare.
        text->FinishMeshes(text->GetRootFrame(), false);
        binary->FinishMeshes(binary->GetRootFrame(), false);
        ExpectEqualRecords(*text, *binary, std::string(stem) + " finished");
    }
}

TEST_F(ModelFixture, TheHingeArmsSkinIsBoundConvertedAndFinishedAtLoad) {
    auto model = ImportSample("HingeArm.x", kModels + "HingeArm.x");
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    EXPECT_TRUE(model->HasSkin());
    EXPECT_EQ(model->GetMaxVertexInfluences(), 2u);
    EXPECT_EQ(model->GetVertexDeclaration(), modelimport::kSkinnedLayout);
    // The arm's mesh sits in the upper arm's frame.
    XFileFrame* upperArm = model->GetRootFrame()->Find("Arm_Upper");
    ASSERT_NE(upperArm, nullptr);
    XFileMeshContainer* arm = upperArm->m_pMeshes;
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(arm->m_NumBones, 2u);
    EXPECT_EQ(arm->m_ppBoneFrames[0], model->GetRootFrame()->Find("Arm_Upper"));
    EXPECT_EQ(arm->m_ppBoneFrames[1], model->GetRootFrame()->Find("Arm_Lower"));
    // The matrix entry points into the bone's frame rather than holding a copy, so a new combined
    // transform reaches the skin without rebinding. It is valid only as long as that frame lives.
    EXPECT_EQ(arm->m_ppBoneMatrices[1], &arm->m_ppBoneFrames[1]->m_CombinedTransform);
    // Row 3 holds the translation, as in the text form's matrices, so this offset moves by -1
    // along y.
    EXPECT_FLOAT_EQ(arm->m_BoneOffsets[1].m[3][1], -1.0f);
    // Two materials; the brass names "maps\ArmBrass.tga" but its texture lies beside the model.
    EXPECT_EQ(arm->m_MaterialNames, (std::vector<std::string>{"ArmSleeve", "ArmBrass"}));
    EXPECT_EQ(arm->m_TextureNames[1], kModels + "ArmBrass.tga");
    // Indexed blended and finished: 52-byte vertices, each naming one of the two bones in its
    // lowest blend-index byte, the other three 0; the volume closed.
    ASSERT_TRUE(arm->m_Mesh.indexedBlended);
    ASSERT_TRUE(arm->m_Mesh.finished);
    const mesh::Mesh& m = *arm->GetMesh();
    ASSERT_EQ(m.GetStride(), 52u);
    for (uint32_t v = 0; v < m.GetNumVertices(); ++v) {
        // The four blend-index bytes start 12 bytes into the vertex.
        const uint8_t* b = m.GetVertex(v) + 12;
        EXPECT_LT(b[0], 2u);
        // The OR of the three bytes is 0 only when each of them is 0.
        EXPECT_EQ(b[1] | b[2] | b[3], 0);
    }
    // The model's total equals the count of this one finished mesh, so it takes in whatever faces
    // finishing added.
    EXPECT_EQ(model->GetNumFaces(), m.GetNumFaces());
}

TEST_F(ModelFixture, BlendedBuildOfASkinGivesEachBoneASlotUnderItsFrame) {
    auto model = ImportSample("HingeArm.x", kModels + "HingeArm.x");
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    // The build returns a plain pointer that the caller owns. It also changes the model it is
    // called on: the slot frames looked up below are not there before it runs.
    std::unique_ptr<RenModel> built(model->BuildRenModel(true, nullptr, false));
    ASSERT_NE(built->GetSourceMainMesh(), nullptr);
    EXPECT_EQ(built->GetSourceMainMesh()->GetStride(), 52u);
    ASSERT_EQ(built->GetBoneInfos().size(), 2u);
    // A slot's name is the name of the frame holding the mesh, an underscore, and the bone's name.
    // The mesh sits in Arm_Upper, so that bone's own slot repeats the name.
    EXPECT_EQ(built->GetBoneInfos()[0].name, "Arm_Upper_Arm_Upper");
    // Slots for bones start at 1: bone 0 takes matrix 1 and bone 1 takes matrix 2.
    EXPECT_EQ(built->GetBoneInfos()[0].matrixIndex, 1u);
    EXPECT_EQ(built->GetBoneInfos()[1].name, "Arm_Upper_Arm_Lower");
    EXPECT_EQ(built->GetBoneInfos()[1].matrixIndex, 2u);
    // New frames carrying the slots hang from the bones' frames.
    XFileFrame* upper = model->GetRootFrame()->Find("Arm_Upper");
    XFileFrame* slot = model->GetRootFrame()->Find("Arm_Upper_Arm_Upper");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->m_pParent, upper);
    EXPECT_EQ(slot->m_BoneIndex, 1u);
    // The bone's own frame keeps index 0; only the frame added beneath it carries the slot.
    EXPECT_EQ(upper->m_BoneIndex, 0u);
    ASSERT_NE(model->GetRootFrame()->Find("Arm_Upper_Arm_Lower"), nullptr);
    EXPECT_EQ(model->GetRootFrame()->Find("Arm_Upper_Arm_Lower")->m_BoneIndex, 2u);
    // Each part names first slot 1 and both slots; blend indices stay below the slot count.
    ASSERT_NE(built->GetSourceItems(), nullptr);
    for (RenModelComponentRef* item : *built->GetSourceItems()) {
        EXPECT_EQ(item->component->firstMatrix, 1u);
        EXPECT_EQ(item->component->matrixCount, 2u);
        EXPECT_TRUE(item->component->FitsMesh());
    }
    EXPECT_EQ(built->GetPartTransforms().size(), 2u);
    // The vertices start 8 bytes into this buffer, so the blend index of vertex 1 is at 8 + 52 +
    // 12 = 72. The indices are 0 or 1 although the slots are numbered 1 and 2; they are not slot
    // numbers themselves.
    const std::vector<uint8_t> bytes = modeltest::MeshBytes(*built->GetSourceMainMesh());
    const uint32_t count = built->GetSourceMainMesh()->GetVertexCount();
    for (uint32_t v = 0; v < count; ++v) EXPECT_LT(bytes[8 + size_t(v) * 52 + 12], 2u);
}

// A skinned triangle whose bones are `bones` (SkinWeights naming them), under frame "Body".
std::string SkinnedTriangle(const std::vector<std::string>& bones) {
    // The text declares the two skin templates it uses. Each bone named gets weight 1 on all three
    // vertices and an identity offset, which is enough for tests that look at binding and slots
    // rather than at deformation. An empty list writes a header with a bone count of 0 and no
    // SkinWeights.
    std::string text = R"(xof 0303txt 0032
template XSkinMeshHeader { <5B2E7A10-0C4D-4E61-8A3F-2D9C1B7E6F01> WORD a; WORD b; WORD c; }
template SkinWeights { <5B2E7A10-0C4D-4E61-8A3F-2D9C1B7E6F02> STRING name; DWORD n; array DWORD v[n]; array FLOAT w[n]; Matrix4x4 m; }
Frame Body {
  Frame Hip { }
  Mesh Skin {
    3; 0;0;0;, 1;0;0;, 0;1;0;;
    1; 3;0,1,2;;
    XSkinMeshHeader { 1; 3; )" + std::to_string(bones.size()) + "; }\n";
    for (const std::string& bone : bones)
        text += "    SkinWeights { \"" + bone + "\"; 3; 0,1,2; 1,1,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n";
    return text + "  }\n}\n";
}

TEST_F(ModelFixture, ABoneNamingNoFrameBindsToNone) {
    auto model = Import(SkinnedTriangle({"Hip", "Ghost"}), "models\\skin.x");
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    XFileMeshContainer* c = model->GetRootFrame()->Find("Body")->m_pMeshes;
    ASSERT_NE(c, nullptr);
    // The unbound bone keeps its place, so bone numbers still match the order of the skin's own
    // list. Code walking the frame or matrix arrays has to expect null entries.
    ASSERT_EQ(c->m_NumBones, 2u);
    EXPECT_EQ(c->m_ppBoneFrames[0], model->GetRootFrame()->Find("Hip"));
    EXPECT_EQ(c->m_ppBoneFrames[1], nullptr);
    EXPECT_EQ(c->m_ppBoneMatrices[1], nullptr);
    // The build gives the unbound bone its slot but hangs nothing from it.
    std::unique_ptr<RenModel> built(model->BuildRenModel(true, nullptr, false));
    ASSERT_NE(built->GetSourceMainMesh(), nullptr);
    ASSERT_EQ(built->GetBoneInfos().size(), 2u);
    EXPECT_EQ(built->GetBoneInfos()[0].name, "Body_Hip");
    EXPECT_EQ(built->GetBoneInfos()[1].name, "Body_Ghost");
    EXPECT_EQ(model->GetRootFrame()->Find("Body_Ghost"), nullptr);
}

// A skin header that counts 0 bones leaves no skin info at all, not an empty one, and the model
// gets the rigid vertex layout.
TEST_F(ModelFixture, ASkinOfNoBonesIsRigid) {
    auto model = Import(SkinnedTriangle({}), "models\\skin.x");
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    EXPECT_FALSE(model->HasSkin());
    EXPECT_EQ(model->GetRootFrame()->Find("Body")->m_pMeshes->GetSkinInfo(), nullptr);
    EXPECT_EQ(model->GetVertexDeclaration(), modelimport::kRigidLayout);
}

TEST_F(ModelFixture, TexturesAreLookedForBesideTheModelThenAsWritten) {
    // "maps\Rock.tga" in "models\cave\cave.x": models\cave\Rock.tga when that exists.
    const char* const text = R"(xof 0303txt 0032
Mesh Rocky { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
  MeshMaterialList { 1; 1; 0;; Material Granite { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; TextureFilename { "maps\\Rock.tga"; } } } }
)";
    for (const bool beside : {false, true}) {
        TempFolder root("xfile-texture");
        // Declared after the folder and so destroyed before it: the guard ends while the folder
        // object still exists.
        DataRootGuard guard(root.Path());
        if (beside) {
            std::filesystem::create_directories(root.Path() + "/models/cave");
            // The content is no picture on purpose: the name is chosen by whether the file exists,
            // not by whether it loads.
            std::ofstream(root.Path() + "/models/cave/Rock.tga") << "not a picture";
        }
        auto model = Import(text, "models\\cave\\cave.x");
        ASSERT_TRUE(model->HasMeshes()) << model->GetError();
        const XFileMeshContainer* c = model->GetRootFrame()->m_pMeshes;
        EXPECT_EQ(c->m_MaterialNames[0], "Rock");  // exporter version 0: the texture's name
        // Without the file the name stays exactly as written, including both backslashes of the
        // raw string; "maps\\\\" in this ordinary literal is the same two characters.
        EXPECT_EQ(c->m_TextureNames[0], beside ? "models\\cave\\Rock.tga" : "maps\\\\Rock.tga") << beside;
    }
}

TEST_F(ModelFixture, TexturePathsAreRelativeToTheDataRootAndResolveWithFallbacks) {
    const std::string dataRoot = DataRootNode().GetName();
    XFileModel model(dataRoot + "/ArtAssets/Globals/Models/Nothing.x", nullptr, 0);
    // The data root is cut from the model's path and the "maps" folder from the texture's name,
    // leaving the model's folder plus the bare file name.
    EXPECT_EQ(model.MakeTexturePath("maps\\ArmSleeve.tga"), "ArtAssets/Globals/Models/ArmSleeve.tga");

    XFileModel elsewhere("models\\elsewhere\\thing.x", nullptr, 0);
    // Not beside the model: the part of the name from "ArtAssets" on.
    TextureHandle found(TextureHandle::kReducible);
    elsewhere.ResolveTexture(found, "D:\\art\\ArtAssets\\Globals\\Models\\ArmSleeve.tga", false);
    EXPECT_TRUE(found.HasDeviceTexture());
    // The handle reports its name in upper case, so the search text is upper case too, as are the
    // expected names below.
    EXPECT_NE(found.GetName().find("ARTASSETS"), std::string::npos) << found.GetName();
    // Nothing loads: the fallbacks by kind; an empty name goes there at once.
    const struct {
        const char* name;
        bool normalMap;
        const char* expected;
    } cases[] = {
        {"missing.tga", false, "NOTEXTURE.TGA"},
        {"missing_n.tga", true, "FLATNORMALS_N.TGA"},
        {"", true, "FLATNORMALS_N.TGA"},
        {"", false, "NOTEXTURE.TGA"},
    };
    for (const auto& c : cases) {
        // A new handle for each case, so a name left by the case before cannot satisfy the check.
        TextureHandle handle(TextureHandle::kReducible);
        elsewhere.ResolveTexture(handle, c.name, c.normalMap);
        EXPECT_EQ(handle.GetName(), c.expected) << c.name;
    }
}

TEST_F(ModelFixture, RefusedFilesKeepNoFrames) {
    std::string deep = "xof 0303txt 0032\n";
    // The 300 frames are closed again below and the innermost holds a valid triangle, so depth is
    // the only thing wrong with this text.
    for (int i = 0; i < 300; ++i) deep += "Frame F" + std::to_string(i) + " {\n";
    deep += "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
    for (int i = 0; i < 300; ++i) deep += "}\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a frame naming its ancestor", "xof 0303txt 0032\nFrame Outer { Frame Inner { { Outer } } }\n"},
        {"a frame naming itself", "xof 0303txt 0032\nFrame Self { { Self } }\n"},
        {"frames nested 300 deep", deep},
    };
    for (const auto& c : cases) {
        auto model = Import(c.text, "models\\bad.x");
        EXPECT_FALSE(model->HasMeshes()) << c.what;
        EXPECT_EQ(model->GetRootFrame(), nullptr) << c.what;
        EXPECT_FALSE(model->GetError().empty()) << c.what;
    }
    // A frame named again elsewhere is read as a copy.
    auto copied = Import("xof 0303txt 0032\nFrame Leg { Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }\n"
                         "Frame Table { { Leg } { Leg } }\n");
    ASSERT_TRUE(copied->HasMeshes()) << copied->GetError();
    XFileFrame* table = copied->GetRootFrame()->Find("Table");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->m_pFirstChild, nullptr);
    EXPECT_EQ(table->m_pFirstChild->m_Name, "Leg");
    ASSERT_NE(table->m_pFirstChild->m_pSibling, nullptr);
    // One triangle from Leg where it is defined and one from each of the two references under
    // Table: 1 + 2 = 3. Naming a frame twice is no cycle, since Leg is not an ancestor of Table.
    EXPECT_EQ(copied->GetNumFaces(), 3u);

    // A missing file and a one-character path: an empty model.
    for (const char* path : {"models\\nowhere\\none.x", "x"}) {
        // This constructor takes only a path and reads the file itself. Failure shows in the state
        // of the finished object, so callers test HasMeshes or the root frame.
        XFileModel missing(path);
        EXPECT_FALSE(missing.HasMeshes()) << path;
        EXPECT_EQ(missing.GetRootFrame(), nullptr) << path;
    }
}

}  // namespace
