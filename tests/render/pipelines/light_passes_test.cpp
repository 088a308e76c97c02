// The light passes the programmable pipelines share: the dynamic-light queues and their limits,
// the priority order, the lights the main light's pass folds in per vertex, the user clip planes
// and the screen-size test of the instanced light pass; and the pure rules behind them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/pipelines/frame/RenPipelineLights.h"
#include "tests/render/pipelines/FramePipelineFixture.h"

namespace {

using namespace frametest;

TEST(LightRules, ClearColourBytes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec4 colour;  // r, g, b, a
        uint32_t packed;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0x80808080u},
        {{1.2f, 1.0f, 0.999f, 1.0f}, 0xFFFFFFFFu},
        {{-0.1f, 0.0f, 0.002f, 0.0f}, 0x00000001u},
        {{nan, inf, -inf, nan}, 0x00000000u},  // not finite: 0, not 255
        {{0.25f, 0.75f, 0.1f, 1.0f}, 0xFF40BF1Au},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.packed);
        EXPECT_EQ(RenPipelineLights::PackClearColour(c.colour), c.packed);
    }
}

TEST(LightRules, NearOnlyDistanceClampsTheSetting) {
    const auto& d = RenPipelineLights::kNearOnlyDistances;
    const auto& old = RenPipelineLights::kNearOnlyDistancesSM1;
    const struct {
        int32_t setting;
        float programmable, sm1;
    } cases[] = {{-7, 0, 0},   {0, 0, 0},         {1, 25, 20},       {2, 50, 40},
                 {3, 100, 80}, {4, 1000000, 200}, {5, 1000000, 200}, {1 << 30, 1000000, 200}};
    for (const auto& c : cases) {
        EXPECT_EQ(RenPipelineLights::NearOnlyDistance(c.setting, d), c.programmable) << c.setting;
        EXPECT_EQ(RenPipelineLights::NearOnlyDistance(c.setting, old), c.sm1) << c.setting;
    }
}

