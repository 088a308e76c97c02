// The guns' muzzle flashes and tracers: the rifle flash's phases, rests, fade, roll and light,
// the shotgun's two billboards, the single-billboard flash's cells, and the tracer streaks'
// pace, rate limit and muzzle start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleMoritiaMuzzleFlash.h"
#include "particles/resources/ResourceParticleMuzzleFlash.h"
#include "particles/resources/ResourceParticleTracerFire.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemMoritiaMuzzleFlash.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "render/scene/RenCamera.h"
#include "resources/ResourceManager.h"
#include "world/WorldObjectLight.h"

namespace {

// Runs flashes and tracers on a clock the tests move by hand. SetUp points the process-wide hooks
// (real time, session clock, object list, particle host) at this fixture's own members, and
// TearDown unhooks them. A test makes a named resource, lets a system find it by that name, starts
// or fires it, then alternates Step and Process and reads the particle records. Step without
// Process changes no record, and Process without Step sees no time pass.
class MuzzleFlashTest : public ::testing::Test {
protected:
    // The stopwatch goes back to 0 before the clock is reset, so the first Step measures from zero
    // and not from where the last test left the static. Reseeding makes the random draws repeat
    // from run to run.
    void SetUp() override {
        ReseedParticleRandom();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetRealTimeSource(&Stopwatch);
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        SetParticleHost({});
    }
    // The global pointers are cleared here because m_Clock and m_Objects die with the fixture
    // right afterwards, and whatever asked for the session clock or the current list later would
    // reach a dead member. The host is emptied first, since a test may have left its own callbacks
    // in it.
    void TearDown() override {
        SetParticleHost({});
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        DestroyTuningAndResources();
    }
    // Moves the stopwatch first, because Advance is handed no time and has to find the new reading
    // there. After m_Clock.Reset(1.0), Step(0.02) takes the game time to 1.02 although s_Seconds
    // holds just 0.02.
    void Step(double seconds) {
        s_Seconds += seconds;
        m_Clock.Advance();
    }
    // A rifle flash resource of that name: phases of `time`, `frames` cells, size 1 and no
    // randomness in its shape unless a test sets it.
    ResourceParticleMuzzleFlash* RifleResource(const std::string& name, float time, int32_t frames) {
        // The tests don't delete the resource; they reach it by name through SetResourceByName, so
        // the name must be unique within a test. The fields are written after DeclareVariables,
        // which leaves the values given here as the last ones set.
        auto* resource = new ResourceParticleMuzzleFlash;
        resource->SetName(name);
        resource->DeclareVariables();
        resource->m_Time = time;
        resource->m_NumAnims = frames;
        resource->m_Size = 1.0f;
        resource->m_LightRange = 8.0f;
        return resource;
    }
    // Static, because its address is handed over as a plain function with no fixture attached. The
    // seconds it returns must be static too, and so outlive a test unless SetUp zeroes them.
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
};

// The alpha is the top byte of a 32-bit colour, so 0x80FFFFFF gives 128. Colour bytes are cut down
// and not rounded, which is why 63.75 is expected as 63 in the tests below.
uint32_t AlphaOf(uint32_t colour) { return colour >> 24; }

TEST_F(MuzzleFlashTest, TheSustainAlphaFollowsTheFrameStep) {
    // The expected values fit 128 + 128 x time / step, held to 255: 0.1 / 0.2 gives 192 and 0.1 /
    // 0.4 gives 160, while a step equal to the phase would give 256 and is held. Longer steps
    // therefore show a dimmer flash, down towards 128.
    const struct {
        float time, step, alpha;
    } cases[] = {{0.1f, 0.05f, 255.0f}, {0.1f, 0.2f, 192.0f}, {0.1f, 0.1f, 255.0f}, {0.1f, 0.4f, 160.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ParticleSystemMuzzleFlash::SustainAlpha(c.time, c.step), c.alpha) << c.step;
}

// Two flashes share one resource and the same steps, so the extra Start on one of them is the sole
// cause of a difference. A restart would show as a changed frame counter; a lift shows as 255
// where the untouched flash has begun to fade towards 220.
TEST_F(MuzzleFlashTest, ASecondStartLiftsTheBaseAlphaWithoutRestarting) {
    RifleResource("Flash_Slow", 0.1f, 4);
    Matrix44 gun;
    ParticleSystemMuzzleFlash once, twice;
    for (ParticleSystemMuzzleFlash* flash : {&once, &twice}) {
        flash->SetResourceByName("Flash_Slow");
        flash->Start(&gun, {0, 0, 0}, true);
    }
    // Taken before the first Process, so the later comparison shows that neither drawing a frame
    // nor the second Start moved the counter on.
    const int32_t frame = twice.GetFrameCounter();
    Step(0.02);
    for (ParticleSystemMuzzleFlash* flash : {&once, &twice}) flash->Process();
    // The first drawn frame shows the sustain alpha.
    EXPECT_FLOAT_EQ(once.GetAlpha(), 255.0f);
    twice.Start(&gun, {0, 0, 0}, true);
    EXPECT_EQ(twice.GetFrameCounter(), frame);
    Step(0.02);
    for (ParticleSystemMuzzleFlash* flash : {&once, &twice}) flash->Process();
    // f = 0.4: 220 x 0.4 + 255 x 0.6 against 255 throughout.
    EXPECT_NEAR(once.GetAlpha(), 241.0f, 0.01f);
    EXPECT_FLOAT_EQ(twice.GetAlpha(), 255.0f);
    EXPECT_EQ(AlphaOf(once.GetRecord(ParticleSystemMuzzleFlash::PETAL1).m_Colour), 241u);
}

TEST_F(MuzzleFlashTest, ALongFrameStepShowsTwoFramesThenStops) {
    RifleResource("Flash_Quick", 0.05f, 4);
    // Set before the resource is named: the light is expected right after SetResourceByName,
    // before Start, and it takes both a light count and a lit pipeline to get one.
    SetParticleHost({nullptr, [] { return 4; }, [] { return 1; }, nullptr});
    Matrix44 gun;
    ParticleSystemMuzzleFlash flash;
    flash.SetResourceByName("Flash_Quick");
    ASSERT_NE(flash.GetLight(), nullptr);
    flash.Start(&gun, {0, 0, 0}, false);
    EXPECT_TRUE(flash.GetLight()->IsOn());
    int frames = 0;
    // A step of 0.1 s spans two whole phases of 0.05 s, yet one Process call moves on by a single
    // phase, so a slow frame can't skip the flash altogether. The bound of 6 is above the 4 calls
    // expected, so a flash that fails to stop fails the test without hanging it.
    for (int i = 0; i < 6 && flash.IsActive(); ++i) {
        Step(0.1);
        flash.Process();
        ++frames;
    }
    EXPECT_EQ(flash.GetDrawnFrames(), 2u);
    EXPECT_EQ(frames, 4);  // drawn, rest, drawn, the rest that stops
    EXPECT_FALSE(flash.IsActive());
    EXPECT_FALSE(flash.IsFlashing());
    EXPECT_FALSE(flash.GetLight()->IsOn());
    // Stopping also blanks the records, so a collect after the end can't show a stale flame.
    EXPECT_EQ(AlphaOf(flash.GetRecord(ParticleSystemMuzzleFlash::SIDE2).m_Colour), 0u);
}

TEST_F(MuzzleFlashTest, AFlashOfNoTimeOrNoFramesStillStops) {
    // A zero or negative phase time leaves nothing to divide the elapsed time by, and zero or
    // negative cell counts leave no cell to pick. All four must still run to their end within 20
    // steps of 0.05 s.
    const struct {
        float time;
        int32_t frames;
    } cases[] = {{0.0f, 4}, {-1.0f, 4}, {0.05f, 0}, {0.0f, -3}};
    int n = 0;
    for (const auto& c : cases) {
        // A fresh name per case, since the earlier cases' resources still exist when the next
        // flash looks its own up.
        const std::string name = "Flash_Odd" + std::to_string(n++);
        RifleResource(name, c.time, c.frames);
        Matrix44 gun;
        ParticleSystemMuzzleFlash flash;
        flash.SetResourceByName(name);
        flash.Start(&gun, {0, 0, 0}, true);
        for (int i = 0; i < 20 && flash.IsActive(); ++i) {
            Step(0.05);
            flash.Process();
        }
        EXPECT_FALSE(flash.IsActive()) << c.time << " " << c.frames;
    }
}

// SIDE1 lies in the gun's y-z plane and SIDE2 in its x-z plane. Looking along x therefore faces
// SIDE1 and sees SIDE2 edge on, looking along y does the reverse, and looking along the barrel, z,
// sees both edge on and hides both.
TEST_F(MuzzleFlashTest, TheSideFlamesShowAcrossTheViewAndVanishEdgeOn) {
    RifleResource("Flash_Side", 0.1f, 4);
    Matrix44 gun;
    ParticleSystemMuzzleFlash flash;
    flash.SetResourceByName("Flash_Side");
    flash.Start(&gun, {0, 0, 0}, true);
    Step(0.02);
    flash.Process();
    RenCamera camera;
    // CollectParticles is passed no camera, so the view has to reach it through the current one.
    camera.MakeCurrent();
    const struct {
        Vec3 forward;
        uint32_t side1, side2;
    } views[] = {{{1, 0, 0}, 255u, 0u}, {{0, 0, 1}, 0u, 0u}, {{0, 1, 0}, 0u, 255u}};
    for (const auto& v : views) {
        Matrix44 view;
        // The view direction is the third column of the view matrix, so x, y and z go into rows 0
        // to 2 of that column.
        for (int row = 0; row < 3; ++row) view.m[row][2] = (&v.forward.x)[row];
        camera.SetView(view);
        ParticleBucket lists[5];
        // Process ran once, before the loop, so the change of alpha from view to view comes from
        // collecting. A hidden flame is still collected with alpha 0, which keeps the total at 6
        // for all three views.
        flash.CollectParticles(lists, 0);
        size_t collected = 0;
        for (const ParticleBucket& list : lists) collected += list.size();
        EXPECT_EQ(collected, 6u);
        EXPECT_EQ(AlphaOf(flash.GetRecord(ParticleSystemMuzzleFlash::SIDE1).m_Colour), v.side1);
        EXPECT_EQ(AlphaOf(flash.GetRecord(ParticleSystemMuzzleFlash::SIDE2).m_Colour3), v.side2);
    }
}

// Fixes the order of the draws: roll, petal length, first side flame's length, second side flame's
// length. The base lengths and variances all differ, so two swapped draws would put a corner in
// the wrong place.
TEST_F(MuzzleFlashTest, EachDrawnFrameTakesFourDrawsInOrder) {
    ResourceParticleMuzzleFlash* r = RifleResource("Flash_Shape", 0.1f, 4);
    r->m_PetalFwdScale = 1.0f;
    r->m_PetalFwdScaleVariance = 2.0f;
    r->m_MuzzleFlash1Len = 3.0f;
    r->m_MuzzleFlash1Variance = 4.0f;
    r->m_MuzzleFlash2Len = 5.0f;
    r->m_MuzzleFlash2Variance = 6.0f;
    r->m_MuzzleFlash1Hgt = 0.5f;
    r->m_MuzzleFlash2Hgt = 0.25f;
    Matrix44 gun;
    ParticleSystemMuzzleFlash flash;
    flash.SetResourceByName("Flash_Shape");
    flash.Start(&gun, {0, 0, 0}, true);  // one draw: the cell's mirroring
    // A copy, so looking ahead leaves the flash's own draws as they were. It is taken after Start,
    // which uses one draw; a copy made earlier would shift all four values by one.
    RandomR250Generator peek(ParticleRandomGenerator());
    float u[4];
    // Dividing by 2 to the 32nd brings the 32-bit draw to the range 0 to 1. A draw of 0.5 would
    // then give a roll of 0.25 radians and a petal length of 1 + 0.5 x 2 = 2.
    for (float& x : u) x = float(peek.Next()) * (1.0f / 4294967296.0f);
    Step(0.02);
    flash.Process();
    const float theta = u[0] * 0.5f;
    const float pf = 1.0f + u[1] * 2.0f;
    const Particle3D& petal1 = flash.GetRecord(ParticleSystemMuzzleFlash::PETAL1);
    // Its second corner is T0 - B, T0 = (0, 0, pf), B rolled a quarter turn on from theta.
    EXPECT_NEAR(petal1.m_Corner1.x, -std::sin(theta + 1.57f), 1e-5f);
    EXPECT_NEAR(petal1.m_Corner1.z, pf, 1e-5f);
    // The image centre of every petal is at the muzzle.
    EXPECT_NEAR(petal1.m_Corner3.z, 0.0f, 1e-6f);
    const Particle3D& side1 = flash.GetRecord(ParticleSystemMuzzleFlash::SIDE1);
    const Particle3D& side2 = flash.GetRecord(ParticleSystemMuzzleFlash::SIDE2);
    // The length is the base plus a share of the variance, so it runs from 3 to 7 here and from 5
    // to 11 for the second flame. The height is measured from the barrel's axis to the edge: 0.5
    // puts the corner at -0.5.
    EXPECT_NEAR(side1.m_Corner1.z, 3.0f + u[2] * 4.0f, 1e-5f);
    EXPECT_NEAR(side1.m_Corner1.y, -0.5f, 1e-6f);
    EXPECT_NEAR(side2.m_Corner1.z, 5.0f + u[3] * 6.0f, 1e-5f);
    EXPECT_NEAR(side2.m_Corner1.x, -0.25f, 1e-6f);
}

TEST_F(MuzzleFlashTest, TheLightIsMadeOnlyWithDynamicLightsAndALitPipeline) {
    RifleResource("Flash_Lit", 0.1f, 4);
    auto* billboard = new ResourceParticleMoritiaMuzzleFlash;
    billboard->SetName("Billboard_Lit");
    billboard->DeclareVariables();
    const struct {
        int lights, pipeline;
        bool made;
    } cases[] = {{0, 0, false}, {4, 0, false}, {0, 1, false}, {4, 1, true}};
    for (const auto& c : cases) {
        // Both callbacks read the current case by reference, so they must not outlive `cases`. The
        // flashes are made anew after the host is set, because the light is settled by the time
        // the resource has been named.
        SetParticleHost({nullptr, [&] { return c.lights; }, [&] { return c.pipeline; }, nullptr});
        ParticleSystemMuzzleFlash rifle;
        rifle.SetResourceByName("Flash_Lit");
        ParticleSystemMoritiaMuzzleFlash single;
        single.SetResourceByName("Billboard_Lit");
        EXPECT_EQ(rifle.GetLight() != nullptr, c.made) << c.lights << " " << c.pipeline;
        EXPECT_EQ(single.GetLight() != nullptr, c.made) << c.lights << " " << c.pipeline;
        // Without a light the flash still draws.
        Matrix44 gun;
        rifle.Start(&gun, {0, 0, 0}, true);
        Step(0.02);
        rifle.Process();
        EXPECT_EQ(rifle.GetDrawnFrames(), 1u);
        if (WorldObjectLight* light = rifle.GetLight()) {
            EXPECT_TRUE(light->IsOn());
        }
    }
    // Dropped while `cases` still exists; TearDown empties the host again, but by then the test's
    // locals are gone.
    SetParticleHost({});
}

TEST_F(MuzzleFlashTest, TheShotgunBillboardsFadeOppositelyAndSizeByIndex) {
    auto* resource = new ResourceParticleMoritiaMuzzleFlash;
    resource->SetName("Shotgun_Flash");
    resource->DeclareVariables();
    resource->m_Time = 0.1f;
    // The four sizes belong to indices 0 to 3, and an index outside that range takes the nearest
    // end: -1 is sized as 0, and 7 as 3.
    const struct {
        int32_t index;
        float size;
    } sizes[] = {{0, 0.625f}, {1, 1.0f}, {2, 1.5f}, {3, 2.0f}, {-1, 0.625f}, {7, 2.0f}};
    ParticleSystemShotgunMuzzleFlash flash;
    flash.SetResourceByName("Shotgun_Flash");
    for (const auto& s : sizes) {
        flash.Start(s.index);
        // Each Start begins the flash again, so f is 0.5 for every index. The first billboard then
        // has 255 x 0.25 = 63 and the second 255 x 0.75 = 191.
        Step(0.05);  // f = 0.5
        flash.Process();
        EXPECT_FLOAT_EQ(flash.GetBillboard(0).m_Width, s.size) << s.index;
        EXPECT_FLOAT_EQ(flash.GetBillboard(1).m_Height, s.size) << s.index;
        EXPECT_EQ(AlphaOf(flash.GetBillboard(0).m_Colour), 63u);
        EXPECT_EQ(AlphaOf(flash.GetBillboard(1).m_Colour), 191u);
        // Left half and right half of the texture, each mirrored or not.
        EXPECT_FLOAT_EQ(flash.GetBillboard(0).m_U0 + flash.GetBillboard(0).m_U1, 0.5f);
        EXPECT_FLOAT_EQ(flash.GetBillboard(1).m_U0 + flash.GetBillboard(1).m_U1, 1.5f);
    }
    // The last Start is now 0.11 s old, past the life of 0.1 s. The width drops to 0 as well, so
    // nothing of the billboard is left to see.
    Step(0.06);
    flash.Process();
    EXPECT_FALSE(flash.IsActive());
    EXPECT_FLOAT_EQ(flash.GetBillboard(0).m_Width, 0.0f);
}

TEST_F(MuzzleFlashTest, TheSingleBillboardFlashStepsThroughItsCells) {
    auto* resource = new ResourceParticleMoritiaMuzzleFlash;
    // The flash below is given no resource name, so the resource takes the class's own kMk4Name
    // and exists before the flash is made.
    resource->SetName(ResourceParticleMoritiaMuzzleFlash::kMk4Name);
    resource->DeclareVariables();
    ParticleSystemMoritiaMuzzleFlash flash;
    Matrix44 gun;
    gun.m[3][1] = 2.0f;
    // Each Start moves on by a quarter of the texture, and the fifth wraps from the cell at 0.75
    // back to the one at 0.
    for (int cell : {0, 1, 2, 3, 0}) {
        flash.Start(&gun, {0, 0, 1});
        EXPECT_FLOAT_EQ(flash.GetBillboard().m_U0, 0.25f * float(cell));
        EXPECT_FLOAT_EQ(flash.GetBillboard().m_U1, 0.25f * float(cell) + 0.25f);
    }
    Step(0.05);
    flash.Process();
    // The offset has no y part, so the 2 comes from the gun matrix, whose row 3 holds the
    // translation.
    EXPECT_FLOAT_EQ(flash.GetBillboard().m_Position.y, 2.0f);
    EXPECT_EQ(AlphaOf(flash.GetBillboard().m_Colour), 127u);
    Step(0.06);
    flash.Process();
    EXPECT_FALSE(flash.IsActive());
}

// ---- Tracers -------------------------------------------------------------------------------------

class TracerFireTest : public MuzzleFlashTest {
protected:
    // At speed 100 a step of 0.02 s moves a streak 2 units, the figure the tests below count in.
    // The rate sets the smallest gap between shots: 4 per second means 0.25 s.
    ResourceParticleTracerFire* Tracer(const std::string& name, float perSecond) {
        auto* resource = new ResourceParticleTracerFire;
        resource->SetName(name);
        resource->DeclareVariables();
        resource->m_NumPerSecond = perSecond;
        resource->m_Speed = 100.0f;
        resource->m_Length = 2.0f;
        resource->m_Size = 0.05f;
        return resource;
    }
};

// The gap counts from the last accepted shot: the refusal at 0.375 does not push back the one at
// 0.5. Time 0 is refused since no gap has passed yet, and a rate of 0 refuses at any time. The
// times around the gap are exact in binary, so the comparison at exactly 0.25 s has no rounding to
// hide behind.
TEST_F(TracerFireTest, ShotsAreRefusedWithinTheGapAndAcceptedAtIt) {
    Tracer("Tracer_Four", 4.0f);
    Tracer("Tracer_None", 0.0f);
    ParticleSystemTracerFire four, none;
    four.SetResourceByName("Tracer_Four");
    none.SetResourceByName("Tracer_None");
    const struct {
        double time;
        bool fired;
    } shots[] = {{0.0, false}, {0.125, false}, {0.25, true}, {0.375, false}, {0.5, true}, {0.5, false}, {5.0, true}};
    for (const auto& shot : shots) {
        m_Clock.Reset(shot.time);
        EXPECT_EQ(four.Fire({0, 0, 0}, {0, 0, 50}, {0, 0, 0}, nullptr), shot.fired) << shot.time;
        EXPECT_FALSE(none.Fire({0, 0, 0}, {0, 0, 50}, {0, 0, 0}, nullptr)) << shot.time;
    }
    // Process is not called here, so the three accepted streaks are all still in the pool.
    EXPECT_EQ(four.GetLiveCount(), 3u);
    EXPECT_EQ(none.GetFireCount(), 0u);
}

TEST_F(TracerFireTest, AStreakLeavesTheMuzzleAlongTheGunThenFliesToItsEnd) {
    Tracer("Tracer_Fast", 10.0f);
    ParticleSystemTracerFire tracer;
    tracer.SetResourceByName("Tracer_Fast");
    // Moves well past the first gap of 0.1 s, without which the shot would be refused.
    m_Clock.Reset(1.0);
    Matrix44 gun;  // the gun looks along x: its z row is (1, 0, 0)
    gun.m[0][0] = 0.0f;
    gun.m[0][2] = -1.0f;
    gun.m[2][0] = 1.0f;
    gun.m[2][2] = 0.0f;
    gun.m[3][1] = 3.0f;
    ASSERT_TRUE(tracer.Fire({0, 0, 0}, {0, 0, 10}, {0, 0, 0.5f}, &gun));
    Step(0.02);
    tracer.Process();
    // The reference is kept across the next Process, which is possible because this is the pool's
    // one streak and it is still in flight.
    const ParticleLine& t = tracer.GetTracers()[tracer.GetTracers().GetFirstLive()];
    EXPECT_FLOAT_EQ(t.m_Position.x, 0.5f);
    EXPECT_FLOAT_EQ(t.m_Position.y, 3.0f);
    EXPECT_FLOAT_EQ(t.m_End.x, 2.5f);  // "Length" 2 along the gun's z axis
    Step(0.02);
    tracer.Process();
    // The first frame, drawn at the muzzle, adds nothing to the distance flown: after two steps
    // the streak is 2 units along and not 4.
    EXPECT_FLOAT_EQ(t.m_Position.z, 2.0f);  // then along the shot: 100 x 0.02
    EXPECT_FLOAT_EQ(t.m_End.z, 4.0f);
    // Ten more steps cover 20 units, more than the 10 of the shot, so a streak still alive
    // afterwards has missed its end.
    for (int i = 0; i < 10 && tracer.GetLiveCount() > 0; ++i) {
        Step(0.02);
        tracer.Process();
    }
    EXPECT_EQ(tracer.GetLiveCount(), 0u);
}

// Start and end are the same point, so there is no direction to fly in. The launch is still
// accepted and the first Process ends the streak.
TEST_F(TracerFireTest, AShotOfNoLengthDiesAtOnce) {
    Tracer("Tracer_Zero", 10.0f);
    ParticleSystemTracerFire tracer;
    tracer.SetResourceByName("Tracer_Zero");
    m_Clock.Reset(1.0);
    ASSERT_TRUE(tracer.LaunchTracer({1, 1, 1}, {1, 1, 1}));
    EXPECT_EQ(tracer.GetLiveCount(), 1u);
    Step(0.02);
    tracer.Process();
    EXPECT_EQ(tracer.GetLiveCount(), 0u);
}

TEST_F(TracerFireTest, AKillInTheMiddleOfThePoolSkipsNone) {
    Tracer("Tracer_Many", 1000.0f);
    ParticleSystemTracerFire tracer;
    tracer.SetResourceByName("Tracer_Many");
    // Five shots of lengths 1, 30, 1, 30, 30: after one step of 2 units the short ones die and
    // every long one has moved exactly once.
    const float lengths[] = {1.0f, 30.0f, 1.0f, 30.0f, 30.0f};
    double time = 1.0;
    for (float length : lengths) {
        // The shots are 0.01 s apart, well over the 0.001 s gap of this rate.
        m_Clock.Reset(time);
        time += 0.01;
        ASSERT_TRUE(tracer.LaunchTracer({0, 0, 0}, {length, 0, 0}));
    }
    Step(0.02);
    tracer.Process();
    const ParticlePool<ParticleLine>& pool = tracer.GetTracers();
    ASSERT_EQ(pool.GetLiveCount(), 3u);
    // Live streaks fill the pool from GetFirstLive to its end without holes, so killing one in the
    // middle means moving another. A distance of 2 shows one visit: a streak passed over would
    // still be at 0, and one moved twice at 4.
    for (size_t i = pool.GetFirstLive(); i < pool.GetSize(); ++i) {
        EXPECT_FLOAT_EQ(pool[i].m_Extra1, 2.0f) << i;
        EXPECT_FLOAT_EQ(pool[i].m_Position.x, 2.0f) << i;
    }
}

}  // namespace
