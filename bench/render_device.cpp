// The drawing interface on the recording device and the buffer pools.
//
// BM_DrawWithBlockAndTexture: one fixed state block applied, one texture bound and one indexed
// draw (checked against its buffers), as every drawing pass does per item; "per_draw" is the time
// of the three calls. The goal is under 1 microsecond with the call log off; with it on (as tests
// run) the ratio log_on / log_off shows what the log costs.
//
// BM_PoolOperations / BM_MapOperations: 100,000 allocations and releases in one random order (the
// same for both), on an index-buffer pool and on a plain first-fit allocator over a std::map of
// free ranges that joins both neighbours at once; "per_op" is the time of one operation and
// "free_blocks" the free list's length at the end. The ratio pool / map shows what the pool's
// one-neighbour joining and its list order cost beside the simplest allocator.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenBufferPools.h"
#include "render/device/RenderDevice.h"
#include "render/states/FixedRenderObjects.h"

namespace {

const gfx::WindowHandle kWindow = reinterpret_cast<gfx::WindowHandle>(0x5A5A);

// The render device on a recording system whose log is on or off.
gfx::RecordingDevice* StartDevice(bool log) {
    gfx::SetSystemFactory([log] {
        auto* system = new gfx::RecordingSystem();
        system->Log().SetOn(log);
        return gfx::Ref<gfx::System>(system);
    });
    RenderDevice& device = RenderDevice::Instance();
    if (!device.CreateD3D()) return nullptr;
    device.CreateForWindow(kWindow);
    auto* system = dynamic_cast<gfx::RecordingSystem*>(device.GetD3D());
    return system ? system->CurrentDevice() : nullptr;
}

void StopDevice() {
    DestroyFixedRenderObjects();
    RenderDevice::DestroyInstance();
    gfx::SetSystemFactory(nullptr);
}

void BM_DrawWithBlockAndTexture(benchmark::State& state) {
    const bool log = state.range(0) != 0;
    CreateFixedRenderObjects();
    gfx::RecordingDevice* rec = StartDevice(log);
    if (!rec) {
        state.SkipWithError("no device");
        return;
    }
    gfx::Device* device = RenderDevice::Instance().GetDevice();
    // A mesh of 1,000 vertices and 600 triangles in the particle layout.
    RenVertexBuffer vertices(40, 1000, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged);
    RenIndexBuffer indices(1800, gfx::kUsageWriteOnly, gfx::kPoolManaged);
    auto* index = static_cast<uint16_t*>(indices.Lock(0));
    for (uint32_t i = 0; i < 1800; ++i) index[i] = static_cast<uint16_t>((i * 7) % 1000);
    indices.Unlock();
    gfx::Ref<gfx::Texture> texture;
    device->CreateTexture(64, 64, 1, 0, gfx::kFmtA8R8G8B8, gfx::kPoolManaged, texture);
    ParticleVertexDecl().Set();
    vertices.Set(0);
    indices.Set();
    device->BeginScene();
    RenStateBlock& block = ParticleStateBlock();
    auto* system = dynamic_cast<gfx::RecordingSystem*>(RenderDevice::Instance().GetD3D());
    int64_t draws = 0;
    for (auto _ : state) {
        block.Apply();
        device->SetTexture(0, texture.Get());
        device->DrawIndexedPrimitive(gfx::kPtTriangleList, 0, 0, 1000, 0, 600);
        if (log && (++draws & 0x3FFF) == 0) system->Log().Clear();
    }
    device->EndScene();
    if (rec->RefusedDrawCount() != 0) state.SkipWithError("draws were refused");
    state.counters["per_draw"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    texture = nullptr;
    StopDevice();
}
BENCHMARK(BM_DrawWithBlockAndTexture)->ArgName("log")->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// One operation of the random sequence: allocate `count` indices, or release the live
// allocation at `victim` (an index into the live list, taken modulo its length).
struct Op {
    bool allocate;
    uint32_t count;
    uint32_t victim;
};

const std::vector<Op>& Sequence() {
    static const std::vector<Op> ops = [] {
        std::vector<Op> list;
        std::mt19937 random(20240611);
        int live = 0;
        for (int i = 0; i < 100000; ++i) {
            const bool allocate = live == 0 || random() % 100 < 55;
            list.push_back({allocate, 1 + static_cast<uint32_t>(random() % 600), static_cast<uint32_t>(random())});
            live += allocate ? 1 : -1;
        }
        return list;
    }();
    return ops;
}

void BM_PoolOperations(benchmark::State& state) {
    if (!StartDevice(false)) {
        state.SkipWithError("no device");
        return;
    }
    size_t freeBlocks = 0;
    for (auto _ : state) {
        RenIndexBufferPool pool(0, gfx::kPoolManaged);
        std::vector<std::unique_ptr<RenIndexBuffer>> live;
        for (const Op& op : Sequence()) {
            if (op.allocate) {
                live.emplace_back(pool.Allocate(op.count));
            } else {
                const size_t at = op.victim % live.size();
                std::swap(live[at], live.back());
                live.pop_back();
            }
        }
        freeBlocks = pool.GetFreeBlockCount();
        state.PauseTiming();
        live.clear();
        state.ResumeTiming();
    }
    state.counters["free_blocks"] = static_cast<double>(freeBlocks);
    state.counters["per_op"] = benchmark::Counter(static_cast<double>(Sequence().size()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
    StopDevice();
}
BENCHMARK(BM_PoolOperations)->Unit(benchmark::kMillisecond);

// The peer: first fit over a map of free ranges by offset, chunks of 2 MiB, both neighbours
// joined at once.
class MapAllocator {
public:
    uint64_t Allocate(uint32_t bytes) {
        for (auto it = m_Free.begin(); it != m_Free.end(); ++it) {
            if (it->second < bytes) continue;
            const uint64_t at = it->first;
            const uint64_t rest = it->second - bytes;
            m_Free.erase(it);
            if (rest) m_Free.emplace(at + bytes, rest);
            return at;
        }
        const uint64_t chunk = m_End;
        const uint64_t size = std::max<uint64_t>(bytes, 2 * 1024 * 1024);
        m_End += size;
        if (size > bytes) m_Free.emplace(chunk + bytes, size - bytes);
        return chunk;
    }
    void Free(uint64_t at, uint32_t bytes) {
        uint64_t start = at, size = bytes;
        auto next = m_Free.lower_bound(at);
        if (next != m_Free.end() && next->first == at + bytes) {
            size += next->second;
            next = m_Free.erase(next);
        }
        if (next != m_Free.begin()) {
            auto before = std::prev(next);
            if (before->first + before->second == at) {
                start = before->first;
                size += before->second;
                m_Free.erase(before);
            }
        }
        m_Free.emplace(start, size);
    }
    size_t FreeCount() const { return m_Free.size(); }

private:
    std::map<uint64_t, uint64_t> m_Free;
    uint64_t m_End = 0;
};

void BM_MapOperations(benchmark::State& state) {
    size_t freeBlocks = 0;
    for (auto _ : state) {
        MapAllocator allocator;
        std::vector<std::pair<uint64_t, uint32_t>> live;
        for (const Op& op : Sequence()) {
            if (op.allocate) {
                live.emplace_back(allocator.Allocate(op.count * 2), op.count * 2);
            } else {
                const size_t at = op.victim % live.size();
                std::swap(live[at], live.back());
                allocator.Free(live.back().first, live.back().second);
                live.pop_back();
            }
        }
        freeBlocks = allocator.FreeCount();
        benchmark::DoNotOptimize(freeBlocks);
    }
    state.counters["free_blocks"] = static_cast<double>(freeBlocks);
    state.counters["per_op"] = benchmark::Counter(static_cast<double>(Sequence().size()),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_MapOperations)->Unit(benchmark::kMillisecond);

}  // namespace
