// Flying vehicles in cruise and in the scripted descent, loiter, hover moves and climb: the
// segment times (with the floors for speeds that give none), the waypoints passed, the modes
// chained at segment ends, the downdraft's dust ring, the engine loop and the fly-by, the views.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "particles/systems/ParticleSystemDustRing.h"
#include "tests/ai/vehicles/VehicleRig.h"

namespace {

using aigeometry::Row;
using vehicle_rig::RigPlayable;

// Most tests take a cruising craft, step it with Frame, and read its two keys: key 0 is where and
// when the current segment began, key 1 where and when it ends. Special modes asked for on the way
// are mostly held until key 1's time, so the tests run to a mode with RunUntilMode instead of
// expecting it at once.
class FlyingVehicleTest : public vehicle_rig::VehicleRigTest {
protected:
    // A craft cruising along a long zig-zag route at height 40.
    AIFlyingVehicle* Cruiser(std::vector<AIWaypoint*>& route) {
        std::vector<Vec3> points;
        // The points alternate between x 0 and x 100: (0, 40, 100), (100, 40, 200), (0, 40, 300)
        // and so on. The turns make the direction at each waypoint differ from both legs, and
        // twelve points leave room for the longer mode chains.
        for (int i = 1; i <= 12; ++i) points.push_back({i % 2 ? 0.0f : 100.0f, 40.0f, 100.0f * float(i)});
        route = Route(points);
        return Craft({0, 40, 0}, route[0]);
    }
};

TEST_F(FlyingVehicleTest, SegmentTimesFallBackWhereTheFormulaGivesNone) {
    // Ordered comparisons with NaN are false, so a guard that merely asks whether the denominator
    // is zero or less would let it through.
    const float nan = std::nanf("");
    const struct {
        const char* what;
        Vec3 d, v0, v1;
        float speed;
        double expected;
    } cases[] = {
        // Straight along D at a steady 10: 100 units in 10 s.
        {"steady", {0, 0, 100}, {0, 0, 10}, {0, 0, 10}, 10.0f, 10.0},
        // Both ends at rest and no mean speed: L / max(S, 1) for each half.
        {"at rest, no speed", {0, 0, 100}, {0, 0, 0}, {0, 0, 0}, 0.0f, 100.0},
        {"at rest, speed 4", {0, 0, 100}, {0, 0, 0}, {0, 0, 0}, 4.0f, 100.0 / (0.75 * 4.0)},
        // Flying away from the point: that half's denominator is negative.
        {"backwards start", {0, 0, 100}, {0, 0, -100}, {0, 0, 10}, 10.0f, 0.5 * (10.0 + 10.0)},
        {"not finite", {0, 0, 100}, {nan, 0, 0}, {0, 0, 10}, 10.0f, 0.5 * (10.0 + 10.0)},
        // On the waypoint already: the shortest segment.
        {"no length", {0, 0, 0}, {0, 0, 10}, {0, 0, 10}, 10.0f, AIFlyingVehicle::kShortestSegment},
    };
    for (const auto& c : cases) {
        // The time is the mean of two halves, each the length divided by 0.25 of that end's speed
        // along D plus 0.75 of the mean speed. For the backwards start the first half has -25 +
        // 7.5 = -17.5 and falls back to 100 / 10. The second half has 2.5 + 7.5 = 10, so both give
        // 10 seconds.
        EXPECT_NEAR(AIFlyingVehicle::TravelTime(c.d, c.v0, c.v1, c.speed, 0.25f, 0.75f), c.expected, 1e-4) << c.what;
    }
}

TEST_F(FlyingVehicleTest, AFirstWaypointWithoutAFollowerStopsTheCraftWherePlaced) {
    const std::vector<AIWaypoint*> route = Route({{0, 40, 100}});
    AIFlyingVehicle* craft = Craft({5, 40, 0}, route[0]);
    Frame(*craft);
    EXPECT_FALSE(craft->IsActive());
    // The craft stays at its own x of 5 and isn't moved to the waypoint it failed to fly past.
    EXPECT_EQ(craft->GetMatrixPosition(), (Vec3{5, 40, 0}));
    // The waypoint it was given counts as reached.
    EXPECT_EQ(craft->GetPrevWaypoint(), route[0]);
}

TEST_F(FlyingVehicleTest, ACraftPlacedStillIsGroundedAndWaitsForAScript) {
    Ground(0.0f);
    const std::vector<AIWaypoint*> route = Route({{0, 40, 100}, {0, 40, 200}});
    AIFlyingVehicle* craft = Craft({0, 3, 0}, route[0], AIMODE_STILL);
    // Checked before any frame: it is the placing that sets the craft down from height 3 to the
    // ground at 0.
    EXPECT_NEAR(craft->GetMatrixPosition().y, 0.0f, 1e-3f);
    Frame(*craft);
    EXPECT_FALSE(craft->IsActive());
    // The waypoint is still ahead, not used up, so a script that starts the craft later can send
    // it there.
    EXPECT_EQ(craft->GetNextWaypoint(), route[0]);
}

TEST_F(FlyingVehicleTest, CruiseFliesEachSegmentToItsWaypointAlongTheBisectorAtTheSlowSpeed) {
    std::vector<AIWaypoint*> route;
    AIFlyingVehicle* craft = Cruiser(route);
    // This frame does two things: it passes the first waypoint and sets up the segment from the
    // craft's placed position to the second.
    Frame(*craft);
    // The first waypoint was passed at once; the craft heads for the second.
    EXPECT_EQ(craft->GetNextWaypoint(), route[1]);
    EXPECT_FLOAT_EQ(craft->GetDesiredSpeed(), 50.0f);
    const Vec3 target = Row(craft->GetKeyMatrix(1), 3);
    EXPECT_EQ(target, route[1]->GetPosition());
    // From where the craft was placed to the second waypoint, then on to the third.
    const Vec3 bisector = Vec3Normalize(Vec3Normalize(Vec3{100, 0, 200}) + Vec3Normalize(Vec3{-100, 0, 100}));
    // The two leg directions are (0.447, 0, 0.894) and (-0.707, 0, 0.707). Their sum, brought to
    // length 1, is (-0.160, 0, 0.987), so at speed 50 the craft should pass the waypoint at about
    // (-8.0, 0, 49.4).
    EXPECT_NEAR(Vec3Length(craft->GetKeyVelocity(1) - bisector * 50.0f), 0.0f, 1e-3f);
    // Kept in a variable because the frame that passes this time replaces the keys with those of
    // the next segment.
    const double end = craft->GetKeyTime(1);
    while (Now() <= end) Frame(*craft);
    // Past the end the next segment began at the waypoint reached.
    EXPECT_EQ(craft->GetPrevWaypoint(), route[1]);
    // The new segment begins at the waypoint itself and not where the last frame happened to leave
    // the craft, so errors don't add up along the route.
    EXPECT_EQ(Row(craft->GetKeyMatrix(0), 3), route[1]->GetPosition());
    EXPECT_EQ(craft->GetSpecialMode(), AIFVSM_NONE);
    EXPECT_TRUE(craft->IsActive());
}

TEST_F(FlyingVehicleTest, DescendWaitsForTheSegmentEndThenSlowsForTwiceAsLongToRest) {
    std::vector<AIWaypoint*> route, twinRoute;
    AIFlyingVehicle* craft = Cruiser(route);
    // The twin flies the same route but is never told to descend. Its next segment gives the
    // cruise time that the slow-down is measured against.
    AIFlyingVehicle* twin = Cruiser(twinRoute);
    Frame(*craft);
    // Process and not Frame: Frame moves the shared clock as well, and a second one would put the
    // twin a step later than the craft.
    twin->Process();
    craft->Descend();
    const double end = craft->GetKeyTime(1);
    EXPECT_EQ(craft->GetSpecialMode(), AIFVSM_NONE);
    while (Now() <= end) {
        Frame(*craft);
        twin->Process();
        // On the last pass the clock is beyond the segment end and the mode has already changed,
        // so that pass must not be checked.
        if (Now() <= end) {
            EXPECT_EQ(craft->GetSpecialMode(), AIFVSM_NONE);
        }
    }
    ASSERT_EQ(craft->GetSpecialMode(), AIFVSM_DECEL);
    const double cruise = twin->GetKeyTime(1) - twin->GetKeyTime(0);
    // By now both craft have started the same leg. If the twin needs 3 seconds for it, the slowing
    // craft gets 6.
    EXPECT_NEAR(craft->GetKeyTime(1) - craft->GetKeyTime(0), 2.0 * cruise, 1e-6);
    EXPECT_EQ(craft->GetKeyVelocity(1), (Vec3{0, 0, 0}));
    // Nose up by 22.5 degrees at the end of the slow-down.
    const Vec3 nose = Row(craft->GetKeyMatrix(1), 2);
    // The forward row's rise over its level length is the tangent of the pitch, and the tangent of
    // 22.5 degrees is 0.414.
    EXPECT_NEAR(nose.y / std::hypot(nose.x, nose.z), 0.414f, 1e-3f);
    EXPECT_EQ(craft->GetNextSpecialMode(), AIFVSM_DESCEND);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_DESCEND));
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_LOITER));
}

