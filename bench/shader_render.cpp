// Shader binding: RenShader::Render over 10,000 items of 100 shaders in 10 type names, on the
// recording device with its log off. Each shader's Begin loads four vertex constants, its
// BindMaterial one pixel constant, its SetObject three vertex constants; each item draws once.
//
// BM_ShaderRender draws the items sorted (by type name, then shader: the order the scene's lists
// give) and shuffled, alternately in the same iterations. The floor, timed in the same
// iterations, issues the same draws alone (one DrawIndexedPrimitive an item). "sorted_ns" and
// "shuffled_ns" are the costs per item; "sorted_ratio" and "shuffled_ratio" those over the floor;
// "type_changes" and "material_changes" the counters of one sorted pass (10 and 100).
//
// The draws alone leave out what every item must set: its SetObject's three constants. The calls
// floor, timed in the same iterations, issues every device call of the sorted pass directly (the
// Begin constants at each change of type, the material constant at each change of shader, then
// per item its object constants and its draw); "sorted_over_calls" is the sorted pass over it
// (reported).
//
// The calls floor leaves out what each item must ask of the scene besides the device: the
// model's visible instances and its type (an instanced model is culled per instance), and for
// each instance its detail level (only the full level takes an override), its override for the
// shader and the frame stamped on it; and the change counters the statistics keep. The steps
// floor, timed in the same iterations, is the calls floor plus those, made directly on the same
// models and instance: "sorted_over_steps" is the sorted pass over it (goal: at most 2: a change
// of type or shader costs what it sets, consecutive items of one shader nothing beyond their own
// constants, draw and scene questions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/RecordingBenchDevice.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenModel.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/shaders/RenShader.h"
#include "render/states/FixedRenderObjects.h"

