// Terrain cut by zone and compiled, on generated ground of 10,000 and 100,000 triangles (a
// rolling height field in two shaders, rock on one half and ash on the other) under a root zone
// holding 4 or 16 nested zones whose faces cross the triangles. Each iteration times, in
// the same run:
//  - cut: the cutting constructor over the root (every zone takes its triangles, those across
//    its faces split and clipped) and Compile on every zone's object (weld, vertex-cache order,
//    the pre-lit model with its parts and raw geometry);
//  - floor: the same triangles, uncut, welded and ordered for the vertex cache by shader, the
//    work a compile cannot avoid;
//  - load: the compiled terrain file read back into the level (models, cells, maps), against
//    reading its bytes from disk alone, eight times each an iteration after the first, on the
//    thread's processor clock. The first load also makes the device's buffer chunks of
//    the pre-lit models (2 MiB each, which the headless device fills with zeros: a cost of the
//    level's first model, not of the file's bytes); one of its objects is then kept out of the
//    level for the run, so that the later loads find the chunks made, as every model after the
//    first does.
// Counters: "cut_x_floor" = cut / floor (goal at most 3); "cut_ns_tri" per triangle (the 100,000
// rows within 1.5 x of the 10,000 ones); "load_x_bytes" = load / bytes over the later loads
// (goal at most 8); "first_load_x_bytes" the same for the first load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "models/CompiledTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/mesh/Mesh.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenModelKinds.h"
#include "resources/ResourceManager.h"
#include "tests/support/TerrainModels.h"
#include "world/CollisionCellStore.h"
#include "world/WorldObjectContext.h"

namespace {

namespace fs = std::filesystem;

// Loads and reads timed in each iteration after the first.
constexpr int kLoadPairs = 8;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool StartDevice() {
    static bool started = [] {
        gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(new gfx::RecordingSystem()); });
        RenderDevice& device = RenderDevice::Instance();
        if (device.CreateD3D()) device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        return device.GetDevice() != nullptr;
    }();
    return started;
}

// The ground over (0, 0) to (400, 400): a height field of cells x cells squares.
std::vector<terrain_test::Group> Ground(int triangles, RenShader* rock, RenShader* ash) {
    const int cells = int(std::lround(std::sqrt(double(triangles) / 2.0)));
    const float size = 400.0f / float(cells);
    std::vector<TerrainTriangle> all = terrain_test::Grid(0.0f, 0.0f, cells, size, [](float x, float z) {
        return 8.0f * std::sin(x * 0.03f) * std::cos(z * 0.02f);
    });
    terrain_test::Group first{rock, {}}, second{ash, {}};
    for (const TerrainTriangle& t : all) (t.v[0].position.x < 200.0f ? first : second).triangles.push_back(t);
    return {first, second};
}

