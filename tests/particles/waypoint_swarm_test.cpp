// The swarm that follows waypoints: the box's step toward its waypoint and on to the next, the
// end of a chain with and without looping, a waypoint that goes away, the particles made and
// kept by a re-read, and their bounce off the box's walls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/AIWaypoint.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameObjectList.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemWPFollow.h"

namespace {

// Fixture for the swarm. There is no clock, as each Step is handed its own time. Waypoints and
// swarms made with new are left to DestroyAll, apart from the one a test deletes on purpose.
class WaypointSwarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
    }
    void TearDown() override {
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
    }

    // A chain is built from its end backwards, since each waypoint needs its successor first. A
    // null successor marks the end.
    static AIWaypoint* Waypoint(const Vec3& at, AIWaypoint* next = nullptr) {
        auto* waypoint = new AIWaypoint;
        waypoint->SetPosition(at);
        waypoint->SetNextWaypoint(next);
        return waypoint;
    }
    // The variables must be declared before Set can find one by name. Setting the count also
    // re-reads them, so the swarm comes back with its particles already made.
    static ParticleSystemWPFollow* Swarm(int count) {
        auto* swarm = new ParticleSystemWPFollow;
        swarm->GetVariableSet();
        swarm->DeclareVariables();
        Set(swarm, "Particles", std::to_string(count));
        return swarm;
    }
    // Changes one variable by text and has the swarm read it back, as a script would. A dot names
    // a member of a nested set: ParticleSize.Size is Size within ParticleSize. One level of
    // nesting is handled.
    static void Set(ParticleSystemWPFollow* swarm, const std::string& path, const std::string& text) {
        PQVariableSet* set = swarm->GetVariableSet();
        const size_t dot = path.find('.');
        PQVariable* variable = dot == std::string::npos
                                       ? set->Find(path)
                                       : set->FindAs<PQVariableSet>(path.substr(0, dot))->Find(path.substr(dot + 1));
        // Leaves only this helper on failure; the calling test goes on.
        ASSERT_NE(variable, nullptr) << path;
        variable->FromString(text, true);
        swarm->ReadVariables();
    }

    GameObjectList m_Objects;
};

TEST_F(WaypointSwarmTest, TheBoxStepsTowardItsWaypointAndPassesItOntoTheNext) {
    AIWaypoint* second = Waypoint({0.0f, 0.0f, 5.0f});
    AIWaypoint* first = Waypoint({1.0f, 0.0f, 0.0f}, second);
    ParticleSystemWPFollow* swarm = Swarm(0);
    swarm->SetStartWaypoint(first);
    swarm->Step(0.1f);
    EXPECT_NEAR(swarm->GetPosition().x, 0.1f, 1e-6f);
    // A step of 0.1 from 0.95 ends at 1.05: the box is not stopped at the waypoint, and the same
    // step already switches it to the next one.
    swarm->SetPosition({0.95f, 0.0f, 0.0f});
    swarm->Step(0.1f);
    EXPECT_NEAR(swarm->GetPosition().x, 1.05f, 1e-6f) << "0.05 past";
    EXPECT_EQ(swarm->GetCurrentWaypoint(), second);
}

// Without looping the end stays the target, so the box swings 1.05, 0.95, 1.05 around it. With
// looping the start becomes the target and it keeps going: 1.05, 0.95, 0.85.
TEST_F(WaypointSwarmTest, TheEndOfTheChainLoopsOrRocksAcrossTheLastWaypoint) {
    struct Case {
        bool looping;
        bool headsForStart;  // after passing the end
        float secondX;       // two steps after passing it
    } cases[] = {{false, false, 1.05f}, {true, true, 0.85f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.looping);
        AIWaypoint* end = Waypoint({1.0f, 0.0f, 0.0f});
        AIWaypoint* start = Waypoint({0.0f, 0.0f, 0.0f}, end);
        ParticleSystemWPFollow* swarm = Swarm(0);
        swarm->m_Looping = c.looping;
        swarm->SetStartWaypoint(start);
        swarm->SetPosition({0.0f, 0.0f, 0.0f});
        swarm->Step(0.1f);  // on the start: heads for the end
        ASSERT_EQ(swarm->GetCurrentWaypoint(), end);
        swarm->SetPosition({0.95f, 0.0f, 0.0f});
        swarm->Step(0.1f);
        EXPECT_NEAR(swarm->GetPosition().x, 1.05f, 1e-5f);
        EXPECT_EQ(swarm->GetCurrentWaypoint(), c.headsForStart ? start : end);
        // Both cases move back to 0.95 here, since either target lies at a smaller x. Only the
        // following step tells them apart.
        swarm->Step(0.1f);
        EXPECT_NEAR(swarm->GetPosition().x, 0.95f, 1e-5f);
        swarm->Step(0.1f);
        EXPECT_NEAR(swarm->GetPosition().x, c.secondX, 1e-5f);
    }
}

