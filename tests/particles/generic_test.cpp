// The general-purpose emitter and its resource: how many particles a launch makes and the draws
// each takes, the ricochet and the glowing trails' widening, life and death with the trails'
// pool kept aligned, the start delay, the effect's life, draining, spawned systems that end and
// delete themselves, the distance freeze, the watched creator, and the resource's conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "packages/ScriptLoader.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "particles/systems/EventDecal.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemGeneric.h"
#include "platform/math/Math.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "render/effects/ResourceDecal.h"
#include "tests/audio/SoundFiles.h"

namespace {

// A creator with nothing of its own: only its matrix and its going matter here.
class Creator : public AIEntity {
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_ENTITY; }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}
};

// The division is done in double, because a 32-bit draw has more bits than a float can hold. A
// draw of 0x80000000 gives 0.5.
float Unit(uint32_t r) { return float(double(r) / 4294967296.0); }

// The clock makes fixed steps of 1/30 s and needs no time source, so frame counts turn straight
// into seconds: 30 frames are 1 s. It starts at 10, which keeps times measured from 0 apart from
// times measured from the start.
class GenericTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.Reset(10.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
    }
    void TearDown() override {
        // Queued events go before the objects they may name, and the session clock goes last, so
        // that objects being destroyed can still ask for the time.
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    // A resource of the test's own with no mirroring and plain speeds.
    ResourceParticleGeneric* Tuning() {
        // The caller owns the tuning and deletes it after the system that refers to it. Without
        // further settings a launch makes one particle.
        auto* tuning = new ResourceParticleGeneric;
        tuning->m_RandomFlipX = tuning->m_RandomFlipY = false;
        return tuning;
    }
    static ResourcePtr<ResourceParticleGeneric> Ref(ResourceParticleGeneric* tuning) {
        return ResourcePtr<ResourceParticleGeneric>(tuning);
    }
    void Frame(ParticleSystemGeneric& system) {
        // The clock moves first, so that Process sees a step of 1/30 s and not the time it has
        // already handled.
        m_Clock.Advance();
        system.Process();
    }
    // The final 0 passed to Start means no count is given: the launch then takes its number from
    // the tuning and may ricochet, as a hit's burst does.
    static void Burst(ParticleSystemGeneric& system, ResourceParticleGeneric* tuning, float scale = 1.0f,
                      Vec3 direction = {0, 1, 0}, Vec3 incoming = {0, 0, 0}) {
        const Vec3 at{0, 0, 0};
        system.Start(Ref(tuning), &at, &direction, &incoming, &scale, 0);
    }

    GameTime m_Clock{true};  // steps of 1/30 s
    GameObjectList m_Objects;
};

TEST_F(GenericTest, ABurstLaunchesLaunchNumScaledWhenAskedAndBounded) {
    // The scaled number is cut, not rounded: 3 x 2.5 = 7.5 gives 7, and 10 x 0.05 = 0.5 gives 0. A
    // negative scale gives 0 as well, and 100000 is held to 4096.
    struct Case {
        bool scaleNumber;
        int32_t launchNum;
        float scale;
        size_t particles;
    } cases[] = {
            {true, 10, 2.5f, 25}, {true, 10, 0.05f, 0}, {true, 3, 2.5f, 7},
            {false, 10, 2.5f, 10}, {false, 100000, 1.0f, 4096}, {true, 10, -3.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.launchNum);
        ResourceParticleGeneric* tuning = Tuning();
        tuning->m_ScaleNumber = c.scaleNumber;
        tuning->m_LaunchNum = c.launchNum;
        auto* system = new ParticleSystemGeneric;
        Burst(*system, tuning, c.scale);
        EXPECT_EQ(system->GetLiveCount(), c.particles);
        // This holds for the cases with no particle too: starting a system makes it active,
        // whatever the number launched.
        EXPECT_TRUE(system->IsActive());
        delete system;
        delete tuning;
    }
}

