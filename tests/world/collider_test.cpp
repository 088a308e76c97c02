// Blasts, sight ranking, weapon colliders, the queued blast and the damage record.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "game/objects/EventQueue.h"
#include "platform/math/Math.h"
#include "world/EventColliderBlast.h"
#include "world_support.h"

namespace {

using namespace world_test;

// A scripted host: kinds by table, priorities by table, a fixed random number.
struct Host : ColliderHost {
    // Holds one entry for each object and kind pair, so an object can be listed under several
    // kinds, and an object without an entry is of no kind at all.
    std::vector<std::pair<WorldObject*, int>> kinds;
    float priority = 1.0f;
    float random = 0.0f;
    bool single = true;
    bool hasPlayer = true;
    Vec3 player{0, 0, 0};
    std::vector<Vec3> shakes;
    int effects = 0;
    // Compares the exact pair of object and number; no kind implies another, so a test has to list
    // every kind it wants answered with true.
    bool IsA(WorldObject* e, int type) override {
        for (auto& [o, t] : kinds)
            if (o == e && t == type) return true;
        return false;
    }
    float GetTargetPriority(WorldObject*, WorldObject*) override { return priority; }
    // The aim point is the centre of the world box, so the tests that rank targets place their
    // boxes symmetrically round the point they mean.
    Vec3 GetTargetPoint(WorldObject* e) override {
        AABoundingBox box = e->GetWorldBox();
        return box.GetCentre();
    }
    bool IsSinglePlayer() override { return single; }
    // The position is written even when the answer is false, so a caller has to go by the returned
    // flag and not by the vector.
    bool GetPlayerPosition(Vec3& out) override {
        out = player;
        return hasPlayer;
    }
    double GetGameTime() override { return 5.0; }
    // Keeps the amplitudes only. The number of entries tells how many shakes were started, which
    // is how the tests prove that a blast started none.
    void StartCameraShake(double, double, const Vec3& amplitudes) override {
        shakes.push_back(amplitudes);
    }
    float Random() override { return random; }
    void RailGunHitEffect(const Vec3&, const Vec3&) override { ++effects; }
};

// Runs each test in the base fixture's world with the scripted host installed. The host is a
// member of the fixture, so it is taken out again before the base is torn down and before the
// member itself is destroyed.
class Colliders : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SetColliderHost(&host);
    }
    void TearDown() override {
        SetColliderHost(nullptr);
        WorldTest::TearDown();
    }
    // Position and origin are the same point, so the record's direction falls back to straight up.
    // Two intensities are set beside the plain damage of 1, so that a test can tell which of the
    // values the fall-off scales.
    static DamageInfo Template(const Vec3& origin, float blast = 10.0f) {
        DamageInfo damage(origin, {0, 1, 0}, origin, nullptr, 1.0f);
        damage.m_Intensity[DAMAGETYPE_BLAST] = blast;
        damage.m_Intensity[DAMAGETYPE_HEAT] = 2.0f;
        return damage;
    }
    Host host;
};

// Strength is full up to the inner radius and falls in a straight line to nothing at the outer
// one. With radii 2 and 6, distance 4 gives (6 - 4) / (6 - 2) = 0.5 and distance 5.5 gives 0.5 / 4
// = 0.125.
TEST_F(Colliders, BlastFalloffTable) {
    DamageInfo damage = Template({0, 0, 0});
    ColliderBlast blast(damage, 2, 6, nullptr, false, false);
    struct Row {
        float distance, factor;
    };
    const Row rows[] = {{0, 1}, {2, 1}, {4, 0.5f}, {5.5f, 0.125f}, {6, 0}, {9, 0}};
    for (const Row& row : rows) EXPECT_FLOAT_EQ(blast.GetFalloff({row.distance, 0, 0}), row.factor);
    // The direction is an optional second result; the table above leaves it out.
    Vec3 direction;
    blast.GetFalloff({0, 0, 0}, &direction);
    EXPECT_EQ(direction, (Vec3{0, 1, 0}));  // no direction at the centre: up
    // Equal radii: full strength inside, nothing at the edge, no division by zero.
    ColliderBlast flat(damage, 3, 3, nullptr, false, false);
    EXPECT_EQ(flat.GetFalloff({2.9f, 0, 0}), 1.0f);
    EXPECT_EQ(flat.GetFalloff({3, 0, 0}), 0.0f);
}

