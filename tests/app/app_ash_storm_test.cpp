// Cinderholt's ash storm, in a level run through the application's own services: the player
// walks onto the ridge path, whose trigger starts the storm; over its change time the sky's
// Rayleigh colour and density move from the town's to the storm's, ash blows round the player
// and ash streaks fall; once the brood's list has run (it blows the storm out) they move back to
// the town's own values over the clear weather's change time, and no new ash is kicked up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/AIAction.h"
#include "game/GameSession.h"
#include "particles/resources/ResourceParticleDustStorm.h"
#include "particles/systems/ParticleSystemDustStorm.h"
#include "player/AIPlayer.h"
#include "render/scene/RenAtmosphere.h"
#include "tests/app/AppHooksSupport.h"

namespace {

// The record outlives the frame callback, so each frame picks up at the stage the last one left.
// Stages only move forward, and any stage can jump straight to DONE when something it needs fails.
struct AshStorm : RunFindings {
    enum Stage { WAITING, CLIMBING, CHANGING, STORMY, CLEARING, DONE } stage = WAITING;
    // Game time at which the current stage began. It is reset at each change of stage, so every
    // limit below is counted from the stage's own start.
    double since = 0.0;
    Vec4 townColour;
    float townDensity = 0.0f;
    bool sawBetween = false;
    size_t dustBeforeClear = 0;
};

using AshStormTest = AppSampleLevelTest;

// Sum of the differences in the three colour channels; w is ignored.
float Distance(const Vec4& a, const Vec4& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

}  // namespace

TEST_F(AshStormTest, TheRidgeBringsTheAshStormAndTheBroodsEndBlowsItOut) {
    AshStorm ash;
    // At most a minute of the level's time, a thirtieth of a second a frame.
    RunSteppedSampleLevel(60 * 30, [&](GameSession& session, double now) {
        // Looked up afresh every frame. A null storm only means "not started yet" while climbing,
        // but is a failure once the change has begun.
        auto* player = Named<AIPlayer>("AIPlayer_0001");
        RenAtmosphere& air = RenAtmosphere::Instance();
        ParticleSystemDustStorm* storm = ParticleSystemDustStorm::FindInstance();
        // Ends the run from any stage. The text states what should hold, and is the finding when
        // it does not.
        auto stop = [&](bool holds, const std::string& what) {
            ash.Expect(holds, what);
            ash.stage = AshStorm::DONE;
            session.SetFinished(true);
        };
        switch (ash.stage) {
            case AshStorm::WAITING:
                if (now < 1.0) return;
                if (!player) return stop(false, "the player is placed");
                ash.Expect(!ParticleSystemDustStorm::IsStormActive(), "the town starts calm");
                // The town's sky is taken before the player is moved, since the final checks
                // compare against these values.
                ash.townColour = air.m_RayleighColour;
                ash.townDensity = air.m_RayleighCoefficient;
                player->SetPosition({-26.0f, 10.0f, 50.0f});
                player->UpdateContext();
                ash.since = now;
                ash.stage = AshStorm::CLIMBING;
                return;
            case AshStorm::CLIMBING:
                // The player is put back on the ridge every frame until the clearing starts, so
                // nothing can carry them off it.
                player->SetPosition({-26.0f, 10.0f, 50.0f});
                // Waiting for the interpolation too makes `since` the first frame the sky change
                // is seen, which the timing checks below rely on.
                if (storm && ParticleSystemDustStorm::IsStormActive() && storm->m_InterpolatingAtmosphere) {
                    ash.Expect(ParticleSystemDustStorm::GetResource() &&
                                       ParticleSystemDustStorm::GetResource()->GetName() == "Cinderholt_AshStorm_Weather",
                               "the ridge's storm takes the ash weather");
                    ash.since = now;
                    ash.stage = AshStorm::CHANGING;
                } else if (now > ash.since + 10.0) {
                    stop(false, "the ridge path's trigger starts the storm's sky change");
                }
                return;
            case AshStorm::CHANGING: {
                player->SetPosition({-26.0f, 10.0f, 50.0f});
                if (!storm) return stop(false, "the storm lives through its change");
                const ResourceParticleDustStorm* weather = ParticleSystemDustStorm::GetResource();
                // The resource's colour is unpacked so that it can be compared with the
                // atmosphere's Vec4.
                const Vec4 target = ParticleSystemDustStorm::UnpackColour(weather->m_RayleighColour);
                const float whole = Distance(ash.townColour, target);
                if (storm->m_InterpolatingAtmosphere) {
                    // In between means more than a tenth of the way from both ends: with a whole
                    // distance of 1.0, a sky 0.05 from the town's does not count, one 0.3 from it
                    // and 0.7 from the storm's does. A sky that jumped in one frame would never
                    // set the flag.
                    if (Distance(air.m_RayleighColour, ash.townColour) > 0.1f * whole &&
                        Distance(air.m_RayleighColour, target) > 0.1f * whole)
                        ash.sawBetween = true;
                    if (now > ash.since + weather->m_ChangeTime + 2.0)
                        stop(false, "the change ends within its change time");
                    return;
                }
                ash.Expect(ash.sawBetween, "the sky passes through colours between the town's and the storm's");
                // With a change time of 4 s, an end seen before 3.8 s fails here, and a change
                // still going after 6 s has failed above. The slack covers a change that began
                // shortly before it was first seen.
                ash.Expect(now >= ash.since + weather->m_ChangeTime - 0.2, "the change takes its change time");
                ash.Expect(Distance(air.m_RayleighColour, target) < 1e-6f, "the sky ends on the storm's colour");
                ash.Expect(std::fabs(air.m_RayleighCoefficient - weather->m_RayleighDensity) < 1e-9f,
                           "and on its Rayleigh density");
                ash.since = now;
                ash.stage = AshStorm::STORMY;
                return;
            }
            case AshStorm::STORMY: {
                player->SetPosition({-26.0f, 10.0f, 50.0f});
                // The particles get a second to build up before they are counted.
                if (now < ash.since + 1.0) return;
                ash.Expect(storm && storm->GetDust().GetLiveCount() > 20, "ash blows round the player");
                ash.Expect(storm && storm->GetRain().GetLiveCount() > 0, "ash streaks fall");
                ash.dustBeforeClear = storm ? storm->GetDust().GetLiveCount() : 0;
                auto* cleared = Named<AIAction>("Cinderholt_Brood_Cleared");
                if (!cleared) return stop(false, "the brood's end list is placed");
                // The list is run directly, so the test need not wait for the brood to be beaten.
                cleared->Run(player);
                ash.since = now;
                ash.stage = AshStorm::CLEARING;
                return;
            }
            case AshStorm::CLEARING: {
                if (!storm) return stop(false, "the storm lives on while it clears");
                const ResourceParticleDustStorm* weather = ParticleSystemDustStorm::GetResource();
                // The flag is still false from the finished storm change when this stage begins.
                // Without the half second, a clear that had not yet set it would pass for one
                // already over.
                if (storm->m_InterpolatingAtmosphere || now < ash.since + 0.5) {
                    if (now > ash.since + 10.0) stop(false, "the clear ends within its change time");
                    return;
                }
                ash.Expect(weather && weather->m_UseAtmosphereSettings, "the brood's end names the clear weather");
                ash.Expect(Distance(air.m_RayleighColour, ash.townColour) < 1e-6f, "the sky is the town's again");
                // Exact equality, unlike the colour: the town's own density has to come back, not
                // a value close to it. These checks repeat each frame until the wait below is
                // over, so a sky that drifts off again is caught as well.
                ash.Expect(air.m_RayleighCoefficient == ash.townDensity, "with the town's density");
                ash.Expect(storm->GetRain().GetLiveCount() == 0 || now < ash.since + 7.0, "the streaks thin out");
                if (now < ash.since + 5.0) return;  // the last ash lives out its four seconds
                // Ash kicked up before the list ran is gone after four seconds, so any still alive
                // at five was made after the storm was told to clear.
                ash.Expect(storm->GetDust().GetLiveCount() == 0, "no new ash is kicked up");
                stop(true, "");
                return;
            }
            case AshStorm::DONE:
                // Frames that still arrive after the session is marked finished change nothing.
                return;
        }
    });
    // A run that uses up its 1800 frames stops in an earlier stage and fails here, even if no
    // finding was recorded.
    ASSERT_EQ(ash.stage, AshStorm::DONE);
    EXPECT_TRUE(ash.problems.empty()) << ::testing::PrintToString(ash.problems);
}
