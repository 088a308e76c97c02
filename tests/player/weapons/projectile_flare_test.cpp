// The illumination flare: its three key points and times from the launch, the rise and the
// swaying descent, the light's range and flicker, the trails' hand-over, its light only with
// dynamic lights on, what a torn-down level keeps, and the launches that have no direction.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Builder.h"
#include "core/PQVariableSetMath.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/effects/ResourceObjectSFXProjectileFlare.h"
#include "player/weapons/AIProjectileFlare.h"
#include "render/device/RenderSettings.h"
#include "tests/player/weapons/GrenadeTestSupport.h"
#include "world/WorldObjectLight.h"

namespace {

// Fixture for the flare tests. Each one starts with dynamic lights on, so a launched flare has a
// light unless the test turns them off, and the render hooks are put back at the end, so one
// test's setting does not reach the next.
class ProjectileFlareTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        // The hooks are saved before DynamicLights replaces one of them; the other way round,
        // TearDown would restore the test's own setting.
        m_SavedSettings = GetRenderSettingsHooks();
        DynamicLights(1);
    }
    void TearDown() override {
        // The base goes first, so whatever it still tears down runs under the hooks the test used.
        GrenadeTest::TearDown();
        SetRenderSettingsHooks(m_SavedSettings);
    }
    static void DynamicLights(int32_t value) {
        // Starts from the current hooks and replaces just one, so the others keep working. The
        // lambda holds its own copy of value, since it is called long after this function has
        // returned.
        RenderSettingsHooks hooks = GetRenderSettingsHooks();
        hooks.graphicsDynamicLights = [value] { return value; };
        SetRenderSettingsHooks(hooks);
    }
    // A flare from the origin at 60 degrees to the point 25 m north, level with its start.
    AIProjectileFlare* Launch(const Vec3& target = {0, 0, 25}, float angle = 60.0f) {
        auto* flare = new AIProjectileFlare;
        flare->Launch({0, 0, 0}, target, angle);
        return flare;
    }
    // Frames of the step, each one update, until the time.
    void RunTo(AIProjectileFlare* flare, double time, double step = 0.1) {
        // The time is on the session clock, not counted from the launch. The last step is cut
        // short to land on it: from 0 to 0.25 in steps of 0.1 gives 0.1, 0.1 and 0.05. The 1e-9
        // keeps rounding from adding one more, almost empty frame. A time already past runs no
        // frame at all.
        while (GameTime::GetSessionGameTime() + 1e-9 < time) {
            Step(std::min(step, time - GameTime::GetSessionGameTime()));
            flare->Process();
        }
    }
    RenderSettingsHooks m_SavedSettings;
};

TEST_F(ProjectileFlareTest, ItReachesItsTopInTwoSecondsAboveTheTargetAndLandsOnIt) {
    AIProjectileFlare* flare = Launch();
    // Degrees by 0.017452 a degree, as the launchers' data has them: a hair under 60.
    const float a = 60.0f * 0.017452f;
    // The speed falls evenly to nothing at the top, so the average across is half the launch
    // speed's horizontal part: 50 x cos 60 = 25 m/s, halved to 12.5, takes 2 s for 25 m.
    EXPECT_NEAR(flare->GetTopTime() - flare->GetLaunchTime(), 25.0 / (0.5 * 50.0 * std::cos(a)), 1e-5);
    EXPECT_NEAR(flare->GetTopTime() - flare->GetLaunchTime(), 2.0, 1e-3);
    // The top stands straight over the target, at the height where the launch line passes over it:
    // 25 x tan 60 = 43.3 m.
    EXPECT_NEAR(flare->GetTop().y, 25.0f * std::tan(a), 1e-3f);
    EXPECT_NEAR(flare->GetTop().y, 43.3f, 0.01f);
    // The descent is at the constant fall rate of 5 m/s: 43.3 / 5 = 8.66 s.
    EXPECT_NEAR(flare->GetEndTime() - flare->GetTopTime(), flare->GetTop().y / 5.0, 1e-4);
    EXPECT_NEAR(flare->GetEndTime() - flare->GetTopTime(), 8.66, 0.01);
    EXPECT_EQ(flare->GetPosition(), Vec3(0, 0, 0));
    // Half way up in time it has covered three quarters of the rise (its speed falls evenly).
    RunTo(flare, 1.0, 0.05);
    EXPECT_NEAR(flare->GetPosition().z, 25.0f * 0.75f, 0.01f);
    EXPECT_NEAR(flare->GetPosition().y, flare->GetTop().y * 0.75f, 0.01f);
    EXPECT_NEAR(flare->GetPosition().x, 0.0f, 1e-5f);
    // The two runs bracket the end time by one frame on either side: the flare must not be queued
    // for deletion before it, and must be after it.
    RunTo(flare, flare->GetEndTime() - 0.05, 0.05);
    EXPECT_FALSE(flare->IsDeletionQueued());
    RunTo(flare, flare->GetEndTime() + 0.05, 0.05);
    EXPECT_TRUE(flare->IsDeletionQueued());
    // The last frame's sway and fall are all that is left.
    EXPECT_LT(Vec3Length(flare->GetPosition() - Vec3(0, 0, 25)), 0.25f + 0.05f * 5.0f + 1e-3f);
    // Process only queues the deletion; the events carry it out. From here on the pointer must not
    // be used, so the test counts the flares among the objects instead.
    RunEvents();
    int flares = 0;
    for (GameObject* object : m_Objects) flares += dynamic_cast<AIProjectileFlare*>(object) != nullptr;
    EXPECT_EQ(flares, 0);
}

