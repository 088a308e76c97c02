// The staged blast's stages as they run: slow-down, emission by rate, pre-population, the
// envelope, texture animation, forces, the kill plane, damage, the render lists, restoring from
// a quick save and an owner that dies, on an injected clock and frame rate, with a small world
// of blocks that record the damage they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ai/AISwitchOnOffable.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleGlobals.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"
#include "tests/world/world_support.h"

namespace {

using world_test::Box;
using Stage = ResourceParticleNuclearBlast;

// Tests here drive a blast in two ways. Frame moves the injected time and runs a whole Process,
// for what depends on the blast's own time into the effect. A direct Simulate call takes a stage
// index, a time and a step as arguments, so emission, ageing and forces can be checked with exact
// numbers and no clock.
class NuclearBlastStagesTest : public world_test::WorldTest {
protected:
    // The stopwatch is static and keeps its value from test to test, so it goes back to zero here.
    // Both random generators go back to their start too, which makes the draws behind emission and
    // damage repeat from run to run.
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
    }
    // The object list and the session clock are members of the fixture, so the global pointers to
    // them are cleared before the fixture goes. The objects are destroyed while their list is
    // still the current one and the base world is still up.
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        WorldTest::TearDown();
    }
    // One frame of the step's length (the frame rate is its inverse).
    void Frame(double step, ParticleSystemNuclearBlast& blast) {
        // The stopwatch has to move before the clock advances, or the blast would process a frame
        // that does not yet include this step.
        s_Seconds += step;
        m_Clock.Advance();
        blast.Process();
    }
    // The blast reads the stage through the pointer it is given, so a test can change a field
    // between two steps and see it take effect. Passing false leaves the blast untriggered, for
    // tests that call Simulate alone or trigger it with arguments of their own.
    ParticleSystemNuclearBlast* Blast(Stage& stage, bool trigger = true) {
        auto* blast = new ParticleSystemNuclearBlast;
        blast->SetControlResource(&m_Control);
        blast->SetStageResource(0, &stage);
        if (trigger) blast->Trigger(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr, true);
        return blast;
    }
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
    ResourceParticleNuclearBlastControl m_Control;
};

TEST_F(NuclearBlastStagesTest, TimeSlowsDownOverTheControlsWindow) {
    m_Control.m_SlowStartTime = 2.0f;
    m_Control.m_SlowEndTime = 4.0f;
    m_Control.m_SlowMinScale = 0.25f;
    const struct {
        double t;
        float scale;
    } cases[] = {{1.0, 1.0f}, {2.0, 1.0f}, {3.0, 0.5f}, {3.5, 0.25f}, {3.9, 0.25f}, {5.0, 0.25f}};
    // The scale falls in a straight line from 1 towards 0 over the window and is then held at the
    // minimum; it is not a blend from 1 to the minimum. At 3.0 it is 1 - 1/2 = 0.5, at 3.5 it is 1
    // - 1.5/2 = 0.25, and at 3.9 the line would give 0.05, so the minimum holds.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ParticleSystemNuclearBlast::TimeScaleAt(m_Control, c.t), c.scale) << c.t;
}

TEST_F(NuclearBlastStagesTest, TheFirstStepSetsTheEmissionClockAndLaterStepsEmitByRate) {
    Stage stage;
    stage.m_KickupRate = 50.0f;
    ParticleSystemNuclearBlast* blast = Blast(stage, false);
    // The first step has no earlier time to measure from, so it only records 1.0 and emits
    // nothing.
    blast->Simulate(0, 1.0, 0.1f);
    EXPECT_EQ(blast->GetParticles(0).size(), 0u);
    EXPECT_DOUBLE_EQ(blast->GetStage(0).emissionClock, 1.0);
    blast->Simulate(0, 1.1, 0.1f);
    EXPECT_EQ(blast->GetParticles(0).size(), 5u);
    blast->Simulate(0, 1.23, 0.1f);  // 6.5 due: 6 now, the half later
    EXPECT_EQ(blast->GetParticles(0).size(), 11u);
    // The clock moves by the time the whole particles stand for, 6 / 50 = 0.12 s, from 1.1 to 1.22
    // and not to 1.23. The 0.01 s left over is the half particle carried forward. The count
    // follows the time passed and not the step argument, which is still 0.1 here.
    EXPECT_NEAR(blast->GetStage(0).emissionClock, 1.22, 1e-9);
}

