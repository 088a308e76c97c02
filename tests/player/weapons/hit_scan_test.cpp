// The hit-scan shot: pellets scattered in a cube around the end point, a soldier's re-aim at a
// steep target, and the damage record each hit hands over.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/player/weapons/WeaponTestSupport.h"

namespace {

using world_test::Block;
using world_test::Box;

// Shots start at (1, 2, 3) with a range of 100, so an unspread, unobstructed one along z ends at z
// 103. Blocks whose x and y ranges contain 1 and 2 stand in that line.
class HitScanTest : public WeaponWorldTest {
protected:
    void SetUp() override {
        WeaponWorldTest::SetUp();
        m_Holder = new TestHolder;
        m_Weapon = new TestWeapon;
    }
    // Fixes the range at 100, the soft piercing at 2 and the hard piercing at 5. The last point
    // starts at (-7, -7, -7), which no test expects, so a call that failed to write it would show.
    // The answer must be a reference to the caller's own vector, not to a copy.
    Vec3 Fire(const Vec3& direction, float spread, int32_t pellets, float damage = 1.0f) {
        Vec3 last{-7, -7, -7};
        const Vec3& answered =
            m_Weapon->FireHitScan(last, m_Origin, direction, 100.0f, spread, 2.0f, 5.0f, pellets, damage);
        EXPECT_EQ(&answered, &last);
        return last;
    }
    TestHolder* m_Holder = nullptr;
    TestWeapon* m_Weapon = nullptr;
    Vec3 m_Origin{1.0f, 2.0f, 3.0f};
};

void ExpectPoint(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(HitScanTest, PelletsEndInACubeAroundTheEndPointTheFirstDrawMovingZ) {
    m_Weapon->SetOwner(m_Holder, true);
    // With no pellets the last point is still written: it falls back to the origin, not to the end
    // of the range.
    ExpectPoint(Fire({0, 0, 1}, 4.0f, 0), m_Origin, "no pellets: the origin");
    ExpectPoint(Fire({0, 0, 1}, 0.0f, 3), {1.0f, 2.0f, 103.0f}, "no spread: the end point");
    // One pellet of spread 4: the draws a1, a2, a3 move z, y and x by (0.5 - u) x 4.
    // The next three draws, read ahead on a copy of the generator.
    RandomR250Generator ahead = GlobalRandomR250();
    float a[3];
    // Dividing by 2^32 brings a draw into 0 to 1, in double because a float cannot hold 32 bits. A
    // draw of 2^30 gives u = 0.25, so a = 0.25 and a shift of 1 at spread 4. The copy must be
    // taken right before the shot it predicts, since a draw in between would put the two out of
    // step.
    for (float& draw : a) draw = 0.5f - float(double(ahead.Next()) / 4294967296.0);
    ExpectPoint(Fire({0, 0, 1}, 4.0f, 1), {1.0f + 4.0f * a[2], 2.0f + 4.0f * a[1], 103.0f + 4.0f * a[0]}, "scattered");
    // The factor lies between -0.5 and 0.5, so spread 4 moves a pellet by at most 2 on each axis.
    for (int i = 0; i < 50; ++i) {
        const Vec3 p = Fire({0, 0, 1}, 4.0f, 1);
        EXPECT_LE(std::abs(p.x - 1.0f), 2.0f);
        EXPECT_LE(std::abs(p.y - 2.0f), 2.0f);
        EXPECT_LE(std::abs(p.z - 103.0f), 2.0f);
    }
}

TEST_F(HitScanTest, OnlyASoldiersSteepShotReAimsAtItsTarget) {
    // A target without a shape, 60 degrees above the shooter: nothing is hit, the end point shows
    // the aim.
    const float s60 = std::sqrt(3.0f) / 2.0f;
    // The box is centred 10 units from the origin, at (0, 8.66, 5) from it, which is 60 degrees up
    // in the yz plane.
    auto* target = Place(Box({1.0f - 0.1f, 2.0f + 10.0f * s60 - 0.1f, 3.0f + 5.0f - 0.1f},
                             {1.0f + 0.1f, 2.0f + 10.0f * s60 + 0.1f, 3.0f + 5.0f + 0.1f}),
                         false);
    const Vec3 up45{0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    // The same direction stretched to the range of 100: a re-aimed shot ends here, while one kept
    // at 45 degrees ends at 70.7 in both y and z.
    const Vec3 towards{0.0f, 100.0f * s60, 50.0f};
    struct Case {
        bool player;
        Vec3 direction;
        Vec3 end;
        const char* what;
    };
    const Case cases[] = {
        {false, up45, {1.0f, 2.0f + towards.y, 3.0f + towards.z}, "a soldier pointing up aims at the target"},
        {false, {0, 0, 1}, {1.0f, 2.0f, 103.0f}, "a soldier pointing level keeps to the weapon"},
        {true, {0, 1, 0}, {1.0f, 102.0f, 3.0f}, "the player's shot straight up stays straight"},
        {true, up45, {1.0f, 2.0f + 100.0f * up45.y, 3.0f + 100.0f * up45.z}, "the player's never re-aims"},
    };
    for (const Case& c : cases) {
        m_Weapon->SetOwner(m_Holder, c.player);
        m_Weapon->SetTarget(target);
        ExpectPoint(Fire(c.direction, 0.0f, 1), c.end, c.what);
    }
    EXPECT_TRUE(target->m_Damage.empty());
}

TEST_F(HitScanTest, ASoldiersPelletThroughTheTargetHitsItBehindAWall) {
    // Both boxes lie across the line of fire, the wall 7 units from the shooter and the target 27.
    auto* wall = Place(Box({0, 0, 10}, {2, 4, 11}));
    auto* target = Place(Box({0, 0, 30}, {2, 4, 32}));
    m_Weapon->SetOwner(m_Holder, false);
    m_Weapon->SetTarget(target);
    const Vec3 last = Fire({0, 0, 1}, 0.0f, 1);
    ASSERT_EQ(target->m_Damage.size(), 1u);
    EXPECT_TRUE(wall->m_Damage.empty());
    EXPECT_NEAR(last.z, 30.0f, 1e-3f);
    // Without a target the wall stops it.
    m_Weapon->SetTarget(nullptr);
    Fire({0, 0, 1}, 0.0f, 1);
    EXPECT_EQ(wall->m_Damage.size(), 1u);
}

// Having a target changes what a soldier's miss may strike: the block in front of it is passed
// over, though it lies in the line of fire.
TEST_F(HitScanTest, AMissedPelletOnlyStrikesWhatLiesBeyondTheTarget) {
    auto* nearer = Place(Box({0, 0, 10}, {2, 4, 11}));
    auto* beyond = Place(Box({0, 0, 60}, {2, 4, 61}));
    // The target is beside the line of fire: the pellet misses it.
    auto* target = Place(Box({50, 0, 30}, {52, 4, 32}));
    m_Weapon->SetOwner(m_Holder, false);
    m_Weapon->SetTarget(target);
    const Vec3 last = Fire({0, 0, 1}, 0.0f, 1);
    EXPECT_TRUE(nearer->m_Damage.empty());
    EXPECT_TRUE(target->m_Damage.empty());
    ASSERT_EQ(beyond->m_Damage.size(), 1u);
    // The point reported is the far face of the block (60 to 61), whereas a hit on the target
    // itself is reported at its near face.
    EXPECT_NEAR(last.z, 61.0f, 1e-3f);
}

TEST_F(HitScanTest, EachHitHandsOverTheRecordEvenAtDamageScaleZero) {
    auto* wall = Place(Box({0, 0, 10}, {2, 4, 11}));
    m_Weapon->SetOwner(m_Holder, true);
    const Vec3 last = Fire({0, 0, 1}, 0.0f, 2, 0.0f);
    ASSERT_EQ(wall->m_Damage.size(), 2u);
    // The second pellet's record, because the last point compared below belongs to the last pellet
    // fired.
    const DamageInfo& hit = wall->m_Damage[1];
    EXPECT_FLOAT_EQ(hit.m_fDamage, 0.0f);
    EXPECT_FLOAT_EQ(hit.m_Intensity[DAMAGETYPE_PIERCESOFT], 2.0f);
    EXPECT_FLOAT_EQ(hit.m_Intensity[DAMAGETYPE_PIERCEHARD], 5.0f);
    // Slots 0 and 1 hold the two piercing strengths checked above; the rest must stay zero.
    for (int i = 2; i < DamageInfo::kIntensityCount; ++i) EXPECT_FLOAT_EQ(hit.m_Intensity[i], 0.0f);
    EXPECT_EQ(hit.m_pAggressor, m_Holder);
    ExpectPoint(hit.m_Origin, m_Origin, "origin");
    ExpectPoint(hit.m_Dir, {0, 0, 1}, "direction");
    ExpectPoint(hit.m_Pos, last, "the last point is the last hit");
    EXPECT_NEAR(last.z, 10.0f, 1e-3f);
}

}  // namespace
