// Render models: the component and bone records, the pass of each item by shader and model type,
// registering items with scenes as instances come and go, detail sets, memory use, and what a
// destroyed model leaves behind.
#include <gtest/gtest.h>

#include "render/models/RenModelInstance.h"
#include "render/scene/RenderScene.h"
#include "tests/render/models/ModelFixture.h"

namespace {

using ModelTest = ModelFixture;

// A loaded rigid model of one triangle per shader, each part on matrix 0.
std::unique_ptr<RenModelRigid> MakeRigid(const std::vector<RenShader*>& shaders) {
    std::vector<uint16_t> indices;
    for (size_t i = 0; i < shaders.size(); ++i) indices.insert(indices.end(), {0, 1, 2});
    auto source = MakeMesh(48, 3, indices);
    auto* items = new RenModel::ItemList;
    for (size_t i = 0; i < shaders.size(); ++i)
        items->push_back(MakeItem(shaders[i], source.get(), 0, 1, 0, 3, uint32_t(i * 3), 1));
    auto model = std::make_unique<RenModelRigid>();
    EXPECT_TRUE(model->Initialise(source.release(), nullptr, items, {}, {}, nullptr, false, false, false));
    return model;
}

size_t Count(const RenderScene& scene, int pass) {
    return pass == RenderScene::kGlobalPass ? GlobalPassSet.size() : scene.GetPassSet(pass).size();
}

TEST(ModelRecordTest, StoredKindsTranslateAndUnknownOnesAreRefused) {
    struct Case {
        uint32_t stored;
        bool accepted;
        uint32_t type;
    };
    const Case cases[] = {{0, true, RENPT_POINTLIST},    {1, true, RENPT_LINELIST},      {2, false, 0},
                          {3, true, RENPT_LINESTRIP},    {4, true, RENPT_TRIANGLELIST},  {5, true, RENPT_TRIANGLESTRIP},
                          {6, true, RENPT_TRIANGLEFAN},  {7, false, 0},                  {0x7FFFFFFF, true, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Record record;
        record.U32(11).U32(c.stored).U32(12).U32(13).U32(14).U32(15).U32(16).U32(17);
        RenModelComponent component;
        FileReader reader = ReaderOf(record.bytes);
        EXPECT_EQ(component.Read(reader), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(reader.Tell(), 0u);
            EXPECT_EQ(component.numVertices, 0u);
            continue;
        }
        EXPECT_EQ(component.primitiveType, c.type);
        EXPECT_EQ(component.firstMatrix, 17u);
        FileWriter writer;
        component.Write(writer);
        EXPECT_EQ(writer.GetBytes(), record.bytes);
    }
    RenModelComponent component;
    FileReader cut = ReaderOf(Record().U32(1).U32(4).U32(1).bytes);
    EXPECT_FALSE(component.Read(cut));
    EXPECT_EQ(cut.Tell(), 0u);
}

// Parts are asked whether they fit before every draw, and a static mesh's answer is kept; it
// must still follow every write of the indices, a change of the part's own numbers, and a
// device buffer that is gone.
TEST_F(ModelTest, APartFitsItsMeshByTheIndicesItHoldsNow) {
    auto mesh = MakeMesh(48, 4, {0, 1, 2, 0, 2, 3});
    RenModelComponent part(nullptr, 0, 1, RENPT_TRIANGLELIST, 0, 0, 4, 0, 2, mesh.get());
    RenIndexBuffer& indices = *mesh->GetIndexBuffer();
    auto write = [&](uint32_t at, uint16_t value) {
        auto* data = static_cast<uint16_t*>(indices.Lock(0));
        ASSERT_NE(data, nullptr);
        data[at] = value;
        indices.Unlock();
    };
    EXPECT_TRUE(part.FitsMesh());
    EXPECT_TRUE(part.FitsMesh());
    write(5, 7);  // past the 4 vertices
    EXPECT_FALSE(part.FitsMesh());
    part.primitiveCount = 1;  // the first triangle alone still fits
    EXPECT_TRUE(part.FitsMesh());
    part.primitiveCount = 2;
    EXPECT_FALSE(part.FitsMesh());
    write(5, 3);
    EXPECT_TRUE(part.FitsMesh());
    part.baseVertexIndex = 1;  // vertex 1 + 3 is past the end
    EXPECT_FALSE(part.FitsMesh());
    part.baseVertexIndex = 0;
    EXPECT_TRUE(part.FitsMesh());

    // While a lock that may write is open, the last answer no longer holds.
    ASSERT_NE(indices.Lock(0), nullptr);
    EXPECT_FALSE(part.FitsMesh());
    indices.Unlock();
    EXPECT_TRUE(part.FitsMesh());

    // A system-memory buffer given back with the device's objects has nothing to draw from.
    indices.DeleteDeviceObjects();
    EXPECT_FALSE(part.FitsMesh());
    indices.InitDeviceObjects();
    EXPECT_TRUE(part.FitsMesh());
}

// Only the part's own range of indices counts: one vertex too far at its first, a middle or its
// last index refuses it; the same index just before or after the range, or the last vertex itself,
// does not.
TEST_F(ModelTest, APartIsRefusedByAnIndexInsideItsRangeAlone) {
    struct Case {
        const char* what;
        uint32_t at;     // the index written (the part holds indices 3 to 8)
        uint16_t value;  // 6 vertices: 6 is one too far
        bool fits;
    };
    const Case cases[] = {
        {"first of the range", 3, 6, false},
        {"middle of the range", 5, 6, false},
        {"last of the range", 8, 6, false},
        {"far past the vertices", 4, 0xFFFF, false},
        {"the last vertex", 8, 5, true},
        {"just before the range", 2, 6, true},
        {"just after the range", 9, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> values(12, 1);
        values[c.at] = c.value;
        auto mesh = MakeMesh(48, 6, values);
        RenModelComponent part(nullptr, 0, 1, RENPT_TRIANGLELIST, 0, 0, 6, 3, 2, mesh.get());
        EXPECT_EQ(part.FitsMesh(), c.fits);
    }
}

// A long part is scanned in blocks of indices with a tail after them: an index one vertex too
// far is found in the first or the last place of a block and of the tail, and the indices just
// outside the range still do not count.
TEST_F(ModelTest, ALongPartIsRefusedByAnIndexAnywhereInItsBlocksOrTail) {
    struct Case {
        const char* what;
        uint32_t at;  // the part holds indices 5 to 184: five blocks of 32, then 20
        bool fits;
    };
    const Case cases[] = {
        {"none too far", 0, true},           {"first of the range", 5, false},
        {"last of the first block", 36, false}, {"first of the second block", 37, false},
        {"last of the last block", 164, false}, {"first of the tail", 165, false},
        {"last of the range", 184, false},    {"just before the range", 4, true},
        {"just after the range", 185, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> values(200);
        for (size_t i = 0; i < values.size(); ++i) values[i] = uint16_t(i % 6);  // up to the last vertex
        if (c.at) values[c.at] = 6;  // 6 vertices: one too far
        auto mesh = MakeMesh(48, 6, values);
        RenModelComponent part(nullptr, 0, 1, RENPT_TRIANGLELIST, 0, 0, 6, 5, 60, mesh.get());
        EXPECT_EQ(part.FitsMesh(), c.fits);
    }
}

TEST(ModelRecordTest, BoneInfosRoundTripAndUnterminatedNamesAreRefused) {
    Record record;
    record.U32(3).U32(77).Text("Jaw");
    RenModelBoneInfo bone;
    FileReader reader = ReaderOf(record.bytes);
    ASSERT_TRUE(bone.Read(reader));
    EXPECT_EQ(bone.name, "Jaw");
    EXPECT_TRUE(reader.AtEnd());
    FileWriter writer;
    bone.Write(writer);
    EXPECT_EQ(writer.GetBytes(), record.bytes);

    RenModelBoneInfo refused;
    FileReader open = ReaderOf(Record().U32(3).U32(77).Bytes({'J', 'a'}).bytes);
    EXPECT_FALSE(refused.Read(open));
    EXPECT_EQ(open.Tell(), 0u);
    EXPECT_EQ(refused.name, "");
}

TEST(ModelPassTest, ThePassOfAnItemByShaderModeAndModelType) {
    const int none = RenderScene::kNoPass;
    struct Case {
        uint32_t mode;
        int generic, terrain, instanced, firstPerson;
    };
    const Case cases[] = {
        {4, 5, 4, 6, 12}, {5, 5, 4, 6, 12}, {6, 5, 4, 6, 12}, {8, 8, 9, 8, 8},
        {0, 0, 0, 0, 0},  {1, 1, 1, 1, 1},  {2, 2, 2, 2, 2},  {10, 10, 10, 10, 10}, {13, none, none, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(RenModel::ItemPass(c.mode, RENMODELTYPE_GENERIC), c.generic);
        EXPECT_EQ(RenModel::ItemPass(c.mode, RENMODELTYPE_TERRAIN), c.terrain);
        EXPECT_EQ(RenModel::ItemPass(c.mode, RENMODELTYPE_INSTANCED), c.instanced);
        EXPECT_EQ(RenModel::ItemPass(c.mode, RENMODELTYPE_FIRSTPERSON), c.firstPerson);
    }
    EXPECT_EQ(RenModel::ItemPass(5, eRenModelType(7)), none);
}

TEST_F(ModelTest, AFirstPersonModelKeepsItsSharedItemsUntilItsLastVisibleInstanceGoes) {
    auto lit = MakeShader("Lit", 5);
    auto model = MakeRigid({lit.get()});
    model->SetVariant(RENMODELTYPE_FIRSTPERSON);
    RenderScene a, b;
    RenModelInstance inA, inB;
    inA.SetModel(model.get());
    inB.SetModel(model.get());
    inA.SetScene(&a);
    inB.SetScene(&b);
    inA.SetVisible(true);
    inB.SetVisible(true);
    EXPECT_EQ(GlobalPassSet.size(), 1u);
    inA.SetVisible(false);
    EXPECT_EQ(GlobalPassSet.size(), 1u);
    inB.SetVisible(false);
    EXPECT_EQ(GlobalPassSet.size(), 0u);
}

TEST_F(ModelTest, AGenericModelLeavesOnlyTheSceneItLeft) {
    auto lit = MakeShader("Lit", 5);
    auto base = MakeShader("Base", 1);
    auto model = MakeRigid({lit.get(), base.get()});
    RenderScene a, b;
    RenModelInstance inA, inB;
    inA.SetScene(&a);
    inB.SetScene(&b);
    inA.SetVisible(true);
    inB.SetVisible(true);
    inA.SetModel(model.get());
    inB.SetModel(model.get());
    EXPECT_EQ(Count(a, 5), 1u);
    EXPECT_EQ(Count(b, 1), 1u);
    inA.SetVisible(false);
    EXPECT_EQ(Count(a, 5) + Count(a, 1), 0u);
    EXPECT_EQ(Count(b, 5) + Count(b, 1), 2u);
}

TEST_F(ModelTest, ChangingTheTypeOfAVisibleModelMovesItsLitPartsInEveryScene) {
    auto lit = MakeShader("Lit", 5);
    auto model = MakeRigid({lit.get()});
    RenderScene a, b;
    RenModelInstance inA, inB;
    for (auto [instance, scene] : {std::pair{&inA, &a}, std::pair{&inB, &b}}) {
        instance->SetModel(model.get());
        instance->SetScene(scene);
        instance->SetVisible(true);
    }
    model->SetVariant(RENMODELTYPE_TERRAIN);
    for (RenderScene* scene : {&a, &b}) {
        EXPECT_EQ(Count(*scene, 5), 0u);
        EXPECT_EQ(Count(*scene, 4), 1u);
    }
    model->SetShadowGeneration(RenModel::NO_MATERIALS_SHADOW);
    EXPECT_EQ(Count(a, 4), 1u);
}

TEST_F(ModelTest, DetailSetsAnswerTheLastModelPastTheirEnd) {
    RenModelDetailSet set;
    EXPECT_EQ(set.Get(7), nullptr);
    auto lit = MakeShader("Lit", 5);
    auto m0 = MakeRigid({lit.get()}), m1 = MakeRigid({lit.get()}), m2 = MakeRigid({lit.get()});
    set.Add(m0.get());
    set.Add(m1.get());
    set.Add(m2.get());
    EXPECT_EQ(set.Get(7), m2.get());
    EXPECT_EQ(set.Get(1), m1.get());
    EXPECT_EQ(m2->GetDetailLevel(), 2u);
    set.Clear();
    EXPECT_EQ(m0->GetDetailSet(), nullptr);
}

TEST_F(ModelTest, MemoryUsageSkipsAMeshWithoutBothBuffers) {
    auto lit = MakeShader("Lit", 5);
    auto model = MakeRigid({lit.get()});
    EXPECT_EQ(model->GetMemoryUsage(), 3u * 48 + 3u * 2);
    std::vector<RenModelComponentRef*> none;
    auto lonely = std::make_unique<RenMesh>();
    lonely->SetBuffers(std::make_unique<RenVertexBuffer>(20, 4, 0, 0, gfx::kPoolSystemMem), nullptr);
    model->SetShadowAtlasCasters(lonely.release(), none, false);
    EXPECT_EQ(model->GetMemoryUsage(), 3u * 48 + 3u * 2);
}

TEST_F(ModelTest, BonesAreFoundByTheirExactName) {
    auto model = std::make_unique<RenModelRigid>();
    model->Initialise(nullptr, nullptr, nullptr, {}, {{4, 0, "Hand"}, {6, 0, "HandL"}}, nullptr, false, false, false);
    EXPECT_EQ(model->FindBone("HandL"), 6u);
    EXPECT_EQ(model->FindBone("Hand"), 4u);
    EXPECT_EQ(model->FindBone("hand"), 0u);
}

TEST_F(ModelTest, ADestroyedModelLeavesNoItemInAnySceneAndNoInstanceWithIt) {
    auto lit = MakeShader("Lit", 5);
    auto model = MakeRigid({lit.get()});
    RenderScene a, b;
    RenModelInstance inA, inB, hidden;
    for (auto [instance, scene] : {std::pair{&inA, &a}, std::pair{&inB, &b}, std::pair{&hidden, &b}}) {
        instance->SetModel(model.get());
        instance->SetScene(scene);
    }
    inA.SetVisible(true);
    inB.SetVisible(true);
    ASSERT_EQ(Count(a, 5), 1u);
    model.reset();
    EXPECT_EQ(Count(a, 5) + Count(b, 5), 0u);
    for (RenModelInstance* instance : {&inA, &inB, &hidden}) EXPECT_EQ(instance->GetModel(), nullptr);
}

TEST_F(ModelTest, MovingInstancesToAnotherModelTakesThemAll) {
    auto lit = MakeShader("Lit", 5);
    auto from = MakeRigid({lit.get()}), to = MakeRigid({lit.get()});
    RenModelInstance one, two;
    one.SetModel(from.get());
    two.SetModel(from.get());
    from->MoveInstancesTo(to.get());
    EXPECT_TRUE(from->GetInstances().empty());
    EXPECT_EQ(to->GetInstances().size(), 2u);
    EXPECT_EQ(one.GetModel(), to.get());
}

TEST_F(ModelTest, PartsWhoseRangeLeavesTheirMeshAreNotDrawn) {
    auto lit = MakeShader("Lit", 5);
    auto source = MakeMesh(48, 3, {0, 1, 2, 0, 1, 9});  // the second part names vertex 9 of 3
    auto* items = new RenModel::ItemList{MakeItem(lit.get(), source.get(), 0, 1, 0, 3, 0, 1),
                                         MakeItem(lit.get(), source.get(), 0, 1, 0, 3, 3, 1),
                                         MakeItem(lit.get(), source.get(), 0, 1, 0, 3, 6, 1)};
    RenModelRigid model;
    ASSERT_TRUE(model.Initialise(source.release(), nullptr, items, {}, {}, nullptr, false, false, false));
    EXPECT_EQ(model.GetItems().size(), 1u);
}

}  // namespace
