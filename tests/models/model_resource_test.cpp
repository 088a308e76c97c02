// The model resource: what a change of each property does to a loaded or unloaded model, the
// materials, the collidable info it takes over, the animation-set registry with its base-model
// chain, the part table, and the component sets linked level by level.
#include <gtest/gtest.h>

#include <sstream>

#include "core/PQVariableList.h"
#include "models/ModelTerrain.h"
#include "models/CompiledTerrain.h"
#include "tests/models/ModelsSupport.h"
#include "models/ResourceObjectAnimationSet.h"
#include "render/shaders/RenShader.h"

namespace {

using namespace models_test;

class ModelResourceTest : public ModelsTest {
protected:
    static std::string Model(const std::string& name, const std::string& body) {
        return "class_ResourceObjectModel:\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n";
    }
    static std::string Set(const std::string& name, const std::string& type, const std::string& clips,
                           const std::string& model = "") {
        std::string body = "\tAnimation Type: { \"" + type + "\" }\n\tAnimations: { [ " + clips + " ] }\n";
        if (!model.empty()) body += "\tRef_Model: { \"" + model + "\" }\n";
        return "class_ResourceObjectAnimationSet:\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n";
    }
    // An animation clip without properties (it never loads).
    static void Clip(const std::string& name) {
        auto* clip = new ResourceObjectAnimation;
        clip->SetName(name);
    }
};

class FakeMaterial : public ResourceObject {
    PQ_DECLARE_CLASS(FakeMaterial)
public:
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }
};
const ResourceMaterial* AsFake(const ResourceObject* r) {
    return dynamic_cast<const FakeMaterial*>(r) ? reinterpret_cast<const ResourceMaterial*>(r) : nullptr;
}
FakeMaterial* g_Global = nullptr;
ResourceObject* Global() { return g_Global; }

TEST_F(ModelResourceTest, ChangesReloadALoadedModelOnceAndAnUnloadedOneNever) {
    Load(Model("Model_Hut", ""));
    auto* model = Find<ResourceObjectModel>("Model_Hut");
    ASSERT_NE(model, nullptr);
    auto* render = new BoxModel({Bounds({0, 0, 0}, {1, 1, 1})});
    model->SetRenderModel(render);
    // Unloaded: the file name changes, nothing loads.
    SetText(*model, "FileName", "Models/hut.x");
    model->ReadVariables();
    EXPECT_EQ(model->GetFileName(), "Models/hut.x");
    EXPECT_EQ(model->GetLoadCount(), 0u);
    model->Load();
    ASSERT_EQ(model->GetLoadCount(), 1u);
    // The file is missing: loaded, without a render model (the one in memory made way).
    EXPECT_TRUE(model->IsLoaded());
    EXPECT_EQ(model->GetRenderModel(), nullptr);
    render = new BoxModel({Bounds({0, 0, 0}, {1, 1, 1})});
    model->SetRenderModel(render);
    // Loaded: three changes at once, one reload; the shadows were heard before the reload.
    SetText(*model, "FileName", "Models/hut2.x");
    SetText(*model, "Animated", "1");
    SetText(*model, "Shadow Generation", "NO_MATERIALS_SHADOW");
    model->ReadVariables();
    EXPECT_EQ(model->GetLoadCount(), 2u);
    EXPECT_EQ(model->GetShadowGeneration(), RenModel::NO_MATERIALS_SHADOW);
    EXPECT_TRUE(model->IsAnimated());
    // Nothing that needs a reload changed. "Render Mode" is accepted and never written.
    render = new BoxModel({Bounds({0, 0, 0}, {1, 1, 1})});
    model->SetRenderModel(render);
    SetText(*model, "Render Mode", "Lines");
    SetText(*model, "Model Type", "Terrain");
    model->ReadVariables();
    EXPECT_EQ(model->GetLoadCount(), 2u);
    EXPECT_EQ(render->GetVariant(), RENMODELTYPE_TERRAIN);
    std::ostringstream text;
    model->WriteText(text, 0);
    EXPECT_EQ(text.str().find("Render Mode"), std::string::npos);
    EXPECT_NE(text.str().find("Models/hut2.x"), std::string::npos);
}

