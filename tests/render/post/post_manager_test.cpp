// The post-process manager's lists, its redirected passes and its loss, the filters' constants and
// a view's colour fade, on the recording device (whose surfaces hold real pixels: clears and
// copies are done).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "render/post/PostProcessFilters.h"
#include "render/post/PostProcessManager.h"
#include "render/post/ViewScreenEffect.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"
#include "render/textures/TargetRequests.h"
#include "tests/render/DeviceFixture.h"

namespace {

using Strings = std::vector<std::string>;

// An effect that writes its name into the log and, when asked, clears the back buffer to a colour
// after reading the centre of its source.
class LogEffect : public PostProcessEffect {
public:
    LogEffect(DeviceFixture& fixture, std::string name, uint32_t clearTo = 0, bool readsSource = true)
        : m_Fixture(fixture), m_Name(std::move(name)), m_ClearTo(clearTo), m_ReadsSource(readsSource) {}
    void Apply(RenTargetHandle* source) override;
    bool ReadsSource() const override { return m_ReadsSource; }
    std::vector<uint32_t> seen;
    std::vector<bool> mirrored;  // what the manager answered about the source, run by run

private:
    DeviceFixture& m_Fixture;
    std::string m_Name;
    uint32_t m_ClearTo;
    bool m_ReadsSource;
};

// The pixel of a surface (its colour without alpha).
uint32_t Pixel(gfx::Surface* surface, uint32_t x, uint32_t y) {
    gfx::Device* device = RenderDevice::Instance().GetDevice();
    const gfx::SurfaceDesc desc = surface->GetDesc();
    gfx::Ref<gfx::Surface> copy;
    if (gfx::Failed(device->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, gfx::kPoolSystemMem, copy)) ||
        gfx::Failed(device->GetRenderTargetData(surface, copy.Get())))
        return 0xDEADBEEF;
    gfx::LockedRect locked;
    if (gfx::Failed(copy->LockRect(locked, nullptr, gfx::kLockReadOnly))) return 0xDEADBEEF;
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch) + x * 4, 4);
    copy->UnlockRect();
    return value & 0xFFFFFF;
}

gfx::Surface* TargetSurface(RenTargetHandle* handle) {
    auto* single = dynamic_cast<RenTargetHandleSingle*>(handle);
    return single && single->GetTarget() ? single->GetTarget()->GetSurface() : nullptr;
}

void LogEffect::Apply(RenTargetHandle* source) {
    m_Fixture.Log("effect " + m_Name);
    mirrored.push_back(PostProcessManager::Instance().SourceMirrorsBackBuffer(source));
    if (gfx::Surface* surface = TargetSurface(source)) seen.push_back(Pixel(surface, 10, 10));
    if (m_ClearTo) RenderDevice::Instance().GetDevice()->Clear(0, nullptr, gfx::kClearTarget, m_ClearTo, 1.0f, 0);
}

class PostManagerTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                if (RenRTManager* m = RenRTManager::Existing()) m->ReleaseAll();
                                            });
        CreateFixedRenderObjects();
        Start();
    }
    void TearDown() override {
        PostProcessManager::DestroyInstance();
        RenderDevice::DestroyInstance();
        RenRTManager::DestroyInstance();
        RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
        DeviceFixture::TearDown();
        DestroyFixedRenderObjects();
    }
    gfx::Surface* BackBuffer() {
        RenderDevice::Instance().GetDevice()->GetBackBuffer(0, m_BackBuffer);
        return m_BackBuffer.Get();
    }
    void ClearBackBuffer(uint32_t colour) {
        RenderDevice::Instance().RestoreBackBuffer();
        RenderDevice::Instance().GetDevice()->Clear(0, nullptr, gfx::kClearTarget, colour, 1.0f, 0);
    }
    gfx::Ref<gfx::Surface> m_BackBuffer;
};

