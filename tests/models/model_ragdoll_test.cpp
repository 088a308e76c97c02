// The dynamic model as a rag-doll's parent: its boxes become bones, the pose and bounds come
// back to it, and in play it takes its rag-doll with it when it goes.
#include <gtest/gtest.h>

#include <vector>

#include "core/ObjectRegistry.h"
#include "models/ModelDetailDynamic.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"
#include "tests/models/ModelsSupport.h"
#include "world/RagDoll.h"

namespace {

using namespace models_test;

std::vector<RagDoll*> g_Removed;

class ModelRagDollTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        m_Hooks = GetRagDollListHooks();
        g_Removed.clear();
        RagDollListHooks hooks;
        hooks.add = [](RagDoll*) {};
        hooks.remove = [](RagDoll* r) { g_Removed.push_back(r); };
        SetRagDollListHooks(hooks);
    }
    void TearDown() override {
        SetRagDollListHooks(m_Hooks);
        ModelsTest::TearDown();
    }
    RagDollListHooks m_Hooks;
};

TEST_F(ModelRagDollTest, TheDynamicModelCarriesItsRagDoll) {
    ResourceObjectModel* resource = MakeModel(
        "Model_Crate", new BoxModel({Bounds({-9, -9, -9}, {9, 9, 9}), Bounds({0, 0, 0}, {1, 1, 1}),
                                     Bounds({0, 0, 0}, {1, 2, 1})},
                                    {MatrixIdentity(), MatrixTranslation(5, 0, 0)}));
    auto* crate = new ModelDetailDynamic;
    crate->SetModel(resource);
    crate->SetPosition({1, 3, 0});
    ASSERT_EQ(crate->GetComponentBoxCount(), 3u);
    ASSERT_NE(crate->GetComponentMatrices(), nullptr);
    ASSERT_GE(crate->GetComponentMatrices()->size(), 3u);

    auto* ragDoll = new RagDoll(crate, true);
    EXPECT_EQ(crate->GetRagDoll(), ragDoll);
    EXPECT_TRUE(crate->IsBeingControlled());
    ASSERT_EQ(ragDoll->GetBones().size(), 2u);
    EXPECT_FLOAT_EQ(ragDoll->GetBones()[0]->Mass, 1000.0f);  // density 1, a unit box
    EXPECT_FLOAT_EQ(ragDoll->GetBones()[1]->Mass, 2000.0f);
    // No bone drives the root: the world matrix moves, unrotated, to the centre of the bounds.
    const AABoundingBox& box = crate->GetWorldBox();
    const Matrix44& world = crate->GetMatrix();
    EXPECT_NEAR(world.m[3][0], (box.GetMin().x + box.GetMax().x) / 2, 1e-4);
    EXPECT_NEAR(world.m[3][1], (box.GetMin().y + box.GetMax().y) / 2, 1e-4);
    EXPECT_FLOAT_EQ(world.m[0][0], 1.0f);

    // One free step moves the components down with their bones.
    const float before = (*crate->GetComponentMatrices())[2].m[3][1];
    ragDoll->Update(0.1f);
    EXPECT_NEAR((*crate->GetComponentMatrices())[2].m[3][1], before - 0.1f, 1e-4);

    // In play the model takes its rag-doll out of the list and deletes it, bones and all.
    std::vector<PQRagDoll_Bone*> bones = ragDoll->GetBones();
    delete crate;
    ASSERT_EQ(g_Removed.size(), 1u);
    EXPECT_EQ(g_Removed[0], ragDoll);
    EXPECT_EQ(ObjectRegistry::Instance().FindLiveAs<RagDoll>(ragDoll), nullptr);
    for (PQRagDoll_Bone* bone : bones) EXPECT_EQ(ObjectRegistry::Instance().FindLiveAs<PQRagDoll_Bone>(bone), nullptr);
}

TEST_F(ModelRagDollTest, ARagDollThatDiedIsForgotten) {
    ResourceObjectModel* resource =
        MakeModel("Model_Barrel", new BoxModel({Bounds({0, 0, 0}, {1, 1, 1})}));
    auto* barrel = new ModelDetailDynamic;
    barrel->SetModel(resource);
    auto* ragDoll = new RagDoll(barrel, true);
    ASSERT_EQ(ragDoll->GetBones().size(), 1u);
    EXPECT_EQ(ragDoll->GetBones()[0]->BoneRef, 0);  // the only component is the root
    delete ragDoll;
    EXPECT_EQ(barrel->GetRagDoll(), nullptr);
    EXPECT_FALSE(barrel->IsBeingControlled());
    delete barrel;
    EXPECT_TRUE(g_Removed.empty());
}

}  // namespace
