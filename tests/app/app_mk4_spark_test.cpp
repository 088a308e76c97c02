// The Mk4's spark in the running program: the sample level's player, handed the ridge's Mk4
// rifle, walks up to the square's chariot and holds the trigger with the chariot in its sights;
// every round that strikes the chariot sparks a hit flash a tenth short of where it struck, drawn
// with the look the shared particle resources give it.
// The player is moved as its own frame moves it (its position, which its step places), and the
// chariot is left where it stands, its collision where the level put it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/bugs/AIBug.h"
#include "app/ControllerAction.h"
#include "app/GameController.h"
#include "core/ObjectRegistry.h"
#include "particles/systems/ParticleSystemMoritiaMk4HitFlash.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeaponMoritiaMk4.h"
#include "tests/app/AppHooksSupport.h"

namespace {

constexpr int kMk4SparkMostFrames = 40 * 30;
// How far from the chariot the player stands, and how many frames it holds the trigger.
constexpr float kStandOff = 7.0f;
constexpr int kFramesFiring = 20;

class Mk4SparkRunTest : public AppRecordedLevelTest {};

// The distance from a point to a box (0 inside).
float Outside(const Vec3& p, const AABoundingBox& box) {
    const Vec3 lo = box.GetMin(), hi = box.GetMax();
    const Vec3 out{std::max({lo.x - p.x, 0.0f, p.x - hi.x}), std::max({lo.y - p.y, 0.0f, p.y - hi.y}),
                   std::max({lo.z - p.z, 0.0f, p.z - hi.z})};
    return Vec3Length(out);
}

// Turns the player's view onto a point: the heading its frame keeps and the view's pitch
// (positive looks down).
void AimAt(AIPlayer& player, const AIWeapon& rifle, const Vec3& at) {
    Vec3 origin, direction;
    rifle.GetShotRay(origin, direction);
    const Vec3 d = at - origin;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    if (flat <= 0.0f) return;
    player.SetRotation(0.0f, std::atan2(d.x, d.z), 0.0f);
    player.m_ViewPitch = -std::atan2(d.y, flat);
}

}  // namespace

TEST_F(Mk4SparkRunTest, EveryRoundIntoTheChariotSparksAHitFlashJustShortOfIt) {
    enum Stage { WAITING_FOR_VIEW, TAKING_MK4, WALKING_UP, FIRING, DONE };
    struct {
        Stage stage = WAITING_FOR_VIEW;
        bool trigger = false;
        uint64_t flashesBefore = 0, flashes = 0, roundsBefore = 0, rounds = 0, bugHits = 0;
        float farthest = 0.0f;  // the farthest a live flash stood from the chariot's box
        uint64_t unlooked = 0;  // live flashes with no look to draw with
        int frames = 0;
    } run;
    App().CreatePlayers();
    App().CreateGameWindow();
    AppHooksTest::RunSampleLevel(kMk4SparkMostFrames, [&](GameSession& session) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player || run.stage == DONE) return;
        auto* mk4 = Named<AIWeaponMoritiaMk4>("Cinderholt_RidgeEv4");
        auto* chariot = Named<AIBug>("Cinderholt_SquareChariot_1");
        if (!mk4 || !chariot) {
            ADD_FAILURE() << "the level holds its Mk4 and its chariot";
            run.stage = DONE;
            session.SetFinished(true);
            return;
        }
        AABoundingBox box = chariot->GetWorldBox();
        switch (run.stage) {
            case WAITING_FOR_VIEW: {
                if (session.GetMasterViewportOwner() != player || player->m_pDropPod.Get()) return;
                ControllerManager::Instance().Clear();
                auto* controller = new GameController;
                ControllerManager::Instance().Register(controller);
                controller->AddBinding(ACTION_FIREPRIMARY, new HeldBinding(ACTION_FIREPRIMARY, controller, run.trigger));
                player->AddWeapon(mk4);
                player->SwitchToWeapon(mk4);
                run.stage = TAKING_MK4;
                return;
            }
            case TAKING_MK4: {
                if (player->GetActiveWeapon() != mk4 || mk4->GetMode() != AIWEAPMODE_INHAND) return;
                // A few paces from the chariot on the side the player came from, on its ground.
                Vec3 away = player->m_Position - chariot->GetPosition();
                away.y = 0.0f;
                const float length = Vec3Length(away);
                away = length > 0.0f ? away * (1.0f / length) : Vec3{0, 0, -1};
                player->m_Position = chariot->GetPosition() + away * kStandOff;
                player->m_PrevPosition = player->m_Position;
                // It takes the rounds without dying, and waits where it stands.
                chariot->SetHealth(100000.0f);
                run.stage = WALKING_UP;
                return;
            }
            case WALKING_UP:
                // A frame for the player's step to place it, and the view to settle on the chariot.
                AimAt(*player, *mk4, box.GetCentre());
                if (++run.frames < 5) return;
                run.frames = 0;
                run.flashesBefore = ParticleSystemMoritiaMk4HitFlash::GetStartCount();
                run.roundsBefore = AIWeapon::GetPlayerRoundsHit();
                run.trigger = true;
                run.stage = FIRING;
                return;
            case FIRING: {
                AimAt(*player, *mk4, box.GetCentre());
                if (mk4->GetLastShotHit() == chariot) ++run.bugHits;
                for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
                    if (auto* flash = dynamic_cast<ParticleSystemMoritiaMk4HitFlash*>(object)) {
                        run.farthest = std::max(run.farthest, Outside(flash->GetPosition(), box));
                        if (!flash->GetFlash().m_Type || !flash->GetSpray().m_Type) ++run.unlooked;
                    }
                if (++run.frames < kFramesFiring) return;
                run.trigger = false;
                run.flashes = ParticleSystemMoritiaMk4HitFlash::GetStartCount() - run.flashesBefore;
                run.rounds = AIWeapon::GetPlayerRoundsHit() - run.roundsBefore;
                run.stage = DONE;
                session.SetFinished(true);
                return;
            }
            case DONE:
                return;
        }
    });
    ControllerManager::Instance().Clear();
    App().DestroyGameWindow();
    App().DeletePlayers();
    ASSERT_EQ(run.stage, DONE) << "the player never took the Mk4 up";
    std::printf("[ mk4 spark ] %llu rounds struck a creature, %llu sparks, farthest %.3f from the hull\n",
                (unsigned long long)run.rounds, (unsigned long long)run.flashes, run.farthest);
    EXPECT_GT(run.bugHits, 0u) << "no round struck the chariot";
    EXPECT_GT(run.flashes, 0u) << "no round sparked";
    EXPECT_EQ(run.flashes, run.rounds) << "one spark for every round that struck";
    // A tenth short of the hull, along the shot: within reach of the box, never off in the street.
    EXPECT_LE(run.farthest, 0.11f);
    // The flash takes its look from the shared particle resources, or draws nothing.
    EXPECT_EQ(run.unlooked, 0u) << "a flash without its particle type";
}