TEST_F(PostManagerTest, AnEmptyListMakesNoDeviceCallAndAnEffectTwiceRunsTwiceOnFreshCopies) {
    PostProcessManager& manager = PostProcessManager::Instance();
    ASSERT_NE(manager.GetSourceTargetA(), nullptr);
    system->Log().Clear();
    for (int list = 0; list < PostProcessManager::kListCount; ++list) manager.Apply(list);
    manager.Apply(7);
    EXPECT_TRUE(Entries().empty());

    ClearBackBuffer(0xFF102030);
    LogEffect red(*this, "red", 0xFFFF0000);
    manager.AddEffect(&red, PostProcessManager::kFinal);
    manager.AddEffect(&red, PostProcessManager::kFinal);
    manager.AddEffect(nullptr, PostProcessManager::kFinal);
    manager.AddEffect(&red, 4);
    EXPECT_EQ(manager.GetList(PostProcessManager::kFinal).size(), 2u);
    system->Log().Clear();
    manager.Apply(PostProcessManager::kFinal);
    EXPECT_EQ(system->Log().Only({"StretchRect", "effect"}), (Strings{"StretchRect", "effect red", "StretchRect", "effect red"}));
    // The second copy holds what the first run left.
    EXPECT_EQ(red.seen, (std::vector<uint32_t>{0x102030, 0xFF0000}));
}

// An effect that reads no source (the glow reads its own target) gets no copy of the back buffer,
// in a list of the manager's and in one of the caller's, and is never told that the source target
// mirrors the back buffer: the target holds what the last copy left.
TEST_F(PostManagerTest, AnEffectThatReadsNoSourceGetsNoCopy) {
    PostProcessManager& manager = PostProcessManager::Instance();
    ClearBackBuffer(0xFF102030);
    LogEffect reader(*this, "reader", 0xFF405060), other(*this, "other", 0, false);
    for (bool ownList : {true, false}) {
        SCOPED_TRACE(ownList);
        reader.mirrored.clear();
        other.mirrored.clear();
        PostProcessEffectList list{&other, &reader, &other};
        system->Log().Clear();
        if (ownList) {
            manager.GetList(PostProcessManager::kGlow) = list;
            manager.Apply(PostProcessManager::kGlow);
            manager.GetList(PostProcessManager::kGlow).clear();
        } else {
            manager.ApplyList(list);
        }
        EXPECT_EQ(system->Log().Only({"StretchRect", "effect"}),
                  (Strings{"effect other", "StretchRect", "effect reader", "effect other"}));
        EXPECT_EQ(reader.mirrored, (std::vector<bool>{true}));
        EXPECT_EQ(other.mirrored, (std::vector<bool>{false, false}));
    }
    // The effect that reads none sees the last copy, made for the reader before it drew, not the
    // back buffer the reader left.
    ASSERT_EQ(other.seen.size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(other.seen.begin() + 1, other.seen.end()),
              (std::vector<uint32_t>{0x102030, 0x102030, 0x405060}));
}

TEST_F(PostManagerTest, AnotherListRunsWithThePostProcessingStatesAndNoPrograms) {
    PostProcessManager& manager = PostProcessManager::Instance();
    LogEffect a(*this, "a"), b(*this, "b");
    PostProcessEffectList list{&a, &b};
    system->Log().Clear();
    manager.ApplyList(list);
    const Strings calls = system->Log().Only({"SetVertexShader", "SetPixelShader", "StateBlock::Apply", "effect"});
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(Strings(calls.end() - 2, calls.end()), (Strings{"effect a", "effect b"}));
    EXPECT_EQ(Rec().Mirror().vertexShader.Get(), nullptr);
    EXPECT_EQ(Rec().Mirror().pixelShader.Get(), nullptr);
}

class RedirectTest : public PostManagerTest, public ::testing::WithParamInterface<int> {};

