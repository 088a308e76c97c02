// The model build with the shaders a source file defines per material: the definition draws its
// material under the model's shader name, its extra shaders draw the geometry again, an overlay
// gets no raw-geometry pass, definitions no part used are given back by the registry's phase,
// and a defined shader takes its name from the resource that held it (tried once, never looping).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "models/CompiledModelRecords.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/XFileModel.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderTintDistort.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "tests/models/ModelsSupport.h"
#include "tests/models/model_import_support.h"
#include "tests/support/DeathWatch.h"
#include "tests/support/TempFolder.h"

namespace {

using modeltest::HullText;
using modeltest::Import;
using modeltest::ModelFixture;

// A Phong resource with its shader, under a name of its own.
ResourceShaderPhong* Defined(const std::string& name) {
    auto* resource = new ResourceShaderPhong();
    EXPECT_TRUE(resource->SetName(name));
    resource->CreateRenderShader(false);
    return resource;
}

// The shaders that draw the parts of one range, in list order.
std::vector<RenShader*> DrawersOf(RenModel& model, uint32_t startIndex) {
    std::vector<RenShader*> out;
    for (RenModelComponentRef* item : *model.GetSourceItems())
        if (item->component->startIndex == startIndex) out.push_back(item->shader);
    return out;
}

class DefinitionFixture : public ModelFixture {
protected:
    std::unique_ptr<XFileModel> Stamped() { return Import(HullText(modeltest::kStampHeader)); }
    ResourceShaderMap map;
};

TEST_F(DefinitionFixture, DefinitionsDrawTheirMaterialWithTheirExtrasAndRawUnlessOverlay) {
    const struct {
        const char* what;
        int extras;
        bool overlay;
    } cases[] = {
        {"plain", 0, false},
        {"two extras", 2, false},
        {"overlay", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceShaderPhong* main = Defined(std::string("Imported_") + c.what);
        main->GetBumpShader()->GetMaterial().alphaBlended = c.overlay;
        XFileMaterialDefinition definition;
        definition.m_pShader = main;
        std::vector<ResourceShaderPhong*> extras;
        for (int e = 0; e < c.extras; ++e) {
            extras.push_back(Defined(std::string("Extra_") + char('A' + e)));
            definition.m_ExtraShaders.push_back({extras.back(), 0, {}});
        }
        auto model = Stamped();
        model->GetMaterialDefinitions()["Metal"] = definition;
        map.clear();
        std::unique_ptr<RenModel> built(model->BuildRenModel(false, &map, false));
        ASSERT_NE(built->GetSourceMainMesh(), nullptr);
        // Both meshes' "Metal" faces are one range, first in the merged mesh.
        std::vector<RenShader*> expected{main->GetShader()};
        for (ResourceShaderPhong* e : extras) expected.push_back(e->GetShader());
        if (!c.overlay) expected.push_back(RenShaderRawGeometry::Shared(false));
        EXPECT_EQ(DrawersOf(*built, 0), expected);
        EXPECT_EQ(main->GetName(), "Shader_hull_Metal");
        EXPECT_EQ(map["Metal"].Get(), main);
        EXPECT_TRUE(model->GetMaterialDefinitions().at("Metal").m_bUsed);
        if (c.extras == 2) {
            // The first extra takes the name; the second cannot while the first holds it, and the
            // map's entry ends at the second.
            EXPECT_EQ(extras[0]->GetName(), "Shader_hull_Metal_1");
            EXPECT_EQ(extras[1]->GetName(), "Extra_B");
            EXPECT_EQ(map["Metal_1"].Get(), extras[1]);
        }
        // The other material has no definition: the shared bump-specular default and its raw pass.
        ASSERT_TRUE(map.count("NoTexture"));
        EXPECT_NE(dynamic_cast<ResourceShaderPhong*>(map["NoTexture"].Get()), nullptr);
        built.reset();
        ReleaseShaderMap(map);
        for (ResourceShaderPhong* e : extras) DisposeUnheldShader(e);
    }
}

TEST_F(DefinitionFixture, UnusedDefinitionsAreGivenBackByTheRegistrysPhase) {
    for (const int phase : {PHASE_BUILDING, PHASE_RUNNING}) {
        SCOPED_TRACE(phase);
        ResourceShaderPhong* unused = Defined("Lonely_Varnish");
        ResourceShaderPhong* unusedExtra = Defined("Lonely_Varnish_Glint");
        ResourceShaderPhong* used = Defined("Hull_Plating");
        auto model = Stamped();
        model->GetMaterialDefinitions()["Varnish"] = {unused, 0, {{unusedExtra, 0, {}}}};
        model->GetMaterialDefinitions()["Metal"] = {used, 0, {}};
        ObjectRegistry::Instance().SetPhase(phase);
        std::unique_ptr<RenModel> built(model->BuildRenModel(false, &map, false));
        EXPECT_EQ(model->GetMaterialDefinitions().count("Varnish"), 0u);
        EXPECT_EQ(model->GetMaterialDefinitions().count("Metal"), 1u);
        for (ResourceShaderPhong* gone : {unused, unusedExtra}) {
            ResourceShader* live = ObjectRegistry::Instance().FindLiveAs<ResourceShader>(gone);
            if (phase == PHASE_BUILDING) {
                ASSERT_NE(live, nullptr);
                EXPECT_EQ(live->GetName().rfind("DELETEME_Lonely_Varnish", 0), 0u) << live->GetName();
                EXPECT_STRCASEEQ(live->GetPackageName().c_str(), "DELETEME");
            } else {
                EXPECT_EQ(live, nullptr);
            }
        }
        EXPECT_EQ(used->GetName(), "Shader_hull_Metal");
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        built.reset();
        ReleaseShaderMap(map);
        for (ResourceShaderPhong* left : {unused, unusedExtra}) {
            // Set aside in the building phase: the object loader would empty "DELETEME".
            if (ObjectRegistry::Instance().FindLiveAs<ResourceShader>(left)) delete left;
        }
    }
}

TEST_F(DefinitionFixture, ADefinedShaderTakesItsNameFromTheHolderOnce) {
    enum Holder { kUnheld, kHeld, kHeldAndRenamedTaken };
    for (const Holder holding : {kUnheld, kHeld, kHeldAndRenamedTaken}) {
        SCOPED_TRACE(int(holding));
        ResourceShaderPhong* holder = Defined("Shader_hull_Metal");
        const test_support::AbstractDeathWatch holderWatch(holder);
        ResourceShaderMap keep;
        std::unique_ptr<models_test::TestShaderParams> params;
        std::unique_ptr<models_test::TestShader> blocker;
        if (holding != kUnheld) {
            keep["Old"].Set(holder);
            params = std::make_unique<models_test::TestShaderParams>();
            params->SetShaderResource(holder);
        }
        if (holding == kHeldAndRenamedTaken) {
            blocker = std::make_unique<models_test::TestShader>();
            ASSERT_TRUE(blocker->SetName("RENAMED_Shader_hull_Metal"));
        }
        ResourceShaderPhong* defined = Defined("Imported_Metal");
        auto model = Stamped();
        model->GetMaterialDefinitions()["Metal"] = {defined, 0, {}};
        std::unique_ptr<RenModel> built(model->BuildRenModel(false, &map, false));
        EXPECT_EQ(map["Metal"].Get(), defined);
        EXPECT_EQ(DrawersOf(*built, 0).front(), defined->GetShader());
        switch (holding) {
        case kUnheld:
            EXPECT_TRUE(holderWatch.IsGone());
            EXPECT_EQ(defined->GetName(), "Shader_hull_Metal");
            break;
        case kHeld:
            // The holder lives on for the models that draw with it; its overrides move over.
            EXPECT_EQ(holder->GetName(), "RENAMED_Shader_hull_Metal");
            EXPECT_EQ(defined->GetName(), "Shader_hull_Metal");
            EXPECT_EQ(params->GetShader(), defined);
            break;
        case kHeldAndRenamedTaken:
            // No second rename is looked for: both keep the names they had.
            EXPECT_EQ(holder->GetName(), "Shader_hull_Metal");
            EXPECT_EQ(defined->GetName(), "Imported_Metal");
            EXPECT_EQ(params->GetShader(), holder);
            break;
        }
        built.reset();
        params.reset();
        blocker.reset();
        ReleaseShaderMap(keep);
        ReleaseShaderMap(map);
    }
}

TEST_F(DefinitionFixture, WithoutAStampDefinitionsAreNotLookedAt) {
    ResourceShaderPhong* defined = Defined("Imported_Metal");
    auto model = Import(HullText());
    model->GetMaterialDefinitions()["metal"] = {defined, 0, {}};
    std::unique_ptr<RenModel> built(model->BuildRenModel(false, &map, false));
    EXPECT_NE(map["metal"].Get(), defined);
    EXPECT_TRUE(model->GetMaterialDefinitions().empty());
    // Unused, so given back (deleted: the fixture runs past the building phase).
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(defined), nullptr);
}

TEST_F(ModelFixture, MissingTexturesAndFallbacksNeverStopACompile) {
    // The sample data ships both fallbacks; the second root has the programs and nothing else, so
    // the texture, its "_n.tga", "NoTexture.tga" and "FlatNormals_N.tga" are all gone.
    const std::string shipped = ENGINE_SOURCE_DIR "/data";
    for (const char* fallback : {"/Textures/NoTexture.tga", "/Textures/FlatNormals_N.tga"})
        EXPECT_TRUE(std::filesystem::exists(shipped + fallback)) << fallback;
    TempFolder bare("no-textures");
    std::filesystem::create_directory_symlink(shipped + "/Shaders", bare.Path() + "/Shaders");
    // The bare root first: textures once loaded stay in the cache.
    for (const bool fallbacksThere : {false, true}) {
        SCOPED_TRACE(fallbacksThere ? "fallbacks shipped" : "all four gone");
        DataRootGuard root(fallbacksThere ? shipped : bare.Path());
        ResourceShaderMap map;
        auto model = Import(HullText());
        std::unique_ptr<RenModel> built(model->BuildRenModel(false, &map, false));
        ASSERT_NE(built->GetSourceMainMesh(), nullptr);
        auto* metal = dynamic_cast<RenShaderBumpSpecular*>(map["metal"].Get()->GetShader());
        ASSERT_NE(metal, nullptr);
        if (!fallbacksThere) {
            EXPECT_FALSE(metal->GetDiffuseTexture().HasDeviceTexture());
            EXPECT_FALSE(metal->GetNormalMap().HasDeviceTexture());
        }
        // The model read back from its record draws the material.
        FileWriter writer;
        ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
        FileReader reader = FileReader::FromBytes(writer.TakeBytes());
        std::unique_ptr<RenModel> drawn(ReadRenModelRecord(reader, map, false));
        ASSERT_NE(drawn, nullptr);
        size_t metalParts = 0;
        for (RenModelComponentRef* item : drawn->GetItems()) metalParts += item->shader == metal;
        EXPECT_EQ(metalParts, 1u);
        drawn.reset();
        built.reset();
        ReleaseShaderMap(map);
    }
}

TEST_F(ModelFixture, AThreeBoneSkinGivesSlotsUnderItsBoneFramesAndOnePartOverAllThree) {
    std::string text = R"(xof 0303txt 0032
template XSkinMeshHeader { <5B2E7A10-0C4D-4E61-8A3F-2D9C1B7E6F01> WORD a; WORD b; WORD c; }
template SkinWeights { <5B2E7A10-0C4D-4E61-8A3F-2D9C1B7E6F02> STRING name; DWORD n; array DWORD v[n]; array FLOAT w[n]; Matrix4x4 m; }
Frame Body {
  Frame Hip { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; }
    Frame Spine { FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,1,0,1;; }
      Frame Head { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; } } } }
  Mesh Skin {
    4; 0;0;0;, 1;0;0;, 0;1;0;, 0;2;0;;
    2; 3;0,1,2;, 3;1,3,2;;
    XSkinMeshHeader { 1; 3; 3; }
    SkinWeights { "Hip"; 2; 0,1; 1,1; 1,0,0,0,0,1,0,0,0,0,1,0,0,-1,0,1;; }
    SkinWeights { "Spine"; 1; 2; 1; 1,0,0,0,0,1,0,0,0,0,1,0,0,-2,0,1;; }
    SkinWeights { "Head"; 1; 3; 1; 1,0,0,0,0,1,0,0,0,0,1,0,0,-3,0,1;; }
  }
}
)";
    auto model = Import(text, "models\\figure.x");
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    // Blend indices past the skin's bones (as a damaged file could give) bind to bone 0.
    mesh::Mesh* skin = model->GetRootFrame()->Find("Body")->m_pMeshes->GetMesh();
    ASSERT_NE(skin, nullptr);
    const gfx::VertexElement* blend = skin->FindElement(gfx::kDeclUsageBlendIndices);
    ASSERT_NE(blend, nullptr);
    skin->GetVertex(3)[blend->offset] = 200;
    std::unique_ptr<RenModel> built(model->BuildRenModel(true, nullptr, false));
    ASSERT_NE(built->GetSourceMainMesh(), nullptr);
    const char* const bones[] = {"Hip", "Spine", "Head"};
    ASSERT_EQ(built->GetBoneInfos().size(), 3u);
    ASSERT_EQ(built->GetPartTransforms().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(bones[i]);
        const RenModelBoneInfo& info = built->GetBoneInfos()[i];
        EXPECT_EQ(info.name, std::string("Body_") + bones[i]);
        EXPECT_EQ(info.matrixIndex, i + 1);
        // The slot hangs from its bone's frame as a new child carrying it; the bone's frame
        // itself carries none, so no bone frame is an ancestor slot of another.
        XFileFrame* boneFrame = model->GetRootFrame()->Find(bones[i]);
        XFileFrame* slot = model->GetRootFrame()->Find(info.name);
        ASSERT_TRUE(boneFrame && slot);
        EXPECT_EQ(slot->m_pParent, boneFrame);
        EXPECT_EQ(slot->m_BoneIndex, i + 1);
        EXPECT_EQ(boneFrame->m_BoneIndex, 0u);
        const XFileFrame* ancestor = boneFrame->FindBoneAncestor();
        EXPECT_EQ(info.second, ancestor ? ancestor->m_BoneIndex : 0u);
        // Bind matrices carry no scale: the spine's doubling is taken out.
        const Matrix44& bind = built->GetPartTransforms()[i];
        EXPECT_NEAR(bind.m[0][0] * bind.m[0][0] + bind.m[1][0] * bind.m[1][0] + bind.m[2][0] * bind.m[2][0], 1.0f, 1e-5f);
    }
    for (RenModelComponentRef* item : *built->GetSourceItems()) {
        EXPECT_EQ(item->component->firstMatrix, 1u);
        EXPECT_EQ(item->component->matrixCount, 3u);
        EXPECT_TRUE(item->component->FitsMesh());
    }
    // Every blend index names one of the three slots.
    const std::vector<uint8_t> bytes = modeltest::MeshBytes(*built->GetSourceMainMesh());
    for (uint32_t v = 0; v < built->GetSourceMainMesh()->GetVertexCount(); ++v) EXPECT_LT(bytes[8 + size_t(v) * 52 + 12], 3u);
}

