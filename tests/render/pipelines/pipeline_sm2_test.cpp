// The shader-model-2 frame pipeline on the recording device: the frame's passes in order for
// one light and for a light with shadow casters, the glow, particle and distortion settings, the
// debug views, the shadow effect's choice, the scene order, the target exchange of the shadow
// effects, a frame without targets, and scenes, lights and effects that go.
#include <gtest/gtest.h>

#include "render/pipelines/frame/RenPipelineSM2.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessShadows.h"
#include "render/scene/ParticleManager.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/shaders/RenShaderTintDistort.h"
#include "tests/render/pipelines/FramePipelineFixture.h"
#include "tests/render/pipelines/ShaderProbe.h"

namespace {

using namespace frametest;

// Each match adds 1, since the bool is converted to a number, so a call that is recorded twice
// counts twice. Tests use this for "exactly once" and "not at all", which an ordered list of
// expected calls can't prove.
size_t CountMatching(const Strings& log, const std::string& pattern) {
    size_t n = 0;
    for (const std::string& e : log) n += Matches(e, pattern);
    return n;
}

// When nothing matches, the result is the size of the log, which is no valid index. Callers assert
// that the result is below the size before they index with it, or compare two positions, where a
// missing first call then fails the comparison.
size_t FirstMatching(const Strings& log, const std::string& pattern) {
    for (size_t i = 0; i < log.size(); ++i)
        if (Matches(log[i], pattern)) return i;
    return log.size();
}

// An effect that draws nothing, so a test can leave it in a list as a marker: whether it is still
// there after a frame tells if the pipeline touched the list, and running it adds no calls to the
// log.
class NullEffect : public PostProcessEffect {
public:
    void Apply(RenTargetHandle*) override {}
};

class PipelineSM2Test : public FramePipelineTest {};

TEST_F(PipelineSM2Test, TheMainLightAlone) {
    MakePipeline();
    RenLight* main = MainLight();
    RenderScene* a = MakeScene("a");
    main->AddToScene(a);
    AddItem(a, 1);
    AddItem(a, 5);
    // Two channels lie outside 0 to 1 on purpose, to show the clamping. 0.5 becomes 0x80, 1.2 is
    // held to 0xFF, -0.1 to 0x00 and alpha 1 is 0xFF, which gives the 0xFF80FF00 expected below.
    RenderManager::Instance().SetClearColour({0.5f, 1.2f, -0.1f, 1.0f});
    system->Log().Clear();
    Frame({a});
    const Strings calls = Calls();
    // The first clear's flags, 7, join colour (1), depth (2) and stencil (4). The base item is
    // drawn with blending off, and so is the main light's pass, because it replaces the base
    // colour; a point light's pass adds to it instead.
    const Strings expected = {
        "Clear 0 7 0xFF80FF00*",
        State(gfx::kRsAlphaTestEnable, 0),
        State(gfx::kRsAlphaFunc, gfx::kCmpGreater),
        State(gfx::kRsAlphaRef, 0),
        State(gfx::kRsZFunc, gfx::kCmpLessEqual),
        State(gfx::kRsZEnable, 1),
        State(gfx::kRsZWriteEnable, 1),
        State(gfx::kRsCullMode, gfx::kCullCcw),
        State(gfx::kRsAlphaBlendEnable, 0),
        "draw 1 a",
        // The main light writes its lit colour over the base.
        State(gfx::kRsZWriteEnable, 1),
        State(gfx::kRsAlphaBlendEnable, 0),
        "imp 5 main",
        // Layers.
        State(gfx::kRsAlphaTestEnable, 1),
        State(gfx::kRsAlphaBlendEnable, 1),
        State(gfx::kRsSrcBlend, gfx::kBlendSrcAlpha),
        State(gfx::kRsDestBlend, gfx::kBlendInvSrcAlpha),
        State(gfx::kRsZWriteEnable, 0),
        State(gfx::kRsColorWriteEnable, 7),
        State(gfx::kRsAlphaTestEnable, 0),
        State(gfx::kRsAlphaBlendEnable, 0),
        State(gfx::kRsZWriteEnable, 1),
        State(gfx::kRsColorWriteEnable, 15),
        // Decals.
        State(gfx::kRsAlphaBlendEnable, 1),
        State(gfx::kRsZWriteEnable, 0),
        // The scene target onto the back buffer.
        State(gfx::kRsZEnable, 0),
        State(gfx::kRsZWriteEnable, 0),
        State(gfx::kRsAlphaBlendEnable, 0),
        State(gfx::kRsAlphaTestEnable, 0),
        "DrawPrimitive 5 0 1*",
        State(gfx::kRsZEnable, 1),
        State(gfx::kRsZWriteEnable, 1),
        // The vertex-light step.
        State(gfx::kRsZWriteEnable, 0),
        State(gfx::kRsAlphaBlendEnable, 1),
        State(gfx::kRsBlendOp, gfx::kBlendOpAdd),
        State(gfx::kRsSrcBlend, gfx::kBlendOne),
        State(gfx::kRsDestBlend, gfx::kBlendOne),
        // Translucent pass.
        State(gfx::kRsCullMode, gfx::kCullNone),
        State(gfx::kRsCullMode, gfx::kCullCcw),
    };
    // The frame makes more calls than the list names, so this checks their order alone. The counts
    // after it catch what an ordered search would let through, such as a second pass of the light.
    EXPECT_TRUE(InOrder(calls, expected)) << testing::PrintToString(calls);
    EXPECT_EQ(CountMatching(calls, "Clear 0 4 *"), 0u);  // no shadow casters: no stencil
    EXPECT_EQ(CountMatching(calls, "imp *"), 1u);
    // Drawing a frame uses up its scenes: they have to be added again for the next one.
    EXPECT_TRUE(pipeline->GetScenes().empty());
}

// The item of pass 2 stands for the shadow geometry. It is drawn with colour and depth writes off
// and the depth test turned to "greater", so it changes nothing but the stencil. The light's pass
// then compares the stencil with 0 for equality and adds its colour one to one, which leaves
// pixels with any other count unlit by this light.
TEST_F(PipelineSM2Test, APointLightWithCastersLightsOnlyWhereTheStencilCountIsZero) {
    shadows = 3;
    MakePipeline();
    RenderScene* a = MakeScene("a");
    RenLight* point = PixelPointLight({0, 0, 10}, "point", true);
    point->AddToScene(a);
    AddItem(a, 5);
    AddItem(a, 2);
    system->Log().Clear();
    Frame({a});
    const Strings calls = Calls();
    // The stencil is cleared to 0 just before the counting, on its own (flag 4), so the depth and
    // colour drawn so far survive. Colour writes and the "less or equal" depth test must come back
    // before the light's pass, or the light would draw nothing or in the wrong places.
    const Strings expected = {
        State(gfx::kRsZWriteEnable, 0),
        "Clear 0 4 0xFF000000 1 0*",
        State(gfx::kRsStencilEnable, 1),
        State(gfx::kRsStencilFunc, gfx::kCmpAlways),
        State(gfx::kRsStencilZFail, gfx::kStencilOpKeep),
        State(gfx::kRsStencilFail, gfx::kStencilOpKeep),
        State(gfx::kRsZFunc, gfx::kCmpGreater),
        State(gfx::kRsStencilMask, 0xFFFFFFFFu),
        State(gfx::kRsStencilWriteMask, 0xFFFFFFFFu),
        State(gfx::kRsAlphaBlendEnable, 0),
        State(gfx::kRsColorWriteEnable, 0),
        "draw 2 a",
        State(gfx::kRsColorWriteEnable, 15),
        State(gfx::kRsZFunc, gfx::kCmpLessEqual),
        State(gfx::kRsStencilEnable, 1),
        State(gfx::kRsStencilRef, 0),
        State(gfx::kRsStencilFunc, gfx::kCmpEqual),
        State(gfx::kRsStencilPass, gfx::kStencilOpKeep),
        State(gfx::kRsZFunc, gfx::kCmpLessEqual),
        State(gfx::kRsAlphaBlendEnable, 1),
        State(gfx::kRsZWriteEnable, 0),
        State(gfx::kRsBlendOp, gfx::kBlendOpAdd),
        State(gfx::kRsSrcBlend, gfx::kBlendOne),
        State(gfx::kRsDestBlend, gfx::kBlendOne),
        "imp 5 point",
        State(gfx::kRsStencilEnable, 0),
        State(gfx::kRsZEnable, 1),
    };
    EXPECT_TRUE(InOrder(calls, expected)) << testing::PrintToString(calls);
    // No unshadowed pass of the light before its shadows are counted.
    EXPECT_EQ(CountMatching(calls, "imp 5 point"), 1u);
    // If the stencil were never cleared, the first position would be the log's size and this would
    // fail too.
    EXPECT_LT(FirstMatching(calls, "Clear 0 4 *"), FirstMatching(calls, "imp 5 point"));
}

TEST_F(PipelineSM2Test, ALightTouchingTwoScenesIsDrawnOnce) {
    MakePipeline();
    RenderScene* a = MakeScene("a");
    RenderScene* b = MakeScene("b");
    RenLight* point = PixelPointLight({0, 0, 10}, "point");
    point->AddToScene(a);
    point->AddToScene(b);
    AddItem(a, 5);
    AddItem(b, 5);
    // The scenes are added by hand here, not through Frame, so that the light list can be read
    // between adding them and drawing.
    pipeline->AddScene(a);
    pipeline->AddScene(b);
    // The second scene finds the light already queued and does not add it again.
    EXPECT_EQ(pipeline->GetLights(), (std::vector<RenLight*>{point}));
    system->Log().Clear();
    pipeline->Render();
    // One pass of the light over both scenes; its bit is cleared with the frame.
    EXPECT_EQ(CountMatching(Calls(), "imp 5 point"), 2u);
    EXPECT_EQ(point->GetQueuedBits(), 0);
    // The two "imp 5 point" calls are one for each scene's item. That they belong to a single pass
    // shows in this count, which stays 1.
    EXPECT_EQ(RenderManager::Instance().GetStatistics().perPixelLights, 1);
}

TEST_F(PipelineSM2Test, GlowSettings) {
    MakePipeline();
    RenderScene* a = MakeScene("a");
    AddItem(a, 10);
    // Setting 1 draws the glowing items into a glow target, setting 2 adds them straight onto the
    // picture, and any other value, such as 0 or 7, draws none of them.
    const struct {
        int32_t glow;
        bool target, additive;
    } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}, {7, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glow);
        // Changed after the pipeline is made: the setting is read again for each frame, so no new
        // activation is needed.
        glow = c.glow;
        system->Log().Clear();
        Frame({a});
        const Strings calls = Calls();
        const std::string incr = State(gfx::kRsStencilPass, gfx::kStencilOpIncr);
        // Clear flags 5 are colour and stencil together, without depth.
        EXPECT_EQ(InOrder(calls, {incr, "Clear 0 5 0x00000000*", "draw 10 a"}), c.target)
            << testing::PrintToString(calls);
        // One-to-one blending is set elsewhere in a frame too, for instance in the vertex-light
        // step, so an ordered search could find this sequence in a frame that uses the glow
        // target. The extra condition keeps such a frame from passing as additive.
        EXPECT_EQ(InOrder(calls, {State(gfx::kRsAlphaBlendEnable, 1),
                                  State(gfx::kRsSrcBlend, gfx::kBlendOne),
                                  State(gfx::kRsDestBlend, gfx::kBlendOne), "draw 10 a",
                                  State(gfx::kRsAlphaBlendEnable, 0)}) &&
                      !c.target,
                  c.additive);
        EXPECT_EQ(CountMatching(calls, "draw 10 a"), c.target || c.additive ? 1u : 0u);
        // Into the glow target, the scene target's glowing pixels are added after the items.
        EXPECT_EQ(InOrder(calls, {"draw 10 a", State(gfx::kRsAlphaBlendEnable, 1),
                                  State(gfx::kRsSrcBlend, gfx::kBlendOne),
                                  State(gfx::kRsDestBlend, gfx::kBlendOne),
                                  State(gfx::kRsAlphaTestEnable, 1), "DrawPrimitive 5 0 1*"}),
                  c.target);
        // Whatever the setting, the glow effect stays in the glow list while no debug view runs.
        EXPECT_EQ(List(PostProcessManager::kGlow).size(), 1u);
    }
}