TEST_F(FlyingVehicleTest, ALoiterWithoutAHoverAnimationRepeatsEverySecondWithoutPassingWaypoints) {
    std::vector<AIWaypoint*> route;
    AIFlyingVehicle* craft = Cruiser(route);
    Frame(*craft);
    craft->Descend();
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_LOITER));
    AIWaypoint* next = craft->GetNextWaypoint();
    // Key 0 of the loiter is the point to hold. Measuring from it over several periods would show
    // a slow drift as well as a jump.
    const Vec3 held = Row(craft->GetKeyMatrix(0), 3);
    for (int period = 0; period < 3; ++period) {
        // With no animation to give a length, a period lasts one second.
        EXPECT_NEAR(craft->GetKeyTime(1) - craft->GetKeyTime(0), 1.0, 1e-9);
        const double end = craft->GetKeyTime(1);
        while (Now() <= end) Frame(*craft);
        EXPECT_EQ(craft->GetSpecialMode(), AIFVSM_LOITER);
        // A loiter that moved on a waypoint each period would use up the route while hanging
        // still, and the later climb would have nowhere to go.
        EXPECT_EQ(craft->GetNextWaypoint(), next);
        EXPECT_NEAR(Vec3Length(craft->GetMatrixPosition() - held), 0.0f, 1e-3f);
    }
}