TEST_F(WaypointSwarmTest, WithoutALivingWaypointTheBoxStaysAndOnItItMovesOn) {
    AIWaypoint* next = Waypoint({0.0f, 0.0f, 3.0f});
    AIWaypoint* here = Waypoint({2.0f, 0.0f, 0.0f}, next);
    ParticleSystemWPFollow* swarm = Swarm(3);
    swarm->Step(0.1f);  // no waypoint at all
    EXPECT_EQ(swarm->GetPosition().x, 0.0f);
    swarm->SetStartWaypoint(here);
    swarm->SetPosition({2.0f, 0.0f, 0.0f});
    swarm->Step(0.1f);  // sitting on it: on to the next, no step
    EXPECT_EQ(swarm->GetPosition().x, 2.0f);
    EXPECT_EQ(swarm->GetCurrentWaypoint(), next);
    // The swarm is heading for this waypoint when it is deleted. Its reference must turn null
    // instead of dangling, and the box then stays where it is.
    delete next;
    swarm->Step(0.1f);
    EXPECT_EQ(swarm->GetCurrentWaypoint(), nullptr);
    EXPECT_EQ(swarm->GetPosition().x, 2.0f);
}

TEST_F(WaypointSwarmTest, ParticlesAreMadeInTheBoxAndOnlyAChangedLookRebuildsThem) {
    ParticleSystemWPFollow* swarm = Swarm(0);
    // With no variance each width is exactly the given size, which allows the exact comparison
    // below. The count is set last, so the ten particles are made with these values.
    Set(swarm, "ParticleSize.Variance", "0");
    Set(swarm, "ParticleSize.Size", "0.5");
    Set(swarm, "Emissive", "4286611584");
    Set(swarm, "Particles", "10");
    ASSERT_EQ(swarm->GetParticles().size(), 10u);
    for (const ParticleMoving& p : swarm->GetParticles()) {
        EXPECT_EQ(p.m_Width, 0.5f);
        EXPECT_EQ(p.m_Colour, 4286611584u);
        EXPECT_LE(std::fabs(p.m_Position.x), 1.0f);
    }
    // Moves the particles from where they were made, so that rebuilding them would show as a
    // changed position.
    swarm->Step(0.1f);
    const float x = swarm->GetParticles()[0].m_Position.x;
    swarm->ReadVariables();
    EXPECT_EQ(swarm->GetParticles()[0].m_Position.x, x) << "the same values keep them";
    Set(swarm, "MoveSpeed", "3");
    EXPECT_EQ(swarm->GetParticles()[0].m_Position.x, x) << "the speed is not the look";
    Set(swarm, "Emissive", "4278190335");
    EXPECT_EQ(swarm->GetParticles()[0].m_Colour, 4278190335u);
    Set(swarm, "Particles", "99999");
    EXPECT_EQ(swarm->GetParticles().size(), size_t(ParticleSystemWPFollow::kMaxParticles));
}

TEST_F(WaypointSwarmTest, AParticleOutsideTheBoxTurnsBackOnlyOnThoseAxes) {
    ParticleSystemWPFollow* swarm = Swarm(1);
    ParticleMoving& p = swarm->GetParticles()[0];
    // The position is outside the walls at 1 and -1 on x and z and inside on y, and the velocity
    // points outwards on both outside axes. Only those two components may change sign.
    p.m_Position = {1.5f, 0.0f, -1.25f};
    p.m_Velocity = {0.5f, 0.25f, -0.5f};
    // Without drift nothing but the bounce and the rare random turn can alter the velocity, so
    // exact values can be compared.
    swarm->m_DriftSpeed = 0.0f;
    // The random turn is rare; when the first draw gives it, its velocity is no test of the bounce.
    ReseedParticleRandom();
    // Makes the draw that Step will make first, to learn whether the turn happens: a unit value
    // above 0.995 gives more than 0.99. The generator is seeded again afterwards so that Step
    // meets the same draw.
    const bool turns = (ParticleRandomUnit() - 0.5f) * 2.0f > 0.99f;
    ReseedParticleRandom();
    swarm->Step(0.1f);
    if (!turns) {
        EXPECT_EQ(p.m_Velocity.x, -0.5f);
        EXPECT_EQ(p.m_Velocity.y, 0.25f);
        EXPECT_EQ(p.m_Velocity.z, 0.5f);
    }
}

}  // namespace
