// The emitters' shared machinery: the particle pool (dead slots first, the live run at the end,
// a kill copying the first live record), the effect-quality share of an emission with its carried
// fraction, and the turbulence table every dust system reads in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <vector>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemDust.h"
#include "particles/systems/ParticleSystemLightEmitter.h"
#include "world/Atmospherics.h"
#include "world/WorldObjectLight.h"

namespace {

// The id tells which record a slot holds after the pool has moved records about, and the count
// shows how often a walk touched it.
struct Rec {
    int id = 0;
    int updates = 0;
};

TEST(ParticlePoolTest, AnAddReusesTheLastDeadSlotAndAKillMovesTheFirstLiveRecord) {
    ParticlePool<Rec> pool;
    // With no dead slots an add appends, so the indices run from 0 to 3.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pool.Add({i, 0}), size_t(i));
    pool.Kill(2);  // slot 0's record moves over slot 2
    EXPECT_EQ(pool.GetFirstLive(), 1u);
    EXPECT_EQ(pool.GetLiveCount(), 3u);
    EXPECT_EQ(pool[2].id, 0);
    // Here there is nothing to move: the slot simply joins the dead ones. The live run is now
    // slots 2 and 3, holding ids 0 and 3.
    pool.Kill(1);  // the first live slot itself
    EXPECT_EQ(pool.GetFirstLive(), 2u);
    // Adds fill the dead slots from free count - 1 downwards, then append.
    EXPECT_EQ(pool.Add({7, 0}), 1u);
    EXPECT_EQ(pool.Add({8, 0}), 0u);
    EXPECT_EQ(pool.Add({9, 0}), 4u);
    EXPECT_EQ(pool.GetLiveCount(), 5u);
}

TEST(ParticlePoolTest, KillsDuringTheWalkUpdateNoRecordTwice) {
    ParticlePool<Rec> pool;
    for (int i = 0; i < 10; ++i) pool.Add({i, 0});
    // Two kills at the front make the walk start at slot 2, with dead slots before it, as in a
    // system that has run for a while.
    pool.Kill(pool.GetFirstLive());
    pool.Kill(pool.GetFirstLive());
    // Every third record dies in this walk; the others are updated exactly once.
    for (size_t i = pool.GetFirstLive(), end = pool.GetSize(); i < end; ++i) {
        if (pool[i].id % 3 == 0) {
            // The record moved here comes from the first live slot, which the walk has already
            // passed, so it is already updated. Killing id 3 in slot 3 brings in id 2 from slot 2.
            // That is why the walk goes on to the next slot instead of looking at this one again.
            pool.Kill(i);
            continue;
        }
        ++pool[i].updates;
    }
    std::vector<int> seen;
    for (size_t i = pool.GetFirstLive(); i < pool.GetSize(); ++i) {
        EXPECT_EQ(pool[i].updates, 1) << "record " << pool[i].id;
        seen.push_back(pool[i].id);
    }
    // The moves have changed the order of the records, so they are sorted before comparing. Ids 0
    // and 1 died before the walk, 3, 6 and 9 during it.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 5, 7, 8}));
}

TEST(ParticlePoolTest, SteadyEmissionStopsGrowingTheArray) {
    ParticlePool<Rec> pool;
    // Five born and the oldest five dying each step: after the first steps the size holds.
    size_t sizeAfterWarmUp = 0;
    for (int step = 0; step < 100; ++step) {
        for (size_t i = pool.GetFirstLive(), end = pool.GetSize(); i < end; ++i) {
            // A record dies at its fourth update. With five added per step, the pool settles at 4
            // x 5 = 20 live records, and each step's kills free just the slots that the adds after
            // it need.
            if (++pool[i].updates >= 4) pool.Kill(i);
        }
        for (int k = 0; k < 5; ++k) pool.Add({step, 0});
        if (step == 10) sizeAfterWarmUp = pool.GetSize();
    }
    EXPECT_EQ(pool.GetSize(), sizeAfterWarmUp);
    EXPECT_EQ(pool.GetLiveCount(), 20u);
}

TEST(DustQualityTest, TheShareOfAnEmissionFollowsTheQualityAndCarriesTheFraction) {
    // The carry is the fraction of a particle left from earlier calls. It goes in with the count
    // and comes out changed, so each row gives both values.
    struct Case {
        int quality;
        float load;
        int count;
        float carryIn;
        int expected;
        float carryOut;
    };
    // Quality 1 halves: 5 gives 2.5, so 2 come out and 0.5 is carried, and with that carried in
    // the next 5 give exactly 3. Quality 0 gives none. At quality 3 the load decides: 8 stay 8
    // without load and become 2 at full load. A negative count gives none. When the cap cuts a
    // huge count, the excess is dropped and not carried.
    const Case cases[] = {
        {1, 0.0f, 5, 0.0f, 2, 0.5f},  {1, 0.0f, 5, 0.5f, 3, 0.0f}, {0, 0.0f, 100, 0.0f, 0, 0.0f},
        {3, 1.0f, 8, 0.0f, 2, 0.0f},  {3, 0.0f, 8, 0.0f, 8, 0.0f}, {2, 0.0f, 7, 0.0f, 7, 0.0f},
        {5, 0.0f, 7, 0.25f, 7, 0.25f}, {2, 0.0f, -3, 0.0f, 0, 0.0f},
        // A huge count is capped for the frame.
        {2, 0.0f, 1 << 20, 0.0f, ParticleSystemDust::kMaxEmitPerCall, 0.0f},
    };
    for (const Case& c : cases) {
        // Passed by reference and changed by the call, hence a copy for each row.
        float carry = c.carryIn;
        EXPECT_EQ(ParticleSystemDust::QualityShare(c.count, c.quality, c.load, carry), c.expected)
            << "quality " << c.quality << " count " << c.count;
        EXPECT_FLOAT_EQ(carry, c.carryOut) << "quality " << c.quality << " count " << c.count;
    }
}

TEST(DustQualityTest, TheHostAnswersTheDefaultsUntilSet) {
    SetParticleHost({});
    EXPECT_EQ(ParticleSystemDust::GetEffectQuality(), 2);
    EXPECT_EQ(ParticleSystemDust::GetLoadFactor(), 0.0f);
    // The first entry answers the quality and the last the load factor; the two between are left
    // empty, which these two questions do not need.
    SetParticleHost({[] { return 3; }, nullptr, nullptr, [] { return 0.5f; }});
    EXPECT_EQ(ParticleSystemDust::GetEffectQuality(), 3);
    EXPECT_EQ(ParticleSystemDust::GetLoadFactor(), 0.5f);
    // The host is global, so it is emptied again for the tests that follow.
    SetParticleHost({});
}

TEST(DustTurbulenceTest, FiftyReadsComeBackToTheStartAndSumToZero) {
    // A build keeps an existing table, so an older one has to go first for the fresh seed to have
    // any effect.
    ParticleSystemDust::FreeTurbulence();
    ReseedParticleRandom();
    ParticleSystemDust::BuildTurbulence();
    ASSERT_EQ(ParticleSystemDust::GetTurbulenceTable().size(), ParticleSystemDust::kTurbulenceSize);
    // Built once: a second build keeps the table.
    const Vec3 first = ParticleSystemDust::GetTurbulenceTable()[0];
    ParticleSystemDust::BuildTurbulence();
    EXPECT_EQ(ParticleSystemDust::GetTurbulenceTable()[0].x, first.x);
    // The last entry is left out: it has to balance the others for the sum to be zero, so its
    // length need not be 1.
    for (size_t i = 0; i + 1 < ParticleSystemDust::kTurbulenceSize; ++i) {
        const Vec3& v = ParticleSystemDust::GetTurbulenceTable()[i];
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0, 1e-5) << i;
    }
    // Start part-way round: any 50 reads in a row cancel out.
    for (int i = 0; i < 17; ++i) ParticleSystemDust::NextTurbulence();
    // Taking the table's full length in reads from here runs past its end, so the cursor must wrap
    // round to return to this value.
    const size_t start = ParticleSystemDust::GetTurbulenceCursor();
    double x = 0, y = 0, z = 0;
    for (size_t i = 0; i < ParticleSystemDust::kTurbulenceSize; ++i) {
        const Vec3& v = ParticleSystemDust::NextTurbulence();
        x += v.x;
        y += v.y;
        z += v.z;
    }
    EXPECT_EQ(ParticleSystemDust::GetTurbulenceCursor(), start);
    EXPECT_NEAR(x, 0.0, 1e-4);
    EXPECT_NEAR(y, 0.0, 1e-4);
    EXPECT_NEAR(z, 0.0, 1e-4);
    ParticleSystemDust::FreeTurbulence();
    EXPECT_FALSE(ParticleSystemDust::HasTurbulence());
    // Reading without a table is allowed and gives no turbulence.
    EXPECT_EQ(ParticleSystemDust::NextTurbulence().x, 0.0f);
}