TEST_F(ModelResourceTest, APhysicalMaterialChangeDropsCollisionDataAndCompiledTerrainWithoutReloading) {
    MaterialAccess access;
    access.asMaterial = &AsFake;
    access.globalDefault = &Global;
    SetMaterialAccess(access);
    g_Global = new FakeMaterial;
    g_Global->SetName("ResourceMaterial_TEST");
    auto* rock = new FakeMaterial;
    rock->SetName("Material_Rock");
    Load(Model("Model_Cliff", ""));
    auto* model = Find<ResourceObjectModel>("Model_Cliff");
    ASSERT_NE(model, nullptr);
    model->Load();
    // Collision data made with the old materials must go.
    CollisionPolygonData* data = model->GetCollisionData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(model->GetCollisionDataPointer(), data);
    auto* terrain = new ModelTerrain;
    terrain->SetModel(model);
    terrain->UpdateContext();
    const unsigned deletes = CompiledTerrain::Instance().GetDeleteCount();
    // Without a file name the model never counts as loaded: the terrain's hold tried once more.
    const unsigned loads = model->GetLoadCount();
    AddMember(*model, "PhysicalMaterials", "stone", "Material_Rock");
    AddMember(*model, "PhysicalMaterials", "nothing", "Material_Nowhere");
    model->ReadVariables();
    EXPECT_EQ(model->GetLoadCount(), loads);
    EXPECT_EQ(model->GetCollisionDataPointer(), nullptr);
    EXPECT_EQ(CompiledTerrain::Instance().GetDeleteCount(), deletes + 1);
    ASSERT_EQ(model->GetPhysicalMaterials().count("stone"), 1u);
    EXPECT_EQ(model->GetPhysicalMaterials().at("stone")->GetObject(), rock);
    EXPECT_EQ(model->GetPhysicalMaterials().count("nothing"), 0u);
    // Empty text: the global default; "_NULL_": none; a name: that material.
    EXPECT_EQ(model->GetDefaultPhysicalMaterial(), AsFake(g_Global));
    const std::pair<const char*, const ResourceMaterial*> rows[] = {
        {"_NULL_", nullptr}, {"Material_Rock", AsFake(rock)}, {"", AsFake(g_Global)}};
    for (const auto& [text, expected] : rows) {
        SetText(*model, "DefaultPhysicalMaterial", text);
        model->ReadVariables();
        EXPECT_EQ(model->GetDefaultPhysicalMaterial(), expected) << text;
    }
    // Nothing changed: the collision data is not dropped again.
    EXPECT_EQ(CompiledTerrain::Instance().GetDeleteCount(), deletes + 1);
    delete terrain;
    SetMaterialAccess({});
}

