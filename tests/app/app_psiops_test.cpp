// The psi-ops soldier the sample level keeps in reserve east of the square, in the running
// program: he stands from the start with the fake weapon his kind holds (unseen, never a pick-up);
// switched on as a level script would switch him on (the watch at the well switched off), with a
// blaster of the ridge brought in front of him, he spots it, fires his mind at it and it dies
// unhurt until then (no shot wore it down) within a few of his average kill times, which the
// level's register counts as a blaster killed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ai/bugs/AIBugBlaster.h"
#include "ai/humans/AIHuman.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/GameSession.h"
#include "ai/RegisterManager.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeaponPsiOpsFake.h"
#include "tests/app/AppHooksSupport.h"

namespace {

using PsiOpsRunTest = AppSampleLevelTest;

// How far in front of the soldier the blaster is set down, and how long the fight may take:
// many times the average kill time of 1 s, so that an unlucky run of draws still ends in time.
constexpr float kBlasterAhead = 12.0f;
constexpr double kPsiopsGiveUpAfter = 30.0;
// Frames of 1/30 s on the level run's stopwatch, so that the run and its draws repeat.
constexpr int kPsiopsMostFrames = 60 * 30;
constexpr double kStartAt = 2.0;

}  // namespace

TEST_F(PsiOpsRunTest, ThePsiOpsSoldierKillsABlasterWithHisMind) {
    enum Stage { WAITING, FIGHTING, COUNTING, DONE };
    struct : RunFindings {
        Stage stage = WAITING;
        double startedAt = -1.0, killedAt = -1.0;
        int frames = 0;
        bool aimedAtBlaster = false, firedAtBlaster = false, fakeInHand = false;
        float fullHealth = 0.0f, lastHealth = 0.0f;
        uint32_t killsBefore = 0;
        const void* blaster = nullptr;
    } run;
    // The draws as a run of the game has them (the program seeds the generator at its start; the
    // test host leaves it unseeded, every draw 0, which would kill in the first frame of fire),
    // and the host's state given back afterwards.
    const RandomR250Generator unseeded = GlobalRandomR250();
    SeedRandomR250();
    App().CreatePlayers();
    App().CreateGameWindow();
    AppHooksTest::RunSampleLevel(kPsiopsMostFrames, [&](GameSession& session) {
        const double now = session.GetClock().GetGameTime();
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        auto* seer = Named<AIHuman>("Cinderholt_PsiWarden");
        if (!player || run.stage == DONE) return;
        switch (run.stage) {
        case WAITING: {
            // A moment into play (his fight needs nothing of the player's).
            if (now < kStartAt) return;
            auto* blaster = Named<AIBugBlaster>("Cinderholt_RidgeBlaster_1");
            run.Expect(seer != nullptr, "the level holds its psi-ops soldier");
            run.Expect(blaster != nullptr, "the ridge holds its blasters");
            if (!seer || !blaster) {
                session.SetFinished(true);
                run.stage = DONE;
                return;
            }
            auto* fake = dynamic_cast<AIWeaponPsiOpsFake*>(seer->GetActiveWeapon());
            run.fakeInHand = fake != nullptr;
            run.Expect(seer->GetHumanType() == AIHUMAN_KELTAN_PSYOP, "he is of the psi-ops kind");
            run.Expect(!seer->IsActive(), "he waits switched off until a script wants him");
            if (fake) run.Expect(!fake->IsUsable(player), "nobody may pick his weapon up");
            // The watch at the well is switched off, so that nothing but his mind fights: their
            // carbines reach this far and would wear the blaster down.
            for (const char* name : {"Cinderholt_Warden_1", "Cinderholt_Warden_2", "Cinderholt_Warden_3", "Cinderholt_Sergeant"})
                if (auto* warden = Named<AIHuman>(name)) warden->SetActive(false);
            // Switched on, the blaster set down in front of him and woken.
            seer->SetActive(true);
            const Matrix44& m = seer->GetMatrix();
            const Vec3 ahead{m.m[2][0], 0.0f, m.m[2][2]};
            blaster->SetPosition(seer->GetPosition() + Vec3Normalize(ahead) * kBlasterAhead);
            blaster->UpdateContext();
            blaster->SetActive(true);
            run.blaster = blaster;
            run.fullHealth = run.lastHealth = blaster->GetHealth();
            run.killsBefore = RegisterManager::Instance()->GetKills(RegisterManager::KILLS_BLASTER);
            run.startedAt = now;
            run.stage = FIGHTING;
            return;
        }
        case FIGHTING: {
            auto* blaster = ObjectRegistry::Instance().FindLiveAs<AIBugBlaster>(run.blaster);
            if (seer) {
                if (auto* fake = dynamic_cast<AIWeaponPsiOpsFake*>(seer->GetActiveWeapon())) {
                    const bool atBlaster = blaster && fake->GetTarget() == blaster;
                    run.aimedAtBlaster = run.aimedAtBlaster || atBlaster;
                    run.firedAtBlaster = run.firedAtBlaster || (atBlaster && fake->GetMode() == AIWEAPMODE_FIRE1);
                } else {
                    run.fakeInHand = false;
                }
            }
            ++run.frames;
            if (!blaster || !blaster->IsAlive()) {
                run.killedAt = now;
                run.stage = COUNTING;
                return;
            }
            run.lastHealth = blaster->GetHealth();
            if (now - run.startedAt > kPsiopsGiveUpAfter) {
                run.stage = DONE;
                session.SetFinished(true);
            }
            return;
        }
        case COUNTING:
            // The register counts a bug once its death has run its course.
            if (RegisterManager::Instance()->GetKills(RegisterManager::KILLS_BLASTER) == run.killsBefore &&
                now - run.killedAt < 10.0)
                return;
            run.stage = DONE;
            session.SetFinished(true);
            return;
        case DONE:
            return;
        }
    });
    App().DestroyGameWindow();
    App().DeletePlayers();
    GlobalRandomR250().Restore(unseeded.GetTable(), unseeded.GetIndex());
    ASSERT_GE(run.startedAt, 0.0) << "the level never ran " << kStartAt << " s";
    EXPECT_TRUE(run.problems.empty()) << ::testing::PrintToString(run.problems);
    EXPECT_TRUE(run.fakeInHand) << "the psi-ops soldier holds the fake weapon throughout";
    ASSERT_GE(run.killedAt, 0.0) << "the blaster still lives " << kPsiopsGiveUpAfter << " s on";
    EXPECT_TRUE(run.aimedAtBlaster) << "his weapon had the blaster as its target";
    EXPECT_TRUE(run.firedAtBlaster) << "and fired at it";
    EXPECT_EQ(run.lastHealth, run.fullHealth) << "whole until the mind's kill: nothing else hurt it";
    EXPECT_EQ(RegisterManager::Instance()->GetKills(RegisterManager::KILLS_BLASTER), run.killsBefore + 1);
    std::printf("[ psi-ops  ] the blaster killed %.2f s (%d frames) after he was switched on\n", run.killedAt - run.startedAt,
                run.frames);
}



