// The glow, shadow, distortion and hit effects on the recording device: their weights and
// constants, the settings that switch parts of them, what they share, and what they do without
// the targets they need.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "render/device/RenderSettings.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/post/GlowFactors.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/post/PostProcessShadows.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"
#include "tests/render/DeviceFixture.h"
#include "tests/render/FakePipeline.h"
#include "tests/support/DataRootGuard.h"

namespace {

using Strings = std::vector<std::string>;

// ---- The weights file ---------------------------------------------------------------------------

TEST(GlowFactors, ValuesReadUntilTheFirstThatDoesNot) {
    // taken is the count Read returns. The first two values go to blur and the next ten to level,
    // so in the row of 1 to 12, level[0] is 3 and level[9] is 12. Values 13 and 14 are the two
    // switches: 0 and -1 turn one off, 5 and +1 turn it on.
    struct Case {
        const char* text;
        int taken;
        float blur0, blur1, level0, level9;
        bool normalise, alphaBlend;
    };
    // In the sixth row 7.5 is still counted, as the fifteenth value. In the last two rows the 13th
    // value can't be read as an int, so Read stops at 12 and both switches keep their defaults,
    // although a readable 1 follows.
    const Case cases[] = {
        {"", 0, 0.42f, 0.63f, 0.93f, 0.03f, true, false},
        {"0.5 0.25", 2, 0.5f, 0.25f, 0.93f, 0.03f, true, false},  // only the blur weights
        {"0.5 inf 1", 1, 0.5f, 0.63f, 0.93f, 0.03f, true, false},  // not finite: it and the rest keep theirs
        {"0.5 nan 1", 1, 0.5f, 0.63f, 0.93f, 0.03f, true, false},
        {"0.1 abc 0.3", 1, 0.1f, 0.63f, 0.93f, 0.03f, true, false},
        {"1 2 3 4 5 6 7 8 9 10 11 12 0 5 7.5", 15, 1, 2, 3, 12, false, true},
        {"1 2 3 4 5 6 7 8 9 10 11 12 -1 +1", 14, 1, 2, 3, 12, false, true},
        {"1 2 3 4 5 6 7 8 9 10 11 12 x 1", 12, 1, 2, 3, 12, true, false},
        {"1 2 3 4 5 6 7 8 9 10 11 12 99999999999 1", 12, 1, 2, 3, 12, true, false},  // beyond an int
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new object for each row, so a value that was not read shows its default and not
        // something left by the row before.
        GlowFactors f;
        EXPECT_EQ(f.Read(c.text), c.taken);
        EXPECT_FLOAT_EQ(f.blur[0], c.blur0);
        EXPECT_FLOAT_EQ(f.blur[1], c.blur1);
        EXPECT_FLOAT_EQ(f.level[0], c.level0);
        EXPECT_FLOAT_EQ(f.level[9], c.level9);
        EXPECT_EQ(f.normalise, c.normalise);
        EXPECT_EQ(f.alphaBlend, c.alphaBlend);
    }
}

// With normalise on, a level's weight is its own value divided by that of the next finer level, so
// BlendWeight(2) is level[2] / level[1]. With it off, the level's value is returned as it is.
TEST(GlowFactors, LevelWeightsWithAndWithoutNormalising) {
    GlowFactors f;
    EXPECT_FLOAT_EQ(f.BlendWeight(0), 0.93f);
    EXPECT_FLOAT_EQ(f.BlendWeight(2), 0.69f / 0.75f);
    // Blending up multiplies the weights on the way to the screen: each level reaches it with its
    // own weight, and none is stronger than the finest.
    float reaching = 1.0f;
    // The products cancel out: 0.93, then 0.75 / 0.93 brings the total to 0.75, then 0.69 / 0.75
    // brings it to 0.69. Going on to 12 shows that indices 10 and 11 leave the total at level[9],
    // so their weight while normalising is 1.
    for (uint32_t j = 0; j < 12; ++j) {
        reaching *= f.BlendWeight(j);
        EXPECT_NEAR(reaching, f.level[std::min(j, 9u)], 1e-6f) << j;
    }
    f.normalise = false;
    EXPECT_FLOAT_EQ(f.BlendWeight(2), 0.69f);
    EXPECT_FLOAT_EQ(f.BlendWeight(14), 0.03f);  // chains past ten levels reuse the last weight
    // A finer weight of 0, or a quotient beyond the floats, leaves the level's own weight.
    f.normalise = true;
    // Here the quotient is too small for a float and becomes 0. That is still finite, so it is
    // kept; only a zero divisor or an infinite result falls back to the level's own weight.
    f.level[1] = 1e30f;
    f.level[2] = 1e-30f;
    EXPECT_FLOAT_EQ(f.BlendWeight(2), f.level[2] / f.level[1]);
    f.level[2] = 0.0f;
    EXPECT_FLOAT_EQ(f.BlendWeight(3), f.level[3]);
    // 1e30 / 1e-30 would be 1e60, beyond the largest float of about 3.4e38, so the expected weight
    // is level[3] itself, 1e30.
    f.level[3] = 1e30f;
    f.level[2] = 1e-30f;
    EXPECT_FLOAT_EQ(f.BlendWeight(3), f.level[3]);
    for (uint32_t j = 0; j < 12; ++j) EXPECT_TRUE(std::isfinite(f.BlendWeight(j))) << j;
}

// ---- Effects on the device ----------------------------------------------------------------------

class PostEffectsTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // The hooks are copied, changed and set again, so those not named here stay as the base
        // fixture left them. The lambdas read the members at each call, which lets a test change a
        // setting between two Apply calls on the same effect.
        RenderSettingsHooks settings = GetRenderSettingsHooks();
        settings.glowTrail = [this] { return glowTrail; };
        settings.distort = [this] { return distort; };
        settings.shadows = [this] { return shadows; };
        settings.graphicsPipeline = [this] { return graphicsPipeline; };
        settings.setGraphicsPipeline = [this](int32_t index) { graphicsPipeline = index; };
        SetRenderSettingsHooks(settings);
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                // The manager may not exist when targets are
                                                // released, and in that case there is nothing to do.
                                                if (RenRTManager* m = RenRTManager::Existing()) m->ReleaseAll();
                                            });
        CreateFixedRenderObjects();
        Start();
        // Direct3D 9 expects drawing between BeginScene and EndScene, so each test body starts
        // inside a scene.
        Rec().BeginScene();
    }
    void TearDown() override {
        // The global is a bare pointer to a light owned by the test body, and that light is
        // already destroyed when TearDown runs.
        CurrentLight = nullptr;
        // The capture switches are static and would otherwise carry over into the next test.
        PostProcessEffectAlphaGlow::SetCapture(false, false);
        // The pipelines, the effect manager and the atmosphere go while the device still exists.
        // The target manager follows the device, and its hooks are cleared only after both are
        // gone. The fixed render objects, created before Start, are destroyed last.
        RenPipelineManager::DestroyInstance();
        PostProcessManager::DestroyInstance();
        RenAtmosphere::DestroyInstance();
        RenderDevice::DestroyInstance();
        RenRTManager::DestroyInstance();
        RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
        DeviceFixture::TearDown();
        DestroyFixedRenderObjects();
    }
    // Picks the log entries for the given call names. Tests compare the result as a sequence or
    // count it, so the log is cleared just before the step under test.
    Strings Calls(const Strings& words) const { return system->Log().Only(words); }
    // Only the ambient and diffuse colours vary between tests. The caller owns the light and must
    // keep it alive while CurrentLight points to it.
    static std::unique_ptr<RenLight> MakeLight(const Vec4& ambient, const Vec4& diffuse) {
        return std::make_unique<RenLight>(RenLight::kDirectional, Vec3{0, 0, 1}, Vec3{0, 0, 0}, 100.0f, 0.0f, ambient,
                                          diffuse, Vec4{1, 1, 1, 1}, true);
    }

    // The installation's programs and effect pictures.
    DataRootGuard m_Root{std::string(ENGINE_SOURCE_DIR) + "/data"};
    // These four stand in for the user's settings and are read through the hooks set in SetUp.
    // graphicsPipeline can also be written back through its hook.
    int32_t glowTrail = 0;
    int32_t distort = 1;
    int32_t shadows = 0;
    int32_t graphicsPipeline = 1;
};

