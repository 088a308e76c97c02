// Render models: loading, pre-lighting and the per-frame animation update.
//
// BM_LoadModels reads 1,000 models from their records (a mesh of 200 vertices of 48 bytes and
// 300 indices, and one part) and loads each into the rigid kind's pools. The floor, timed in the
// same iterations, copies the same record bytes once into a buffer. "per_model_us" is the cost of
// one model; "copy_ratio" is loading over copying (goal: at most 4, the record crossing
// memory a few times: reader to system mesh to pool).
//
// BM_PreLight lights 100,000 vertices by 64 point lights. The floor computes, for every vertex and
// light, the distance test every light needs. "per_pair_ns" is the time per vertex and light;
// "floor_ratio" the pre-lighting over the floor (goal: at most 4).
//
// BM_UpdateAnimations runs one frame's update over 10,000 animated instances (100 models of 100
// instances at detail level 2) with batching off and on, alternately in the same iterations.
// "per_instance_ns" is the cost per instance without batching; "batched_ratio" the time with
// batching over the time without (goal: at most 0.5, one leader per model animating).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelInstance.h"
#include "render/models/RenModelKinds.h"
#include "render/models/RenModelServices.h"
#include "render/scene/RenLight.h"
#include "render/shaders/RenShader.h"
#include "render/states/FixedRenderObjects.h"

namespace {

void StartDevice() {
    gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(new gfx::RecordingSystem()); });
    RenderDevice& device = RenderDevice::Instance();
    if (device.CreateD3D()) device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
}

void StopDevice() {
    RenModelBlended::ReleaseSharedBuffers();
    RenModelRigid::ReleaseSharedBuffers();
    RenModelRigidPreLit::ReleaseSharedBuffers();
    DestroyFixedRenderObjects();
    RenderDevice::DestroyInstance();
    gfx::SetSystemFactory(nullptr);
}

// One model's records: its mesh, then its one part.
std::vector<uint8_t> ModelRecord(uint32_t seed) {
    FileWriter writer;
    writer.WriteU32(200u);
    writer.WriteU32(48u);
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < 200 * 12; ++i) writer.WriteU32(float(random() % 1000) * 0.01f);
    writer.WriteU32(300u);
    writer.WriteU32(600u);
    for (uint32_t i = 0; i < 300; ++i) {
        const uint16_t index = uint16_t(random() % 200);
        writer.WriteBytes(&index, 2);
    }
    RenModelComponent part(nullptr, 0, 1, RENPT_TRIANGLELIST, 0, 0, 200, 0, 100, nullptr);
    part.Write(writer);
    return writer.TakeBytes();
}

void BM_LoadModels(benchmark::State& state) {
    StartDevice();
    const int count = 1000;
    std::vector<std::vector<uint8_t>> records;
    for (int i = 0; i < count; ++i) records.push_back(ModelRecord(uint32_t(i)));
    std::vector<uint8_t> copy(records[0].size());
    RenShader shader(InternedName("BenchShader"), InternedName("Lit"), 5);
    double loadSeconds = 0, copySeconds = 0;
    uint64_t sink = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<RenModelRigid>> models;
        models.reserve(count);
        double start = benchdata::ThreadSeconds();
        for (const std::vector<uint8_t>& record : records) {
            FileReader reader(nullptr, record.data(), uint32_t(record.size()));
            auto mesh = std::make_unique<RenMesh>();
            mesh->Read(reader);
            auto* ref = new RenModelComponentRef;
            ref->shader = &shader;
            ref->component = new RenModelComponent;
            ref->component->Read(reader);
            ref->component->mesh = mesh.get();
            auto* items = new RenModel::ItemList{ref};
            models.push_back(std::make_unique<RenModelRigid>());
            models.back()->Initialise(mesh.release(), nullptr, items, {}, {}, nullptr, false, false, false);
        }
        loadSeconds += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (const std::vector<uint8_t>& record : records) {
            std::memcpy(copy.data(), record.data(), record.size());
            sink += copy[size_t(sink % copy.size())];
        }
        copySeconds += benchdata::ThreadSeconds() - start;
        state.PauseTiming();
        models.clear();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sink);
    const double iterations = double(state.iterations());
    state.counters["per_model_us"] = loadSeconds / iterations / count * 1e6;
    state.counters["copy_per_model_us"] = copySeconds / iterations / count * 1e6;
    state.counters["copy_ratio"] = copySeconds > 0 ? loadSeconds / copySeconds : 0.0;
    StopDevice();
}
BENCHMARK(BM_LoadModels)->Unit(benchmark::kMillisecond);