TEST_F(GenericTest, EachParticleDrawsFlipsLifeSpeedsAndTheRandomVectorInOrder) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_RandomFlipX = tuning->m_RandomFlipY = true;
    tuning->m_LifeMin = 1.0f;
    tuning->m_LifeMax = 3.0f;
    tuning->m_VelSpreadMin = 2.0f;
    tuning->m_VelSpreadMax = 4.0f;
    tuning->m_VelNormalMin = 5.0f;
    tuning->m_VelNormalMax = 7.0f;
    auto* system = new ParticleSystemGeneric;
    // The copy is taken before the launch and repeats the same draws, which lets the test work out
    // the particle's values by itself.
    RandomR250Generator copy = ParticleRandomGenerator();
    const RandomR250Generator game = GlobalRandomR250();
    // The direction has a length of 2 on purpose. The expected upward speed below is N and not 2N,
    // so the direction has to be normalised before use.
    Burst(*system, tuning, 1.0f, {0, 2, 0});
    uint32_t draw[8];
    for (uint32_t& d : draw) d = copy.Next();
    // The eight are two flips, the life, two speeds and three for the vector. If the launch took
    // one more or one less, the next values of the two generators would differ. Adding a draw
    // shifts everything after it in the sequence.
    EXPECT_EQ(ParticleRandomR250(), copy.Next()) << "eight draws, no more";
    EXPECT_EQ(GlobalRandomR250().GetIndex(), game.GetIndex()) << "the game's sequence is untouched";
    const ParticleMovingLife& p = system->GetParticles()[system->GetParticles().GetFirstLive()];
    EXPECT_EQ(p.m_V0, (draw[0] & 1u) ? 1.0f : 0.0f);  // flip y first
    EXPECT_EQ(p.m_U0, (draw[1] & 1u) ? 1.0f : 0.0f);
    // A draw of 0 gives the shortest life and one near 1 the longest; a draw of 0.5 would give 1 +
    // 2 x 0.5 = 2 s.
    EXPECT_FLOAT_EQ(p.m_Life, 1.0f + 2.0f * Unit(draw[2]));
    const float S = 2.0f + 2.0f * Unit(draw[3]);
    const float N = 5.0f + 2.0f * Unit(draw[4]);
    // The first of the three is z, the last x; the part along D (unit y) goes: R' = (Rx, 0, Rz).
    const Vec3 R{0.5f - Unit(draw[7]), 0.5f - Unit(draw[6]), 0.5f - Unit(draw[5])};
    // Once the part along the direction is gone, the rest is scaled to unit length, so the
    // sideways speed is exactly S whatever the vector's length was.
    const float across = std::sqrt(R.x * R.x + R.z * R.z);
    EXPECT_NEAR(p.m_Velocity.x, S * R.x / across, 1e-4f);
    EXPECT_NEAR(p.m_Velocity.y, N, 1e-4f);
    EXPECT_NEAR(p.m_Velocity.z, S * R.z / across, 1e-4f);
    delete system;
    delete tuning;
}

TEST_F(GenericTest, APooledTrailLaunchRicochetsAndAGlowingOneWidensWithDistance) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_TrailActive = true;
    tuning->m_VelScale = 1.0f;
    tuning->m_VelSpreadMin = tuning->m_VelSpreadMax = 0.0f;
    tuning->m_RenderTarget = PARTICLERENDERTARGET_GLOW;
    auto* system = new ParticleSystemGeneric;
    // Incoming down and along x onto a floor whose normal is up: out up and along x.
    Burst(*system, tuning, 1.0f, {0, 1, 0}, {1, -1, 0});
    ASSERT_EQ(system->GetLiveCount(), 1u);
    EXPECT_EQ(system->GetTrails().GetLiveCount(), 1u);
    // The reflection takes away twice the part along the normal. For (1, -1, 0) and the normal (0,
    // 1, 0) that part is -1, so the result is (1, -1 + 2, 0) = (1, 1, 0).
    const Vec3 v = system->GetParticles()[system->GetParticles().GetFirstLive()].m_Velocity;
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
    EXPECT_TRUE(system->UsesDistanceWidth());
    // A running emitter's launch or one with a count never ricochets.
    system->Reset();
    const Vec3 at{0, 0, 0}, up{0, 1, 0}, in{1, -1, 0};
    const float one = 1.0f;
    system->Start(Ref(tuning), &at, &up, &in, &one, 1);
    EXPECT_FALSE(system->UsesDistanceWidth());
    // The width grows in two straight pieces and then stays: from 0.25 to 1 over the first 5
    // units, and by 0.08 a unit up to 3 at 30. At 2.5 it is 0.25 + 2.5 x 0.15 = 0.625, and at 15
    // it is 1 + 10 x 0.08 = 1.8.
    struct Case {
        float distance, width;
    } cases[] = {{0, 0.25f}, {2.5f, 0.625f}, {5, 1.0f}, {15, 1.8f}, {30, 3.0f}, {80, 3.0f}};
    for (const Case& c : cases) EXPECT_NEAR(ParticleSystemGeneric::DistanceWidth(c.distance), c.width, 1e-5f) << c.distance;
    delete system;
    delete tuning;
}

TEST_F(GenericTest, ParticlesDieAtTheirLifeWithTheirTrailsAndThePoolsStayAligned) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_TrailActive = true;
    tuning->m_VelScale = 1.0f;
    tuning->m_LifeMin = 0.05f;
    tuning->m_LifeMax = 1.0f;
    tuning->m_LaunchNum = 40;
    auto* system = new ParticleSystemGeneric;
    // The count is shared by all systems, so the test works with the difference from here and not
    // with the total.
    const int32_t before = ParticleSystemGeneric::GetLiveParticleCount();
    Burst(*system, tuning);
    // Trails count as particles too: 40 particles and their 40 trails make 80.
    EXPECT_EQ(ParticleSystemGeneric::GetLiveParticleCount() - before, 80);
    size_t last = system->GetLiveCount();
    // Forty frames are 1.33 s, longer than the longest life of 1 s, so the loop ends with an empty
    // system. The check on the count stops it earlier if all are gone.
    for (int i = 0; i < 40 && system->GetLiveCount() > 0; ++i) {
        Frame(*system);
        const auto& particles = system->GetParticles();
        const auto& trails = system->GetTrails();
        ASSERT_EQ(trails.GetLiveCount(), particles.GetLiveCount());
        EXPECT_LE(particles.GetLiveCount(), last);
        last = particles.GetLiveCount();
        // Each trail sits behind its own particle: its corner 1 is the particle less w less d.
        for (size_t k = 0; k < particles.GetLiveCount(); ++k) {
            const ParticleMovingLife& p = particles[particles.GetFirstLive() + k];
            const Particle3D& t = trails[trails.GetFirstLive() + k];
            EXPECT_LT(p.m_Time, p.m_Life);
            const Vec3 w = p.m_Position - t.m_Position;
            EXPECT_LT(Vec3Length(w), 1e-3f + std::fabs(tuning->m_WidScale));
        }
    }
    EXPECT_EQ(system->GetLiveCount(), 0u);
    EXPECT_EQ(ParticleSystemGeneric::GetLiveParticleCount(), before);
    EXPECT_FALSE(system->IsActive()) << "a pooled system goes inactive when empty";
    EXPECT_FALSE(system->IsDeletionQueued()) << "and is never deleted";
    // A life of 0 or less dies on the first step, with no division.
    tuning->m_LifeMin = tuning->m_LifeMax = 0.0f;
    // The same system is used again after it emptied and went inactive, as a pooled one has to
    // allow.
    Burst(*system, tuning);
    Frame(*system);
    EXPECT_EQ(system->GetLiveCount(), 0u);
    delete system;
    delete tuning;
}

