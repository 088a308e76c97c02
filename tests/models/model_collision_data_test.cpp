// Collision data generated from a real skinned render model, and kept by its model resource.
#include <gtest/gtest.h>

#include <memory>

#include "models/ResourceObjectModel.h"
#include "models/XFileModel.h"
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
    // The hull's quad follows slot 1, the turret's triangle slot 2, each in model space.
    EXPECT_EQ(data.GetCell(0)->GetTriangleRecordCount(), 0u);
    EXPECT_EQ(data.GetCell(1)->GetTriangleRecordCount(), 2u);
    EXPECT_EQ(data.GetCell(2)->GetTriangleRecordCount(), 1u);
    // A ray along z through the middle of the hull's quad hits it from exactly one side.
    const PQColCell* hull = data.GetCell(1);
    const Vec3 mid = (hull->GetMin() + hull->GetMax()) * 0.5f;
    Matrix44 identity;
    CollisionQuery forward({mid.x, mid.y, mid.z - 5}, {mid.x, mid.y, mid.z + 5}, 0, {1, 1, 1});
    CollisionQuery backward({mid.x, mid.y, mid.z + 5}, {mid.x, mid.y, mid.z - 5}, 0, {1, 1, 1});
    const bool a = hull->TestInFrame(forward, identity), b = hull->TestInFrame(backward, identity);
    EXPECT_NE(a, b);
    EXPECT_NEAR((a ? forward : backward).m_Contact.z, mid.z, 1e-4f);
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
