// Napalm placed in a level: the blobs a launch makes (count, spread, colours over the flame and
// smoke phases), the launch events that name the system, its blast, and its end, on an injected
// clock with a small world of blocks that record the damage they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleNapalm.h"
#include "particles/systems/EventNapalmLaunch.h"
#include "particles/systems/ParticleGlobals.h"
#include "particles/systems/ParticleSystemNapalm.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "tests/world/world_support.h"

namespace {

using world_test::Box;

// Launches napalm in a small world on a hand-driven clock. The systems are never handed
// m_Resource; they find it under the name given in SetUp. With a flame life and a smoke life of 1
// s each, a blob lasts 2 s. Some tests call UpdateBlob with times of their own and need no clock,
// while others go through StepTo, the event queue and Process.
class NapalmBlobTest : public world_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ResetParticleGlobalsForTests();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetRealTimeSource(&Stopwatch);
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        m_Resource = new ResourceParticleNapalm;
        m_Resource->SetName("Napalm_Resource");
        m_Resource->m_FlameEndSize = 2.0f;
        m_Resource->m_FlameLife = 1.0f;
        m_Resource->m_SmokeLife = 1.0f;
    }
    // The objects go before the resource they draw their looks from, and the world is taken down
    // last. The global pointers are cleared before the members they point at die.
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        delete m_Resource;
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        WorldTest::TearDown();
    }
    // Advances in steps of at most 0.05 s and shortens the last one: from 0 to 0.51 takes ten full
    // steps and one of 0.01. The 1e-9 keeps a rounding remainder from adding one more. The
    // stopwatch is set from the game time, so both must run from the same zero and the clock must
    // not be paused, or the loop would not end.
    void StepTo(double seconds) {
        while (GameTime::GetSessionGameTime() < seconds - 1e-9) {
            s_Seconds = std::min<long double>(seconds, GameTime::GetSessionGameTime() + 0.05);
            m_Clock.Advance();
        }
    }
    // The size a launch asks for so that its randomised size is `wanted`: the next draw of the
    // particles' generator is looked at and put back.
    static float SizeGiving(float wanted) {
        // Works on a copy, so the launch gets the very draw seen here. Nothing may draw between
        // this call and the launch. The launch scales its size by 0.75 to 1.25: with u = 0.25 the
        // factor is 0.875, so a wanted 4 is asked for as about 4.57.
        RandomR250Generator copy = ParticleRandomGenerator();
        const float u = float(copy.Next()) * float(1.0 / 4294967296.0);
        return wanted / (0.75f + 0.5f * u);
    }
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
    ResourceParticleNapalm* m_Resource = nullptr;
};

// The counts fit 4 x size cubed, cut down: 2 gives 32, 0.62 gives 0.95 and so none, 0.64 gives
// 1.05 and so one. A size of 100 would give four million and is held at kMostParticles.
TEST_F(NapalmBlobTest, TheParticleCountGrowsWithTheCubeOfTheSizeAndIsBounded) {
    const struct {
        float size;  // the randomised size, in "Flame_End_Size" units
        size_t count;
    } cases[] = {{1.0f, 4}, {2.0f, 32}, {0.62f, 0}, {0.64f, 1}, {100.0f, ParticleSystemNapalm::kMostParticles}};
    for (const auto& c : cases) {
        auto* napalm = new ParticleSystemNapalm;
        // Doubled because the table counts in units of the flame's end size, which SetUp makes 2.
        napalm->Launch({0, 0, 0}, {0, 1, 0}, SizeGiving(c.size * 2.0f));
        ASSERT_EQ(napalm->GetBlobs().size(), 1u);
        const auto& blob = *napalm->GetBlobs()[0];
        EXPECT_EQ(blob.flames.size(), c.count) << c.size;
        EXPECT_EQ(blob.smoke.size(), c.count) << c.size;
        // At one unit the blob is no larger than a single flame, which leaves no room to spread,
        // so the velocities are zero.
        if (c.size == 1.0f) {
            for (const ParticleMoving& flame : blob.flames) EXPECT_NEAR(Vec3Length(flame.m_Velocity), 0.0f, 1e-4f);
        }
    }
    // An end size of 0 or less gives no particles at all.
    m_Resource->m_FlameEndSize = 0.0f;
    auto* none = new ParticleSystemNapalm;
    none->Launch({0, 0, 0}, {0, 1, 0}, 5.0f);
    EXPECT_TRUE(none->GetBlobs()[0]->flames.empty());
}

TEST_F(NapalmBlobTest, ABlobWithoutParticlesStillLivesForBothPhases) {
    auto* napalm = new ParticleSystemNapalm;
    // Half a unit gives 4 x 0.125 = 0.5, cut down to no particles. The blob's end must therefore
    // come from its times, 1 s of flames plus 1 s of smoke, and not from its lists running empty.
    napalm->Launch({0, 0, 0}, {0, 1, 0}, SizeGiving(1.0f));
    ASSERT_TRUE(napalm->GetBlobs()[0]->flames.empty());
    StepTo(1.9);
    napalm->Process();
    EXPECT_EQ(napalm->GetBlobs().size(), 1u);
    StepTo(2.01);
    napalm->Process();
    EXPECT_TRUE(napalm->GetBlobs().empty());
}