TEST_F(PipelineSM2Test, ParticleGlowPlacesTheParticles) {
    glow = 1;
    MakePipeline();
    RenderScene* a = MakeScene("a");
    AddItem(a, 10);
    system->Log().Clear();
    ParticleVertexDecl().Set();
    // Setting the particle vertex declaration once by hand shows how the call is written in the
    // log. That text then marks the places where a frame begins to draw particles.
    const std::string particles = system->Log().Entries().back();
    const struct {
        int32_t particleGlow;
        size_t before, inside, after;
    } cases[] = {{1, 1, 1, 0}, {0, 0, 1, 1}, {2, 0, 1, 0}, {-1, 0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.particleGlow);
        particleGlow = c.particleGlow;
        ParticleGlowPassWanted = true;  // a glowing system asks for the particle pass each frame
        system->Log().Clear();
        Frame({a});
        const Strings calls = Calls();
        // With no glow pass this would be the log's size and every particle pass would count as
        // "before".
        const size_t glowStart =
            FirstMatching(calls, State(gfx::kRsStencilPass, gfx::kStencilOpIncr));
        const size_t glowItems = FirstMatching(calls, "draw 10 a");
        ASSERT_LT(glowItems, calls.size());
        size_t before = 0, inside = 0, after = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            // Sorting by position: ahead of the glow pass is "before", the first one after the
            // first glow item is "inside", and the rest are "after". With setting 0 two passes
            // follow the items, so the counts are 0, 1, 1. A pass between the start of the glow
            // and its items would also land in "after" and fail the row.
            if (calls[i] != particles) continue;
            if (i < glowStart)
                ++before;
            else if (i > glowItems && inside == 0)
                ++inside;
            else
                ++after;
        }
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(inside, c.inside);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(PipelineSM2Test, DebugModeThreeDrawsTheDebugViewOnly) {
    glow = 1;
    distort = 1;
    MakePipeline();
    view = std::make_unique<TestView>();
    view->MakeCurrent();
    view->SetDebugViewMode(3);
    RenLight* main = MainLight();
    RenderScene* a = MakeScene("a");
    main->AddToScene(a);
    AddItem(a, 1);
    AddItem(a, 5);
    AddItem(a, 10);
    AddItem(a, 11);
    List(PostProcessManager::kGlow).push_back(nullptr);  // what the frame empties
    system->Log().Clear();
    Frame({a});
    const Strings calls = Calls();
    // The pattern covers passes 1, 10 and 11 at once, so neither translucent, glow nor distortion
    // items are drawn. The item of pass 5 is covered by the next check, on the lights'
    // implementations.
    EXPECT_EQ(CountMatching(calls, "draw 1*"), 0u);
    EXPECT_EQ(CountMatching(calls, "imp *"), 0u);
    // This includes the copy of the scene target to the back buffer, which a normal frame ends its
    // lit part with.
    EXPECT_EQ(CountMatching(calls, "DrawPrimitive *"), 0u);
    EXPECT_TRUE(List(PostProcessManager::kGlow).empty());
    // Empty although the distortion setting is on and the scene has an item of that pass: the
    // debug view overrides both.
    EXPECT_TRUE(List(PostProcessManager::kDistortion).empty());
}

TEST_F(PipelineSM2Test, DistortionWantedAndNot) {
    MakePipeline();
    RenderScene* a = MakeScene("a");
    AddItem(a, 11);
    // A frame distorts when the setting is on and there is a reason to: either an item of pass 11
    // or a request. The third row has the setting but no reason, the fourth has both reasons but
    // not the setting.
    const struct {
        int32_t distort;
        bool requested;
        bool items;
        bool wanted;
    } cases[] = {{1, false, true, true},
                 {1, true, false, true},
                 {1, false, false, false},
                 {0, true, true, false}};
    // A frame without distorting items still needs a scene to draw, hence this one.
    RenderScene* empty = MakeScene("empty");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distort << c.requested << c.items);
        distort = c.distort;
        // Set again for each row, because the frame before has cleared it.
        RenPipeline::Requests().distortion = c.requested;
        system->Log().Clear();
        Frame({c.items ? a : empty});
        const Strings calls = Calls();
        EXPECT_EQ(CountMatching(calls, "Clear 0 1 0x007F7F00*"), c.wanted ? 1u : 0u);
        EXPECT_EQ(List(PostProcessManager::kDistortion).size(), c.wanted ? 1u : 0u);
        // The after-lights pass draws the items whether or not the frame distorts.
        EXPECT_EQ(CountMatching(calls, "draw 11 a"), c.items ? (c.wanted ? 2u : 1u) : 0u);
        EXPECT_FALSE(RenPipeline::Requests().distortion);  // cleared with the frame
    }
    // Without the distortion target (not made, or gone with the device) the pass clears and
    // draws nothing: the offsets' clear colour would cover the frame itself.
    distort = 1;
    // The rows above all ran with the target present. From here on the item and the setting both
    // ask for distortion, so the missing target is the one thing that stops the pass, and the
    // item's one remaining draw is that of the after-lights pass.
    PostProcessManager::Instance().SetDistortionTarget(nullptr);
    system->Log().Clear();
    Frame({a});
    const Strings calls = Calls();
    EXPECT_EQ(CountMatching(calls, "Clear 0 1 0x007F7F00*"), 0u);
    EXPECT_EQ(CountMatching(calls, "draw 11 a"), 1u);
}