TEST_F(ModelResourceTest, PhysicalMaterialsAreFoundByThePositionOfTheRenderMaterial) {
    MaterialAccess access;
    access.asMaterial = &AsFake;
    SetMaterialAccess(access);
    RenShader* shaders[2] = {new RenShader(InternedName("Lit"), InternedName("A"), 5),
                             new RenShader(InternedName("Lit"), InternedName("B"), 5)};
    auto* bark = new TestShader(shaders[0]);
    bark->SetName("Shader_Bark");
    auto* leaf = new TestShader(shaders[1]);
    leaf->SetName("Shader_Leaf");
    auto* wood = new FakeMaterial;
    wood->SetName("Material_Wood");
    auto* foliage = new FakeMaterial;
    foliage->SetName("Material_Foliage");
    Load(Model("Model_Tree", "\tMaterials:\n\t{\n\t\tbark: { \"Shader_Bark\" }\n\t\tleaf: { \"Shader_Leaf\" }\n"
                             "\t\tmissing: { \"Shader_Nowhere\" }\n\t}\n"
                             "\tPhysicalMaterials:\n\t{\n\t\tbark: { \"Material_Wood\" }\n"
                             "\t\tleaf: { \"Material_Foliage\" }\n\t}\n"));
    auto* model = Find<ResourceObjectModel>("Model_Tree");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetRenderMaterials().count("missing"), 0u);
    EXPECT_EQ(model->FindPhysicalMaterial(shaders[0]), AsFake(wood));
    EXPECT_EQ(model->FindPhysicalMaterial(shaders[1]), AsFake(foliage));
    EXPECT_EQ(model->FindPhysicalMaterial(nullptr), nullptr);
    // A render material held by this model alone moves into its package.
    EXPECT_EQ(bark->GetPackage(), model->GetPackage());
    SetMaterialAccess({});
}

TEST_F(ModelResourceTest, APlaceholderCollidableInfoIsTakenOverTheDefaultIsShared) {
    Load("class_ResourceObjectCollidableInfo:\n{\n\t__GUID: { \"CollidableInfo_00\" }\n}\n"
         "class_ResourceObjectCollidableInfo:\n{\n\t__GUID: { \"CollidableInfo_DEFAULT\" }\n}\n" +
         Model("Hopper", "\tCollidableResource: { \"CollidableInfo_00\" }\n") + Model("Skipper", ""));
    auto* hopper = Find<ResourceObjectModel>("Hopper");
    auto* skipper = Find<ResourceObjectModel>("Skipper");
    ASSERT_TRUE(hopper && skipper);
    ASSERT_NE(hopper->GetCollidableInfo(), nullptr);
    EXPECT_EQ(hopper->GetCollidableInfo()->GetName(), "CollidableInfo_Hopper");
    EXPECT_EQ(hopper->GetCollidableInfo()->GetPackage(), hopper->GetPackage());
    ASSERT_NE(skipper->GetCollidableInfo(), nullptr);
    EXPECT_EQ(skipper->GetCollidableInfo()->GetName(), "CollidableInfo_DEFAULT");
}

TEST_F(ModelResourceTest, TheAnimationSetRegistryAndItsBaseModelChain) {
    Clip("Clip_1");
    Clip("Clip_2");
    Load(Set("Idle_A", "StaticIdle", "\"Clip_1\"") + Set("Idle_B", "StaticIdle", "\"Clip_2\"") +
         Set("Empty", "Run", "") + Set("Charge", "AttackShortBarge", "\"Clip_1\"") +
         Model("Model_Base", "\tAnimation Sets: { [ \"Idle_A\" , \"Idle_B\" , \"Empty\" ] }\n") +
         Model("Model_Variant", "\tAnimation Sets: { [ \"Charge\" ] }\n\tBase_Model_AnimSets: { \"Model_Base\" }\n"));
    auto* base = Find<ResourceObjectModel>("Model_Base");
    auto* variant = Find<ResourceObjectModel>("Model_Variant");
    auto* idleA = Find<ResourceObjectAnimationSet>("Idle_A");
    auto* idleB = Find<ResourceObjectAnimationSet>("Idle_B");
    ASSERT_TRUE(base && variant && idleA && idleB);
    // The first keeps the key, the second goes under its own name; a set without clips stays out.
    EXPECT_EQ(base->FindAnimationSet(InternedName("StaticIdle")), idleA);
    EXPECT_EQ(base->FindAnimationSet(InternedName("Idle_B")), idleB);
    EXPECT_EQ(base->FindAnimationSet(InternedName("Run")), nullptr);
    // The variant falls back on its base and has its own.
    EXPECT_EQ(variant->FindAnimationSet(InternedName("StaticIdle")), idleA);
    EXPECT_EQ(variant->FindAnimationSet(InternedName("AttackShortBarge")), Find<ResourceObjectAnimationSet>("Charge"));
    EXPECT_EQ(ResourceObjectModel::FindAnimationSet(nullptr, InternedName("StaticIdle")), nullptr);
    // A set registering itself keeps an existing holder of the key.
    Load(Set("Idle_C", "StaticIdle", "\"Clip_2\"", "Model_Base"));
    EXPECT_EQ(base->FindAnimationSet(InternedName("StaticIdle")), idleA);
    // The model as its own base changes nothing; a loop in the chain ends the search.
    SetText(*variant, "Base_Model_AnimSets", "Model_Variant");
    variant->ReadVariables();
    EXPECT_EQ(variant->GetBaseModel(), base);
    SetText(*base, "Base_Model_AnimSets", "Model_Variant");
    base->ReadVariables();
    EXPECT_EQ(variant->FindAnimationSet(InternedName("Nowhere")), nullptr);
    // Loading the model loads its sets and holds its base, even when its file gives no model
    // (without a file name it would not load at all).
    SetText(*variant, "FileName", "Models/none.x");
    variant->ReadVariables();
    variant->Load();
    EXPECT_TRUE(Find<ResourceObjectAnimationSet>("Charge")->IsLoaded());
    EXPECT_GE(base->GetRefCount(), 1);
    variant->Unload();
}

