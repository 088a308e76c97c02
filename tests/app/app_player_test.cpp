// The sample level's player in the running program: once play is seen through its eyes, its
// frame runs every frame of the session. It stands on the ground it dropped onto, its weapon
// follows its eye, a shield loss shows on the pulsing meter and recharges after the delay,
// and the controls are cleared at the end of each of its frames. It starts the level in a drop
// pod, which has burst by then. Walking, its body is met by rounds, shards and the fence. The
// pickups about it show their models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/bugs/AIMissileCliffMite.h"
#include "game/GameView.h"
#include "platform/math/Math.h"
#include "player/AIAmmoPickups.h"
#include "player/AIPlayer.h"
#include "player/ResourceAmmoPickup.h"
#include "player/weapons/AIWeapon.h"
#include "render/scene/RenCamera.h"
#include "render/screen/ScreenSprite.h"
#include "tests/app/AppHooksSupport.h"
#include "ui/hud/HUDBar.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
class AppPlayerTest : public AppRecordedLevelTest {};

// The player's runs play a thirtieth of a second a frame on their own stopwatch: the opening's
// hand-over of the view (about ten seconds), their own limits after it and a margin. On the
// wall clock they played as many frames as the machine could.
constexpr int kPlayerMostFrames = 60 * 30;

Vec3 Eye(const AIPlayer& player) {
    const Matrix44 m = player.GetViewMatrix(false);
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

float PlayerDistance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

TEST_F(AppPlayerTest, ThePlayersFrameRunsOnceTheViewIsItsOwn) {
    constexpr float kLoss = 0.6f;
    constexpr double kRechargeDelay = 5.0;
    struct {
        bool startedInPod = false;
        double viewedAt = -1.0;
        bool pulsed = false;
        bool looked = false;
        float shieldAtLook = -1.0f;
        float viewOffset = 0.0f, viewTurn = 0.0f;
        int viewFrames = 0;
        int pulseFrames = 0, flashingFrames = 0;
        std::vector<std::string> problems;
        void Expect(bool ok, const std::string& what) {
            if (!ok) problems.push_back(what);
        }
    } run;
    // The application's window and view, which draw the session's master viewport.
    App().CreateGameWindow();
    ASSERT_NE(App().GetGameView(), nullptr);
    RunSteppedSampleLevel(kPlayerMostFrames, [&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player) return;
        if (run.viewedAt < 0.0) {
            if (player->m_pDropPod.Get()) run.startedInPod = true;
            if (session.GetMasterViewportOwner() != player) return;
            run.viewedAt = now;
            // The pod has burst and let the player out.
            run.Expect(!player->m_pDropPod.Get() && !player->m_bStartInDropPod, "the pod has burst");
            player->LoseShield(kLoss, 0);
            return;
        }
        const double since = now - run.viewedAt;
        // Every frame the view drawn is the player's eye: the game view's camera stands where it
        // stands and looks where it looks (from the frame after the hand-over, whose camera was
        // placed before the player's first frame set its eye).
        if (const GameView* view = App().GetGameView(); view && since > 0.05) {
            const RenCamera& camera = view->GetRenCamera();
            const Matrix44 eye = player->GetViewMatrix(false);
            const float offset = PlayerDistance(camera.GetPosition(), Eye(*player));
            const float turn = PlayerDistance(camera.GetViewDirection(), {eye.m[2][0], eye.m[2][1], eye.m[2][2]});
            run.viewOffset = std::max(run.viewOffset, offset);
            run.viewTurn = std::max(run.viewTurn, turn);
            ++run.viewFrames;
        }
        // Within the delay of a loss the shield meter pulses: each pulse ends in the HUD's pass
        // and the player's next frame starts the next, so frames may fall between two (how many
        // depends on the frames' pacing, which a slow sanitised build changes): the meter is seen
        // pulsing in the window, not in a given share of its frames.
        if (since > 1.0 && since < 2.0) {
            HUDBar* meter = player->m_pShieldMeter;
            const bool flashing = meter && meter->GetFill() && (meter->GetFill()->flags & ScreenSprite::kFlashing);
            ++run.pulseFrames;
            run.flashingFrames += flashing;
        }
        if (!run.pulsed && since > 1.0) {
            run.pulsed = true;
            run.Expect(player->m_ShieldVal < 1.0f - kLoss + 0.01f, "no recharge within the delay");
            // Dropped onto the ground as play began, it stands there.
            run.Expect(!player->m_bDropping, "the player stands on the ground");
            run.Expect(std::fabs(player->GetMoveVelocity().y) < 0.001f, "the player does not fall");
            // The weapon step holds the carbine before the eye.
            AIWeapon* weapon = player->GetActiveWeapon();
            run.Expect(weapon && PlayerDistance(weapon->GetMatrixPosition(), Eye(*player)) < 1.0f,
                       "the weapon in hand follows the eye");
            // The frame ends by clearing the controls.
            run.Expect(!player->m_ControlInput.jump && player->m_ControlInput.movement.z == 0.0f,
                       "the controls are cleared after the frame");
        }
        if (!run.looked && since > kRechargeDelay + 2.0) {
            run.looked = true;
            run.Expect(run.flashingFrames > 0 && run.pulseFrames > 0,
                       "the shield meter pulses after a loss");
            run.shieldAtLook = player->m_ShieldVal;
            run.Expect(player->m_ShieldVal > 1.0f - kLoss + 0.05f, "the shield recharges after the delay");
            HUDBar* meter = player->m_pShieldMeter;
            run.Expect(meter && meter->GetFill() && !(meter->GetFill()->flags & ScreenSprite::kFlashing),
                       "the pulse stops after the delay");
            session.SetFinished(true);
        }
    });
    ASSERT_GE(run.viewedAt, 0.0) << "play was never seen through the player's eyes";
    EXPECT_TRUE(run.startedInPod);
    ASSERT_TRUE(run.looked) << "the run ended " << run.viewedAt << " s into play";
    EXPECT_TRUE(run.problems.empty()) << ::testing::PrintToString(run.problems);
    EXPECT_GT(run.viewFrames, 100);
    EXPECT_LT(run.viewOffset, 1e-3f);
    EXPECT_LT(run.viewTurn, 1e-3f);
    std::printf("[ player   ] the view was the player's at %.2f s; shield %.3f after the delay; the camera %.5f "
                "from the eye, %.5f off its heading over %d frames\n",
                run.viewedAt, run.shieldAtLook, run.viewOffset, run.viewTurn, run.viewFrames);
}