TEST_F(PipelineSM2Test, TheShadowEffectIsChosenWhenTheSettingsChange) {
    MakePipeline();
    RenderScene* a = MakeScene("a");
    // Put into the shadow list before each frame. A frame that chooses the effect empties the list
    // and the marker goes with it; a frame that finds the settings unchanged leaves it there.
    NullEffect stranger;
    // The last two rows belong together: the settings return to 3 and 1, the same as before
    // shadows were turned off, and yet the list is emptied again, since the frame at 0 made the
    // pipeline forget what it had chosen for.
    const struct {
        int32_t shadows, soft;
        bool emptied;
        bool softChosen;
    } steps[] = {
        {2, 0, true, false},   // first choice
        {2, 0, false, false},  // unchanged: the list is left alone
        {3, 0, true, false},   // "Shadows" 2 -> 3
        {3, 1, true, true},    // "SoftShadows" toggled
        {3, 1, false, true},
        {0, 1, true, true},  // no shadows: emptied, the choice kept but forgotten
        {3, 1, true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.shadows << " " << s.soft);
        shadows = s.shadows;
        softShadows = s.soft;
        List(PostProcessManager::kShadows).assign(1, &stranger);
        Frame({a});
        EXPECT_EQ(List(PostProcessManager::kShadows).empty(), s.emptied);
        // Holds for the row without shadows as well: the effect object outlives the setting, and
        // only the record of the choice is dropped.
        ASSERT_NE(pipeline->GetShadowEffect(), nullptr);
        EXPECT_EQ(
            dynamic_cast<PostProcessEffectSoftShadowsSM2*>(pipeline->GetShadowEffect()) != nullptr,
            s.softChosen);
    }
    // After a device reset the effect is chosen again.
    List(PostProcessManager::kShadows).assign(1, &stranger);
    // The settings are the same as in the last row, so the emptied list can come only from
    // acquiring the targets again.
    pipeline->AcquireTargets();
    Frame({a});
    EXPECT_TRUE(List(PostProcessManager::kShadows).empty());
}