// Globals, so that the lambdas handed to the host can read them without a capture. A test changes
// the quality or load between two calls just by assigning; the set-up puts both back.
int g_Quality = 2;
float g_Load = 0.0f;

// A dust system counting its simulations.
class CountingDust : public ParticleSystemDust {
public:
    // Counts each step, including those that a system runs on itself while pre-populating, since
    // these come through the virtual call too.
    void Simulate(double time, float step) override {
        ++simulations;
        ParticleSystemDust::Simulate(time, step);
    }
    int simulations = 0;
};

// Gives each dust system a clock, an object list, a fresh particle seed and a host whose quality
// and load the test controls. Quality 2 lets emissions through whole.
class DustSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
        g_Quality = 2;
        g_Load = 0.0f;
        SetParticleHost({[] { return g_Quality; }, nullptr, nullptr, [] { return g_Load; }});
    }
    void TearDown() override {
        // The host goes back to its defaults, so that other tests do not read this fixture's
        // globals.
        SetParticleHost({});
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    // By default the rate is 0, so particles come out only when a test calls Emit. The rest of the
    // look keeps its defaults.
    CountingDust* Dust(double rate = 0.0, float life = 4.0f) {
        auto* dust = new CountingDust;
        ParticleSystemDust::Look look;
        look.lifeTime = life;
        dust->SetLook(look);
        dust->m_KickupRate = rate;
        return dust;
    }

    GameTime m_Clock;
    GameObjectList m_Objects;
};

