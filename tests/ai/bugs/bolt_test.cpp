// The plasma bolt: it flies straight to its aimed point at the bolt speed and bursts there or
// at the first thing across its path, splashing where it bursts.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/bugs/AIMissileBabyPlasmaBolt.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "particles/systems/ParticleSystemPlasmaSplash.h"
#include "tests/ai/bugs/BugRig.h"
#include "world/PlayerTransformList.h"

namespace bug_rig {
namespace {

using BoltTest = BugRigTest;

TEST_F(BoltTest, ItArrivesAfterTheDistanceOverTheBoltSpeedAndBurstsThere) {
    ResourceParticlePlasmaSplash splash;
    splash.SetName(ResourceParticlePlasmaSplash::kPlasmaBoltName);
    const uint64_t splashes = ParticleSystemPlasmaSplash::GetStartCount();
    RigBug* bug = Bug();
    auto* bolt = new AIMissileBabyPlasmaBolt;
    const double launched = m_Clock.GetGameTime();
    bolt->Launch({0, 5, 0}, {0, 0.707f, -0.707f}, {0, 5, 15}, bug);
    // 15 units at the default 30 units a second.
    EXPECT_DOUBLE_EQ(bolt->GetArrivalTime(), launched + 0.5);
    int frames = 0;
    while (!bolt->HasBurst() && frames < 100) {
        Frame();
        bolt->Process();
        ++frames;
        if (!bolt->HasBurst()) {
            EXPECT_LT(bolt->GetPosition().z, 15.0f);
        }
    }
    EXPECT_TRUE(bolt->HasBurst());
    EXPECT_EQ(frames, int(std::ceil(0.5 / kStep - 1e-9)));
    EXPECT_FLOAT_EQ(bolt->GetBurstPoint().z, 15.0f);
    EXPECT_FALSE(bolt->IsActive());
    EXPECT_EQ(ParticleSystemPlasmaSplash::GetStartCount(), splashes + 1);
}

TEST_F(BoltTest, AWallAcrossItsPathBurstsItThere) {
    auto* wall = MakeCollisionTerrain<RecordingGround>({{-10, -10, 8}, {-10, 20, 8}, {10, -10, 8}, {10, 20, 8}},
                                                      {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1});
    RigBug* bug = Bug({0, 0, 2});
    auto* bolt = new AIMissileBabyPlasmaBolt;
    bolt->Launch({0, 3, 0}, {0, 0, 1}, {0, 3, 30}, bug);
    for (int i = 0; i < 60 && !bolt->HasBurst(); ++i) {
        Frame();
        bolt->Process();
    }
    ASSERT_TRUE(bolt->HasBurst());
    EXPECT_NEAR(bolt->GetBurstPoint().z, 8.0f, 1e-3f);
    (void)wall;
}

// Each burst is remembered with its time and how far the nearest player stood (-1 with none), the
// record a scripted run reads back to find the burst in its sound.
TEST_F(BoltTest, EachBurstIsRememberedWithItsTimeAndTheNearestPlayersDistance) {
    RigBug* bug = Bug();
    const auto fly = [&](AIMissileBabyPlasmaBolt* bolt) {
        bolt->Launch({0, 5, 0}, {0, 0, 1}, {0, 5, 15}, bug);
        for (int i = 0; i < 100 && !bolt->HasBurst(); ++i) {
            Frame();
            bolt->Process();
        }
        ASSERT_TRUE(bolt->HasBurst());
    };
    Matrix44 player;
    player.m[3][0] = 3.0f;
    player.m[3][1] = 5.0f;
    player.m[3][2] = 11.0f;
    const PlayerTransformList::Entry entry = PlayerTransformList::Instance().AddTransform(&player);
    fly(new AIMissileBabyPlasmaBolt);
    PlayerTransformList::Instance().RemoveEntry(entry);
    ASSERT_FALSE(AIMissileBabyPlasmaBolt::GetBurstRecords().empty());
    const AIMissileBabyPlasmaBolt::BurstRecord near = AIMissileBabyPlasmaBolt::GetBurstRecords().back();
    EXPECT_DOUBLE_EQ(near.time, GameTime::GetSessionGameTime());
    EXPECT_NEAR(near.playerDistance, 5.0f, 1e-4f);  // 3 across, 4 short
    fly(new AIMissileBabyPlasmaBolt);
    EXPECT_EQ(AIMissileBabyPlasmaBolt::GetBurstRecords().back().playerDistance, -1.0f);
    EXPECT_LE(AIMissileBabyPlasmaBolt::GetBurstRecords().size(), AIMissileBabyPlasmaBolt::kBurstRecords);
}

}  // namespace
}  // namespace bug_rig