TEST_F(PipelineSM2Test, TheRootSceneFirstAndShadowOnlyScenesOnlyWhereTheyCount) {
    distort = 1;
    glow = 2;
    MakePipeline();
    RenderScene* root = MakeScene("root");
    RenderScene::SetGlobal(root);
    RenderScene* a = MakeScene("a");
    RenderScene* b = MakeScene("b");
    RenderScene* shadowOnly = MakeScene("shadow");
    shadowOnly->QueueForFrame(true);
    for (RenderScene* s : {root, a, b, shadowOnly}) {
        // The box reaches from 9 to 11 in depth, so both lights at depth 10 lie in its middle and
        // touch the item.
        AddItem(s, 1, {{-1, -1, 9}, {1, 1, 11}}, true);
        AddItem(s, 11);
        AddItem(s, 10);
    }
    RenLight* vertex = VertexPointLight({0, 0, 10}, 5, "vertex");
    vertex->AddToScene(shadowOnly);
    RenLight* rootLight = PixelPointLight({0, 0, 10}, "root light");
    rootLight->AddToScene(root);
    // The root is added second on purpose. If it were added first, its leading place in the passes
    // could be mere adding order.
    pipeline->AddScene(a);
    pipeline->AddScene(root);
    pipeline->AddScene(shadowOnly);
    pipeline->AddScene(b);
    // The vertex light is not in this list either; it goes into the queue checked next, which
    // shows that a shadow-only scene still gives its vertex lights to the frame.
    EXPECT_TRUE(pipeline->GetLights().empty());  // the root's lights are not queued
    pipeline->BuildQueues(RenPipelineLights::kNearOnlyDistances);
    EXPECT_EQ(std::vector<RenLight*>(pipeline->GetQueueA().begin(), pipeline->GetQueueA().end()),
              (std::vector<RenLight*>{vertex}));
    // The queues were filled by hand to look at them, so they are emptied before the frame is
    // drawn.
    pipeline->EmptyQueues();
    system->Log().Clear();
    pipeline->Render();
    // Scenes were added as a, root, shadow, b. The translucent order is therefore root, b, shadow,
    // a. Pass 11 runs twice: first into the distortion target in adding order (a, root, b), then
    // after the lights with the root in front (root, a, b).
    const Strings calls = Calls();
    // Translucent: the root, then the others from the last added; the shadow-only scene too.
    EXPECT_TRUE(InOrder(calls, {"draw 1 root", "draw 1 b", "draw 1 shadow", "draw 1 a"}))
        << testing::PrintToString(calls);
    // After-lights: the root, then in order; distortion and glow: no shadow-only scene.
    EXPECT_TRUE(InOrder(calls, {"draw 11 a", "draw 11 root", "draw 11 b", "draw 11 root",
                                "draw 11 a", "draw 11 b"}))
        << testing::PrintToString(calls);
    EXPECT_EQ(CountMatching(calls, "draw 11 shadow"), 0u);
    EXPECT_EQ(CountMatching(calls, "draw 10 shadow"), 0u);
    EXPECT_EQ(CountMatching(calls, "draw 10 root"), 1u);
}