TEST_F(DustSystemTest, EmitFollowsTheQualityAndCarriesTheFraction) {
    CountingDust* dust = Dust();
    // The same arithmetic as in the table test, now with the carry kept by the system: 5 halved
    // gives 2, the next 5 give 3 with the carried half, quality 0 adds none, and 8 at full load
    // give 2, so 7 in all.
    g_Quality = 1;
    dust->Emit(5);
    EXPECT_EQ(dust->GetLiveCount(), 2u);
    EXPECT_FLOAT_EQ(dust->GetCarry(), 0.5f);
    dust->Emit(5);
    EXPECT_EQ(dust->GetLiveCount(), 5u);
    EXPECT_FLOAT_EQ(dust->GetCarry(), 0.0f);
    g_Quality = 0;
    dust->Emit(100);
    EXPECT_EQ(dust->GetLiveCount(), 5u);
    g_Quality = 3;
    g_Load = 1.0f;
    dust->Emit(8);
    EXPECT_EQ(dust->GetLiveCount(), 7u);
}

TEST_F(DustSystemTest, EachParticleTakesSevenDrawsInOrder) {
    CountingDust* dust = Dust();
    AABoundingBox box;
    // The box has its centre at (2, 1, 4) and its size is (4, 2, 8). The sides differ so that a
    // draw used for the wrong axis would show.
    box.Set({0, 0, 0}, {4, 2, 8});
    dust->SetKickupBox(box);
    dust->m_KickupVelocity = {1, 2, 3};
    dust->m_KickupVariance = 2.0f;
    // Taken before the emission, so it can replay the same draws and predict each field of the
    // particle.
    RandomR250Generator copy = ParticleRandomGenerator();
    const RandomR250Generator game = GlobalRandomR250();
    dust->Emit(1);
    uint32_t draw[7];
    for (uint32_t& d : draw) d = copy.Next();
    // The eighth numbers agree only if the emission took exactly seven.
    EXPECT_EQ(ParticleRandomR250(), copy.Next());  // seven taken, no more
    // The game's own sequence is left as it was, however many particles come out.
    EXPECT_EQ(GlobalRandomR250().GetIndex(), game.GetIndex());
    EXPECT_EQ(GlobalRandomR250().GetTable(), game.GetTable());
    // Divides by 2 to the 32nd, which maps a draw to the range from 0 up to but not including 1.
    auto unit = [](uint32_t r) { return float(double(r) / 4294967296.0); };
    const ParticleMoving& p = dust->GetParticles()[dust->GetParticles().GetFirstLive()];
    // A single draw serves both texture flips: its lowest bit decides u, the next one v.
    EXPECT_EQ(p.m_U0, (draw[0] & 1u) ? 0.0f : 1.0f);
    EXPECT_EQ(p.m_V0, (draw[0] & 2u) ? 0.0f : 1.0f);
    // Centre plus size times (0.5 - u). A draw of 0 gives x = 2 + 4 x 0.5 = 4, the box's far side,
    // and a draw near 1 comes close to 0.
    EXPECT_FLOAT_EQ(p.m_Position.x, 2.0f + 4.0f * (0.5f - unit(draw[1])));
    EXPECT_FLOAT_EQ(p.m_Position.y, 1.0f + 2.0f * (0.5f - unit(draw[2])));
    EXPECT_FLOAT_EQ(p.m_Position.z, 4.0f + 8.0f * (0.5f - unit(draw[3])));
    // The variance is the full width of the spread: with 2, the x velocity lies within 1 of the 1
    // asked for.
    EXPECT_FLOAT_EQ(p.m_Velocity.x, 1.0f + (0.5f - unit(draw[4])) * 2.0f);
    EXPECT_FLOAT_EQ(p.m_Velocity.y, 2.0f + (0.5f - unit(draw[5])) * 2.0f);
    EXPECT_FLOAT_EQ(p.m_Velocity.z, 3.0f + (0.5f - unit(draw[6])) * 2.0f);
}