TEST_F(FlyingVehicleTest, HoverMovesAreTakenOnlyWhileDescendingOrLoitering) {
    // The modes without a steady hover are refused, the slow-down included, although a descent
    // follows it. A move already under way accepts another one.
    const struct {
        eAIFlyingVehicleSpecialMode mode;
        bool taken;
    } cases[] = {
        {AIFVSM_NONE, false},    {AIFVSM_ASCEND, false}, {AIFVSM_ACCEL, false},     {AIFVSM_DECEL, false},
        {AIFVSM_DESCEND, true},  {AIFVSM_LOITER, true},  {AIFVSM_LOITERMOVE, true}, {AIFVSM_OLDHOVER, false},
    };
    std::vector<AIWaypoint*> route;
    AIFlyingVehicle* craft = Cruiser(route);
    Frame(*craft);
    craft->Descend();
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_DECEL));
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_DESCEND));
    // Only the rule matters here: the craft is put in each mode in turn.
    for (const auto& c : cases) {
        // Enter the mode by asking for it and ending the segment at once.
        if (craft->GetSpecialMode() != c.mode) {
            craft->SetNextSpecialMode(c.mode);
            // Both keys are moved into the past with their matrices and velocities kept, so the
            // segment counts as over and the pending mode can begin at once.
            craft->SetKey(1, Now() - 1.0, craft->GetKeyMatrix(1), craft->GetKeyVelocity(1));
            craft->SetKey(0, Now() - 2.0, craft->GetKeyMatrix(0), craft->GetKeyVelocity(0));
            craft->ApplyNextSpecialMode();
        }
        ASSERT_EQ(craft->GetSpecialMode(), c.mode);
        // Read before the request, since a refusal must leave the pending mode as it was and not
        // clear it.
        const eAIFlyingVehicleSpecialMode pending = craft->GetNextSpecialMode();
        craft->HoverMoveToWaypoint();
        EXPECT_EQ(craft->GetNextSpecialMode(), c.taken ? AIFVSM_LOITERMOVE : pending) << int(c.mode);
        // Whatever the mode did to the active state, the next case starts from an active craft.
        craft->SetActive(true);
    }
}

