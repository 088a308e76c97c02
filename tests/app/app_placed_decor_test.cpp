// Cinderholt's placed decor in a level run through the application's own services: the shaft's
// hanging dust, the ash round the player (which keeps up with it), the sparks of the smithy's
// vents, and the fireflies looping round the ridge's waypoints.
#include <gtest/gtest.h>

#include <string>

#include "game/GameSession.h"
#include "particles/systems/ParticleSystemCloud.h"
#include "particles/systems/ParticleSystemFountain.h"
#include "particles/systems/ParticleSystemWPFollow.h"
#include "platform/math/Math.h"
#include "player/AIPlayer.h"
#include "tests/app/AppHooksSupport.h"

namespace {

using PlacedDecorTest = AppSampleLevelTest;

}  // namespace

// The callback runs once a frame and splits the run by game time: before 0.5 s it notes where the
// swarm is, until 3 s it holds the player at a new spot, then it checks everything once and ends
// the level.
TEST_F(PlacedDecorTest, TheShaftsDustThePlayersAshTheVentsSparksAndTheFirefliesArePlacedAndMove) {
    RunFindings decor;
    bool done = false;
    Vec3 swarmStart{0, 0, 0};
    RunSteppedSampleLevel(30 * 30, [&](GameSession& session, double now) {
        if (done) return;
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        auto* motes = Named<ParticleSystemCloud>("Cinderholt_MineMotes");
        auto* ash = Named<ParticleSystemAtmosphere>("Cinderholt_PlayerAsh");
        auto* east = Named<ParticleSystemFountain>("Cinderholt_BellowsSparks_East");
        auto* west = Named<ParticleSystemFountain>("Cinderholt_BellowsSparks_West");
        auto* swarm = Named<ParticleSystemWPFollow>("Cinderholt_FireflySwarm");
        if (now < 0.5) {
            // Overwritten every frame, so it ends as the last position seen before 0.5 s.
            if (swarm) swarmStart = swarm->GetPosition();
            return;
        }
        if (now < 3.0) {
            // Moves the player away so that the ash has to follow; set again each frame so that
            // nothing else shifts the player meanwhile.
            if (player) player->SetPosition({10.0f, 0.0f, 30.0f});
            return;
        }
        // Set before the checks, so the early return for missing decor still ends the run.
        done = true;
        session.SetFinished(true);
        decor.Expect(player && motes && ash && east && west && swarm, "all the decor is placed");
        // Expect records a problem but does not stop, so this return keeps the null pointers from
        // being used below.
        if (!(player && motes && ash && east && west && swarm)) return;
        decor.Expect(motes->GetParticles().size() == 120, "the shaft holds its 120 motes");
        decor.Expect(ash->GetSourceEntity() == player, "the ash follows the player");
        decor.Expect(Vec3Length(ash->GetPosition() - player->GetPosition()) < 1e-3f, "and is centred on it");
        decor.Expect(ash->GetParticles().size() == 24, "with its 24 motes");
        decor.Expect(east->GetParticles().size() == 30 && west->GetParticles().size() == 30, "each vent throws 30 sparks");
        decor.Expect(east->GetRenderType().m_DestBlend == BLEND_ONE, "drawn additively");
        decor.Expect(swarm->GetParticles().size() == 40, "the swarm has its 40 fireflies");
        decor.Expect(swarm->GetCurrentWaypoint() != nullptr, "heading for a waypoint");
        decor.Expect(Vec3Length(swarm->GetPosition() - swarmStart) > 1.0f, "and on its way");
    });
    // If the clock never reached 3 s within the 900 frames, no check would have run and the
    // problem list would be empty; this catches that.
    EXPECT_TRUE(done);
    EXPECT_TRUE(decor.problems.empty()) << ::testing::PrintToString(decor.problems);
}
