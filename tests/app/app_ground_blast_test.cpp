// The hive mound's placed charge in the running sample level: switched on, it goes off where it
// lies and throws up the ground there, a blast cloud as wide as its damage radius, which deletes
// itself half a second a unit of radius later.
#include <gtest/gtest.h>

#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "particles/systems/ParticleSystemBlastCloud.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "platform/math/Math.h"
#include "tests/app/AppHooksSupport.h"

namespace {

struct Charge : RunFindings {
    enum Stage { WAITING, FIRED, DONE } stage = WAITING;
    uint64_t startsBefore = 0;
    uint64_t starts = 0;
    double firedAt = 0.0;
};

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using GroundBlastTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most its stages'
// limits (1 + 2 s) and a margin: on the wall clock it played as many frames as the machine
// could.
constexpr int kGroundBlastMostFrames = 10 * 30;

}  // namespace

TEST_F(GroundBlastTest, TheHiveMoundChargeThrowsUpABlastCloudWhereItLies) {
    Charge charge;
    RunSteppedSampleLevel(kGroundBlastMostFrames, [&](GameSession& session, double now) {
        switch (charge.stage) {
            case Charge::WAITING: {
                if (now < 1.0) return;
                auto* explosion = Named<ParticleSystemExplosion>("Cinderholt_HiveMoundCharge");
                charge.Expect(explosion != nullptr, "the level has the hive mound's charge");
                if (!explosion) {
                    charge.stage = Charge::DONE;
                    session.SetFinished(true);
                    return;
                }
                charge.startsBefore = ParticleSystemBlastCloud::GetStartCount();
                explosion->SetActive(true);
                charge.firedAt = now;
                charge.stage = Charge::FIRED;
                return;
            }
            case Charge::FIRED:
                charge.starts = ParticleSystemBlastCloud::GetStartCount() - charge.startsBefore;
                if (now > charge.firedAt + 2.0) {
                    charge.stage = Charge::DONE;
                    session.SetFinished(true);
                }
                return;
            case Charge::DONE:
                return;
        }
    });
    ASSERT_EQ(charge.stage, Charge::DONE);
    EXPECT_TRUE(charge.problems.empty()) << ::testing::PrintToString(charge.problems);
    EXPECT_EQ(charge.starts, 1u) << "one blast cloud for the charge";
}
