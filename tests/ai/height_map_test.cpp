// Height maps: the grid built from the terrain below the box, bilinear samples over it, and
// the collision types whose queries the map answers.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIHeightMap.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "tests/ai/PlannerWorld.h"
#include "tests/ai/action_text.h"
#include "world/Collider.h"

namespace {

using planner_world::PlannerWorldTest;

class HeightMapTest : public PlannerWorldTest {
protected:
    // A map over the box at the node size, built.
    AIHeightMap* Map(const Vec3& lo, const Vec3& hi, float nodeSize) {
        auto* map = new AIHeightMap;
        map->SetBox(lo, hi);
        map->SetNodeSize(nodeSize);
        map->StartInPlay();
        return map;
    }
};

TEST_F(HeightMapTest, TheGridHasTheCellsTheNodeSizeRoundsTo) {
    Floor(0.0f, -600.0f, 600.0f);
    struct Case {
        float side, nodeSize;
        int cells;
        float step;
    };
    const Case cases[] = {
        {20, 4, 5, 4.0f},
        {20, 3, 7, 20.0f / 7.0f},  // 6.67 + 0.5, truncated
        {20, 0, 0, 0},             // no spacing: no grid
        {20, -2, 0, 0},
        {1, 4, 0, 0},              // narrower than half a node
        {1100, 1, 0, 0},           // 1101 x 1101 nodes: more than a map may hold
        {1024, 1, 0, 0},           // 1025 x 1025: just more
        {300, 1, 300, 1.0f},       // 301 x 301 nodes: within the bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " at " + std::to_string(c.nodeSize));
        AIHeightMap* map = Map({-c.side / 2, -5, -c.side / 2}, {c.side / 2, 5, c.side / 2}, c.nodeSize);
        EXPECT_EQ(map->GetNodeCountX(), c.cells);
        EXPECT_EQ(map->GetNodeCountZ(), c.cells);
        EXPECT_EQ(map->GetNodeTotal(), c.cells ? (c.cells + 1) * (c.cells + 1) : 0);
        if (c.cells) {
            EXPECT_NEAR(map->GetStepX(), c.step, 1e-5);
        }
        float height = 0;
        // Without a grid every sample is false.
        EXPECT_EQ(map->SampleHeight(0.1f, 0.1f, height), c.cells > 0);
        delete map;
    }
}

TEST_F(HeightMapTest, SamplesInterpolateTheNodesAndStopAtTheFarEdge) {
    Floor(5.0f);
    AIHeightMap* map = Map({-10, -10, -10}, {10, 10, 10}, 4);
    float height = 0;
    Vec3 normal;
    const ResourceMaterial* material = nullptr;
    struct Sample {
        float x, z;
        bool inside;
    };
    const Sample samples[] = {{-10, -10, true},  // the node (0, 0)
                              {-8, -8, true},    // a cell's centre
                              {9.99f, 9.99f, true},
                              {10, 0, false},    // Max_X: the node count, outside
                              {0, 10, false},
                              {-10.01f, 0, false}};
    for (const Sample& s : samples) {
        SCOPED_TRACE(std::to_string(s.x) + ", " + std::to_string(s.z));
        ASSERT_EQ(map->SampleHeight(s.x, s.z, height, normal, material), s.inside);
        if (!s.inside) continue;
        EXPECT_NEAR(height, 5.0f, 1e-4);
        EXPECT_NEAR(normal.y, 1.0f, 1e-5);
    }
    // A slope is followed between the nodes: ground rising by 1 per 2 along z.
    Clear();
    Slab(-20, 20, 0, 20);
    AIHeightMap* slope = Map({-10, -20, -10}, {10, 20, 10}, 4);
    ASSERT_TRUE(slope->SampleHeight(1.0f, 3.0f, height, normal, material));
    EXPECT_NEAR(height, 11.5f, 1e-3);
    EXPECT_NEAR(normal.z, -1.0f / std::sqrt(5.0f), 1e-3);
}

TEST_F(HeightMapTest, ACellOverMissingGroundAnswersFalseAndAnUnbuiltMapNothing) {
    Floor(0.0f, -20.0f, 0.0f);  // ground only where x and z are below 0
    auto* unbuilt = new AIHeightMap;
    float height = 0;
    EXPECT_FALSE(unbuilt->SampleHeight(-5, -5, height));  // before the level starts
    unbuilt->StartInPlay();
    EXPECT_TRUE(unbuilt->SampleHeight(-5, -5, height));
    EXPECT_FALSE(unbuilt->SampleHeight(-1, -1, height));  // a corner on missing ground
    EXPECT_FALSE(unbuilt->SampleHeight(5, 5, height));
    EXPECT_FALSE(unbuilt->GetNode(5, 5).valid);
    EXPECT_EQ(unbuilt->GetNode(5, 5).height, AIHeightMap::kNoHeight);
}

TEST_F(HeightMapTest, TheWorldsHeightQueryIsAnsweredByTheMapsOfItsType) {
    Floor(2.0f);
    AIHeightMap* map = Map({-10, -10, -10}, {10, 10, 10}, 2);
    map->SetCollisionTypeFlags(256);  // particles only
    struct Case {
        uint32_t mask;
        bool answered;
    };
    for (const Case& c : {Case{256, true}, Case{1 | 256, true}, Case{2, false}}) {
        Collider ray;
        ray.m_Query.m_TypeMask = c.mask;
        ray.m_Query.Set({3, 8, 3}, {3, -8, 3}, 0.0f, 1, 1, 1);
        EXPECT_EQ(WorldQueryManager::Instance().SampleHeightMaps(ray), c.answered) << c.mask;
        if (c.answered) {
            EXPECT_NEAR(ray.m_Query.m_Contact.y, 2.0f, 1e-4);
        }
    }
}

TEST_F(HeightMapTest, TheLevelFileChoosesTheCollisionTypes) {
    using action_text::Load;
    using action_text::Named;
    using action_text::Object;
    const std::string flags = "\tCollisionType_Flags:\n\t{\n\t\tCOLTYPE_TERRAIN: { \"0\" }\n"
                              "\t\tCOLTYPE_BULLET: { \"0\" }\n\t\tCOLTYPE_OBJECT: { \"0\" }\n"
                              "\t\tCOLTYPE_AIWALK: { \"0\" }\n\t\tCOLTYPE_PLAYER: { \"0\" }\n"
                              "\t\tCOLTYPE_SIGHT: { \"0\" }\n\t\tCOLTYPE_EFENCE: { \"0\" }\n";
    Load(Object("AIHeightMap", "Vellan_Particles", flags + "\t\tCOLTYPE_PARTICLE: { \"1\" }\n\t}\n") +
         Object("AIHeightMap", "Vellan_None", flags + "\t\tCOLTYPE_PARTICLE: { \"0\" }\n\t}\n") +
         Object("AIHeightMap", "Vellan_Box",
                "\tMin_X: { \"-4\" }\n\tMax_X: { \"36\" }\n\tMin_Z: { \"0\" }\n\tMax_Z: { \"20\" }\n"
                "\tNodeSize: { \"3\" }\n"));
    EXPECT_EQ(Named<AIHeightMap>("Vellan_Particles")->GetCollisionTypeFlags(), 256u);
    EXPECT_EQ(Named<AIHeightMap>("Vellan_None")->GetCollisionTypeFlags(), 0u);
    auto* box = Named<AIHeightMap>("Vellan_Box");
    // A file that names no flag reads the declared ones, all true: every bit but 32, which has
    // no member.
    EXPECT_EQ(box->GetCollisionTypeFlags(), 511u & ~32u);
    EXPECT_EQ(box->GetWorldBox().GetMin(), (Vec3{-4, -10, 0}));
    EXPECT_EQ(box->GetWorldBox().GetMax(), (Vec3{36, 10, 20}));
    EXPECT_EQ(box->GetNodeSize(), 3.0f);
    EXPECT_EQ(AIHeightMap().GetCollisionTypeFlags(), 511u);  // never read
    // Written back as read, each flag its own bool.
    auto* particles = Named<AIHeightMap>("Vellan_Particles");
    particles->WriteVariables();
    auto* group = particles->GetVariableSet()->FindAs<PQVariableSet>("CollisionType_Flags");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->FindAs<PQVariableBool>("COLTYPE_PARTICLE")->Get());
    EXPECT_FALSE(group->FindAs<PQVariableBool>("COLTYPE_TERRAIN")->Get());
    for (const char* name : {"Vellan_Particles", "Vellan_None", "Vellan_Box"}) delete Named<AIHeightMap>(name);
}

}  // namespace