// The walking player's body answers what strikes it: a bullet's hit-scan segment across it, a
// cliff mite's shard flown into it and the shaft's electric fence, walked along, each find it
// and each hurts it.
TEST_F(AppPlayerTest, TheWalkingPlayerIsStruckByRoundsShardsAndTheFence) {
    enum Stage { WAITING, WALKING, SHARD, FENCE, DONE };
    struct {
        Stage stage = WAITING;
        Vec3 from{0, 0, 0};
        double since = 0.0;
        float before = 0.0f;
        uint64_t shardHits = 0;
        std::vector<std::string> problems;
        void Expect(bool ok, const std::string& what) {
            if (!ok) problems.push_back(what);
        }
    } run;
    // Shield and health together: what any hit takes first.
    auto wellbeing = [](const AIPlayer& player) { return player.m_ShieldVal + player.GetHealth(); };
    RunSteppedSampleLevel(kPlayerMostFrames, [&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player || session.GetMasterViewportOwner() != player) return;
        // Forward all the time: the controls are the next frame's.
        player->m_ControlInput.movement.z = 1.0f;
        AABoundingBox body = player->GetWorldBox();
        const Vec3 centre = body.GetCentre();
        const Vec3 forward = Vec3Normalize(Vec3{player->GetMatrix().m[2][0], 0.0f, player->GetMatrix().m[2][2]});
        auto finish = [&](const std::string& failure) {
            if (!failure.empty()) run.problems.push_back(failure);
            run.stage = DONE;
            session.SetFinished(true);
        };
        switch (run.stage) {
            case WAITING:
                run.from = player->m_Position;
                run.since = now;
                run.stage = WALKING;
                return;
            case WALKING: {
                if (PlayerDistance(player->m_Position, run.from) < 0.5f) {
                    if (now > run.since + 10.0) finish("the player walks");
                    return;
                }
                // A round's segment from beside the walker, across its chest.
                const Vec3 side{forward.z, 0.0f, -forward.x};
                Collider round;
                round.m_Query.Set(centre + side * 3.0f, centre - side * 3.0f, 0.0f, 1.0f, 1.0f, 1.0f);
                round.m_Query.m_TypeMask = COLTYPE_BULLET;
                WorldObject* struck = WorldQueryManager::Instance().Collide(round, nullptr);
                run.Expect(struck == player, "a round's segment finds the walking player");
                if (struck == player) {
                    const float before = wellbeing(*player);
                    DamageInfo damage(round.m_Query.m_Contact, round.m_Query.m_Normal, centre + side * 3.0f, nullptr, 1.0f);
                    damage.m_Intensity[DAMAGETYPE_PIERCESOFT] = 0.1f;
                    player->ApplyDamage(damage);
                    run.Expect(wellbeing(*player) < before, "the round hurts the player");
                }
                // A shard from a few paces ahead, flown back at the walker's chest.
                run.before = wellbeing(*player);
                run.shardHits = AIMissileCliffMite::GetHitCount();
                (new AIMissileCliffMite)->Launch(centre + forward * 4.0f, forward * -1.0f, nullptr);
                run.since = now;
                run.stage = SHARD;
                return;
            }
            case SHARD:
                if (AIMissileCliffMite::GetHitCount() == run.shardHits) {
                    if (now > run.since + 5.0) finish("the shard meets the walking player");
                    return;
                }
                run.Expect(wellbeing(*player) < run.before, "the shard hurts the player");
                // Into the line between the shaft's fence posts, walking along it.
                player->SetPosition({59.0f, 0.0f, 50.0f});
                player->SetRotation(0.0f, kPi / 2.0f, 0.0f);
                player->UpdateContext();
                run.before = wellbeing(*player);
                run.since = now;
                run.stage = FENCE;
                return;
            case FENCE:
                if (wellbeing(*player) < run.before) return finish("");
                if (now > run.since + 1.2) finish("the fence strikes the player walking through it");
                return;
            case DONE:
                return;
        }
    });
    EXPECT_EQ(run.stage, DONE);
    EXPECT_TRUE(run.problems.empty()) << ::testing::PrintToString(run.problems);
}

