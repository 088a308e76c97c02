// The particle core on the processor: the one quad writer against a bare loop that writes the
// same 160 bytes and six indices per billboard from the same fields (the floor), and the
// renderer's collection per system from 100 to 100,000 registered systems of one particle each
// (flat: the time per system should not grow with their number). Compare the two writers' and
// the collection sizes' times per item, all from one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleType.h"
#include "render/scene/ParticleManager.h"

namespace {

constexpr int kBillboards = 2000;  // within one locked range of 2048 quads

// Billboards of two types in runs of 50, spread over a box.
struct Billboards {
    Billboards() : particles(kBillboards) {
        for (int i = 0; i < kBillboards; ++i) {
            Particle& p = particles[size_t(i)];
            p.m_Position = {float(i % 40), float(i / 40 % 50), float(i / 2000)};
            p.m_Width = 0.5f, p.m_Height = 0.7f;
            p.m_Colour = 0xFF000000u | uint32_t(i);
            p.SetRotation(0.01f * float(i));
            p.m_Type = (i / 50) % 2 ? &smoke : &fire;
            run.push_back(&p);
        }
    }
    ParticleTypeSimpleTexture smoke, fire;
    std::vector<Particle> particles;
    ParticleBucket run;
    std::vector<ParticleVertex> vertices = std::vector<ParticleVertex>(ParticleManager::kVertexEntries);
    std::vector<uint16_t> indices = std::vector<uint16_t>(ParticleManager::kIndexEntries);
};

void WriteQuadsPerBillboard(benchmark::State& state) {
    Billboards b;
    ParticleManager manager;
    for (auto _ : state) {
        auto* first = new ParticleBatch;
        first->firstParticle = b.run[0];
        ParticleQuadWriter writer;
        writer.batch = first;
        writer.vertices = reinterpret_cast<uint8_t*>(b.vertices.data());
        writer.indices = b.indices.data();
        writer.position = b.run.data();
        writer.end = b.run.data() + b.run.size();
        writer.vertexLimit = writer.vertices + b.vertices.size() * sizeof(ParticleVertex);
        writer.indexLimit = writer.indices + b.indices.size();
        writer.manager = &manager;
        benchmark::DoNotOptimize(b.run[0]->WriteQuads(writer));
        benchmark::ClobberMemory();
        // The batches go as a flush would take them, outside the timing.
        state.PauseTiming();
        manager.AppendBatch(writer.batch);
        manager.ResetBatches();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBillboards);
}

// The floor: the same vertices and indices from the same fields, with no batching or checks.
void BareLoopPerBillboard(benchmark::State& state) {
    Billboards b;
    for (auto _ : state) {
        ParticleVertex* v = b.vertices.data();
        uint16_t* index = b.indices.data();
        uint16_t first = 0;
        for (const Particle& p : b.particles) {
            const float w = p.m_Width * 0.5f, h = p.m_Height * 0.5f;
            const Vec2 r{p.m_RotationSine, p.m_RotationMinusCosine};
            v[0] = {p.m_Position, p.m_Colour, {p.m_U0, p.m_V0}, {-w, -h}, r};
            v[1] = {p.m_Position, p.m_Colour, {p.m_U1, p.m_V0}, {w, -h}, r};
            v[2] = {p.m_Position, p.m_Colour, {p.m_U0, p.m_V1}, {-w, h}, r};
            v[3] = {p.m_Position, p.m_Colour, {p.m_U1, p.m_V1}, {w, h}, r};
            const uint16_t quad[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                      uint16_t(first + 2), uint16_t(first + 1), uint16_t(first + 3)};
            std::memcpy(index, quad, sizeof(quad));
            v += 4, index += 6, first = uint16_t(first + 4);
        }
        benchmark::DoNotOptimize(b.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBillboards);
}

void CollectionPerSystem(benchmark::State& state) {
    const auto count = size_t(state.range(0));
    ParticleTypeSimpleTexture type;
    std::vector<std::unique_ptr<ParticleSystemActor>> systems;
    systems.reserve(count);
    ParticleManager manager;
    for (size_t i = 0; i < count; ++i) {
        auto system = std::make_unique<ParticleSystemActor>();
        const Vec3 at{float(i % 100), float(i / 100 % 100), 5.0f + float(i % 61)};
        system->ResetBounds(at);
        system->m_Particles.resize(1);
        system->m_Particles[0].m_Position = at;
        system->m_Particles[0].m_Type = &type;
        system->RegisterWithParticleManager(manager);
        systems.push_back(std::move(system));
    }
    ParticleManager::ResetForTests();
    for (auto _ : state) {
        manager.CollectIntoBuckets();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(count));
    for (auto& system : systems) system->UnregisterFromParticleManager();
}

}  // namespace

BENCHMARK(WriteQuadsPerBillboard);
BENCHMARK(BareLoopPerBillboard);
BENCHMARK(CollectionPerSystem)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
