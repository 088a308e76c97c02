// The full-screen effects on the GL backend (EGL) at 1024 x 768: the glow (list 1, after a glow
// pass), soft shadows (list 0), and the blur, hit and zoom (list 3), each through the
// post-process manager as a frame runs it. The floor is one full-screen copy pass through the same
// manager, timed in the same iterations: each iteration draws the effect's frame and a copy frame,
// each finished on the device, and the counters give both times and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bench/EglBenchDevice.h"
#include "platform/gfx/GlGfx.h"
#include "platform/os/Backends.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/post/PostProcessDistortion.h"
#include "render/post/PostProcessFilters.h"
#include "render/post/PostProcessGlow.h"
#include "render/post/PostProcessManager.h"
#include "render/post/PostProcessShadows.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenRTManager.h"

namespace {

// Holds what one run needs besides the singletons. Make must return true before Frame or CopyFrame
// is called, since both use the device and `control` unchecked. The destructor also cleans up
// after a Make that stopped halfway.
struct Bench {
    std::string error;
    gfx::GlDeviceControl* control = nullptr;
    std::unique_ptr<PostProcessEffectCopy> copy;
    std::unique_ptr<RenLight> sun;

    bool Make() {
        // The answers are constants, so each benchmark in the file is timed under the same
        // settings.
        RenderSettingsHooks settings;
        settings.forcedFSAA = [] { return 1; };
        settings.glowTrail = [] { return 1; };
        settings.distort = [] { return 1; };
        settings.shadows = [] { return 2; };
        UseEglBackend(settings);
        RenderDevice::SetTargetManagerHooks([] { RenRTManager::Instance()->CreateTargets(); },
                                            [] {
                                                // Existing() is tested for null, so a release with
                                                // no target manager alive does nothing.
                                                if (RenRTManager* m = RenRTManager::Existing()) m->ReleaseAll();
                                            });
        CreateFixedRenderObjects();
        RenderDevice& device = RenderDevice::Instance();
        // The comma expression stores the reason and yields false, so Run can report which step
        // failed.
        if (!device.CreateD3D()) return (error = "no graphics system"), false;
        const int mode = device.FindDisplayMode(0, 1024, 768, 0, 0);
        // A negative index selects no mode and is not treated as an error.
        if (mode >= 0) device.SelectMode(0, mode);
        device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        if (!device.GetDevice()) return (error = "no device"), false;
        control = gfx::GlControlOf(device.GetDevice());
        if (!control) return (error = "not an OpenGL device"), false;
        sun = std::make_unique<RenLight>(RenLight::kDirectional, Vec3{0, 0, 1}, Vec3{}, 0.0f, 0.0f,
                                         Vec4{0.3f, 0.3f, 0.3f, 1}, Vec4{0.8f, 0.8f, 0.8f, 1}, Vec4{1, 1, 1, 1}, false);
        // The atmosphere is handed a raw pointer while Bench keeps ownership, so the destructor
        // destroys the atmosphere before the light.
        RenAtmosphere::Instance().m_MainLight = sun.get();
        copy = std::make_unique<PostProcessEffectCopy>();
        return PostProcessManager::Instance().GetSourceTargetA() != nullptr ||
               ((error = "no source target"), false);
    }
    // One frame: the scene cleared, then `body`, finished on the device; its seconds.
    double Frame(const std::function<void()>& body) {
        gfx::Device& d = *RenderDevice::Instance().GetDevice();
        const auto start = std::chrono::steady_clock::now();
        d.BeginScene();
        d.Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil, 0xFF406080u, 1.0f, 0);
        body();
        d.EndScene();
        // The wait belongs to the timed span: GL may queue commands, and without it the clock
        // could stop before the drawing is done.
        control->Finish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double CopyFrame() {
        return Frame([this] {
            PostProcessManager& manager = PostProcessManager::Instance();
            manager.AddEffect(copy.get(), PostProcessManager::kFinal);
            manager.Apply(PostProcessManager::kFinal);
            // Blur, hit and zoom use this same list. A copy left in it would run again in the next
            // effect frame and be counted there.
            manager.GetList(PostProcessManager::kFinal).clear();
        });
    }
    ~Bench() {
        // Order matters: the copy effect goes while the manager and device still exist, and the
        // hooks are dropped only after the device and the target manager are gone.
        copy.reset();
        RenAtmosphere::DestroyInstance();
        sun.reset();
        PostProcessManager::DestroyInstance();
        RenderDevice::DestroyInstance();
        RenRTManager::DestroyInstance();
        RenderDevice::SetTargetManagerHooks(nullptr, nullptr);
        DestroyFixedRenderObjects();
        SetRenderSettingsHooks({});
        plat::SetProgramBackends(plat::BackendChoice{});
    }
};

// Times the effect's frame beside the copy floor.
void Run(benchmark::State& state, const std::function<std::unique_ptr<PostProcessEffect>()>& make, int list,
         const std::function<void(PostProcessEffect&)>& before = nullptr) {
    Bench bench;
    if (!bench.Make()) {
        state.SkipWithError(("no GL device on EGL: " + bench.error).c_str());
        return;
    }
    // The effect comes from a factory so that it is constructed only once Make has set up the
    // device and manager.
    std::unique_ptr<PostProcessEffect> effect = make();
    auto effectFrame = [&] {
        return bench.Frame([&] {
            PostProcessManager& manager = PostProcessManager::Instance();
            // This runs inside the timed body, so the glow pass counts towards effect_ms.
            if (before) before(*effect);
            manager.AddEffect(effect.get(), list);
            manager.Apply(list);
            manager.GetList(list).clear();
        });
    };
    // One untimed frame of each kind keeps first-use costs out of the sums.
    effectFrame();
    bench.CopyFrame();
    double effectSeconds = 0, copySeconds = 0;
    // The benchmark's own time per iteration covers both frames: 2 ms of effect and 0.5 ms of copy
    // show as about 2.5 ms, so read the counters instead.
    for (auto _ : state) {
        effectSeconds += effectFrame();
        copySeconds += bench.CopyFrame();
    }
    const double n = double(state.iterations());
    state.counters["effect_ms"] = 1000.0 * effectSeconds / n;
    state.counters["copy_ms"] = 1000.0 * copySeconds / n;
    // Both times include the same scene clear and finish, which pulls the ratio towards 1: passes
    // of 3 ms and 1 ms with 1 ms shared give 4 / 2 = 2, not 3.
    state.counters["ratio"] = copySeconds > 0 ? effectSeconds / copySeconds : 0.0;
    // The effect is released here, before `bench` leaves scope and takes the manager and device
    // down.
    effect.reset();
}

void Glow(benchmark::State& state) {
    Run(
        state, [] { return std::make_unique<PostProcessEffectAlphaGlow>(); }, PostProcessManager::kGlow,
        [](PostProcessEffect& effect) {
            // The glow pass: the target cleared to a glow, processed, closed.
            PostProcessManager& manager = PostProcessManager::Instance();
            manager.BeginGlow();
            RenderDevice::Instance().GetDevice()->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearStencil,
                                                        0x80FFC040u, 1.0f, 0);
            // The cast holds because the factory above makes exactly this type.
            static_cast<PostProcessEffectAlphaGlow&>(effect).ProcessGlowTarget();
            manager.EndGlow();
        });
}