TEST_F(ModelResourceTest, ASetRegisteredWithTwoModelsIsDestroyedOnce) {
    Clip("Clip_1");
    Load(Set("Shared", "Walk", "\"Clip_1\"") + Model("Model_One", "\tAnimation Sets: { [ \"Shared\" ] }\n") +
         Model("Model_Two", "\tAnimation Sets: { [ \"Shared\" ] }\n"));
    auto* one = Find<ResourceObjectModel>("Model_One");
    auto* two = Find<ResourceObjectModel>("Model_Two");
    ASSERT_TRUE(one && two);
    delete one;
    EXPECT_EQ(Find<ResourceObjectAnimationSet>("Shared"), nullptr);
    EXPECT_EQ(two->FindAnimationSet(InternedName("Walk")), nullptr);
    delete two;  // nothing left to destroy twice (the sanitizer would tell)
}

TEST_F(ModelResourceTest, ThePartTable) {
    auto set = std::make_unique<RenModelDetailSet>();
    set->Add(new BoxModel({}, {}, {RenModelBoneInfo(3, 0, "Leg"), RenModelBoneInfo(5, 0, "Head")}));
    set->Add(new BoxModel({}, {}, {RenModelBoneInfo(2, 0, "Leg")}));
    ResourceObjectModel* model = MakeModel("Model_Crawler");
    int32_t out = -1;
    EXPECT_FALSE(model->GetPartComponent(0, 0, out));
    EXPECT_EQ(out, 0);
    model->SetRenderModels(std::move(set));
    model->AddPartSlot(1, "Leg");
    model->AddPartSlot(2, "Head");
    struct Row {
        int row, column;
        bool found;
        int32_t out;
    };
    const Row rows[] = {
        {1, 0, true, 3}, {1, 1, true, 2},
        {1, 5, false, 2},                  // past the end: the last entry
        {2, 1, false, 0},                  // no head at the coarse level
        {0, 0, false, 0},                  // an empty row
        {7, 0, false, 0},                  // no such row
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.row << "," << row.column);
        EXPECT_EQ(model->GetPartComponent(row.row, row.column, out), row.found);
        EXPECT_EQ(out, row.out);
    }
    EXPECT_EQ(model->GetPartRowCount(), 3u);
}

}  // namespace