TEST_F(GenericTest, TheStartDelayDropsEarlyLaunchesButActivates) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_StartDelay = 2.0f;
    auto* system = new ParticleSystemGeneric;
    Burst(*system, tuning);
    EXPECT_TRUE(system->IsActive());
    EXPECT_EQ(system->GetLiveCount(), 0u);
    // A launch dropped by the delay leaves the system unstarted, though active, so the later burst
    // still counts as its first.
    EXPECT_FALSE(system->IsStarted());
    // Sixty-one steps of 1/30 s are 2.03 s, just past the delay of 2 s.
    for (int i = 0; i < 61; ++i) m_Clock.Advance();
    Burst(*system, tuning);
    EXPECT_EQ(system->GetLiveCount(), 1u);
    delete system;
    delete tuning;
}

TEST_F(GenericTest, MadeInactiveWithLiveParticlesItDrainsWithoutEmitting) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_LaunchNum = 5;
    tuning->m_LifeMin = tuning->m_LifeMax = 0.5f;
    auto* system = new ParticleSystemGeneric;
    Burst(*system, tuning);
    // Five particles are still alive, so the system does not go inactive at once. It reports
    // active and draining until the last one dies, and Emit adds nothing in the meantime.
    system->SetActive(false);
    EXPECT_TRUE(system->IsActive());
    EXPECT_TRUE(system->IsDraining());
    system->Emit(10);
    EXPECT_EQ(system->GetLiveCount(), 5u);
    // Twenty frames are 0.67 s, enough for lives of 0.5 s to run out.
    for (int i = 0; i < 20; ++i) Frame(*system);
    EXPECT_EQ(system->GetLiveCount(), 0u);
    EXPECT_FALSE(system->IsActive());
    EXPECT_FALSE(system->IsDraining());
    delete system;
    delete tuning;
}

TEST_F(GenericTest, ASpawnedSystemRunsAtLaunchNumASecondThenEndsAndDeletesItself) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_LaunchNum = 30;
    tuning->m_LifeMin = tuning->m_LifeMax = 0.2f;
    tuning->m_EffectLifeTime = 0.5f;
    Matrix44 anchor;
    anchor.m[3][0] = 7.0f;
    const Vec3 at{0, 0, 0}, up{0, 1, 0};
    // The matrix is given but not followed, since the flag after it is false. Its row 3 holds the
    // translation, so the first particle appears at x = 7.
    auto* system = new ParticleSystemGeneric(Ref(tuning), &at, &up, &anchor, false, nullptr);
    EXPECT_TRUE(system->IsActive());
    EXPECT_TRUE(system->IsAutoStart());
    EXPECT_EQ(system->GetLiveCount(), 1u) << "activation fires one";
    EXPECT_FLOAT_EQ(system->GetParticles()[system->GetParticles().GetFirstLive()].m_Position.x, 7.0f)
            << "at the matrix's point";
    uint64_t launched = 0;
    const uint64_t startsBefore = ParticleSystemGeneric::GetStartCount();
    // The 15 expected launches have a little room below and above, because the first ones depend
    // on how the rate's timer falls against the frames.
    for (int i = 0; i < 15; ++i) Frame(*system);  // half a second at 30 a second
    launched = ParticleSystemGeneric::GetStartCount() - startsBefore;
    EXPECT_GE(launched, 12u);
    EXPECT_LE(launched, 16u);
    // The particles left when the effect's life ends need another 0.2 s, or six frames, to die.
    // The system asks for its deletion after that, and 30 frames is a generous limit.
    for (int i = 0; i < 30 && !system->IsDeletionQueued(); ++i) Frame(*system);
    EXPECT_FALSE(system->IsAutoStart()) << "the effect's life is over";
    EXPECT_TRUE(system->IsDeletionQueued());
    // The deletion is an event and happens when the queue runs. After this the pointer may be
    // looked up but not followed, which is why this test has no delete of its own for the system.
    EventQueue::Instance().ProcessUntil(m_Clock.GetGameTime());
    EXPECT_EQ(ObjectRegistry::Instance().FindLiveAs<ParticleSystemGeneric>(system), nullptr);
    delete tuning;
}