// Distance counts to the nearest point of the box, not to its centre. The first box contains the
// blast's centre and takes the full 10. The second starts at x = 4, where the factor is 0.5, so it
// takes 5 of the blast and 1 of the heat. The third starts at 6, where the factor is 0, and gets
// no damage call at all.
TEST_F(Colliders, BlastHitsInsideTheBoxFullyAndSkipsTheOuterEdge) {
    Block* around = Place(Box({-1, -1, -1}, {1, 1, 1}));
    Block* mid = Place(Box({4, -1, -1}, {5, 1, 1}));
    Block* edge = Place(Box({6, -1, -1}, {7, 1, 1}));  // exactly at the outer radius
    DamageInfo damage = Template({0, 0, 0});
    ColliderBlast blast(damage, 2, 6, nullptr, false, false);
    WorldQueryManager::Instance().Collide(blast, nullptr);
    ASSERT_EQ(around->m_Damage.size(), 1u);
    EXPECT_FLOAT_EQ(around->m_Damage[0].m_Intensity[DAMAGETYPE_BLAST], 10.0f);
    ASSERT_EQ(mid->m_Damage.size(), 1u);
    EXPECT_FLOAT_EQ(mid->m_Damage[0].m_Intensity[DAMAGETYPE_BLAST], 5.0f);
    EXPECT_FLOAT_EQ(mid->m_Damage[0].m_Intensity[DAMAGETYPE_HEAT], 1.0f);
    EXPECT_EQ(mid->m_Damage[0].m_fDamage, 1.0f);  // not scaled by the fall-off
    EXPECT_TRUE(edge->m_Damage.empty());
}

