// Shader implementations: RenShader::BindImp and RenShaderImp::DrawItem over 10,000 items of 100
// shaders (50 bump-specular, 50 overlay, SM2 implementations, the installation's programs) under
// one directional and one point light, on the recording device with its log off.
//
// BM_ShaderImps draws the items sorted by class and shader (the order the scene's lists give),
// light by light. The peers, timed in the same iterations, issue the same device calls directly:
// one pass with the log on records every constant write, render and sampler state and draw the
// implementations make, and the peers replay that list. The bare peer writes every constant from
// one scratch array. The work peer also builds what a matrix write must send: shaders receive
// matrices transposed, so before each write of whole matrices (the view-projection at a bind,
// the instance's bone matrix at each item) it transposes the matrix the implementation reads into
// a buffer and writes that.
// "imp_ns", "direct_ns" and "work_ns" are the costs per item and light; "ratio" the first over
// the work peer's (goal: at most 2: the implementation adds little beyond the work it must do);
// "ratio_to_bare" over the bare peer's (the old figure, kept); "calls_per_item" the device calls
// replayed per item and light.
//
// BM_ProgramSetChoice times Begin alone (set choice, state block, programs, per-light constants)
// over the light types, against the set choice by itself (ChooseSet): "begin_ns", "choice_ns".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderImps.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/states/FixedRenderObjects.h"

namespace {

gfx::Device* Device() { return RenderDevice::Instance().GetDevice(); }

class BenchInstance final : public RenSceneInstance {
public:
    BenchInstance() {
        for (int i = 0; i < 4; ++i) matrix.m[i][i] = 1.0f;
    }
    const RenBounds& GetWorldBounds() const override { return bounds; }
    void SetDetailLevel(int32_t, bool) override {}
    void LeaveScene() override {}
    RenBounds bounds;
    Matrix44 matrix;
};

class BenchModels final : public RenItemModels {
public:
    eRenModelType GetModelType(const RenModelComponent&) const override { return RENMODELTYPE_GENERIC; }
    void GetVisibleInstances(const RenModelComponent&, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        out.clear();
    }
    void DrawPrimitives(RenModelComponent&) const override { Device()->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1); }
    const Matrix44* GetObjectMatrices(const RenModelComponent&, RenSceneInstance& instance,
                                      uint32_t& count) const override {
        count = 1;
        return &static_cast<BenchInstance&>(instance).matrix;
    }
};

// One device call of the recorded list.
struct Call {
    enum Kind { kVertexConstants, kPixelConstants, kRenderState, kSamplerState, kDraw } kind;
    uint32_t a = 0, b = 0, c = 0;
};

std::vector<Call> Parse(const std::vector<std::string>& entries) {
    std::vector<Call> calls;
    for (const std::string& e : entries) {
        std::istringstream in(e);
        std::string name;
        in >> name;
        Call call{};
        if (name == "SetVertexShaderConstantF") call.kind = Call::kVertexConstants;
        else if (name == "SetPixelShaderConstantF") call.kind = Call::kPixelConstants;
        else if (name == "SetRenderState") call.kind = Call::kRenderState;
        else if (name == "SetSamplerState") call.kind = Call::kSamplerState;
        else if (name == "DrawIndexedPrimitive") call.kind = Call::kDraw;
        else continue;
        in >> call.a >> call.b >> call.c;
        calls.push_back(call);
    }
    return calls;
}