TEST_F(DustSystemTest, ASteadyCloudInTheWindLeavesTheGamesSequenceAsItWas) {
    // The wind's gusts for the particles come from the particles' generator too: a cloud of
    // any size never shifts what the fight, the spawners and the weapons draw.
    Atmospherics::Instance();
    CountingDust* dust = Dust(40.0, 2.0f);
    const RandomR250Generator game = GlobalRandomR250();
    const RandomR250Generator particles = ParticleRandomGenerator();
    // 60 steps of a thirtieth of a second make 2 s, one whole life, so the cloud fills up.
    for (int i = 1; i <= 60; ++i) dust->Simulate(10.0 + i / 30.0, 1.0f / 30.0f);
    EXPECT_GT(dust->GetLiveCount(), 20u);
    EXPECT_EQ(GlobalRandomR250().GetIndex(), game.GetIndex());
    EXPECT_EQ(GlobalRandomR250().GetTable(), game.GetTable());
    // The particles' generator must have moved on; otherwise the unchanged game sequence would
    // prove nothing.
    EXPECT_NE(ParticleRandomGenerator().GetTable(), particles.GetTable());
    delete Atmospherics::Existing();
}

TEST_F(DustSystemTest, RateEmissionKeepsTheFractionInTheLastTime) {
    CountingDust* dust = Dust(10.0);
    // One particle keeps the system from counting as empty, which would move the last time and
    // hide the fraction under test.
    dust->Emit(1);
    dust->m_LastT = 1.0;
    // 0.25 s at 10 per second is 2.5: two come out beside the first, and the last time stops at
    // 1.2.
    dust->Simulate(1.25, 0.0f);
    EXPECT_EQ(dust->GetLiveCount(), 3u);
    EXPECT_NEAR(dust->m_LastT, 1.2, 1e-12);

    // An empty system starts again two rate intervals back, however long it was empty.
    CountingDust* empty = Dust(10.0);
    empty->m_LastT = 0.5;
    // The last time is set to 30.0 - 2 x 0.1 = 29.8, so two come out and not the 295 that 29.5 s
    // would make.
    empty->Simulate(30.0, 0.0f);
    EXPECT_EQ(empty->GetLiveCount(), 2u);
    EXPECT_NEAR(empty->m_LastT, 30.0, 1e-9);

    // A rate of 0 or below emits nothing and divides by nothing.
    for (double rate : {0.0, -5.0}) {
        CountingDust* idle = Dust(rate);
        idle->Simulate(3.0, 0.1f);
        EXPECT_EQ(idle->GetLiveCount(), 0u);
        // The last time still follows the clock, so a rate set later does not find a backlog.
        EXPECT_EQ(idle->m_LastT, 3.0);
    }
    // A long gap lets out one frame's cap; the rest stays due.
    CountingDust* burst = Dust(10000.0);
    burst->Emit(1);
    burst->m_LastT = 1.0;
    burst->Simulate(2.0, 0.0f);
    EXPECT_EQ(burst->GetLiveCount(), size_t(1 + ParticleSystemDust::kMaxEmitPerCall));
    EXPECT_NEAR(burst->m_LastT, 1.0 + ParticleSystemDust::kMaxEmitPerCall / 10000.0, 1e-9);
}

