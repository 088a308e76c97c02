// The depot's weapon spawner and the shaft's flare launcher in the running program: the
// spawner's carbine lies at the depot from the start; the player walks over it and takes it,
// and ten seconds later a new one lies there. The shaft's launcher shoots an illumination flare
// early in the level; its light reaches the render scene of the zone it is in, and the flare is
// deleted at its target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player/AIPlayer.h"
#include "player/weapons/AIProjectileFlare.h"
#include "player/weapons/AIWeapon.h"
#include "player/weapons/AIWeaponSpawner.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenderScene.h"
#include "tests/app/AppHooksSupport.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"

namespace {

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
class AppSpawnerFlareTest : public AppRecordedLevelTest {};

constexpr double kSpawnerFlareGiveUpAfter = 60.0;  // seconds of play
// The run plays a thirtieth of a second a frame on its own stopwatch, a second past the time it
// gives up: on the wall clock it played as many frames as the machine could.
constexpr int kSpawnerFlareMostFrames = int(kSpawnerFlareGiveUpAfter * 30.0) + 30;

bool InScene(WorldObjectLight* light) {
    WorldObjectContext* context = light ? light->GetContext() : nullptr;
    if (!context || !light->GetRenLight()) return false;
    const RenderScene& scene = context->GetRenderScene();
    for (const auto* list : {&scene.GetPixelLights(), &scene.GetVertexLights(), &scene.GetSecondaryLights3(),
                             &scene.GetSecondaryLights2()})
        if (std::find(list->begin(), list->end(), light->GetRenLight()) != list->end()) return true;
    return false;
}

}  // namespace

TEST_F(AppSpawnerFlareTest, TheDepotCarbineComesBackTenSecondsAfterItIsTakenAndAFlareLightsTheWayDown) {
    struct {
        // Weapons by serial number: a new one may take the memory of the one before.
        uint64_t first = 0, second = 0;
        bool lyingAtStart = false, taken = false, queued = false;
        double walkFrom = -1.0;
        Vec3 walkStart{0, 0, 0};
        float walked = 0.0f;
        double takenAt = -1.0, backAt = -1.0;
        SerialPointer<AIProjectileFlare> flare;
        bool flareFound = false;
        double flareSeen = -1.0, flareGone = -1.0;
        bool lightInScene = false, lightLit = false;
        Vec3 flareLast{0, 0, 0}, flareTarget{0, 0, 0};
        RunFindings findings;
    } run;
    App().CreatePlayers();
    App().CreateGameWindow();
    RunSteppedSampleLevel(kSpawnerFlareMostFrames, [&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        auto* spawner = Named<AIWeaponSpawner>("Cinderholt_DepotSpawner");
        if (!player || !spawner) return;
        if (now > kSpawnerFlareGiveUpAfter) session.SetFinished(true);
        // The spawner.
        AIWeapon* lying = spawner->GetWeapon();
        if (!run.first) {
            run.first = lying ? lying->GetSerialNumber() : 0;
            run.lyingAtStart = lying != nullptr;
            if (!lying) {
                session.SetFinished(true);
                return;
            }
            run.findings.Expect(lying->GetWeaponType() == AIWT_MORITIA_MK2_CARBINE, "the spawner lays a carbine");
            run.findings.Expect(Vec3Length(lying->GetPosition() - spawner->GetPosition()) < 1e-4f,
                                "the carbine lies at the spawner");
        }
        if (!run.taken && !player->m_pDropPod.Get() && player->IsActive() &&
            session.GetMasterViewportOwner() == player) {
            if (lying && lying->GetSerialNumber() == run.first) {
                if (run.walkFrom < 0.0) {
                    // Its bullets spent (so that the carbine's rounds all fit and the emptied
                    // carbine goes), three paces short of the carbine and facing it.
                    player->TakeAmmo(AIAT_BULLET, 1 << 20);
                    const Vec3 at = spawner->GetPosition();
                    const Vec3 from = at + Vec3{-3, 0, 0};
                    player->SetPosition({from.x, 0.0f, from.z});
                    player->m_ViewPitch = 0.0f;
                    player->SetRotation(0.0f, std::atan2(at.x - from.x, at.z - from.z), 0.0f);
                    player->UpdateContext();
                    run.walkFrom = now;
                    run.walkStart = player->GetPosition();
                }
                // Walking on until the walk-over takes it.
                player->m_ControlInput.movement.z = 1.0f;
                if (now - run.walkFrom > 5.0) session.SetFinished(true);
            } else if (!lying) {
                run.taken = true;
                run.takenAt = now;
                run.walked = Vec3Length(player->GetPosition() - run.walkStart);
                run.queued = spawner->GetPendingSpawn() != nullptr;
                player->m_ControlInput.movement.z = 0.0f;
                // Out of the way again, so that the next carbine stays where it is laid.
                player->SetPosition(spawner->GetPosition() + Vec3{-6, 0, -6});
            }
        }
        if (run.taken && !run.second && lying && lying->GetSerialNumber() != run.first) {
            run.second = lying->GetSerialNumber();
            run.backAt = now;
        }
        // The flare.
        if (!run.flareFound) {
            for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                if (auto* flare = dynamic_cast<AIProjectileFlare*>(object)) {
                    run.flare.Set(flare);
                    run.flareFound = true;
                    run.flareSeen = now;
                    run.flareTarget = flare->GetTarget();
                    break;
                }
        } else if (run.flareGone < 0.0) {
            if (AIProjectileFlare* flare = run.flare.Get()) {
                run.flareLast = flare->GetPosition();
                run.lightInScene = run.lightInScene || InScene(flare->GetLight());
                run.lightLit = run.lightLit || (flare->GetLight() && flare->GetLight()->GetRange() > 0.0f);
            } else {
                run.flareGone = now;
            }
        }
        if (run.second && run.flareGone >= 0.0) session.SetFinished(true);
    });
    App().DestroyGameWindow();
    App().DeletePlayers();
    EXPECT_TRUE(run.findings.problems.empty()) << ::testing::PrintToString(run.findings.problems);
    ASSERT_TRUE(run.lyingAtStart) << "the depot's carbine lies there from the start";
    ASSERT_TRUE(run.taken) << "the player never took the carbine";
    EXPECT_GT(run.walked, 0.9f) << "walked up to the carbine (it is taken within two paces)";
    EXPECT_TRUE(run.queued) << "taking it queued the next";
    ASSERT_NE(run.second, 0u) << "no new carbine came";
    EXPECT_NEAR(run.backAt - run.takenAt, 10.0, 0.1);
    ASSERT_TRUE(run.flareFound) << "the shaft's launcher shot no flare";
    EXPECT_LT(run.flareSeen, 13.0) << "the first flare comes early";
    EXPECT_TRUE(run.lightInScene) << "the flare's light reached the render scene";
    EXPECT_TRUE(run.lightLit);
    ASSERT_GE(run.flareGone, 0.0) << "the flare was never deleted";
    EXPECT_LT(Vec3Length(run.flareLast - run.flareTarget), 1.5f) << "deleted at its target";
    std::printf("[ spawner  ] carbine back %.2f s after it was taken; flare %.2f s to %.2f s\n",
                run.backAt - run.takenAt, run.flareSeen, run.flareGone);
}
