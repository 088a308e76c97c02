// Per-instance shader overrides at draw time, on the recording device with its log off: one glow
// shader drawn for 10 to 10,000 instances of one model, a tenth of them with a glow override
// (the block exchanged in and out around their draws, the material sent again each way).
//
// BM_OverriddenDraw times, in the same iterations, a pass over the overridden instances and a
// pass over as many instances without an override (the floor). A session clock runs, as in play:
// without one every material bind reads the system clock for its texture time, which only the
// menus' models do. "override_x" is the cost per overridden instance over the cost per plain one
// (reported); "per_instance_ns" the cost per instance of a pass over all of them (flat over the
// sizes when the cost per instance is; goal: at 10,000 at most 1.3 times at 10).
//
// An overridden instance must do more than a plain one: its block's six values exchanged with
// the shader's before the draw and back after it, and each time the material sent again so that
// the exchanged values reach the device (vertex c9, the texture placement, and pixel c0, the
// factors): four constant writes and two exchanges beside the plain instance's object constants
// and draw. The work floors, timed in the same iterations, issue those device calls directly and
// exchange the values in a plain struct, for as many instances as each pass: "work_floor_x" is
// the overridden floor over the plain floor; "override_over_work" the overridden instance's cost
// over the plain instance's plus what the extra work costs done directly (reported).
//
// Two steps of that work are left out of the work floor: the instance finds its block for the
// shader among its own blocks, and each send of the material takes the texture time again (the
// session clock read, the time since the last send, the offsets scrolled by it and wrapped into
// 0 to 1), as every glow material bind does. The step floor, timed in the same iterations, is
// the overridden work floor with both, done directly (each instance's blocks a short list of
// shader and block, the scroll written inline): "override_over_steps" is the overridden
// instance's cost over the plain instance's plus the step floor's extra (goal: at most 1.2: an
// override costs what it must do, little beyond).
//
// BM_SquadOverrides: ApplyShaderOverrides for a squad of 8 soldiers from 4 templates each, one
// run: "per_soldier_us".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/RecordingBenchDevice.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/ShaderParamsKinds.h"
#include "models/WorldObjectModel.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/ResourceShaderGlow.h"
#include "render/shaders/ResourceShaderUnlit.h"
#include "world/WorldObjectContext.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

gfx::Device* Device() { return RenderDevice::Instance().GetDevice(); }

class BenchModels final : public RenItemModels {
public:
    eRenModelType GetModelType(const RenModelComponent&) const override { return RENMODELTYPE_GENERIC; }
    void GetVisibleInstances(const RenModelComponent&, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        out = *visible;
    }
    void DrawPrimitives(RenModelComponent&) const override { Device()->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1); }
    const std::vector<RenSceneInstance*>* visible = nullptr;
};

void StartDevice() {
    static bool started = false;
    if (started) return;
    started = true;
    StartRecordingDevice();
}

ResourceShader* GlowShader(const std::string& name) {
    auto* shader = new ResourceShaderGlow;
    shader->SetName(name);
    shader->CreateRenderShader(false);
    return shader;
}