TEST_F(DefinitionFixture, TheSampleArmsRecordsDrawItsBrassWithAShimmerAndTheFileReadsBack) {
    std::ifstream in(ENGINE_SOURCE_DIR "/data/ArtAssets/Globals/Models/HingeArm.x", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    auto model = Import(text, "ArtAssets\\Globals\\Models\\HingeArm.x");
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    // Skinned: built blended, as its animated resource does.
    std::unique_ptr<RenModel> built(model->BuildRenModel(true, &map, false));
    ASSERT_NE(built->GetSourceMainMesh(), nullptr);
    std::string keys;
    for (const auto& [key, resource] : map) keys += key + " ";
    ASSERT_EQ(map.size(), 3u) << keys;
    auto* sleeve = dynamic_cast<ResourceShaderAnisotropic*>(map["ArmSleeve"].Get());
    auto* brass = dynamic_cast<ResourceShaderPhong*>(map["ArmBrass"].Get());
    auto* shimmer = dynamic_cast<ResourceShaderTintDistort*>(map["ArmBrass_1"].Get());
    ASSERT_TRUE(sleeve && brass && shimmer);
    EXPECT_EQ(sleeve->GetName(), "Shader_HingeArm_ArmSleeve");
    EXPECT_EQ(brass->GetName(), "Shader_HingeArm_ArmBrass");
    EXPECT_EQ(shimmer->GetName(), "Shader_HingeArm_ArmBrass_1");
    // The brass, the shimmer drawn over it and the raw pass of the brass.
    uint32_t brassStart = ~0u;
    for (RenModelComponentRef* item : *built->GetSourceItems())
        if (item->shader == brass->GetShader()) brassStart = item->component->startIndex;
    // (A blended model sorts its parts while compiling: the drawers are compared as a set.)
    const std::vector<RenShader*> drawers = DrawersOf(*built, brassStart);
    const std::multiset<RenShader*> expected{brass->GetShader(), shimmer->GetShader(),
                                             RenShaderRawGeometry::Shared(model->HasSkin())};
    EXPECT_EQ(std::multiset<RenShader*>(drawers.begin(), drawers.end()), expected);
    EXPECT_TRUE(model->GetMaterialDefinitions().at("ArmBrass").m_bUsed);

    // The compiled form, read back into a map of its own: every kind found again, each drawing.
    FileWriter writer;
    ASSERT_TRUE(WriteResourceRefMap(writer, map));
    ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
    ResourceShaderMap read;
    FileReader reader = FileReader::FromBytes(writer.TakeBytes());
    ASSERT_TRUE(ReadResourceRefMap(reader, read, false));
    std::unique_ptr<RenModel> again(ReadRenModelRecord(reader, read, true));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_NE(dynamic_cast<ResourceShaderTintDistort*>(read["ArmBrass_1"].Get()), nullptr);
    std::set<RenShader*> drawn;
    for (RenModelComponentRef* item : again->GetSourceItems() ? *again->GetSourceItems() : again->GetItems())
        drawn.insert(item->shader);
    for (const char* key : {"ArmSleeve", "ArmBrass", "ArmBrass_1"}) EXPECT_EQ(drawn.count(read[key].Get()->GetShader()), 1u) << key;
    again.reset();
    built.reset();
    ReleaseShaderMap(read);
    ReleaseShaderMap(map);
}

}  // namespace
