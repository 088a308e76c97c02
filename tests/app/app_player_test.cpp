// The sample level's player in the running program: once play is seen through its eyes, its
// frame runs every frame of the session. It stands on the ground it dropped onto, its weapon
// follows its eye, a shield loss shows on the pulsing meter and recharges after the delay,
// and the controls are cleared at the end of each of its frames. It starts in a drop pod that
// has burst by then, walks where the keys take it over the ridge's ground, and jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "particles/ResourceMaterial.h"
#include "platform/input/HeadlessInput.h"
#include "platform/input/InputDevice.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeapon.h"
#include "render/screen/ScreenSprite.h"
#include "tests/app/AppHooksSupport.h"
#include "ui/hud/HUDBar.h"

namespace {

class AppPlayerTest : public AppSampleLevelTest {};

Vec3 Eye(const AIPlayer& player) {
    const Matrix44 m = player.GetViewMatrix(false);
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

float Distance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

TEST_F(AppPlayerTest, ThePlayersFrameRunsOnceTheViewIsItsOwn) {
    constexpr float kLoss = 0.6f;
    constexpr double kRechargeDelay = 5.0;
    struct {
        double viewedAt = -1.0;
        bool pulsed = false;
        bool looked = false;
        float shieldAtLook = -1.0f;
        std::vector<std::string> problems;
        void Expect(bool ok, const std::string& what) {
            if (!ok) problems.push_back(what);
        }
    } run;
    RunSampleLevel([&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player) return;
        if (run.viewedAt < 0.0) {
            if (session.GetMasterViewportOwner() != player) return;
            run.viewedAt = now;
            player->LoseShield(kLoss, 0);
            return;
        }
        const double since = now - run.viewedAt;
        if (!run.pulsed && since > 1.0) {
            run.pulsed = true;
            // Within the delay of a loss the shield meter pulses and shows what is left.
            HUDBar* meter = player->m_pShieldMeter;
            run.Expect(meter && meter->GetFill() && (meter->GetFill()->flags & ScreenSprite::kFlashing),
                       "the shield meter pulses after a loss");
            run.Expect(player->m_ShieldVal < 1.0f - kLoss + 0.01f, "no recharge within the delay");
            // Dropped onto the ground as play began, it stands there.
            run.Expect(!player->m_bDropping, "the player stands on the ground");
            run.Expect(std::fabs(player->GetMoveVelocity().y) < 0.001f, "the player does not fall");
            // The weapon step holds the carbine before the eye.
            AIWeapon* weapon = player->GetActiveWeapon();
            run.Expect(weapon && Distance(weapon->GetMatrixPosition(), Eye(*player)) < 1.0f,
                       "the weapon in hand follows the eye");
            // The frame ends by clearing the controls.
            run.Expect(!player->m_ControlInput.jump && player->m_ControlInput.movement.z == 0.0f,
                       "the controls are cleared after the frame");
        }
        if (!run.looked && since > kRechargeDelay + 2.0) {
            run.looked = true;
            run.shieldAtLook = player->m_ShieldVal;
            run.Expect(player->m_ShieldVal > 1.0f - kLoss + 0.05f, "the shield recharges after the delay");
            HUDBar* meter = player->m_pShieldMeter;
            run.Expect(meter && meter->GetFill() && !(meter->GetFill()->flags & ScreenSprite::kFlashing),
                       "the pulse stops after the delay");
            session.SetFinished(true);
        }
    });
    ASSERT_GE(run.viewedAt, 0.0) << "play was never seen through the player's eyes";
    ASSERT_TRUE(run.looked) << "the run ended " << run.viewedAt << " s into play";
    EXPECT_TRUE(run.problems.empty()) << ::testing::PrintToString(run.problems);
    std::printf("[ player   ] the view was the player's at %.2f s; shield %.3f after the delay\n", run.viewedAt,
                run.shieldAtLook);
}

// Forward held for three seconds of game time once the view is the player's, then a jump from
// standing: the player has walked the run speed's three seconds along its heading, over the
// ground, and stands again after the jump; it started in the pod, which burst before.
TEST_F(AppPlayerTest, ThePlayerWalksWhereItFacesAndJumps) {
    constexpr uint32_t kForward = 17;  // W
    constexpr uint32_t kJump = 57;     // Space
    constexpr double kHeld = 3.0;
    struct {
        bool startedInPod = false;
        double viewedAt = -1.0, releasedAt = -1.0, jumpedAt = -1.0, landedAt = -1.0;
        bool leftGround = false;
        Vec3 start{}, heading{}, released{}, end{};
        float stepsLeft = 0.0f;
        const ResourceMaterial* ground = nullptr;
        bool endedDropping = true;
    } run;
    RunSampleLevel([&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player) return;
        if (run.viewedAt < 0.0) {
            if (player->m_pDropPod.Get()) run.startedInPod = true;
            if (session.GetMasterViewportOwner() != player || player->m_bDropping) return;
            run.viewedAt = now;
            run.start = player->m_Position;
            const Matrix44& world = player->GetMatrix();
            run.heading = {world.m[2][0], 0.0f, world.m[2][2]};
            plat::headless_input::PlayLiveEvent(plat::kDevTypeKeyboard, plat::headless_input::LiveAction::Press, kForward, 0);
            return;
        }
        if (run.releasedAt < 0.0) {
            if (now - run.viewedAt < kHeld) return;
            run.releasedAt = now;
            plat::headless_input::PlayLiveEvent(plat::kDevTypeKeyboard, plat::headless_input::LiveAction::Release, kForward, 0);
            return;
        }
        if (run.jumpedAt < 0.0) {
            // Stopped again (the axes lag), then the jump.
            if (now - run.releasedAt < 0.5) return;
            run.released = player->m_Position;
            run.jumpedAt = now;
            plat::headless_input::PlayLiveEvent(plat::kDevTypeKeyboard, plat::headless_input::LiveAction::Press, kJump, 0);
            return;
        }
        if (!run.leftGround) {
            plat::headless_input::PlayLiveEvent(plat::kDevTypeKeyboard, plat::headless_input::LiveAction::Release, kJump, 0);
            run.leftGround = player->m_bDropping;
            if (now - run.jumpedAt > 2.0) session.SetFinished(true);
            return;
        }
        if (player->m_bDropping && now - run.jumpedAt < 5.0) return;
        run.landedAt = now;
        run.end = player->m_Position;
        run.endedDropping = player->m_bDropping;
        run.stepsLeft = player->m_StepDistance;
        run.ground = player->m_pContactSurface[0];
        session.SetFinished(true);
    });
    ASSERT_GE(run.viewedAt, 0.0) << "play was never seen through the player's eyes";
    EXPECT_TRUE(run.startedInPod);
    ASSERT_GE(run.releasedAt, 0.0);
    ASSERT_TRUE(run.leftGround) << "the jump never left the ground";
    ASSERT_GE(run.landedAt, 0.0);
    EXPECT_FALSE(run.endedDropping);
    // Along the heading, the run speed for as long as forward was held (the lag takes as much
    // at the start as it gives at the end); the ridge's slope shortens the horizontal a little.
    const float held = float(run.releasedAt - run.viewedAt);
    const float runSpeed = AIPlayer::Movement().runSpeed;
    const Vec3 d{run.released.x - run.start.x, 0.0f, run.released.z - run.start.z};
    const float along = d.x * run.heading.x + d.z * run.heading.z;
    const float across = -d.x * run.heading.z + d.z * run.heading.x;
    EXPECT_NEAR(along, runSpeed * held, 0.1f * runSpeed * held);
    EXPECT_LT(std::fabs(across), 0.2f);
    // The jump goes straight up from standing and comes down where it left.
    EXPECT_LT(Distance({run.end.x, 0, run.end.z}, {run.released.x, 0, run.released.z}), 0.3f);
    // The ground under it has the steps it hears, and the steps came at the stride.
    ASSERT_NE(run.ground, nullptr);
    EXPECT_EQ(run.ground->GetPlayerFootsteps().size(), 2u);
    EXPECT_LE(run.stepsLeft, runSpeed / 3.0f + 0.01f);
    std::printf("[ player   ] walked %.2f along the heading (%.2f across) in %.2f s; landed %.2f s after the jump\n",
                along, across, held, run.landedAt - run.jumpedAt);
}
