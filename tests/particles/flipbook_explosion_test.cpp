// The flip-book at one point, the explosion on it (its flash light and a placed explosion's
// blast) and the bombers' napalm line (flame, sound, heat, smoke), on an injected clock, with a
// small world of blocks that record the damage they take and a sound that plays nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleExplosion.h"
#include "particles/systems/EventAnimatedNapalmLaunch.h"
#include "particles/systems/ParticleGlobals.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleSystemAnimatedNapalm.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "platform/math/Math.h"
#include "tests/audio/SilentPlayable.h"
#include "tests/world/world_support.h"
#include "world/WorldObjectLight.h"

namespace {

using world_test::Box;

// Each request for a playable makes a new SilentPlayable3D and passes it through Keep, so the
// napalm tests can count plays in the manager's log without a sound file or a device.
class BombSound : public ResourceSound {
    PQ_DECLARE_CLASS(BombSound)
public:
    AudioPlayable* CreatePlayable() override { return Keep(new SilentPlayable3D); }
};

// The systems under test reach their surroundings through globals: the clock, the object list, the
// particle host, and sheets looked up by name. The fixture points these at its own members in
// SetUp and takes them back in TearDown, so a new global that a test changes needs a line in both.
class FlipBookTest : public world_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ResetParticleGlobalsForTests();
        SetParticleHost({});
        // The napalm tests compare the play log with exact counts, so plays from an earlier test
        // must not carry over into this one.
        AudioPlayableManager::DestroyInstance();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetRealTimeSource(&Stopwatch);
        // The stopwatch is static and still holds the last test's time. It goes back to 0 before
        // the clock is reset, so that the first Advance does not see a jump.
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        // Four frames to a row give a sheet of 4 x 4 = 16 frames, and a life of 1 s makes a step
        // of 1/16 s. Most of the times expected in these tests follow from these two numbers.
        m_Default = Sheet("ParticleAnimatedExplosion_Resource", 4.0f, 1.0f);
        m_Grenade = Sheet("ExplosionGrenadeAnimated_Resource", 4.0f, 1.0f);
    }
    void TearDown() override {
        // Teardown goes from users to what they use: first the queued events, then the objects
        // those events may name, then the sheets and the sound the objects refer to. The list and
        // clock pointers are cleared too, because they point at members of this fixture.
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        delete m_Default;
        delete m_Grenade;
        // This is null except in the napalm tests, whose SetUp makes the sound; deleting a null
        // pointer does nothing.
        delete m_Sound;
        AudioPlayableManager::DestroyInstance();
        SetParticleHost({});
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        // A failed ASSERT leaves a test at once, perhaps in the building or quick-save phase. The
        // phase is global, so it is put back here and not trusted to the test body.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        WorldTest::TearDown();
    }
    // m_FlameStartSize holds the number of frames in a row, not a size, and GetFramesPerRow rounds
    // it. The caller owns the sheet; the name must be the one the systems look up.
    static ResourceParticleExplosion* Sheet(const std::string& name, float frames, float life) {
        auto* sheet = new ResourceParticleExplosion;
        sheet->SetName(name);
        sheet->m_FlameStartSize = frames;
        sheet->m_FlameLife = life;
        return sheet;
    }
    // The clock moves on to the time in steps of at most 0.1 s (the clock's longest); the last
    // is the frame's step.
    void StepTo(double seconds) {
        // The slack of 1e-9 stops a rounding remainder from causing one more tiny step. A time
        // already reached does nothing, so the clock cannot be moved back with this.
        while (GameTime::GetSessionGameTime() < seconds - 1e-9) {
            // From 0 to 0.25 the stopwatch shows 0.1, 0.2 and 0.25, so the last frame's step is
            // 0.05 s.
            s_Seconds = std::min<long double>(seconds, GameTime::GetSessionGameTime() + 0.1);
            m_Clock.Advance();
        }
    }
    static long double Stopwatch() { return s_Seconds; }
    // Stopwatch is handed over as a plain function without an object, so the time it returns has
    // to be static as well.
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
    ResourceParticleExplosion* m_Default = nullptr;
    ResourceParticleExplosion* m_Grenade = nullptr;
    BombSound* m_Sound = nullptr;
};