TEST_F(DustSystemTest, LevelOfDetailScalesSizeAndAgeing) {
    CountingDust* dust = Dust(10.0);
    ParticleSystemDust::Look look = dust->GetLook();
    look.lodFactor = 1.125f;
    // Ageing is sped up at this level, so a long life keeps the particles alive through the step.
    look.lifeTime = 100.0f;
    dust->SetLook(look);
    dust->m_LevelOfDetail = 8;
    dust->Simulate(5.0, 0.01f);
    ASSERT_EQ(dust->GetLiveCount(), 2u);
    // Level 8 gives the sixth power, about 2.03. The ageing takes the cube of that, about 8.33, so
    // a step of 0.01 s ages a particle by about 0.083 s. Particles born in a step are already aged
    // in it.
    const float s = std::pow(1.125f, 6.0f);
    const ParticleMoving& p = dust->GetParticles()[dust->GetParticles().GetFirstLive()];
    EXPECT_FLOAT_EQ(p.m_Scale, s);
    EXPECT_NEAR(p.m_Time, 0.01f * std::pow(1.125f, 18.0f), 1e-6f);
}

TEST_F(DustSystemTest, AParticleReachingItsLifeDiesInThatStep) {
    CountingDust* dust = Dust(0.0, 1.0f);
    dust->Emit(1);
    // The age is 0.5 after this step and exactly 1.0 after the next. Reaching the life is enough
    // to die; it need not be passed. Halves add up exactly in floating point.
    dust->Simulate(1.0, 0.5f);
    EXPECT_EQ(dust->GetLiveCount(), 1u);
    dust->Simulate(1.5, 0.5f);
    EXPECT_EQ(dust->GetLiveCount(), 0u);
}

TEST_F(DustSystemTest, ActiveTimeStopsEmissionAndTheEmptySystemDeletesItself) {
    CountingDust* timed = Dust(10.0, 0.05f);
    // Emission ends after the delay and the active time together: 2 + 5 = 7. At exactly 7.0 the
    // rate still stands; the step at 7.05 sets it to 0 and turns on the automatic deletion.
    timed->m_TimeActive = 5.0;
    timed->m_StartDelay = 2.0;
    timed->Simulate(7.0, 0.01f);
    EXPECT_EQ(timed->m_KickupRate, 10.0);
    timed->Simulate(7.05, 0.01f);
    EXPECT_EQ(timed->m_KickupRate, 0.0);
    EXPECT_TRUE(timed->m_AutoDelete);
    // With a life of 0.05 s a step of 0.1 s ends the particles. The loop stops once deletion is
    // queued, so a finished system is not stepped again.
    for (int i = 0; i < 20 && !timed->IsDeletionQueued(); ++i) timed->Simulate(7.1 + i * 0.1, 0.1f);
    EXPECT_TRUE(timed->IsDeletionQueued());

    // Without an active time set there is no end, even after a million seconds.
    CountingDust* forever = Dust(10.0, 0.05f);
    forever->Simulate(1e6, 0.01f);
    EXPECT_EQ(forever->m_KickupRate, 10.0);
    EXPECT_FALSE(forever->m_AutoDelete);
}

