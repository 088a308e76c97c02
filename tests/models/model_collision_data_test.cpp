// Collision data generated from a real skinned render model, and kept by its model resource.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/CompiledModelRecords.h"
#include "models/ResourceObjectModel.h"
#include "models/WorldObjectModel.h"
#include "models/XFileModel.h"
#include "platform/math/Math.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "tests/models/model_import_support.h"
#include "world/CollisionInfo.h"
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
    // The hull's quad follows slot 1 and the turret's triangle slot 2. Both of the quad's
    // materials (the second without a texture) draw with a shader of their own, so both of its
    // triangles collide, though they share vertices; the raw-geometry passes carry none.
    EXPECT_EQ(data.GetCell(0)->GetTriangleRecordCount(), 0u);
    ASSERT_EQ(data.GetCell(1)->GetTriangleRecordCount(), 2u);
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

namespace {

// A model of the sample installation's global models, imported; null when its file is missing.
std::unique_ptr<XFileModel> ImportSampleModel(const std::string& file) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/Models/" + file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.empty()) return nullptr;
    return Import(text, "ArtAssets\\Globals\\Models\\" + file);
}

TEST_F(ModelFixture, TheSampleHingedArmCollidesBoneByBone) {
    auto imported = ImportSampleModel("HingeArm.x");
    ASSERT_NE(imported, nullptr);
    std::unique_ptr<RenModel> built(imported->BuildRenModel(true, nullptr, false));
    ASSERT_NE(dynamic_cast<RenModelBlended*>(built.get()), nullptr);
    CollisionPolygonData data;
    data.GenerateCollisionData(built.get(), {});
    EXPECT_EQ(data.GetDroppedCount(), 0u);
    size_t total = 0, withTriangles = 0;
    for (uint32_t i = 0; i < data.GetCellCount(); ++i) {
        size_t records = 0;
        std::vector<const PQColCell*> todo{data.GetCell(i)};
        while (!todo.empty()) {
            const PQColCell* c = todo.back();
            todo.pop_back();
            records += c->GetTriangleRecordCount();
            for (int k = 0; k < c->GetGridX() * c->GetGridY() * c->GetGridZ(); ++k)
                if (c->GetChild(k)) todo.push_back(c->GetChild(k));
        }
        total += records;
        withTriangles += records > 0 ? 1 : 0;
    }
    // Today the import hangs the whole skinned mesh from its frame's slot (every blend byte 0), so
    // one cell holds the arm; the data names no cell it lacks.
    EXPECT_GE(withTriangles, 1u);
    EXPECT_GE(total, 12u);
}

}  // namespace

