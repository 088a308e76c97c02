// The performance report's text and ratings, and the frame-rate graph's values.
#include <gtest/gtest.h>

#include "game/FrameRateGraph.h"
#include "game/PerformanceReport.h"
#include "platform/gfx/GfxStates.h"
#include "platform/gfx/RecordingGfx.h"
#include "game/objects/EntityFrameCounters.h"
#include "particles/resources/ResourceParticleConTrail.h"
#include "particles/systems/ParticleCounters.h"
#include "platform/math/Math.h"
#include "resources/ResourcePtr.h"

namespace {

// The value is in seconds: 125.437 is 2 minutes (120), 5 seconds and 43 whole hundredths, which
// gives 02:05:43. The first argument is a bit mask choosing the sections, and an empty mask gives
// an empty string, with no blank line.
TEST(PerformanceReport, GameTimeAlone) {
    PerformanceFigures figures;
    figures.gameTime = 125.437;
    EXPECT_EQ(WritePerformanceReport(0x1, figures), "02:05:43\n");
    EXPECT_EQ(WritePerformanceReport(0x0, figures), "");
}

// Each pair of neighbouring rows sits on the two sides of a limit. The upper limits are inclusive,
// so 20, 30, 45 and 60 still get the lower rating and one frame more per second moves up a step.
TEST(PerformanceReport, RatingThresholds) {
    const std::pair<unsigned, const char*> rows[] = {
        {0, "UNACCEPTABLE\n"}, {20, "UNACCEPTABLE\n"}, {21, "POOR\n"},
        {30, "POOR\n"},        {31, "OK\n"},           {45, "OK\n"},
        {46, "GOOD\n"},        {60, "GOOD\n"},         {61, "EXCELLENT\n"}};
    for (auto [fps, text] : rows) EXPECT_STREQ(PerformanceRating(fps), text) << fps;
}

// Numbers are zero-filled to four characters, with the decimal point counted: 12 becomes 0012,
// while 1.5 becomes 01.5. The two bits are joined in one mask and each adds its own line, position
// first.
TEST(PerformanceReport, PositionAndDirectionArePadded) {
    PerformanceFigures figures;
    figures.position = {1.5f, 12, 300};
    figures.direction = {0, 1, 0};
    EXPECT_EQ(WritePerformanceReport(0x2 | 0x4, figures),
              "Pos: ( 01.5 , 0012 , 0300 )\nDir: ( 0000 , 0001 , 0000 )\n");
}

TEST(PerformanceReport, FullSectionAndCounters) {
    // The entity and particle counters are shared by the whole process, so values left by an
    // earlier test would show up in the exact text compared below.
    EntityFrameCounters::Get().Clear();
    EntityFrameCounters::Get().animated[EntityFrameCounters::HUMANS] = 3;
    EntityFrameCounters::Get().processed[EntityFrameCounters::HUMANS] = 7;
    // The five values appear in the report in this order: total particles, then instances and
    // particles for Simple3D, then the same two for Generic.
    ParticleCounters::Get() = {11, 1, 2, 3, 4};
    PerformanceFigures figures;
    figures.renderer.framesPerSecond = 50;
    figures.renderer.trianglesPerSecond = 12000;
    figures.contexts = 4;
    figures.processables = 9;
    figures.gameObjects = 21;
    figures.renderer.drawCalls = 5;
    // The two slots share one report line, joined by a slash: 6/8.
    figures.renderer.shaderSwitches[0] = 6;
    figures.renderer.shaderSwitches[1] = 8;
    figures.renderer.perPixelLights = 1;
    figures.renderer.terrainVertexLights = 2;
    figures.renderer.modelVertexLights = 3;
    figures.renderer.modelObjectLights = 4;
    figures.renderer.decalDrawCalls = 10;

    // Without the performance bit the memory bit shows nothing and the counters keep growing.
    EXPECT_EQ(WritePerformanceReport(0x10, figures), "");
    EXPECT_EQ(EntityFrameCounters::Get().processed[EntityFrameCounters::HUMANS], 7);

    // 50 frames per second falls in the 46 to 60 band, hence GOOD. Each entity line reads
    // animated/processed, so the 3 and 7 set above give 3/7.
    const std::string report = WritePerformanceReport(0x8, figures);
    EXPECT_EQ(report,
              "Performance: GOOD\n"
              "FPS: 50 Tris/sec: 12000\n"
              "Contexts: 4\n"
              "Processables: 9\n"
              "WarriorBugBase: 0/0\n"
              "AIHumans: 3/7\n"
              "AIBugChariots: 0/0\n"
              "AIBugBlasters: 0/0\n"
              "AIBugCliffMites: 0/0\n"
              "ModelAnimateds: 0/0\n"
              "Game Objects: 21\n"
              "DP calls: 5\n"
              "Shader switches: 6/8\n"
              "Per-pixel lights: 1\n"
              "Terrain vertex lights: 2\n"
              "Model vertex lights: 3\n"
              "Model object lights: 4\n"
              "DecalRenderer DP calls: 10\n"
              "Total particles: 11\n"
              "Simple3D instances: 1\n"
              "Simple3D particles: 2\n"
              "Generic instances: 3\n"
              "Generic particles: 4\n");
    // Writing the performance section also clears the entity counters. A second report in the same
    // frame would show zeros, so the call is not a plain read.
    EXPECT_EQ(EntityFrameCounters::Get().processed[EntityFrameCounters::HUMANS], 0);

    // The memory figures depend on the running process, so the test looks for their labels and not
    // for an exact text.
    const std::string withMemory = WritePerformanceReport(0x8 | 0x10, figures);
    for (const char* label :
         {"Peak = ", "Mb\nCurr = ", "PageFaultCount = ", "QuotaPeakPagedPoolUsage = ",
          "QuotaNonPagedPoolUsage = ", "PagefileUsage = ", "PeakPagefileUsage = "})
        EXPECT_NE(withMemory.find(label), std::string::npos) << label;
    // These two comparisons pin where the memory block goes: after the renderer's figures and
    // before the particle totals.
    EXPECT_LT(withMemory.find("DecalRenderer"), withMemory.find("Peak = "));
    EXPECT_LT(withMemory.find("PeakPagefileUsage"), withMemory.find("Total particles"));
    // Zeroes the shared particle counters again for whichever test runs next.
    ParticleCounters::Get() = {};
}

// After the particle counts, each particle resource a living effect holds is named.
TEST(PerformanceReport, HeldParticleResourcesFollowTheParticleCounts) {
    auto* trail = new ResourceParticleConTrail;
    ASSERT_TRUE(trail->SetName("ConTrail_Resource_Pellam"));
    {
        // Holding the resource by name is what makes it count, once for this one pointer. The
        // inner scope ends the hold, so the report after it must no longer list the name even
        // though the resource itself still exists.
        ResourcePtr<ResourceParticleConTrail> held("ConTrail_Resource_Pellam");
        const std::string report = WritePerformanceReport(0x8, PerformanceFigures{});
        const size_t named = report.find("Effect ConTrail_Resource_Pellam: 1\n");
        ASSERT_NE(named, std::string::npos) << report;
        EXPECT_GT(named, report.find("Generic particles: "));
        // The resource names belong to the performance section; a report of the game time alone
        // leaves them out.
        EXPECT_EQ(WritePerformanceReport(0x1, PerformanceFigures{}).find("Effect"), std::string::npos);
    }
    EXPECT_EQ(WritePerformanceReport(0x8, PerformanceFigures{}).find("Pellam"), std::string::npos);
    delete trail;
}

TEST(FrameRateGraph, FillsFromTheRightAndScalesTheFactor) {
    FrameRateGraph graph;
    // Taken by reference, so the checks below see each added frame. The x values are fixed at
    // 1024/600, about 1.707 apart, which puts the last point near 1022.3; new frames change only
    // the y values.
    const auto& line = graph.GetFrameRateLine();
    EXPECT_EQ(line[0].x, 0.0f);
    EXPECT_NEAR(line[599].x, 599 * (1024.0f / 600.0f), 0.01f);
    // The factor is drawn on the frame-rate scale, multiplied by 60, so 1.0 becomes 60. The 0.5 of
    // the next frame would have become 30, but that frame has the flag off and adds nothing.
    graph.AddFrame(60.0f, true, 1.0f);
    graph.AddFrame(30.0f, false, 0.5f);
    EXPECT_EQ(line[599].y, 30.0f);
    EXPECT_EQ(line[598].y, 60.0f);  // on the top reference line
    EXPECT_EQ(line[0].y, 0.0f);
    EXPECT_EQ(graph.GetFrameRates()[599], 30.0f);
    // The adaptive history took one value: the second frame had adaptive performance off.
    EXPECT_EQ(graph.GetAdaptiveLine()[599].y, 60.0f);
    EXPECT_EQ(graph.GetAdaptiveLine()[598].y, 0.0f);
    // 600 frames replace the whole history: the oldest, 0, ends up at the left and 599 at the
    // right. Values above the top reference line are stored as they are, not cut to 60.
    for (int i = 0; i < 600; ++i) graph.AddFrame(static_cast<float>(i), false, 0);
    EXPECT_EQ(line[0].y, 0.0f);
    EXPECT_EQ(line[599].y, 599.0f);
    EXPECT_EQ(graph.GetAdaptiveLine()[599].y, 60.0f);  // frozen while off

    const auto& reference = FrameRateGraph::GetReferenceLines();
    EXPECT_EQ(reference[12].y, 60.0f);
    EXPECT_EQ(reference[13].x, 1024.0f);
    // A value of 60 lands at the top of the projected graph's reference area.
    const Matrix44 viewProjection =
        FrameRateGraph::GetViewTransform() * FrameRateGraph::GetProjection();
    const Vec3 top = Vec3TransformCoord({1024, 60, 0}, viewProjection);
    const Vec3 base = Vec3TransformCoord({0, 0, 0}, viewProjection);
    // The view is centred on x = 512 with a half width of 563.2, so the right end lands at about
    // 0.909. The zero line lands at -0.9, which leaves a margin inside the -1 to 1 clip range on
    // both axes.
    EXPECT_NEAR(top.x, 1024.0f / 563.2f - 512.0f / 563.2f, 1e-4f);
    EXPECT_NEAR(base.y, -115.2f / 128.0f, 1e-4f);
}

// The graph's draw on the recording device: white frame lines, the yellow rate line, the red
// factor line only while adaptive performance is on, and the device left solid and unlit.
TEST(FrameRateGraph, DrawsItsLinesAndRestoresTheDevice) {
    gfx::Ref<gfx::RecordingSystem> system{new gfx::RecordingSystem()};
    gfx::PresentParameters p;
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    p.backBufferFormat = gfx::kFmtA8R8G8B8;
    p.swapEffect = gfx::kSwapDiscard;
    p.deviceWindow = reinterpret_cast<gfx::WindowHandle>(0x100);
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = gfx::kFmtD24S8;
    gfx::Ref<gfx::Device> device;
    ASSERT_EQ(system->CreateDevice(0, gfx::kDevTypeHal, p.deviceWindow, gfx::kCreateHardwareVertexProcessing, p, device),
              gfx::kOk);
    system->Log().SetOn(true);

    FrameRateGraph graph;
    graph.AddFrame(60.0f, true, 1.0f);
    struct Case {
        bool adaptive;
        std::vector<std::string> draws;
    };
    const Case cases[] = {
        {false, {"DrawPrimitiveUP 2 7", "DrawPrimitiveUP 3 599"}},
        {true, {"DrawPrimitiveUP 2 7", "DrawPrimitiveUP 3 599", "DrawPrimitiveUP 3 599"}},
    };
    for (const Case& c : cases) {
        // Each case must see the calls of its own draw only; without this the second would also
        // list those of the first.
        system->Log().Clear();
        graph.Draw(*device, c.adaptive);
        std::vector<std::string> draws;
        // Keeps the call name and its first two numbers. The name is 15 characters long, so the
        // search from 16 finds the space after the first number, and the next search finds the one
        // after the second. The 599 is one less than the 600 samples, one segment between each two
        // neighbours.
        for (const std::string& entry : system->Log().Only({"DrawPrimitiveUP"}))
            draws.push_back(entry.substr(0, entry.find(' ', entry.find(' ', 16) + 1)));
        EXPECT_EQ(draws, c.draws) << c.adaptive;
        uint32_t value = 0;
        device->GetRenderState(gfx::kRsFillMode, value);
        EXPECT_EQ(value, uint32_t(gfx::kFillSolid));
        device->GetRenderState(gfx::kRsLighting, value);
        EXPECT_EQ(value, 0u);
        device->GetRenderState(gfx::kRsAmbient, value);
        EXPECT_EQ(value, 0u);
        gfx::Material last;
        device->GetMaterial(last);
        // The material of the last line drawn stays on the device: red when the factor line
        // follows, otherwise the yellow of the rate line.
        EXPECT_EQ(last.diffuse, (c.adaptive ? gfx::ColorValue{1, 0, 0, 0} : gfx::ColorValue{1, 1, 0, 0}));
        Matrix44 view;
        device->GetTransform(gfx::kTransformView, view);
        EXPECT_EQ(view.m[3][1], FrameRateGraph::GetViewTransform().m[3][1]);
    }
}

}  // namespace