// Under anti-aliasing each pass draws into the back buffer and copies the result out; without it
// the pass draws into its target. Either way the scene in the back buffer is as before the Begin
// and the target holds the pass.
TEST_P(RedirectTest, APassLeavesTheBackBufferAsItWasAndItsTargetHoldsThePass) {
    forcedFSAA = GetParam();
    PostProcessManager& manager = PostProcessManager::Instance();
    // The distortion effect's persistent target stands in for its own here.
    RenTargetHandle* distortion = RenRTManager::Instance()->AcquireTarget(kTargetFull, kTargetBackBufferFormat);
    ASSERT_NE(distortion, nullptr);
    manager.SetDistortionTarget(distortion);
    struct Pass {
        const char* name;
        void (PostProcessManager::*begin)();
        void (PostProcessManager::*end)();
        RenTargetHandle* (*target)(PostProcessManager&);
    };
    const Pass passes[] = {
        {"glow", &PostProcessManager::BeginGlow, &PostProcessManager::EndGlow,
         [](PostProcessManager& m) { return m.GetGlowTarget(); }},
        {"distortion", &PostProcessManager::BeginDistortion, &PostProcessManager::EndDistortion,
         [](PostProcessManager& m) { return m.GetDistortionTarget(); }},
        {"atlas", &PostProcessManager::BeginShadowAtlas, &PostProcessManager::EndShadowAtlas,
         [](PostProcessManager& m) { return m.GetShadowAtlas(); }},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        ClearBackBuffer(0xFF203040);
        (manager.*pass.begin)();
        RenTargetHandle* target = pass.target(manager);
        ASSERT_NE(target, nullptr);
        RenderDevice::Instance().GetDevice()->Clear(0, nullptr, gfx::kClearTarget, 0xFF00FF00, 1.0f, 0);
        (manager.*pass.end)();
        EXPECT_EQ(RenTexRenderTarget::GetCurrent(), nullptr);
        EXPECT_EQ(Pixel(BackBuffer(), 5, 5), 0x203040u);
        EXPECT_EQ(Pixel(TargetSurface(target), 5, 5), 0x00FF00u);
    }
    manager.ReleaseGlowTarget();
    manager.ReleaseShadowAtlas();
    manager.SetDistortionTarget(nullptr);
    distortion->Release();
}

TEST_P(RedirectTest, EndGlowMakesATextureTargetCurrentAgain) {
    forcedFSAA = GetParam();
    PostProcessManager& manager = PostProcessManager::Instance();
    RenTargetHandle* scene = RenRTManager::Instance()->AcquireTemp(kTargetFull, kTargetBackBufferFormat);
    ASSERT_NE(scene, nullptr);
    scene->SetAsRenderTarget();
    RenTexRenderTarget* current = RenTexRenderTarget::GetCurrent();
    ASSERT_NE(current, nullptr);
    manager.BeginGlow();
    manager.EndGlow();
    EXPECT_EQ(RenTexRenderTarget::GetCurrent(), current);
    EXPECT_EQ(manager.GetGlowPreviousTarget(), current);
    manager.ReleaseGlowTarget();
    RenderDevice::Instance().RestoreBackBuffer();
    scene->Release();
}

INSTANTIATE_TEST_SUITE_P(AntiAliasingOffAndOn, RedirectTest, ::testing::Values(1, 2));

TEST_F(PostManagerTest, ALossEmptiesEveryListAndForgetsTheTargetsOfPassesUnderWay) {
    PostProcessManager& manager = PostProcessManager::Instance();
    LogEffect a(*this, "a");
    for (int list = 0; list < PostProcessManager::kListCount; ++list) manager.AddEffect(&a, list);
    manager.BeginGlow();
    manager.BeginShadowAtlas();
    ASSERT_NE(manager.GetGlowTarget(), nullptr);
    RenderDevice& device = RenderDevice::Instance();
    ASSERT_TRUE(device.ReleaseForReset());
    for (int list = 0; list < PostProcessManager::kListCount; ++list) EXPECT_TRUE(manager.GetList(list).empty());
    EXPECT_EQ(manager.GetGlowTarget(), nullptr);
    EXPECT_EQ(manager.GetShadowAtlas(), nullptr);
    EXPECT_EQ(manager.GetSourceTargetA(), nullptr);
    // The End of the pass that was under way does nothing; the lists stay empty after the reset.
    manager.EndGlow();
    ASSERT_TRUE(device.RestoreAfterReset());
    EXPECT_NE(manager.GetSourceTargetA(), nullptr);
    EXPECT_NE(manager.GetIndexBuffer(), nullptr);
    for (int list = 0; list < PostProcessManager::kListCount; ++list) EXPECT_TRUE(manager.GetList(list).empty());
}