TEST_F(GenericTest, AnEffectLifeOfMinusOneNeverStops) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_LaunchNum = 10;
    tuning->m_LifeMin = tuning->m_LifeMax = 0.2f;
    const Vec3 at{0, 0, 0}, up{0, 1, 0};
    auto* system = new ParticleSystemGeneric(Ref(tuning), &at, &up, nullptr, false, nullptr);
    // This is 10 s with lives of 0.2 s, so particles alive at the end were launched in the last
    // few frames and not left over from the start.
    for (int i = 0; i < 300; ++i) Frame(*system);
    EXPECT_TRUE(system->IsAutoStart());
    EXPECT_GT(system->GetLiveCount(), 0u);
    delete system;
    delete tuning;
}

TEST_F(GenericTest, OnAndOffPhasesAlternate) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_LaunchNum = 30;
    const Vec3 at{0, 0, 0}, up{0, 1, 0};
    auto* system = new ParticleSystemGeneric(Ref(tuning), &at, &up, nullptr, false, nullptr);
    system->m_MinOnTime = system->m_MaxOnTime = 0.5f;
    system->m_MinOffTime = system->m_MaxOffTime = 0.5f;
    // The first switch was planned with the times the system was made with, so it has to be moved
    // by hand; the later ones use the new times of 0.5 s.
    system->m_NextOffTime = m_Clock.GetGameTime() + 0.5;
    int changes = 0;
    bool was = system->IsOn();
    for (int i = 0; i < 95; ++i) {
        Frame(*system);
        if (system->IsOn() != was) ++changes;
        was = system->IsOn();
    }
    // Ninety-five frames are 3.17 s, with switches due at about 0.5, 1.0 and so on up to 3.0,
    // which makes six. A switch happens on the first frame past its time, and these small delays
    // add up, so the sixth may fall outside.
    EXPECT_GE(changes, 5);
    EXPECT_LE(changes, 6);
    delete system;
    delete tuning;
}

TEST_F(GenericTest, BeyondItsDistanceItNeitherSimulatesNorDrawsAndCatchesUpWithAboutTwo) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_LaunchNum = 30;
    // A life of 100 s rules out deaths, so a change in the count could come from launches alone.
    tuning->m_LifeMin = tuning->m_LifeMax = 100.0f;
    tuning->m_DontDrawProcessDist = 50.0f;
    Matrix44 far;
    far.m[3][0] = 500.0f;  // the camera is at the origin
    const Vec3 at{0, 0, 0}, up{0, 1, 0};
    auto* system = new ParticleSystemGeneric(Ref(tuning), &at, &up, &far, false, nullptr);
    const size_t count = system->GetLiveCount();
    ASSERT_GT(count, 0u);
    const float age = system->GetParticles()[system->GetParticles().GetFirstLive()].m_Time;
    for (int i = 0; i < 30; ++i) Frame(*system);
    EXPECT_TRUE(system->IsFrozen());
    EXPECT_EQ(system->GetLiveCount(), count);
    // The age is compared exactly, because a frozen system must not move its particles' time at
    // all.
    EXPECT_EQ(system->GetParticles()[system->GetParticles().GetFirstLive()].m_Time, age);
    ParticleBucket lists[kParticleListCount];
    system->CollectParticles(lists, 0);
    for (const ParticleBucket& list : lists) EXPECT_TRUE(list.empty());
    // Nearer again: about two particles make up for the frozen second.
    tuning->m_DontDrawProcessDist = 1000.0f;
    Frame(*system);
    EXPECT_FALSE(system->IsFrozen());
    EXPECT_LE(system->GetLiveCount(), count + 3);
    delete system;
    delete tuning;
}

TEST_F(GenericTest, ADeletedCreatorTakesTheFollowedMatrixWithIt) {
    ResourceParticleGeneric* tuning = Tuning();
    auto* creator = new Creator;
    const Vec3 at{0, 0, 0}, up{0, 1, 0};
    // The system is given the address of a matrix that lives inside the creator, and the flag true
    // makes it follow that matrix. The creator is passed as well, so that its deletion can be
    // noticed.
    auto* system = new ParticleSystemGeneric(Ref(tuning), &at, &up, &creator->GetMatrix(), true, creator);
    EXPECT_EQ(system->GetFollowedMatrix(), &creator->GetMatrix());
    // Both the matrix pointer and the entity have to be cleared by this. If the matrix pointer
    // alone stayed, the next frame would read memory already freed.
    delete creator;
    EXPECT_EQ(system->GetFollowedMatrix(), nullptr);
    EXPECT_EQ(system->GetAttachedEntity(), nullptr);
    for (int i = 0; i < 5; ++i) Frame(*system);  // emits from its box, reading nothing freed
    EXPECT_GT(system->GetLiveCount(), 0u);
    delete system;
    delete tuning;
}