// A script switches a blast through the interface it finds on the object. Switched off, a stage
// emits nothing by rate and its clock keeps up with the time, so switching it on again emits one
// step's worth, not the whole time it was off; what it had sent up lives on meanwhile.
TEST_F(NuclearBlastStagesTest, SwitchedOffAStageEmitsNothingAndOnAgainItCatchesUpNoLostTime) {
    Stage stage;
    stage.m_KickupRate = 50.0f;
    // A long life keeps particles from dying during the two seconds simulated, so the list size
    // counts emissions alone.
    stage.m_LifeTime = 100.0f;
    ParticleSystemNuclearBlast* blast = Blast(stage, false);
    // The blast is first narrowed to its base and then cast sideways at run time, as a caller
    // holding just the base pointer would have to find the interface.
    auto* switchable = dynamic_cast<AISwitchOnOffable*>(static_cast<Abstract*>(blast));
    ASSERT_NE(switchable, nullptr);
    EXPECT_TRUE(switchable->IsSwitchedOn());
    blast->Simulate(0, 1.0, 0.1f);
    blast->Simulate(0, 1.1, 0.1f);
    ASSERT_EQ(blast->GetParticles(0).size(), 5u);
    switchable->SetSwitchedOn(false);
    for (double t : {1.2, 1.3, 2.0, 3.0}) {
        blast->Simulate(0, t, 0.1f);
        EXPECT_EQ(blast->GetParticles(0).size(), 5u) << t;
        EXPECT_DOUBLE_EQ(blast->GetStage(0).emissionClock, t);
    }
    EXPECT_TRUE(blast->IsStageEmitting(0)) << "off is not ended";
    switchable->SetSwitchedOn(true);
    blast->Simulate(0, 3.1, 0.1f);
    // From 3.0 to 3.1 at 50 a second is 5 more. Had the clock stayed at 1.1 while the stage was
    // off, 2.0 s would be due and 100 would come at once.
    EXPECT_EQ(blast->GetParticles(0).size(), 10u);
}

TEST_F(NuclearBlastStagesTest, AStillStageStopsEmittingLaterAtALowFrameRate) {
    const struct {
        double step;
        double until;
    } cases[] = {{1.0 / 15.0, 10.25}, {1.0 / 30.0, 10.0}, {1.0 / 60.0, 10.0}};
    for (const auto& c : cases) {
        Stage stage;
        stage.m_KickupRate = 20.0f;
        stage.m_LifeTime = 100.0f;
        ParticleSystemNuclearBlast* blast = Blast(stage);
        double stopped = -1.0;
        // The frame cap ends the loop even if the stage never stops; stopped then stays at -1 and
        // the first check below fails. 2000 frames at 1/60 s are about 33 s, well past the limits
        // in the table. The stopwatch runs on from case to case, so the time is read from the
        // blast itself.
        for (int frame = 0; frame < 2000 && stopped < 0.0; ++frame) {
            Frame(c.step, *blast);
            if (!blast->IsStageEmitting(0)) stopped = blast->GetTimeIntoEffect();
        }
        EXPECT_GT(stopped, c.until) << c.step;
        // The stop shows on the first frame past the limit, so it may come up to one step late;
        // the extra millisecond absorbs rounding. At 15 frames a second, frame 154 is the first
        // past 10.25, at about 10.267.
        EXPECT_LT(stopped, c.until + c.step + 1e-3) << c.step;
        delete blast;
    }
}

TEST_F(NuclearBlastStagesTest, AStageStartsTheFrameAfterItsDelay) {
    Stage stage;
    stage.m_StartDelay = 0.2f;
    ParticleSystemNuclearBlast* blast = Blast(stage, false);
    // The last argument is false so that pre-population cannot run the stage ahead of the frames.
    blast->Trigger(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr, false);
    double first = -1.0;
    for (int frame = 0; frame < 10 && first < 0.0; ++frame) {
        Frame(0.05, *blast);
        // A stage's first step sets its emission clock, so a clock above zero shows that the stage
        // has run. With 0.05 s frames and a delay of 0.2, that is the frame at 0.25.
        if (blast->GetStage(0).emissionClock > 0.0) first = blast->GetTimeIntoEffect();
    }
    EXPECT_GT(first, 0.2);
    EXPECT_LT(first, 0.26);
}