TEST_F(PostEffectsTest, GlowTrailZeroNeverDrawsTheTrail) {
    PostProcessEffectAlphaGlow glow;
    // With no levels the expected draw count would be 0 without the trail, and the test would
    // prove little.
    ASSERT_GT(glow.GetLevelCount(), 0u);
    PostProcessManager& manager = PostProcessManager::Instance();
    for (int32_t trail : {0, 1}) {
        SCOPED_TRACE(trail);
        glowTrail = trail;
        // A glow pass has to be opened and closed again in each round, because Apply gives up the
        // glow target at its end.
        manager.BeginGlow();
        glow.ProcessGlowTarget();
        manager.EndGlow();
        // Clearing here leaves out the draws of the glow pass and of ProcessGlowTarget, so the
        // counts below cover Apply alone.
        system->Log().Clear();
        glow.Apply(nullptr);
        EXPECT_EQ(manager.GetGlowTarget(), nullptr);  // released by the effect
        const Strings blendFactor = Calls({"SetRenderState"});
        // The fade is recognised by its blend factor. Each byte is 0xE5, 229 of 255, so a channel
        // is scaled by about 0.9.
        const bool faded = std::find(blendFactor.begin(), blendFactor.end(),
                                     "SetRenderState " + std::to_string(gfx::kRsBlendFactor) + " " +
                                         std::to_string(0xE5E5E5E5u)) != blendFactor.end();
        EXPECT_EQ(faded, trail == 1);
        // n blur-down draws, n blend-up draws and, with the trail, one fade.
        EXPECT_EQ(Calls({"DrawIndexedPrimitive"}).size(), 2 * glow.GetLevelCount() + (trail == 1 ? 1 : 0));
    }
    // Without a glow pass both do nothing.
    system->Log().Clear();
    glow.ProcessGlowTarget();
    glow.Apply(nullptr);
    EXPECT_TRUE(Calls({"DrawIndexedPrimitive", "DrawPrimitive"}).empty());
}

