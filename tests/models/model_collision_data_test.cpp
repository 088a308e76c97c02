// Collision data generated from a real skinned render model, and kept by its model resource.
#include <gtest/gtest.h>

#include <memory>

#include "models/ResourceObjectModel.h"
#include "models/XFileModel.h"
#include "platform/math/Math.h"
#include "render/models/RenModelKinds.h"
#include "tests/models/model_import_support.h"
#include "world/CollisionPolygonData.h"
#include "world/CollisionQuery.h"
#include "world/PQColCell.h"

namespace {

using modeltest::HullText;
using modeltest::Import;
using modeltest::ModelFixture;

TEST_F(ModelFixture, SkinnedModelTrianglesLandInTheirBonesCells) {
    auto imported = Import(HullText());
    std::unique_ptr<RenModel> built(imported->BuildRenModel(true, nullptr, false));
    ASSERT_NE(dynamic_cast<RenModelBlended*>(built.get()), nullptr);
    CollisionPolygonData data;
    int lookups = 0;
    data.GenerateCollisionData(built.get(), [&](const RenShader*) {
        ++lookups;
        return nullptr;
    });
    ASSERT_EQ(data.GetCellCount(), built->GetBounds().size());
    ASSERT_GE(data.GetCellCount(), 3u);
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(data.GetDroppedCount(), 0u);
    // The hull's quad follows slot 1 and the turret's triangle slot 2. The quad's second
    // material has no texture: it is drawn as raw geometry (shader kind 0), which carries no
    // collision geometry.
    EXPECT_EQ(data.GetCell(0)->GetTriangleRecordCount(), 0u);
    ASSERT_EQ(data.GetCell(1)->GetTriangleRecordCount(), 1u);
    EXPECT_EQ(data.GetCell(2)->GetTriangleRecordCount(), 1u);
    // A ray onto the kept triangle's front face hits it at its centre; from behind it does not.
    const ColTriangle& t = data.GetCell(1)->GetTriangleRecords()[0];
    const Vec3 centre = (t.p0 + t.p1 + t.p2) / 3.0f;
    Matrix44 identity;
    CollisionQuery front(centre + t.normal * 5, centre - t.normal * 5, 0, {1, 1, 1});
    ASSERT_TRUE(data.GetCell(1)->TestInFrame(front, identity));
    EXPECT_NEAR(Vec3Length(front.m_Contact - centre), 0.0f, 1e-4f);
    CollisionQuery back(centre - t.normal * 5, centre + t.normal * 5, 0, {1, 1, 1});
    EXPECT_FALSE(data.GetCell(1)->TestInFrame(back, identity));
}

TEST_F(ModelFixture, TheModelResourceGeneratesOnceAndKeepsIt) {
    auto imported = Import(HullText());
    auto* resource = new ResourceObjectModel;
    resource->SetName("Model_Hull");
    EXPECT_EQ(resource->GetCollisionDataPointer(), nullptr);
    // Without a render model: empty data, never a crash.
    CollisionPolygonData* empty = resource->GetCollisionData();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCellCount(), 0u);
    resource->DeleteCollisionData();
    resource->SetRenderModel(imported->BuildRenModel(true, nullptr, false));
    CollisionPolygonData* data = resource->GetCollisionData();
    ASSERT_NE(data, nullptr);
    EXPECT_GE(data->GetCellCount(), 3u);
    EXPECT_EQ(resource->GetCollisionData(), data);  // generated once
    delete resource;
}

}  // namespace