TEST_F(PipelineSM2Test, TheCopyReadsTheSceneTargetAfterTheShadowExchange) {
    shadows = 3;
    OpenSM2& p = MakePipeline();
    // Makes the test pipeline exchange its two targets where the shadow effect would run, so the
    // picture ends in the other target from the one the frame began with.
    p.swapAsShadowEffect = true;
    RenLight* main = MainLight(true);
    RenderScene* a = MakeScene("a");
    main->AddToScene(a);
    AddItem(a, 5);
    AddItem(a, 2);
    ASSERT_TRUE(p.HasTargets());
    // Taken before the frame, because the exchange makes this target the current one.
    RenTargetHandle* scratch = p.GetSecondTarget();
    system->Log().Clear();
    scratch->SetTexture(0);
    // Binding the target once by hand gives the exact log line of its texture, to compare with
    // what the copy has bound.
    const std::string scratchTexture = system->Log().Entries().back();
    system->Log().Clear();
    Frame({a});
    EXPECT_EQ(p.GetCurrentTarget(), scratch);
    const Strings calls = Calls();
    const size_t copy = FirstMatching(calls, "DrawPrimitive 5 0 1*");
    ASSERT_LT(copy, calls.size());
    // Walks back from the copy to the last texture set on stage 0, which is the one the copy
    // reads. If there were none it would stop at the first call, and the comparison would fail.
    size_t bound = copy;
    while (bound > 0 && calls[bound].rfind("SetTexture 0 ", 0) != 0) --bound;
    EXPECT_EQ(calls[bound], scratchTexture);
}

