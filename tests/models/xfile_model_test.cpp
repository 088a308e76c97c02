// The model import from X files: the frame tree and its operations, the materials' names and
// colours under either exporter version, damaged meshes refused whole, and the render-model
// build: one merged mesh, one part per material name (per frame when blended), the material
// shader and the raw-geometry shader for every part, and the shader map handed over.
#include <gtest/gtest.h>

#include <set>

#include "models/animation/Skeleton.h"
#include "models/XFileModel.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "tests/models/model_import_support.h"

namespace {

using modeltest::HullText;
using modeltest::Import;
using modeltest::ModelFixture;

const XFileMeshContainer* MeshOf(XFileFrame* root, const std::string& frame) {
    XFileFrame* found = root ? root->Find(frame) : nullptr;
    return found ? found->m_pMeshes : nullptr;
}

TEST(XFileFrameTest, ChildrenAreNamedAfterTheirParentAndOrderedFirstThirdSecond) {
    XFileFrame parent, a, b, c;
    parent.SetName("Mast");
    for (XFileFrame* child : {&a, &b, &c}) parent.AddChild(child);
    EXPECT_EQ(a.m_Name, "Mast_Child");
    EXPECT_EQ(parent.m_pFirstChild, &a);
    EXPECT_EQ(a.m_pSibling, &c);
    EXPECT_EQ(c.m_pSibling, &b);
    EXPECT_EQ(b.m_pParent, &parent);
}

TEST(XFileFrameTest, FindSearchesSubtreeAndFollowingSiblingsNeverAncestors) {
    XFileFrame root, left, right, leaf;
    root.SetName("Root");
    left.SetName("Left");
    right.SetName("Right");
    leaf.SetName("Leaf");
    root.AddChild(&left);
    root.AddChild(&right);  // after left
    right.AddChild(&leaf);
    EXPECT_EQ(left.Find("Leaf"), &leaf);  // through its following sibling
    EXPECT_EQ(leaf.Find("Root"), nullptr);
    EXPECT_EQ(root.Find("Right"), &right);
    right.m_BoneIndex = 2;
    leaf.m_BoneIndex = 2;
    root.m_BoneIndex = 1;
    EXPECT_EQ(leaf.FindBoneAncestor(), &root);  // the parent shares the leaf's own index
}

TEST_F(ModelFixture, ImportReadsFramesMeshesAndTransforms) {
    auto model = Import(HullText());
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    EXPECT_EQ(model->GetExporterVersion(), 0.0f);
    EXPECT_EQ(model->GetFolder(), "models\\");
    XFileFrame* root = model->GetRootFrame();
    ASSERT_NE(root, nullptr);
    XFileFrame* hull = root->Find("Hull");
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->m_BindTransform.m[3][0], 10.0f);
    ASSERT_NE(hull->m_pFirstChild, nullptr);
    EXPECT_EQ(hull->m_pFirstChild->m_Name, "Turret");
    // The quad's corners share one normal: four vertices, two triangles.
    EXPECT_EQ(model->GetNumVertices(), 4u + 3u);
    EXPECT_EQ(model->GetNumFaces(), 2u + 1u);
}

TEST_F(ModelFixture, MaterialNamesFollowTheExporterVersion) {
    // Exporter 0 names textured materials after their texture; a stamp of 1.0 keeps the list's
    // names. Without a texture a material is "NoTexture" under either.
    for (const bool stamped : {false, true}) {
        auto model = Import(HullText(stamped ? modeltest::kStampHeader : ""));
        ASSERT_TRUE(model->HasMeshes()) << model->GetError();
        EXPECT_EQ(model->GetExporterVersion(), stamped ? 1.0f : 0.0f);
        const XFileMeshContainer* mesh = MeshOf(model->GetRootFrame(), "Hull");
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->m_MaterialNames.size(), 2u);
        EXPECT_EQ(mesh->m_MaterialNames[0], stamped ? "Metal" : "metal");
        EXPECT_EQ(mesh->m_MaterialNames[1], "NoTexture");
        EXPECT_EQ(mesh->m_TextureNames[1], "NoTexture.tga");
        // Not found beside the model: the name as the file wrote it.
        EXPECT_EQ(mesh->m_TextureNames[0], "maps\\\\metal.tga");
        // Ambient is diffuse; a black specular becomes diffuse too.
        EXPECT_EQ(mesh->m_pMaterials[0].ambient.x, 0.5f);
        EXPECT_EQ(mesh->m_pMaterials[0].specular.x, 0.5f);
        EXPECT_EQ(mesh->m_pMaterials[1].specular.y, 0.3f);
        EXPECT_EQ(mesh->m_pMaterials[1].power, 12.0f);
    }
}