TEST(LightRules, ScreenSizeTest) {
    // The camera at the origin looking along +z; a projection that maps x / z and y / z to -1..1
    // (w = z), so a box's screen extent is its width over its depth times the display size.
    RenPipelineLights::ScreenSizeView view;
    view.eye = {0, 0, 0};
    view.forward = {0, 0, 1};
    view.right = {1, 0, 0};
    view.up = {0, 1, 0};
    view.viewProjection.m[2][3] = 1.0f;
    view.viewProjection.m[3][3] = 0.0f;
    view.width = 1000;
    view.height = 1000;
    using S = RenPipelineLights::ScreenSize;
    const struct {
        const char* what;
        RenBounds box;
        float threshold;
        S expected;
    } cases[] = {
        {"behind", {{-1, -1, -20}, {1, 1, -18}}, 10, S::kOutside},
        {"beside: cosine below 0.707", {{40, -1, 20}, {42, 1, 22}}, 10, S::kOutside},
        {"within 5 of the eye", {{-0.5f, -0.5f, 2}, {0.5f, 0.5f, 3}}, 10, S::kNear},
        {"threshold 0", {{-0.01f, -0.01f, 100}, {0.01f, 0.01f, 100.02f}}, 0, S::kNear},
        {"a corner's w at most 5", {{-1, -1, 4}, {1, 1, 9}}, 10, S::kNear},
        {"large", {{-1, -1, 99}, {1, 1, 101}}, 10, S::kLarge},
        {"small", {{-0.2f, -0.2f, 99.8f}, {0.2f, 0.2f, 100.2f}}, 10, S::kSmall},
        // A box of squared diagonal below 0.125 is measured against half the threshold, 5: an
        // extent of 4 pixels is too small, one of 6.7 passes where the full threshold would not.
        {"small diagonal, 4 pixels", {{-0.1f, -0.1f, 50}, {0.1f, 0.1f, 50.01f}}, 10, S::kSmall},
        {"small diagonal, 6.7 pixels", {{-0.1f, -0.1f, 30}, {0.1f, 0.1f, 30.01f}}, 10, S::kLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.threshold = c.threshold;
        EXPECT_EQ(RenPipelineLights::TestScreenSize(c.box, view), c.expected);
    }
}

class LightQueuesTest : public FramePipelineTest {};

TEST_F(LightQueuesTest, PriorityIsSinglePrecisionAndTheSortStable) {
    OpenSM2& p = MakePipeline();
    RenderScene* scene = MakeScene();
    // Equal priorities keep their queue order; a light at the camera is finite and first.
    RenLight* a = VertexPointLight({0, 0, 10}, 5, "a");
    RenLight* b = VertexPointLight({10, 0, 0}, 5, "b");
    RenLight* c = VertexPointLight({0, 0, 0}, 5, "c");  // at the eye
    RenLight* d = VertexPointLight({0, 10, 0}, 5, "d");
    for (RenLight* l : {a, b, c, d}) l->AddToScene(scene);
    EXPECT_TRUE(std::isfinite(RenPipelineLights::LightPriority({0, 0, 0}, *c)));
    EXPECT_GT(RenPipelineLights::LightPriority({0, 0, 0}, *c),
              RenPipelineLights::LightPriority({0, 0, 0}, *a));
    EXPECT_FALSE(RenPipelineLights::LightPriorityGreater({0, 0, 0}, a, b));
    EXPECT_FALSE(RenPipelineLights::LightPriorityGreater({0, 0, 0}, b, a));
    p.AddScene(scene);
    p.BuildQueues(RenPipelineLights::kNearOnlyDistances);
    p.SortQueues({0, 0, 0});
    // Queued in the scene's order a, b, c, d; a, b and d tie and keep it.
    EXPECT_EQ(std::vector<RenLight*>(p.GetQueueA().begin(), p.GetQueueA().end()),
              (std::vector<RenLight*>{c, a, b, d}));
    // In single precision 1e8 + 1 is 1e8: the two ranges give equal priorities.
    RenLight* e = VertexPointLight({0, 0, 1}, 100000000.0f, "e");
    RenLight* f = VertexPointLight({0, 0, 1}, 100000001.0f, "f");
    EXPECT_EQ(RenPipelineLights::LightPriority({0, 0, 0}, *e),
              RenPipelineLights::LightPriority({0, 0, 0}, *f));
}

TEST_F(LightQueuesTest, WhatIsQueuedAndWhatNot) {
    OpenSM2& p = MakePipeline();
    RenderScene* scene = MakeScene();
    RenLight* nearOnly = VertexPointLight({0, 0, 40}, 10, "near-only");  // nearest point 30 ahead
    nearOnly->SetEffectLight(true);
    RenLight* plain = VertexPointLight({0, 0, 40}, 10, "plain");
    RenLight* range = VertexPointLight({0, 0, 5}, 0.01f, "range");
    RenLight* multiplier = VertexPointLight({0, 0, 5}, 1, "multiplier");
    multiplier->SetMultiplier(0.01f);
    RenLight* off = VertexPointLight({0, 0, 5}, 1, "off");
    off->SetEnabled(false);
    for (RenLight* l : {nearOnly, plain, range, multiplier, off}) l->AddToScene(scene);
    p.AddScene(scene);
    const struct {
        int32_t setting;
        std::vector<RenLight*> queued;
    } cases[] = {
        {0, {}},
        {1, {plain}},
        {2, {nearOnly, plain}},
        {-4, {}},                 // clamped to 0: no queues
        {99, {nearOnly, plain}},  // clamped to 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        dynamicLights = c.setting;
        p.EmptyQueues();
        p.BuildQueues(RenPipelineLights::kNearOnlyDistances);
        EXPECT_EQ(std::vector<RenLight*>(p.GetQueueA().begin(), p.GetQueueA().end()), c.queued);
        for (RenLight* l : c.queued)
            EXPECT_EQ(l->GetQueuedBits() & RenPipelineLights::kQueueABit,
                      RenPipelineLights::kQueueABit);
    }
    p.EmptyQueues();
    EXPECT_EQ(plain->GetQueuedBits(), 0);
}

TEST_F(LightQueuesTest, TheMainLightsPassTakesTheFourBestVertexLights) {
    OpenSM2& p = MakePipeline();
    RenderScene* scene = MakeScene();
    std::vector<RenLight*> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(VertexPointLight({0, 0, 10.0f + 10.0f * i}, 5, "v" + std::to_string(i)));
    for (RenLight* l : five) l->AddToScene(scene);
    p.AddScene(scene);
    p.BuildQueues(RenPipelineLights::kNearOnlyDistances);
    p.SortQueues({0, 0, 0});
    p.SetupSceneLight(scene, true, true, true);
    EXPECT_EQ(PassLightsA, (std::vector<RenLight*>{five[0], five[1], five[2], five[3]}));
    // The fifth stays a vertex light of the scene; the four are suspended there.
    EXPECT_EQ(scene->GetVertexLights(), (std::vector<RenLight*>{five[4]}));
    EXPECT_EQ(scene->GetSuspendedLights().size(), 4u);
    // Queue A keeps them, taken ones first; queue B gives five.
    EXPECT_EQ(p.GetQueueA().size(), 5u);
    EXPECT_EQ(p.GetQueueA().front(), five[0]);
    EXPECT_EQ(PassLightsB.size(), 5u);
    // Another scene that does not list them takes none.
    RenderScene* other = MakeScene();
    p.SetupSceneLight(other, true, false, false);
    EXPECT_TRUE(PassLightsA.empty());
    EXPECT_TRUE(PassLightsB.empty());
}

// An adapter with three user clip planes: it refuses plane 3.
class ThreeClipPlanesTest : public FramePipelineTest {
protected:
    ThreeClipPlanesTest() {
        gfx::RecordingConfig config = gfx::DefaultRecordingConfig();
        config.adapters[0].caps.maxUserClipPlanes = 3;
        system = gfx::Ref<gfx::RecordingSystem>(new gfx::RecordingSystem(config));
    }
};

TEST_F(ThreeClipPlanesTest, ARefusedClipPlaneTurnsClipPlanesOff) {
    clipPlanes = 1;
    MakePipeline();
    RenLight* light = PixelPointLight({0, 0, 10}, "point");
    light->ComputeClipPlanes();
    system->Log().Clear();
    EXPECT_FALSE(OpenSM2::EnableClipPlanes(*light));
    const Strings calls = Calls();
    EXPECT_TRUE(InOrder(calls, {State(gfx::kRsClipPlaneEnable, 0x3F), "SetClipPlane 3 =*",
                                State(gfx::kRsClipPlaneEnable, 0)}))
        << testing::PrintToString(calls);
    EXPECT_EQ(clipPlanes, 0);
}

}  // namespace
