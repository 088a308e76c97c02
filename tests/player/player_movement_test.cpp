// The player's movement on small worlds of boxes and slabs: standing, falling, sliding,
// stepping, ducking under a ceiling, being crushed, jumping behind a mounted gun, the bounds
// and the eye of a ducked body, the frame's sub-steps, the ladder and a moving floor.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "ai/AIMarkerBox.h"
#include "core/PQVariableList.h"
#include "models/ModelDetailDynamic.h"
#include "particles/materials/ResourceMaterial.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeapon.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/world/world_support.h"
#include "world/CollisionCellStore.h"
#include "world/PQColCell.h"

namespace player_test {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

// A step sound that counts the plays made of it.
class CountedStep : public QuietSound {
public:
    AudioPlayable* CreatePlayable() override {
        ++made;
        return QuietSound::CreatePlayable();
    }
    int made = 0;
};

// A slab of terrain whose top face is a quad of two triangles (corners: the near left, the far
// left, the near right, the far right).
class Slab : public world_test::Block {
public:
    Slab(const AABoundingBox& box, const Vec3 (&quad)[4]) : Block(box, true, true) {
        GetCollisionInfo().SetSinglePolygon();
        GetCollisionInfo().SetFlags(COLTYPE_TERRAIN);
        PQColCell* cell = GetCollisionInfo().GetCollisionCell();
        auto triangles = std::make_unique<uint32_t[]>(6);
        const uint32_t order[6] = {0, 1, 2, 2, 1, 3};
        std::copy(order, order + 6, triangles.get());
        auto vertices = std::make_unique<float[]>(12);
        for (int v = 0; v < 4; ++v) {
            vertices[size_t(v) * 3] = quad[v].x;
            vertices[size_t(v) * 3 + 1] = quad[v].y;
            vertices[size_t(v) * 3 + 2] = quad[v].z;
        }
        cell->SetMesh(std::move(triangles), 2, std::move(vertices), 4, std::make_unique<const ResourceMaterial*[]>(2));
        cell->BuildMeshModel();
        UpdateContext();
    }
};

class MovementTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        CollisionCellStore::SetCurrent(&m_Cells);
        AIPlayer::DamageTuning() = PlayerDamageTuning();
    }
    void TearDown() override {
        AIPlayer::Movement() = AIPlayer::MovementTuning();
        PlayerFixture::TearDown();
        CollisionCellStore::SetCurrent(nullptr);
    }
    // A box of the world: terrain, or an object that blocks the player (its first pass).
    world_test::Block* Place(const Vec3& min, const Vec3& max, bool terrain = true) {
        auto* block = new world_test::Block(world_test::Box(min, max), true, terrain);
        if (terrain) block->GetCollisionInfo().SetFlags(COLTYPE_TERRAIN);
        block->UpdateContext();
        return block;
    }
    // An empty world again, for the next case of a table.
    void Clear() { m_Root->DeleteAllObjects(); }
    // Terrain whose top is y = 0.
    void Floor() { Place({-50, -1, -50}, {50, 0, 50}); }
    // A player initialised (its collider, the tuning) at the feet's point, facing +z, in the air.
    AIPlayer* Walker(const Vec3& feet) {
        AIPlayer* player = MakePlayer("Tobren_Vail_" + std::to_string(++m_Count));
        if (!player) return nullptr;
        player->Init();
        AIPlayer::Movement() = AIPlayer::MovementTuning();
        player->SetPosition(feet);
        player->UpdateContext();
        return player;
    }
    // Frames of movement, the controls set before each (they are the frame's own).
    void Run(AIPlayer* player, int frames, const std::function<void(ControlInput&)>& controls = {}) {
        for (int i = 0; i < frames && ObjectRegistry::Instance().FindLiveAs<AIPlayer>(player); ++i) {
            player->m_ControlInput.ClearActions();
            if (controls) controls(player->m_ControlInput);
            m_Now += kFrame;
            if (player->m_pLadder.Get())
                player->ClimbLadder(m_Now, kFrame);
            else
                player->MoveAndCollide(m_Now, kFrame);
        }
    }
    // Frames until the player stands (at most the given number); whether it did.
    bool Land(AIPlayer* player, int frames = 300) {
        for (int i = 0; i < frames && player->m_bDropping; ++i) Run(player, 1);
        return !player->m_bDropping;
    }

    CollisionCellStore m_Cells;
    double m_Now = 0.0;
    int m_Count = 0;
};

