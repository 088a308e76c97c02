// The baby plasma bug's footfalls in the running program: in the sample level run through the
// application's own services, the brood keeper, its network laid on the trench's floor down
// the mine shaft, senses a soldier ahead and sets off along a link of its network (every
// decision of its network may move it in this run); as it walks, its feet strike the floor where
// they are set down, each strike's ground ray finding the floor under the foot, beside the bug;
// and it arrives standing on the waypoint the link leads to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ai/AIWaypoint.h"
#include "ai/bugs/AIBugBabyPlasma.h"
#include "ai/bugs/SurfaceEffects.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "packages/tuning/TuningDataManager.h"
#include "tests/ai/AITestEntity.h"
#include "tests/app/AppHooksSupport.h"

namespace {

struct Walk : RunFindings {
    enum Stage { WAITING, SOLDIER_SENT, WALKING, DONE } stage = WAITING;
    double sentAt = 0.0;
    uint64_t strikesSeen = 0, strikesBefore = 0, keeperStrikes = 0;
    float farthest = 0.0f;  // the farthest a strike stood from the bug, across the floor
    float deepest = 0.0f;   // the farthest a strike stood from the floor's height, up or down
    AIWaypoint* setOffFrom = nullptr;
    double arrivingEnd = -1.0;  // the end of the step that arrives, once planned
    Vec3 arrivingAt{};          // where that step ends
};

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using FootfallRunTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most its stages'
// limits (1 + 30 + 60 s) and a margin: on the wall clock it played as many frames as the machine
// could.
constexpr int kFootfallMostFrames = 100 * 30;

void SetMoveChance(float percent) {
    if (TuningDataManager* tuning = TuningDataManager::Existing())
        tuning->GetUnit(TDSTYPE_GLOBALNORMAL, AIBugBabyPlasma::TUNE_MOVE_CHANCE)->SetValue(percent);
}

}  // namespace