namespace {

gfx::Device* Device() { return RenderDevice::Instance().GetDevice(); }

class BenchShader final : public RenShader {
public:
    BenchShader(const std::string& type, const std::string& name) : RenShader(InternedName(type), InternedName(name), 5) {}
    void Begin() override { Device()->SetVertexShaderConstantF(1, m_Frame, 4); }
    void BindMaterial() override { Device()->SetPixelShaderConstantF(0, m_Frame, 1); }
    void SetObject(RenSceneInstance*) override { Device()->SetVertexShaderConstantF(15, m_Frame, 3); }

private:
    float m_Frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class BenchInstance final : public RenSceneInstance {
public:
    const RenBounds& GetWorldBounds() const override { return m_Bounds; }
    void SetDetailLevel(int32_t, bool) override {}
    void LeaveScene() override {}

private:
    RenBounds m_Bounds;
};

class BenchModels final : public RenItemModels {
public:
    eRenModelType GetModelType(const RenModelComponent&) const override { return RENMODELTYPE_GENERIC; }
    void GetVisibleInstances(const RenModelComponent&, const RenderScene*,
                             std::vector<RenSceneInstance*>& out) const override {
        out.assign(1, const_cast<BenchInstance*>(&instance));
    }
    void DrawPrimitives(RenModelComponent&) const override { Device()->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1); }
    BenchInstance instance;
};

struct Item {
    RenShader* shader;
    RenModelComponent* component;
};

void BM_ShaderRender(benchmark::State& state) {
    StartRecordingDevice();
    BenchModels models;
    RenItemModels::Install(&models);
    std::vector<std::unique_ptr<BenchShader>> shaders;
    for (int s = 0; s < 100; ++s)
        shaders.push_back(std::make_unique<BenchShader>("Type" + std::to_string(s / 10), "Shader" + std::to_string(s)));
    std::vector<RenModelComponent> components(10000);
    std::vector<Item> sorted;
    for (int i = 0; i < 10000; ++i) sorted.push_back({shaders[size_t(i / 100)].get(), &components[size_t(i)]});
    // Which device calls the sorted pass makes before each item's own two.
    enum : uint8_t { kBegins = 1, kBinds = 2 };
    std::vector<uint8_t> changes(sorted.size(), 0);
    for (size_t i = 0; i < sorted.size(); ++i) {
        const RenShader* previous = i > 0 ? sorted[i - 1].shader : nullptr;
        if (previous != sorted[i].shader) changes[i] |= kBinds;
        if (!previous || previous->GetTypeName() != sorted[i].shader->GetTypeName()) changes[i] |= kBegins;
    }
    const float frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<Item> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    RenderStatistics& statistics = RenderManager::Instance().GetStatistics();
    using Clock = std::chrono::steady_clock;
    double sortedSeconds = 0, shuffledSeconds = 0, floorSeconds = 0, callsSeconds = 0, stepsSeconds = 0;
    std::vector<RenSceneInstance*> visible;
    int32_t typeChanges = 0, materialChanges = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        statistics.shaderSwitches[0] = statistics.shaderSwitches[1] = 0;
        for (const Item& item : sorted) item.shader->Render(item.component);
        RenShader::EndCurrent();
        typeChanges = statistics.shaderSwitches[0];
        materialChanges = statistics.shaderSwitches[1];
        auto t1 = Clock::now();
        for (const Item& item : shuffled) item.shader->Render(item.component);
        RenShader::EndCurrent();
        auto t2 = Clock::now();
        for (size_t i = 0; i < sorted.size(); ++i) Device()->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1);
        auto t3 = Clock::now();
        for (uint8_t change : changes) {
            gfx::Device* device = Device();
            if (change & kBegins) device->SetVertexShaderConstantF(1, frame, 4);
            if (change & kBinds) device->SetPixelShaderConstantF(0, frame, 1);
            device->SetVertexShaderConstantF(15, frame, 3);
            device->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1);
        }
        auto t4 = Clock::now();
        for (size_t i = 0; i < sorted.size(); ++i) {
            const Item& item = sorted[i];
            const uint8_t change = changes[i];
            gfx::Device* device = Device();
            if (change & kBegins) {
                ++statistics.shaderSwitches[0];
                device->SetVertexShaderConstantF(1, frame, 4);
            }
            if (change & kBinds) {
                ++statistics.shaderSwitches[1];
                device->SetPixelShaderConstantF(0, frame, 1);
            }
            models.GetVisibleInstances(*item.component, nullptr, visible);
            if (visible.empty() || models.GetModelType(*item.component) == RENMODELTYPE_INSTANCED) continue;
            const uint32_t frameNumber = RenderManager::Instance().GetFrameNumber();
            for (RenSceneInstance* instance : visible) {
                RenShaderParams* params =
                    instance->GetDetailLevel() == 0 ? instance->FindShaderParams(item.shader) : nullptr;
                benchmark::DoNotOptimize(params);
                instance->SetLastDrawnFrame(frameNumber);
                device->SetVertexShaderConstantF(15, frame, 3);
                device->DrawIndexedPrimitive(4, 0, 0, 3, 0, 1);
            }
        }
        auto t5 = Clock::now();
        stepsSeconds += std::chrono::duration<double>(t5 - t4).count();
        callsSeconds += std::chrono::duration<double>(t4 - t3).count();
        sortedSeconds += std::chrono::duration<double>(t1 - t0).count();
        shuffledSeconds += std::chrono::duration<double>(t2 - t1).count();
        floorSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = double(state.iterations()) * double(sorted.size());
    state.counters["sorted_ns"] = sortedSeconds / n * 1e9;
    state.counters["shuffled_ns"] = shuffledSeconds / n * 1e9;
    state.counters["sorted_ratio"] = floorSeconds > 0 ? sortedSeconds / floorSeconds : 0;
    state.counters["shuffled_ratio"] = floorSeconds > 0 ? shuffledSeconds / floorSeconds : 0;
    state.counters["sorted_over_calls"] = callsSeconds > 0 ? sortedSeconds / callsSeconds : 0;
    state.counters["sorted_over_steps"] = stepsSeconds > 0 ? sortedSeconds / stepsSeconds : 0;
    state.counters["type_changes"] = typeChanges;
    state.counters["material_changes"] = materialChanges;
    shaders.clear();
    RenItemModels::Install(nullptr);
    DestroyFixedRenderObjects();
    RenderDevice::DestroyInstance();
    gfx::SetSystemFactory(nullptr);
}
BENCHMARK(BM_ShaderRender)->Unit(benchmark::kMillisecond);

}  // namespace