TEST_F(PipelineSM2Test, WithoutItsTargetsAFrameGoesToTheBackBufferAndTheTargetsAreAskedForAgain) {
    // Another user holds both float targets of the pool.
    RenRTManager* targets = RenRTManager::Existing();
    ASSERT_NE(targets, nullptr);
    // Both are held until after the two fallback frames, so the pipeline finds none to take,
    // neither when it is made nor at either frame.
    RenTargetHandle* held[2] = {targets->AcquireTarget(8, 5), targets->AcquireTarget(8, 5)};
    ASSERT_NE(held[0], nullptr);
    ASSERT_NE(held[1], nullptr);
    OpenSM2& p = MakePipeline();
    EXPECT_FALSE(p.HasTargets());
    RenLight* main = MainLight();
    RenderScene* a = MakeScene("a");
    main->AddToScene(a);
    AddItem(a, 5);
    testing::internal::CaptureStderr();
    // Two frames, because one could not show that the report is made once and not per frame.
    for (int frame = 0; frame < 2; ++frame) {
        system->Log().Clear();
        Frame({a});
        const Strings calls = Calls();
        EXPECT_EQ(CountMatching(calls, "imp 5 main"), 1u);
        EXPECT_EQ(CountMatching(calls, "DrawPrimitive *"),
                  0u);  // no copy: drawn in the back buffer
    }
    const std::string reported = testing::internal::GetCapturedStderr();
    // Equal first and last positions mean at most one report, since both are also equal when the
    // text is absent. The next check rules that out.
    EXPECT_EQ(reported.find("scene target"), reported.rfind("scene target"));  // once
    EXPECT_NE(reported.find("scene target"), std::string::npos);
    EXPECT_EQ(p.GetFallbackFrames(), 2);
    for (RenTargetHandle* h : held) h->Release();
    system->Log().Clear();
    // No new activation comes between the release and this frame: the frame itself asks for the
    // targets and gets them.
    Frame({a});
    EXPECT_TRUE(p.HasTargets());
    EXPECT_EQ(CountMatching(Calls(), "DrawPrimitive 5 0 1*"), 1u);
}

TEST_F(PipelineSM2Test, ScenesAndLightsThatGoBeforeTheFrameAreForgotten) {
    auto* owned = new OpenSM2;
    RenPipelineManager::Instance().AddPipeline(owned);
    // The test goes on only if this pipeline is the manager's active one when the scenes and
    // lights go.
    ASSERT_EQ(RenPipelineManager::Instance().GetActive(), owned);
    RenderScene* a = MakeScene("a");
    RenderScene* b = MakeScene("b");
    RenLight* point = PixelPointLight({0, 0, 10}, "point");
    RenLight* vertex = VertexPointLight({0, 0, 10}, 5, "vertex");
    point->AddToScene(a);
    vertex->AddToScene(b);
    AddItem(b, 5);
    owned->AddScene(a);
    owned->AddScene(b);
    // Fills the vertex-light queue ahead of the frame, so that both the light list and the queue
    // hold a pointer to a light that is about to go.
    owned->BuildQueues(RenPipelineLights::kNearOnlyDistances);
    ASSERT_EQ(owned->GetLights().size(), 1u);
    ASSERT_EQ(owned->GetQueueA().size(), 1u);
    lights.clear();                // both lights go
    scenes.erase(scenes.begin());  // and scene a
    EXPECT_TRUE(owned->GetLights().empty());
    EXPECT_TRUE(owned->GetQueueA().empty());
    // Only the scene that went is taken out; the other keeps its place and is drawn below.
    EXPECT_EQ(owned->GetScenes(), (std::vector<RenderScene*>{b}));
    owned->Render();  // nothing left to reach what went
    EXPECT_TRUE(owned->GetScenes().empty());
}

TEST_F(PipelineSM2Test, DeactivateAndTheDestructorLeaveNoEffectInAnyList) {
    // The first round deactivates before destroying, the second destroys an active pipeline. Both
    // must clean up, as the lists hold bare pointers to effects and a leftover one would be used
    // after its object is gone.
    for (bool deactivate : {true, false}) {
        SCOPED_TRACE(deactivate);
        shadows = 2;
        distort = 1;
        // The scene has no distorting item, so without this request the distortion list would stay
        // empty and the check on it would show nothing.
        RenPipeline::Requests().distortion = true;
        MakePipeline();
        RenderScene* a = MakeScene("a");
        Frame({a});
        ASSERT_EQ(List(PostProcessManager::kGlow).size(), 1u);
        ASSERT_EQ(List(PostProcessManager::kDistortion).size(), 1u);
        // Its shadow effect too, wherever it might have been put.
        for (int i = 0; i < PostProcessManager::kListCount; ++i)
            List(i).push_back(pipeline->GetShadowEffect());
        if (deactivate) {
            pipeline->Deactivate();
            EXPECT_FALSE(pipeline->HasTargets());
        }
        pipeline.reset();
        for (int i = 0; i < PostProcessManager::kListCount; ++i) EXPECT_TRUE(List(i).empty()) << i;
    }
}