TEST_F(MovementTest, StandingFallingAndLandingOnFlatGround) {
    struct Case {
        const char* name;
        float height;
        float minHeight, maxHeight;
        float shield, health;  // after landing; health < 0: dead
    };
    const Case cases[] = {
        {"standing still", 0.0f, 5, 10, 1.0f, 1.0f},
        {"a fall below the lowest hurting height", 4.5f, 5, 10, 1.0f, 1.0f},
        // 1.2 of the range: the shield goes and the health is asked for 0.2 (three times that
        // at full vulnerability).
        {"a fall of a fifth of the range", 6.0f, 5, 10, 0.0f, 0.4f},
        {"a fall of the highest height", 10.0f, 5, 10, 0.0f, -1.0f},
        // No range at all: every fall above the first height is a full one.
        {"no range between the heights", 6.0f, 5, 5, 0.0f, -1.0f},
    };
    Floor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIPlayer* player = Walker({0, c.height, 0});
        ASSERT_NE(player, nullptr);
        AIPlayer::Movement().minHeight = c.minHeight;
        AIPlayer::Movement().maxHeight = c.maxHeight;
        ASSERT_TRUE(Land(player));
        EXPECT_NEAR(player->m_Position.y, 0.0f, 0.01f);
        EXPECT_NEAR(player->m_ShieldVal, c.shield, 0.01f);
        if (c.health < 0.0f)
            EXPECT_LE(player->GetHealth(), 0.0f);
        else
            EXPECT_NEAR(player->GetHealth(), c.health, 0.06f);
        if (c.health < 0.0f) continue;
        // Standing still on flat ground: nothing moves, the player stays on its feet.
        Run(player, 30);
        EXPECT_FALSE(player->m_bDropping);
        EXPECT_EQ(player->m_Vel.x, 0.0f);
        EXPECT_EQ(player->m_Vel.y, 0.0f);
        EXPECT_EQ(player->m_Vel.z, 0.0f);
        EXPECT_NEAR(player->m_Position.y, 0.0f, 0.001f);
    }
}