namespace {

// Rays against the sample baby plasma bug's own model, built as the game builds it (animated:
// every part a bone of its own) and stood at (10, 0, 20) in its rest pose, through its
// moving-polygon shape: they strike the near face of what they cross, with the struck part's
// number as the bug's damage code names its parts (the abdomen 24, the head 33), and miss what
// they only pass by, run beside or start inside.
TEST_F(ModelFixture, RaysStrikeTheSampleBugsNearFacesPartByPart) {
    auto imported = ImportSampleModel("baby_plasma.x");
    ASSERT_NE(imported, nullptr);
    auto* resource = new ResourceObjectModel;
    resource->SetName("Model_SampleBug");
    resource->SetRenderModel(imported->BuildRenModel(true, nullptr, false));
    auto* bug = new WorldObjectModel;
    bug->SetModel(resource);
    bug->SetPosition({10, 0, 20});
    bug->GetCollisionInfo().SetCollidable(0, COLLIDABLE_POLYGON, 1.0f);
    Collidable* shape = bug->GetCollisionInfo().GetCollidable(0);
    ASSERT_NE(dynamic_cast<CollidablePolygonMoving*>(shape), nullptr);
    // The head spans x -1.4 to 1.4, y 1.3 to 3.7 and z 3.3 to 5.7 of the bug; the abdomen
    // x -2 to 2, y 1.2 to 4.8, z -6 to -2; the plates of the back run along z at y 1.8 to 2.6.
    const Vec3 at{10, 0, 20};
    struct Ray {
        const char* name;
        Vec3 from, to;  // in the bug's frame
        int part;       // -1: no hit
        Vec3 contact, normal;
    };
    const Ray rays[] = {
        {"through the head from the front", {0.3f, 2.5f, 30}, {0.3f, 2.5f, -30}, 33, {0.3f, 2.5f, 5.7f}, {0, 0, 1}},
        {"ending inside the head, as a sight line to its centre", {0, 2.5f, 30}, {0, 2.5f, 4.5f}, 33,
         {0, 2.5f, 5.7f}, {0, 0, 1}},
        {"into the head from the side", {20, 2.5f, 4.5f}, {-20, 2.5f, 4.5f}, 33, {1.4f, 2.5f, 4.5f}, {1, 0, 0}},
        {"through the abdomen from behind", {0, 3, -30}, {0, 3, 30}, 24, {0, 3, -6}, {0, 0, -1}},
        {"grazing the abdomen's side from within", {1.99f, 3, 30}, {1.99f, 3, -30}, 24, {1.99f, 3, -2}, {0, 0, 1}},
        {"grazing past the abdomen's side", {2.01f, 3, 30}, {2.01f, 3, -30}, -1, {}, {}},
        {"parallel just over the head's top: on to the abdomen", {0, 3.71f, 30}, {0, 3.71f, -30}, 24,
         {0, 3.71f, -2}, {0, 0, 1}},
        {"starting inside the head: the plate behind it", {0, 2.5f, 4.5f}, {0, 2.5f, -1}, 32, {0, 2.5f, 2.968f},
         {0, 0, 1}},
        {"starting inside the head, going out of its front", {0, 2.5f, 4.5f}, {0, 2.5f, 30}, -1, {}, {}},
        {"missing beside the bug", {8, 2.5f, 30}, {8, 2.5f, -30}, -1, {}, {}},
    };
    for (const Ray& ray : rays) {
        SCOPED_TRACE(ray.name);
        CollisionQuery query(at + ray.from, at + ray.to, 0, {1, 1, 1});
        bug->GetCollisionInfo().SetHitPart(-1);
        const bool hit = shape->Test(query);
        ASSERT_EQ(hit, ray.part >= 0);
        if (!hit) continue;
        EXPECT_EQ(bug->GetCollisionInfo().GetHitPart(), ray.part);
        EXPECT_LT(Vec3Length(query.m_Contact - (at + ray.contact)), 1e-3f);
        EXPECT_LT(Vec3Length(query.m_Normal - ray.normal), 1e-3f);
    }
    delete bug;
    delete resource;
}

}  // namespace

// Models share the device buffers of their kind, each mesh a range of them, and a part's numbers
// count from the start of the shared buffer: a model loaded after another one (as every model of
// a level but the first is) still gives its triangles to its parts' cells.
TEST_F(ModelFixture, AModelWhoseMeshSitsPartWayIntoTheSharedBuffersStillCollides) {
    auto imported = ImportSampleModel("baby_plasma.x");
    ASSERT_NE(imported, nullptr);
    ResourceShaderMap map;
    std::unique_ptr<RenModel> built(imported->BuildRenModel(true, &map, false));
    FileWriter writer;
    ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
    const std::vector<uint8_t> record = writer.TakeBytes();
    // Loaded twice, as two bugs of a level's models: the second's mesh follows the first's.
    FileReader firstReader = FileReader::FromBytes(record), secondReader = FileReader::FromBytes(record);
    std::unique_ptr<RenModel> first(ReadRenModelRecord(firstReader, map, false));
    std::unique_ptr<RenModel> second(ReadRenModelRecord(secondReader, map, false));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_FALSE(second->GetItems().empty());
    const RenMesh* mesh = second->GetItems().front()->component->mesh;
    ASSERT_NE(mesh, nullptr);
    ASSERT_GT(mesh->GetIndexBuffer()->GetFirstIndex(), 0u) << "the second mesh shares the first one's buffers";
    CollisionPolygonData early, late;
    early.GenerateCollisionData(first.get(), nullptr);
    late.GenerateCollisionData(second.get(), nullptr);
    ASSERT_EQ(late.GetCellCount(), early.GetCellCount());
    size_t records = 0;
    for (uint32_t i = 0; i < late.GetCellCount(); ++i) {
        EXPECT_EQ(late.GetCell(i)->GetTriangleRecordCount(), early.GetCell(i)->GetTriangleRecordCount()) << i;
        records += late.GetCell(i)->GetTriangleRecordCount();
    }
    EXPECT_GT(records, 0u);
    EXPECT_EQ(late.GetDroppedCount(), 0u);
    first.reset();
    second.reset();
    built.reset();
    ReleaseShaderMap(map);
}