TEST_F(PostManagerTest, APassWithoutATargetDrawsWhereItWasAndEndsQuietly) {
    RenRTManager::Instance()->ReleaseAll();  // no pool: every acquire answers null
    PostProcessManager& manager = PostProcessManager::Instance();
    EXPECT_EQ(manager.GetSourceTargetA(), nullptr);
    LogEffect a(*this, "a");
    manager.AddEffect(&a, PostProcessManager::kShadows);
    manager.Apply(PostProcessManager::kShadows);  // the effect gets no source
    system->Log().Clear();
    manager.BeginGlow();
    manager.EndGlow();
    manager.BeginDistortion();
    manager.EndDistortion();
    EXPECT_EQ(manager.GetGlowTarget(), nullptr);
    EXPECT_TRUE(system->Log().Only({"SetRenderTarget", "StretchRect"}).empty());
}

// ---- Blur and the view's fade -----------------------------------------------------------------

TEST_F(PostManagerTest, BlurAmountsAndConstants) {
    PostProcessEffectBlur blur;
    struct Case {
        float amount, centre, side;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 1.0f / 3}, Case{0.5f, 0.5f, 0.16666667f}}) {
        blur.SetAmount(c.amount);
        EXPECT_FLOAT_EQ(blur.centreWeights.x, c.centre);
        EXPECT_FLOAT_EQ(blur.centreWeights.w, c.centre);
        EXPECT_FLOAT_EQ(blur.sideWeights.y, c.side);
    }
    // The low-health warning: amount 0.5 - 0.33 t, red alpha 0.25 - 0.25 t.
    for (float t : {0.0f, 1.0f}) {
        blur.SetAmount(0.5f - 0.33f * t);
        blur.colour = Vec4{0.25f, 0, 0, 0.25f - 0.25f * t};
        EXPECT_NEAR(blur.centreWeights.x, t == 0 ? 0.5f : 0.83f, 1e-6);
        EXPECT_NEAR(blur.sideWeights.x, t == 0 ? 0.5f / 3 : 0.17f / 3, 1e-6);
    }
    blur.colour = Vec4{0.25f, 0, 0, 0.5f};
    blur.SetAmount(0.5f);
    system->Log().Clear();
    PostProcessManager::Instance().AddEffect(&blur, PostProcessManager::kFinal);
    Rec().BeginScene();
    PostProcessManager::Instance().Apply(PostProcessManager::kFinal);
    Rec().EndScene();
    const auto& mirror = Rec().Mirror();
    EXPECT_EQ(mirror.pixelConstants[0][0], 0.25f);
    EXPECT_EQ(mirror.pixelConstants[1][2], 0.5f);  // the colour's alpha in all four
    EXPECT_EQ(mirror.pixelConstants[2][0], 0.5f);
    EXPECT_FLOAT_EQ(mirror.pixelConstants[3][0], 0.5f / 3);
    EXPECT_EQ(system->Log().Only({"DrawIndexedPrimitive"}), (Strings{"DrawIndexedPrimitive 5 0 0 3 0 1"}));
}

TEST_F(PostManagerTest, ZoomWithoutDistortionBindsNothingOnStagesTwoAndThree) {
    int32_t distort = 0;
    RenderSettingsHooks settings = GetRenderSettingsHooks();
    settings.distort = [&distort] { return distort; };
    SetRenderSettingsHooks(settings);
    PostProcessEffectZoom zoom;
    PostProcessManager& manager = PostProcessManager::Instance();
    manager.AddEffect(&zoom, PostProcessManager::kFinal);
    system->Log().Clear();
    manager.Apply(PostProcessManager::kFinal);
    for (const std::string& call : system->Log().Only({"SetTexture", "SetTextureStageState"}))
        EXPECT_TRUE((call.rfind("SetTexture 2 ", 0) != 0 && call.rfind("SetTexture 3 ", 0) != 0) ||
                    call.find("null") != std::string::npos)
            << call;
    EXPECT_TRUE(system->Log().Only({"SetTextureStageState"}).empty());
    distort = 1;
    system->Log().Clear();
    manager.Apply(PostProcessManager::kFinal);
    // The lens's bump matrix is set and back to 0 after the draw.
    EXPECT_EQ(system->Log().Only({"SetTextureStageState"}).size(), 8u);
    EXPECT_EQ(Rec().Mirror().stageStates[3][gfx::kTssBumpEnvMat00], 0u);
}

