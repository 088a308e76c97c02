// The flying bugs: the base's speeds, hover, zone and path legs, damage by hit zone and death in
// one call; the hopper's zone search, its aim and attack runs; the firefly's sprays, firing
// window and death.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ai/AIGroup.h"
#include "ai/AIMarkerBox.h"
#include "ai/AIWaypoint.h"
#include "ai/bugs/AIBugHopper.h"
#include "ai/bugs/AIBugHopperFirefly.h"
#include "ai/bugs/AIMissileFirefly.h"
#include "models/ModelAttachedParticles.h"
#include "models/ModelHooks.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "particles/systems/ParticleSystemWarriorBulletHit.h"
#include "tests/ai/bugs/GroundBugRig.h"

namespace bug_rig {
namespace {

using Flyer = AIBugFlyerBase;

// The flames a burning body gets.
class FlyerFlame : public GameObject, public ModelAttachedParticles {
    PQ_DECLARE_CLASS(FlyerFlame)
public:
    // The setters drop what they are given and the getters return constants. A test can learn only
    // that a flame was made, not how it was tuned.
    void SetRateFactor(float) override {}
    float GetRateFactor() const override { return 1.0f; }
    void SetLifeTime(float) override {}
    float GetLifeTime() const override { return 100.0f; }
    void SetModel(ModelDetailDynamic*) override {}
    ModelDetailDynamic* GetModel() const override { return nullptr; }
    void SetProcessing(bool) override {}
    AABoundingBox GetParticleWorldBox() const override { return {}; }
    Abstract* AsAbstract() override { return this; }
};

class FlyerTest : public GroundBugTest {
protected:
    void SetUp() override {
        GroundBugTest::SetUp();
        ModelHooks hooks;
        // Whatever the argument, the result is a new FlyerFlame, so a bug whose GetFlames() is not
        // null has asked for particles through this hook.
        hooks.createAttachedParticles = [](int) -> ModelAttachedParticles* { return new FlyerFlame; };
        SetModelHooks(hooks);
    }
    void TearDown() override {
        // The hooks are global to the models, so they go back to empty before another fixture
        // runs.
        SetModelHooks({});
        GroundBugTest::TearDown();
    }
    // The hopper's model: its part rows on components 1 to 9 (the head 2 and 3), component 10 a
    // wing no row names; each set with one clip (two for the hover and the strike).
    void HopperModels() {
        MakeModel(AIBugHopper::kModelName,
                  Components(10, {{1, "Object24_Child"},
                                  {2, "Object01_Child"},
                                  {3, "Object02_Child"},
                                  {4, "Object03_Child_Bone23"},
                                  {5, "Object03_Child_Bone24"},
                                  {6, "Object03_Child_Bone25"},
                                  {7, "Object03_Child_Bone26"},
                                  {8, "Object03_Child_Bone27"},
                                  {9, "Object03_Child_Bone28"}}));
        // The dead model is a separate one with two components and no named parts.
        MakeModel(AIBugHopper::kDeadModelName, Components(2, {}));
        for (int anim = 0; anim < Flyer::ANIM_TABLE_SIZE; ++anim) {
            const std::string role = AIBugHopper::GetAnimName(anim);
            // Entries without a name have no animation set to make, so the table may have gaps.
            if (role.empty()) continue;
            // The dead pose belongs to the dead model. Every other role goes on the live one.
            const std::string& model = anim == Flyer::ANIM_DEAD_POSE ? AIBugHopper::kDeadModelName
                                                                      : AIBugHopper::kModelName;
            // Two clips let the hover test see the bug change variant at each leg. With a single
            // clip there would be nothing to switch to.
            if (anim == Flyer::ANIM_STATIC_IDLE || anim == Flyer::ANIM_STRIKE)
                Variants(model, role, {1.0f, 1.5f});
            else
                Variants(model, role, {1.0f});
        }
    }
    // The spray clip's length is a parameter so that a test can pass 0 and see a firefly whose
    // spray animation lasts no time.
    void FireflyModels(float sprayLength = 1.0f) {
        MakeModel(AIBugHopperFirefly::kModelName, Components(10, {{1, "Body_A_Child"}, {2, "Head_A_Child"}, {3, "BJaw_A_Child"}}));
        MakeModel(AIBugHopperFirefly::kDeadModelName, Components(2, {}));
        for (int anim = 0; anim < AIBugHopperFirefly::ANIM_FIRE_COUNT; ++anim) {
            const std::string role = AIBugHopperFirefly::GetAnimName(anim);
            // Unlike the hopper's setup, the dead pose is left out, so the firefly's dead model
            // gets no animation here.
            if (role.empty() || anim == Flyer::ANIM_DEAD_POSE) continue;
            Variants(AIBugHopperFirefly::kModelName, role,
                     {anim == AIBugHopperFirefly::ANIM_FIRE_SPRAY ? sprayLength : 1.0f});
        }
    }
    // Position and mode are in place before the collidables are built and the bug is made active.
    // StartInPlay is left to the caller, since several tests must first set a target, waypoints or
    // a phase that it acts on. The caller also deletes the bug.
    template <class Bug>
    Bug* Place(const Vec3& at, eAIMode mode = AIMODE_STILL) {
        auto* bug = new Bug;
        bug->SetPosition(at);
        bug->SetMode(mode);
        bug->BuildCollidables();
        bug->SetActive(true);
        return bug;
    }
    // The zone has to exist before the bug's StartInPlay, which is when the tests expect the bug
    // to have found it. The caller deletes it after the bug.
    static AIMarkerBox* Zone(const Vec3& lo, const Vec3& hi) {
        auto* zone = new AIMarkerBox;
        zone->SetType(AIBMT_BUGFLYERZONE);
        zone->GetWorldBox().Set(lo, hi);
        return zone;
    }
    static AIWaypoint* Waypoint(const Vec3& at) {
        auto* w = new AIWaypoint;
        w->SetPosition(at);
        return w;
    }
    template <class Bug>
    void RunLeg(Bug& bug) {
        // Read once before the loop, because Process starts the next leg when this one ends and
        // then moves key 1 further on.
        const double end = bug.GetKeyTime(1);
        // The comparison includes the end, so the last frame runs past it and Process sees the leg
        // as finished. The cap of 4000 frames stops a leg that would never end.
        for (int i = 0; i < 4000 && m_Clock.GetGameTime() <= end; ++i) {
            Frame();
            bug.Process();
        }
    }
    // The bug is held to the target: its searches give that one.
    static void HoldTo(AIEntity& bug, AIEntity* target) {
        bug.SetForcedTarget(true);
        bug.SetTarget(target, true);
    }
    // Only the one intensity is set, and type is used directly as its index, so it must be a valid
    // damage type. The source may be null for a hit from nobody.
    static DamageInfo Hit(int type, float intensity, AIEntity* by = nullptr) {
        DamageInfo info({0, 0, 0}, {0, 1, 0}, {0, 0, -1}, by, 1.0f);
        info.m_Intensity[type] = intensity;
        info.m_Dir = {0, 0, 1};
        return info;
    }
};

// One bug goes through all the rows in order, so the rows depend on each other. Speed 3 sets 50,
// which 0 and 6 must leave alone, and the closing -1 must leave the 80 set by 5.
TEST_F(FlyerTest, FlightSpeedsOneToFiveAreTheTuningsAndAnyOtherKeepsTheSpeed) {
    HopperModels();
    auto* bug = Place<AIBugHopper>({0, 10, 0});
    const struct {
        int32_t speed;
        float expected;
    } cases[] = {{3, 50.0f}, {0, 50.0f}, {6, 50.0f}, {1, 25.0f}, {2, 40.0f}, {4, 65.0f}, {5, 80.0f}, {-1, 80.0f}};
    for (const auto& c : cases) {
        bug->SetFlightSpeed(c.speed);
        EXPECT_FLOAT_EQ(bug->GetFlightSpeed(), c.expected) << c.speed;
    }
    delete bug;
}

TEST_F(FlyerTest, AStillFlyerSitsOnTheGroundHoversWithOtherVariantsAndRelaysAnAttackToItsGroup) {
    HopperModels();
    Floor();
    auto* bug = Place<AIBugHopper>({0, 0.5f, 0});
    auto* mate = Place<AIBugHopper>({5, 0.5f, 0});
    // Place made the mate active. Switching it off means that only the relayed attack can wake it
    // again.
    mate->SetActive(false);
    AIGroup* group = Group({bug, mate});
    bug->StartInPlay();
    // Placed at 0.5 over the floor, the bug is brought down to 0 by StartInPlay itself, before any
    // frame has run.
    EXPECT_NEAR(bug->GetPosition().y, 0.0f, 1e-3f);
    std::set<AIAnimation*> seen;
    AIAnimation* last = bug->GetAnim();
    // Each RunLeg goes just past one leg's end, where the next animation is chosen. With two
    // variants and no repeats, six legs must alternate between them.
    for (int leg = 0; leg < 6; ++leg) {
        RunLeg(*bug);
        EXPECT_NE(bug->GetAnim(), last) << leg;  // two variants: never the same twice
        last = bug->GetAnim();
        seen.insert(last);
    }
    EXPECT_EQ(seen.size(), 2u);
    // Six quiet legs have not touched the mate, so the change below comes from the alert.
    EXPECT_FALSE(mate->IsActive());
    bug->SetAlertState(AIALERT_ATTACK);
    // Setting the alert is not enough by itself; the bug must be processed to pass it on to the
    // group.
    RunLeg(*bug);
    EXPECT_TRUE(mate->IsActive());
    EXPECT_EQ(group->GetDesiredAlert(), AIALERT_ATTACK);
    EXPECT_EQ(group->GetDesiredMode(), AIMODE_FIGHTING);
    delete bug;
    delete mate;
    delete group;
}

TEST_F(FlyerTest, AZoneLegCirclesAroundTheCentreDipsAQuarterAndANarrowZoneIsKept) {
    HopperModels();
    AIMarkerBox* zone = Zone({-50, 10, -50}, {50, 30, 50});
    auto* bug = Place<AIBugHopper>({20, 20, 0}, AIMODE_MOVING);
    bug->StartInPlay();
    ASSERT_EQ(bug->GetFlyerZone(), zone);
    // The zone is 20 high, from 10 to 30, and a quarter of that is 5, taken downwards.
    EXPECT_NEAR(bug->GetMidpointOffset().y, -5.0f, 1e-4f);
    // Row 2 of a key's matrix is its forward direction. It must be level at the leg's end even
    // though the leg dips in the middle.
    const Vec3 forward{bug->GetKeyMatrix(1).m[2][0], bug->GetKeyMatrix(1).m[2][1], bug->GetKeyMatrix(1).m[2][2]};
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    // Repeated because the point can differ from call to call. The bounds are the zone less 5 at
    // each side, so 50 - 5 = 45, and in height from the centre at 20 up to 30 - 1 = 29.
    for (int i = 0; i < 20; ++i) {
        const Vec3 p = bug->ComputeSteerTarget();
        EXPECT_TRUE(p.x >= -45 && p.x <= 45 && p.z >= -45 && p.z <= 45 && p.y >= 20 && p.y <= 29) << i;
    }
    // A zone 2 wide inverts the range: its points fall outside it, and the zone stays the bug's.
    zone->GetWorldBox().Set({-1, 10, -50}, {1, 30, 50});
    bool outside = false;
    // With the margin of 5, x would run from -1 + 5 = 4 to 1 - 5 = -4. Some points may still land
    // within the zone by chance, so one outside among twenty is enough.
    for (int i = 0; i < 20; ++i) outside = outside || std::fabs(bug->ComputeSteerTarget().x) > 1.0f;
    EXPECT_TRUE(outside);
    // The bug was placed at x = 20, well outside the narrowed box, and a new search must still not
    // drop the zone.
    bug->FindFlyerZone();
    EXPECT_EQ(bug->GetFlyerZone(), zone);
    delete bug;
    delete zone;
}

// These rules are static functions of their arguments, so they need no models, clock or world.
TEST(FlyerRules, AZoneLegAimedAtTheCentreKeepsItsHeadingAndAWaypointLegAwayFromItsPointLastsTheMeanSpeed) {
    const Vec3 forward{0, 0, 1};
    // The bug is straight above the centre, so the level offset between them is zero and gives no
    // direction to circle in. Normalizing it would divide by zero, hence the check for NaN.
    const Vec3 kept = Flyer::ZoneTangent({0, 40, 0}, {0, 20, 0}, forward);
    EXPECT_FALSE(std::isnan(kept.x));
    EXPECT_EQ(kept.z, 1.0f);
    // From 10 to the side of the centre a circle can be flown along +z or -z. The current heading
    // of -z decides.
    const Vec3 side = Flyer::ZoneTangent({10, 20, 0}, {0, 20, 0}, {0, 0, -1});
    EXPECT_NEAR(side.z, -1.0f, 1e-6f);
    // D . b not above 0: the distance over the mean of the two speeds.
    EXPECT_NEAR(Flyer::WaypointLegTime({0, 0, 30}, {0, 0, -5}, {0, 0, 10}, 10.0f, 20.0f), 2.0, 1e-6);
    // Here both directions point along the leg and both speeds are 10, so 20 / 10 gives 2 s. The
    // case above reaches the same 2 s as 30 over the mean of 10 and 20, which is 15.
    EXPECT_NEAR(Flyer::WaypointLegTime({0, 0, 20}, {0, 0, 10}, {0, 0, 10}, 10.0f, 10.0f), 2.0, 1e-6);
    // The blast test further down hits a hopper with the same 16 and counts these three bursts in
    // the world.
    EXPECT_EQ(Flyer::BlastBursts(16.0f), 3);
    EXPECT_EQ(Flyer::BlastBursts(7.9f), 1);
}

// A bullet of 30 costs 3 on the head, a divisor of 10, and 2 on the body, a divisor of 15.
// Component 10 has no row in the table and takes the head's divisor, as does part -1.
TEST_F(FlyerTest, BulletsDivideByTheHitZoneAndAHitWithNoPartCountsAsTheHead) {
    HopperModels();
    auto* bug = Place<AIBugHopper>({0, 10, 0});
    ASSERT_TRUE(Flyer::IsHitZoneTableFilled());
    const struct {
        const char* what;
        int32_t part;
        float loss;
    } cases[] = {
        {"head", 2, 3.0f}, {"jaw", 3, 3.0f}, {"body", 5, 2.0f}, {"wing", 10, 3.0f}, {"no part", -1, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled for each row, so every loss is measured from 100 and not from what the previous
        // hit left.
        bug->SetHealth(100.0f);
        // The part is read from the bug's collision info, not from the damage, so it has to be set
        // before ApplyDamage.
        bug->GetCollisionInfo().SetHitPart(c.part);
        DamageInfo hit = Hit(DAMAGETYPE_PIERCESOFT, 30.0f);
        bug->ApplyDamage(hit);
        EXPECT_NEAR(bug->GetHealth(), 100.0f - c.loss, 1e-4f);
    }
    // Heat never lowers health.
    bug->SetHealth(100.0f);
    DamageInfo heat = Hit(DAMAGETYPE_HEAT, 50.0f);
    bug->ApplyDamage(heat);
    EXPECT_EQ(bug->GetHealth(), 100.0f);
    // Heat of 50 does not set the hopper alight either; in these tests its flames come from a kill
    // with fire.
    EXPECT_EQ(bug->GetFlames(), nullptr);
    delete bug;
}

TEST_F(FlyerTest, ABlastShowsItsBurstsAndAKillDiesWithinTheCallIntoARagDollCountedOnce) {
    HopperModels();
    auto* bug = Place<AIBugHopper>({0, 10, 0});
    bug->StartInPlay();
    bug->SetHealth(100.0f);
    // The count covers every live effect of the class, so the checks below compare against this
    // starting value.
    const size_t before = ParticleSystemWarriorBulletHit::GetLiveCount();
    DamageInfo blast = Hit(DAMAGETYPE_BLAST, 16.0f);
    bug->ApplyDamage(blast);
    EXPECT_EQ(ParticleSystemWarriorBulletHit::GetLiveCount(), before + 3);

    Target near;
    Listed(near, {0, 9, 1});
    const uint64_t kills = AIBugHopper::GetKillCount();
    // The first argument kills with fire. No frame runs between this call and the checks, so mode,
    // ragdoll, bursts and counts must all be settled before it returns.
    bug->Kill(true, false, 0.0f);
    EXPECT_EQ(bug->GetMode(), AIMODE_DEAD);
    EXPECT_FALSE(bug->IsActive());
    EXPECT_NE(bug->GetRagDoll(), nullptr);
    // Death adds 16 bursts of its own. The three from the blast are still live, because no time
    // has passed.
    EXPECT_EQ(ParticleSystemWarriorBulletHit::GetLiveCount(), before + 3 + 16);
    EXPECT_EQ(AIBugHopper::GetKillCount(), kills + 1);
    // The kill is counted in two places, the class's own counter and the rig's record for this
    // bug, and each must go up by one.
    EXPECT_EQ(Kills()[bug], 1);
    EXPECT_NE(bug->GetFlames(), nullptr);  // a hopper killed with fire burns
    // The death blast reached the soldier beside it, at the hopper's blast force.
    ASSERT_FALSE(near.hits.empty());
    EXPECT_GT(near.hits.back().m_Intensity[DAMAGETYPE_BLAST], 0.0f);
    // Kill has to check for a bug that is already dead, or the counter would rise a second time.
    bug->Kill(false, false, 0.0f);  // a dead bug dies no more
    EXPECT_EQ(AIBugHopper::GetKillCount(), kills + 1);
    EXPECT_FLOAT_EQ(bug->GetAttackForceBlast(), 100.0f);
    delete bug;
}

TEST_F(FlyerTest, AFireflyKilledWithFireDoesNotBurnButDyingTriggersItsExplosionAndStopsItsSpray) {
    FireflyModels();
    auto* bug = Place<AIBugHopperFirefly>({0, 10, 0}, AIMODE_MOVING);
    bug->StartInPlay();
    ASSERT_NE(bug->GetSpray(), nullptr);
    // The end is put far in the future, so the end time of 0 read below can only have been set by
    // the death.
    bug->GetSpray()->SetSprayTimes(1.0, 1e9);
    bug->Kill(true, false, 0.0f);
    EXPECT_EQ(bug->GetMode(), AIMODE_DEAD);
    // Ending the spray leaves the particle system itself in place, so it can still be asked for
    // its end time.
    EXPECT_EQ(bug->GetSpray()->GetEndTime(), 0.0);
    EXPECT_FALSE(bug->IsPlayingSprayAudio());
    EXPECT_FLOAT_EQ(bug->GetAttackForceInnerRadius(), 2.0f);
    EXPECT_FLOAT_EQ(bug->GetAttackForceOuterRadius(), 10.0f);
    delete bug;
}

TEST(FlyerRules, TheAimFollowsAtSixASecondAndAStrikeFitsOnlyStrictlyInsideHalfItsLength) {
    // Six a second for 0.5 s is a step of 3 towards a target 10 away.
    const Vec3 moved = AIBugHopper::FollowAim({0, 0, 0}, {10, 0, 0}, 0.5);
    EXPECT_NEAR(moved.x, 3.0f, 1e-5f);
    // The same step of 3 is longer than the gap of 1, so the aim lands exactly on the target and
    // does not overshoot.
    EXPECT_EQ(AIBugHopper::FollowAim({0, 0, 0}, {1, 0, 0}, 0.5).x, 1.0f);
    const struct {
        float flight, length, fit;
    } cases[] = {{0.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 0.0f}, {0.5f, 2.0f, 0.25f}, {0.25f, 2.0f, 0.1875f}, {0.5f, 0.0f, 0.0f}};
    // A length of 2 has a half of 1, and the fit follows flight * (1 - flight): 0.5 gives 0.25 and
    // 0.25 gives 0.1875. A flight of 0 or of exactly 1 is on the edge and scores 0, and a strike
    // of no length also scores 0.
    for (const auto& c : cases) EXPECT_NEAR(AIBugHopper::StrikeFit(c.flight, c.length), c.fit, 1e-6f);
}

TEST_F(FlyerTest, AHopperIgnoresATargetOutsideItsZoneAndFliesOverOneInside) {
    HopperModels();
    AIMarkerBox* zone = Zone({-50, 10, -50}, {50, 30, 50});
    auto* bug = Place<AIBugHopper>({20, 20, 0}, AIMODE_FIGHTING);
    bug->StartInPlay();
    Target outside;
    Listed(outside, {200, 0, 0});
    HoldTo(*bug, &outside);
    // The returned point is not needed. The call is made because it also decides whether this leg
    // flies over the target.
    bug->ComputeSteerTarget();
    EXPECT_FALSE(bug->IsFlyOverTarget());
    Target inside;
    Listed(inside, {0, 15, 10});
    // The same bug takes the second target, so the choice is shown to be made anew with each steer
    // target.
    HoldTo(*bug, &inside);
    const Vec3 q = bug->ComputeSteerTarget();
    EXPECT_TRUE(bug->IsFlyOverTarget());
    EXPECT_TRUE(bug->IsStrikeReady());
    // Flying over a target must still leave the hopper within the zone's sides.
    EXPECT_TRUE(q.x > -50 && q.x < 50 && q.z > -50 && q.z < 50);
    delete bug;
    delete zone;
}

TEST_F(FlyerTest, AnAttackRunWithoutAPreviousWaypointOrPastThreeQuartersGoesBackToThePath) {
    HopperModels();
    // The leg from v to w is 100 long, so a bug at z = 80 has covered 0.8 of it, past the limit of
    // 0.75. The one at z = 10 is well short of that and turns back only because it has no previous
    // waypoint to measure from.
    AIWaypoint* v = Waypoint({0, 20, 0});
    AIWaypoint* w = Waypoint({0, 20, 100});
    AIWaypoint* after = Waypoint({0, 20, 200});
    v->SetNextWaypoint(w);
    // w needs a waypoint after it, so the bug has a path to go back to.
    w->SetNextWaypoint(after);
    const struct {
        const char* what;
        Vec3 at;
        bool previous;
        int phase;
    } cases[] = {
        {"no previous waypoint", {0, 20, 10}, false, AIBugHopper::PHASE_APPROACH},
        {"past three quarters", {0, 20, 80}, true, AIBugHopper::PHASE_APPROACH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* bug = Place<AIBugHopper>(c.at, AIMODE_FIGHTING);
        // StartInPlay decides whether the run goes on, so the waypoints and the phase must be set
        // before it.
        bug->SetNextWaypoint(w);
        if (c.previous) bug->SetPrevWaypoint(v);
        bug->SetFightPhase(AIBugHopper::PHASE_APPROACH);
        bug->StartInPlay();
        // Back on the path: phase 0 again and moving.
        EXPECT_EQ(bug->GetFightPhase(), c.phase);
        // The bug was placed fighting, so a mode of moving shows that the attack run was given up.
        EXPECT_EQ(bug->GetMode(), AIMODE_MOVING);
        delete bug;
    }
}

TEST_F(FlyerTest, AStrikeAlongTheBodyHitsItsTargetWithAHardPierceOfFifteen) {
    HopperModels();
    // The body's line runs from 1 before to 1 after the bug, into the target's box.
    auto* bug = Place<AIBugHopper>({0, 1, -1.5f}, AIMODE_FIGHTING);
    Target victim;
    Listed(victim, {0, 0, 0});
    HoldTo(*bug, &victim);
    // The pose is passed in, and the line is laid along it: at z = -1.5 it spans -2.5 to -0.5, one
    // unit above the target's origin.
    EXPECT_TRUE(bug->StrikeTest(bug->GetMatrix()));
    // A strike lands once per target, even though the whole line is tested against its box.
    ASSERT_EQ(victim.hits.size(), 1u);
    EXPECT_FLOAT_EQ(victim.hits[0].m_Intensity[DAMAGETYPE_PIERCEHARD], 15.0f);
    delete bug;
}

// The aim bends the fly-over leg into the target's own body (it is what the hopper strikes),
// but not through another body standing before it.
TEST_F(FlyerTest, TheAimBendsTheLegIntoItsTargetsBodyButNotThroughAnotherBeforeIt) {
    HopperModels();
    AIMarkerBox* zone = Zone({-50, 0, -50}, {50, 30, 50});
    const struct {
        const char* what;
        bool wall;
        bool reaches;
    } cases[] = {{"open sky", false, true}, {"a body before the target", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Target victim;
        Listed(victim, {0, 0, 0});
        Target wall;
        // The other body stands at x = 2.5, between the bug coming from x = 20 and the target at
        // 0.
        if (c.wall) Listed(wall, {2.5f, -1.0f, 0});
        auto* bug = Place<AIBugHopper>({20, 6, 0}, AIMODE_FIGHTING);
        // The target is held before StartInPlay, so the very first leg is already planned to fly
        // over it.
        HoldTo(*bug, &victim);
        bug->StartInPlay();
        ASSERT_TRUE(bug->IsFlyOverTarget());
        const Vec3 aim = victim.GetTargetPoint(0.0f);
        // The aim starts 6 above the target point. At the six a second of FollowAim it needs about
        // one second to close in, unless something holds it back.
        bug->SetCachedTargetPosition(aim + Vec3{0, 6, 0});
        // How near the aim comes while the bug still flies towards the other body's side.
        float nearest = 1e9f;
        // Stops once the bug is down to x = 4, before it passes the other body, since from the far
        // side the way to the target would be open. The 120 frames bound the loop if it never gets
        // there.
        for (int i = 0; i < 120 && bug->GetPosition().x > 4.0f; ++i) {
            Frame();
            bug->FightThink();
            nearest = std::min(nearest, Vec3Length(bug->GetCachedTargetPosition() - aim));
        }
        // From a start of 6 away, coming within 0.5 counts as reaching the body. The distance is
        // printed on failure.
        EXPECT_EQ(nearest < 0.5f, c.reaches) << nearest;
        // The bug still holds the victim as its target, so it goes before the locals do at the end
        // of the pass.
        delete bug;
    }
    delete zone;
}

TEST(FireflyRules, PathSpraysCoverTheLegAndTheFiringWindowLiesAheadAndBelow) {
    const struct {
        double leg;
        float length;
        int sprays;
    } sprays[] = {{2.0, 1.0f, 2}, {2.01, 1.0f, 3}, {0.5, 1.0f, 1}, {2.0, 0.0f, 0}};
    // The count is the leg over the spray's length, rounded up: 2.0 needs two sprays of 1.0, while
    // 2.01 needs a third. A length of 0 gives none instead of dividing by it.
    for (const auto& c : sprays) EXPECT_EQ(AIBugHopperFirefly::PathSprayCount(c.leg, c.length), c.sprays) << c.leg;
    // The tangents take radians: 1.03 is about 59 degrees and 1.07 about 61, either side of the 60
    // allowed below, while 0.76 and 0.81 lie either side of the 45 allowed to each side. Anything
    // above level is refused, even 1 in 10.
    const struct {
        const char* what;
        Vec3 local;
        bool fires;
    } window[] = {
        {"dead ahead", {0, 0, 10}, true},
        {"above", {0, 1, 10}, false},
        {"59 degrees below", {0, -10 * std::tan(1.03f), 10}, true},
        {"61 degrees below", {0, -10 * std::tan(1.07f), 10}, false},
        {"46 degrees aside", {10 * std::tan(0.81f), 0, 10}, false},
        {"44 degrees aside", {-10 * std::tan(0.76f), 0, 10}, true},
    };
    for (const auto& c : window) EXPECT_EQ(AIBugHopperFirefly::InFiringWindow(c.local), c.fires) << c.what;
}

TEST_F(FlyerTest, AFireflySprayOfNoLengthSpraysNothingAndLeavingTheFightStopsItsSound) {
    FireflyModels(0.0f);
    AIMarkerBox* zone = Zone({-50, 10, -50}, {50, 30, 50});
    auto* bug = Place<AIBugHopperFirefly>({20, 20, 0}, AIMODE_FIGHTING);
    Target victim;
    Listed(victim, {0, 15, 0});
    // Held before StartInPlay, so the firefly enters the fight with a victim in its zone and only
    // the clip's length keeps it from spraying.
    HoldTo(*bug, &victim);
    bug->StartInPlay();
    ASSERT_NE(bug->GetSpray(), nullptr);
    // The particle system is still made; it just never gets a time in which to spray.
    EXPECT_FALSE(bug->GetSpray()->IsSpraying());
    EXPECT_FALSE(bug->IsPlayingSprayAudio());
    bug->SetMode(AIMODE_MOVING);
    // One processed frame lets the bug act on its new mode before the sound is checked.
    Frame();
    bug->Process();
    EXPECT_FALSE(bug->IsPlayingSprayAudio());
    delete bug;
    delete zone;
}

TEST_F(FlyerTest, AQuickSaveBringsBackTheLegTheZoneAndTheHoppersRun) {
    HopperModels();
    AIMarkerBox* zone = Zone({-50, 10, -50}, {50, 30, 50});
    auto* bug = Place<AIBugHopper>({20, 20, 0}, AIMODE_MOVING);
    bug->StartInPlay();
    // The phase and the cached position are set to values unlike those written after the save, so
    // what is read back can only have come from the save.
    bug->SetFightPhase(AIBugHopper::PHASE_STRIKE);
    bug->SetCachedTargetPosition({1, 2, 3});
    const double key1 = bug->GetKeyTime(1);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // The registry is in the write phase only around WriteVariables, and goes back to running so
    // that the bug can fly on afterwards.
    registry.SetPhase(PHASE_QUICKSAVE_WRITE);
    bug->WriteVariables();
    registry.SetPhase(PHASE_RUNNING);
    bug->SetFightPhase(AIBugHopper::PHASE_APPROACH);
    bug->SetCachedTargetPosition({0, 0, 0});
    bug->SetFlyerZone(nullptr);
    // Flying past the leg's end moves key 1 to a later time. Without this the key would match even
    // if it had not been restored.
    RunLeg(*bug);
    registry.SetPhase(PHASE_QUICKSAVE_READ);
    bug->ReadVariables();
    registry.SetPhase(PHASE_RUNNING);
    EXPECT_EQ(bug->GetFightPhase(), AIBugHopper::PHASE_STRIKE);
    EXPECT_EQ(bug->GetCachedTargetPosition().z, 3.0f);
    // The zone was alive all along, so the saved reference must lead back to the same object and
    // not just to an equal box.
    EXPECT_EQ(bug->GetFlyerZone(), zone);
    EXPECT_NEAR(bug->GetKeyTime(1), key1, 1e-3);
    delete bug;
    delete zone;
}

}  // namespace
}  // namespace bug_rig
