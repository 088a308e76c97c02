// Blood in the running sample level: a spurt started where a warden stands, as the soldiers'
// damage code starts one, predicts where its drops meet the ground; the splat decal it schedules
// is placed in the zone holding that point when the game reaches the predicted time, and not
// before.
#include <gtest/gtest.h>

#include <string>

#include "ai/AIEntity.h"
#include "app/Settings.h"
#include "game/GameSession.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "tests/app/AppHooksSupport.h"
#include "platform/math/Math.h"
#include "world/AABoundingBox.h"
#include "world/WorldObjectContext.h"


namespace {

struct Splat : RunFindings {
    enum Stage { WAITING, SCHEDULED, DONE } stage = WAITING;
    WorldObjectContext* zone = nullptr;
    int32_t decalsBefore = -1;
    double due = 0.0;          // the game time the splat is placed at
    bool roseEarly = false;    // the count rose before the predicted time
    double roseAt = -1.0;      // the first frame the count was above its start
    int launches = 0;
    int32_t adaptive = -1;     // the setting before the run changed it
};

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using BloodSplatTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most its stages'
// limits and a margin: on the wall clock it played as many frames as the machine could.
constexpr int kBloodSplatMostFrames = 30 * 30;

}  // namespace

TEST_F(BloodSplatTest, ASpurtAtAWardensFeetPlacesItsSplatInTheZoneAtThePredictedTime) {
    Splat splat;
    RunSteppedSampleLevel(kBloodSplatMostFrames, [&](GameSession& session, double now) {
        auto* warden = Named<AIEntity>("Cinderholt_Warden_1");
        switch (splat.stage) {
            case Splat::WAITING: {
                if (now < 1.0) return;
                splat.Expect(warden != nullptr, "the level has its first warden");
                if (!warden) {
                    splat.stage = Splat::DONE;
                    session.SetFinished(true);
                    return;
                }
                // A hit at the warden's chest, bleeding straight down: the drops fall from there.
                const Vec3 at = warden->GetPosition() + Vec3{0.0f, 1.0f, 0.0f};
                const Vec3 down{0.0f, 0.0f, 0.0f};
                auto* probe = new ParticleSystemBloodSpurt;
                Vec3 point, normal;
                double ahead = 0.0;
                const bool lands = probe->PredictSplat(at, down, point, normal, ahead);
                delete probe;
                splat.Expect(lands, "the drops meet the ground below the warden");
                WorldObjectContext* root = WorldObjectContext::GetRoot();
                AABoundingBox where;
                where.Set(point, point);
                splat.zone = root ? root->FindContaining(where, true) : nullptr;
                splat.Expect(splat.zone != nullptr, "a zone holds the point where the drops land");
                if (!lands || !splat.zone) {
                    splat.stage = Splat::DONE;
                    session.SetFinished(true);
                    return;
                }
                splat.decalsBefore = splat.zone->GetDecalCount();
                // With adaptive performance on, a splat is placed only above 30 frames a second of
                // real time, which a loaded test machine may not reach: the check runs at a fixed
                // effect quality.
                splat.adaptive = Settings::Instance()->GetAdaptivePerformance();
                Settings::Instance()->SetAdaptivePerformance(0);
                // One spurt in four predicts its splat: start them until one has.
                const uint64_t splats = ParticleSystemBloodSpurt::GetSplatCount();
                while (ParticleSystemBloodSpurt::GetSplatCount() == splats && splat.launches < 64) {
                    (new ParticleSystemBloodSpurt)->Start(at, down);
                    ++splat.launches;
                }
                splat.Expect(ParticleSystemBloodSpurt::GetSplatCount() == splats + 1, "one spurt predicted a splat");
                splat.due = now + ahead;
                splat.stage = Splat::SCHEDULED;
                return;
            }
            case Splat::SCHEDULED: {
                const int32_t decals = splat.zone->GetDecalCount();
                if (decals > splat.decalsBefore && splat.roseAt < 0.0) {
                    splat.roseAt = now;
                    if (now < splat.due - 1e-6) splat.roseEarly = true;
                }
                if (now > splat.due + 1.0) {
                    splat.stage = Splat::DONE;
                    session.SetFinished(true);
                }
                return;
            }
            case Splat::DONE:
                return;
        }
    });
    if (splat.adaptive >= 0) Settings::Instance()->SetAdaptivePerformance(splat.adaptive);
    ASSERT_EQ(splat.stage, Splat::DONE);
    EXPECT_TRUE(splat.problems.empty()) << ::testing::PrintToString(splat.problems);
    EXPECT_GE(splat.roseAt, 0.0) << "the splat was placed";
    EXPECT_FALSE(splat.roseEarly) << "not before its time, " << splat.due << ", but at " << splat.roseAt;
    // Placed in the first frame at or after the predicted time (a frame is at most a tenth).
    EXPECT_LE(splat.roseAt, splat.due + 0.1);
}