// ---- The resource --------------------------------------------------------------------------------

TEST_F(FlipBookTest, ANewExplosionResourceWritesItsSoundAndYellowAndRoundsItsGrid) {
    ResourceParticleExplosion fresh;
    fresh.DeclareVariables();
    fresh.WriteVariables();
    PQVariableSet* set = fresh.GetVariableSet();
    EXPECT_EQ(set->FindAs<PQVariableAbstractRef>("SoundEffect")->ToString(), "SndExplosion_1");
    auto* flame = FindMember<PQVariableSet>(set, "Flame");
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(uint32_t(FindMember<PQVariableColour>(flame, "Flame_Start_Colour")->Get()), 0xFFFFFF00u);
    // The grid rounds to the nearest whole number and stays within 0 to 32: 3.6 gives 4, 0.49
    // gives 0, -3 gives 0, and both 100 and infinity give 32. NaN is a case of its own, because it
    // fails every ordered comparison and converting it to an integer is undefined in C++.
    const struct {
        float value;
        int32_t n;
    } grids[] = {{3.6f, 4}, {4.0f, 4}, {0.49f, 0}, {-3.0f, 0}, {100.0f, 32}, {NAN, 0}, {INFINITY, 32}};
    for (const auto& g : grids) {
        fresh.m_FlameStartSize = g.value;
        EXPECT_EQ(fresh.GetFramesPerRow(), g.n) << g.value;
    }
}

// ---- The flip-book -------------------------------------------------------------------------------

TEST_F(FlipBookTest, SixteenFramesEachShownForTwoStepsEndOneStepAfterTheLast) {
    StepTo(10.0);
    auto* book = new ParticleSystemAnimated;
    book->Start({1, 2, 3}, 2.0f, false, false);
    const auto& frames = book->GetFrames();
    ASSERT_EQ(frames.size(), 16u);
    for (size_t k = 0; k < frames.size(); ++k) {
        // m_Velocity carries a time window here, not a motion: x is when the frame appears and z
        // when it goes. Frame 3 shows from 10.1875 to 10.3125, so neighbouring frames overlap by
        // one step and can cross-fade.
        EXPECT_NEAR(frames[k].m_Velocity.x, 10.0 + double(k) / 16.0, 1e-5) << k;
        EXPECT_NEAR(frames[k].m_Velocity.z, 10.0 + double(k + 2) / 16.0, 1e-5) << k;
        EXPECT_FLOAT_EQ(frames[k].m_Height, 2.0f);
    }
    // Frame 5 is row 1, column 1 of the sheet.
    EXPECT_FLOAT_EQ(frames[5].m_U0, 0.25f);
    EXPECT_FLOAT_EQ(frames[5].m_U1, 0.5f);
    // V runs the other way from U: row 1 spans 0.25 to 0.5, and V0 takes the larger edge, V1 the
    // smaller.
    EXPECT_FLOAT_EQ(frames[5].m_V0, 0.5f);
    EXPECT_FLOAT_EQ(frames[5].m_V1, 0.25f);
    // The last frame, 15, appears at step 15 and shows for two steps, so the end is step 17: 10 +
    // 17/16 = 11.0625.
    EXPECT_NEAR(book->GetEndTime(), 10.0 + 17.0 / 16.0, 1e-5);
}