// Both boxes lie inside the outer radius of 8, so distance alone would let the blast reach them
// both. The last constructor argument turns occlusion on, and the nearer box then keeps the damage
// from the one behind it.
TEST_F(Colliders, OcclusionBlocksBehindOthersButNeverForTheSparedObject) {
    Block* shield = Place(Box({3, -2, -2}, {3.5f, 2, 2}));
    Block* behind = Place(Box({4.5f, -1, -1}, {5, 1, 1}));
    DamageInfo damage = Template({0, 0, 0});
    ColliderBlast blast(damage, 1, 8, nullptr, false, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
    EXPECT_EQ(shield->m_Damage.size(), 1u);
    EXPECT_TRUE(behind->m_Damage.empty());
    // The shield is the blast's spared object: never damaged, never a blocker.
    ColliderBlast spare(damage, 1, 8, shield, false, true);
    // The spared object goes to the constructor and to the query as well. The shield's count stays
    // at 1 from the first blast, while the box behind it now receives its first damage.
    WorldQueryManager::Instance().Collide(spare, shield);
    EXPECT_EQ(shield->m_Damage.size(), 1u);
    EXPECT_EQ(behind->m_Damage.size(), 1u);
}

// The aggressor is deleted while the record still names it, and the damage handed on must then
// carry none. One of the boxes dies in the middle of the query, and the other must still be
// damaged exactly once.
TEST_F(Colliders, ADeadAggressorIsNotPassedOnAndAKillDuringTheBlastIsSafe) {
    auto* aggressor = new Block(Box({100, 0, 0}, {101, 1, 1}), false);
    Block* victim = Place(Box({1, -1, -1}, {2, 1, 1}));
    Block* doomed = Place(Box({-2, -1, -1}, {-1, 1, 1}));
    // From the query on, this pointer may be dangling, so the test does not look at the object
    // again.
    doomed->m_DieOnDamage = true;
    DamageInfo damage = Template({0, 0, 0});
    damage.m_pAggressor = aggressor;
    delete aggressor;
    ColliderBlast blast(damage, 1, 8, nullptr, false, false);
    WorldQueryManager::Instance().Collide(blast, nullptr);
    ASSERT_EQ(victim->m_Damage.size(), 1u);
    EXPECT_EQ(victim->m_Damage[0].m_pAggressor, nullptr);
}

// The constructor takes the record by reference and writes to the caller's copy; no query is run
// here. The blast intensity of 3 becomes 3 / 1000000 = 3e-6, so a record that is to be used again
// for another blast has to be copied first.
TEST_F(Colliders, PhysicsBlastChangesItsTemplate) {
    DamageInfo damage = Template({0, 0, 0}, 3.0f);
    ColliderBlastPhysics blast(damage, 1, 2, false);
    EXPECT_FLOAT_EQ(damage.m_fDamage, 1000000.0f);
    EXPECT_FLOAT_EQ(damage.m_Intensity[DAMAGETYPE_BLAST], 3e-6f);
}

// The shake starts in the blast's constructor, before any query. At distance 10 the amplitude is
// 0.1 * 10 / 100 = 0.01. At distance 1 the same formula gives 1.0, far above the cap of 3 *
// 0.017452, about 0.052 radians.
TEST_F(Colliders, CameraShakeOnlyInSinglePlayerAndByInverseSquareDistance) {
    DamageInfo damage = Template({0, 0, 0}, 10.0f);
    host.player = {0, 0, 10};
    ColliderBlast near(damage, 1, 2, nullptr, true, false);
    ASSERT_EQ(host.shakes.size(), 1u);
    EXPECT_FLOAT_EQ(host.shakes[0].x, 0.1f * 10.0f / 100.0f);
    host.player = {0, 0, 1};  // close: capped at 3 degrees
    ColliderBlast close(damage, 1, 2, nullptr, true, false);
    EXPECT_FLOAT_EQ(host.shakes[1].y, 3.0f * 0.017452f);
    host.single = false;
    ColliderBlast multi(damage, 1, 2, nullptr, true, false);
    host.single = true;
    host.hasPlayer = false;
    ColliderBlast alone(damage, 1, 2, nullptr, true, false);
    ColliderBlast quiet(damage, 1, 2, nullptr, false, false);
    // The last three blasts each miss one condition: single player, a known player position, or
    // the shake flag. The count therefore stays at the two shakes from before.
    EXPECT_EQ(host.shakes.size(), 2u);
}

// Visiting inserts each target by its score into a list of fixed length, and the choice is made
// only at the end. All twenty targets share one box and so one score, which leaves the order of
// visiting as the only thing that can rank them.
TEST_F(Colliders, TargetSightKeepsSixteenInStableOrder) {
    auto* viewer = new Block(Box({-1, -1, -1}, {1, 1, 1}), false);  // at the origin, facing +z
    std::vector<Block*> targets;
    for (int i = 0; i < 20; ++i)
        targets.push_back(Place(Box({-0.5f, -0.5f, 9.5f}, {0.5f, 0.5f, 10.5f}), false));
    ColliderTargetSight sight(viewer, 100, 200, 1, 0, false);
    for (Block* t : targets) sight.Visit(t);
    for (int i = 0; i < ColliderTargetSight::kCandidateCount; ++i)
        EXPECT_EQ(sight.m_Candidates[i].object, targets[i]);  // equal scores: the earlier first
    // A nearer object goes in front; the sixteenth drops out.
    Block* nearer = Place(Box({-0.5f, -0.5f, 4.5f}, {0.5f, 0.5f, 5.5f}), false);
    sight.Visit(nearer);
    EXPECT_EQ(sight.m_Candidates[0].object, nearer);
    // The insertion at the front moves every entry back by one, so the target from slot 14 is now
    // in slot 15 and the one that was there has gone.
    EXPECT_EQ(sight.m_Candidates[15].object, targets[14]);
    // Nothing blocks the rays: the first candidate is chosen.
    sight.End();
    EXPECT_EQ(sight.m_Accepted, nearer);
    delete viewer;
}

// The wall covers both targets, so no ray gets through and the fall-back decides. Last means last
// in rank, not last visited: the target at 4.5 is visited second but ranks first, and the one at
// 6.5 is chosen.
TEST_F(Colliders, TargetSightFallsBackToTheLastCandidateInsideTheNearRange) {
    auto* viewer = new Block(Box({-1, -1, -1}, {1, 1, 1}), false);
    Block* wall = Place(Box({-50, -50, 2}, {50, 50, 3}));
    // The wall has to carry the sight type for the sight rays to stop at it.
    wall->GetCollisionInfo().SetFlags(COLTYPE_SIGHT);
    Block* a = Place(Box({-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}), false);
    Block* b = Place(Box({-0.5f, -0.5f, 6}, {0.5f, 0.5f, 7}), false);
    ColliderTargetSight sight(viewer, 10, 20, 1, 0, false);
    sight.Visit(b);
    sight.Visit(a);
    sight.End();
    EXPECT_EQ(sight.m_Accepted, b);  // last candidate inside the near range, none visible
    // The last argument switches the fall-back off, so a target that cannot be seen is not
    // accepted even though it is well inside the near range.
    ColliderTargetSight strict(viewer, 10, 20, 1, 0, true);
    strict.Visit(a);
    strict.End();
    EXPECT_EQ(strict.m_Accepted, nullptr);
    // A candidate that died before the end is never chosen.
    ColliderTargetSight late(viewer, 10, 20, 1, 0, false);
    late.Visit(a);
    delete a;
    late.End();
    EXPECT_EQ(late.m_Accepted, nullptr);
    delete viewer;
}

// A target between the two ranges becomes a candidate only if the random number stays below its
// chance: 0.7 passes against 0.75 and 0.8 does not. The rows that fail on range use 0, the most
// favourable draw, so it must be the range that refuses them. Near equal to far would also make
// the span a zero divisor.
TEST_F(Colliders, SightingChanceBeyondTheNearRange) {
    auto* viewer = new Block(Box({-1, -1, -1}, {1, 1, 1}), false);
    Block* ahead = Place(Box({-0.5f, -0.5f, 14.5f}, {0.5f, 0.5f, 15.5f}), false);
    struct Row {
        float nearRange, farRange, random;
        int sharpness;
        bool seen;
    };
    // Straight ahead h = 1; at 15 with near 10 and far 20, v = 0.5 and the chance is 0.75.
    const Row rows[] = {{10, 20, 0.7f, 0, true},  {10, 20, 0.8f, 0, false},
                        {10, 12, 0.0f, 0, false},  // beyond the far range
                        {10, 10, 0.0f, 0, false},  // no span between the ranges
                        {10, 20, 0.7f, 5, true},   {10, 20, 0.7f, -1000000, true}};
    for (const Row& row : rows) {
        // The host must have its number before the visit, because the chance is drawn there and
        // not at the end. The target is straight ahead, so even an extreme sharpness leaves the
        // result as it was.
        host.random = row.random;
        ColliderTargetSight sight(viewer, row.nearRange, row.farRange, 1, row.sharpness, false);
        sight.Visit(ahead);
        EXPECT_EQ(sight.m_Candidates[0].object == ahead, row.seen);
    }
    delete viewer;
}

// The path runs along y = 0, and the terrain's box reaches up to 0.5, so the shot does pass
// through the terrain and has to skip it by its type. The first block does not stop the shot: both
// blocks are damaged and each gets one hit effect.
TEST_F(Colliders, RailGunSkipsTerrainAndDamagesEverythingElseOnItsPath) {
    auto* terrain = new Block(Box({-100, -1, -100}, {100, 0.5f, 100}), true, true);
    terrain->GetCollisionInfo().SetFlags(COLTYPE_TERRAIN | 94);
    terrain->UpdateContext();
    Block* first = Place(Box({5, -1, -1}, {6, 1, 1}));
    Block* second = Place(Box({10, -1, -1}, {11, 1, 1}));
    auto* shooter = new Block(Box({-1, -1, -1}, {0, 1, 1}), false);
    host.kinds = {{shooter, 4}};
    ColliderRailGunApply rail(7.0f, shooter);
    // The path is set after construction and has to be in place before the query runs.
    rail.m_Query.Set({0, 0, 0}, {20, 0, 0}, 0, 1, 1, 1);
    WorldQueryManager::Instance().Collide(rail, shooter);
    EXPECT_TRUE(terrain->m_Damage.empty());
    ASSERT_EQ(first->m_Damage.size(), 1u);
    ASSERT_EQ(second->m_Damage.size(), 1u);
    EXPECT_EQ(second->m_Damage[0].m_Intensity[DAMAGETYPE_PIERCEHARD], 7.0f);
    EXPECT_EQ(second->m_Damage[0].m_pAggressor, shooter);
    EXPECT_EQ(host.effects, 2);
    delete shooter;
}

// All three boxes begin 3 units from the muzzle, well within the radius of 6, so only their
// direction can tell them apart: one lies ahead, one directly behind and one at a right angle. The
// box ahead takes a quarter of the intensity, 2.5 of 10.
TEST_F(Colliders, ShotgunDamagesOnlyInsideItsCone) {
    Block* ahead = Place(Box({3, -0.5f, -0.5f}, {4, 0.5f, 0.5f}));
    Block* behind = Place(Box({-4, -0.5f, -0.5f}, {-3, 0.5f, 0.5f}));
    Block* aside = Place(Box({-0.5f, -0.5f, 3}, {0.5f, 0.5f, 4}));
    ColliderShotgunBlast shot;
    shot.Setup(nullptr, 0, 0, 0, 1, 0, 0, 6, 0.5f, 10);
    WorldQueryManager::Instance().Collide(shot, nullptr);
    ASSERT_EQ(ahead->m_Damage.size(), 1u);
    EXPECT_FLOAT_EQ(ahead->m_Damage[0].m_Intensity[DAMAGETYPE_BLAST], 0.25f * 10);
    EXPECT_TRUE(behind->m_Damage.empty());
    EXPECT_TRUE(aside->m_Damage.empty());
    // No radius: nothing, and no division by zero.
    ColliderShotgunBlast none;
    none.Setup(nullptr, 3.5f, 0, 0, 1, 0, 0, 0, 0.5f, 10);
    // Visits the target directly, so the query cannot filter it out first. The muzzle lies inside
    // this box, and with a radius of 0 the count must still stay at 1.
    none.Visit(ahead);
    EXPECT_EQ(ahead->m_Damage.size(), 1u);
}

// Angle decides and not distance: the target at z = 30 on the axis beats the one at z = 20 that
// lies 2.5 to the side. The nearest box of all is refused because the host lists no kind for it,
// and the one at x = 30, z = 1 lies about 88 degrees off the rest axis.
TEST_F(Colliders, StaticGunPicksTheWarriorNearestItsAim) {
    Matrix44 rest = MatrixIdentity();
    Matrix44 aim = MatrixIdentity();
    Block* offAxis = Place(Box({2, -0.5f, 19.5f}, {3, 0.5f, 20.5f}), false);
    Block* onAxis = Place(Box({-0.5f, -0.5f, 29.5f}, {0.5f, 0.5f, 30.5f}), false);
    Block* notABug = Place(Box({-0.5f, -0.5f, 9.5f}, {0.5f, 0.5f, 10.5f}), false);
    Block* tooWide = Place(Box({29.5f, -0.5f, 0.5f}, {30.5f, 0.5f, 1.5f}), false);
    host.kinds = {{offAxis, 14}, {onAxis, 14}, {tooWide, 14}};
    ColliderGenerateListStaticGunAutoTargetting gun;
    // The gun keeps hold of both matrices instead of copying them, which is why the later changes
    // take effect without another setup. They must therefore outlive the gun.
    gun.Setup(rest, aim, 0.5f, 0.5f, 50);
    gun.Reset();
    for (Block* b : {offAxis, onAxis, notABug, tooWide}) gun.Visit(b);
    EXPECT_EQ(gun.m_Accepted, onAxis);
    // The key measures how far the target is from the aim, so 0 is a perfect match and lower is
    // better.
    EXPECT_FLOAT_EQ(gun.m_BestKey, 0.0f);
    // The aim is read at the search: turned towards the off-axis warrior, the gun prefers it.
    aim = MatrixRotationYawPitchRoll(std::atan2(2.5f, 20.0f), 0, 0);
    // Reset forgets the last choice; without it the old best key of 0 could not be beaten by the
    // next search.
    gun.Reset();
    for (Block* b : {onAxis, offAxis}) gun.Visit(b);
    EXPECT_EQ(gun.m_Accepted, offAxis);
    // So is the rest frame: turned towards the warrior that lay beyond the limits, the gun takes
    // it, and the one ahead is now beyond them.
    rest = MatrixRotationYawPitchRoll(std::atan2(30.0f, 1.0f), 0, 0);
    gun.Reset();
    for (Block* b : {onAxis, tooWide}) gun.Visit(b);
    EXPECT_EQ(gun.m_Accepted, tooWide);
    // The query box reaches the range along the rest frame's forward axis.
    EXPECT_GE(gun.m_Query.m_SweptBox.GetMax().z, 49.9f);
    // A collider never set up chooses nothing.
    ColliderGenerateListStaticGunAutoTargetting idle;
    idle.Reset();
    idle.Visit(onAxis);
    EXPECT_EQ(idle.m_Accepted, nullptr);
}

// The event is handed to the queue when it is constructed, and the test never deletes it. The
// first call runs the blast due at 1.0, the second the one due at 3.0, by which time the object it
// was to spare is gone.
TEST_F(Colliders, QueuedBlastRunsAtItsTimeAndSparesItsObject) {
    Block* spared = Place(Box({1, -1, -1}, {2, 1, 1}));
    Block* hit = Place(Box({-2, -1, -1}, {-1, 1, 1}));
    DamageInfo damage = Template({0, 0, 0});
    new EventColliderBlast(damage, {0, 0, 0}, 1, 4, false, spared, 1.0);
    EventQueue::Instance().ProcessUntil(2.0);
    EXPECT_TRUE(spared->m_Damage.empty());
    EXPECT_EQ(hit->m_Damage.size(), 1u);
    // The spared object died before the blast: the blast runs, nothing is spared.
    auto* gone = new Block(Box({5, 5, 5}, {6, 6, 6}));
    new EventColliderBlast(damage, {0, 0, 0}, 1, 4, false, gone, 3.0);
    delete gone;
    EventQueue::Instance().ProcessUntil(4.0);
    // This object was spared only by the first blast, so the second one gives it its first damage.
    EXPECT_EQ(spared->m_Damage.size(), 1u);
    // Drops the queue so that no event or clock is carried over into the next test.
    EventQueue::DestroyInstance();
}

// ---- The damage record ----------------------------------------------------------------------

TEST(DamageInfoTest, HitRecordAndDirection) {
    // The direction points from the origin to the hit and has unit length: (3, 4, 0) / 5 gives
    // (0.6, 0.8, 0). A position that is not a number takes the same way out as a zero length, so
    // it does not spread into the direction.
    struct Row {
        Vec3 position, origin, direction;
    };
    const Row rows[] = {{{3, 4, 0}, {0, 0, 0}, {0.6f, 0.8f, 0}},
                        {{1, 1, 1}, {1, 1, 1}, {0, 1, 0}},  // origin at the hit: straight up
                        {{NAN, 0, 0}, {0, 0, 0}, {0, 1, 0}}};
    for (const Row& row : rows) {
        DamageInfo hit(row.position, {0, 0, 1}, row.origin, nullptr, 1.0f);
        EXPECT_EQ(hit.m_Dir, row.direction);
        for (float intensity : hit.m_Intensity) EXPECT_EQ(intensity, 0.0f);
        EXPECT_EQ(hit.m_fDamage, 1.0f);
    }
    DamageInfo blank;
    EXPECT_EQ(blank.m_fDamage, 0.0f);
    EXPECT_EQ(blank.m_pAggressor, nullptr);
    EXPECT_STREQ(DamageInfo::GetDamageTypeName(DAMAGETYPE_LIGHT), "DAMAGETYPE_LIGHT");
    EXPECT_STREQ(DamageInfo::GetDamageTypeName(10), "");
}

// Declaring creates the slots inside the owner's set, writing copies the fields into them and
// reading copies them back, so the slots must be declared first and the owner must outlive every
// record that uses them.
TEST_F(Colliders, DamageRecordQuickSaveFormRoundTrips) {
    auto* aggressor = new Block(Box({0, 0, 0}, {1, 1, 1}), false);
    // The aggressor needs a name, because that name is what appears in the written text.
    aggressor->SetName("Ravager");
    DamageInfo damage({1, 2, 3}, {0, 1, 0}, {4, 5, 6}, aggressor, 2.5f);
    for (int i = 0; i < DamageInfo::kIntensityCount; ++i) damage.m_Intensity[i] = float(i) + 0.5f;
    damage.m_Dir = {9, 9, 9};  // saved as it is, not recomputed
    PQVariableSet owner("Owner");
    damage.DeclareVariables(owner);
    auto* set = owner.FindAs<PQVariableSet>("DamageInfo");
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set->Find("m_Intensity_10_"), nullptr);
    EXPECT_EQ(set->Find("m_Intensity_11_"), nullptr);
    EXPECT_EQ(set->GetCount(), 17u);
    damage.WriteVariables();
    std::ostringstream text;
    owner.WriteText(text, 0);
    EXPECT_NE(text.str().find("m_Intensity_3_"), std::string::npos);
    EXPECT_NE(text.str().find("Ravager"), std::string::npos);
    DamageInfo back = damage;  // shares the slots: reading fills it back
    back = DamageInfo();
    // Assigning the blank record has also cleared the copied slots, so they are handed over again
    // one by one. The values read below can then only come from the slots.
    for (int i = 0; i < DamageInfo::kVariableCount; ++i) back.m_Variables[i] = damage.m_Variables[i];
    back.ReadVariables();
    for (int i = 0; i < DamageInfo::kIntensityCount; ++i) EXPECT_EQ(back.m_Intensity[i], float(i) + 0.5f);
    EXPECT_EQ(back.m_Pos, (Vec3{1, 2, 3}));
    EXPECT_EQ(back.m_Origin, (Vec3{4, 5, 6}));
    EXPECT_EQ(back.m_Dir, (Vec3{9, 9, 9}));
    EXPECT_EQ(back.m_fDamage, 2.5f);
    EXPECT_EQ(back.m_pAggressor, aggressor);
    delete aggressor;
    // The slots still hold what was written for the aggressor, so this second read has to find out
    // that the object no longer exists.
    back.ReadVariables();
    EXPECT_EQ(back.m_pAggressor, nullptr);  // a dead aggressor reads as none
}

}  // namespace
