// The effects of the grenades and their blasts: the staged blast's resources, trigger and end,
// the smoke trail's puffs along the nozzle's path, and the effect resources the grenades and
// their launchers read (the hand grenade's spoken countdown drives its mouth strip).
#include <gtest/gtest.h>

#include <cmath>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleSystemNuclearBlast.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/effects/ResourceObjectSFXHandGrenade.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Grenade.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk4.h"

namespace {

class ExplosionEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SeedRandomR250();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetRealTimeSource(&Stopwatch);
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
    }
    // The game time moves on by the step, which becomes the frame's step.
    void Step(double seconds) {
        s_Seconds += seconds;
        m_Clock.Advance();
    }
    void RunEvents() { EventQueue::Instance().Process(); }
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
};

// ---- The staged blast --------------------------------------------------------------------------

TEST_F(ExplosionEffectsTest, ABlastTakesItsResourcesAndRecordsItsTrigger) {
    auto* control = new ResourceParticleNuclearBlastControl;
    auto* stage = new ResourceParticleNuclearBlast;
    stage->m_StartDelay = 0.5f;
    auto* blast = new ParticleSystemNuclearBlast;
    EXPECT_EQ(blast->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    EXPECT_TRUE(blast->IsActive());
    blast->SetControlResource(control);
    blast->SetStageResource(2, stage);
    blast->SetStageResource(10, stage);  // no such stage
    blast->SetStageResource(-1, stage);
    EXPECT_EQ(blast->GetControlResource(), control);
    EXPECT_EQ(blast->GetStageResource(2), stage);
    EXPECT_EQ(blast->GetStageResource(10), nullptr);
    const uint64_t total = ParticleSystemNuclearBlast::GetTotalTriggerCount();
    blast->Trigger(nullptr, {1, 2, 3}, {0, 4, 0}, nullptr, true);
    EXPECT_EQ(blast->GetTriggerCount(), 1u);
    EXPECT_EQ(ParticleSystemNuclearBlast::GetTotalTriggerCount(), total + 1);
    EXPECT_FLOAT_EQ(blast->GetLastStart().position.z, 3.0f);
    EXPECT_FLOAT_EQ(blast->GetDirection().y, 1.0f) << "normalised";
    EXPECT_TRUE(blast->UsesWorldPosition());
    blast->Trigger(nullptr, {1, 2, 3}, {0, 0, 0}, nullptr, false);
    EXPECT_FLOAT_EQ(blast->GetDirection().y, 0.0f) << "a zero direction stays zero";
    delete blast;
    delete stage;
    delete control;
}

TEST_F(ExplosionEffectsTest, ABlastEndsWhenNoStageEmitsAndClearsItsCreatorsMember) {
    auto* control = new ResourceParticleNuclearBlastControl;
    auto* still = new ResourceParticleNuclearBlast;
    still->m_NotMovingLife = 2.0f;
    auto* off = new ResourceParticleNuclearBlast;
    off->m_Active = false;  // a switched-off stage never holds the blast
    off->m_NotMovingLife = 100.0f;
    ParticleSystemNuclearBlast* member = new ParticleSystemNuclearBlast;
    member->SetCreatorSlot(&member);
    member->SetControlResource(control);
    member->SetStageResource(0, still);
    member->SetStageResource(1, off);
    member->Trigger(nullptr, {0, 0, 0}, {0, 1, 0}, nullptr, true);
    // Ten frames a second: a still stage emits a third of a second past its life (2 + 1/3).
    int frame = 0;
    for (; frame < 100 && member->IsPending(); ++frame) {
        Step(0.1);
        member->Process();
        RunEvents();
        ASSERT_NE(member, nullptr) << frame;
    }
    EXPECT_NEAR(member->GetTimeIntoEffect(), 2.4f, 0.05f);
    EXPECT_GT(member->GetParticleCount(), 0u);
    // It goes once its last particle has lived out its four seconds.
    for (; frame < 200 && member; ++frame) {
        Step(0.1);
        member->Process();
        RunEvents();
    }
    EXPECT_EQ(member, nullptr) << "the blast went and told its creator";
    EXPECT_NEAR(frame / 10.0, 2.4 + 4.0, 0.25);
    // A blast without a control runs nothing and so never ends; one without a stage goes at
    // its first frame.
    auto* bare = new ParticleSystemNuclearBlast;
    bare->SetStageResource(0, still);
    for (int i = 0; i < 40; ++i) {
        Step(0.1);
        bare->Process();
        RunEvents();
    }
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(bare), bare);
    EXPECT_TRUE(bare->IsPending());
    EXPECT_EQ(bare->GetParticleCount(), 0u);
    delete bare;
    auto* empty = new ParticleSystemNuclearBlast;
    empty->SetCreatorSlot(&empty);
    empty->SetControlResource(control);
    empty->Process();
    RunEvents();
    EXPECT_EQ(empty, nullptr);
    delete off;
    delete still;
    delete control;
}

// ---- The smoke trail ---------------------------------------------------------------------------