// The value at 1.25 fixes the curve's shape. A quarter of the way in, 4 x 0.25 x 0.75 = 0.75; its
// square, 0.5625, times 255 is 143.4, cut to 143. Outside the window that product is negative but
// its square is not, so 0.5 and 2.5 check that such times still give 0.
TEST_F(FlipBookTest, AFrameIsOpaqueMidWindowAndTransparentAtItsEnds) {
    const struct {
        float t;
        uint32_t alpha;
    } cases[] = {{1.0f, 0}, {1.5f, 255}, {2.0f, 0}, {0.5f, 0}, {2.5f, 0}, {1.25f, 143}};
    for (const auto& c : cases)
        EXPECT_EQ(ParticleSystemAnimated::FrameColour(c.t, 1.0f, 2.0f) >> 24, c.alpha) << c.t;
    // A frame drawn is white.
    EXPECT_EQ(ParticleSystemAnimated::FrameColour(1.5f, 1.0f, 2.0f) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(FlipBookTest, AFarFlipBookNeitherUpdatesNorDrawsYetEndsOnTime) {
    m_Default->m_DontDrawProcessDist = 50.0f;
    const struct {
        Vec3 at;
        bool drawn;
    } cases[] = {{{0, 0, 40}, true}, {{0, 0, 60}, false}};
    for (const auto& c : cases) {
        auto* book = new ParticleSystemAnimated;
        book->Start(c.at, 1.0f, false, false);
        const double t0 = book->GetStartTime();
        // This is 3/32 s after the start. Frame 0 shows from 0 to 4/32, frame 1 from 2/32 to 6/32,
        // and frame 2 begins at 4/32, so exactly two particles are expected.
        StepTo(t0 + 1.0 / 32.0 + 1.0 / 16.0);  // frames 0 and 1 are both showing
        book->Process();
        ParticleBucket lists[5];
        book->CollectParticles(lists, 0);
        EXPECT_EQ(lists[0].size(), c.drawn ? 2u : 0u) << c.at.z;
        // The colour is worked out in Process, so a frame of the far book that was skipped still
        // has the colour 0.
        EXPECT_EQ(book->GetFrames()[1].m_Colour != 0, c.drawn) << c.at.z;
        StepTo(t0 + 2.0);
        book->Process();
        // The address is kept for the lookup alone and is not followed: Process has asked for the
        // book's deletion, and the queue's run carries it out. Two seconds are well past the end
        // at 17/16 s, even for the book that was too far to update.
        const void* handle = book;
        EventQueue::Instance().Process();
        EXPECT_EQ(ObjectRegistry::Instance().FindLive(handle), nullptr) << c.at.z;
    }
}

TEST_F(FlipBookTest, AQuickLoadRebuildsTheFramesFromTheSavedStartPlaceSizeAndFlips) {
    StepTo(3.0);
    auto* book = new ParticleSystemAnimated;
    book->Start({5, 6, 7}, 3.0f, true, true);
    // This is a copy, because the second Start and the quick load below both change the book's own
    // frames.
    const std::vector<ParticleMoving> frames = book->GetFrames();
    const double end = book->GetEndTime();
    book->DeclareVariables();
    // The phase tells the variables that this is a quick save; it has to be set before the write,
    // and the reading phase before the read.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    book->WriteVariables();
    // Another animation since; the quick load puts the saved one back.
    StepTo(4.0);
    book->Start({0, 0, 0}, 1.0f, false, false);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    book->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(book->GetEffectPosition(), (Vec3{5, 6, 7}));
    EXPECT_DOUBLE_EQ(book->GetStartTime(), 3.0);
    EXPECT_DOUBLE_EQ(book->GetEndTime(), end);
    ASSERT_EQ(book->GetFrames().size(), frames.size());
    // The comparison is exact, since rebuilding from the same start values must repeat the same
    // arithmetic. U0 and V0 show that the two flips came back, the window's x the start time, and
    // the width the size.
    for (size_t k = 0; k < frames.size(); ++k) {
        const ParticleMoving& a = frames[k];
        const ParticleMoving& b = book->GetFrames()[k];
        EXPECT_EQ(a.m_U0, b.m_U0);
        EXPECT_EQ(a.m_V0, b.m_V0);
        EXPECT_EQ(a.m_Velocity.x, b.m_Velocity.x);
        EXPECT_EQ(a.m_Width, b.m_Width);
    }
}

// ---- The explosion -------------------------------------------------------------------------------

TEST_F(FlipBookTest, AnExplosionGoesOffNearItsPointWithALightThatShrinksToNothing) {
    auto* explosion = new ParticleSystemExplosion;
    EXPECT_EQ(explosion->GetResource(), m_Grenade);
    explosion->Trigger({10, 0, 5}, 3.0f);
    const Vec3 at = explosion->GetEffectPosition();
    EXPECT_NEAR(at.x, 10.0f, 0.05f);
    EXPECT_NEAR(at.y, 0.0f, 0.05f);
    EXPECT_NEAR(at.z, 5.0f, 0.05f);
    EXPECT_FLOAT_EQ(explosion->GetSize(), 3.0f);
    WorldObjectLight* light = explosion->GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->GetRange(), 3.0f);
    EXPECT_TRUE(light->IsOn());
    const double span = explosion->GetEndTime() - explosion->GetStartTime();
    // The clock stood at 0 when the explosion was triggered, so half the span is also an absolute
    // time. The range falls in a straight line: 3 x (1 - 0.5) = 1.5.
    StepTo(span * 0.5);
    explosion->Process();
    EXPECT_NEAR(light->GetRange(), 1.5f, 1e-4f);
    EXPECT_TRUE(light->IsOn());
    // The queue is not run after this, so the explosion and its light still exist to be asked once
    // the time is over.
    StepTo(span * 1.01);
    explosion->Process();
    EXPECT_FALSE(light->IsOn());
}

TEST_F(FlipBookTest, LightOnClearedSwitchesTheLightOffOnTheNextFrame) {
    auto* explosion = new ParticleSystemExplosion;
    explosion->Trigger({0, 0, 0}, 2.0f);
    explosion->m_bLightOn = false;
    // The flag is acted on in Process, so a frame has to pass. At 0.1 s the fireball is far from
    // its end at 17/16 s, which leaves the flag as the cause of the dark light.
    StepTo(0.1);
    explosion->Process();
    EXPECT_FALSE(explosion->GetLight()->IsOn());
}

TEST_F(FlipBookTest, WithoutDynamicLightsOrWhileInactiveThereIsNoLightButTheFireballPlays) {
    // A host that answers 0 here allows no dynamic light. The default host comes back before the
    // second case, so there the missing light is due to the inactive state alone.
    SetParticleHost({nullptr, [] { return 0; }, nullptr, nullptr});
    auto* dark = new ParticleSystemExplosion;
    dark->Trigger({0, 0, 0}, 2.0f);
    EXPECT_EQ(dark->GetLight(), nullptr);
    EXPECT_EQ(dark->GetFrames().size(), 16u);
    SetParticleHost({});
    auto* idle = new ParticleSystemExplosion;
    idle->SetActive(false);
    idle->Trigger({0, 0, 0}, 2.0f);
    EXPECT_EQ(idle->GetLight(), nullptr);
}

TEST_F(FlipBookTest, APlacedExplosionWaitsWhileItsLevelIsBuiltAndBlastsWhenSwitchedOn) {
    // The near block surrounds the origin, while the far one starts 30 units away, far outside the
    // damage radius of 2 set below.
    auto* near = Place(Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
    auto* far = Place(Box({30, -0.5f, -0.5f}, {31, 0.5f, 0.5f}));
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    auto* placed = new ParticleSystemExplosion;
    placed->DeclareVariables();
    PQVariableSet* set = placed->GetVariableSet();
    for (const auto& [name, value] : {std::pair{"DamageRadius", "2"}, {"DamageValue", "50"}, {"Size", "6"}})
        ASSERT_TRUE(Abstract::SetVariableText(set, name, value, ""));
    placed->ReadVariables();
    EXPECT_FALSE(placed->IsActive());
    EXPECT_TRUE(near->m_Damage.empty());
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    placed->SetActive(true);
    ASSERT_EQ(near->m_Damage.size(), 1u);
    EXPECT_FLOAT_EQ(near->m_Damage[0].m_Intensity[DAMAGETYPE_BLAST], 50.0f);
    EXPECT_FLOAT_EQ(near->m_Damage[0].m_Intensity[DAMAGETYPE_HEAT], 50.0f);
    EXPECT_TRUE(far->m_Damage.empty());
    EXPECT_FLOAT_EQ(placed->GetSize(), 6.0f) << "the fireball of its size";
    EXPECT_EQ(placed->GetFrames().size(), 16u);
    // No radius or no value: it goes off without a blast.
    for (const auto& [radius, value] : {std::pair{0.0f, 50.0f}, {2.0f, 0.0f}}) {
        auto* quiet = new ParticleSystemExplosion;
        // It is switched off first so that the last SetActive is a real change to active, made
        // when the radius and the value are already in place.
        quiet->SetActive(false);
        quiet->m_DamageRadius = radius;
        quiet->m_DamageValue = value;
        quiet->SetActive(true);
        // The count stays at the 1 left by the first explosion; a blast from either quiet one
        // would raise it.
        EXPECT_EQ(near->m_Damage.size(), 1u);
    }
}

// ---- The bombers' napalm -------------------------------------------------------------------------

class NapalmLineTest : public FlipBookTest {
protected:
    void SetUp() override {
        // The base goes first because it makes m_Default, which is then given its smoke. The
        // smoke's 4 s outlast the flame's 17/16 s, so the smoke decides how long a line lives.
        FlipBookTest::SetUp();
        m_Sound = new BombSound;
        m_Sound->SetName("SndExplodeBomb");
        m_Default->m_SmokeEndSize = 1.0f;
        m_Default->m_SmokeLife = 4.0f;
    }
    // The damage value and both radii are 0 unless given, and such a line launches without a heat
    // blast.
    ParticleSystemAnimatedNapalm* Line(float size, float value = 0.0f, float inner = 0.0f, float outer = 0.0f) {
        auto* napalm = new ParticleSystemAnimatedNapalm;
        napalm->SetSizeAndDamage(size, value, inner, outer);
        return napalm;
    }
    static size_t Plays() { return AudioPlayableManager::Instance().GetPlayLog().size(); }
    // Frame by frame up to the time.
    void RunTo(ParticleSystemAnimatedNapalm& napalm, double seconds) {
        // Unlike StepTo, which moves just the clock, this processes the line after each step of
        // 0.05 s, so the puffs age as they would in play.
        while (GameTime::GetSessionGameTime() < seconds - 1e-9) {
            StepTo(std::min(seconds, GameTime::GetSessionGameTime() + 0.05));
            napalm.Process();
        }
    }
};

TEST_F(NapalmLineTest, EveryFourthLaunchFromTheFirstPlaysTheBombSound) {
    ParticleSystemAnimatedNapalm* napalm = Line(1.0f);
    std::vector<int> sounding;
    for (int launch = 1; launch <= 10; ++launch) {
        const size_t before = Plays();
        napalm->Launch({0, 0, 0}, 1.0f);
        if (Plays() > before) sounding.push_back(launch);
    }
    // The sound goes with launches whose count before launching divides by four: 0, 4 and 8, which
    // are the launches 1, 5 and 9.
    EXPECT_EQ(sounding, (std::vector<int>{1, 5, 9}));
}

TEST_F(NapalmLineTest, ALaunchSendsUpThirtyTwoPuffsWithinItsSpread) {
    ParticleSystemAnimatedNapalm* napalm = Line(2.0f);
    napalm->Launch({0, 5, 0}, 1.0f);
    ASSERT_EQ(napalm->GetSmoke().size(), 32u);
    for (const ParticleMoving& puff : napalm->GetSmoke()) {
        EXPECT_LE(std::fabs(puff.m_Velocity.x), 0.125f);
        EXPECT_LE(std::fabs(puff.m_Velocity.z), 0.125f);
        EXPECT_GE(puff.m_Velocity.y, 0.0f);
        EXPECT_LT(puff.m_Velocity.y, 0.25f);
    }
    // The flame burns at the point, of the launch's size; the line lives while its smoke does.
    EXPECT_FLOAT_EQ(napalm->GetSize(), 2.0f);
    EXPECT_GE(napalm->GetEndTime(), 4.0);
    // The puffs rise and fade out over their life, then are gone.
    const double t0 = GameTime::GetSessionGameTime();
    RunTo(*napalm, t0 + 2.0);
    // Two of the four seconds make an age of 0.5; its square less its fourth power is 0.1875,
    // times 4 is 0.75, and 0.75 x 255 is 191.25.
    EXPECT_NEAR(double(napalm->GetSmoke()[0].m_Colour >> 24), 191.0, 1.0);  // 4 (1/4 - 1/16) x 255
    const float rise = napalm->GetSmoke()[0].m_Position.y - 5.0f;
    EXPECT_GE(rise, 0.0f);
    RunTo(*napalm, t0 + 4.05);
    EXPECT_TRUE(napalm->GetSmoke().empty());
}

TEST_F(NapalmLineTest, TheHeatBlastLandsOnTheGroundBelowAndNeedsARadiusAndAValue) {
    auto* ground = new world_test::Block(Box({-20, -1, -20}, {20, 0, 20}), true, true);
    ground->GetCollisionInfo().SetFlags(COLTYPE_TERRAIN);
    ground->UpdateContext();
    auto* victim = Place(Box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}));
    const struct {
        float value, outer;
        size_t hits;
    } cases[] = {{10.0f, 4.0f, 1}, {0.0f, 4.0f, 0}, {10.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        // The same block takes the damage in each case, so records of the case before must go or
        // the count would add up.
        victim->m_Damage.clear();
        ParticleSystemAnimatedNapalm* napalm = Line(2.0f, c.value, 1.0f, c.outer);
        napalm->Launch({0, 1.5f, 0}, 1.5f);
        ASSERT_EQ(victim->m_Damage.size(), c.hits) << c.value << " " << c.outer;
        if (!c.hits) continue;
        const DamageInfo& heat = victim->m_Damage[0];
        // The heat is the line's value times the launch's scale, 10 x 1.5 = 15. The blast part
        // stays 0, unlike a placed explosion's, which carries both.
        EXPECT_FLOAT_EQ(heat.m_Intensity[DAMAGETYPE_HEAT], 15.0f);
        EXPECT_FLOAT_EQ(heat.m_Intensity[DAMAGETYPE_BLAST], 0.0f);
        EXPECT_NEAR(heat.m_Origin.y, 0.0f, 1e-3f) << "moved down to the ground";
    }
}

TEST_F(NapalmLineTest, LaunchEventsKeepTheLineAliveAndOneForADeletedLineDoesNothing) {
    ParticleSystemAnimatedNapalm* napalm = Line(1.0f);
    // The event enters the queue by being made, so no pointer is kept. It also moves the line's
    // end to its own due time, or the line could be deleted before the launch.
    new EventAnimatedNapalmLaunch(napalm, {0, 0, 0}, 1.0f, 1.0);
    EXPECT_DOUBLE_EQ(napalm->GetEndTime(), 1.0);
    new EventAnimatedNapalmLaunch(napalm, {0, 0, 0}, 1.0f, 9.0);
    EXPECT_DOUBLE_EQ(napalm->GetEndTime(), 9.0);
    StepTo(1.01);
    EventQueue::Instance().Process();
    EXPECT_EQ(napalm->GetLaunchCount(), 1);
    // The flame of the first launch burns out long before the second is due: the line stays.
    StepTo(8.0);
    napalm->Process();
    EventQueue::Instance().Process();
    ASSERT_EQ(ObjectRegistry::Instance().FindLive(napalm), napalm);
    // The event for 9 s is still queued and now outlives its line, so it has to find out that the
    // line is gone before it launches.
    delete napalm;
    StepTo(9.01);
    EventQueue::Instance().Process();  // the second launch finds no line
    EXPECT_EQ(Plays(), 1u);
}

}  // namespace