// Play's start runs a placed system (its first particle, the on phase, the rate); a pooled one
// made in play keeps its rate of 0, so activating it for a hit never starts a stream.
TEST_F(GenericTest, PlaysStartRunsAPlacedSystemButNoPooledOne) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_LaunchNum = 12;
    auto* placed = new ParticleSystemGeneric;
    placed->SetResource(Ref(tuning));
    placed->m_AutoStart = placed->m_InitialAutoStart = true;
    placed->StartInPlay();
    EXPECT_TRUE(placed->IsActive());
    EXPECT_TRUE(placed->IsOn());
    EXPECT_EQ(placed->GetLiveCount(), 1u);
    // The rate is the tuning's LaunchNum, in particles a second.
    EXPECT_EQ(placed->m_KickupRate, 12.0);
    auto* pooled = new ParticleSystemGeneric;
    // The transient storage class tells StartInPlay that this system belongs to a pool, and it
    // then leaves the rate at 0.
    pooled->SetStorageClass(GameObject::STORAGE_TRANSIENT);
    pooled->SetResource(Ref(tuning));
    pooled->StartInPlay();
    EXPECT_EQ(pooled->m_KickupRate, 0.0);
    Burst(*pooled, tuning);
    const size_t burst = pooled->GetLiveCount();
    for (int i = 0; i < 10; ++i) Frame(*pooled);
    EXPECT_LE(pooled->GetLiveCount(), burst) << "a hit's burst, never a stream";
    delete placed;
    delete pooled;
    delete tuning;
}

// A world of one floor at y = 0 (normal up) and, where asked, a wall at x = `wall` (normal -x).
class FloorGeneric : public ParticleSystemGeneric {
public:
    // The default puts the wall far beyond the reach of any flight here, so a test that does not
    // set it has the floor alone.
    float wall = 1.0e9f;
    // The probe is a const method, so the counter it raises has to be mutable.
    mutable int probes = 0;

protected:
    // The wall is tried before the floor, and both answer just to a ray that crosses from their
    // front side. From x = 1 to x = 3 with the wall at 1.5, f is 0.25 and the end lies at x = 1.5.
    // Without a hit the end is the ray's own end, and the normal is left as it came in.
    bool ProbeWorld(const Vec3& from, const Vec3& to, Vec3& end, Vec3& normal) const override {
        ++probes;
        end = to;
        if (from.x < wall && to.x >= wall) {
            const float f = (wall - from.x) / (to.x - from.x);
            end = from + (to - from) * f;
            normal = {-1, 0, 0};
            return true;
        }
        if (from.y >= 0.0f && to.y < 0.0f) {
            const float f = from.y / (from.y - to.y);
            end = from + (to - from) * f;
            normal = {0, 1, 0};
            return true;
        }
        return false;
    }
};

// With "DecalChance" 100 every particle whose predicted flight meets the world schedules a decal
// at the interpolated time of the hit, 0.001 back along the segment; 0 schedules none.
TEST_F(GenericTest, PredictedDecalsFallWhereAndWhenTheFlightMeetsTheFloor) {
    auto* scorch = new ResourceDecal;
    scorch->SetName("Decal_Soot");
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_Decals = {scorch};
    tuning->m_VelSpreadMin = tuning->m_VelSpreadMax = 0.0f;
    tuning->m_VelNormalMin = tuning->m_VelNormalMax = 5.0f;
    tuning->m_Gravity = 1.0f;  // 10 units/s² down
    tuning->m_LifeMin = tuning->m_LifeMax = 2.0f;
    tuning->m_LaunchNum = 4;
    // Start returns no events, so they are found among all live objects in the registry.
    auto decals = [] {
        std::vector<EventDecal*> found;
        for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
            if (auto* decal = dynamic_cast<EventDecal*>(object)) found.push_back(decal);
        return found;
    };
    for (const float chance : {0.0f, 1.0f}) {
        SCOPED_TRACE(chance);
        tuning->m_DecalChance = chance;
        // Emptying the queue removes the events of the round before, which the search through the
        // registry would otherwise count again.
        EventQueue::DestroyInstance();
        auto* system = new FloorGeneric;
        const Vec3 at{0, 1, 0}, up{0, 1, 0};
        const float one = 1.0f;
        system->Start(Ref(tuning), &at, &up, nullptr, &one, 0);
        const std::vector<EventDecal*> found = decals();
        if (chance == 0.0f) {
            EXPECT_TRUE(found.empty());
            // With a chance of 0 the flight is not even predicted: no ray is cast, so decals that
            // are switched off cost no probes.
            EXPECT_EQ(system->probes, 0);
        } else {
            // Up at 5 from a height of 1: the top at 0.5 s (1 + 1.25), then down to the floor at
            // t = 0.5 + sqrt(2 * 2.25 / 10), the second segment's straight line meeting y = 0.
            ASSERT_EQ(found.size(), 4u);
            const double now = m_Clock.GetGameTime();
            const float t1 = 0.5f, top = 2.25f;
            // The second segment runs from the top at 2.25 down to 2.25 - 11.25 = -9 at the end of
            // the life. The straight line meets the floor at f = 2.25 / 11.25 = 0.2, so the decal
            // is due 0.5 + 1.5 x 0.2 = 0.8 s after the launch.
            const float bottom = top - 0.5f * 10.0f * 1.5f * 1.5f;  // where the flight ends at 2 s
            const float f = top / (top - bottom);
            for (EventDecal* decal : found) {
                EXPECT_EQ(decal->m_pResource, scorch);
                EXPECT_NEAR(decal->GetFireTime(), float(now) + t1 + 1.5f * f, 1e-3);
                EXPECT_NEAR(decal->m_Pos.y, 0.001f, 1e-4f) << "a hair above the floor";
                EXPECT_NEAR(decal->m_Dir.y, 1.0f, 1e-4f);
            }
        }
        delete system;
    }
    delete tuning;
    delete scorch;
}