void SoftShadows(benchmark::State& state) {
    // With no `before` given, the empty default is skipped and the effect works on a scene that
    // was only cleared.
    Run(state, [] { return std::make_unique<PostProcessEffectSoftShadows>(); }, PostProcessManager::kShadows);
}

void Blur(benchmark::State& state) {
    Run(state,
        [] {
            // The amount and colour are set in the factory, once and outside the timed frames.
            auto blur = std::make_unique<PostProcessEffectBlur>();
            blur->SetAmount(0.5f);
            blur->colour = Vec4{0.25f, 0, 0, 0.25f};
            return blur;
        },
        PostProcessManager::kFinal);
}

void Hit(benchmark::State& state) {
    Run(state,
        [] {
            auto hit = std::make_unique<PostProcessEffectHit>(0.004f, 1.0f, 0.0f, 0.0f, 1.0f);
            hit->SetBlurAmount(0.5f);
            hit->SetTextureIndex(3);
            return hit;
        },
        PostProcessManager::kFinal);
}

void Zoom(benchmark::State& state) {
    Run(state, [] { return std::make_unique<PostProcessEffectZoom>(); }, PostProcessManager::kFinal);
}

}  // namespace

// The library may call a benchmark function several times while it settles the iteration count.
// Each call builds and destroys a whole Bench, so nothing may leak from one to the next.
BENCHMARK(Glow)->Unit(benchmark::kMillisecond);
BENCHMARK(SoftShadows)->Unit(benchmark::kMillisecond);
BENCHMARK(Blur)->Unit(benchmark::kMillisecond);
BENCHMARK(Hit)->Unit(benchmark::kMillisecond);
BENCHMARK(Zoom)->Unit(benchmark::kMillisecond);