TEST_F(ModelFixture, OddMaterialListsGetTheirFixedNames) {
    const char* const text = R"(xof 0303txt 0032
Mesh Bare { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
Mesh Dotted { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; TextureFilename { ".tga"; } } } }
)";
    auto model = Import(text);
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    std::set<std::string> names;
    for (XFileMeshContainer* mesh = model->GetRootFrame()->m_pMeshes; mesh; mesh = mesh->m_pNext) {
        names.insert(mesh->m_MaterialNames.at(0));
        if (mesh->m_MaterialNames.at(0) != "Material") continue;
        // A mesh without materials gets one white material, black emissive, power 50, untextured.
        ASSERT_EQ(mesh->m_pMaterials.size(), 1u);
        const RenMaterialColours& white = mesh->m_pMaterials[0];
        EXPECT_EQ(white.power, 50.0f);
        EXPECT_EQ(white.diffuse.x, 1.0f);
        EXPECT_EQ(white.ambient.y, 1.0f);
        EXPECT_EQ(white.specular.z, 1.0f);
        EXPECT_EQ(white.emissive.x, 0.0f);
        EXPECT_EQ(mesh->m_TextureNames.at(0), "NoTexture.tga");
    }
    EXPECT_EQ(names, (std::set<std::string>{"Material", "MaterialWithNoName"}));
}

TEST_F(ModelFixture, DamagedMeshesAreSkippedWithAMessageNamingTheFileAndTheRestLoads) {
    const struct {
        const char* what;
        const char* mesh;
        bool refusesFile;  // damage outside a mesh refuses the file whole
    } cases[] = {
        {"vertex count beyond the data", "Mesh M { 99; 0;0;0;; 1; 3;0,0,0;; }", false},
        {"face index outside the vertices", "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }", false},
        {"face of two corners", "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }", false},
        {"face count beyond the data", "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1000; 3;0,1,2;; }", false},
        {"negative count", "Mesh M { -3; 0;0;0;; 1; 3;0,1,2;; }", false},
        {"fractional count", "Mesh M { 2.5; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", false},
        {"normal index outside the normals",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }", false},
        {"normal faces unlike the faces",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }", false},
        {"texture coordinates unlike the vertices",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }", false},
        {"colour of a missing vertex",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshVertexColors { 1; 7;1;1;1;1;; } }", false},
        {"face material outside the materials",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 4;; Material { 1;1;1;1;; 1; 0;0;0;; "
         "0;0;0;; } } }",
         false},
        {"material short of numbers",
         "Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; Material { 1;1;1;; } } }", false},
        {"frame transform short of numbers", "Frame F { FrameTransformMatrix { 1,0,0; } }", true},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("xof 0303txt 0032\nMesh Good { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n") +
                                 c.mesh + "\n";
        auto model = Import(text, "wreck.x");
        EXPECT_NE(model->GetError().find("\"wreck.x\""), std::string::npos) << c.what << ": " << model->GetError();
        RenModel* built = model->BuildRenModel(false, nullptr, true);
        if (c.refusesFile) {
            EXPECT_FALSE(model->HasMeshes()) << c.what;
            EXPECT_EQ(model->GetRootFrame(), nullptr) << c.what;
            EXPECT_EQ(model->GetNumVertices(), 0u) << c.what;
            EXPECT_EQ(built->GetSourceMainMesh(), nullptr) << c.what;
        } else {
            // The good mesh alone.
            ASSERT_TRUE(model->HasMeshes()) << c.what;
            EXPECT_NE(model->GetError().find("\"M\""), std::string::npos) << c.what << ": " << model->GetError();
            ASSERT_EQ(model->GetWarnings().size(), 1u) << c.what;
            ASSERT_NE(model->GetRootFrame()->m_pMeshes, nullptr);
            EXPECT_EQ(model->GetRootFrame()->m_NumMeshes, 1u) << c.what;
            EXPECT_EQ(model->GetRootFrame()->m_pMeshes->m_Name, "Good") << c.what;
            EXPECT_EQ(model->GetNumFaces(), 1u) << c.what;
            ASSERT_NE(built->GetSourceMainMesh(), nullptr) << c.what;
            EXPECT_EQ(built->GetSourceMainMesh()->GetVertexCount(), 3u) << c.what;
        }
        delete built;
    }
}

TEST_F(ModelFixture, AMaterialListShortOfMaterialsLeavesTheRestUntextured) {
    const char* const text = R"(xof 0303txt 0032
Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 2; 1; 1;; Material Only { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; } } }
)";
    auto model = Import(text);
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    const XFileMeshContainer* mesh = model->GetRootFrame()->m_pMeshes;
    ASSERT_EQ(mesh->m_NumMaterials, 2u);
    EXPECT_EQ(mesh->m_MaterialNames, (std::vector<std::string>{"NoTexture", "NoTexture"}));
}