TEST_F(NapalmBlobTest, HalfWayThroughTheFlamesTheySitAtFifteenSixteenthsOfTheirSpread) {
    m_Resource->m_FlameStartColour = 0xFFFFFF00u;
    m_Resource->m_FlameEndColour = 0xFFFF0000u;
    auto* napalm = new ParticleSystemNapalm;
    napalm->Launch({1, 2, 3}, {0, 1, 0}, SizeGiving(4.0f));
    ParticleSystemNapalm::Blob& blob = *napalm->GetBlobs()[0];
    ASSERT_EQ(blob.flames.size(), 32u);
    // With B = 0.5 the spread is 1 - B to the fourth = 15/16. The position is worked out from the
    // launch point and not added up step by step, so the frame step of 0.05 leaves no trace in it.
    ParticleSystemNapalm::UpdateBlob(blob, blob.start + 0.5, 0.05f);
    for (size_t k = 0; k < blob.flames.size(); ++k) {
        const ParticleMoving& flame = blob.flames[k];
        const Vec3 expected = Vec3{1, 2, 3} + flame.m_Velocity * (15.0f / 16.0f);
        EXPECT_NEAR(Vec3Length(flame.m_Position - expected), 0.0f, 1e-4f);
        EXPECT_EQ(blob.smoke[k].m_Position, flame.m_Position) << "the smoke sits on its flame";
        EXPECT_EQ(flame.m_Colour >> 24, 191u);  // 0.75 of full
        EXPECT_EQ(blob.smoke[k].m_Colour >> 24, 63u);  // 0.25 of full
        // Green goes from 0xFF to 0 with 1 - B² = 0.75.
        EXPECT_EQ((flame.m_Colour >> 8) & 0xFFu, 63u);
        EXPECT_EQ((flame.m_Colour >> 16) & 0xFFu, 255u);
    }
    // The flames go out at once; the smoke drifts on from where they were.
    const Vec3 from = blob.smoke[0].m_Position;
    // In the smoke phase the position does add up: it moves by velocity times the step of 0.1, not
    // times the 0.25 s since the flames ended. The start point is copied beforehand because the
    // update overwrites it.
    ParticleSystemNapalm::UpdateBlob(blob, blob.flameEnd + 0.25, 0.1f);
    EXPECT_TRUE(blob.flames.empty());
    EXPECT_NEAR(Vec3Length(blob.smoke[0].m_Position - (from + blob.smoke[0].m_Velocity * 0.1f)), 0.0f, 1e-5f);
    EXPECT_EQ(blob.smoke[0].m_Colour >> 24, 239u);  // 1 - 1/16
}

TEST_F(NapalmBlobTest, TheSmokeSizeRunsFromItsStartToItsEndEitherWay) {
    for (const auto& [start, end] : {std::pair{1.0f, 3.0f}, {3.0f, 1.0f}}) {
        m_Resource->m_SmokeStartSize = start;
        m_Resource->m_SmokeEndSize = end;
        auto* napalm = new ParticleSystemNapalm;
        napalm->Launch({0, 0, 0}, {0, 1, 0}, SizeGiving(4.0f));
        ParticleSystemNapalm::Blob& blob = *napalm->GetBlobs()[0];
        // Half of the 1 s smoke life: 1 + 0.5 x 2 and 3 - 0.5 x 2 both give 2, so shrinking must
        // work as well as growing. The step of 0 keeps drift out of it.
        ParticleSystemNapalm::UpdateBlob(blob, blob.flameEnd + 0.5, 0.0f);
        EXPECT_FLOAT_EQ(blob.smoke[0].m_Width, 2.0f) << start << " to " << end;
    }
}