TEST_F(PostEffectsTest, AHighResolutionCaptureTilesColumnByColumnAndLeavesNothingBehind) {
    PostProcessEffectAlphaGlow glow;
    PostProcessManager& manager = PostProcessManager::Instance();
    // The first frame, with the second switch still off, creates the capture target that the
    // sixteen tile frames need.
    PostProcessEffectAlphaGlow::SetCapture(true, false);
    manager.BeginGlow();
    glow.ProcessGlowTarget();
    manager.EndGlow();
    glow.Apply(nullptr);
    EXPECT_TRUE(glow.HasCaptureTarget());
    PostProcessEffectAlphaGlow::SetCapture(true, true);
    system->Log().Clear();
    // Each frame draws one tile of a 4 by 4 grid, and after the sixteenth the effect drops its
    // capture target.
    for (int frame = 0; frame < 16; ++frame) {
        manager.BeginGlow();
        manager.EndGlow();
        glow.Apply(nullptr);
    }
    // Tiles take four vertices each and lie row by row in the buffer, but are drawn down the
    // columns. The start vertices therefore run 0, 16, 32, 48, then 4, 20, 36, 52, and end at 60.
    Strings expected;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            expected.push_back("DrawPrimitive 5 " + std::to_string(4 * (column + 4 * row)) + " 2");
    EXPECT_EQ(Calls({"DrawPrimitive"}), expected);
    EXPECT_FALSE(glow.HasCaptureTarget());
    EXPECT_EQ(manager.GetGlowTarget(), nullptr);
}