TEST_F(ModelFixture, RigidBuildMergesMaterialsOfOneNameAcrossMeshes) {
    auto model = Import(HullText());
    ResourceShaderMap map;
    std::unique_ptr<RenModel> built(model->BuildRenModel(false, &map, true));
    ASSERT_NE(dynamic_cast<RenModelRigid*>(built.get()), nullptr);
    RenMesh* mesh = built->GetSourceMainMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetStride(), 48u);
    EXPECT_EQ(mesh->GetVertexCount(), 7u);
    EXPECT_EQ(mesh->GetIndexCount(), 9u);
    // "metal" (both meshes' faces, first) and "NoTexture", each with a raw-geometry pair.
    ASSERT_NE(built->GetSourceItems(), nullptr);
    std::vector<RenModelComponentRef*> items(built->GetSourceItems()->begin(), built->GetSourceItems()->end());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->component->primitiveCount, 2u);
    EXPECT_EQ(items[0]->component->startIndex, 0u);
    EXPECT_EQ(items[2]->component->primitiveCount, 1u);
    EXPECT_EQ(items[2]->component->startIndex, 6u);
    EXPECT_EQ(items[1]->shader->GetName().GetText(), "RawGeometry");
    EXPECT_EQ(items[1]->shader->GetPassId(), 0u);
    auto* metal = dynamic_cast<RenShaderBumpSpecular*>(items[0]->shader);
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->GetName().GetText(), "Shader_hull_metal_BumpSpecular");
    EXPECT_EQ(metal->GetTypeName().GetText(), "BumpSpecular");
    EXPECT_EQ(metal->GetPassId(), 5u);
    EXPECT_EQ(metal->GetMaterial().diffuse.x, 0.5f);
    // Every part lies inside the mesh.
    for (RenModelComponentRef* item : items) EXPECT_TRUE(item->component->FitsMesh());
    // The map names a Phong resource per material, named after the model and the material.
    ASSERT_EQ(map.size(), 2u);
    ASSERT_TRUE(map.count("metal"));
    ResourceShader* resource = map["metal"].Get();
    ASSERT_NE(dynamic_cast<ResourceShaderPhong*>(resource), nullptr);
    EXPECT_EQ(resource->GetName(), "Shader_hull_metal");
    EXPECT_EQ(resource->GetShader(), metal);
    // The turret's corner (1,0,0), scaled 2 and moved to (10,5,0), is in model space.
    const std::vector<uint8_t> bytes = modeltest::MeshBytes(*mesh);
    bool found = false;
    for (uint32_t v = 0; v < 7; ++v)
        found = found || (modeltest::VertexFloat(bytes, v, 0) == 12.0f && modeltest::VertexFloat(bytes, v, 4) == 5.0f);
    EXPECT_TRUE(found);
    EXPECT_TRUE(built->GetPartTransforms().empty());
}