TEST_F(PipelineSM2Test, ImplementationsStayInstalledOnlyWhileThePipelineLives) {
    MakePipeline();
    RenShaderImp* installed[] = {
        RenShaderBumpSpecular::GetClassImp(), RenShaderBumpTexBlend2::GetClassImp(),
        RenShaderBumpAnisotropic::GetClassImp(), RenShaderOverlay::GetClassImp()};
    for (RenShaderImp* imp : installed) EXPECT_NE(imp, nullptr);
    // Deactivated, they stay for the next activation; a second activation makes no new ones.
    pipeline->Deactivate();
    pipeline->Activate();
    // Comparing addresses, not just testing for null, shows that the same objects are still
    // installed.
    EXPECT_EQ(RenShaderBumpSpecular::GetClassImp(), installed[0]);
    EXPECT_EQ(RenShaderOverlay::GetClassImp(), installed[3]);
    // A class another pipeline has taken over keeps the other's; the rest are uninstalled.
    LoggingImp other(*system);
    RenShaderOverlay::SetImp(&other);
    pipeline.reset();
    // The destructor takes away what is still its own, class by class, and so has to compare
    // before it clears.
    EXPECT_EQ(RenShaderBumpSpecular::GetClassImp(), nullptr);
    EXPECT_EQ(RenShaderBumpTexBlend2::GetClassImp(), nullptr);
    EXPECT_EQ(RenShaderBumpAnisotropic::GetClassImp(), nullptr);
    EXPECT_EQ(RenShaderOverlay::GetClassImp(), &other);
    // The implementation is kept per class and outlasts the test, while the other one is a local
    // object, so it must be taken out before the scope ends.
    RenShaderOverlay::SetImp(nullptr);
}

// ---- Support and profiles
// ------------------------------------------------------------------------

class PipelineSupportTest : public DeviceFixture {
protected:
    // The profiles belong to the process and not to a device, so without this the next test would
    // start with those chosen here.
    void TearDown() override {
        RenPipelineManager::ForgetShaderProfiles();
        RenPipelineManager::DestroyInstance();
        DeviceFixture::TearDown();
    }
    // Starts the device anew on an adapter with the given abilities. Only the caps, the
    // float-target support and the vendor are taken over; everything else in the configuration
    // stays at its default. The old device goes before the recording system it runs on is
    // replaced.
    void StartWith(const gfx::RecordingAdapter& adapter) {
        RenderDevice::DestroyInstance();
        gfx::RecordingConfig config = gfx::DefaultRecordingConfig();
        config.adapters[0].caps = adapter.caps;
        config.adapters[0].floatTargets = adapter.floatTargets;
        config.adapters[0].identifier.vendorId = adapter.identifier.vendorId;
        system = gfx::Ref<gfx::RecordingSystem>(new gfx::RecordingSystem(config));
        Start();
    }
};

TEST_F(PipelineSupportTest, WhereTheShaderModel2PipelineRuns) {
    // Each refused row differs from the first in a single value, so it shows that this condition
    // alone is enough to refuse: the pixel version, the vertex version, the setting, anti-aliasing
    // or float targets.
    const struct {
        const char* what;
        uint32_t vs, ps;
        int32_t disable, fsaa;
        bool floatTargets;
        bool supported;
    } cases[] = {
        {"2.0 / 2.0", gfx::ShaderVersion(2, 0), gfx::ShaderVersion(2, 0), 0, 1, true, true},
        {"3.0 / 3.0", gfx::ShaderVersion(3, 0), gfx::ShaderVersion(3, 0), 0, 1, true, true},
        {"2.0 / 1.4", gfx::ShaderVersion(2, 0), gfx::ShaderVersion(1, 4), 0, 1, true, false},
        {"1.1 / 2.0", gfx::ShaderVersion(1, 1), gfx::ShaderVersion(2, 0), 0, 1, true, false},
        {"no pixel programs", gfx::ShaderVersion(2, 0), 0, 0, 1, true, false},
        {"DisableSM2", gfx::ShaderVersion(2, 0), gfx::ShaderVersion(2, 0), 1, 1, true, false},
        {"anti-aliasing forced", gfx::ShaderVersion(2, 0), gfx::ShaderVersion(2, 0), 0, 2, true,
         false},
        {"no float targets", gfx::ShaderVersion(2, 0), gfx::ShaderVersion(2, 0), 0, 1, false,
         false},
    };
    int32_t disable = 0;
    RenderSettingsHooks hooks = GetRenderSettingsHooks();
    // The hook reads the variable by reference, so each row changes the setting by assigning to
    // it. The other hooks are copied first and keep working as the fixture set them.
    hooks.disableSM2 = [&disable] { return disable; };
    SetRenderSettingsHooks(hooks);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gfx::RecordingAdapter adapter;
        adapter.caps = gfx::RecordingCaps(gfx::ShaderVersion(2, 0));
        adapter.caps.vertexShaderVersion = c.vs;
        adapter.caps.pixelShaderVersion = c.ps;
        adapter.floatTargets = c.floatTargets;
        adapter.identifier.vendorId = 0x1234;
        disable = c.disable;
        forcedFSAA = c.fsaa;
        StartWith(adapter);
        // Support can be asked of a pipeline that was never activated, so a temporary is enough.
        EXPECT_EQ(RenPipelineSM2().IsSupported(), c.supported);
    }
}

