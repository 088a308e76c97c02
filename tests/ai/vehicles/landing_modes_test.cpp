// The landing, hover and take-off modes of flying vehicles: the direct landing to rest, the
// landing through a hover (the hover periods, the sink started at once from where the craft
// is), a landing point above the craft, and the take-off back into cruise.
#include <gtest/gtest.h>

#include "ai/AIEntityGeometry.h"
#include "tests/ai/vehicles/VehicleRig.h"

namespace {

using aigeometry::Row;

class LandingModesTest : public vehicle_rig::VehicleRigTest {
protected:
    // Cruise toward a landing point on the ground at (0, 0, 60), the waypoint after it giving
    // the heading; the craft is past its first waypoint after one frame.
    AIFlyingVehicle* Approach() {
        m_Route = Route({{0, 30, -100}, {0, 30, -20}, {0, 0, 60}, {40, 0, 100}, {80, 30, 150}, {120, 30, 190}});
        AIFlyingVehicle* craft = Craft({0, 30, -150}, m_Route[0]);
        Frame(*craft);
        return craft;
    }
    // Ends the current segment now, then enters the mode as its end would.
    void EnterNow(AIFlyingVehicle& craft, eAIFlyingVehicleSpecialMode mode) {
        craft.SetNextSpecialMode(mode);
        craft.SetKey(1, Now(), craft.GetKeyMatrix(1), craft.GetKeyVelocity(1));
        craft.ApplyNextSpecialMode();
    }
    std::vector<AIWaypoint*> m_Route;
};

TEST_F(LandingModesTest, ADirectLandingEndsAtRestOnTheGroundFacingTheNextLeg) {
    Ground(0.0f);
    AIFlyingVehicle* craft = Approach();
    craft->SetNextSpecialMode(AIFVSM_OLDLANDING);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_OLDLANDING));
    EXPECT_EQ(craft->GetNextWaypoint(), m_Route[2]);
    EXPECT_EQ(craft->GetKeyTime(0), Now());
    EXPECT_EQ(craft->GetNextSpecialMode(), AIFVSM_OLDLANDED);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_OLDLANDED));
    EXPECT_FALSE(craft->IsActive());
    EXPECT_EQ(craft->GetMode(), AIMODE_STILL);
    const Matrix44& rest = craft->GetMatrix();
    EXPECT_NEAR(Row(rest, 3).y, AIFlyingVehicle::kLandingRest, 1e-4f);
    EXPECT_NEAR(Row(rest, 3).z, 60.0f, 1e-4f);
    const Vec3 heading = Vec3Normalize(Vec3{40, 0, 40});
    EXPECT_NEAR(Vec3Length(Row(rest, 2) - heading), 0.0f, 1e-4f);
    // The landing point became the previous waypoint; the take-off flies to the one after.
    EXPECT_EQ(craft->GetPrevWaypoint(), m_Route[2]);
}

TEST_F(LandingModesTest, AHoverHoldsPeriodAfterPeriodUntilTheSinkStartsAtOnceFromWhereTheCraftIs) {
    Ground(0.0f);
    m_Route = Route({{0, 30, -100}, {0, 30, -20}, {0, 20, 40}, {0, 0, 60}, {40, 0, 100}, {80, 30, 150}});
    AIFlyingVehicle* craft = Craft({0, 30, -150}, m_Route[0]);
    Frame(*craft);
    craft->SetNextSpecialMode(AIFVSM_OLDFLYTOHOVER);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_OLDFLYTOHOVER));
    EXPECT_EQ(craft->GetKeyVelocity(1), (Vec3{0, 0, 0}));
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_OLDHOVER));
    // The hover point is the previous waypoint, and stays so from period to period.
    AIWaypoint* hoverPoint = m_Route[2];
    EXPECT_EQ(craft->GetPrevWaypoint(), hoverPoint);
    for (int period = 0; period < 2; ++period) {
        EXPECT_NEAR(craft->GetKeyTime(1) - craft->GetKeyTime(0), AIFlyingVehicle::kHoverPeriod, 1e-9);
        const Vec3 drift = Row(craft->GetKeyMatrix(1), 3) - hoverPoint->GetPosition();
        EXPECT_LE(std::fabs(drift.x), 0.5f);
        EXPECT_LE(std::fabs(drift.y), 0.5f);
        EXPECT_LE(std::fabs(drift.z), 0.5f);
        const double end = craft->GetKeyTime(1);
        while (Now() <= end) Frame(*craft);
        EXPECT_EQ(craft->GetSpecialMode(), AIFVSM_OLDHOVER);
        EXPECT_EQ(craft->GetPrevWaypoint(), hoverPoint);
    }
    // Halfway through a period the sink is asked for: it starts now, from here.
    for (int i = 0; i < 30; ++i) Frame(*craft);
    const Matrix44 present = craft->GetMatrix();
    craft->SetNextSpecialMode(AIFVSM_OLDHOVERTOLAND);
    craft->ApplyNextSpecialMode();
    ASSERT_EQ(craft->GetSpecialMode(), AIFVSM_OLDHOVERTOLAND);
    EXPECT_EQ(craft->GetKeyTime(0), Now());
    EXPECT_EQ(Row(craft->GetKeyMatrix(0), 3), Row(present, 3));
    // One unit of height a second.
    EXPECT_NEAR(craft->GetKeyTime(1) - Now(), Row(present, 3).y - AIFlyingVehicle::kLandingRest, 1e-3);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_OLDLANDED));
    EXPECT_NEAR(craft->GetMatrixPosition().y, AIFlyingVehicle::kLandingRest, 1e-4f);
    EXPECT_NEAR(craft->GetMatrixPosition().z, 60.0f, 1e-4f);
}

