// Context modifiers that fade a zone's light blend, the zone's shadow-casting light, and the
// glow controller's pulses, on an injected clock.
#include <gtest/gtest.h>

#include <memory>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "render/models/RenModelInstance.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderParamsGlow.h"
#include "world/Atmospherics.h"
#include "world/ContextModifier.h"
#include "world/GlowShaderController.h"
#include "world/WorldObjectLight.h"
#include "world_support.h"

using namespace world_test;

namespace {

// Gives each test one closed zone and a clock set through At, so a fade's progress follows from
// the times a test picks. Tests build modifiers with Modifier, start them with SetActive and
// advance them with Process.
class ContextModifierTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameTime::SetSessionClock(&m_Clock);
        m_Zone = MakeContext(m_Root, Box({0, 0, 0}, {10, 10, 10}), "Cellar");
        m_Zone->SetInheritLights(false);
    }
    void TearDown() override {
        // The phase is global and some tests change it, so the base class tears its world down in
        // the building phase whatever a test left behind.
        ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
        WorldTest::TearDown();
        delete Atmospherics::Existing();
        // Cleared last, so the clock is still in place during the steps above, and before m_Clock
        // itself goes with the fixture.
        GameTime::SetSessionClock(nullptr);
    }
    void At(double time) { m_Clock.Reset(time); }
    // A modifier of the zone (or of none), read from its properties while inactive.
    ContextModifier* Modifier(WorldObjectContext* zone, float target, float period) {
        auto* modifier = new ContextModifier;
        m_Modifiers.emplace_back(modifier);
        PQVariableSet* set = modifier->GetVariableSet();
        // Inactive here, so that a test can set the clock before SetActive takes the start time.
        set->FindAs<PQVariableBool>("Active")->SetValue(false);
        set->FindAs<PQVariableAbstractRef>("Context")->Set(zone, true);
        set->FindAs<PQVariableFloat>("TargetValue")->SetValue(target);
        set->FindAs<PQVariableFloat>("TransitionPeriod")->SetValue(period);
        modifier->ReadVariables();
        return modifier;
    }
    GameTime m_Clock;
    WorldObjectContext* m_Zone = nullptr;
    std::vector<std::unique_ptr<ContextModifier>> m_Modifiers;
};

TEST_F(ContextModifierTest, FadesTheBlendAndStops) {
    ContextModifier* modifier = Modifier(m_Zone, 0.0f, 2.0f);
    EXPECT_FALSE(modifier->IsActive());
    At(5);
    // Activation fixes the start value and start time; Process works from these, not from the
    // blend of the last frame.
    modifier->SetActive(true);
    EXPECT_EQ(modifier->GetStartValue(), 1.0f);
    EXPECT_EQ(modifier->GetStartTime(), 5.0);
    At(6);
    // One second into a period of two: 1 + (0 - 1) * 1 / 2 = 0.5.
    modifier->Process();
    EXPECT_FLOAT_EQ(m_Zone->GetLightBlend(), 0.5f);
    EXPECT_TRUE(m_Zone->GetInheritLights());
    EXPECT_TRUE(modifier->IsActive());
    At(7);
    // The elapsed time equals the period, which already ends the fade: the blend lands exactly on
    // the target and the modifier switches itself off.
    modifier->Process();
    EXPECT_EQ(m_Zone->GetLightBlend(), 0.0f);
    EXPECT_FALSE(modifier->IsActive());
}

TEST_F(ContextModifierTest, EndsAtOnceWithoutPeriodOrZone) {
    ContextModifier* instant = Modifier(m_Zone, 0.25f, 0.0f);
    ContextModifier* lost = Modifier(nullptr, 0.0f, 1.0f);
    At(1);
    instant->SetActive(true);
    lost->SetActive(true);
    // The clock has not moved since activation. A period of 0 leaves no fraction to work out, so
    // the first step takes the target; without a zone the first step just ends the fade.
    instant->Process();
    lost->Process();
    EXPECT_EQ(m_Zone->GetLightBlend(), 0.25f);
    EXPECT_FALSE(instant->IsActive());
    EXPECT_FALSE(lost->IsActive());
    // A zone that dies is forgotten too.
    ContextModifier* orphan = Modifier(m_Zone, 0.0f, 1.0f);
    orphan->SetActive(true);
    // The zone goes while the modifier is active, so Process has to notice that its reference is
    // gone. The fixture's own pointer is cleared as well, or it would dangle.
    delete m_Zone;
    m_Zone = nullptr;
    orphan->Process();
    EXPECT_FALSE(orphan->IsActive());
}

