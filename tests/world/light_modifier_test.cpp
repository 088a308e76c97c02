// The light modifiers that flicker a light and fade its colours, on an injected clock and a
// seeded generator.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "platform/os/CRand.h"
#include "world/Atmospherics.h"
#include "world/LightModifierFlicker.h"
#include "world/LightModifierSetColor.h"
#include "world/WorldObjectLight.h"
#include "world_support.h"

using namespace world_test;

namespace {

// The three colours differ from one another, and ambient and diffuse also differ in each of red,
// green and blue, so a modifier that mixes up two colours or two of those channels fails a check.
// Only the specular alpha is below 1.
const Vec4 kAmbient{0.1f, 0.2f, 0.3f, 1.0f};
const Vec4 kDiffuse{0.8f, 0.6f, 0.4f, 1.0f};
const Vec4 kSpecular{0.5f, 0.5f, 0.5f, 0.5f};

void ExpectColour(const Vec4& a, const Vec4& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// Alpha is scaled with the rest, because a flicker is expected to dim all four channels: at
// intensity 0.5 the diffuse alpha goes from 1.0 to 0.5.
Vec4 Times(const Vec4& c, float f) {
    return {c.x * f, c.y * f, c.z * f, c.w * f};
}

// Each test gets one light with known colours and a clock that stands still until At() moves it,
// so every expected colour follows from a time written in the test. A test makes and deletes its
// own modifiers, while the light belongs to the fixture.
class LightModifierTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A fixed seed makes the randomized stages draw the same values on each run.
        plat::CSrand(5);
        SeedRandomR250();
        GameTime::SetSessionClock(&m_Clock);
        m_Light = new WorldObjectLight;
        m_Light->SetAmbient(kAmbient);
        m_Light->SetDiffuse(kDiffuse);
        m_Light->SetSpecular(kSpecular);
    }
    void TearDown() override {
        // The phase is global state. A failed ASSERT can leave a test in a quick-save phase, so it
        // is reset here and not only at the end of the tests that change it.
        ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
        delete m_Light;
        WorldTest::TearDown();
        delete Atmospherics::Existing();
        // The clock is a member of the fixture, so the global pointer to it has to go before the
        // fixture does.
        GameTime::SetSessionClock(nullptr);
    }
    void At(double time) { m_Clock.Reset(time); }
    // T is deduced from the argument and selects the variable type to look up, so a float property
    // needs 2.0f: with 2.0 the search would be for a double. A failed ASSERT leaves only this
    // helper, and the calling test runs on.
    template <class T>
    void SetProperty(LightModifier* modifier, const char* name, const T& value) {
        auto* v = modifier->GetVariableSet()->FindAs<PQVariableTemplate<T>>(name);
        ASSERT_NE(v, nullptr) << name;
        v->SetValue(value);
    }
    void SetFlag(LightModifier* modifier, const char* name, bool value) {
        modifier->GetVariableSet()->FindAs<PQVariableBool>(name)->SetValue(value);
    }
    // A flicker read from its properties and attached to the light, at time 0.
    LightModifierFlicker* Flicker(float period, bool randomize) {
        At(0);
        auto* flicker = new LightModifierFlicker;
        SetProperty(flicker, "TransitionPeriod", period);
        SetFlag(flicker, "Randomize", randomize);
        // Stage 0 lasts 2 seconds and stage 1 half a second. The intensities are not set, so the
        // tests rely on the flicker's defaults of 1.0 and 0.5.
        SetProperty(flicker, "Duration1", 2.0f);
        SetProperty(flicker, "Duration2", 0.5f);
        flicker->ReadVariables();
        // Attaching captures the light's present colours. They are the base that the stages scale
        // and what the light gets back later, so the light must be undimmed here.
        flicker->SetLight(m_Light, true);
        return flicker;
    }
    GameTime m_Clock;
    WorldObjectLight* m_Light = nullptr;
};