// `matrix` is the matrix the recorded pass wrote, or null for the bare peer; with it, each vertex
// write of whole matrices sends their transposes, built here.
void Replay(const std::vector<Call>& calls, const float* scratch, const Matrix44* matrix) {
    gfx::Device* d = Device();
    alignas(16) float transposed[16];
    for (const Call& call : calls) {
        switch (call.kind) {
            case Call::kVertexConstants:
                if (matrix && call.b == 4) {
                    for (int r = 0; r < 4; ++r)
                        for (int k = 0; k < 4; ++k) transposed[r * 4 + k] = matrix->m[k][r];
                    benchmark::DoNotOptimize(transposed);
                    d->SetVertexShaderConstantF(call.a, transposed, call.b);
                } else {
                    d->SetVertexShaderConstantF(call.a, scratch, call.b);
                }
                break;
            case Call::kPixelConstants: d->SetPixelShaderConstantF(call.a, scratch, call.b); break;
            case Call::kRenderState: d->SetRenderState(call.a, call.b); break;
            case Call::kSamplerState: d->SetSamplerState(call.a, call.b, call.c); break;
            case Call::kDraw: d->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1); break;
        }
    }
}

struct World {
    gfx::RecordingSystem* system = nullptr;
    BenchModels models;
    RenCamera camera;
    std::unique_ptr<RenShaderImpBumpSpecularSM2> bumpImp;
    std::unique_ptr<RenShaderImpOverlaySM2> overlayImp;
    std::vector<std::unique_ptr<RenShader>> shaders;
    std::unique_ptr<RenLight> sun, lamp;
    std::vector<int> components;
    std::vector<RenModelComponentRef> items;
    BenchInstance instance;

    World() {
        gfx::SetSystemFactory([this] {
            system = new gfx::RecordingSystem();
            system->Log().SetOn(false);
            return gfx::Ref<gfx::System>(system);
        });
        DataRootNode().SetName(std::string(ENGINE_SOURCE_DIR) + "/data");
        RenderSettingsHooks settings;
        settings.forcedFSAA = [] { return 1; };
        settings.graphicsDynamicLights = [] { return 1; };
        SetRenderSettingsHooks(settings);
        RenderDevice& device = RenderDevice::Instance();
        if (device.CreateD3D()) device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        camera.MakeCurrent();
        RenItemModels::Install(&models);
        bumpImp = std::make_unique<RenShaderImpBumpSpecularSM2>();
        overlayImp = std::make_unique<RenShaderImpOverlaySM2>();
        RenShaderBumpSpecular::SetImp(bumpImp.get());
        RenShaderOverlay::SetImp(overlayImp.get());
        RenMaterialColours colours;
        for (int s = 0; s < 50; ++s)
            shaders.push_back(std::make_unique<RenShaderBumpSpecular>(
                TextureHandle(TextureHandle::kReducible), TextureHandle(TextureHandle::kReducible), colours,
                InternedName("Stone" + std::to_string(s)), false, 5));
        for (int s = 0; s < 50; ++s)
            shaders.push_back(std::make_unique<RenShaderOverlay>(TextureHandle(TextureHandle::kReducible),
                                                                 TextureHandle(TextureHandle::kReducible), colours,
                                                                 InternedName("Lichen" + std::to_string(s)), false, 5));
        components.resize(10000);
        for (size_t i = 0; i < 10000; ++i) {
            RenModelComponentRef item;
            item.shader = shaders[i / 100].get();
            item.component = reinterpret_cast<RenModelComponent*>(&components[i]);
            items.push_back(item);
        }
        sun = std::make_unique<RenLight>(RenLight::kDirectional, Vec3{0, -1, 0}, Vec3{}, 5000.0f, 0.8f,
                                         Vec4{0.2f, 0.2f, 0.2f, 1}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, false);
        lamp = std::make_unique<RenLight>(RenLight::kPoint, Vec3{0, -1, 0}, Vec3{5, 5, 5}, 300.0f, 0.8f,
                                          Vec4{0.1f, 0.1f, 0.1f, 1}, Vec4{1, 0.8f, 0.6f, 1}, Vec4{1, 1, 1, 1}, false);
        CurrentPassId = 5;
        LightPassTerms = 2;
    }
    ~World() {
        RenShader::EndCurrent();
        CurrentLight = nullptr;
        RenShaderBumpSpecular::SetImp(nullptr);
        RenShaderOverlay::SetImp(nullptr);
        shaders.clear();
        bumpImp.reset();
        overlayImp.reset();
        RenItemModels::Install(nullptr);
        DestroyFixedRenderObjects();
        RenderDevice::DestroyInstance();
        gfx::SetSystemFactory(nullptr);
        SetRenderSettingsHooks({});
    }
    // Every item under each light, bound and drawn through the implementations.
    void DrawAll() {
        for (RenLight* light : {sun.get(), lamp.get()}) {
            CurrentLight = light;
            for (const RenModelComponentRef& item : items) {
                item.shader->BindImp();
                item.shader->GetImp()->DrawItem(item, &instance);
            }
            RenShader::EndCurrent();
        }
    }
};