TEST_F(DustSystemTest, StartPopulatedRunsItsOwnClockAndFillsTheCloud) {
    struct Case {
        float life;
        int steps;
    };
    // The counts fit steps of 0.1 s added up until they reach the life: ten of them in double
    // precision fall just short of 1.0, so an eleventh runs, while forty reach 4.0.
    for (const Case& c : {Case{4.0f, 40}, Case{1.0f, 11}}) {
        CountingDust* dust = Dust(12.0, c.life);
        dust->m_StartPopulated = true;
        m_Clock.Reset(300.0);
        dust->Activate();
        EXPECT_EQ(dust->simulations, c.steps) << c.life;
        EXPECT_GT(dust->GetLiveCount(), 0u) << c.life;
        // The populating steps have their own time; the start time is the session's.
        EXPECT_EQ(dust->m_StartTime, 300.0);
    }
}

TEST_F(DustSystemTest, APlacedCloudIsPopulatedWhenTheLevelStartsButASpawnedOneIsNot) {
    // A level's dust is started by the session's play start, not by Activate: without the bridge a
    // placed "bStartPopulated" cloud came up empty and filled in over its whole life.
    for (const bool placed : {true, false}) {
        CountingDust* dust = Dust(12.0, 2.0f);
        dust->m_StartPopulated = true;
        // The only difference between the two rounds, so the storage class alone decides whether
        // starting in play populates the cloud.
        dust->SetStorageClass(placed ? GameObject::STORAGE_INSTANCE : GameObject::STORAGE_TRANSIENT);
        m_Clock.Reset(50.0);
        dust->StartInPlay();
        EXPECT_EQ(dust->GetLiveCount() > 0u, placed) << placed;
        EXPECT_EQ(dust->simulations > 0, placed) << placed;
    }
}

TEST_F(DustSystemTest, MadeInactiveWithParticlesItDrainsThenLeaves) {
    CountingDust* dust = Dust(10.0, 0.3f);
    dust->Emit(3);
    // With particles alive the system only begins to drain: it stays active so that they can be
    // simulated to their end, and leaves by itself once the last is gone.
    dust->SetActive(false);
    EXPECT_TRUE(dust->IsActive());
    EXPECT_TRUE(dust->IsDraining());
    // Ignored while draining; otherwise new particles could keep the system from ever emptying.
    dust->Emit(5);
    EXPECT_EQ(dust->GetLiveCount(), 3u);
    for (int i = 0; i < 10 && dust->IsActive(); ++i) dust->Simulate(1.0 + i * 0.1, 0.1f);
    EXPECT_FALSE(dust->IsActive());
    EXPECT_FALSE(dust->IsDraining());
    EXPECT_EQ(dust->GetLiveCount(), 0u);
}

TEST_F(DustSystemTest, AFarSystemFreezesAndThawsTwoIntervalsBack) {
    CountingDust* dust = Dust(10.0);
    // Far enough away for the system to stop simulating; its particle does not age although the
    // step is 0.5 s.
    dust->SetCentre({1000, 0, 0});
    dust->Emit(1);
    dust->Simulate(1.0, 0.5f);
    EXPECT_TRUE(dust->IsFrozen());
    const ParticleMoving& p = dust->GetParticles()[dust->GetParticles().GetFirstLive()];
    EXPECT_EQ(p.m_Time, 0.0f);
    dust->SetCentre({0, 0, 0});
    // 49 s have passed, worth 490 particles at this rate. The thaw sets the last time back two
    // intervals only, so two join the first.
    dust->Simulate(50.0, 0.0f);
    EXPECT_FALSE(dust->IsFrozen());
    EXPECT_EQ(dust->GetLiveCount(), 3u);  // two intervals' worth, not the frozen time's
}

