// The sample level's player and the missile launcher the level leaves at the depot, in the
// running program: handed the launcher, the player raises its aiming stance, fires, and turns
// the view; the guided missile bends towards the new line of aim, never faster than its turn
// rate, with its engine sounding, until it explodes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/ControllerAction.h"
#include "app/GameController.h"
#include "audio/AudioPlayable.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIMissileMissile.h"
#include "player/weapons/AIWeaponMissile.h"
#include "tests/app/AppHooksSupport.h"

namespace {

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
class AppMissileLauncherTest : public AppRecordedLevelTest {};

constexpr double kGiveUpAfter = 30.0;  // seconds of play
// The run plays a thirtieth of a second a frame on its own stopwatch: the opening's hand-over of
// the view, the give-up time after it and a margin.
constexpr int kMissileLauncherMostFrames = int((30.0 + kGiveUpAfter + 30.0) * 30.0);
// How far the view turns right, in radians of heading: held until the eye has turned that far,
// whatever the frames' length (a slow build takes fewer, longer frames).
constexpr float kTurnBy = 0.15f;
constexpr float kMissileLauncherLookUp = -0.15f;      // radians (positive pitch looks down)


float Heading(const Vec3& v) {
    return std::atan2(v.x, v.z);
}

Vec3 Forward(const Matrix44& m) {
    return {m.m[2][0], m.m[2][1], m.m[2][2]};
}

}  // namespace