TEST_F(FootfallRunTest, TheBroodKeepersFeetStrikeTheTrenchFloorAsItWalksALinkToItsWaypoint) {
    Walk walk;
    RunSteppedSampleLevel(kFootfallMostFrames, [&](GameSession& session, double now) {
        auto* bug = Named<AIBugBabyPlasma>("Cinderholt_BroodKeeper");
        auto finish = [&] {
            walk.stage = Walk::DONE;
            session.SetFinished(true);
        };
        switch (walk.stage) {
            case Walk::WAITING: {
                if (now < 1.0) return;
                walk.Expect(bug != nullptr, "the brood keeper waits in the shaft");
                if (!bug) return finish();
                walk.Expect(bug->GetSpecialMode() == AIBPBSM_MULTIWAYPOINT_NETWORK, "it keeps to its network");
                walk.Expect(bug->GetPrevWaypoint() != nullptr, "it stands on its network");
                walk.Expect(bug->GetMode() != AIMODE_MOVING, "it stands still until it has a target");
                SetMoveChance(100.0f);
                // The keeper's network lies beyond the end of the shaft's ground (it stops at
                // z = 100, the old workings' drop), where a foot finds nothing to strike: the
                // network and the keeper are laid along the middle of the trench's floor, the
                // shaft's ground, each waypoint where it was but moved there, and the keeper
                // starts its steps again from its first waypoint.
                const char* const network[] = {"Cinderholt_Brood_WP_1", "Cinderholt_Brood_WP_2",
                                               "Cinderholt_Brood_WP_3"};
                const Vec3 trench[] = {{70, -30, 76}, {70, -30, 86}, {70, -30, 96}};
                for (int i = 0; i < 3; ++i) {
                    auto* waypoint = Named<AIWaypoint>(network[i]);
                    walk.Expect(waypoint != nullptr, std::string(network[i]) + " is there");
                    if (!waypoint) return finish();
                    waypoint->SetPosition(trench[i]);
                }
                bug->SetPosition(trench[0]);
                bug->StartInPlay();
                // A soldier 30 units ahead of the bug, near enough to be sensed there.
                const Matrix44& m = bug->GetMatrix();
                auto* intruder = new AITestEntity(AITYPEID_HUMAN);  // the level deletes it
                AABoundingBox body;
                body.Set({-0.5f, 0.0f, -0.5f}, {0.5f, 1.8f, 0.5f});
                intruder->SetModelBox(body);
                intruder->SetPosition(bug->GetPosition() + Vec3{m.m[2][0], m.m[2][1], m.m[2][2]} * 30.0f);
                intruder->RegisterAsTarget();
                // The rest of the brood stilled: only the keeper walks.
                for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                    if (auto* other = dynamic_cast<AIBugBabyPlasma*>(object); other && other != bug)
                        other->SetActive(false);
                walk.strikesBefore = walk.strikesSeen = SurfaceEffects::GetStrikeCount();
                walk.sentAt = now;
                walk.stage = Walk::SOLDIER_SENT;
                return;
            }
            case Walk::SOLDIER_SENT:
                if (!bug) return finish();
                if (bug->GetMode() == AIMODE_MOVING) {
                    walk.Expect(bug->GetNextWaypoint() != nullptr, "it walks to a waypoint of its network");
                    walk.Expect(SurfaceEffects::GetStrikeCount() == walk.strikesBefore,
                                "no foot struck while it stood");
                    walk.setOffFrom = bug->GetPrevWaypoint();
                    walk.stage = Walk::WALKING;
                } else if (now > walk.sentAt + 30.0) {
                    walk.Expect(false, "the bug set off within 30 s");
                    finish();
                }
                return;
            case Walk::WALKING: {
                if (!bug) return finish();
                if (const uint64_t strikes = SurfaceEffects::GetStrikeCount(); strikes != walk.strikesSeen) {
                    walk.keeperStrikes += strikes - walk.strikesSeen;
                    walk.strikesSeen = strikes;
                    const SurfaceEffects::Strike& last = SurfaceEffects::GetLastStrike();
                    walk.Expect(last.owner == bug, "the keeper's foot struck");
                    walk.Expect(last.struck, "a strike's ray found the floor under the foot");
                    const Vec3 d = last.point - bug->GetPosition();
                    walk.farthest = std::max(walk.farthest, std::sqrt(d.x * d.x + d.z * d.z));
                    walk.deepest = std::max(walk.deepest, std::fabs(d.y));
                }
                // Arrived: the step that ends on the waypoint is the one planned as it arrived.
                if (bug->GetMode() != AIMODE_MOVING && walk.arrivingEnd < 0.0) {
                    walk.arrivingEnd = bug->GetKeyTime(1);
                    const Matrix44& end = bug->GetKeyMatrix(1);
                    walk.arrivingAt = {end.m[3][0], end.m[3][1], end.m[3][2]};
                }
                if (walk.arrivingEnd >= 0.0 && now > walk.arrivingEnd) {
                    const AIWaypoint* at = bug->GetPrevWaypoint();
                    walk.Expect(at != nullptr && at != walk.setOffFrom, "it arrives at another waypoint");
                    if (at) {
                        // Where the arriving step ends, not where the bug stands on the first frame
                        // after it: what it does next moves it by as much as that frame is long.
                        const float off = Vec3Length(walk.arrivingAt - at->GetPosition());
                        std::printf("[ footfall ] %llu strikes on the way; %.4f from the waypoint at the end\n",
                                    static_cast<unsigned long long>(walk.keeperStrikes), double(off));
                        walk.Expect(off < 0.01f, "it stands on the waypoint");
                    }
                    finish();
                } else if (now > walk.sentAt + 60.0) {
                    walk.Expect(false, "the walk ended within 60 s");
                    finish();
                }
                return;
            }
            case Walk::DONE:
                return;
        }
    });
    SetMoveChance(50.0f);
    ASSERT_EQ(walk.stage, Walk::DONE);
    EXPECT_TRUE(walk.problems.empty()) << ::testing::PrintToString(walk.problems);
    // A link of the network is ten units or more, a walking step six: two steps at least, each
    // setting all six feet down once.
    EXPECT_GE(walk.keeperStrikes, 12u);
    // Each strike beside the bug (its feet reach ten units out) and on the floor under it.
    EXPECT_LT(walk.farthest, 12.0f);
    EXPECT_LT(walk.deepest, 1.5f);
}
