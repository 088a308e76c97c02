// The sample level's player and the Mk2 sight rifle lying on the overlook, in the running
// program: taken up onto the back (the carbine, the player's start weapon, staying in hand), its
// weapon key brings the rifle to hand, the second trigger raises the sight, and once the sight's
// raising has played the game view's field of view is its camera's divided by the sight's
// magnification and the HUD's zoom effect draws with the rifle's record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/GameController.h"
#include "game/GameView.h"
#include "app/ControllerAction.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeaponMoritiaMk2Zoom.h"
#include "render/post/PostProcessFilters.h"
#include "tests/app/AppHooksSupport.h"
#include "ui/hud/HUDEffect.h"
#include "ui/hud/HUDManager.h"

namespace {

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
class AppSightRifleTest : public AppRecordedLevelTest {};

constexpr double kSightRifleGiveUpAfter = 20.0;  // seconds of play
// The run plays a thirtieth of a second a frame on its own stopwatch, for at most the opening's
// hand-over of the view, the give-up time after it and a margin: on the wall clock it played as
// many frames as the machine could.
constexpr int kSightRifleMostFrames = int((30.0 + kSightRifleGiveUpAfter + 30.0) * 30.0);

}  // namespace

TEST_F(AppSightRifleTest, ThePlayerRaisesTheSightAndTheViewNarrowsByItsMagnification) {
    enum Stage { WAITING_FOR_VIEW, TAKING_UP, IN_HAND, RAISING, ZOOMED, CHECKED };
    struct {
        Stage stage = WAITING_FOR_VIEW;
        double viewedAt = -1.0, raisedAt = -1.0;
        float fieldOfView = 0.0f, cameraFieldOfView = 0.0f, hudFactor = 0.0f;
        bool hudActive = false, sightRaisingSeen = false;
        bool weaponKey = false, secondTrigger = false;
        RunFindings findings;
    } run;
    // The player records and the game's view the start-up makes: the first record reads the
    // first controller, the view follows what the session shows.
    App().CreatePlayers();
    App().CreateGameWindow();
    RunSteppedSampleLevel(kSightRifleMostFrames, [&](GameSession& session, double now) {
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!player) return;
        AIWeapon* held = player->GetActiveWeapon();
        auto* rifle = dynamic_cast<AIWeaponMoritiaMk2Zoom*>(held);
        if (run.viewedAt >= 0.0 && now - run.viewedAt > kSightRifleGiveUpAfter) session.SetFinished(true);
        switch (run.stage) {
        case WAITING_FOR_VIEW:
            if (session.GetMasterViewportOwner() != player) return;
            run.viewedAt = now;
            // The player's controller (the first) with the fifth weapon's and the second
            // trigger's bindings.
            ControllerManager::Instance().Clear();
            if (auto* controller = new GameController) {
                ControllerManager::Instance().Register(controller);
                controller->AddBinding(ACTION_WEAPON5, new HeldBinding(ACTION_WEAPON5, controller, run.weaponKey));
                controller->AddBinding(ACTION_FIRESECONDARY,
                                       new HeldBinding(ACTION_FIRESECONDARY, controller, run.secondTrigger));
            }
            // The player starts with the carbine alone; the rifle is taken up as walking over it
            // takes it, onto the back, so that its key has a switch to make.
            run.findings.Expect(held && held->GetWeaponType() == AIWT_MORITIA_MK2_CARBINE,
                                "the carbine is in hand at the start");
            if (auto* lying = Named<AIWeaponMoritiaMk2Zoom>("Cinderholt_OverlookRifle")) {
                player->AddWeapon(lying);
                run.findings.Expect(player->GetWeaponOfType(AIWT_MORITIA_MK2_ZOOM) == lying &&
                                        player->GetActiveWeapon() == held,
                                    "the overlook's rifle is carried, the carbine still in hand");
            } else {
                run.findings.Expect(false, "a sight rifle lies on the overlook");
            }
            run.weaponKey = true;
            run.stage = TAKING_UP;
            return;
        case TAKING_UP:
            if (!rifle) return;
            run.weaponKey = false;
            run.stage = IN_HAND;
            return;
        case IN_HAND:
            // The second trigger once the rifle is out: the sight goes up once.
            if (!rifle || rifle->GetMode() != AIWEAPMODE_INHAND) return;
            run.secondTrigger = true;
            run.stage = RAISING;
            return;
        case RAISING:
            // Held until the sight starts up, so that a frame of the player reads it.
            if (rifle && rifle->GetMode() == AIWEAPMODE_MODE12 && !run.sightRaisingSeen) {
                run.sightRaisingSeen = true;
                run.secondTrigger = false;
            }
            if (rifle && rifle->GetMode() == AIWEAPMODE_INHAND2) {
                run.raisedAt = now - run.viewedAt;
                run.stage = ZOOMED;
            }
            return;
        case ZOOMED: {
            // A frame after the sight is up, the view and the HUD have drawn with it.
            GameView* view = App().GetGameView();
            run.findings.Expect(view != nullptr, "the game has its view");
            if (view) {
                run.fieldOfView = view->GetFieldOfView();
                run.cameraFieldOfView = view->GetCamera().fieldOfView;
            }
            // The HUD's zoom effect asks the view's subject for its record: the player, which asks
            // the rifle in its hand. (This host runs no HUD frame of its own: its step is run here.)
            HUDEffectZoom* zoom = HUDManager::Instance().GetElements().zoom;
            run.findings.Expect(zoom != nullptr, "the HUD has its zoom effect");
            if (zoom) {
                zoom->Process();
                run.hudFactor = zoom->GetZoom()->record.factor;
                run.hudActive = zoom->GetZoom()->record.active != 0;
            }
            run.findings.Expect(rifle && rifle->GetMode() == AIWEAPMODE_INHAND2, "the sight stays up");
            run.stage = CHECKED;
            session.SetFinished(true);
            return;
        }
        case CHECKED:
            return;
        }
    });
    ControllerManager::Instance().Clear();
    App().DestroyGameWindow();
    App().DeletePlayers();
    ASSERT_GE(run.viewedAt, 0.0) << "play was never seen through the player's eyes";
    ASSERT_EQ(run.stage, CHECKED) << "the sight was never raised (stage " << int(run.stage) << ")";
    EXPECT_TRUE(run.sightRaisingSeen) << "the sight rose over its animation";
    EXPECT_TRUE(run.findings.problems.empty()) << ::testing::PrintToString(run.findings.problems);
    const float magnification = AIWeaponMoritiaMk2Zoom::GetTuning().zoomFactor;
    EXPECT_FLOAT_EQ(magnification, 3.0f);
    EXPECT_NEAR(run.cameraFieldOfView, run.fieldOfView / magnification, 1e-5f);
    EXPECT_FLOAT_EQ(run.hudFactor, magnification);
    EXPECT_TRUE(run.hudActive);
    std::printf("[ sight    ] raised %.2f s into play: field of view %.4f of %.4f\n", run.raisedAt,
                run.cameraFieldOfView, run.fieldOfView);
}