TEST_F(ExplosionEffectsTest, ATrailLaysPuffsAlongTheNozzlesPath) {
    auto* resource = new ResourceParticleSmokeTrail;
    resource->m_Rate = 4.0f;
    resource->m_Life = 100.0f;
    resource->m_Random = 0.0f;
    ResourcePtr<ResourceParticleSmokeTrail> reference(resource);
    auto* trail = new ParticleSystemSmokeTrail(reference);
    EXPECT_TRUE(trail->m_bLaunch);
    EXPECT_FALSE(trail->m_bAutoDelete);
    EXPECT_FLOAT_EQ(trail->m_ColourScale, 1.0f);
    Matrix44 nozzle;
    trail->SetAttachment(&nozzle, {0, 0, 0});
    EXPECT_EQ(trail->EmitParticles(2), 0);
    EXPECT_EQ(trail->GetPuffs().size(), 2u);
    // The first frame only starts the path (no puff laid for more than a second).
    Step(0.05);
    trail->Process();
    EXPECT_EQ(trail->GetPuffs().size(), 2u);
    const struct {
        float move;
        size_t laid;
    } frames[] = {{10.0f, 39}, {0.1f, 1}, {0.1f, 0}, {5000.0f, 1000}};
    size_t count = 2;
    for (const auto& frame : frames) {
        nozzle.m[3][2] += frame.move;
        Step(0.05);
        trail->Process();
        count += frame.laid;
        EXPECT_EQ(trail->GetPuffs().size(), std::min(count, ParticleSystemSmokeTrail::PuffLimit() + 1)) << frame.move;
    }
    trail->Release();
    EXPECT_EQ(trail->GetAttachment(), nullptr);
    delete trail;
    reference.Set(nullptr);
    delete resource;
}

TEST_F(ExplosionEffectsTest, PuffsDieAfterTheirLifeAndAReleasedTrailDeletesItself) {
    auto* resource = new ResourceParticleSmokeTrail;
    resource->m_Life = 0.5f;
    resource->m_Gravity = 1.0f;
    ResourcePtr<ResourceParticleSmokeTrail> reference(resource);
    auto* trail = new ParticleSystemSmokeTrail(reference);
    LivePointer<ParticleSystemSmokeTrail> watched(trail);
    trail->SetIntensity(2.0f);  // lives twice as long
    Matrix44 nozzle;
    trail->SetAttachment(&nozzle, {0, 0, 0});
    trail->EmitParticles(3);
    for (int frame = 0; frame < 9; ++frame) {
        Step(0.1);
        trail->Process();
        RunEvents();
    }
    ASSERT_EQ(trail->GetPuffs().size(), 3u);
    EXPECT_LT(trail->GetPuffs().front().m_Velocity.y, 0.0f) << "they fall";
    trail->Release();
    Step(0.1);
    trail->Process();
    EXPECT_TRUE(trail->GetPuffs().empty());
    RunEvents();
    EXPECT_EQ(watched.Get(), nullptr);
    reference.Set(nullptr);
    delete resource;
}

// ---- The effect resources ------------------------------------------------------------------------

TEST_F(ExplosionEffectsTest, TheMouthFollowsTheSpokenCountdown) {
    ResourceObjectSFXHandGrenade effects;
    effects.DeclareVariables();
    // Each word a quarter of a second, half a second after the last: "ON" 0.25-0.5, "LINE"
    // 0.75-1, ..., "ARMED" 3.25-3.5; "EM" a quarter later, 4-4.25, the wave between them.
    PQVariableSet* timing = effects.GetVariableSet()->FindAs<PQVariableSet>("MouthTiming");
    ASSERT_NE(timing, nullptr);
    for (int word = 0; word < ResourceObjectSFXHandGrenade::kWordCount; ++word) {
        const float start = 0.25f + 0.5f * float(word) + (word >= ResourceObjectSFXHandGrenade::WORD_EM ? 0.25f : 0.0f);
        const std::string name = ResourceObjectSFXHandGrenade::GetWordName(word);
        timing->FindAs<PQVariableFloat>(name + "_start")->SetValue(start);
        timing->FindAs<PQVariableFloat>(name + "_end")->SetValue(start + 0.25f);
    }
    effects.ReadVariables();
    ASSERT_EQ(effects.m_Words[ResourceObjectSFXHandGrenade::WORD_ARMED].end, 3.5f);
    ASSERT_EQ(effects.m_Words[ResourceObjectSFXHandGrenade::WORD_EM].start, 4.0f);
    // At "MouthWaveFrequency" 5 the wave's sine is negative a quarter-cycle before a whole
    // number of cycles and positive a quarter after.
    const struct {
        float time;
        float level;
    } cases[] = {
        {0.0f, 0.0f},   // before the first word
        {0.3f, 0.2f},   // inside "ON"
        {0.6f, 0.0f},   // between "ON" and "LINE": the later word ends the scan
        {0.8f, 0.2f},   // inside "LINE"
        {3.3f, 0.2f},   // inside "ARMED"
        {3.5f, 0.0f},   // exactly its end: neither inside it nor past it
        {3.55f, 0.4f},  // the wave, low
        {3.65f, 0.6f},  // and high
        {4.1f, 0.2f},   // inside "EM"
        {20.0f, 0.0f},  // after the last word
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(effects.GetMouthOffset(c.time), c.level) << c.time;
}

}  // namespace