// c2 holds the diffuse share of the summed light and c3 the ambient share. For ambient 0.2 and
// diffuse 0.6 the sum is 0.8, giving 0.75 and 0.25. c0 matches the diffuse share here and c1 is
// what remains up to 1.
TEST_F(PostEffectsTest, ShadowLightTermsShareAmbientAndDiffuse) {
    struct Case {
        Vec4 ambient, diffuse;
        float c2, c3, c0r;
    };
    const Case cases[] = {
        {{0.4f, 0.4f, 0.4f, 1}, {0.4f, 0.4f, 0.4f, 1}, 0.5f, 0.5f, 0.5f},
        {{0.2f, 0.2f, 0.2f, 1}, {0.6f, 0.6f, 0.6f, 1}, 0.75f, 0.25f, 0.75f},
        {{0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f, 0.5f, 0.5f},  // nothing to share: equal shares, never NaN
    };
    for (const Case& c : cases) {
        const std::unique_ptr<RenLight> light = MakeLight(c.ambient, c.diffuse);
        const ShadowLightTerms t = ShadowLightTerms::From(light.get());
        EXPECT_FLOAT_EQ(t.c2.x, c.c2);
        EXPECT_FLOAT_EQ(t.c3.z, c.c3);
        EXPECT_FLOAT_EQ(t.c0.x, c.c0r);
        EXPECT_FLOAT_EQ(t.c1.y, 1.0f - c.c0r);
        EXPECT_EQ(t.c2.w, 1.0f);
    }
    // With no light, ambient and diffuse both count as 1, so the share is 1 / 2.
    const ShadowLightTerms none = ShadowLightTerms::From(nullptr);  // all ones
    EXPECT_FLOAT_EQ(none.c2.x, 0.5f);
}

// On the manager's copy of the back buffer the lit pixels (stencil 0) already hold the scene: only
// the shadowed ones are drawn. On another source the lit pixels take it first.
TEST_F(PostEffectsTest, DarkeningDrawsLitPixelsOnlyFromASourceOtherThanTheBackBuffersCopy) {
    PostProcessEffectDarkenShadows darken;
    const std::unique_ptr<RenLight> light = MakeLight({0.2f, 0.2f, 0.2f, 1}, {0.6f, 0.6f, 0.6f, 1});
    CurrentLight = light.get();
    PostProcessManager& manager = PostProcessManager::Instance();
    manager.AddEffect(&darken, PostProcessManager::kShadows);
    // The trailing space ends the state number, so the prefix can't match a longer number that
    // starts with the same digits. The comparison value is appended for each expected call.
    const std::string func = "SetRenderState " + std::to_string(gfx::kRsStencilFunc) + " ";
    const std::string draw = "DrawIndexedPrimitive 5 0 0 3 0 1";
    const struct {
        const char* what;
        bool throughManager;
        Strings calls;
    } cases[] = {
        {"the back buffer's copy", true, {func + std::to_string(gfx::kCmpLess), draw}},
        {"another target", false,
         {func + std::to_string(gfx::kCmpEqual), draw, func + std::to_string(gfx::kCmpLess), draw}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        system->Log().Clear();
        if (c.throughManager) {
            manager.Apply(PostProcessManager::kShadows);
        } else {
            // Calling the effect directly skips the manager's copy, so the source is not taken for
            // the back buffer and the extra pass for the lit pixels is expected.
            EXPECT_FALSE(manager.SourceMirrorsBackBuffer(manager.GetSourceTargetB()));
            darken.Apply(manager.GetSourceTargetB());
        }
        // Only stencil function changes and draws are kept, in call order, which shows the
        // comparison in force at each draw.
        Strings funcs;
        for (const std::string& call : Calls({"SetRenderState", "DrawIndexedPrimitive"}))
            if (call.rfind(func, 0) == 0 || call.rfind("Draw", 0) == 0) funcs.push_back(call);
        EXPECT_EQ(funcs, c.calls);
        // Register 3 carries the ambient share of the current light, 0.2 / (0.2 + 0.6) = 0.25,
        // whichever source is used.
        EXPECT_FLOAT_EQ(Rec().Mirror().pixelConstants[3][0], 0.25f);
        EXPECT_EQ(Rec().Mirror().renderStates[gfx::kRsStencilEnable], 0u);
    }
    // The copy counts as the back buffer's only while an effect runs on it.
    EXPECT_FALSE(manager.SourceMirrorsBackBuffer(manager.GetSourceTargetA()));
}

// Each iteration costs two draws and the count is clamped to 0 to 16. So 2 gives 4 blur draws and
// 7 in all, -3 gives none, and 1000 gives 32 and 35 in all.
TEST_F(PostEffectsTest, SoftShadowIterationsAreKeptWithinSixteen) {
    PostProcessEffectSoftShadows soft;
    PostProcessManager& manager = PostProcessManager::Instance();
    manager.AddEffect(&soft, PostProcessManager::kShadows);
    struct Case {
        int32_t iterations;
        size_t blurDraws;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 4}, Case{-3, 0}, Case{1000, 32}}) {
        SCOPED_TRACE(c.iterations);
        // The effect was built before the loop, so it has to read this value at each Apply and not
        // once at construction.
        RenAtmosphere::Instance().m_BlurIterations = c.iterations;
        system->Log().Clear();
        manager.Apply(PostProcessManager::kShadows);
        // Two mask draws and the darkening besides the blur.
        EXPECT_EQ(Calls({"DrawIndexedPrimitive"}).size(), c.blurDraws + 3);
    }
}