void BM_OverriddenDraw(benchmark::State& state) {
    StartDevice();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    GameTime clock;
    GameTime::SetSessionClock(&clock);
    RenCamera camera;
    camera.MakeCurrent();
    BenchModels models;
    RenItemModels::Install(&models);
    ResourceShader* resource = GlowShader("Shader_Bench_Ember");
    RenShader* glow = resource->GetShader();
    const int count = int(state.range(0));
    const int overridden = count / 10 > 0 ? count / 10 : 1;
    std::vector<std::unique_ptr<RenModelInstance>> instances;
    std::vector<std::unique_ptr<ShaderParamsGlow>> overrides;
    std::vector<RenSceneInstance*> all, withOverride, plain;
    for (int i = 0; i < count; ++i) {
        instances.push_back(std::make_unique<RenModelInstance>());
        all.push_back(instances.back().get());
        if (i % 10 == 0 && int(overrides.size()) < overridden) {
            auto params = std::make_unique<ShaderParamsGlow>();
            params->SetShaderResource(resource);
            params->SetShader(resource);
            params->GetBlock().m_GlowFactor = 0.25f;
            params->GetRenderParams()->AttachTo(instances.back().get());
            overrides.push_back(std::move(params));
            withOverride.push_back(instances.back().get());
        } else if (int(plain.size()) < overridden) {
            plain.push_back(instances.back().get());
        }
    }
    RenModelComponent component;
    // The floors' values: an object's three registers, one set of exchanged values per instance.
    const float object[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    struct Exchanged {
        float emissive = 0.25f, glow = 0.25f, u = 1.0f, v = 1.0f, scrollU = 0.0f, scrollV = 0.0f;
    };
    std::vector<Exchanged> blocks(withOverride.size());
    Exchanged shaderValues;
    const auto send = [](const Exchanged& e) {
        const float placement[4] = {e.u, e.v, e.scrollU, e.scrollV};
        const float factors[4] = {e.emissive, e.emissive, e.emissive, e.glow};
        Device()->SetVertexShaderConstantF(9, placement, 1);
        Device()->SetPixelShaderConstantF(0, factors, 1);
    };
    const auto exchange = [&shaderValues](Exchanged& block) { std::swap(block, shaderValues); };
    // The step floor's blocks: per instance its list of (shader, block), one entry here.
    std::vector<std::vector<std::pair<const RenShader*, Exchanged*>>> ownBlocks(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) ownBlocks[i].emplace_back(glow, &blocks[i]);
    float lastTime = 0.0f;
    // The velocities of the glow drawn (it does not scroll: the test and the wrap still run).
    float velocityU = 0.0f, velocityV = 0.0f;
    benchmark::DoNotOptimize(velocityU);
    benchmark::DoNotOptimize(velocityV);
    const auto advance = [&clock, &lastTime, velocityU, velocityV](Exchanged& e) {
        const float now = static_cast<float>(clock.GetGameTime());
        const float dt = now - lastTime;
        lastTime = now;
        if (std::fabs(velocityU) > 0.0001f || std::fabs(velocityV) > 0.0001f) {
            e.scrollU += dt * velocityU;
            e.scrollV += dt * velocityV;
        }
        for (float* offset : {&e.scrollU, &e.scrollV}) {
            if (!std::isfinite(*offset)) *offset = 0.0f;
            if (*offset > 1.0f) *offset -= std::trunc(*offset);
            if (*offset < 0.0f) *offset -= std::trunc(*offset);
        }
    };
    double overriddenSeconds = 0.0, plainSeconds = 0.0, allSeconds = 0.0;
    double overriddenFloor = 0.0, plainFloor = 0.0, stepsFloor = 0.0;
    for (auto _ : state) {
        models.visible = &withOverride;
        auto start = std::chrono::steady_clock::now();
        glow->Render(&component);
        overriddenSeconds += Seconds(start);
        models.visible = &plain;
        start = std::chrono::steady_clock::now();
        glow->Render(&component);
        plainSeconds += Seconds(start);
        models.visible = &all;
        start = std::chrono::steady_clock::now();
        glow->Render(&component);
        allSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (Exchanged& block : blocks) {
            benchmark::DoNotOptimize(block);
            exchange(block);
            send(shaderValues);
            Device()->SetVertexShaderConstantF(15, object, 3);
            Device()->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1);
            exchange(block);
            send(shaderValues);
        }
        overriddenFloor += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (auto& list : ownBlocks) {
            benchmark::DoNotOptimize(list.data());
            const auto found = std::find_if(list.begin(), list.end(), [glow](const auto& entry) {
                return entry.first == glow;
            });
            if (found == list.end()) continue;
            Exchanged& block = *found->second;
            exchange(block);
            advance(shaderValues);
            send(shaderValues);
            Device()->SetVertexShaderConstantF(15, object, 3);
            Device()->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1);
            exchange(block);
            advance(shaderValues);
            send(shaderValues);
        }
        stepsFloor += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < plain.size(); ++i) {
            Device()->SetVertexShaderConstantF(15, object, 3);
            Device()->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1);
        }
        plainFloor += Seconds(start);
    }
    RenShader::EndCurrent();
    const double iterations = double(state.iterations());
    state.counters["override_x"] = plainSeconds > 0.0 ? overriddenSeconds / plainSeconds : 0.0;
    state.counters["work_floor_x"] = plainFloor > 0.0 ? overriddenFloor / plainFloor : 0.0;
    const double work = plainSeconds + (overriddenFloor - plainFloor);
    state.counters["override_over_work"] = work > 0.0 ? overriddenSeconds / work : 0.0;
    const double steps = plainSeconds + (stepsFloor - plainFloor);
    state.counters["override_over_steps"] = steps > 0.0 ? overriddenSeconds / steps : 0.0;
    state.counters["per_instance_ns"] = allSeconds * 1e9 / (iterations * double(count));
    state.counters["overridden_ns"] = overriddenSeconds * 1e9 / (iterations * double(withOverride.size()));
    overrides.clear();
    instances.clear();
    RenItemModels::Install(nullptr);
    delete resource;
    GameTime::SetSessionClock(nullptr);
}
BENCHMARK(BM_OverriddenDraw)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_SquadOverrides(benchmark::State& state) {
    StartDevice();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* root = new WorldObjectContext;
    root->SetName("Bench_Root");
    WorldObjectContext::SetRoot(root);
    std::vector<ResourceShader*> shaders;
    std::vector<std::unique_ptr<ShaderParams>> templates;
    for (int i = 0; i < 4; ++i) {
        shaders.push_back(GlowShader("Shader_Bench_Badge_" + std::to_string(i)));
        auto pattern = std::make_unique<ShaderParamsGlow>();
        pattern->SetName("Bench_Badge_Template_" + std::to_string(i));
        pattern->DeclareVariables();
        pattern->SetShaderResource(shaders.back());
        pattern->SetShader(shaders.back());
        templates.push_back(std::move(pattern));
    }
    const std::vector<ShaderParams*> patterns{templates[0].get(), templates[1].get(), templates[2].get(),
                                              templates[3].get()};
    std::vector<WorldObjectModel*> squad;
    for (int i = 0; i < 8; ++i) {
        auto* soldier = new WorldObjectModel;
        soldier->SetName("Bench_Ardell_" + std::to_string(i));
        soldier->DeclareVariables();
        squad.push_back(soldier);
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (WorldObjectModel* soldier : squad) soldier->ApplyShaderOverrides(patterns);
        seconds += Seconds(start);
    }
    state.counters["per_soldier_us"] = seconds * 1e6 / (double(state.iterations()) * double(squad.size()));
    for (WorldObjectModel* soldier : squad) delete soldier;
    templates.clear();
    for (ResourceShader* shader : shaders) delete shader;
    WorldObjectContext::SetRoot(nullptr);
    delete root;
}
BENCHMARK(BM_SquadOverrides)->Iterations(1);

}  // namespace