TEST_F(ProjectileFlareTest, TheEnvelopeIsNothingAtTheTopAndTheTargetAndFullHalfWay) {
    struct Case {
        float v, e;
    };
    // The four values agree with 1 - (2v - 1)^8, v being the share of the descent that has passed.
    // At 0.25 that is 1 - 0.5^8 = 0.99609, so the curve is already almost full a quarter of the
    // way down. The tolerance is tight enough to tell that from 1.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{1.0f, 0.0f}, Case{0.5f, 1.0f}, Case{0.25f, 1.0f - 0.0625f * 0.0625f}}) {
        EXPECT_NEAR(AIProjectileFlare::Envelope(c.v), c.e, 1e-6f) << c.v;
    }
}

TEST_F(ProjectileFlareTest, TheLightNeverGoesOffRisingAndFlickersWithinItsBoundsSinking) {
    AIProjectileFlare* flare = Launch();
    ASSERT_NE(flare->GetLight(), nullptr);
    // Stops a frame short of the top, so that no checked frame belongs to the descent, where the
    // light may be off.
    while (GameTime::GetSessionGameTime() < flare->GetTopTime() - 0.01) {
        Step(0.01);
        flare->Process();
        ASSERT_TRUE(flare->GetLightStatus());
        EXPECT_FLOAT_EQ(flare->GetLightRange(), 5.0f) << "Range_Part1 while rising";
        EXPECT_FLOAT_EQ(flare->GetLight()->GetRange(), 5.0f);
    }
    bool status = flare->GetLightStatus();
    double changedAt = GameTime::GetSessionGameTime();
    int switches = 0;
    while (GameTime::GetSessionGameTime() < flare->GetEndTime() - 0.02) {
        Step(0.01);
        // Read before the update, because a switch in Process overwrites it with the end of the
        // new period.
        const double next = flare->GetNextLightChange();
        flare->Process();
        const double now = GameTime::GetSessionGameTime();
        if (flare->GetLightStatus() != status) {
            ++switches;
            status = flare->GetLightStatus();
            // A period lasts within its bounds (0.1 to 0.2 s), to within the frame that ends it.
            const double period = flare->GetNextLightChange() - now;
            EXPECT_GE(period, 0.1 - 1e-6);
            EXPECT_LE(period, 0.2 + 1e-6);
            EXPECT_GT(now, next);
            changedAt = now;
        }
        // All the trails dim and brighten with the light, at a quarter of their colour while it is
        // off, including those that are not burning.
        for (int i = 0; i < AIProjectileFlare::TRAIL_COUNT; ++i)
            EXPECT_FLOAT_EQ(flare->GetTrail(i)->m_ColourScale, status ? 1.0f : 0.25f);
        if (!status) {
            EXPECT_EQ(flare->GetLightRange(), 0.0f);
            EXPECT_EQ(flare->GetLight()->GetRange(), 0.0f);
        } else {
            // Range_Part2 x the envelope, within the random 10 percent.
            const float v = float((now - flare->GetTopTime()) / (flare->GetEndTime() - flare->GetTopTime()));
            const float e = AIProjectileFlare::Envelope(v);
            // The 10 percent is the whole width, 5 either way: at the full envelope of 1 the range
            // lies between 95 and 105.
            EXPECT_LE(flare->GetLightRange(), 100.0f * e * 1.05f + 1e-4f);
            EXPECT_GE(flare->GetLightRange(), 100.0f * e * 0.95f - 1e-4f);
        }
        // Sinking, the second pair burns, the first does not; the second flare at the envelope.
        EXPECT_FALSE(flare->GetTrail(AIProjectileFlare::TRAIL_FLARE1)->m_bLaunch);
        EXPECT_TRUE(flare->GetTrail(AIProjectileFlare::TRAIL_SMOKE2)->m_bLaunch);
    }
    // The fewest switches come from the longest periods: about 8.65 s of descent, at 0.2 s and up
    // to one 0.01 s frame each, still gives 8.65 / 0.21 = 41.
    EXPECT_GT(switches, 40);
    (void)changedAt;
}