TEST_F(ModelFixture, BlendedBuildGivesEveryMeshFrameOneSlot) {
    auto model = Import(HullText());
    std::unique_ptr<RenModel> built(model->BuildRenModel(true, nullptr, false));
    ASSERT_NE(dynamic_cast<RenModelBlended*>(built.get()), nullptr);
    RenMesh* mesh = built->GetSourceMainMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetStride(), 52u);
    // The hull's two materials share two corners; sorted by shader, each part holds its own copy
    // (3 + 4, and the turret's 3).
    EXPECT_EQ(mesh->GetVertexCount(), 10u);
    ASSERT_EQ(built->GetBoneInfos().size(), 2u);
    EXPECT_EQ(built->GetBoneInfos()[0].name, "Hull");
    EXPECT_EQ(built->GetBoneInfos()[0].matrixIndex, 1u);
    EXPECT_EQ(built->GetBoneInfos()[1].name, "Turret");
    EXPECT_EQ(built->GetBoneInfos()[1].second, 1u);  // the hull is the turret's parent slot
    ASSERT_EQ(built->GetPartTransforms().size(), 2u);
    // The turret's slot carries its placement without its scale.
    EXPECT_FLOAT_EQ(built->GetPartTransforms()[1].m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(built->GetPartTransforms()[1].m[3][1], 5.0f);
    // Every part hangs from the slots of its frames (the blended model may merge neighbours of
    // one shader into one palette).
    std::set<uint32_t> slots;
    for (RenModelComponentRef* item : *built->GetSourceItems()) {
        for (uint32_t k = 0; k < item->component->matrixCount; ++k) slots.insert(item->component->firstMatrix + k);
        EXPECT_TRUE(item->component->FitsMesh());
        EXPECT_TRUE(item->shader->GetTypeName().GetText() == "BumpSpecular_Blended" ||
                    item->shader->GetName().GetText() == "RawGeometry_Blended");
    }
    EXPECT_EQ(slots, (std::set<uint32_t>{1, 2}));
    // One shader per material name, owned by the model when no map takes them.
    EXPECT_EQ(built->GetOwnedShaders().size(), 2u);
    auto* skeleton = dynamic_cast<Skeleton*>(built->GetSkeleton());
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->GetBones().size(), 2u);
    EXPECT_EQ(skeleton->GetBones()[1]->GetParent(), skeleton->GetBones()[0]);
}

TEST_F(ModelFixture, ShaderMapEntriesOverrideAndUnnamedTakesNoTexture) {
    // A map that has "NoTexture" but not "MaterialWithNoName": the unnamed material takes it.
    const char* const text = R"(xof 0303txt 0032
Mesh Dotted { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
  MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 1; 0;0;0;; 0;0;0;; TextureFilename { ".tga"; } } } }
)";
    auto* given = new ResourceShaderPhong();
    ASSERT_TRUE(given->SetName("GivenShader"));
    ResourceShaderMap map;
    map["NoTexture"].Set(given);
    auto model = Import(text);
    std::unique_ptr<RenModel> built(model->BuildRenModel(false, &map, true));
    ASSERT_NE(given->GetShader(), nullptr);  // made on first use
    EXPECT_EQ(built->GetSourceItems()->front()->shader, given->GetShader());
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, "MaterialWithNoName");
    EXPECT_EQ(map.begin()->second.Get(), given);
}

TEST_F(ModelFixture, TooManyVerticesGiveAModelWithoutGeometry) {
    std::string text = "xof 0303txt 0032\nMesh Big { 65538;";
    for (int i = 0; i < 65538; ++i) text += "0;0;0;,";
    text += "; 1; 3;0,1,2;; }\n";
    auto model = Import(text);
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    // Without normals every position is its own vertex.
    EXPECT_GT(model->GetNumVertices(), XFileModel::kMaxVertices);
    std::unique_ptr<RenModel> built(model->BuildRenModel(false, nullptr, true));
    EXPECT_EQ(built->GetSourceMainMesh(), nullptr);
}

}  // namespace