TEST_F(PostEffectsTest, ShaderModel2FormsRunOnlyUnderThatPipeline) {
    std::vector<std::string> log;
    // The fakes write to log, which must outlive them. The manager is therefore destroyed inside
    // the test, before log goes out of scope.
    auto* pipeline = new FakePipeline("SM2", log);
    RenPipelineManager::Instance().AddPipeline(new FakePipeline("SM1", log));
    RenPipelineManager::Instance().AddPipeline(new FakePipeline("SM15", log));
    // The order of adding decides the index that graphicsPipeline refers to: SM1 is 0, SM15 is 1
    // and SM2 is 2.
    RenPipelineManager::Instance().AddPipeline(pipeline);
    PostProcessEffectDarkenShadowsSM2 darken;
    PostProcessEffectSoftShadowsSM2 soft;
    RenTargetHandle* source = PostProcessManager::Instance().GetSourceTargetA();
    graphicsPipeline = 1;
    system->Log().Clear();
    darken.Apply(source);
    soft.Apply(source);
    // Under index 1 no call at all may be recorded, which is stricter than the check for draws
    // further down.
    EXPECT_TRUE(Entries().empty());
    // Under it, without the pipeline's second target, still nothing is drawn.
    graphicsPipeline = 2;
    darken.Apply(source);
    soft.Apply(source);
    EXPECT_TRUE(Calls({"DrawIndexedPrimitive"}).empty());
    RenPipelineManager::DestroyInstance();  // while the pipelines' log lives
}

TEST_F(PostEffectsTest, DistortionReadsThroughItsTargetAndLeavesNoBumpMatrix) {
    for (bool sm1 : {true, false}) {
        SCOPED_TRACE(sm1);
        PostProcessEffectDistort distortion(sm1);
        ASSERT_NE(PostProcessEffectDistort::GetTarget(), nullptr);
        // The manager and the effect must name the same target, since what is drawn into it
        // through one is read through the other.
        EXPECT_EQ(PostProcessManager::Instance().GetDistortionTarget(), PostProcessEffectDistort::GetTarget());
        PostProcessManager& manager = PostProcessManager::Instance();
        manager.AddEffect(&distortion, PostProcessManager::kDistortion);
        system->Log().Clear();
        manager.Apply(PostProcessManager::kDistortion);
        EXPECT_EQ(Calls({"DrawIndexedPrimitive"}).size(), 1u);
        // The mirror shows what the device holds after the draw. The sm1 form has to bring these
        // entries back to 0 itself; the other form sets no stage state, so it would show anything
        // the first round had left.
        for (uint32_t state : {gfx::kTssBumpEnvMat00, gfx::kTssBumpEnvMat11})
            EXPECT_EQ(Rec().Mirror().stageStates[1][state], 0u);
        EXPECT_EQ(Calls({"SetTextureStageState"}).size(), sm1 ? 8u : 0u);
        // The manager was given only the address of the effect, which dies at the end of this
        // round, so the list is emptied first.
        manager.GetList(PostProcessManager::kDistortion).clear();
    }
    // Both effects are gone by now, and the target went with them.
    EXPECT_EQ(PostProcessEffectDistort::GetTarget(), nullptr);
    EXPECT_EQ(PostProcessManager::Instance().GetDistortionTarget(), nullptr);
}