void BM_PreLight(benchmark::State& state) {
    const int vertexCount = 100000, lightCount = 64;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(-100.0f, 100.0f);
    std::vector<std::unique_ptr<RenLight>> lights;
    for (int i = 0; i < lightCount; ++i) {
        lights.push_back(std::make_unique<RenLight>(RenLight::kPoint, Vec3{0, 0, 1},
                                                    Vec3{spread(random), spread(random), spread(random)}, 30.0f,
                                                    0.5f, Vec4{}, Vec4{1, 1, 1, 1}, Vec4{1, 1, 1, 1}, false));
        RenModelRigidPreLit::PreLightList().push_back(lights.back().get());
    }
    std::vector<uint8_t> vertices(size_t(vertexCount) * 48);
    for (int v = 0; v < vertexCount; ++v) {
        const Vec3 p{spread(random), spread(random), spread(random)}, n{0, 1, 0};
        std::memcpy(vertices.data() + size_t(v) * 48, &p, 12);
        std::memcpy(vertices.data() + size_t(v) * 48 + 12, &n, 12);
    }
    std::vector<uint8_t> lit(size_t(vertexCount) * 64);
    RenModelRigidPreLit model;
    double lightSeconds = 0, floorSeconds = 0;
    float sink = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int v = 0; v < vertexCount; ++v)
            model.PreLightVertex(vertices.data() + size_t(v) * 48, lit.data() + size_t(v) * 64);
        lightSeconds += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int v = 0; v < vertexCount; ++v) {
            Vec3 p;
            std::memcpy(&p, vertices.data() + size_t(v) * 48, 12);
            for (const auto& light : lights) {
                const float d = Vec3Length(p - light->GetPosition()) / light->GetRange();
                sink += d <= 1.0f ? d : 0.0f;
            }
        }
        floorSeconds += benchdata::ThreadSeconds() - start;
    }
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(lit.data());
    const double pairs = double(state.iterations()) * vertexCount * lightCount;
    state.counters["per_pair_ns"] = lightSeconds / pairs * 1e9;
    state.counters["floor_per_pair_ns"] = floorSeconds / pairs * 1e9;
    state.counters["floor_ratio"] = floorSeconds > 0 ? lightSeconds / floorSeconds : 0.0;
    RenModelRigidPreLit::PreLightList().clear();
    RenModelRigidPreLit::ReleaseSharedBuffers();
    RenModelRigid::ReleaseSharedBuffers();
}
BENCHMARK(BM_PreLight)->Unit(benchmark::kMillisecond);

// Moves every part by the root, as a plain animator's work per instance.
struct PartAnimator : RenAnimator {
    void Animate(RenModelInstance& instance) override {
        std::vector<Matrix44>& m = instance.GetMatrices();
        for (size_t k = 1; k < m.size(); ++k) m[k] = m[0];
    }
};

void BM_UpdateAnimations(benchmark::State& state) {
    uint32_t batched = 0;
    RenModelHooks hooks;
    hooks.batchedAnims = [&batched] { return batched; };
    SetRenModelHooks(hooks);
    PartAnimator animator;
    std::vector<std::unique_ptr<RenModelRigid>> models;
    std::vector<std::unique_ptr<RenModelInstance>> instances;
    for (int m = 0; m < 100; ++m) {
        models.push_back(std::make_unique<RenModelRigid>());
        models.back()->Initialise(nullptr, nullptr, nullptr, std::vector<Matrix44>(20), {}, nullptr, false, false,
                                  false);
        models.back()->SetDetailLevel(2);
        for (int i = 0; i < 100; ++i) {
            instances.push_back(std::make_unique<RenModelInstance>());
            instances.back()->SetModel(models.back().get());
            instances.back()->SetAnimator(&animator);
        }
    }
    double plainSeconds = 0, batchedSeconds = 0;
    bool plainFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool plain = (side == 0) == plainFirst;
            batched = plain ? 0 : 2;
            const double start = benchdata::ThreadSeconds();
            RenModel::UpdateAnimations();
            (plain ? plainSeconds : batchedSeconds) += benchdata::ThreadSeconds() - start;
        }
        plainFirst = !plainFirst;
    }
    state.counters["per_instance_ns"] = plainSeconds / double(state.iterations()) / 10000 * 1e9;
    state.counters["batched_per_instance_ns"] = batchedSeconds / double(state.iterations()) / 10000 * 1e9;
    state.counters["batched_ratio"] = plainSeconds > 0 ? batchedSeconds / plainSeconds : 0.0;
    instances.clear();
    models.clear();
    SetRenModelHooks({});
    RenModelRigid::ReleaseSharedBuffers();
}
BENCHMARK(BM_UpdateAnimations)->Unit(benchmark::kMicrosecond);

}  // namespace