TEST_F(NuclearBlastStagesTest, PrePopulationRunsThreeTenthSecondSteps) {
    // The time is rounded up to whole tenths: 0.25 s takes three steps, ending at 0.3.
    m_Control.m_AutoPopulateTime = 0.25f;
    Stage populated, skipped, late;
    skipped.m_PopulateThisPhase = false;
    late.m_StartDelay = 0.25f;
    auto* blast = new ParticleSystemNuclearBlast;
    blast->SetControlResource(&m_Control);
    blast->SetStageResource(0, &populated);
    blast->SetStageResource(1, &skipped);
    blast->SetStageResource(2, &late);
    blast->Trigger(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr, true);
    // At 0.1 the clock is set; at 0.2 and 0.3 five each. The late stage runs at 0.3 only.
    EXPECT_EQ(blast->GetParticles(0).size(), 10u);
    EXPECT_EQ(blast->GetParticles(1).size(), 0u);
    EXPECT_EQ(blast->GetParticles(2).size(), 0u);
    // The steps add the float 0.1 in double precision, and three times that float is
    // 0.30000000447. The late stage's single step only sets its clock, which is why its list is
    // empty.
    EXPECT_DOUBLE_EQ(blast->GetStage(2).emissionClock, 0.30000000447034836);
    // Pre-population does not count towards the effect's own time, so the blast still starts from
    // zero.
    EXPECT_FLOAT_EQ(blast->GetTimeIntoEffect(), 0.0f);
}

TEST_F(NuclearBlastStagesTest, TheEnvelopeTakesTheNextSegmentAtAKey) {
    Stage stage;
    stage.m_KeyPos = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    stage.m_KeySize = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
    stage.m_KeyColour = {0xFF000000u, 0x80FF0000u, 0x4000FF00u, 0x200000FFu, 0x00FFFFFFu};
    const struct {
        float u;
        float size;
        uint32_t colour;
    } cases[] = {  // each product truncated by itself: blue 127 + 127
        {0.0f, 1.0f, 0xFF000000u},  {0.25f, 2.0f, 0x80FF0000u}, {0.125f, 1.5f, 0xBF7F0000u},
                 {0.5f, 4.0f, 0x4000FF00u},  {0.875f, 12.0f, 0x107F7FFEu}, {1.0f, 16.0f, 0x00FFFFFFu}};
    // Halfway through the first segment, at 0.125, the size is (1 + 2) / 2 = 1.5 and the alpha is
    // 127 + 64 = 0xBF, as half of 0xFF is cut to 127 before the sum. At 1.0 no segment follows,
    // and the last key's values come back unchanged.
    for (const auto& c : cases) {
        float size = 0.0f;
        uint32_t colour = 0;
        ParticleSystemNuclearBlast::Envelope(stage, c.u, size, colour);
        EXPECT_FLOAT_EQ(size, c.size) << c.u;
        EXPECT_EQ(colour, c.colour) << c.u;
    }
}