void BM_ShaderImps(benchmark::State& state) {
    World world;
    // The device calls one pass makes, recorded once.
    world.system->Log().SetOn(true);
    world.system->Log().Clear();
    world.DrawAll();
    const std::vector<Call> calls = Parse(world.system->Log().Entries());
    world.system->Log().SetOn(false);
    world.system->Log().Clear();
    std::vector<float> scratch(256 * 4, 0.5f);
    // In this pass the only writes of four vertex registers are whole matrices (the view-projection
    // and the bone matrix; no vector array here is four long): the work peer transposes for each.
    size_t matrixWrites = 0;
    for (const Call& call : calls) matrixWrites += call.kind == Call::kVertexConstants && call.b == 4;
    if (matrixWrites < world.items.size() * 2) {
        state.SkipWithError("the recorded pass has fewer matrix writes than items");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double impSeconds = 0, directSeconds = 0, workSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.DrawAll();
        auto t1 = Clock::now();
        Replay(calls, scratch.data(), nullptr);
        auto t2 = Clock::now();
        Replay(calls, scratch.data(), &world.instance.matrix);
        auto t3 = Clock::now();
        impSeconds += std::chrono::duration<double>(t1 - t0).count();
        directSeconds += std::chrono::duration<double>(t2 - t1).count();
        workSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = double(state.iterations()) * double(world.items.size()) * 2.0;
    state.counters["imp_ns"] = impSeconds / n * 1e9;
    state.counters["direct_ns"] = directSeconds / n * 1e9;
    state.counters["work_ns"] = workSeconds / n * 1e9;
    state.counters["ratio"] = workSeconds > 0 ? impSeconds / workSeconds : 0;
    state.counters["ratio_to_bare"] = directSeconds > 0 ? impSeconds / directSeconds : 0;
    state.counters["calls_per_item"] = double(calls.size()) / (double(world.items.size()) * 2.0);
}
BENCHMARK(BM_ShaderImps)->Unit(benchmark::kMillisecond);

void BM_ProgramSetChoice(benchmark::State& state) {
    World world;
    RenShader* shader = world.shaders.front().get();
    RenLight* lights[] = {world.sun.get(), world.lamp.get()};
    using Clock = std::chrono::steady_clock;
    double beginSeconds = 0, choiceSeconds = 0;
    uint32_t sink = 0;
    constexpr int kRounds = 1000;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            CurrentLight = lights[r & 1];
            world.bumpImp->Begin(shader);
        }
        auto t1 = Clock::now();
        for (int r = 0; r < kRounds; ++r) {
            CurrentLight = lights[r & 1];
            sink += world.bumpImp->ChooseSet(false);
        }
        auto t2 = Clock::now();
        beginSeconds += std::chrono::duration<double>(t1 - t0).count();
        choiceSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink);
    const double n = double(state.iterations()) * kRounds;
    state.counters["begin_ns"] = beginSeconds / n * 1e9;
    state.counters["choice_ns"] = choiceSeconds / n * 1e9;
}
BENCHMARK(BM_ProgramSetChoice)->Unit(benchmark::kMicrosecond);

}  // namespace