TEST_F(DustSystemTest, TheQuickSaveGroupKeepsTheStartAndLastTimes) {
    // Made through the registered builder, with its variable set, as a loaded object would be.
    auto* saved = dynamic_cast<ParticleSystemDust*>(BuilderRegistry::Instance().CreateByType<ParticleSystemDust>());
    ASSERT_NE(saved, nullptr);
    PQVariableSet* set = saved->GetVariableSet();
    ASSERT_NE(set->FindAs<PQVariableSet>("KickupAABB"), nullptr);
    set->FindAs<PQVariableFloat>("KickupRate")->SetValue(12.0f);
    set->FindAs<PQVariableSet>("KickupAABB")->FindAs<PQVariableSet>("Max")->FindAs<PQVariableFloat>("x")->SetValue(6.0f);
    saved->ReadVariables();
    EXPECT_EQ(saved->m_KickupRate, 12.0);
    EXPECT_EQ(saved->GetKickupBox().GetMax().x, 6.0f);

    saved->m_StartTime = 3.5;
    saved->m_LastT = 4.25;
    // The phase makes the write fill the quick-save group as well.
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    saved->WriteVariables();
    PQVariableSet* group = set->FindAs<PQVariableSet>("QUICKSAVE_ParticleSystemDust");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetLockState(), 2);
    // The group stores floats while the fields are doubles. 3.5 and 4.25 are exact in both, so
    // they can be compared for equality.
    EXPECT_EQ(group->FindAs<PQVariableFloat>("m_StartTime")->Get(), 3.5f);
    EXPECT_EQ(group->FindAs<PQVariableFloat>("m_LastT")->Get(), 4.25f);

    // Outside a quick load the times stay; in one they come back.
    saved->m_StartTime = saved->m_LastT = 0.0;
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    saved->ReadVariables();
    EXPECT_EQ(saved->m_LastT, 0.0);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    saved->ReadVariables();
    // The phase is global, so it is put back before anything else reads it.
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(saved->m_StartTime, 3.5);
    EXPECT_EQ(saved->m_LastT, 4.25);
    EXPECT_EQ(saved->m_KickupRate, 12.0);
}

TEST(LightEmitterTest, TheRadiusFlickersAroundTheBaseAndIsNeverNegative) {
    struct Case {
        float base, variance, unit, radius;
    };
    // Without variance the radius swings 5 either way: 20 gives 15 at a unit of 0 and 24.99 at
    // 0.999. A variance of 4 makes the drop 6. Where the result would fall below zero its sign is
    // dropped, so 2 - 5 gives 3.
    const Case cases[] = {
        {20.0f, 0.0f, 0.0f, 15.0f}, {20.0f, 0.0f, 0.5f, 20.0f}, {20.0f, 0.0f, 0.999f, 24.99f},
        {20.0f, 4.0f, 0.0f, 14.0f}, {2.0f, 0.0f, 0.0f, 3.0f},  // |2 - 5|
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ParticleSystemLightEmitter::FlickerRadius(c.base, c.variance, c.unit), c.radius, 1e-4f)
            << c.base << " " << c.unit;
}

TEST_F(DustSystemTest, TheEmitterPlacesItsLightSwitchesItOnAndFlickersIt) {
    auto* emitter = new ParticleSystemLightEmitter;
    // The centre is set before the light is handed over, because that is the moment the light is
    // placed. The light's range of 20 is likewise taken as the base radius then.
    emitter->SetCentre({4, 1, -3});
    auto* light = new WorldObjectLight;
    light->SetRange(20.0f);
    light->SetOn(false);
    emitter->SetLight(light);
    EXPECT_EQ(light->GetPosition().x, 4.0f);
    EXPECT_EQ(light->GetPosition().z, -3.0f);
    EXPECT_EQ(emitter->GetBaseRadius(), 20.0f);
    emitter->Activate();
    EXPECT_TRUE(light->IsOn());
    // Each step starts from the base radius and not from the last flicker; otherwise a hundred
    // steps could drift out of the range from 15 to 25.
    for (int i = 0; i < 100; ++i) {
        emitter->Simulate(1.0 + i * 0.1, 0.1f);
        EXPECT_GE(light->GetRange(), 15.0f);
        EXPECT_LT(light->GetRange(), 25.0f);
    }
    // Moving the box later leaves the light where it was placed.
    emitter->SetCentre({40, 0, 40});
    emitter->Simulate(20.0, 0.1f);
    EXPECT_EQ(light->GetPosition().x, 4.0f);

    // A light deleted first is not deleted again with the emitter.
    delete light;
    EXPECT_EQ(emitter->GetLight(), nullptr);
    emitter->Simulate(21.0, 0.1f);
    delete emitter;

    // Without a light it is plain dust.
    auto* plain = new ParticleSystemLightEmitter;
    plain->m_KickupRate = 10.0;
    // An empty system starts two intervals back, so the first step brings out two particles, as
    // for any dust.
    plain->Simulate(5.0, 0.0f);
    EXPECT_EQ(plain->GetLiveCount(), 2u);
}

}  // namespace
