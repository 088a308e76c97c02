// The sample level's player in the running program: once play is seen through its eyes, its
// frame runs every frame of the session. It stands on the ground it dropped onto, its weapon
// follows its eye, a shield loss shows on the pulsing meter and recharges after the delay,
// and the controls are cleared at the end of each of its frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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