// "NumBounces" is a switch: a trail meeting the world halves the particle's reflected velocity,
// as often as it meets it.
TEST_F(GenericTest, ATrailMeetingTheWorldBouncesTheParticleAtHalfItsSpeed) {
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_TrailActive = true;
    tuning->m_VelScale = 1.0f;
    tuning->m_LenScale = 0.5f;
    tuning->m_SizeTimeScale = 1.0f;
    tuning->m_VelSpreadMin = tuning->m_VelSpreadMax = 0.0f;
    tuning->m_VelNormalMin = tuning->m_VelNormalMax = 4.0f;
    tuning->m_Gravity = 0.0f;
    tuning->m_Drag = 0.0f;
    tuning->m_LifeMin = tuning->m_LifeMax = 10.0f;
    // Seven must give the same result as one, because the number is not counted down.
    for (const int bounces : {0, 1, 7}) {
        SCOPED_TRACE(bounces);
        tuning->m_NumBounces = bounces;
        auto* system = new FloorGeneric;
        system->wall = 1.5f;
        // A pooled trail launch ricochets: coming in along -x off a surface facing +x, out along +x.
        const Vec3 at{0, 1, 0}, facing{1, 0, 0}, in{-1, 0, 0};
        const float one = 1.0f;
        system->Start(Ref(tuning), &at, &facing, &in, &one, 0);
        // The ray is the velocity times m_LenScale, 4 x 0.5 = 2 units. The particle itself is
        // still near x = 0 and reaches the wall at 1.5 with its trail alone.
        Frame(*system);  // the trail reaches 2 units ahead: past the wall
        const Vec3 v = system->GetParticles()[system->GetParticles().GetFirstLive()].m_Velocity;
        if (bounces == 0) {
            EXPECT_FLOAT_EQ(v.x, 4.0f);
            EXPECT_EQ(system->probes, 0);
        } else {
            // Reflection at the wall turns 4 into -4, and the bounce halves it to -2.
            EXPECT_FLOAT_EQ(v.x, -2.0f);
        }
        delete system;
    }
    delete tuning;
}

// The frame's bounce rays are cast after the particles move, each from its own particle: while
// particles of other lives die round it (each death moves the first live record into the dying
// slot), every live particle casts one ray, from where it now is along its velocity before the
// bounce, and bounces off the wall when that ray crosses it.
TEST_F(GenericTest, EveryLiveParticleCastsItsOwnBounceRayWhileOthersDie) {
    // This records each ray before the floor and wall answer it, so the rays of one frame can be
    // matched to the particles afterwards. The list is mutable because the probe is const.
    struct Rays : FloorGeneric {
        mutable std::vector<std::pair<Vec3, Vec3>> cast;

    protected:
        bool ProbeWorld(const Vec3& from, const Vec3& to, Vec3& end, Vec3& normal) const override {
            cast.push_back({from, to});
            return FloorGeneric::ProbeWorld(from, to, end, normal);
        }
    };
    ResourceParticleGeneric* tuning = Tuning();
    tuning->m_TrailActive = true;
    tuning->m_NumBounces = 1;
    tuning->m_VelScale = 1.0f;
    tuning->m_LenScale = 0.5f;
    tuning->m_SizeTimeScale = 1.0f;
    tuning->m_VelSpreadMin = tuning->m_VelSpreadMax = 0.0f;
    tuning->m_VelNormalMin = 2.0f;
    tuning->m_VelNormalMax = 8.0f;
    tuning->m_Gravity = 0.0f;
    tuning->m_Drag = 0.0f;
    // Lives from 0.05 to 1 s spread the deaths over many frames, and speeds from 2 to 8 spread the
    // particles, so records are being moved while others reach the wall.
    tuning->m_LifeMin = 0.05f;
    tuning->m_LifeMax = 1.0f;
    tuning->m_LaunchNum = 40;
    auto* system = new Rays;
    system->wall = 2.5f;
    const Vec3 at{0, 1, 0}, facing{1, 0, 0}, in{-1, 0, 0};
    const float one = 1.0f;
    system->Start(Ref(tuning), &at, &facing, &in, &one, 0);
    int deaths = 0, bounced = 0;
    for (int frame = 0; frame < 40 && system->GetLiveCount() > 0; ++frame) {
        SCOPED_TRACE(frame);
        const size_t before = system->GetLiveCount();
        system->cast.clear();
        Frame(*system);
        const auto& particles = system->GetParticles();
        if (particles.GetLiveCount() < before) deaths += int(before - particles.GetLiveCount());
        // A ray cast for a particle that died this frame, or one left out because its record had
        // moved, would show as a wrong count here.
        ASSERT_EQ(system->cast.size(), particles.GetLiveCount());
        // Several particles may stand at one point: each takes away the one ray that is its own.
        std::vector<std::pair<Vec3, Vec3>> left = system->cast;
        // The live records stand together at the end of the pool, from the first live slot up to
        // its size.
        for (size_t i = particles.GetFirstLive(); i < particles.GetSize(); ++i) {
            const ParticleMovingLife& p = particles[i];
            const Vec3& where = p.m_Position;
            const float wall = system->wall;
            const auto ray = std::find_if(left.begin(), left.end(), [&](const auto& r) {
                const Vec3 &from = r.first, &to = r.second;
                if (from.x != where.x || from.y != where.y || from.z != where.z || to.y != from.y)
                    return false;
                // As the wall answers the ray, and a hit within a hundredth of the ray's end is
                // none; off the wall the velocity is reflected and halved: the ray went along the
                // one before.
                const float end = from.x + (to.x - from.x) * ((wall - from.x) / (to.x - from.x));
                const bool crosses = from.x < wall && to.x >= wall && std::fabs(end - to.x) > 0.01f;
                // The velocity is read after the bounce but the ray was cast before it. A particle
                // now moving at -2 had 4 before, and its ray was 0.5 x 4 = 2 long.
                const float v = crosses ? -2.0f * p.m_Velocity.x : p.m_Velocity.x;
                return std::fabs((to.x - from.x) - 0.5f * v) < 1e-4f;
            });
            // This has to stop the test on a miss, since erasing the end iterator below would be
            // undefined.
            ASSERT_NE(ray, left.end())
                    << "slot " << i << " at " << where.x << " moving " << p.m_Velocity.x;
            bounced += ray->first.x < wall && ray->second.x >= wall;
            left.erase(ray);
        }
    }
    // Without these two counts the test could pass on a run in which nothing died or nothing met
    // the wall.
    EXPECT_GT(deaths, 5);
    EXPECT_GT(bounced, 5);
    delete system;
    delete tuning;
}