TEST_F(LightModifierTest, FlickerWithoutTransitionSwitchesStages) {
    LightModifierFlicker* flicker = Flicker(0.0f, false);
    flicker->Process();  // enters stage 0
    EXPECT_EQ(flicker->GetActiveStage(), 0);
    ExpectColour(m_Light->GetDiffuse(), kDiffuse);
    struct Step {
        double time;
        int stage;
        float intensity;
    };
    // A stage ends only when more than its duration has passed, and the next one counts from the
    // Process call that noticed it. Stage 1 starts at 2.01 and so still holds at 2.5; stage 0
    // starts again at 2.52 and holds up to and including 4.52. Were the starts kept on a fixed
    // grid (2.0, 2.5, 4.5), the step at 4.52 would already be stage 1.
    const Step steps[] = {{1.0, 0, 1.0f}, {2.0, 0, 1.0f}, {2.01, 1, 0.5f}, {2.5, 1, 0.5f},
                          {2.52, 0, 1.0f}, {4.52, 0, 1.0f}, {4.53, 1, 0.5f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        At(step.time);
        flicker->Process();
        EXPECT_EQ(flicker->GetActiveStage(), step.stage);
        ExpectColour(m_Light->GetDiffuse(), Times(kDiffuse, step.intensity));
        ExpectColour(m_Light->GetAmbient(), Times(kAmbient, step.intensity));
        ExpectColour(m_Light->GetSpecular(), Times(kSpecular, step.intensity));
    }
    delete flicker;
    ExpectColour(m_Light->GetDiffuse(), kDiffuse);  // given back
}

TEST_F(LightModifierTest, FlickerBlendsOverItsTransition) {
    LightModifierFlicker* flicker = Flicker(1.0f, false);
    flicker->Process();
    At(2.5);  // half way from stage 0 (1.0) to stage 1 (0.5)
    flicker->Process();
    EXPECT_EQ(flicker->GetActiveStage(), 0);
    ExpectColour(m_Light->GetDiffuse(), Times(kDiffuse, 0.75f));
    // The factor 7 counts as 1 and gives stage 1's plain 0.5. Unclamped, the blend would run on to
    // 1.0 - 0.5 * 7 = -2.5 and make the colours negative.
    flicker->BlendStages(0, 1, 7.0f);  // clamped
    ExpectColour(m_Light->GetDiffuse(), Times(kDiffuse, 0.5f));
    delete flicker;
}

// A randomized stage draws its intensity from 80 to 100 percent of the set value and its duration
// from 50 to 150 percent. Stage 0 thus stays within 0.8 to 1.0 and 1 to 3 seconds, stage 1 within
// 0.4 to 0.5 and 0.25 to 0.75 seconds. Stages are entered directly, so the clock plays no part.
TEST_F(LightModifierTest, RandomizedStagesStayWithinTheirLimits) {
    LightModifierFlicker* flicker = Flicker(0.0f, true);
    const float intensity[] = {1.0f, 0.5f};
    const float duration[] = {2.0f, 0.5f};
    bool dimmed = false;
    for (int n = 0; n < 400; ++n) {
        flicker->EnterStage(n % 2);
        const int stage = n % 2;
        const float e = flicker->GetEffectiveIntensity(stage);
        const float d = flicker->GetEffectiveDuration(stage);
        EXPECT_LE(e, intensity[stage]);
        EXPECT_GE(e, intensity[stage] * 0.8f);
        EXPECT_GE(d, duration[stage] * 0.5f);
        EXPECT_LE(d, duration[stage] * 1.5f);
        // The limits alone would also hold for a flicker that never randomizes, so at least one
        // draw must fall below the full intensity.
        dimmed = dimmed || e < intensity[stage];
        ExpectColour(m_Light->GetDiffuse(), Times(kDiffuse, e));
    }
    EXPECT_TRUE(dimmed);
    delete flicker;
}

TEST_F(LightModifierTest, DeactivatedFlickerRestoresAndStartsOver) {
    LightModifierFlicker* flicker = Flicker(0.0f, false);
    flicker->Process();
    At(2.1);
    flicker->Process();
    // The light has to be dimmed at this point, or finding its own colours after the deactivation
    // would prove nothing.
    ASSERT_EQ(flicker->GetActiveStage(), 1);
    flicker->SetActive(false);
    ExpectColour(m_Light->GetDiffuse(), kDiffuse);
    EXPECT_EQ(flicker->GetActiveStage(), -1);
    EXPECT_EQ(flicker->GetStageStartTime(), 0.0);
    At(9.0);
    flicker->SetActive(true);
    // Activation itself takes the current time as the start, before any Process call. With the 0.0
    // left by the deactivation, 9 seconds would seem to have passed already.
    EXPECT_EQ(flicker->GetStageStartTime(), 9.0);
    flicker->Process();
    EXPECT_EQ(flicker->GetActiveStage(), 0);
    delete flicker;
}

TEST_F(LightModifierTest, AttachingTheSameLightCapturesNothing) {
    LightModifierFlicker* flicker = Flicker(0.0f, false);
    flicker->Process();
    At(2.1);
    flicker->Process();  // the light is dimmed now
    // Capturing again here would take the dimmed colours for the light's own, and the deactivation
    // would then leave the diffuse red at 0.4 instead of 0.8.
    flicker->SetLight(m_Light, true);
    flicker->SetActive(false);
    ExpectColour(m_Light->GetDiffuse(), kDiffuse);  // the colours captured first
    delete flicker;
}

TEST_F(LightModifierTest, ModifiersLeaveADeadLightAlone) {
    LightModifierFlicker* flicker = Flicker(0.0f, false);
    auto* fade = new LightModifierSetColor;
    fade->SetLight(m_Light, true);
    delete m_Light;  // detaches both
    // TearDown deletes m_Light, so the dead pointer needs a replacement. The modifiers are not
    // attached to the new light, and the calls below run with no light at all.
    m_Light = new WorldObjectLight;
    flicker->Process();
    fade->Process();
    flicker->EnterStage(1);
    delete flicker;
    delete fade;
}

TEST_F(LightModifierTest, SetColorFadesInHoldsAndFadesBack) {
    At(0);
    auto* fade = new LightModifierSetColor;
    fade->SetLight(m_Light, true);
    // Its targets and "Active" 0, read after the light attached it: the deactivation runs a
    // fade back, from targets that were still the light's own, so nothing shows.
    fade->GetVariableSet()->FindAs<PQVariableColour>("Diffuse")->SetValue(static_cast<PQColour>(0xFF000000u));
    fade->GetVariableSet()->FindAs<PQVariableColour>("Ambient")->SetValue(static_cast<PQColour>(0xFFFFFFFFu));
    fade->GetVariableSet()->FindAs<PQVariableColour>("Specular")->SetValue(static_cast<PQColour>(0x80808080u));
    fade->GetVariableSet()->FindAs<PQVariableBool>("Active")->SetValue(false);
    fade->ReadVariables();
    EXPECT_TRUE(fade->IsFadingBack());
    At(3);
    fade->Process();
    ASSERT_FALSE(fade->IsActive());
    ExpectColour(m_Light->GetDiffuse(), kDiffuse);
    const Vec4 black{0, 0, 0, 1};
    At(10);
    fade->SetActive(true);
    // The fade takes 3 seconds and runs in a straight line from the light's colour to black. At
    // 1.5 the diffuse red is 0.8 * 0.5 = 0.4. Alpha stays 1 throughout because both ends have it.
    for (double t : {0.0, 1.0, 1.5, 2.99}) {
        SCOPED_TRACE(t);
        At(10 + t);
        fade->Process();
        const float f = static_cast<float>(t / 3.0);
        ExpectColour(m_Light->GetDiffuse(), {kDiffuse.x * (1 - f), kDiffuse.y * (1 - f), kDiffuse.z * (1 - f), 1});
    }
    At(20);
    // The fade ended at 13, but its last update was at 12.99, and holding does not move the colour
    // on to the target. About 0.8 * 0.0033 = 0.0027 of red is left, hence the wider tolerance.
    fade->Process();  // holds the last value set
    ExpectColour(m_Light->GetDiffuse(), black, 0.01f);
    EXPECT_TRUE(fade->IsActive());

    // Deactivating only turns the fade round. The modifier counts as active until a Process call
    // finds the 3 seconds over, so it has to be processed further to give the light back.
    fade->SetActive(false);  // starts the fade back
    EXPECT_TRUE(fade->IsActive());
    EXPECT_TRUE(fade->IsFadingBack());
    for (double t : {0.0, 1.5}) {
        At(20 + t);
        fade->Process();
        const float f = static_cast<float>(t / 3.0);
        ExpectColour(m_Light->GetDiffuse(), {kDiffuse.x * f, kDiffuse.y * f, kDiffuse.z * f, 1});
    }
    At(23.0);
    fade->Process();
    EXPECT_FALSE(fade->IsActive());
    EXPECT_FALSE(fade->IsFadingBack());
    // Compared for equality because the end of the fade back puts the captured colours in place; a
    // blended value could be off by a rounding step.
    EXPECT_EQ(m_Light->GetDiffuse().x, kDiffuse.x);  // exactly the light's own
    EXPECT_EQ(m_Light->GetAmbient().y, kAmbient.y);
    EXPECT_EQ(m_Light->GetSpecular().w, kSpecular.w);
    delete fade;
}

TEST_F(LightModifierTest, QuickSaveKeepsTheLightsOwnColours) {
    // Flicker: a quick load brings the saved colours and stage, and the light's re-attachment
    // during the load captures nothing. A stage the save cannot name starts over.
    LightModifierFlicker* flicker = Flicker(0.0f, false);
    flicker->Process();
    At(2.1);
    flicker->Process();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    flicker->WriteVariables();
    PQVariableSet* group = flicker->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_LightModifierFlicker");
    EXPECT_EQ(group->FindAs<PQVariableInt>("m_ActiveStage")->Get(), 1);
    // The original colours are saved as words with 8 bits a channel. After a load the light
    // therefore gets back the rounded colour, which is why the later check sends its expectation
    // through the same conversion.
    EXPECT_EQ(static_cast<uint32_t>(group->FindAs<PQVariableColour>("m_OriginalDiffuse")->Get()),
              WorldObjectLight::WordFromColour(kDiffuse));
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    flicker->SetLight(nullptr, false);
    flicker->SetLight(m_Light, true);  // the light's colours are dimmed: not captured in phase 5
    flicker->ReadVariables();
    EXPECT_EQ(flicker->GetActiveStage(), 1);
    // The flicker has only stages 0 and 1, so 7 must not be taken over as an index; it reads as
    // -1, no stage entered.
    group->FindAs<PQVariableInt>("m_ActiveStage")->SetValue(7);
    flicker->ReadVariables();
    EXPECT_EQ(flicker->GetActiveStage(), -1);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    flicker->SetActive(false);
    ExpectColour(m_Light->GetDiffuse(), WorldObjectLight::ColourFromWord(WorldObjectLight::WordFromColour(kDiffuse)));
    delete flicker;

    // Set colour: capturing is skipped while a quick save is written, not while one is read.
    m_Light->SetDiffuse(kDiffuse);
    auto* fade = new LightModifierSetColor;
    fade->SetActive(false);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    fade->SetLight(m_Light, true);
    fade->RestoreLightState();
    ExpectColour(m_Light->GetDiffuse(), {0, 0, 0, 0});  // nothing was captured
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    fade->SetLight(nullptr, false);
    // The restore above has just written zeros to the light, so its colour is set again for the
    // next attachment to capture.
    m_Light->SetDiffuse(kDiffuse);
    fade->SetLight(m_Light, true);
    // White stands in the light before the restore, so finding kDiffuse afterwards shows that it
    // came from the capture.
    m_Light->SetDiffuse({1, 1, 1, 1});
    fade->RestoreLightState();
    ExpectColour(m_Light->GetDiffuse(), kDiffuse);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    delete fade;
}

}  // namespace