TEST_F(ContextModifierTest, OneModifierPerZoneRuns) {
    ContextModifier* a = Modifier(m_Zone, 0.0f, 1.0f);
    ContextModifier* b = Modifier(m_Zone, 0.5f, 1.0f);
    ContextModifier* elsewhere = Modifier(MakeContext(m_Root, Box({20, 0, 0}, {30, 5, 5}), "Loft"), 0.0f, 1.0f);
    EXPECT_EQ(a->GetPeers().size(), 1u);
    EXPECT_EQ(elsewhere->GetPeers().size(), 0u);
    elsewhere->SetActive(true);
    for (auto [first, second] : {std::pair{a, b}, std::pair{b, a}}) {
        first->SetActive(true);
        second->SetActive(true);
        EXPECT_FALSE(first->IsActive());
        EXPECT_TRUE(second->IsActive());
    }
    EXPECT_TRUE(elsewhere->IsActive());
    // A modifier that goes leaves its peers' sets.
    m_Modifiers.erase(m_Modifiers.begin());
    EXPECT_EQ(b->GetPeers().size(), 0u);
}

TEST_F(ContextModifierTest, QuickSaveResumesTheTransition) {
    ContextModifier* modifier = Modifier(m_Zone, 0.0f, 4.0f);
    At(10);
    modifier->SetActive(true);
    At(11);
    modifier->Process();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    modifier->WriteVariables();
    PQVariableSet* saved = modifier->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_ContextModifier");
    EXPECT_EQ(saved->GetLockState(), 2);
    // The original start is saved, not the present blend, which after one second of four is 0.75.
    EXPECT_EQ(saved->FindAs<PQVariableFloat>("m_StartValue")->Get(), 1.0f);
    EXPECT_EQ(saved->FindAs<PQVariableDouble>("m_StartTime")->Get(), 10.0);

    // The loaded object: activated by "Active" at load time, then given the saved start.
    ContextModifier* loaded = Modifier(m_Zone, 0.0f, 4.0f);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    // Puts the zone where the saved fade had left it. A fade started afresh at 30 would still show
    // 0.75, so the result below tells whether the saved start was used.
    m_Zone->SetLightBlend(0.75f);
    At(30);
    PQVariableSet* set = loaded->GetVariableSet();
    set->FindAs<PQVariableBool>("Active")->SetValue(true);
    PQVariableSet* group = set->FindAs<PQVariableSet>("QUICKSAVE_ContextModifier");
    group->FindAs<PQVariableFloat>("m_StartValue")->SetValue(1.0f);
    group->FindAs<PQVariableDouble>("m_StartTime")->SetValue(28.0);  // the session clock resumed
    loaded->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    At(30);
    // From the saved start, 30 - 28 = 2 of 4 seconds have passed: 1 - 2 / 4 = 0.5.
    loaded->Process();
    EXPECT_FLOAT_EQ(m_Zone->GetLightBlend(), 0.5f);
}

TEST_F(ContextModifierTest, ClosedZoneFadedByAModifierCastsShadows) {
    EXPECT_FALSE(m_Zone->HasShadowCastingLight());
    ContextModifier* full = Modifier(m_Zone, 1.0f, 1.0f);
    EXPECT_FALSE(m_Zone->HasShadowCastingLight());
    // The modifier has not been activated, yet its target of 0.5 counts where 1 did not.
    full->SetTargetValue(0.5f);
    EXPECT_TRUE(m_Zone->HasShadowCastingLight());
    m_Zone->SetInheritLights(true);
    EXPECT_FALSE(m_Zone->HasShadowCastingLight());  // an open zone needs a light

    // The sun reaches an open zone; a closed one only through a light of its own.
    m_Zone->SetInheritLights(false);
    full->SetTargetValue(1.0f);
    auto* sun = new WorldObjectLight;
    sun->GetRenLight()->SetDetailLevel(4);
    sun->SetCreatesShadows(true);
    sun->UpdateContext();
    RenAtmosphere::Instance().m_MainLight = sun->GetRenLight();
    m_Zone->AddLight(sun);
    EXPECT_FALSE(m_Zone->HasShadowCastingLight());
    // A zone in transition lets the sun count even though it is closed.
    m_Zone->SetTransition(true);
    EXPECT_TRUE(m_Zone->HasShadowCastingLight());
    m_Zone->SetTransition(false);
    RenAtmosphere::Instance().m_MainLight = nullptr;
    // Once it is not the main light, the same light counts as one of the zone's own.
    EXPECT_TRUE(m_Zone->HasShadowCastingLight());
}