TEST_F(ProjectileFlareTest, TheRisingTrailsAreTheFirstPairAndTheSwayRunsAlongTheLaunch) {
    AIProjectileFlare* flare = Launch({0, -10, 25});
    EXPECT_TRUE(flare->GetTrail(AIProjectileFlare::TRAIL_FLARE1)->m_bLaunch);
    EXPECT_TRUE(flare->GetTrail(AIProjectileFlare::TRAIL_SMOKE1)->m_bLaunch);
    EXPECT_FALSE(flare->GetTrail(AIProjectileFlare::TRAIL_FLARE2)->m_bLaunch);
    EXPECT_FALSE(flare->GetTrail(AIProjectileFlare::TRAIL_SMOKE2)->m_bLaunch);
    // The trails hold the address of the flare's own matrix, so they follow it without being
    // moved, and must be released from it before the flare is gone.
    for (int i = 0; i < AIProjectileFlare::TRAIL_COUNT; ++i)
        EXPECT_EQ(flare->GetTrail(i)->GetAttachment(), &flare->GetMatrix());
    // The sway is the launch direction laid flat and scaled to 0.25 m. The target lies 10 m lower
    // here, yet the vector has no vertical part.
    EXPECT_EQ(flare->GetWave(), Vec3(0, 0, 0.25f));
    // From the top onto the target, the flare strays from the straight line only northwards or
    // southwards.
    RunTo(flare, flare->GetTopTime() + 0.01);
    // Keeps the largest stray, because the upper bound alone would also pass for a flare that does
    // not sway.
    float strayMost = 0.0f;
    while (GameTime::GetSessionGameTime() < flare->GetEndTime() - 0.1) {
        Step(0.05);
        flare->Process();
        const Vec3 p = flare->GetPosition();
        EXPECT_NEAR(p.x, 0.0f, 1e-5f);
        EXPECT_LE(std::fabs(p.z - 25.0f), 0.25f + 1e-4f);
        strayMost = std::max(strayMost, std::fabs(p.z - 25.0f));
        // The second flare trail takes its intensity from the same envelope as the light, so it
        // grows from nothing at the top and dies away at the target.
        EXPECT_FLOAT_EQ(flare->GetTrail(AIProjectileFlare::TRAIL_FLARE2)->GetIntensity(),
                        AIProjectileFlare::Envelope(float((GameTime::GetSessionGameTime() - flare->GetTopTime()) /
                                                          (flare->GetEndTime() - flare->GetTopTime()))));
    }
    EXPECT_GT(strayMost, 0.2f);
}

TEST_F(ProjectileFlareTest, ALightOnlyWithDynamicLightsOn) {
    DynamicLights(0);
    AIProjectileFlare* dark = Launch();
    EXPECT_EQ(dark->GetLight(), nullptr);
    // 3 s is past the top at 2 s, so neither the rise nor the start of the descent makes a light
    // for a flare launched without one.
    RunTo(dark, 3.0);
    EXPECT_EQ(dark->GetLight(), nullptr);
    // The setting counts when a flare is launched, and 2 turns the light on just as 1 does.
    DynamicLights(2);
    AIProjectileFlare* lit = Launch();
    WorldObjectLight* light = lit->GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetType(), LIGHT_POINT);
    EXPECT_EQ(light->GetStorageClass(), GameObject::STORAGE_TRANSIENT);
    EXPECT_EQ(light->GetPriority(), LIGHTPRIORITY_LOWEST);
    EXPECT_EQ(light->GetInfluence(), LIGHTINFLUENCE_BOTH);
    EXPECT_TRUE(light->GetDynamic());
    EXPECT_TRUE(light->IsEffectLight());
    EXPECT_EQ(light->GetDiffuse(), Vec4(1, 1, 1, 1));
}