// ---- The resource --------------------------------------------------------------------------------

class GenericResourceTest : public ::testing::Test {
protected:
    void SetUp() override { GameObjectList::SetCurrent(&m_Objects); }
    void TearDown() override {
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
    }
    static void Read(const std::string& text) {
        // The list is emptied before and after, so that ReflectLoadedObjects handles the objects
        // of this text and not those of an earlier read.
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("generic.resources", text));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    static ResourceParticleGeneric* Find(const char* name) {
        // The cast gives null both for an unknown name and for an object of another type, so one
        // check covers the two.
        return dynamic_cast<ResourceParticleGeneric*>(ObjectRegistry::Instance().FindByName(name));
    }
    GameObjectList m_Objects;
};

TEST_F(GenericResourceTest, AnEmptyTextGivesTheDefaultsAndTheChanceWritesBackAsItWasRead) {
    Read("class_ResourceParticleGeneric:\n{\n\t__GUID: { \"Generic_Bare\" }\n}\n"
         "class_ResourceParticleGeneric:\n{\n\t__GUID: { \"Generic_Tithe\" }\n\tDecalChance: { \"10\" }\n"
         "\tRender_Target: { \"DISTORT\" }\n}\n");
    ResourceParticleGeneric* bare = Find("Generic_Bare");
    ResourceParticleGeneric* tithe = Find("Generic_Tithe");
    ASSERT_TRUE(bare && tithe);
    EXPECT_EQ(bare->m_ColourStart.Packed(), 0xFFFFFFFFu);
    // The end colour is white with an alpha of 0, so by default a particle fades out without
    // changing its hue.
    EXPECT_EQ(bare->m_ColourEnd.Packed(), 0x00FFFFFFu);
    EXPECT_EQ(bare->m_TrailColourStart.Packed(), 0xFFFFFFFFu);
    EXPECT_EQ(bare->m_TrailColourEnd.Packed(), 0x00FFFFFFu);
    EXPECT_EQ(bare->m_DecalChance, 0.0f) << "a text without a chance has none";
    // The text holds a percentage and the member a fraction. The same expression is used as the
    // expected value, so that an exact comparison holds.
    EXPECT_EQ(tithe->m_DecalChance, 10 * 0.01f);
    EXPECT_EQ(tithe->m_RenderTarget, 2);
    // Writing turns the fraction back into a percentage and reading does the reverse. Repeating
    // this shows that a resource saved many times does not drift.
    for (int cycle = 0; cycle < 3; ++cycle) {
        tithe->WriteVariables();
        tithe->ReadVariables();
    }
    EXPECT_EQ(tithe->GetVariableSet()->FindAs<PQVariableInt>("DecalChance")->Get(), 10);
    EXPECT_EQ(tithe->GetVariableSet()->FindAs<PQVariableEnum<eParticleRenderTargets>>("Render_Target")->ToString(),
              "DISTORT");
    // All the whole percentages are tried, because a fraction such as 0.29 times 100 can fall just
    // below the whole number in floating point, and cutting it would write 28.
    for (int percent = 0; percent <= 100; ++percent) {
        tithe->m_DecalChance = float(percent) * 0.01f;
        tithe->WriteVariables();
        tithe->ReadVariables();
        ASSERT_EQ(tithe->GetVariableSet()->FindAs<PQVariableInt>("DecalChance")->Get(), percent);
    }
    // A new resource written before its first read writes its chance of one as 100.
    auto* fresh = new ResourceParticleGeneric;
    EXPECT_EQ(fresh->GetPackageName(), std::string("global_material"));  // package names are kept lower-cased
    fresh->DeclareVariables();
    fresh->WriteVariables();
    EXPECT_EQ(fresh->GetVariableSet()->FindAs<PQVariableInt>("DecalChance")->Get(), 100);
    delete fresh;
}

