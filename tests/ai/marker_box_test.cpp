// Marker boxes: their facing from the stored angle and back, the player wall's collision with
// the player following its switch, the world query manager finding only switched-on boxes of a
// kind, and a move that keeps size and facing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/AIMarkerBox.h"
#include "core/PQVariableTemplate.h"
#include "tests/models/ModelsSupport.h"
#include "world/CollisionInfo.h"
#include "world/WorldQueryManager.h"

namespace {

using namespace models_test;

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

class AIMarkerBoxTest : public ModelsTest {
protected:
    // Writing first is what makes the reading current: WriteVariables derives the angle from the
    // box's facing, while the variable alone would still hold the number last put into it.
    static float Angle(AIMarkerBox& box) {
        box.WriteVariables();
        return box.GetVariableSet()->FindAs<PQVariableFloat>("Angle")->Get();
    }
};

TEST_F(AIMarkerBoxTest, MadeOnAndListedWithTheUnitBox) {
    {
        // The inner scope ends the box's life before the second query below, which asks for the
        // same kind and region and so can differ only through the destructor.
        AIMarkerBox box;
        EXPECT_TRUE(box.IsSwitchedOn());
        EXPECT_EQ(box.GetType(), AIMBT_NONE);
        EXPECT_EQ(box.GetFacing(), (Vec3{0, 0, 1}));
        EXPECT_EQ(box.GetStorageClass(), GameObject::STORAGE_INSTANCE);
        EXPECT_EQ(box.GetWorldBox().GetMin(), (Vec3{-1, -1, -1}));
        std::vector<MarkerBoxEntry*> found;
        // The default box spans -1 to 1 and the region 0 to 2, so they share 0 to 1 on each axis.
        EXPECT_TRUE(WorldQueryManager::Instance().FindMarkerBoxes(found, AIMBT_NONE,
                                                                  Box({0, 0, 0}, {2, 2, 2})));
    }
    // Destroyed, it is out of the list.
    std::vector<MarkerBoxEntry*> found;
    EXPECT_FALSE(WorldQueryManager::Instance().FindMarkerBoxes(found, AIMBT_NONE,
                                                               Box({0, 0, 0}, {2, 2, 2})));
}

// The stored angle divides by 57.3, the written one multiplies atan2 by it: 270 wraps by 2 pi
// and comes back near -90.03; huge angles stay finite.
TEST_F(AIMarkerBoxTest, TheAngleGivesTheFacingAndWritesBack) {
    struct Case {
        const char* angle;
        Vec3 facing;
        float written;
        float tolerance;
    };
    // The facing is (-sin, 0, -cos) of angle / 57.3. For 90 that is 1.57068, just short of a
    // quarter turn, hence the small negative z; for 270 it is 4.71204, leaving z at +0.0003.
    const Case cases[] = {
        {"0", {0, 0, -1}, 0.0f, 1e-4f},
        {"90", {-1, 0, -0.0001f}, 90.0f, 1e-3f},
        {"270", {1, 0, 0.0003f}, -90.03f, 1e-2f},
        {"-180", {0.00023f, 0, 1}, 180.0f, 0.05f},
    };
    for (const Case& c : cases) {
        AIMarkerBox box;
        box.GetVariableSet()->Find("Angle")->FromString(c.angle, true);
        // FromString changes only the variable; the facing follows when the variables are read.
        box.ReadVariables();
        EXPECT_NEAR(box.GetFacing().x, c.facing.x, 1e-4f) << c.angle;
        EXPECT_EQ(box.GetFacing().y, 0.0f) << c.angle;
        EXPECT_NEAR(box.GetFacing().z, c.facing.z, 1e-4f) << c.angle;
        // Magnitudes are compared because half a turn can come back as either +180 or -180,
        // depending on which side of it the rounded facing falls. The sign is checked only for the
        // row that expects a negative angle.
        EXPECT_NEAR(std::fabs(Angle(box)), std::fabs(c.written), c.tolerance) << c.angle;
        if (c.written < 0) {
            EXPECT_LT(Angle(box), 0.0f) << c.angle;
        }
    }
    AIMarkerBox huge;
    huge.GetVariableSet()->Find("Angle")->FromString("1e30", true);
    huge.ReadVariables();
    EXPECT_TRUE(std::isfinite(Angle(huge)));
    // atan2 gives at most pi, and pi x 57.3 is about 180.013, so a written angle can slightly
    // exceed 180.
    EXPECT_LE(std::fabs(Angle(huge)), 180.02f);
}

TEST_F(AIMarkerBoxTest, APlayerWallCollidesWithThePlayerOnlyWhileOn) {
    Load(
        "class_AIMarkerBox:\n{\n\t__GUID: { \"Ridge_Wall\" }\n\tType: { \"AIMBT_PLAYERWALL\" }\n"
        "\tMin_X: { \"0\" }\n\tMin_Y: { \"0\" }\n\tMin_Z: { \"0\" }\n"
        "\tMax_X: { \"4\" }\n\tMax_Y: { \"3\" }\n\tMax_Z: { \"1\" }\n\tOn: { \"0\" }\n}\n"
        "class_AIMarkerBox:\n{\n\t__GUID: { \"Ridge_Ladder\" }\n\tType: { \"AIMBT_LADDER\" }\n}\n");
    auto* wall = Find<AIMarkerBox>("Ridge_Wall");
    auto* ladder = Find<AIMarkerBox>("Ridge_Ladder");
    ASSERT_TRUE(wall && ladder);
    EXPECT_FALSE(wall->IsSwitchedOn());
    // Reading "On" ran no state hook: the flags are still the default ones.
    EXPECT_EQ(wall->GetCollisionInfo().GetFlags(), CollisionInfo::kDefaultFlags);
    // This is the step that brings the loaded switch into the collision flags: the wall gets its
    // shape at each level even while off, and flags of 0 keep it from colliding. Later switching
    // changes the flags alone.
    wall->BuildCollidables();
    ladder->BuildCollidables();
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        EXPECT_NE(wall->GetCollisionInfo().GetCollidable(level), nullptr) << level;
    EXPECT_EQ(wall->GetCollisionInfo().GetFlags(), 0u);
    wall->SetSwitchedOn(true);
    EXPECT_EQ(wall->GetCollisionInfo().GetFlags(), AIMarkerBox::kPlayerWallFlags);
    wall->SetSwitchedOn(false);
    EXPECT_EQ(wall->GetCollisionInfo().GetFlags(), 0u);
    // Other kinds never get a shape, whatever their switch does.
    EXPECT_FALSE(ladder->GetCollisionInfo().HasCollidables());
    // The ladder's text gives no "On", so it starts switched on and this call is a real change;
    // its flags must still stay at the default.
    ladder->SetSwitchedOn(false);
    EXPECT_EQ(ladder->GetCollisionInfo().GetFlags(), CollisionInfo::kDefaultFlags);
}

TEST_F(AIMarkerBoxTest, OnlySwitchedOnBoxesOfTheKindThatTrulyOverlapAreFound) {
    auto* avoid = new AIMarkerBox;
    avoid->SetType(AIMBT_AVOIDANCE);
    // Same unit box as the first and switched on throughout, so only its kind keeps it out of the
    // results.
    auto* other = new AIMarkerBox;
    other->SetType(AIMBT_NOGRENADE);
    std::vector<MarkerBoxEntry*> found;
    WorldQueryManager& world = WorldQueryManager::Instance();
    struct Case {
        const char* what;
        AABoundingBox region;
        bool switchedOn;
        bool expected;
    };
    // Both boxes end at x = 1. The second region starts exactly there, sharing a face but no
    // volume, which doesn't count. The third repeats the first region, so the switch alone decides
    // it.
    const Case cases[] = {
        {"overlapping", Box({0.5f, 0.5f, 0.5f}, {3, 3, 3}), true, true},
        {"faces only touch", Box({1, -1, -1}, {3, 1, 1}), true, false},
        {"switched off", Box({0.5f, 0.5f, 0.5f}, {3, 3, 3}), false, false},
    };
    for (const Case& c : cases) {
        avoid->SetSwitchedOn(c.switchedOn);
        EXPECT_EQ(world.FindMarkerBoxes(found, AIMBT_AVOIDANCE, c.region), c.expected) << c.what;
        if (c.expected) {
            ASSERT_EQ(found.size(), 1u) << c.what;
            // The manager lists boxes by their MarkerBoxEntry base, so the pointer is converted
            // before comparing.
            EXPECT_EQ(found[0], static_cast<MarkerBoxEntry*>(avoid)) << c.what;
        }
    }
    // Deleting takes the boxes off the manager's list, which outlives this test.
    delete avoid;
    delete other;
}

TEST_F(AIMarkerBoxTest, MovingKeepsSizeAndFacing) {
    AIMarkerBox box;
    // Only one side is moved, so x runs from -1 to 3 and the position, the box's centre, becomes
    // (1, 0, 0).
    box.GetVariableSet()->Find("Max_X")->FromString("3", true);
    box.GetVariableSet()->Find("Angle")->FromString("45", true);
    box.ReadVariables();
    const Vec3 facing = box.GetFacing();
    EXPECT_EQ(box.GetPosition(), (Vec3{1, 0, 0}));
    box.SetPosition({10, 5, -2});
    EXPECT_EQ(box.GetPosition(), (Vec3{10, 5, -2}));
    // Half sizes of 2, 1 and 1 around the new centre: 10 - 2 = 8, 5 - 1 = 4, -2 - 1 = -3.
    EXPECT_EQ(box.GetWorldBox().GetMin(), (Vec3{8, 4, -3}));
    EXPECT_EQ(box.GetWorldBox().GetMax(), (Vec3{12, 6, -1}));
    // At 45 degrees the facing differs from the default (0, 0, 1), so a move that reset it would
    // show here.
    EXPECT_EQ(box.GetFacing(), facing);
}

}  // namespace