TEST_F(ProjectileFlareTest, TheEffectResourceGivesTheColourAndTheFlight) {
    // While it exists, this object is the instance whose tuning a launch takes; the tests that
    // make none fly on the defaults. It has to be deleted at the end, or later flares would take
    // its values.
    auto* effect = new ResourceObjectSFXProjectileFlare;
    EXPECT_EQ(ResourceObjectSFXProjectileFlare::GetInstance(), effect);
    // The variables must be declared before Find can return them, and the texts set below reach
    // m_Tuning only through ReadVariables.
    effect->DeclareVariables();
    PQVariableSet* set = effect->GetVariableSet();
    set->Find("LightColour")->FromString("2164228160", false);  // 0x80FF8040
    set->Find("LaunchSpeed")->FromString("20", false);
    set->Find("FallRate")->FromString("2", false);
    set->Find("Range1_T")->FromString("0.5", false);
    set->Find("Range1_Pcent_At_T")->FromString("2", false);
    effect->ReadVariables();
    // The packed number holds alpha in its top byte, then red, green and blue: 80 FF 80 40 becomes
    // x = 1, y = 128/255, z = 64/255 and w = 128/255.
    const Vec4 colour = effect->m_Tuning.GetLightColour();
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.y, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour.z, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour.w, 128.0f / 255.0f);
    AIProjectileFlare* flare = Launch({0, 0, 10}, 45.0f);
    EXPECT_EQ(flare->GetLight()->GetDiffuse(), colour);
    // 10 m at 20 cos 45 across: 10 / (0.5 x 14.14) s up, 10 m high, 5 s down at 2 m/s.
    EXPECT_NEAR(flare->GetTopTime() - flare->GetLaunchTime(), 10.0 / (0.5 * 20.0 * std::cos(45.0 * 0.017452)), 1e-4);
    EXPECT_NEAR(flare->GetEndTime() - flare->GetTopTime(), flare->GetTop().y / 2.0, 1e-4);
    // The rising ramp: Range_Part1 at the start, twice it from half the rise on.
    const double rise = flare->GetTopTime() - flare->GetLaunchTime();
    // A quarter of the rise is half of the 0.5 over which the range doubles, so the factor is 1 +
    // 0.5 x (2 - 1) = 1.5, or 7.5 m. The tolerance covers the float times.
    RunTo(flare, rise * 0.25, 0.01);
    EXPECT_NEAR(flare->GetLightRange(), 5.0f * 1.5f, 0.05f);
    RunTo(flare, rise * 0.75, 0.01);
    EXPECT_FLOAT_EQ(flare->GetLightRange(), 10.0f);
    delete effect;
    EXPECT_EQ(ResourceObjectSFXProjectileFlare::GetInstance(), nullptr);
}

TEST_F(ProjectileFlareTest, LaunchesWithoutADirectionOrAFallRateStayFinite) {
    struct Case {
        const char* what;
        Vec3 target;
        float angle;
        float fallRate;
    };
    // Each case takes away a divisor: a target straight above or below leaves no horizontal
    // direction, 90 degrees brings the speed across close to 0, and a fall rate of 0 gives the
    // descent no speed.
    const Case cases[] = {
        {"target straight above", {0, 30, 0}, 60.0f, 5.0f},
        {"target straight below", {0, -30, 0}, 60.0f, 5.0f},
        {"straight up", {0, 0, 25}, 90.0f, 5.0f},
        {"no fall rate", {0, 0, 25}, 60.0f, 0.0f},
    };
    auto* effect = new ResourceObjectSFXProjectileFlare;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        effect->m_Tuning.fallRate = c.fallRate;

        AIProjectileFlare* flare = Launch(c.target, c.angle);
        for (const Vec3& v : {flare->GetTop(), flare->GetWave(), flare->GetPosition()})
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_TRUE(std::isfinite(flare->GetTopTime()) && std::isfinite(flare->GetEndTime()));
        // Equal times are allowed, a descent that takes no time; an end before the top is not.
        EXPECT_GE(flare->GetEndTime(), flare->GetTopTime());
        for (int i = 0; i < 20; ++i) {
            Step(0.1);
            flare->Process();
            const Vec3 p = flare->GetPosition();
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            EXPECT_TRUE(std::isfinite(flare->GetLightRange()));
        }
        // The frames above never run the events, so even a flare that has queued its own deletion
        // is still here for the test to delete.
        delete flare;
    }
    delete effect;
}