TEST_F(NuclearBlastStagesTest, TheTextureAnimatesThroughItsGridAndTheForcesPush) {
    Stage stage;
    stage.m_KickupRate = 0.0f;
    stage.m_AnimationOn = true;
    stage.m_NumWid = 4.0f;
    stage.m_NumHgt = 2.0f;
    stage.m_AnimationTime = 1.0f;
    stage.m_LifeTime = 10.0f;
    ResourceParticleNuclearBlast::Force& lift = stage.m_Forces[0];
    lift.startTime = 1.0f;
    lift.endTime = 3.0f;
    lift.startVel = 2.0f;
    lift.endVel = 4.0f;
    lift.dir = {0, 1, 0};
    ParticleSystemNuclearBlast* blast = Blast(stage, false);
    blast->Simulate(0, 0.5, 0.0f);  // the stage is made current
    // Emit names no stage: it adds to the one simulated last, so a zero-length step comes first.
    // The rate is 0, so this is the only particle.
    blast->Emit(1);
    auto& particle = blast->GetParticles(0).front();
    particle.m_Velocity = particle.base = {0, 0, 0};
    // Simulate ages a particle by the step before using its age, so the age is set one step short
    // of the one wanted.
    particle.m_Time = 0.3f - 0.01f;
    blast->Simulate(0, 0.5, 0.01f);
    // Eight cells over 1 s put age 0.3 at 2.4, which is cell 2: third column, first row. Across,
    // that is 2/4 to 3/4; down, the first row spans 0 to 0.5, with V0 holding the larger value.
    EXPECT_FLOAT_EQ(particle.m_U0, 0.5f);
    EXPECT_FLOAT_EQ(particle.m_U1, 0.75f);
    EXPECT_FLOAT_EQ(particle.m_V0, 0.5f);
    EXPECT_FLOAT_EQ(particle.m_V1, 0.0f);
    // At age 2 the first force pushes up at 3: d x age x 3.
    particle.m_Time = 2.0f - 0.01f;
    const float before = particle.base.y;
    blast->Simulate(0, 0.5, 0.01f);
    // Age 2 is midway between the force's start at 1 and its end at 3, so its strength is midway
    // between 2 and 4. The particle has no velocity of its own, so the whole change of 0.06 comes
    // from the force.
    EXPECT_NEAR(particle.base.y - before, 0.01f * 2.0f * 3.0f, 1e-5f);
}

TEST_F(NuclearBlastStagesTest, AParticleOnTheKillPlaneEndsAndGlowWithDistortDrawsInTheGlowList) {
    Stage stage;
    stage.m_KickupRate = 0.0f;
    stage.m_RenTargetGlow = true;
    stage.m_RenTargetDistort = true;
    ParticleSystemNuclearBlast* blast = Blast(stage);
    EXPECT_TRUE(blast->UsesGlow());
    EXPECT_TRUE(blast->UsesDistortion());
    blast->SetKillPlane({0, 0, 0}, {0, 1, 0});
    blast->Simulate(0, 0.5, 0.0f);
    blast->Emit(2);
    auto& list = blast->GetParticles(0);
    auto it = list.begin();
    it->m_Velocity = it->base = {0, 0, 0};  // exactly on the plane
    ++it;
    it->m_Velocity = {0, 0, 0};
    it->base = {0, 1, 0};
    blast->Simulate(0, 0.5, 0.01f);
    // A particle at the plane is not removed in the step that finds it there: that step sets its
    // width to zero and the next one drops it from the list. Zero distance already counts as
    // reached.
    EXPECT_FLOAT_EQ(list.front().m_Width, 0.0f);
    blast->Simulate(0, 0.5, 0.01f);
    EXPECT_EQ(list.size(), 1u);
    // These flags are global, so they are lowered here and can then be raised only by the frame
    // and the collection that follow.
    ParticleGlowPassWanted = ParticleDistortPassWanted = false;
    Frame(0.01, *blast);
    ParticleBucket lists[5];
    blast->CollectParticles(lists, 0);
    EXPECT_EQ(lists[4].size(), 1u);
    EXPECT_TRUE(ParticleGlowPassWanted);
    EXPECT_TRUE(ParticleDistortPassWanted);
}

TEST_F(NuclearBlastStagesTest, EachParticleDrawsOnceAgainstItsDamageChance) {
    auto* victim = Place(Box({-1, -1, -1}, {1, 1, 1}));
    Stage stage;
    stage.m_KickupRate = 0.0f;
    stage.m_DamageDelay = 0.5f;
    stage.m_StrengthSonic = 7.0f;
    stage.m_BlastHotspot = 2.0f;
    stage.m_BlastFalloff = 3.0f;
    ParticleSystemNuclearBlast* blast = Blast(stage);
    blast->Simulate(0, 0.5, 0.0f);
    blast->Emit(1);
    auto& particle = blast->GetParticles(0).front();
    particle.m_Velocity = particle.base = {0, 0, 0};
    // 0.01 s steps: one chance in 50 each.
    const uint64_t before = ParticleSystemNuclearBlast::GetDamageQueryCount();
    for (int step = 0; step < 1000; ++step) {
        // Setting the age back each step keeps the one particle alive through all 1000 steps.
        particle.m_Time = 0.0f;
        blast->Simulate(0, 0.5, 0.01f);
    }
    const uint64_t queries = ParticleSystemNuclearBlast::GetDamageQueryCount() - before;
    // The chance per step is 0.01 / 0.5 = 1/50, so about 20 queries are expected; the bounds are
    // wide because each step is a random draw.
    EXPECT_GT(queries, 8u);
    EXPECT_LT(queries, 40u);
    ASSERT_EQ(victim->m_Damage.size(), queries);
    // The sonic strength goes in the last intensity slot, and the blast slot stays at zero.
    EXPECT_FLOAT_EQ(victim->m_Damage[0].m_Intensity[DamageInfo::kIntensityCount - 1], 7.0f);
    EXPECT_FLOAT_EQ(victim->m_Damage[0].m_Intensity[DAMAGETYPE_BLAST], 0.0f);
    // No delay, no damage.
    stage.m_DamageDelay = 0.0f;
    // A delay of zero turns damage off; it does not mean a hit at every step, although a very
    // small delay does.
    for (int step = 0; step < 200; ++step) blast->Simulate(0, 0.5, 0.01f);
    EXPECT_EQ(ParticleSystemNuclearBlast::GetDamageQueryCount() - before, queries);
}