class Level {
public:
    Level(int zones, const std::vector<terrain_test::Group>& groups) : m_Groups(groups) {
        CollisionCellStore::SetCurrent(&m_Store);
        m_Root = new WorldObjectContext;
        m_Root->SetName("Bench_Root");
        AABoundingBox all;
        all.Set({-10, -100, -10}, {410, 100, 410});
        m_Root->GetWorldBox() = all;
        WorldObjectContext::SetRoot(m_Root);
        // Nested zones a little off the grid's lines, so that their faces cut through triangles:
        // 4 zones are one over most of the ground holding three of its quarters; 16 are the four
        // quarters, each holding three of its own quarters (the fourth quarter's triangles stay
        // with the zone above).
        auto add = [](WorldObjectContext* parent, const std::string& name, float x0, float z0, float x1, float z1) {
            auto* zone = new WorldObjectContext;
            zone->SetName(name);
            AABoundingBox box;
            box.Set({x0 + 0.37f, -50, z0 + 0.37f}, {x1 - 0.21f, 50, z1 - 0.21f});
            zone->GetWorldBox() = box;
            parent->AddChild(zone);
            return zone;
        };
        auto quarters = [&](WorldObjectContext* parent, const std::string& name, float x0, float z0, float size) {
            const float half = size / 2.0f;
            for (int q = 0; q < 3; ++q) {
                const float qx = x0 + float(q % 2) * half, qz = z0 + float(q / 2) * half;
                add(parent, name + "_" + std::to_string(q), qx, qz, qx + half, qz + half);
            }
        };
        if (zones == 4) {
            quarters(add(m_Root, "Bench_Zone", 0, 0, 400, 400), "Bench_Zone", 0, 0, 400);
        } else {
            for (int q = 0; q < 4; ++q) {
                const float qx = float(q % 2) * 200.0f, qz = float(q / 2) * 200.0f;
                const std::string name = "Bench_Zone_" + std::to_string(q);
                quarters(add(m_Root, name, qx, qz, qx + 200, qz + 200), name, qx, qz, 200);
            }
        }
        // The ground as models of at most 20,000 triangles each (their 16-bit meshes hold
        // 65,536 vertices at most), strips of whole rows, as a level's terrain is made of several.
        std::vector<terrain_test::Group> chunk;
        size_t inChunk = 0;
        auto flush = [&] {
            if (!inChunk) return;
            ResourceObjectModel* model = terrain_test::ModelResource(
                "Bench_Ground_Model_" + std::to_string(m_Resources.size()), terrain_test::BuildModel(chunk));
            model->AddRef();  // kept across the iterations' terrain models
            m_Resources.push_back(model);
            chunk.clear();
            inChunk = 0;
        };
        for (const terrain_test::Group& group : m_Groups)
            for (size_t first = 0; first < group.triangles.size(); first += kChunkTriangles) {
                const size_t n = std::min(kChunkTriangles, group.triangles.size() - first);
                if (inChunk + n > kChunkTriangles) flush();
                chunk.push_back({group.shader, std::vector<TerrainTriangle>(group.triangles.begin() + long(first),
                                                                            group.triangles.begin() + long(first + n))});
                inChunk += n;
            }
        flush();
    }
    ~Level() {
        Clear();
        for (ResourceObjectModel* model : m_Resources) model->Release();
        delete m_Root;
        WorldObjectContext::SetRoot(nullptr);
        CollisionCellStore::SetCurrent(nullptr);
    }
    // A fresh terrain model of the ground in the root, as a level's start has it.
    void PlaceGround() {
        for (size_t i = 0; i < m_Resources.size(); ++i)
            terrain_test::Terrain("Bench_Ground_" + std::to_string(i), m_Resources[i], Matrix44(), m_Root);
    }
    std::vector<ModelTerrainCompiled*> Compiled() const {
        std::vector<WorldObject*> objects;
        m_Root->CollectSubtreeObjects(objects);
        std::vector<ModelTerrainCompiled*> out;
        for (WorldObject* object : objects)
            if (auto* compiled = dynamic_cast<ModelTerrainCompiled*>(object)) out.push_back(compiled);
        return out;
    }
    void Clear() {
        for (ModelTerrainCompiled* object : Compiled()) delete object;
    }
    const std::vector<terrain_test::Group>& Groups() const { return m_Groups; }

private:
    CollisionCellStore m_Store;
    WorldObjectContext* m_Root = nullptr;
    static constexpr size_t kChunkTriangles = 20000;
    std::vector<ResourceObjectModel*> m_Resources;
    std::vector<terrain_test::Group> m_Groups;
};

// The floor: each shader's triangles as one mesh, welded and ordered, as Compile does a part.
void WeldUncut(const std::vector<terrain_test::Group>& groups) {
    for (const terrain_test::Group& group : groups) {
        for (size_t first = 0; first < group.triangles.size(); first += ModelTerrainCompiled::kMaxPartTriangles) {
            const uint32_t n = uint32_t(std::min<size_t>(ModelTerrainCompiled::kMaxPartTriangles,
                                                         group.triangles.size() - first));
            std::unique_ptr<mesh::Mesh> part =
                mesh::Mesh::Create(n, 3 * n, mesh::kMeshSystemMem, terrain_test::TerrainLayout());
            for (uint32_t t = 0; t < n; ++t) {
                std::memcpy(part->GetVertex(3 * t), group.triangles[first + t].v, sizeof(TerrainTriangle));
                for (uint32_t k = 0; k < 3; ++k) part->SetIndex(size_t(t) * 3 + k, 3 * t + k);
            }
            ModelTerrainCompiled::WeldAndOptimise(part);
            benchmark::DoNotOptimize(part);
        }
    }
}