TEST_F(FlyingVehicleTest, AHoverMoveGoesOnToTheNextWaypointThenLoiters) {
    std::vector<AIWaypoint*> route;
    AIFlyingVehicle* craft = Cruiser(route);
    Frame(*craft);
    craft->Descend();
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_LOITER));
    // Taken before the move, because the craft passes this waypoint on arrival and then has
    // another one ahead.
    AIWaypoint* next = craft->GetNextWaypoint();
    craft->HoverMoveToWaypoint();
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_LOITERMOVE));
    const double span = craft->GetKeyTime(1) - craft->GetKeyTime(0);
    const float distance = Vec3Length(next->GetPosition() - Row(craft->GetKeyMatrix(0), 3));
    // The time grows with the root of the distance: 40 units take 20 seconds and 160 units take
    // 40.
    EXPECT_NEAR(span, std::sqrt(10.0 * distance), 1e-3);
    // Level, facing the following waypoint.
    const Vec3 nose = Row(craft->GetKeyMatrix(1), 2);
    EXPECT_NEAR(nose.y, 0.0f, 1e-6f);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_LOITER));
    // The move ends by marking its waypoint as passed, so a further hover move would go on to the
    // one after.
    EXPECT_EQ(craft->GetPrevWaypoint(), next);
}

TEST_F(FlyingVehicleTest, AscendClimbsThenAcceleratesBackIntoCruise) {
    std::vector<AIWaypoint*> route;
    AIFlyingVehicle* craft = Cruiser(route);
    Frame(*craft);
    craft->Descend();
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_LOITER));
    craft->Ascend();
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_ASCEND));
    const Vec3 nose = Row(craft->GetKeyMatrix(1), 2);
    // The mirror of the slow-down: the nose ends 22.5 degrees down, so the slope has the same size
    // and the other sign.
    EXPECT_NEAR(nose.y / std::hypot(nose.x, nose.z), -0.414f, 1e-3f);
    EXPECT_EQ(craft->GetNextSpecialMode(), AIFVSM_ACCEL);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_ACCEL));
    // The acceleration ends at full cruising speed, so the cruise segment that follows takes over
    // without a jump in speed.
    EXPECT_NEAR(Vec3Length(craft->GetKeyVelocity(1)), craft->GetDesiredSpeed(), 1e-3f);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_NONE));
    EXPECT_TRUE(craft->IsActive());
}

TEST_F(FlyingVehicleTest, DirectionsWithoutLengthKeepThePreviousForward) {
    // In these routes a direction is built from a vector of length zero, and dividing by that
    // length would put NaN into the key. In the reversal, (0, 0, 1) and (0, 0, -1) add up to
    // nothing.
    const struct {
        const char* what;
        std::vector<Vec3> points;
    } cases[] = {
        // The craft starts on its second waypoint.
        {"key on its waypoint", {{0, 40, 0}, {0, 40, 0}, {50, 40, 0}}},
        // The route turns straight back: the legs cancel.
        {"reversal", {{0, 40, 0}, {0, 40, 100}, {0, 40, 0}}},
        // Coincident waypoints.
        {"coincident", {{0, 40, 0}, {0, 40, 100}, {0, 40, 100}}},
    };
    for (const auto& c : cases) {
        const std::vector<AIWaypoint*> route = Route(c.points);
        AIFlyingVehicle* craft = Craft({0, 40, 0}, route[0]);
        Frame(*craft);
        const Matrix44& key = craft->GetKeyMatrix(1);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(key.m[r][k])) << c.what;
        // Finite isn't enough: a forward row of zeros would pass the loop above, yet it gives the
        // craft no heading.
        EXPECT_NEAR(Vec3Length(Row(key, 2)), 1.0f, 1e-4f) << c.what;
        EXPECT_GE(craft->GetKeyTime(1) - craft->GetKeyTime(0), AIFlyingVehicle::kShortestSegment) << c.what;
        // Flown on as well, because a bad key can reach the craft's own matrix frames later, when
        // the position is worked out between the keys.
        for (int i = 0; i < 40; ++i) Frame(*craft);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(craft->GetMatrix().m[r][k])) << c.what;
        delete craft;
    }
}