// A body and its look at a gun: each detail level of the body gets the gun look's model of the
// same level (its last beyond), whichever of the two is given its render models last.
TEST_F(ModelResourceTest, ComponentSetsLinkEachDetailLevelWhicheverSideComesLast) {
    Load(Model("Model_Drover", "\tComponentSets: { [ \"Model_Drover_AtGun\" , \"Model_Missing\" ] }\n") +
         Model("Model_Drover_AtGun", ""));
    auto* body = Find<ResourceObjectModel>("Model_Drover");
    auto* atGun = Find<ResourceObjectModel>("Model_Drover_AtGun");
    ASSERT_TRUE(body && atGun);
    ASSERT_EQ(body->GetComponentSetCount(), 2u);
    EXPECT_EQ(body->GetComponentSetModel(0), atGun);
    EXPECT_EQ(body->GetComponentSetModel(1), nullptr);  // waits for a model of that name
    EXPECT_GT(atGun->GetRefCount(), 0);                  // held, so loaded with the body

    auto levels = [](int count) {
        auto set = std::make_unique<RenModelDetailSet>();
        for (int i = 0; i < count; ++i) set->Add(new BoxModel({}));
        return set;
    };
    body->SetRenderModels(levels(3));
    atGun->SetRenderModels(levels(2));  // the set comes last: the body learns of it
    const std::vector<RenModel*> ours = body->GetDetailModels();
    const std::vector<RenModel*> theirs = atGun->GetDetailModels();
    EXPECT_EQ(ours[0]->GetComponentSet(0), theirs[0]);
    EXPECT_EQ(ours[1]->GetComponentSet(0), theirs[1]);
    // Its last level is the second's set already: the third has none rather than share it.
    EXPECT_EQ(ours[2]->GetComponentSet(0), nullptr);
    EXPECT_EQ(ours[0]->GetComponentSet(1), nullptr);
    EXPECT_EQ(theirs[1]->GetComponentSetOf(), ours[1]);

    body->SetRenderModels(levels(1));  // the body comes last
    EXPECT_EQ(body->GetRenderModel()->GetComponentSet(0), atGun->GetRenderModel());

    body->WriteVariables();
    std::ostringstream text;
    body->GetVariableSet()->Find("ComponentSets")->WriteText(text, 0);
    EXPECT_EQ(text.str(), "ComponentSets: { [ \"Model_Drover_AtGun\" , \"Model_Missing\" ] }\n");
}

// Sets naming back: a model listing itself holds nothing for it, and of two models listing each
// other one becomes the other's set and its own entry a gap (never both: one level only). Either
// may go first.
TEST_F(ModelResourceTest, ComponentSetsThatNameBackLeaveGaps) {
    Load(Model("Model_Ashen", "\tComponentSets: { [ \"Model_Ashen\" , \"Model_Sooted\" ] }\n") +
         Model("Model_Sooted", "\tComponentSets: { [ \"Model_Ashen\" ] }\n"));
    auto* ashen = Find<ResourceObjectModel>("Model_Ashen");
    auto* sooted = Find<ResourceObjectModel>("Model_Sooted");
    ASSERT_TRUE(ashen && sooted);
    EXPECT_EQ(ashen->GetComponentSetModel(0), nullptr);
    ashen->SetRenderModel(new BoxModel({}));
    sooted->SetRenderModel(new BoxModel({}));
    RenModel* a = ashen->GetRenderModel();
    RenModel* b = sooted->GetRenderModel();
    EXPECT_EQ(a->GetComponentSet(0), nullptr);
    const bool bUnderA = a->GetComponentSet(1) == b && b->GetComponentSetOf() == a;
    const bool aUnderB = b->GetComponentSet(0) == a && a->GetComponentSetOf() == b;
    EXPECT_NE(bUnderA, aUnderB);
    EXPECT_EQ(bUnderA ? b->GetComponentSet(0) : a->GetComponentSet(1), nullptr);
    delete sooted;  // its render model goes: the other keeps a gap, or is a model of its own again
    EXPECT_EQ(a->GetComponentSet(1), nullptr);
    EXPECT_EQ(a->GetComponentSetOf(), nullptr);
    delete ashen;
}