TEST_F(MovementTest, ASteepSlopeIsSlidDownNeverFasterThanTheSlideLimit) {
    // y = -z from z = 0 to 40: 45 degrees, between the walkable 30 and the sliding 60.
    const Vec3 quad[4] = {{-10, 0, 0}, {-10, -40, 40}, {10, 0, 0}, {10, -40, 40}};
    new Slab(world_test::Box({-10, -40, 0}, {10, 0, 40}), quad);
    AIPlayer* player = Walker({0, -4.9f, 5});
    ASSERT_NE(player, nullptr);
    float fastest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Run(player, 1);
        const Vec3 v = player->m_Vel;
        fastest = std::max(fastest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    EXPECT_TRUE(player->m_bDropping);
    EXPECT_GT(player->m_Position.z, 10.0f);
    EXPECT_LE(fastest, AIPlayer::Movement().maxSlideSpeed + 1e-3f);
    EXPECT_GT(fastest, AIPlayer::Movement().maxSlideSpeed - 0.5f);
    // It stays on the slope, not in it.
    EXPECT_NEAR(player->m_Position.y, -player->m_Position.z, 0.2f);
}

TEST_F(MovementTest, ALedgeOfTheStepHeightIsClimbedAtFullSpeedAHigherOneNot) {
    struct Case {
        const char* name;
        float ledge;
        bool climbed;
    };
    const Case cases[] = {{"a ledge of the step height", 0.25f, true}, {"a higher ledge", 0.4f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        Floor();
        Place({-5, 0, 2}, {5, c.ledge, 20}, false);
        AIPlayer* player = Walker({0, 0, 0});
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(Land(player));
        const float start = player->m_Position.z;
        Run(player, 30, [](ControlInput& in) { in.movement.z = 1.0f; });
        if (c.climbed) {
            EXPECT_NEAR(player->m_Position.y, c.ledge, 0.01f);
            // A second at the run speed, hardly slowed by the step.
            EXPECT_NEAR(player->m_Position.z - start, AIPlayer::Movement().runSpeed, 0.35f);
        } else {
            EXPECT_NEAR(player->m_Position.y, 0.0f, 0.01f);
            // The lowest sphere stops at the ledge's edge: the feet never get over it.
            EXPECT_LT(player->m_Position.z, 2.0f - 0.2f);
        }
    }
}

TEST_F(MovementTest, UnderALowCeilingReleasingDuckKeepsThePlayerDucked) {
    for (const bool ceiling : {true, false}) {
        SCOPED_TRACE(ceiling ? "under a ceiling" : "in the open");
        Clear();
        Floor();
        // Between the ducked (1.25) and the standing (1.875) heights.
        if (ceiling) Place({-5, 1.5f, -5}, {5, 3, 5}, false);
        AIPlayer* player = Walker({0, 0, 0});
        ASSERT_NE(player, nullptr);
        player->m_DuckVal = 1.0f;
        ASSERT_TRUE(Land(player));
        Run(player, 2, [](ControlInput& in) { in.duck = true; });
        Run(player, 15);
        if (ceiling) {
            EXPECT_TRUE(player->m_bDuckControl);
            EXPECT_GE(player->m_DuckVal, 0.999f);
        } else {
            EXPECT_FALSE(player->m_bDuckControl);
            EXPECT_EQ(player->m_DuckVal, 0.0f);
        }
    }
}

TEST_F(MovementTest, AFullyDuckedBodyIsTheDuckedHeightWithTheEyeLoweredAsMuch) {
    Floor();
    AIPlayer* player = Walker({0, 0, 0});
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(Land(player));
    Run(player, 15, [](ControlInput& in) { in.duck = true; });
    ASSERT_EQ(player->m_DuckVal, 1.0f);
    player->UpdateBounds();
    const AIPlayer::MovementTuning& t = AIPlayer::Movement();
    const AABoundingBox box = player->GetWorldBox();
    EXPECT_NEAR(box.GetMax().y - box.GetMin().y, t.heightDuck, 1e-5f);
    EXPECT_NEAR(player->m_ViewMatrix.m[3][1] - player->m_Position.y, t.eyeHeight - (t.heightStand - t.heightDuck),
                1e-5f);
}

TEST_F(MovementTest, ADoorPushingThePlayerIntoTheGroundCrushesItAnUnmovingCeilingDoesNot) {
    for (const bool pushing : {false, true}) {
        SCOPED_TRACE(pushing ? "a door coming down" : "a ceiling");
        Clear();
        Floor();
        AIPlayer* player = Walker({0, 0, 0});
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(Land(player));
        player->UpdateBounds();
        // Down to the knees: the body can be freed neither up nor along the ground.
        world_test::Block* door = Place({-3, 0.8f, -3}, {3, 4, 3}, false);
        if (pushing) player->OnMoverPreMove(door);
        const Vec3 before = player->m_Position;
        Run(player, 1);
        EXPECT_EQ(player->m_Position.y, before.y);
        EXPECT_EQ(player->m_Vel.y, 0.0f);
        if (pushing)
            EXPECT_LE(player->GetHealth(), 0.0f);
        else
            EXPECT_EQ(player->GetHealth(), 1.0f);
    }
}

TEST_F(MovementTest, AForeignWeaponInHandBlocksAJumpFromTheGroundNotFromTheAir) {
    Floor();
    AIPlayer* player = Walker({0, 0, 0});
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(Land(player));
    AIWeapon gun;
    gun.SetMode(AIWEAPMODE_NOOWNER);
    player->SetActiveWeapon(&gun);
    ASSERT_TRUE(player->IsHoldingForeignWeapon());
    Run(player, 1, [](ControlInput& in) { in.jump = true; });
    EXPECT_FALSE(player->m_bDropping);
    EXPECT_EQ(player->m_Vel.y, 0.0f);
    // Wedged in the air (no velocity, nothing under it): the jump goes.
    player->SetPosition({0, 20, 0});
    player->m_bDropping = true;
    player->m_Vel = {0, 0, 0};
    m_Clock.Reset(0.0);
    player->m_ControlInput.ClearActions();
    player->m_ControlInput.jump = true;
    player->MoveAndCollide(m_Now, 0.0f);
    EXPECT_EQ(player->m_Vel.y, AIPlayer::Movement().jumpVelUp);
    player->SetActiveWeapon(nullptr);
}

TEST_F(MovementTest, TheFramesSubStepsAreBoundedAndTheVelocityFinite) {
    struct Case {
        const char* name;
        Vec3 velocity;
        int fewest, most;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"a fast fall", {0, -100, 0}, 18, 20},
        // A million units a second would take 177,778 sub-steps this frame.
        {"a push of a million", {0, 0, 1e6f}, AIPlayer::kMaxSubSteps, AIPlayer::kMaxSubSteps},
        {"a scripted push of 1e30", {0, 0, 1e30f}, 0, AIPlayer::kMaxSubSteps},
        {"a velocity that is no number", {std::nanf(""), 0, 0}, 1, 1},
        {"an infinite one", {inf, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AIPlayer* player = Walker({0, 500, 0});
        ASSERT_NE(player, nullptr);
        player->m_Vel = c.velocity;
        const Vec3 before = player->m_Position;
        Run(player, 1);
        EXPECT_GE(player->m_LastSubSteps, c.fewest);
        EXPECT_LE(player->m_LastSubSteps, c.most);
        const Vec3 after = player->m_Position;
        ASSERT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
        const Vec3 d = after - before;
        const float moved = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // No sub-step farther than half the sphere radius.
        EXPECT_LE(moved, float(player->m_LastSubSteps) * AIPlayer::GetSphereTable().radius * 0.5f + 1e-3f);
    }
}

TEST_F(MovementTest, ThePitchStopsShortOfStraightUpAndDownAndWithinSixtyDegreesOnALadder) {
    Floor();
    auto* ladder = new AIMarkerBox;
    ladder->SetType(AIMBT_LADDER);
    ladder->GetWorldBox().Set({-0.5f, 0, 1}, {0.5f, 5, 1.5f});
    ladder->SetAngle(0.0f);  // facing -z, towards a climber standing before it
    for (const float look : {10.0f, -10.0f}) {
        SCOPED_TRACE(look);
        AIPlayer* player = Walker({0, 0, -3});
        ASSERT_NE(player, nullptr);
        Run(player, 3, [look](ControlInput& in) { in.look.x = look; });
        EXPECT_EQ(player->m_ViewPitch, look > 0 ? 1.5706806f : -1.5706806f);
        player->m_pLadder.Set(ladder);
        Run(player, 1, [look](ControlInput& in) { in.look.x = look; });
        EXPECT_EQ(player->m_ViewPitch, look > 0 ? 1.0471205f : -1.0471205f);
    }
}

TEST_F(MovementTest, OnALadderThePlayerTurnsToItClimbsAndJumpsOffWithAKick) {
    Floor();
    auto* ladder = new AIMarkerBox;
    ladder->SetType(AIMBT_LADDER);
    ladder->GetWorldBox().Set({-0.5f, 0, 1}, {0.5f, 5, 1.5f});
    ladder->SetAngle(0.0f);
    const AIPlayer::MovementTuning& t = AIPlayer::Movement();

    // Facing straight away: turned round at the full rate.
    AIPlayer* away = Walker({0, 0, 0.5f});
    ASSERT_NE(away, nullptr);
    away->SetRotation(0.0f, 3.1f, 0.0f);
    away->m_pLadder.Set(ladder);
    const float heading = away->GetAngles().y;
    Run(away, 1);
    EXPECT_NEAR(std::fabs(away->GetAngles().y - heading), t.turnSpeed * kFrame * 2.0f, 1e-4f);

    // Facing it and pushing forward: up at half the run speed, on the line before the rungs.
    AIPlayer* climber = Walker({0, 0, 0.5f});
    ASSERT_NE(climber, nullptr);
    climber->m_pLadder.Set(ladder);
    Run(climber, 30, [](ControlInput& in) { in.movement.z = 1.0f; });
    EXPECT_NEAR(climber->m_Vel.y, t.runSpeed * 0.5f, 1e-3f);
    EXPECT_NEAR(climber->m_Position.y, t.runSpeed * 0.5f, 0.1f);
    EXPECT_NEAR(climber->m_Position.z, 0.5f, 0.01f);
    EXPECT_EQ(climber->m_pLadder.Get(), ladder);
    // Jump: off the ladder with an upward kick.
    Run(climber, 1, [](ControlInput& in) { in.jump = true; });
    EXPECT_EQ(climber->m_pLadder.Get(), nullptr);
    EXPECT_NEAR(climber->m_Vel.y, t.jumpVelUp, 1e-4f);
    // A ladder that went counts as none: the player walks on.
    AIPlayer* orphan = Walker({3, 0, 0});
    ASSERT_NE(orphan, nullptr);
    auto* gone = new AIMarkerBox;
    orphan->m_pLadder.Set(gone);
    delete gone;
    Run(orphan, 2);
    EXPECT_EQ(orphan->m_pLadder.Get(), nullptr);
}

// A raft of ours (a model whose one part is a slab, answering the player's probes as a moving
// floor) slides and turns under the player standing on it: the player goes where the raft takes
// it, its heading turned as far as the raft's. Only a floor that reports its part carries.
TEST_F(MovementTest, AMovingFloorCarriesThePlayerAndTurnsItsHeading) {
    ResourceObjectModel* resource = MakeModel(
        "Model_Raft", new models_test::BoxModel({models_test::Bounds({-6, -0.5f, -6}, {6, 0, 6}),
                                                 models_test::Bounds({-6, -0.5f, -6}, {6, 0, 6})},
                                                {MatrixIdentity()}));
    const struct {
        const char* what;
        uint32_t flags;
        bool carried;
    } cases[] = {{"a moving floor", COLTYPE_PLAYER | 32u, true}, {"a floor that does not move", COLTYPE_PLAYER, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        auto* raft = new ModelDetailDynamic;
        raft->SetModel(resource);
        raft->SetPosition({0, 0, 0});
        for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
            raft->GetCollisionInfo().SetCollidable(level, COLLIDABLE_BONEBOXES, 1.0f);
        raft->GetCollisionInfo().SetFlags(c.flags);
        raft->UpdateContext();
        AIPlayer* player = Walker({1, 0.5f, 0});
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(Land(player));
        const Vec3 before = player->m_Position;
        const float heading = player->GetAngles().y;
        // A second: 2 a second along x, a quarter turn a second about the raft's middle.
        constexpr int kFrames = 30;
        const float turn = 0.25f * kPi / float(kFrames);
        for (int i = 1; i <= kFrames; ++i) {
            raft->SetRotation(0.0f, turn * float(i), 0.0f);
            raft->SetPosition({2.0f * kFrame * float(i), 0, 0});
            raft->UpdateContext();
            Run(player, 1);
        }
        // Where the raft took the point the player stood on.
        const Vec3 carried = Vec3TransformCoord(before, raft->GetMatrix());
        if (c.carried) {
            EXPECT_NEAR(player->m_Position.x, carried.x, 0.05f);
            EXPECT_NEAR(player->m_Position.z, carried.z, 0.05f);
            EXPECT_NEAR(player->GetAngles().y - heading, 0.25f * kPi, 0.01f);
        } else {
            EXPECT_NEAR(player->m_Position.x, before.x, 1e-3f);
            EXPECT_NEAR(player->GetAngles().y, heading, 1e-5f);
        }
        delete player;
        m_Players.clear();
    }
}

// The frame's end writes the move and the turn as one matrix. Walking across the edge between
// two zones while turning, the body is filed after every frame in the zone that holds its box
// (the field above both while it straddles the edge), its box is the column at its feet, the
// position read back through the matrix is the feet's, and the matrix turns to the heading
// with the pitch and roll the body had kept.
TEST_F(MovementTest, EachFrameEndsWithTheBodyFiledWhereItsBoxLiesFacingTheTurnedHeading) {
    WorldObjectContext* west = world_test::MakeContext(m_Root, world_test::Box({-1000, -1000, -1000}, {0, 1000, 1000}), "West");
    WorldObjectContext* east = world_test::MakeContext(m_Root, world_test::Box({0, -1000, -1000}, {1000, 1000, 1000}), "East");
    Floor();
    const struct {
        const char* what;
        float pitch, roll;
    } cases[] = {{"an upright body", 0.0f, 0.0f}, {"a body left pitched and rolled", 0.2f, -0.1f}};
    const float r = AIPlayer::GetSphereTable().radius;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIPlayer* player = Walker({-2, 0, 0});
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(Land(player));
        player->SetRotation(c.pitch, 0.0f, c.roll);
        bool wasWest = false, straddled = false, wasEast = false;
        float heading = player->GetAngles().y;
        for (int frame = 0; frame < 30; ++frame) {
            // Sideways towards +x, the heading turning a little each frame.
            Run(player, 1, [](ControlInput& in) {
                in.movement.x = 1.0f;
                in.look.y = 0.01f;
            });
            const Vec3 feet = player->m_Position;
            const AABoundingBox& box = player->GetWorldBox();
            EXPECT_EQ(box.GetMin().x, feet.x - r);
            EXPECT_EQ(box.GetMax().z, feet.z + r);
            EXPECT_EQ(box.GetMin().y, feet.y);
            WorldObjectContext* holder = box.GetMax().x <= 0.0f ? west : box.GetMin().x >= 0.0f ? east : m_Root;
            EXPECT_EQ(player->GetContext(), holder) << "frame " << frame;
            wasWest = wasWest || holder == west;
            straddled = straddled || holder == m_Root;
            wasEast = wasEast || holder == east;
            const Vec3 read = player->GetPosition();
            EXPECT_EQ(read.x, feet.x);
            EXPECT_EQ(read.y, feet.y);
            EXPECT_EQ(read.z, feet.z);
            heading += AIPlayer::Movement().turnSpeed * 0.01f;
            const Vec3 angles = player->GetAngles();
            EXPECT_NEAR(angles.y, heading, 1e-4f);
            EXPECT_NEAR(angles.x, c.pitch, 1e-4f);
            EXPECT_NEAR(angles.z, c.roll, 1e-4f);
            const Matrix44 turned = MatrixRotationYawPitchRoll(heading, c.pitch, c.roll);
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) EXPECT_NEAR(player->GetMatrix().m[row][col], turned.m[row][col], 1e-4f);
            EXPECT_EQ(player->GetMatrix().m[3][3], 1.0f);
        }
        EXPECT_TRUE(wasWest && straddled && wasEast);
        delete player;
        m_Players.clear();
    }
}

TEST_F(MovementTest, StepsComeEveryThirdOfTheRunSpeedWalkedAndAHotFloorBurnsPerSecond) {
    auto* stepA = new CountedStep;
    auto* stepB = new CountedStep;
    stepA->SetName("Snd_Step_Cinder_A");
    stepB->SetName("Snd_Step_Cinder_B");
    auto* cinders = new ResourceMaterial;
    cinders->SetName("Cinders");
    PQVariableSet* set = cinders->GetVariableSet();
    auto* steps = set->FindAs<PQVariableListAbstractRef>("PlayerFootstepResource");
    ASSERT_NE(steps, nullptr);
    steps->Append("Snd_Step_Cinder_A", false);
    steps->Append("Snd_Step_Cinder_B", false);
    set->FindAs<PQVariableSet>("DamagingRates")->Find(DamageInfo::GetDamageTypeName(DAMAGETYPE_HEAT))->FromString("0.3", false);
    cinders->ReadVariables();
    Place({-50, -1, -50}, {50, 0, 50})->GetCollisionInfo().SetOwnMaterial(cinders);

    AIPlayer* player = Walker({0, 0, 0});
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(Land(player));
    const float shield = player->m_ShieldVal;
    const float start = player->m_Position.z;
    const int before = stepA->made + stepB->made;
    const float stride = AIPlayer::Movement().runSpeed / 3.0f;
    const float walkedBefore = player->m_StepDistance;
    // A second and a half at the run speed (the first frame starts from standing).
    Run(player, 45, [](ControlInput& in) { in.movement.z = 1.0f; });
    const float walked = player->m_Position.z - start;
    EXPECT_NEAR(walked, 44.0f * kFrame * AIPlayer::Movement().runSpeed, 0.01f);
    EXPECT_EQ(stepA->made + stepB->made - before, int((walkedBefore + walked) / stride));
    EXPECT_EQ(player->m_pContactSurface[0], cinders);
    // 0.3 a second of heat for a second and a half, through the shield's toughness.
    const float burnt = 0.3f * 45.0f * kFrame / AIPlayer::DamageTuning().shieldToughness[DAMAGETYPE_HEAT];
    EXPECT_NEAR(shield - player->m_ShieldVal, burnt, burnt * 0.05f);
    delete player;
    m_Players.clear();
    delete cinders;
    delete stepA;
    delete stepB;
}

}  // namespace
}  // namespace player_test