TEST_F(AppMissileLauncherTest, TheGuidedMissileBendsTowardsTheTurnedViewWithinItsTurnRate) {
    enum Stage { WAITING_FOR_VIEW, TAKING_UP, RAISING, FIRING, FLYING, TURNING, GONE };
    struct {
        Stage stage = WAITING_FOR_VIEW;
        double viewedAt = -1.0;
        bool secondTrigger = false, firstTrigger = false, lookRight = false;
        bool raisingSeen = false, engineHeard = false, exploded = false;
        const void* missile = nullptr;
        Vec3 lastForward{0, 0, 0};
        float mostChange = 0.0f, mostAllowed = 0.0f;
        // Headings (about the vertical) of the missile and of the line of aim when the view
        // starts to turn, and at the last guided frame.
        float missileFrom = 0.0f, missileTo = 0.0f, aimFrom = 0.0f, aimTo = 0.0f;
        int guidedFrames = 0;
        RunFindings findings;
    } run;
    App().CreatePlayers();
    App().CreateGameWindow();
    RunSteppedSampleLevel(kMissileLauncherMostFrames, [&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player) return;
        if (run.viewedAt >= 0.0 && now - run.viewedAt > kGiveUpAfter) session.SetFinished(true);
        auto* launcher = Named<AIWeaponMissile>("Cinderholt_DepotMissiles");
        switch (run.stage) {
        case WAITING_FOR_VIEW: {
            if (session.GetMasterViewportOwner() != player) return;
            run.viewedAt = now;
            ControllerManager::Instance().Clear();
            auto* controller = new GameController;
            ControllerManager::Instance().Register(controller);
            controller->AddBinding(ACTION_FIRESECONDARY, new HeldBinding(ACTION_FIRESECONDARY, controller, run.secondTrigger));
            controller->AddBinding(ACTION_FIREPRIMARY, new HeldBinding(ACTION_FIREPRIMARY, controller, run.firstTrigger));
            controller->AddBinding(ACTION_LOOKRIGHT, new HeldBinding(ACTION_LOOKRIGHT, controller, run.lookRight));
            // The level's depot launcher, handed over and taken up.
            run.findings.Expect(launcher != nullptr, "the depot holds its missile launcher");
            if (!launcher) {
                session.SetFinished(true);
                return;
            }
            player->AddWeapon(launcher);
            player->SwitchToWeapon(launcher);
            run.stage = TAKING_UP;
            return;
        }
        case TAKING_UP:
            if (player->GetActiveWeapon() != launcher || launcher->GetMode() != AIWEAPMODE_INHAND) return;
            // Out of the drop pod, the eye a little above the horizon, so that the missile
            // climbs away over the square.
            if (player->m_pDropPod.Get()) return;
            player->m_ViewPitch = kMissileLauncherLookUp;
            run.secondTrigger = true;
            run.stage = RAISING;
            return;
        case RAISING:
            player->m_ViewPitch = kMissileLauncherLookUp;
            // Held until the stance starts up, so that a frame of the player reads it.
            if (launcher->GetMode() == AIWEAPMODE_MODE12) {
                run.raisingSeen = true;
                run.secondTrigger = false;
            }
            if (launcher->GetMode() == AIWEAPMODE_INHAND2) {
                run.firstTrigger = true;
                run.stage = FIRING;
            }
            return;
        case FIRING:
            player->m_ViewPitch = kMissileLauncherLookUp;
            if (AIMissileMissile* missile = launcher->GetCurrentMissile()) {
                run.firstTrigger = false;
                run.missile = missile;
                run.stage = FLYING;
            }
            return;
        case FLYING:
        case TURNING: {
            auto* missile = ObjectRegistry::Instance().FindLiveAs<AIMissileMissile>(run.missile);
            if (!missile || missile->HasExploded()) {
                run.exploded = missile != nullptr || run.guidedFrames > 0;
                run.lookRight = false;
                run.stage = GONE;
                session.SetFinished(true);
                return;
            }
            if (const AudioPlayable* engine = missile->GetEngineSound().Get())
                run.engineHeard = run.engineHeard || const_cast<AudioPlayable*>(engine)->IsPlaying();
            const MissileTuning& tuning = AIMissileMissile::GetTuning();
            const Vec3 forward = missile->GetForward();
            const Vec3 aim = Forward(launcher->GetMatrix());
            if (run.stage == FLYING) {
                // Once the launch phase is over, the view turns right for a while.
                if (missile->GetTime() < tuning.launchingTime) return;
                run.lastForward = forward;
                run.missileFrom = Heading(forward);
                run.aimFrom = Heading(aim);
                run.lookRight = true;
                run.stage = TURNING;
                return;
            }
            if (std::fabs(std::remainder(Heading(aim) - run.aimFrom, 2.0f * std::numbers::pi_v<float>)) >= kTurnBy)
                run.lookRight = false;
            if (missile->GetWeapon() == launcher) {
                const float allowed = tuning.turnRate * float(session.GetClock().GetStep());
                run.mostChange = std::max(run.mostChange, Vec3Length(forward - run.lastForward));
                run.mostAllowed = std::max(run.mostAllowed, allowed);
                run.findings.Expect(Vec3Length(forward - run.lastForward) <= allowed + 1e-4f,
                                    "a frame's turn within the turn rate");
                ++run.guidedFrames;
                run.missileTo = Heading(forward);
                run.aimTo = Heading(aim);
            }
            run.lastForward = forward;
            return;
        }
        case GONE:
            return;
        }
    });
    ControllerManager::Instance().Clear();
    App().DestroyGameWindow();
    App().DeletePlayers();
    ASSERT_GE(run.viewedAt, 0.0) << "play was never seen through the player's eyes";
    EXPECT_TRUE(run.raisingSeen) << "the stance rose over its animation";
    ASSERT_EQ(run.stage, GONE) << "the missile never flew its course (stage " << int(run.stage) << ")";
    EXPECT_TRUE(run.findings.problems.empty()) << ::testing::PrintToString(run.findings.problems);
    EXPECT_GT(run.guidedFrames, 10);
    EXPECT_GT(run.mostChange, 0.0f) << "the missile turned";
    // The view turned one way; the missile's heading followed it the same way.
    const float aimTurn = run.aimTo - run.aimFrom, missileTurn = run.missileTo - run.missileFrom;
    EXPECT_GT(std::fabs(aimTurn), 0.1f) << "the view turned";
    EXPECT_GT(missileTurn * aimTurn, 0.0f) << "towards the turned line of aim";
    EXPECT_GT(std::fabs(missileTurn), 0.05f);
    EXPECT_TRUE(run.engineHeard) << "the engine sounded in flight";
    EXPECT_TRUE(run.exploded);
    std::printf("[ missile  ] guided %d frames; largest turn %.4f of %.4f a frame; heading %.3f -> %.3f (aim %.3f -> %.3f)\n",
                run.guidedFrames, run.mostChange, run.mostAllowed, run.missileFrom, run.missileTo, run.aimFrom, run.aimTo);
}