TEST_F(FlyingVehicleTest, TheDowndraftRaisesTheRingByHowNearTheGroundIs) {
    Ground(0.0f);
    // The ray is 10 long: strength 1 at the craft, 0 at the ray's end.
    const struct {
        float height;
        bool ring;
        float strength;
    } cases[] = {{2.5f, true, 0.75f}, {7.5f, true, 0.25f}, {12.0f, false, 0.0f}};
    // The strength falls evenly along the ray: at height 2.5 it is 1 - 2.5 / 10 = 0.75, and at 7.5
    // it is 0.25. At 12 the ray ends above the ground and there is no ring.
    for (const auto& c : cases) {
        const std::vector<AIWaypoint*> route =
            Route({{0, c.height, 20}, {0, c.height, 40}, {0, c.height, 60}, {0, c.height, 80}, {0, c.height, 100}});
        AIFlyingVehicle* craft = Craft({0, c.height, 0}, route[0]);
        Frame(*craft);
        craft->Descend();
        // Loitering, level and upright.
        ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_LOITER));
        // One more frame after the mode is reached, so the ring is read from a frame spent wholly
        // in the loiter.
        Frame(*craft);
        ParticleSystemDustRing* ring = craft->GetDustRing();
        ASSERT_NE(ring, nullptr);
        // The ring object exists at each height here. A missing resource is how it shows that it
        // has nothing to raise.
        EXPECT_EQ(ring->GetResource() != nullptr, c.ring) << c.height;
        if (c.ring) {
            EXPECT_NEAR(ring->GetSize(), c.strength, 0.02f) << c.height;
            // The ring lies where the ray meets the ground, not at the craft.
            EXPECT_NEAR(ring->GetCentre().y, 0.0f, 1e-3f);
        }
        delete craft;
    }
}

TEST_F(FlyingVehicleTest, TheEngineLoopComesWithTheFirstFrameNotTheFirstActivation) {
    auto* set = Sounds<ResourceObjectSFXDropshipGrunt>("Rig_Sounds");
    std::vector<AIWaypoint*> route;
    AIFlyingVehicle* craft = Cruiser(route);
    // Placing the craft already set it going, yet there is no engine sound until a frame is
    // processed. That leaves time to hand over the sounds after placing.
    EXPECT_EQ(craft->GetEngineSound(), nullptr);
    craft->SetEffectResource(set);
    // A null set is ignored and doesn't take the sounds away again.
    craft->SetEffectResource(nullptr);
    EXPECT_EQ(craft->GetEffectResource(), set);
    Frame(*craft);
    auto* engine = static_cast<RigPlayable*>(craft->GetEngineSound());
    ASSERT_NE(engine, nullptr);
    // Cruise starts it and keeps it going without restarting it.
    EXPECT_EQ(engine->plays, 1);
    Frame(*craft);
    // The cruise asks for the loop on each frame, so a count of 1 shows that a sound already
    // playing is left alone.
    EXPECT_EQ(engine->plays, 1);
}

TEST_F(FlyingVehicleTest, TheHoverLoopSoundsOnlyWhileTheCraftHoldsAHover) {
    enum Exit { CLIMB, SWITCHED_OFF };
    // A loiter can end by a change of mode or by switching the craft off. The two take different
    // paths, and the loop must stop on both.
    for (const Exit exit : {CLIMB, SWITCHED_OFF}) {
        SCOPED_TRACE(exit == CLIMB ? "climbing out" : "switched off");
        auto* set = Sounds<ResourceObjectSFXDropshipGrunt>(exit == CLIMB ? "Rig_Hover_A" : "Rig_Hover_B");
        std::vector<AIWaypoint*> route;
        AIFlyingVehicle* craft = Cruiser(route);
        craft->SetEffectResource(set);
        Frame(*craft);
        auto* hover = static_cast<RigPlayable*>(craft->GetHoverSound());
        ASSERT_NE(hover, nullptr);
        EXPECT_EQ(hover->plays, 0) << "silent in cruise";
        craft->Descend();
        ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_LOITER));
        Frame(*craft);
        EXPECT_TRUE(hover->IsPlaying());
        // Held, not restarted, frame after frame of the loiter.
        for (int i = 0; i < 40; ++i) Frame(*craft);
        // This many frames would expose a loop started afresh per frame, which would be heard as a
        // stutter.
        EXPECT_EQ(hover->plays, 1);
        EXPECT_TRUE(hover->IsPlaying());
        if (exit == CLIMB) {
            craft->Ascend();
            ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_ASCEND));
            Frame(*craft);
        } else {
            // No frame follows here, so the switch itself has to silence the loop. An inactive
            // craft can't be counted on to do it later.
            craft->SetActive(false);
        }
        EXPECT_FALSE(hover->IsPlaying()) << "the loop stops as the hover ends";
    }
}