TEST_F(ProjectileFlareTest, ATornDownLevelKeepsTheTrailsAndTheLightAPlayedOneLetsThemGo) {
    AIProjectileFlare* torn = Launch();
    WorldObjectLight* light = torn->GetLight();
    ParticleSystemSmokeTrail* trail = torn->GetTrail(AIProjectileFlare::TRAIL_FLARE1);
    // The phase at the moment of deletion decides what the flare's destructor does with its light
    // and trails, so it is set around the delete alone.
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    delete torn;
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    ASSERT_TRUE(ObjectRegistry::Instance().FindLive(light));
    EXPECT_TRUE(trail->m_bLaunch);
    EXPECT_FALSE(trail->m_bAutoDelete);
    EXPECT_EQ(trail->GetAttachment(), nullptr) << "it keeps no matrix of a dead flare";

    AIProjectileFlare* played = Launch();
    WorldObjectLight* itsLight = played->GetLight();
    ParticleSystemSmokeTrail* itsTrail = played->GetTrail(AIProjectileFlare::TRAIL_SMOKE2);
    // Deleted in the running phase, the flare takes its light with it, while the trail outlives it
    // and is left to delete itself.
    delete played;
    EXPECT_FALSE(ObjectRegistry::Instance().FindLive(itsLight));
    EXPECT_FALSE(itsTrail->m_bLaunch);
    EXPECT_TRUE(itsTrail->m_bAutoDelete);
}

TEST_F(ProjectileFlareTest, AQuickSaveKeepsItsFlight) {
    AIProjectileFlare* flare = Launch();
    flare->DeclareVariables();
    // The trail is saved as text in m_pTrailFlare1, so it gets a name by which the copy can find
    // the same object again.
    flare->GetTrail(AIProjectileFlare::TRAIL_FLARE1)->SetName("Flare_Ember_Trail");
    RunTo(flare, 3.0);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    flare->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* copy = new AIProjectileFlare;
    copy->DeclareVariables();
    PQVariableSet* from = FindMember<PQVariableSet>(flare->GetVariableSet(), AIProjectileFlare::kQuickSaveGroup);
    PQVariableSet* to = FindMember<PQVariableSet>(copy->GetVariableSet(), AIProjectileFlare::kQuickSaveGroup);
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->GetLockState(), 2);
    // Stands in for the save file by carrying the values from one group to the other, vectors by
    // value and the rest as text. The launch time is not carried over, so it is not compared
    // below.
    for (const char* name : {"m_Vel_0_", "m_Pos_1_", "m_Pos_2_", "m_WaveVec"})
        FindMember<PQVariableSetVector3>(to, name)->SetValue(FindMember<PQVariableSetVector3>(from, name)->GetValue());
    for (const char* name : {"m_Time_1_", "m_Time_2_", "LightStatus", "NextLightChangeStatusTime", "m_pTrailFlare1"})
        to->Find(name)->FromString(from->Find(name)->ToString(), true);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    copy->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_NEAR(copy->GetTopTime(), flare->GetTopTime(), 1e-3);
    EXPECT_NEAR(copy->GetEndTime(), flare->GetEndTime(), 1e-3);
    EXPECT_EQ(copy->GetTarget(), flare->GetTarget());
    EXPECT_EQ(copy->GetTrail(AIProjectileFlare::TRAIL_FLARE1), flare->GetTrail(AIProjectileFlare::TRAIL_FLARE1));
}

TEST_F(ProjectileFlareTest, ADamagedSaveOfNoNumberTimesEndsTheFlightAndNothingBecomesNoNumber) {
    auto* flare = new AIProjectileFlare;
    flare->DeclareVariables();
    PQVariableSet* group = FindMember<PQVariableSet>(flare->GetVariableSet(), AIProjectileFlare::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    group->Find("m_Time_0_")->FromString("nan", true);
    // A finite number as a double, but beyond the largest float of about 3.4e38, so it turns
    // infinite once it is narrowed to one.
    group->Find("m_Time_1_")->FromString("1e39", true);
    group->Find("m_Time_2_")->FromString("-inf", true);
    group->Find("NextLightChangeStatusTime")->FromString("nan", true);
    FindMember<PQVariableSetVector3>(group, "m_Pos_1_")->SetValue({NAN, 0, INFINITY});
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    flare->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    for (double t : {flare->GetLaunchTime(), flare->GetTopTime(), flare->GetEndTime(), flare->GetNextLightChange()})
        EXPECT_TRUE(std::isfinite(t));
    EXPECT_EQ(flare->GetTop(), Vec3(0, 0, 0));
    flare->BuildCollidables();
    Step(0.1);
    flare->Process();
    // The times put in place of the damaged ones leave no flight to resume, so the first update
    // queues the deletion, and that update must still leave a finite position and range.
    EXPECT_TRUE(flare->IsDeletionQueued());
    EXPECT_TRUE(std::isfinite(flare->GetPosition().x) && std::isfinite(flare->GetLightRange()));
}

}  // namespace