void BM_TerrainCompile(benchmark::State& state) {
    if (!StartDevice()) {
        state.SkipWithError("no device");
        return;
    }
    const int triangles = int(state.range(0));
    const int zones = int(state.range(1));
    const fs::path root = fs::temp_directory_path() / ("terrain_bench_" + std::to_string(::getpid()));
    fs::create_directories(root);
    // The shader programs of an installation: without them every model made would look for its
    // programs again, a cost no game's level pays.
    fs::copy(fs::path(ENGINE_SOURCE_DIR) / "data" / "Shaders", root / "Shaders",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    DataRootNode().SetName(root.string());
    CompiledTerrain::SetLevel("Level_Bench", DataRootNode().GetFullPath() + "OV\\Level_Bench\\");
    ResourceShader* rock = terrain_test::Shader("Shader_Bench_Rock");
    ResourceShader* ash = terrain_test::Shader("Shader_Bench_Ash");
    // Held for the run: the compiled terrain lets its resources go at every load.
    rock->AddRef();
    ash->AddRef();
    double cut = 0.0, floor = 0.0, load = 0.0, bytes = 0.0, firstLoad = 0.0, firstBytes = 0.0;
    int loads = 0;
    ModelTerrainCompiled* keeper = nullptr;
    {
        Level level(zones, Ground(triangles, rock->GetShader(), ash->GetShader()));
        const std::string file = plat::ResolvePath(CompiledTerrain::GetFilePath());
        for (auto _ : state) {
            level.PlaceGround();
            auto start = std::chrono::steady_clock::now();
            auto* top = new ModelTerrainCompiled(WorldObjectContext::GetRoot(), nullptr);
            for (ModelTerrainCompiled* object : level.Compiled()) object->Compile();
            cut += Seconds(start);
            (void)top;

            start = std::chrono::steady_clock::now();
            WeldUncut(level.Groups());
            floor += Seconds(start);

            // The file, written untimed, then read back in its place.
            CompiledTerrain& compiled = CompiledTerrain::Instance();
            compiled.BuildSignature();
            for (const auto& [name, resource] :
                 {std::pair{"CompiledTerrainMaterial_0", rock}, std::pair{"CompiledTerrainMaterial_1", ash}})
                compiled.GetReferenceMap()[name].Set(resource);
            if (!compiled.Save()) state.SkipWithError("compiled terrain not written");
            level.Clear();
            // The file read back in its place, then its bytes read alone; after the first load,
            // several pairs taking turns going first, each side on the thread's own clock (a
            // millisecond of wall clock beside a loaded machine's other work was not readable).
            const auto loadOnce = [&] {
                const double begin = benchdata::ThreadSeconds();
                if (!compiled.Load()) state.SkipWithError("compiled terrain not read");
                return benchdata::ThreadSeconds() - begin;
            };
            const auto readOnce = [&] {
                const double begin = benchdata::ThreadSeconds();
                std::ifstream in(file, std::ios::binary);
                std::vector<char> raw(size_t(fs::file_size(file)));
                in.read(raw.data(), std::streamsize(raw.size()));
                benchmark::DoNotOptimize(raw.data());
                return benchdata::ThreadSeconds() - begin;
            };
            if (!keeper) {
                firstLoad = loadOnce();
                firstBytes = readOnce();
                const std::vector<ModelTerrainCompiled*> objects = level.Compiled();
                if (!objects.empty()) {
                    keeper = objects.front();
                    keeper->RemoveFromContext();
                }
            } else {
                for (int pair = 0; pair < kLoadPairs; ++pair) {
                    if (pair % 2 == 0) {
                        load += loadOnce();
                        bytes += readOnce();
                    } else {
                        bytes += readOnce();
                        load += loadOnce();
                    }
                    ++loads;
                    if (pair + 1 < kLoadPairs) level.Clear();
                }
            }
            level.Clear();
            CompiledTerrain::DestroyInstance();
        }
        delete keeper;
    }
    const double n = double(state.iterations());
    state.counters["triangles"] = triangles;
    state.counters["zones"] = zones;
    state.counters["cut_x_floor"] = cut / floor;
    state.counters["cut_ns_tri"] = cut / n / triangles * 1e9;
    state.counters["load_x_bytes"] = load / bytes;
    state.counters["first_load_x_bytes"] = firstLoad / firstBytes;
    state.counters["load_ms"] = loads > 0 ? load / double(loads) * 1e3 : 0.0;
    state.counters["bytes_ms"] = loads > 0 ? bytes / double(loads) * 1e3 : 0.0;
    ResourceManager::DestroyInstance();
    RenModelRigid::ReleaseSharedBuffers();
    RenModelRigidPreLit::ReleaseSharedBuffers();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

}  // namespace

BENCHMARK(BM_TerrainCompile)
    ->Args({10000, 4})
    ->Args({10000, 16})
    ->Args({100000, 4})
    ->Args({100000, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