TEST_F(NuclearBlastStagesTest, AnOwnersDeathLeavesTheBlastRunningWhereItWasWithNoAggressor) {
    auto* victim = Place(Box({9, -1, -1}, {11, 1, 1}));
    auto* owner = Place(Box({-50, -1, -1}, {-49, 1, 1}));
    Stage stage;
    stage.m_KickupRate = 0.0f;
    // With a step of 0.01 the chance works out at 10, above certainty, so no step is left to luck.
    stage.m_DamageDelay = 0.001f;  // every step
    stage.m_StrengthSonic = 1.0f;
    stage.m_BlastHotspot = 2.0f;
    stage.m_BlastFalloff = 3.0f;
    Matrix44 bone;
    // Row 3 of the matrix holds the translation, so the blast sits at x = 10, inside the victim's
    // box and far from the owner's.
    bone.m[3][0] = 10.0f;
    auto* blast = new ParticleSystemNuclearBlast(owner, false);
    blast->SetControlResource(&m_Control);
    blast->SetStageResource(0, &stage);
    blast->Trigger(&bone, {0, 0, 0}, {0, 1, 0}, &bone, false);
    blast->Simulate(0, 0.5, 0.0f);
    blast->Emit(1);
    auto& particle = blast->GetParticles(0).front();
    particle.m_Velocity = particle.base = {0, 0, 0};
    particle.m_Time = 0.0f;
    blast->Simulate(0, 0.5, 0.01f);
    // This has to be an assertion that stops the test, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(victim->m_Damage.empty());
    EXPECT_EQ(victim->m_Damage.back().m_pAggressor, owner);
    EXPECT_NEAR(particle.m_Position.x, 10.0f, 1e-4f);
    delete owner;
    EXPECT_EQ(blast->GetOwner(), nullptr);
    particle.m_Time = 0.0f;
    blast->Simulate(0, 0.5, 0.01f);
    // Each step adds a record, so the last one was made after the owner's death. It must carry
    // null and not the address of the deleted owner.
    EXPECT_EQ(victim->m_Damage.back().m_pAggressor, nullptr);
    EXPECT_NEAR(particle.m_Position.x, 10.0f, 1e-4f) << "where it was, not at the world's origin";
}

TEST_F(NuclearBlastStagesTest, ARestoredTimeBeyondWhatABlastRunsStartsOver) {
    Stage stage;
    ParticleSystemNuclearBlast* blast = Blast(stage, false);
    blast->DeclareVariables();
    PQVariableSet* group = blast->GetVariableSet()->FindAs<PQVariableSet>(ParticleSystemNuclearBlast::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    // The save is written whole first and one value in it is then replaced, so the read goes
    // through a complete group. The group's lock is lifted before the edit.
    blast->WriteVariables();
    group->SetLocked(0);
    group->FindAs<PQVariableFloat>("m_TimeIntoEffect")->SetValue(250.0f);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    blast->ReadVariables();
    blast->BuildCollidables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // A time out of range goes back to 0 and is not held at the longest valid time.
    EXPECT_FLOAT_EQ(blast->GetTimeIntoEffect(), 0.0f);
}

}  // namespace
