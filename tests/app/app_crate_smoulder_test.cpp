// The ore crate's smoulder in the sample level, run through the application's own services: it
// burns on the crate from the start, smoke rising from the crate's boxes, its crackle playing
// where it burns; the player who stands against the crate is singed once a second, and one who
// steps away is not.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "models/ModelDestructable.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "player/AIPlayer.h"
#include "tests/app/AppHooksSupport.h"

namespace {

float Wellbeing(const AIPlayer& player) { return player.m_ShieldVal + player.GetHealth(); }

struct Smoulder : RunFindings {
    double placedAt = -1.0;
    float before = 0.0f, after = 0.0f, away = 0.0f, awayAfter = 0.0f;
    int losses = 0, awayLosses = 0;
    float last = 0.0f;
    bool sounded = false, smoked = false, done = false;
};

using CrateSmoulderTest = AppSampleLevelTest;

}  // namespace

TEST_F(CrateSmoulderTest, TheCrateSmouldersCracklesAndSingesWhoeverStandsAgainstIt) {
    // The player stands against the crate for 3.2 s from its first frame (the smoulder checks
    // once a second: three checks, the first while its smoke may not yet reach the player), then
    // as long well away from it. The square's fire pocket goes up at 4 s: the stand is over by
    // then, and the away half is far beyond the pocket's reach.
    constexpr double kStand = 3.2;
    constexpr int kMostFrames = 40 * 30;
    Smoulder seen;
    int frames = 0;
    RunSteppedSampleLevel(kMostFrames, [&](GameSession& session, double now) {
        if (seen.done) return;
        if (++frames >= kMostFrames - 1) {
            seen.Expect(false, "the run ended before the stand was over");
            seen.done = true;
            return;
        }
        auto* smoulder = Named<ParticleSystemAnimatedOABB>("Cinderholt_CrateSmoulder");
        auto* crate = Named<ModelDestructable>("Cinderholt_OreCrate");
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        if (!smoulder || !crate) {
            seen.Expect(false, "the crate and its smoulder are there at " + std::to_string(now) + " s");
            seen.done = true;
            session.SetFinished(true);
            return;
        }
        seen.smoked |= !smoulder->GetParticles().empty() && smoulder->GetModel() == crate;
        if (AudioPlayable* playable = smoulder->GetPlayable())
            seen.sounded |= AudioPlayableManager::Instance().IsSounding(playable);
        if (!player || player->GetMode() == AIMODE_DEAD) return;
        const Vec3 centre = crate->GetWorldBox().GetCentre();
        if (seen.placedAt < 0.0) {
            seen.placedAt = now;
            seen.before = seen.last = Wellbeing(*player);
        }
        const double since = now - seen.placedAt;
        // Against the crate's side, then far off across the square.
        const Vec3 feet = since < kStand ? Vec3{centre.x + 0.3f, 0.0f, centre.z} : Vec3{30.0f, 0.0f, 12.0f};
        player->SetPosition(feet);
        player->UpdateContext();
        const float now_wellbeing = Wellbeing(*player);
        if (now_wellbeing < seen.last - 1e-4f) {
            if (since < kStand) ++seen.losses;
            if (since >= kStand + 0.5) ++seen.awayLosses;
        }
        seen.last = now_wellbeing;
        if (since < kStand) seen.after = now_wellbeing;
        if (since >= kStand + 0.5 && seen.away == 0.0f) seen.away = now_wellbeing;
        if (since >= 2.0 * kStand + 0.5) {
            seen.awayAfter = now_wellbeing;
            seen.done = true;
            session.SetFinished(true);
        }
    });
    std::printf("smoulder: placed at %.2f s, wellbeing %.2f -> %.2f in %d losses, away %.2f -> %.2f\n", seen.placedAt,
                seen.before, seen.after, seen.losses, seen.away, seen.awayAfter);
    EXPECT_TRUE(seen.problems.empty()) << ::testing::PrintToString(seen.problems);
    EXPECT_TRUE(seen.smoked) << "smoke rises from the crate";
    EXPECT_TRUE(seen.sounded) << "the smoulder crackles";
    ASSERT_GE(seen.placedAt, 0.0) << "the player came into play";
    EXPECT_LT(seen.after, seen.before) << "standing against the crate singes";
    EXPECT_GE(seen.losses, 2);
    EXPECT_LE(seen.losses, 3);
    EXPECT_EQ(seen.awayLosses, 0) << "well away, nothing more is lost";
}