// The ammunition pickups are seen: the bundle of hand grenades by the well shows the grenade on
// its board, standing in the town, and the hundred rounds a fallen soldier drops show their tin;
// each its own model.
TEST_F(AppPlayerTest, TheWellsGrenadeBundleAndTheDroppedRoundsShowModelsOfTheirOwn) {
    bool looked = false;
    RunSteppedSampleLevel(kPlayerMostFrames, [&](GameSession& session, double) {
        if (looked) return;
        looked = true;
        session.SetFinished(true);
        auto* bundle = Named<AIAmmoBundle>("Cinderholt_WellGrenades");
        ASSERT_NE(bundle, nullptr);
        ASSERT_NE(bundle->GetModel(), nullptr);
        EXPECT_EQ(bundle->GetModel()->GetName(), "AIModel_AmmoPickup_HandGrenade");
        // Drawn: visible with the model's render model, in the town's zone, its box round it.
        ASSERT_NE(bundle->GetRenderInstance(), nullptr);
        EXPECT_TRUE(bundle->GetRenderInstance()->IsVisible());
        EXPECT_NE(bundle->GetRenderInstance()->GetModel(), nullptr);
        ASSERT_NE(bundle->GetContext(), nullptr);
        EXPECT_EQ(bundle->GetContext()->GetName(), "Cinderholt_Town");
        const AABoundingBox& box = bundle->GetWorldBox();
        EXPECT_GT(box.GetMax().y, box.GetMin().y);
        EXPECT_LT(box.GetMax().y - box.GetMin().y, 0.5f);  // a hand's size
        auto* rounds = Named<ResourceAmmoPickup>(AIAmmoBundle::kDefaultPickup);
        ASSERT_NE(rounds, nullptr);
        ASSERT_NE(rounds->GetModel(), nullptr);
        EXPECT_EQ(rounds->GetModel()->GetName(), "AIModel_AmmoPickup_Bullet");
    });
    EXPECT_TRUE(looked);
}
