// Rocket-target zones: bones resolved per level of detail, the zone's point on the entity, the
// strict tests of a rocket's segment (t = 0 or 1, exactly NodeSize, a segment of no length, a
// node never resolved), the first listed zone winning and shortening the query, a blocked sight
// line, and the info's list of nodes as a script gives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/PQVariableList.h"
#include "models/ResourceObjectRocketTarget.h"
#include "tests/models/ModelsSupport.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"

namespace {

using models_test::BoxModel;
using models_test::Bounds;

Matrix44 Translation(float x, float y, float z) {
    Matrix44 m = MatrixIdentity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// A wall the sight lines test against: its box is its one shape.
class Wall : public WorldObject {
public:
    explicit Wall(const AABoundingBox& box) {
        GetWorldBox() = box;
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
        UpdateContext();
    }
};

class RocketTargetTest : public models_test::ModelsTest {
protected:
    // Two levels of detail: "Head" is matrix 1 at level 0 and matrix 2 at level 1; the parts
    // put matrix 1 at (0, 5, 0), matrix 2 at (0, 8, 0) and matrix 3 at (0, 0, 9).
    ResourceObjectModel* MakeCreatureModel() {
        const std::vector<Matrix44> parts = {Translation(0, 5, 0), Translation(0, 8, 0), Translation(0, 0, 9)};
        auto set = std::make_unique<RenModelDetailSet>();
        set->Add(new BoxModel({Bounds({-1, 0, -1}, {1, 10, 1})}, parts, {{1, 0, "Head"}, {3, 0, "Tail"}}));
        set->Add(new BoxModel({Bounds({-1, 0, -1}, {1, 10, 1})}, parts, {{2, 0, "Head"}}));
        ResourceObjectModel* model = MakeModel("Model_Hopper");
        model->SetRenderModels(std::move(set));
        return model;
    }
    static ResourceObjectRocketTargetNode* MakeNode(const std::string& name, const char* bone, const char* size = "1",
                                                    const char* test = "0.5") {
        auto* node = new ResourceObjectRocketTargetNode;
        node->SetName(name);
        PQVariableSet* set = node->GetVariableSet();
        set->Find("BoneName")->FromString(bone, false);
        set->Find("NodeSize")->FromString(size, false);
        set->Find("TestSize")->FromString(test, false);
        node->ReadVariables();
        return node;
    }
    static CollisionQuery Segment(Vec3 start, Vec3 end) {
        CollisionQuery query;
        query.Set(start, end, 0, 1, 1, 1);
        return query;
    }
};

TEST_F(RocketTargetTest, BonesResolvePerLevelOfDetailAndTheLastLevelServesBeyond) {
    ResourceObjectModel* model = MakeCreatureModel();
    ResourceObjectRocketTargetNode* head = MakeNode("Node_Head", "Head");
    ResourceObjectRocketTargetNode* tail = MakeNode("Node_Tail", "Tail");
    ResourceObjectRocketTargetNode* wing = MakeNode("Node_Wing", "Wing");  // no such bone
    for (auto* node : {head, tail, wing}) node->ResolveBones(*model);
    EXPECT_EQ(head->GetBoneIndices(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(tail->GetBoneIndices(), (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(wing->GetBoneIndices(), (std::vector<int32_t>{0, 0}));

    WorldObjectModel hopper;
    hopper.SetModel(model);
    RenModelInstance* instance = hopper.GetRenderInstance();
    EXPECT_EQ(head->GetNodePosition(hopper), (Vec3{0, 5, 0}));
    EXPECT_EQ(head->GetWorldPosition(), (Vec3{0, 5, 0}));
    EXPECT_EQ(wing->GetNodePosition(hopper), (Vec3{0, 0, 0}));  // component 0: the entity's own matrix
    struct Case {
        int32_t level;
        Vec3 head;
    };
    for (const Case c : {Case{1, {0, 8, 0}}, Case{5, {0, 8, 0}}}) {
        SCOPED_TRACE(c.level);
        instance->SetDetailLevel(c.level, true);
        EXPECT_EQ(head->GetNodePosition(hopper), c.head);
    }

    // A render model without a detail list gives one index.
    ResourceObjectModel* plain = MakeModel("Model_Plain", new BoxModel({Bounds({0, 0, 0}, {1, 1, 1})}, {}, {{4, 0, "Tail"}}));
    tail->ResolveBones(*plain);
    EXPECT_EQ(tail->GetBoneIndices(), (std::vector<int32_t>{4}));
    // A bone past the instance's matrices uses the first matrix.
    EXPECT_EQ(tail->GetNodePosition(hopper), (Vec3{0, 0, 0}));
    // No render model at all: component 0.
    ResourceObjectModel* empty = MakeModel("Model_Empty");
    tail->ResolveBones(*empty);
    EXPECT_EQ(tail->GetBoneIndices(), (std::vector<int32_t>{0}));
}

TEST_F(RocketTargetTest, TheSegmentMustPassStrictlyInsideTheZoneBetweenItsEnds) {
    ResourceObjectModel* model = MakeCreatureModel();
    ResourceObjectRocketTargetNode* head = MakeNode("Node_Head", "Head");  // at (0, 5, 0), radius 1
    WorldObjectModel hopper;
    hopper.SetModel(model);

    // Never resolved: no bone to follow, no hit.
    CollisionQuery early = Segment({-10, 5, 0}, {10, 5, 0});
    EXPECT_FALSE(head->TestRocket(early, hopper));
    head->ResolveBones(*model);

    struct Case {
        const char* what;
        Vec3 start, end;
        bool hit;
    };
    const Case cases[] = {
        {"through the middle", {-10, 5, 0}, {10, 5, 0}, true},
        {"starting at the node (t = 0)", {0, 5, 0}, {10, 5, 0}, false},
        {"ending at the node (t = 1)", {-10, 5, 0}, {0, 5, 0}, false},
        {"of no length at the node", {0, 5, 0}, {0, 5, 0}, false},
        {"passing at exactly NodeSize", {-10, 6, 0}, {10, 6, 0}, false},
        {"passing just inside", {-10, 5.99f, 0}, {10, 5.99f, 0}, true},
        {"beyond the end", {-10, 5, 0}, {-3, 5, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollisionQuery query = Segment(c.start, c.end);
        EXPECT_EQ(head->TestRocket(query, hopper), c.hit);
        // A hit ends the query at the segment's point nearest the zone; a miss leaves it.
        EXPECT_EQ(query.m_End, c.hit ? (Vec3{0, c.start.y, 0}) : c.end);
    }

    // The world between the segment's start and the zone blocks the sight line.
    AABoundingBox wallBox;
    wallBox.Set({-6, 0, -3}, {-5, 10, 3});
    new Wall(wallBox);
    CollisionQuery blocked = Segment({-10, 5, 0}, {10, 5, 0});
    EXPECT_FALSE(head->TestRocket(blocked, hopper));
    // From behind the wall the zone is in sight again.
    CollisionQuery clear = Segment({-4, 5, 0}, {10, 5, 0});
    EXPECT_TRUE(head->TestRocket(clear, hopper));
}

TEST_F(RocketTargetTest, TheInfoHoldsItsNodesInListOrderAndTheFirstZoneWins) {
    ResourceObjectModel* model = MakeCreatureModel();
    MakeNode("Node_Head", "Head", "2");   // at (0, 5, 0)
    MakeNode("Node_Neck", "Head", "3");   // the same point, larger
    auto* stray = new ResourceObjectModel;  // not a node
    stray->SetName("Model_Stray");
    Load("class_ResourceObjectRocketTargetInfo:\n{\n"
         "\t__GUID: { \"RocketTargetInfo_Hopper\" }\n"
         "\tNodes: { [ \"Node_Neck\" , \"Model_Stray\" , \"Node_Missing\" , \"Node_Head\" , \"Node_Neck\" ] }\n"
         "}\n");
    auto* info = Find<ResourceObjectRocketTargetInfo>("RocketTargetInfo_Hopper");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetPackageName(), "global_airockettargetinfo");
    EXPECT_EQ(info->GetKeyName(), "ResourceObjectRocketTargetInfo");
    // The neck twice, the head once; the others skipped.
    ASSERT_EQ(info->GetNodeCount(), 3u);
    ResourceObjectRocketTargetNode* neck = info->GetNode(0);
    ResourceObjectRocketTargetNode* head = info->GetNode(1);
    EXPECT_EQ(info->GetNode(2), neck);
    EXPECT_EQ(head->GetNodeSize(), 2.0f);
    // Renamed after the info, and moved into its package.
    EXPECT_EQ(head->GetName().rfind("RocketTargetInfo_Hopper_Node_Head", 0), 0u) << head->GetName();
    EXPECT_EQ(neck->GetName().rfind("RocketTargetInfo_Hopper_Node_Head", 0), 0u) << neck->GetName();
    EXPECT_NE(head->GetName(), neck->GetName());
    EXPECT_EQ(head->GetPackage(), info->GetPackage());

    WorldObjectModel hopper;
    hopper.SetModel(model);
    info->ResolveBones(*model);
    CollisionQuery query = Segment({-10, 7, 0}, {10, 7, 0});  // 2 from the point: only the neck
    EXPECT_EQ(info->TestRocket(query, hopper), 0);
    EXPECT_EQ(query.m_End, (Vec3{0, 7, 0}));
    CollisionQuery miss = Segment({-10, 9, 0}, {10, 9, 0});
    EXPECT_EQ(info->TestRocket(miss, hopper), -1);

    Vec3 out{7, 7, 7};
    EXPECT_TRUE(info->GetNodePosition(1, hopper, out));
    EXPECT_EQ(out, (Vec3{0, 5, 0}));
    for (int index : {-1, 3, 100}) {
        SCOPED_TRACE(index);
        Vec3 untouched{7, 7, 7};
        EXPECT_FALSE(info->GetNodePosition(index, hopper, untouched));
        EXPECT_EQ(untouched, (Vec3{7, 7, 7}));
    }
    // A node destroyed under the info is skipped.
    delete neck;
    EXPECT_EQ(info->GetNode(0), nullptr);
    CollisionQuery again = Segment({-10, 6, 0}, {10, 6, 0});
    EXPECT_EQ(info->TestRocket(again, hopper), 1);
    EXPECT_FALSE(info->GetNodePosition(0, hopper, out));
}

TEST_F(RocketTargetTest, AFreshNodeWritesItsFirstValues) {
    ResourceObjectRocketTargetNode node;
    EXPECT_EQ(node.GetBoneName(), "INSERT_BONE_NAME");
    EXPECT_EQ(node.GetPackageName(), "global_airockettargetinfo");
    EXPECT_EQ(node.GetKeyName(), "ResourceObjectRocketTargetNode");
    node.WriteVariables();
    PQVariableSet* set = node.GetVariableSet();
    EXPECT_EQ(set->Find("BoneName")->ToString(), "");
    EXPECT_EQ(set->Find("NodeSize")->ToString(), "1");
    EXPECT_EQ(set->Find("TestSize")->ToString(), "1");
    // A script without "BoneName" reads an empty name; the others keep their first values.
    node.ReadVariables();
    EXPECT_EQ(node.GetBoneName(), "");
    EXPECT_EQ(node.GetNodeSize(), 1.0f);
    EXPECT_EQ(node.GetNodePos(), (Vec3{0, 0, 0}));
}

}  // namespace