TEST_F(PipelineSupportTest, ProfilesByVendorChosenOnce) {
    const struct {
        uint32_t vendor;
        const char* pixel;
    } cases[] = {{0x10DE, "ps_2_a"}, {0x1002, "ps_2_b"}, {0x8086, "ps_2_0"}, {0, "ps_2_0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixel);
        // Needed at the start of each row: the choice is made once, so the first row's profile
        // would otherwise answer for all the others.
        RenPipelineManager::ForgetShaderProfiles();
        gfx::RecordingAdapter adapter;
        adapter.caps = gfx::RecordingCaps(gfx::ShaderVersion(2, 0));
        adapter.identifier.vendorId = c.vendor;
        StartWith(adapter);
        RenPipelineManager::ChooseShaderProfiles();
        EXPECT_EQ(RenPipelineManager::GetPixelProfile(), c.pixel);
        EXPECT_EQ(RenPipelineManager::GetVertexProfile(), "vs_2_0");
        // Another adapter later changes nothing: the profiles are the process's.
        adapter.identifier.vendorId = c.vendor == 0x10DE ? 0x1002 : 0x10DE;
        // The second vendor is picked to differ from the row's own and to have another profile.
        // For the row 0x8086, choosing again would turn ps_2_0 into ps_2_a, so an unchanged answer
        // proves that no new choice was made.
        StartWith(adapter);
        RenPipelineManager::ChooseShaderProfiles();
        EXPECT_EQ(RenPipelineManager::GetPixelProfile(), c.pixel);
    }
}

TEST_F(PipelineSupportTest, TheOfferedPipelinesAreMadeWithTheManager) {
    gfx::RecordingAdapter adapter;
    adapter.caps = gfx::RecordingCaps(gfx::ShaderVersion(2, 0));
    StartWith(adapter);
    std::vector<std::string> offered;
    RenPipelineManager::SetPipelineOffer([&offered](RenPipelineManager& manager) {
        offered.push_back("offer");
        manager.AddPipeline(nullptr);
    });
    // The first call makes the manager and runs the offer; the second finds it made. One entry in
    // the list shows that the offer is not run again.
    RenPipelineManager::Instance();
    RenPipelineManager::Instance();
    // The offer writes to a local vector through a reference, so it is removed before that vector
    // goes.
    RenPipelineManager::SetPipelineOffer(nullptr);
    EXPECT_EQ(offered, (std::vector<std::string>{"offer"}));
}

// A tint-distort part is drawn twice in a distorting frame: into the distortion target with
// the distortion programs' blending (one, inverse source alpha), then in the lit picture as a
// multiplicative tint (zero, source colour); the tint never reaches the distortion target.
TEST_F(PipelineSM2Test, ATintDistortPartDistortsInTheDistortionTargetAndTintsTheLitPicture) {
    distort = 1;
    MakePipeline();
    RenderScene* a = MakeScene("a");
    RenShaderTintDistort haze(TextureHandle(), TextureHandle(), {1, 1, 1, 1}, InternedName("Haze"),
                              false);
    RenModelComponentRef* part = AddItem(a, RenShaderTintDistort::kTintPass);
    part->shader = &haze;  // drawn by the shaders' own drawer from here on
    // Takes the place of the fixture's drawer and records, for each draw of the part, the target
    // it went into and its source blend.
    ShaderProbe probe(Rec());
    probe.Add(part->component, instances.back().get());
    RenItemModels::Install(&probe);
    Frame({a});
    // An assertion that stops the test, because the draws are indexed right after it.
    ASSERT_EQ(probe.draws.size(), 2u);
    EXPECT_TRUE(probe.draws[0].intoDistortionTarget);
    EXPECT_EQ(probe.draws[0].sourceBlend, uint32_t(gfx::kBlendOne));
    EXPECT_FALSE(probe.draws[1].intoDistortionTarget);
    EXPECT_EQ(probe.draws[1].sourceBlend, uint32_t(gfx::kBlendZero));
    // A frame without distortion draws the tint alone, in the lit picture.
    distort = 0;
    probe.draws.clear();
    Frame({a});
    ASSERT_EQ(probe.draws.size(), 1u);
    EXPECT_FALSE(probe.draws[0].intoDistortionTarget);
    EXPECT_EQ(probe.draws[0].sourceBlend, uint32_t(gfx::kBlendZero));
    // The fixture's drawer is put back while the probe still exists, so no pointer to a local
    // object stays installed.
    RenItemModels::Install(drawer.get());
}

}  // namespace
