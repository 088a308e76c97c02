// The mounted weapons in the running program, with the headless mixer recording: the player mans
// the level's double gun beside the town gate (the view moves onto it), fires until it overheats
// (the meter full; no shot while it waits, none heard in the mix either) and leaves it with the
// use key, standing behind its base; then mans the overlook's nuke launcher and fires its one
// missile, whose arrival at the hive mound runs its impact actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "app/ControllerAction.h"
#include "app/GameController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/HeadlessAudio.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIStaticGunDouble.h"
#include "player/weapons/AIStaticNukeLauncher.h"
#include "tests/app/AppHooksSupport.h"
#include "tests/app/HeardSound.h"
#include "tests/support/WavSamples.h"

namespace {

constexpr double kMountedGunsGiveUpAfter = 60.0;  // seconds of play
constexpr int kMountedGunsFramesPerSecond = 30;
constexpr size_t kMountedGunsSamplesPerFrame = 44100 / kMountedGunsFramesPerSecond;
constexpr int kMountedGunsMostFrames = 90 * kMountedGunsFramesPerSecond;

// The whole run recorded, from the level's start to the missile's arrival.
class AppMountedGunsTest : public AppRecordedLevelTest {
protected:
    AppMountedGunsTest() : AppRecordedLevelTest(size_t(kMountedGunsMostFrames / kMountedGunsFramesPerSecond + 10)) {}
};


Vec3 MountedGunsRow(const Matrix44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

}  // namespace

TEST_F(AppMountedGunsTest, ThePlayerMansTheGateGunUntilItOverheatsThenFiresTheOverlookLauncher) {
    enum Stage { WAITING, TO_GUN, MANNING, FIRING, OVERHEATED, LEAVING, TO_LAUNCHER, LAUNCHING, FLYING, DONE };
    struct {
        Stage stage = WAITING;
        double viewedAt = -1.0, overheatedAt = -1.0;
        bool use = false, fire = false;
        bool viewOnGun = false, meterFull = false;
        uint64_t shotsAtOverheat = 0, shotsWhileHot = 0;
        // Mix frames: when the last shot before the overheat played, and when the wait ended.
        uint64_t lastShotMixed = 0, waitEndMixed = 0, shotsSeen = 0;
        float leftBehind = -1.0f, impactRuns = -1.0f;
        int framesAtStage = 0;
        RunFindings findings;
    } run;
    App().CreatePlayers();
    App().CreateGameWindow();
    AppHooksTest::RunSampleLevel(kMountedGunsMostFrames, [&](GameSession& session) {
        const double now = session.GetClock().GetGameTime();
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player || run.stage == DONE) return;
        if (run.viewedAt >= 0.0 && now - run.viewedAt > kMountedGunsGiveUpAfter) session.SetFinished(true);
        auto* gun = Named<AIStaticGunDouble>("Cinderholt_GateGun");
        auto* launcher = Named<AIStaticNukeLauncher>("Cinderholt_OverlookNuke");
        ++run.framesAtStage;
        auto next = [&](Stage stage) {
            run.stage = stage;
            run.framesAtStage = 0;
        };
        switch (run.stage) {
        case WAITING: {
            if (session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
            run.viewedAt = now;
            run.findings.Expect(gun && launcher, "the level has its gate gun and its overlook launcher");
            if (!gun || !launcher) {
                session.SetFinished(true);
                return;
            }
            ControllerManager::Instance().Clear();
            auto* controller = new GameController;
            ControllerManager::Instance().Register(controller);
            controller->AddBinding(ACTION_USEITEM, new HeldBinding(ACTION_USEITEM, controller, run.use));
            controller->AddBinding(ACTION_FIREPRIMARY, new HeldBinding(ACTION_FIREPRIMARY, controller, run.fire));
            next(TO_GUN);
            return;
        }
        case TO_GUN:
            // Stood at the gun's foot, the use key pressed until the player takes it up.
            player->SetPosition(MountedGunsRow(gun->GetBaseMatrix(), 3));
            player->UpdateContext();
            run.use = true;
            if (player->GetSwitchWeapon() == gun || player->GetActiveWeapon() == gun) {
                run.use = false;
                next(MANNING);
            }
            return;
        case MANNING:
            if (player->GetActiveWeapon() != gun || !gun->IsPlayerHeld() || gun->GetMode() == AIWEAPMODE_NOOWNER) return;
            {
                // The view sits on the gun: 0.4 up and 0.3 back from its pivot.
                const Matrix44& rest = gun->GetRestMatrix();
                const Vec3 eye = MountedGunsRow(rest, 3) + MountedGunsRow(rest, 1) * 0.4f - MountedGunsRow(rest, 2) * 0.3f;
                run.viewOnGun = Vec3Length(MountedGunsRow(player->m_ViewMatrix, 3) - eye) < 0.05f;
            }
            run.fire = true;
            next(FIRING);
            return;
        case FIRING:
            if (gun->GetShotCount() != run.shotsSeen) {
                run.shotsSeen = gun->GetShotCount();
                run.lastShotMixed = m_Device ? m_Device->FramesMixed() : 0;
            }
            if (gun->GetTemperature() < 1.0f) return;
            run.overheatedAt = now;
            run.shotsAtOverheat = gun->GetShotCount();
            run.meterFull = gun->GetTemperatureMeter() != nullptr;
            next(OVERHEATED);
            return;
        case OVERHEATED:
            // Held on while it waits: no shot.
            if (gun->GetOverheatTime() > 0.05) {
                run.shotsWhileHot = gun->GetShotCount() - run.shotsAtOverheat;
                return;
            }
            run.waitEndMixed = m_Device ? m_Device->FramesMixed() : 0;
            run.fire = false;
            run.use = true;
            next(LEAVING);
            return;
        case LEAVING:
            if (gun->GetOwner()) return;
            run.use = false;
            {
                const Matrix44& base = gun->GetBaseMatrix();
                const Vec3 behind = MountedGunsRow(base, 3) - MountedGunsRow(base, 2) * AIStaticGunDouble::kLeaveDistance;
                const Vec3 at = player->GetPosition();
                run.leftBehind = std::hypot(at.x - behind.x, at.z - behind.z);
            }
            next(TO_LAUNCHER);
            return;
        case TO_LAUNCHER:
            // The carried weapon back in hand first, then to the launcher.
            if (run.framesAtStage < 5) return;
            player->SetPosition(launcher->GetPosition());
            player->UpdateContext();
            run.use = true;
            if (player->GetSwitchWeapon() == launcher || player->GetActiveWeapon() == launcher) {
                run.use = false;
                next(LAUNCHING);
            }
            return;
        case LAUNCHING:
            if (player->GetActiveWeapon() != launcher || launcher->GetMode() != AIWEAPMODE_INHAND) return;
            run.fire = true;
            if (launcher->GetLaunchCount() > 0) {
                run.fire = false;
                next(FLYING);
            }
            return;
        case FLYING:
            if (auto* struck = Named<AIAction>("Cinderholt_Launcher_Struck"); struck && struck->GetRunCount() > 0) {
                run.impactRuns = float(struck->GetRunCount());
                next(DONE);
                session.SetFinished(true);
            }
            return;
        case DONE:
            return;
        }
    });
    ControllerManager::Instance().Clear();
    App().DestroyGameWindow();
    App().DeletePlayers();
    ASSERT_GE(run.viewedAt, 0.0) << "play was never seen through the player's eyes";
    EXPECT_TRUE(run.findings.problems.empty()) << ::testing::PrintToString(run.findings.problems);
    ASSERT_EQ(run.stage, DONE) << "stopped at stage " << int(run.stage);
    EXPECT_TRUE(run.viewOnGun) << "the view moved onto the gun";
    EXPECT_TRUE(run.meterFull) << "the meter shows the heat";
    EXPECT_EQ(run.shotsAtOverheat, 100u) << "a hundred shots fill it";
    EXPECT_EQ(run.shotsWhileHot, 0u) << "silent while it waits";

    // In the mix: the last shot starts where it played, and from a frame after it to the wait's
    // end no shot starts (the noise of one shot matches only where that shot starts).
    ASSERT_TRUE(m_Device);
    const std::vector<int16_t>& mix = m_Device->Capture();
    const uint64_t first = m_Device->CaptureStartFrame();
    const std::vector<int16_t> samples =
        testsupport::WavSamples(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Sounds/FX/Weapons/static_gun_double_shot.wav");
    const std::vector<double> shot(samples.begin(), samples.end());
    const size_t span = shot.size() * 2 / 3;
    ASSERT_GT(span, kMountedGunsSamplesPerFrame);
    ASSERT_GE(run.lastShotMixed, first + 2 * kMountedGunsSamplesPerFrame) << "the last shot is in the mix kept";
    ASSERT_GT(run.waitEndMixed, run.lastShotMixed + 10 * kMountedGunsSamplesPerFrame) << "the gun waited";
    const size_t last = size_t(run.lastShotMixed - first);
    const auto [lastFrom, lastMatch] = Onset(mix, shot, last - 2 * kMountedGunsSamplesPerFrame, last + 4 * kMountedGunsSamplesPerFrame, span);
    const size_t quietFrom = lastFrom + kMountedGunsSamplesPerFrame, quietTo = size_t(run.waitEndMixed - first) - span;
    const auto [hotFrom, hotMatch] = Onset(mix, shot, quietFrom, quietTo, span);
    EXPECT_GT(lastMatch, 0.3) << "the last shot heard from mix frame " << lastFrom;
    EXPECT_GT(lastMatch, 3.0 * std::max(hotMatch, 0.02))
        << "a shot heard while it waited, from mix frame " << hotFrom << " (" << hotMatch << ")";
    EXPECT_GE(run.leftBehind, 0.0f);
    EXPECT_LT(run.leftBehind, 0.05f) << "0.75 m behind the gun's base";
    EXPECT_EQ(run.impactRuns, 1.0f) << "the missile's arrival ran its impact actions once";
    std::printf("[ mounted  ] overheated %.2f s into play after %llu shots; last shot heard %.2f; best while hot %.2f "
                "over %.2f s; left %.3f m off the mark\n",
                run.overheatedAt - run.viewedAt, (unsigned long long)run.shotsAtOverheat, lastMatch, hotMatch,
                double(quietTo - quietFrom) / 44100.0, run.leftBehind);
}