TEST_F(GenericResourceTest, TheDecalListKeepsItsOrderWithANullForANonDecalAndPicksByChance) {
    auto* scorch = new ResourceDecal;
    scorch->SetName("Decal_Scorch");
    auto* soot = new ResourceDecal;
    soot->SetName("Decal_Soot");
    Read("class_ResourceParticleGeneric:\n{\n\t__GUID: { \"Generic_Marks\" }\n\tDecalChance: { \"100\" }\n"
         "\tResourceDecals: { [ \"Decal_Scorch\", \"Decal_Soot\", \"Generic_Marks\" ] }\n}\n");
    ResourceParticleGeneric* marks = Find("Generic_Marks");
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->m_Decals.size(), 3u);
    EXPECT_EQ(marks->m_Decals[0], scorch);
    EXPECT_EQ(marks->m_Decals[1], soot);
    // The third name is the resource itself, which is no decal. It keeps its place as a null, so
    // the entries and the odds of picking them stay as written.
    EXPECT_EQ(marks->m_Decals[2], nullptr);
    int picked = 0;
    for (int i = 0; i < 60; ++i) picked += marks->PickDecal() != nullptr;
    // Two of the three entries are decals, so about 40 of the 60 picks should return one. The wide
    // bounds leave room for chance, while fewer than 60 shows that the null entry is picked as
    // well.
    EXPECT_GT(picked, 20) << "a chance of 100 picks every time but for the null entry";
    EXPECT_LT(picked, 60);
    marks->m_DecalChance = 0.0f;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(marks->PickDecal(), nullptr);
    marks->m_DecalChance = 1.0f;
    marks->m_Decals.clear();
    EXPECT_EQ(marks->PickDecal(), nullptr) << "an empty list never picks";
    delete scorch;
    delete soot;
}

// ---- The start sound ------------------------------------------------------------------------------

class GenericSoundTest : public sound_test::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        m_Clock.Reset(10.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        // The tuning scripts are resources: under a living tuning manager they would leave
        // its tables empty, and every later tuning value (the collision ranges among them)
        // would read 0.
        TuningDataManager::DestroyInstance();
        SoundTest::TearDown();
    }
    GameTime m_Clock{true};
    GameObjectList m_Objects;
};

// The start sound plays once a system, placed at the emission box's centre, with 9 (0x109 when
// looping), and only a sound placed in the world plays.
TEST_F(GenericSoundTest, TheStartSoundPlaysOnceAtTheBoxOnlyWhenPlacedInTheWorld) {
    Write("Sounds\\crackle.wav", sound_test::Wave(sound_test::Pattern(20)));
    // The two sounds share one file and differ in "Positional_3D", so that property alone decides
    // whether the start sound plays.
    auto* placedSound = sound_test::MakeResource("Crackle_Placed", {{"Filename", "Sounds\\crackle.wav"}, {"Positional_3D", "1"}});
    auto* plainSound = sound_test::MakeResource("Crackle_Plain", {{"Filename", "Sounds\\crackle.wav"}});
    auto* tuning = new ResourceParticleGeneric;
    tuning->SetName("Generic_Hearth");
    tuning->m_LaunchNum = 30;
    struct Case {
        ResourceSound* sound;
        bool loop;
        uint32_t flags;
        bool plays;
    } cases[] = {{placedSound, false, 0x9u, true}, {placedSound, true, 0x109u, true}, {plainSound, false, 0u, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto* system = new ParticleSystemGeneric;
        // The settings go in through the variables, as they would from a level, and ReadVariables
        // then turns the names into the tuning and the sound.
        system->GetVariableSet();
        system->DeclareVariables();
        PQVariableSet* set = system->GetVariableSet();
        set->FindAs<PQVariableAbstractRef>("ParticleResource")->FromString("Generic_Hearth", true);
        set->FindAs<PQVariableAbstractRef>("SoundStart")->FromString(c.sound->GetName(), true);
        set->FindAs<PQVariableBool>("SoundStartLoop")->SetValue(c.loop);
        set->FindAs<PQVariableBool>("AutoStart")->SetValue(true);
        system->ReadVariables();
        system->SetPosition({4, 1, 2});
        system->StartInPlay();
        // The count runs on over all three cases, so it is taken before the frames and compared as
        // a difference.
        const uint64_t plays = AudioPlayableManager::Instance().GetPlayCount();
        // Two seconds at 30 particles a second give about 60 launches, so a sound tied to each
        // launch and not to the system would show at once.
        for (int i = 0; i < 60; ++i) {
            m_Clock.Advance();
            system->Process();
        }
        EXPECT_EQ(system->IsStartSoundPlayed(), c.plays);
        ASSERT_EQ(AudioPlayableManager::Instance().GetPlayCount(), plays + (c.plays ? 1u : 0u)) << "once a system";
        if (c.plays) {
            const AudioPlayableManager::PlayRecord& record = AudioPlayableManager::Instance().GetPlayLog().back();
            EXPECT_EQ(record.flags, c.flags);
            // The record holds an address that may have outlived its playable; FindLive gives the
            // object if it still exists, and the ASSERT below stops the test before a null is
            // used.
            AudioPlayable* playable = AudioPlayable::FindLive(record.playable);
            ASSERT_TRUE(playable && playable->GetInterface3D());
            EXPECT_EQ(playable->GetInterface3D()->GetPosition().x, 4.0f);
            EXPECT_EQ(playable->GetInterface3D()->GetPosition().z, 2.0f);
        }
        delete system;
    }
    delete tuning;
}

}  // namespace