// ---- Glow controller ------------------------------------------------------------------------

class GlowTest : public ::testing::Test {
protected:
    void SetUp() override { GameTime::SetSessionClock(&m_Clock); }
    void TearDown() override { GameTime::SetSessionClock(nullptr); }
    void At(double time) { m_Clock.Reset(time); }
    float Emissive() { return m_Controller.GetParameters().m_EmissiveFactor; }
    float Glow() { return m_Controller.GetParameters().m_GlowFactor; }
    GameTime m_Clock;
    RenShaderGlow m_Shader{"", InternedName("Carapace"), false};
    RenModelInstance m_Instance;
    // Takes the addresses of the shader and the instance, so it is declared after them and
    // destroyed before them.
    GlowShaderController m_Controller{&m_Shader, &m_Instance};
};

TEST_F(GlowTest, ANewControllerOverridesTheShaderOnItsInstance) {
    EXPECT_FALSE(m_Controller.IsActive());
    // The instance finds the controller's own block, not a copy, so later factor changes show in
    // it directly.
    EXPECT_EQ(m_Instance.FindShaderParams(&m_Shader), &m_Controller.GetParameters());
    EXPECT_EQ(Emissive(), 1.0f);
    m_Controller.SetGlowFactor(0.3f);
    EXPECT_EQ(Glow(), 0.3f);
}

TEST_F(GlowTest, PulsesRunInTurnAndTheControllerStops) {
    m_Controller.SetEmissiveFactor(0.7f);
    // The arguments are start and end time, emissive from and to, glow from and to, then flags.
    m_Controller.StartPulse(10, 12, 0, 1, 0, 2, 0);
    m_Controller.StartPulse(20, 24, 1, 0, 2, 0, 0);
    EXPECT_TRUE(m_Controller.IsActive());
    struct Step {
        double time;
        float emissive, glow;
        size_t keys;
    };
    // The steps share one controller and must run in order of time. A key is dropped only once the
    // clock is past its end. At 25 the values are held at the end of the ramp; carried on, the
    // emissive one would be 1 - 5 / 4 = -0.25.
    const Step steps[] = {
        {5, 0.7f, 1.0f, 2},   // before its start the block is untouched
        {11, 0.5f, 1.0f, 2},
        {12, 1.0f, 2.0f, 2},  // at the end: still the first key
        {12.5, 1.0f, 2.0f, 1},  // past it: the second key's ramps load for the next frame
        {15, 1.0f, 2.0f, 1},  // before the second start
        {22, 0.5f, 1.0f, 1},
        {25, 0.0f, 0.0f, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        At(step.time);
        m_Controller.Process();
        EXPECT_FLOAT_EQ(Emissive(), step.emissive);
        EXPECT_FLOAT_EQ(Glow(), step.glow);
        EXPECT_EQ(m_Controller.GetKeys().size(), step.keys);
    }
    EXPECT_FALSE(m_Controller.IsActive());
}

TEST_F(GlowTest, InvertedAndInstantPulses) {
    // Time 1 is a quarter of the way, where the plain ramp gives 0.25; inverted it gives 1 - 0.25
    // = 0.75.
    m_Controller.StartPulse(0, 4, 0, 1, 0, 1, GlowShaderController::kInverted);
    for (auto [time, value] : {std::pair{0.0, 1.0f}, std::pair{1.0, 0.75f}, std::pair{4.0, 0.0f}}) {
        At(time);
        m_Controller.Process();
        EXPECT_FLOAT_EQ(Emissive(), value);
        EXPECT_FLOAT_EQ(Glow(), value);
    }
    At(5);
    // At 4 the key was still held; this step past its end drops it and stops the controller.
    m_Controller.Process();
    EXPECT_FALSE(m_Controller.IsActive());
    // A key whose start is its end takes its end values.
    m_Controller.StartPulse(8, 8, 0.2f, 0.6f, 0.1f, 0.9f, 0);
    At(8);
    m_Controller.Process();
    EXPECT_FLOAT_EQ(Emissive(), 0.6f);
    EXPECT_FLOAT_EQ(Glow(), 0.9f);
}

}  // namespace