TEST_F(FlyingVehicleTest, TheFlyByPlaysOnceAsTheCraftPassesTheListenerAndNeverBehindIt) {
    // A kind whose fly-by sound is the set's.
    class Passer : public AIFlyingVehicle {
    public:
        ResourceSound* sound = nullptr;
        // The base class asks for its fly-by sound through this virtual, so a kind with its own
        // sound needs no more than this override.
        ResourceSound* GetFlyBySound() const override { return sound; }
    };
    // The first listener stands 10 to the side of the path and is passed during the run. The
    // second is behind from the start. The third is so far off that the craft doesn't come near it
    // within the frames flown.
    const struct {
        const char* what;
        Vec3 listener;
        int plays;
    } cases[] = {
        {"ahead, beside the path", {10, 40, 60}, 1},
        {"behind", {0, 40, -40}, 0},
        {"far ahead", {0, 40, 5000}, 0},
    };
    for (const auto& c : cases) {
        m_Listener.SetPosition(c.listener);
        const std::vector<AIWaypoint*> route = Route({{0, 40, 1}, {0, 40, 400}, {0, 40, 800}, {0, 40, 1200}});
        auto* craft = new Passer;
        // Given before the craft is placed, as the sound's instance is expected to exist straight
        // afterwards, before the first frame.
        craft->sound = Sound(std::string("Rig_FlyBy_") + c.what);
        Place(*craft, {0, 40, 0}, route[0], AIMODE_MOVING);
        auto* flyBy = static_cast<RigPlayable*>(craft->GetFlyBySoundInstance());
        ASSERT_NE(flyBy, nullptr) << c.what;
        // Long enough to pass the near listener and fly well beyond, so a sound repeated after the
        // pass would raise the count.
        for (int i = 0; i < 150; ++i) Frame(*craft);
        EXPECT_EQ(flyBy->plays, c.plays) << c.what;
        delete craft;
    }
}

TEST_F(FlyingVehicleTest, TheViewsSitAheadOfTheCraftOrChaseItFromBehindAndAbove) {
    const std::vector<AIWaypoint*> route = Route({{0, 40, 100}});
    AIFlyingVehicle* craft = Craft({0, 40, 0}, route[0], AIMODE_STILL);
    // Set after the placing and without any rotation, so the craft's axes are the world's and the
    // view offsets can be read directly: 2.5 up and 3.5 ahead for the eye, 12 up and 12 back for
    // the chase.
    craft->SetMatrix(MatrixTranslation(0, 40, 0));
    const Matrix44 eye = craft->GetViewMatrix(false);
    EXPECT_EQ(Row(eye, 3), (Vec3{0, 42.5f, 3.5f}));
    const Matrix44 chase = craft->GetViewMatrix(true);
    EXPECT_EQ(Row(chase, 3), (Vec3{0, 52, -12}));
    // Looking down 30 degrees.
    EXPECT_NEAR(Row(chase, 2).y, -0.5f, 1e-6f);
    // The forward row for 30 degrees down is (0, -sin 30, cos 30), that is (0, -0.5, 0.866).
    EXPECT_NEAR(Row(chase, 2).z, 0.866f, 1e-6f);
}

TEST_F(FlyingVehicleTest, AQuickLoadContinuesTheSegmentAndRefusesModesOutOfRange) {
    std::vector<AIWaypoint*> route;
    AIFlyingVehicle* craft = Cruiser(route);
    Frame(*craft);
    craft->Descend();
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_DECEL));
    const double end = craft->GetKeyTime(1);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    craft->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // The craft flies on into another mode after the save, so the load has a mode, a pending mode
    // and key times to bring back.
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_LOITER));
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    craft->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(craft->GetSpecialMode(), AIFVSM_DECEL);
    EXPECT_EQ(craft->GetNextSpecialMode(), AIFVSM_DESCEND);
    EXPECT_NEAR(craft->GetKeyTime(1), end, 1e-3);

    // A saved mode no table names is refused; the craft keeps its own.
    PQVariableSet* group = craft->GetVariableSet()->FindAs<PQVariableSet>(AIFlyingVehicle::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    // The saved group is unlocked so that its text can be altered by hand for the refusal below.
    group->SetLocked(0);
    ASSERT_NE(group->Find("m_FVSpecialMode"), nullptr);
    group->Find("m_FVSpecialMode")->FromString("AIFVSM_SIDEWAYS", true);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    craft->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // The craft is still in the mode from the first load. A name that matches no mode must not
    // turn into some default value.
    EXPECT_EQ(craft->GetSpecialMode(), AIFVSM_DECEL);
}

}  // namespace