// The programs are shared by all instances through a count: they survive the loss of the second
// effect and go with the last one.
TEST_F(PostEffectsTest, HitEffectsShareTheirPartsAndAnIndexOutsideTheTexturesBindsNone) {
    auto first = std::make_unique<PostProcessEffectHit>(0.004f, 1.0f, 0.0f, 0.0f, 1.0f);
    auto second = std::make_unique<PostProcessEffectHit>(0.004f);
    EXPECT_EQ(PostProcessEffectHit::GetInstanceCount(), 2);
    second.reset();
    EXPECT_TRUE(PostProcessEffectHit::HasSharedPrograms());
    EXPECT_EQ(PostProcessEffectHit::GetInstanceCount(), 1);

    first->SetBlurAmount(0.5f);
    // The centre weight and three times the side weight add up to 1: 0.5 + 3 * (0.5 / 3).
    EXPECT_FLOAT_EQ(first->GetCentreWeight(), 0.5f);
    EXPECT_FLOAT_EQ(first->GetSideWeight(), 0.5f / 3);
    PostProcessManager& manager = PostProcessManager::Instance();
    manager.AddEffect(first.get(), PostProcessManager::kFinal);
    // -1 and 12 lie just outside the range at either end, and 11 is the last index that binds a
    // texture.
    for (int32_t index : {-1, 12, 11}) {
        SCOPED_TRACE(index);
        first->SetTextureIndex(index);
        system->Log().Clear();
        manager.Apply(PostProcessManager::kFinal);
        EXPECT_EQ(Calls({"DrawIndexedPrimitive"}).size(), 2u);  // the blur and the combine
        // What stage 2 gets for the combine, after the blur's draw (which reads the scene there).
        bool stage2 = false, blurred = false;
        // Bindings before the first draw belong to the blur and are passed over. After it, only
        // one that is not null counts, so clearing the stage is not mistaken for a texture.
        for (const std::string& call : Calls({"SetTexture", "DrawIndexedPrimitive"})) {
            if (call.rfind("Draw", 0) == 0) blurred = true;
            if (blurred && call.rfind("SetTexture 2 ", 0) == 0 && call.find("null") == std::string::npos) stage2 = true;
        }
        EXPECT_EQ(stage2, index == 11);
    }
    // The effect leaves the manager's list before it is destroyed, so no pointer to it remains
    // there.
    manager.GetList(PostProcessManager::kFinal).clear();
    first.reset();
    EXPECT_FALSE(PostProcessEffectHit::HasSharedPrograms());
}

TEST_F(PostEffectsTest, TheSwirlIsDrawnOnlyWhileActiveAndDistortionIsOn) {
    // The calls below are static and don't use this object by name, but it keeps the shared parts
    // alive for them.
    PostProcessEffectHit hit(0.004f);
    struct Case {
        bool active;
        int32_t distort;
        bool drawn;
    };
    for (const Case& c : {Case{false, 1, false}, Case{true, 0, false}, Case{true, 1, true}}) {
        PostProcessEffectHit::SetDistortionActive(c.active);
        distort = c.distort;
        // The angle is shared and carries on from case to case, so its change is compared and not
        // its value. A drawn swirl turns it by 0.02, and a skipped one leaves it where it was.
        const float angle = PostProcessEffectHit::GetSwirlAngle();
        system->Log().Clear();
        PostProcessEffectHit::DrawDistortion();
        EXPECT_EQ(Calls({"DrawPrimitive"}).size(), c.drawn ? 1u : 0u);
        EXPECT_FLOAT_EQ(PostProcessEffectHit::GetSwirlAngle() - angle, c.drawn ? 0.02f : 0.0f);
    }
    // This flag is static and the TearDown above does not reset it.
    PostProcessEffectHit::SetDistortionActive(false);
}

}  // namespace