TEST_F(NapalmBlobTest, PlacedItWaitsForTheLevelAndItsEventsLaunchUntilTheLastBlobEnds) {
    auto* victim = Place(Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
    // The napalm and its events are made as a level being built would make them; time runs and
    // events are processed after the switch to running.
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    auto* napalm = new ParticleSystemNapalm;
    // Named before the events read their variables, since they look the system up by this name.
    napalm->SetName("Slag_Napalm");
    napalm->DeclareVariables();
    for (const auto& [name, value] : {std::pair{"DamageFalloff", "3"}, {"DamageValue", "20"}})
        ASSERT_TRUE(Abstract::SetVariableText(napalm->GetVariableSet(), name, value, ""));
    napalm->ReadVariables();
    EXPECT_FALSE(napalm->IsActive());
    EventNapalmLaunch* events[2];
    // The test does not put the events in the queue itself; they still launch from it at 0.5 and
    // 1.5 s.
    for (int i = 0; i < 2; ++i) {
        events[i] = new EventNapalmLaunch;
        events[i]->DeclareVariables();
        PQVariableSet* set = events[i]->GetVariableSet();
        ASSERT_TRUE(Abstract::SetVariableText(set, "EventTime", i == 0 ? "0.5" : "1.5", ""));
        ASSERT_TRUE(Abstract::SetVariableText(set, "Napalm", "Slag_Napalm", ""));
        ASSERT_TRUE(Abstract::SetVariableText(set, "Size", "4", ""));
        events[i]->ReadVariables();
        EXPECT_EQ(events[i]->GetNapalm(), napalm);
    }
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    StepTo(0.51);
    EventQueue::Instance().Process();
    ASSERT_EQ(napalm->GetBlobs().size(), 1u);
    ASSERT_EQ(victim->m_Damage.size(), 1u);
    // The launch point lies inside the box, so the falloff takes nothing off and both kinds of
    // damage arrive in full, in one record.
    EXPECT_FLOAT_EQ(victim->m_Damage[0].m_Intensity[DAMAGETYPE_BLAST], 20.0f);
    EXPECT_FLOAT_EQ(victim->m_Damage[0].m_Intensity[DAMAGETYPE_HEAT], 20.0f);
    napalm->SetActive(true);
    StepTo(1.51);
    EventQueue::Instance().Process();
    napalm->Process();
    EXPECT_EQ(napalm->GetBlobs().size(), 2u);
    // The first blob, launched around 0.5, is over by about 2.5, while the second lasts to about
    // 3.5. The system must outlive the first and go after the second.
    StepTo(2.6);  // the first has ended
    napalm->Process();
    EventQueue::Instance().Process();
    ASSERT_EQ(ObjectRegistry::Instance().FindLive(napalm), napalm);
    EXPECT_EQ(napalm->GetBlobs().size(), 1u);
    StepTo(3.6);
    napalm->Process();
    // The queue runs after Process so that an end asked for there is carried out before the check.
    EventQueue::Instance().Process();
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(napalm), nullptr);
}

// The name finds an object of another class, which must leave the event without a target instead
// of with a wrongly typed one. Later the target is deleted while the event still refers to it; the
// event must then see null, not a stale pointer.
TEST_F(NapalmBlobTest, AnEventForAGoneSystemOrAnotherClassDoesNothing) {
    auto* other = new world_test::Block(Box({0, 0, 0}, {1, 1, 1}));
    other->SetName("Not_Napalm");
    auto* event = new EventNapalmLaunch;
    event->DeclareVariables();
    ASSERT_TRUE(Abstract::SetVariableText(event->GetVariableSet(), "Napalm", "Not_Napalm", ""));
    event->ReadVariables();
    EXPECT_EQ(event->GetNapalm(), nullptr);
    event->Execute();
    auto* napalm = new ParticleSystemNapalm;
    event->SetNapalm(napalm);
    delete napalm;
    event->Execute();
    EXPECT_EQ(event->GetNapalm(), nullptr);
    delete event;
    delete other;
}

TEST_F(NapalmBlobTest, ANapalmResourceReReadRePointsOnlyTheTypeWhoseNameChanged) {
    auto* flame = new ResourceParticleTypeSimple;
    flame->SetName("Napalm_Flame_Type");
    auto* smoke = new ResourceParticleTypeSimple;
    smoke->SetName("Napalm_Smoke_Type");
    auto* haze = new ResourceParticleTypeSimple;
    haze->SetName("Napalm_Haze_Type");
    m_Resource->DeclareVariables();
    PQVariableSet* set = m_Resource->GetVariableSet();
    ASSERT_TRUE(Abstract::SetVariableText(set, "Flame_ParticleType", "Napalm_Flame_Type", ""));
    ASSERT_TRUE(Abstract::SetVariableText(set, "Smoke_ParticleType", "Napalm_Smoke_Type", ""));
    m_Resource->ReadVariables();
    EXPECT_EQ(m_Resource->m_FlameType.Get(), flame);
    EXPECT_EQ(m_Resource->m_SmokeType.Get(), smoke);
    // The count is noted, not assumed, and compared after the second read: an unchanged name must
    // neither drop the reference nor take another. The replaced smoke type falls to 0, as its one
    // holder has let go.
    const int flameCount = flame->GetRefCount();
    ASSERT_TRUE(Abstract::SetVariableText(set, "Smoke_ParticleType", "Napalm_Haze_Type", ""));
    m_Resource->ReadVariables();
    EXPECT_EQ(m_Resource->m_SmokeType.Get(), haze);
    EXPECT_EQ(flame->GetRefCount(), flameCount);
    EXPECT_EQ(smoke->GetRefCount(), 0);
    // m_Resource lives on until TearDown, so its handles let go of the types before they are
    // deleted here.
    m_Resource->m_FlameType.Release();
    m_Resource->m_SmokeType.Release();
    delete flame;
    delete smoke;
    delete haze;
}

}  // namespace
