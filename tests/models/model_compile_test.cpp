// The model build with the shaders a source file defines per material: the definition draws its
// material under the model's shader name, its extra shaders draw the geometry again, an overlay
// gets no raw-geometry pass, definitions no part used are given back by the registry's phase,
// and a defined shader takes its name from the resource that held it (tried once, never looping).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "models/CompiledModelRecords.h"
#include "models/XFileModel.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "tests/models/ModelsSupport.h"
#include "tests/models/model_import_support.h"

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
                EXPECT_EQ(live->GetPackageName(), "DELETEME");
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
            EXPECT_EQ(ObjectRegistry::Instance().FindLive(holder), nullptr);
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
    EXPECT_EQ(defined->GetName(), "Imported_Metal");
    // Unused, so given back (deleted: the fixture runs past the building phase).
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(defined), nullptr);
}

}  // namespace