class FadeTest : public PostManagerTest {
protected:
    class TestView : public View {
    public:
        void UpdateCamera() override {}
    };
    PostProcessEffectList& Final() { return PostProcessManager::Instance().GetList(PostProcessManager::kFinal); }
};

TEST_F(FadeTest, SpeedGivesTheDurationAndHoldZeroEndsOnTheFirstFrameAfter) {
    for (auto [speed, duration] : {std::pair{1.0f, 4.25f}, std::pair{4.25f, 1.0f}}) {
        ViewScreenEffect fade;
        fade.Init(0xFF000000, 0xFFFFFFFF, speed, true, 0.5f, false, 0.0f);
        EXPECT_FLOAT_EQ(fade.GetDuration(), duration);
        fade.Step(duration / 2);
        ASSERT_NE(fade.GetBlur(), nullptr);
        EXPECT_NEAR(fade.GetBlur()->colour.x, 0.5f, 1e-5);
        EXPECT_NEAR(fade.GetBlur()->centreWeights.x, 0.5f, 1e-5);  // blur amount 1 - t
        fade.Step(duration / 2);  // exactly at the end: held
        EXPECT_TRUE(fade.IsActive());
        fade.Step(0.001f);
        EXPECT_FALSE(fade.IsActive());
        EXPECT_TRUE(fade.IsFinished());
        EXPECT_TRUE(Final().empty());
    }
}

TEST_F(FadeTest, PlayBackGoesThereAndBackWithItsBlurInTheFinalListAllAlong) {
    ViewScreenEffect fade;
    fade.Init(0xFFFF0000, 0xFF0000FF, 4.25f, true, 0.0f, true, 0.5f);
    std::vector<float> reds;
    for (int frame = 0; frame < 40; ++frame) {
        fade.Step(0.1f);
        if (!fade.IsActive()) break;
        ASSERT_EQ(Final().size(), 1u) << frame;
        reds.push_back(fade.GetBlur()->colour.x);
    }
    EXPECT_TRUE(fade.IsFinished());
    EXPECT_TRUE(Final().empty());
    // Red falls to blue, holds, rises back to red, holds, ends: 1 + 0.5 + 1 + 0.5 seconds.
    ASSERT_GE(reds.size(), 25u);
    EXPECT_NEAR(reds[4], 0.5f, 1e-4);  // 0.5 s into the first fade
    const auto lowest = std::min_element(reds.begin(), reds.end());
    EXPECT_LT(*lowest, 0.15f);  // the last step before the end is a tenth short of it
    EXPECT_TRUE(std::is_sorted(lowest, reds.end()));  // on the way back it only rises
    EXPECT_GT(reds.back(), 0.85f);
}

TEST_F(FadeTest, ARunningFadeThatGoesTakesItsBlurAndLeavesItsView) {
    TestView view;
    auto* fade = new ViewScreenEffect;
    fade->Init(0xFF000000, 0xFFFFFFFF, 1.0f, true, 0.5f, false, 1.0f);
    view.SetScreenEffect(fade);
    EXPECT_EQ(view.GetScreenEffect(), fade);
    fade->Step(0.5f);
    EXPECT_EQ(Final().size(), 1u);
    delete fade;
    EXPECT_TRUE(Final().empty());
    EXPECT_EQ(view.GetScreenEffect(), nullptr);
    // A view deletes the effect it is given up for.
    auto* first = new ViewScreenEffect;
    first->Init(0xFF000000, 0xFFFFFFFF, 1.0f, true, 0.5f, false, 1.0f);
    view.SetScreenEffect(first);
    first->Step(0.1f);
    view.SetScreenEffect(first);  // its own already: nothing
    EXPECT_EQ(Final().size(), 1u);
    view.SetScreenEffect(nullptr);
    EXPECT_TRUE(Final().empty());
}

TEST_F(FadeTest, ADeletedSubjectLeavesTheViewWithoutOne) {
    TestView view;
    int local = 0;
    view.SetSubject(reinterpret_cast<Abstract*>(&local));  // never a live object
    EXPECT_EQ(view.GetSubject(), nullptr);
}

}  // namespace