TEST_F(LandingModesTest, ALandingPointAboveTheHoveringCraftIsReachedOnTheNextFrame) {
    // No ground: the landing frame stays level at its waypoint, raised by the rest height.
    m_Route = Route({{0, 10, 0}, {0, 10, 30}, {0, 20, 60}, {30, 20, 90}});
    AIFlyingVehicle* craft = Craft({0, 10, -50}, m_Route[0]);
    Frame(*craft);
    // Put it in a hover over its second waypoint.
    EnterNow(*craft, AIFVSM_OLDHOVER);
    ASSERT_EQ(craft->GetSpecialMode(), AIFVSM_OLDHOVER);
    Frame(*craft);
    craft->SetNextSpecialMode(AIFVSM_OLDHOVERTOLAND);
    craft->ApplyNextSpecialMode();
    EXPECT_NEAR(craft->GetKeyTime(1) - craft->GetKeyTime(0), AIFlyingVehicle::kShortestSegment, 1e-9);
    Frame(*craft);
    EXPECT_EQ(craft->GetSpecialMode(), AIFVSM_OLDLANDED);
    EXPECT_EQ(craft->GetMatrixPosition(), (Vec3{0, 20.0f + AIFlyingVehicle::kLandingRest, 60}));
}

TEST_F(LandingModesTest, ATakeOffLiftsTheLandedCraftAtOnceAndCruisesOn) {
    Ground(0.0f);
    AIFlyingVehicle* craft = Approach();
    craft->SetNextSpecialMode(AIFVSM_OLDLANDING);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_OLDLANDED));
    for (int i = 0; i < 10; ++i) Frame(*craft);
    const Vec3 rest = craft->GetMatrixPosition();
    craft->SetNextSpecialMode(AIFVSM_OLDTAKEOFF);
    craft->ApplyNextSpecialMode();
    EXPECT_TRUE(craft->IsActive());
    EXPECT_EQ(craft->GetMode(), AIMODE_MOVING);
    EXPECT_EQ(craft->GetSpecialMode(), AIFVSM_OLDTAKEOFF);
    EXPECT_EQ(craft->GetKeyTime(0), Now());
    EXPECT_EQ(craft->GetKeyVelocity(0), (Vec3{0, 0, 0}));
    // From where it stands (the activation grounds a craft standing still).
    EXPECT_EQ(Row(craft->GetKeyMatrix(0), 3), craft->GetMatrixPosition());
    EXPECT_NEAR(Vec3Length(craft->GetMatrixPosition() - rest), 0.0f, AIFlyingVehicle::kLandingRest + 1e-4f);
    // Toward the waypoint after the landing point, level, at speed.
    EXPECT_EQ(Row(craft->GetKeyMatrix(1), 3), m_Route[3]->GetPosition());
    EXPECT_NEAR(Vec3Length(craft->GetKeyVelocity(1)), craft->GetDesiredSpeed(), 1e-3f);
    EXPECT_NEAR(craft->GetKeyVelocity(1).y, 0.0f, 1e-6f);
    ASSERT_TRUE(RunUntilMode(*craft, AIFVSM_NONE));
    EXPECT_TRUE(craft->IsActive());
}

TEST_F(LandingModesTest, AMissingWaypointStopsTheCraftWhereItIs) {
    const struct {
        eAIFlyingVehicleSpecialMode mode;
    } cases[] = {{AIFVSM_OLDLANDING}, {AIFVSM_OLDTAKEOFF}, {AIFVSM_OLDFLYTOHOVER}, {AIFVSM_OLDHOVERTOLAND}};
    for (const auto& c : cases) {
        m_Route = Route({{0, 30, 0}, {0, 30, 50}});
        AIFlyingVehicle* craft = Craft({0, 30, -50}, m_Route[0]);
        Frame(*craft);
        craft->SetNextWaypoint(nullptr);
        const Vec3 at = craft->GetMatrixPosition();
        EnterNow(*craft, c.mode);
        EXPECT_FALSE(craft->IsActive()) << int(c.mode);
        EXPECT_EQ(craft->GetMatrixPosition(), at) << int(c.mode);
        delete craft;
    }
}

}  // namespace
