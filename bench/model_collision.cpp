// Moving models' per-bone triangle cells and the rag-doll step.
//
// Ratios shown, each timed in interleaved pairs on the same queries in the same run:
// - BM_ModelRays / BM_ModelSpheres "ratio": the brute-force floor's time (every triangle of
//   every bone tested, no grid) over the per-bone cells' time (TestInFrame on each bone, as the
//   moving-polygon shape runs it), on generated skinned models of about 10 thousand and 100
//   thousand triangles; hit totals of both compared. Above 1 means the grid pays. No peer
//   library is linked here: the collision kit's own benchmark measures the kit against one.
// - BM_RagDollStep "per_bone_ratio": one step of 100 rag-dolls of 15 bones on generated terrain
//   over the floor of the sphere queries alone (one per bone, as the step asks the cells); the
//   rest of the step is fixed work per bone, so this should stay a small constant.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "platform/math/Math.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionPolygonData.h"
#include "world/CollisionQuery.h"
#include "world/PQColCell.h"
#include "world/RagDoll.h"

namespace {

using benchdata::ThreadSeconds;

constexpr int kBones = 16;
constexpr int kQueryCount = 2048;

struct Vertex {
    Vec3 p;
    uint8_t blend[4];
};

// A creature of 16 bones, each a closed tube of triangles about its bone's y axis, bones laid
// out along x with a twist each, with rays and spheres aimed at its bones.
struct SkinnedModel {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<std::vector<uint16_t>> boneIndices;
    CollisionPolygonData data;
    std::vector<Matrix44> matrices;
    std::vector<Vec3> start, end, centre;
    std::vector<float> radius;
    size_t triangles = 0;

    explicit SkinnedModel(int64_t wanted) {
        const int perBone = int(wanted / kBones);
        // rings x segments x 2 triangles per bone.
        const int segments = std::max(8, int(std::sqrt(double(perBone) / 2)));
        const int rings = std::max(2, perBone / (2 * segments));
        CollisionMeshSource source;
        source.blendOffset = 12;
        source.boneBoxes.push_back({{-1, -1, -1}, {1, 1, 1}});  // the root carries nothing
        boneIndices.resize(kBones);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> bump(-0.02f, 0.02f);
        for (int b = 0; b < kBones; ++b) {
            // Each bone's mesh in its own vertex range (16-bit indices per component).
            std::vector<Vertex> local;
            for (int r = 0; r <= rings; ++r)
                for (int s = 0; s < segments; ++s) {
                    const float a = 2 * float(M_PI) * float(s) / float(segments);
                    const float y = 2.0f * float(r) / float(rings);
                    const float rad = 0.4f + 0.1f * std::sin(y * 3) + bump(rng);
                    local.push_back({{rad * std::cos(a), y, rad * std::sin(a)}, {0, 0, 0, 0}});
                }
            auto& idx = boneIndices[size_t(b)];
            for (int r = 0; r < rings; ++r)
                for (int s = 0; s < segments; ++s) {
                    const uint16_t a = uint16_t(r * segments + s), c = uint16_t(r * segments + (s + 1) % segments);
                    const uint16_t d = uint16_t(a + segments), e = uint16_t(c + segments);
                    idx.insert(idx.end(), {a, d, c, c, d, e});  // outward faces
                }
            vertices.insert(vertices.end(), local.begin(), local.end());
            source.boneBoxes.push_back({{-0.6f, 0, -0.6f}, {0.6f, 2, 0.6f}});
            triangles += idx.size() / 3;
        }
        uint32_t base = 0;
        for (int b = 0; b < kBones; ++b) {
            CollisionMeshComponent c;
            c.vertices = reinterpret_cast<const uint8_t*>(vertices.data());
            c.vertexCount = uint32_t(vertices.size());
            c.stride = sizeof(Vertex);
            c.indices = boneIndices[size_t(b)].data();
            c.primitiveCount = uint32_t(boneIndices[size_t(b)].size() / 3);
            c.baseVertex = base;
            c.firstBone = uint32_t(b + 1);
            base += uint32_t((rings + 1) * segments);
            source.components.push_back(c);
        }
        data.Generate(source);
        matrices.resize(kBones + 1);
        for (int b = 0; b < kBones; ++b) {
            Matrix44 m = MatrixRotationZ(0.3f * float(b % 5) - 0.6f);
            m.m[3][0] = 1.5f * float(b);
            m.m[3][1] = 0.5f * float(b % 3);
            matrices[size_t(b + 1)] = m;
        }
        std::uniform_real_distribution<float> along(-1, 1.5f * kBones), h(-0.5f, 2.5f), side(-1, 1), r(0.05f, 0.4f);
        for (int i = 0; i < kQueryCount; ++i) {
            const Vec3 target{along(rng), h(rng), side(rng) * 0.3f};
            const Vec3 from{target.x + side(rng), target.y + side(rng), -4};
            start.push_back(from);
            end.push_back(from + (target - from) * 2.5f);
            centre.push_back({along(rng), h(rng), side(rng) * 0.8f});
            radius.push_back(r(rng));
        }
    }
};

SkinnedModel& ModelFor(int64_t triangles) {
    static std::map<int64_t, std::unique_ptr<SkinnedModel>> models;
    auto& m = models[triangles];
    if (!m) m = std::make_unique<SkinnedModel>(triangles);
    return *m;
}

// What the moving-polygon shape does: every bone's cell in its frame.
bool CellsTest(const SkinnedModel& m, CollisionQuery& q) {
    bool hit = false;
    for (size_t b = 0; b < m.matrices.size(); ++b)
        if (const PQColCell* cell = m.data.GetCell(uint32_t(b)))
            if (cell->TestInFrame(q, m.matrices[b])) hit = true;
    return hit;
}

// The floor: the same per-bone frames, every record of the bone tested in one flat list.
struct Flat {
    std::vector<std::unique_ptr<PQColCell>> cells;
    explicit Flat(const SkinnedModel& m) {
        for (size_t b = 0; b < m.data.GetCellCount(); ++b) {
            auto cell = std::make_unique<PQColCell>();
            std::vector<const PQColCell*> todo{m.data.GetCell(uint32_t(b))};
            while (!todo.empty()) {
                const PQColCell* c = todo.back();
                todo.pop_back();
                for (const ColTriangle& t : c->GetTriangleRecords()) cell->AddTriangle(t.p0, t.p1, t.p2, t.material);
                for (int i = 0; i < c->GetGridX() * c->GetGridY() * c->GetGridZ(); ++i)
                    if (c->GetChild(i)) todo.push_back(c->GetChild(i));
            }
            cell->BuildGrid(PQColCell::kMaxGridDepth);  // bounds only
            cells.push_back(std::move(cell));
        }
    }
    bool Test(const SkinnedModel& m, CollisionQuery& q) const {
        bool hit = false;
        for (size_t b = 0; b < m.matrices.size() && b < cells.size(); ++b)
            if (cells[b]->TestInFrame(q, m.matrices[b])) hit = true;
        return hit;
    }
};

Flat& FlatFor(int64_t triangles) {
    static std::map<int64_t, std::unique_ptr<Flat>> flats;
    auto& f = flats[triangles];
    if (!f) f = std::make_unique<Flat>(ModelFor(triangles));
    return *f;
}

void SideBySide(benchmark::State& state, bool spheres) {
    SkinnedModel& m = ModelFor(state.range(0));
    Flat& flat = FlatFor(state.range(0));
    auto batch = [&](auto&& test) {
        size_t hits = 0;
        for (int i = 0; i < kQueryCount; ++i) {
            CollisionQuery q = spheres ? CollisionQuery(m.centre[size_t(i)], m.centre[size_t(i)] + Vec3{0.8f, -0.3f, 0.2f},
                                                        m.radius[size_t(i)], {1, 1, 1})
                                       : CollisionQuery(m.start[size_t(i)], m.end[size_t(i)], 0, {1, 1, 1});
            hits += test(q) ? 1 : 0;
        }
        return hits;
    };
    double cellSeconds = 0, flatSeconds = 0;
    size_t cellHits = 0, flatHits = 0;
    bool cellsFirst = true;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const double t0 = ThreadSeconds();
            if (cellsFirst == (k == 0)) {
                cellHits += batch([&](CollisionQuery& q) { return CellsTest(m, q); });
                cellSeconds += ThreadSeconds() - t0;
            } else {
                flatHits += batch([&](CollisionQuery& q) { return flat.Test(m, q); });
                flatSeconds += ThreadSeconds() - t0;
            }
        }
        cellsFirst = !cellsFirst;
    }
    state.counters["triangles"] = double(m.triangles);
    // How the grid holds bone 1: records left in its root cell, and grid levels below it.
    const PQColCell* root = m.data.GetCell(1);
    int depth = 0;
    for (const PQColCell* c = root; c && c->HasGrid(); ++depth) {
        const PQColCell* next = nullptr;
        for (int i = 0; i < c->GetGridX() * c->GetGridY() * c->GetGridZ() && !next; ++i) next = c->GetChild(i);
        c = next;
    }
    state.counters["root_records"] = double(root ? root->GetTriangleRecordCount() : 0);
    state.counters["grid_depth"] = double(depth);
    state.counters["cells_per_s"] = double(state.iterations()) * kQueryCount / cellSeconds;
    state.counters["floor_per_s"] = double(state.iterations()) * kQueryCount / flatSeconds;
    state.counters["ratio"] = flatSeconds / cellSeconds;
    state.counters["hits"] = double(cellHits) / double(state.iterations());
    if (cellHits != flatHits) state.SkipWithError("the cells and the floor found different hit totals");
}

void BM_ModelRays(benchmark::State& state) {
    SideBySide(state, false);
}
void BM_ModelSpheres(benchmark::State& state) {
    SideBySide(state, true);
}
BENCHMARK(BM_ModelRays)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelSpheres)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- Rag-doll step ------------------------------------------------------------------------------

constexpr int kRagDolls = 100;
constexpr int kRagBones = 15;

class BenchBody : public GameObject, public RagDollParent {
    PQ_DECLARE_CLASS(BenchBody)
public:
    explicit BenchBody(const Vec3& at) {
        for (int i = 0; i <= kRagBones; ++i) {
            Matrix44 m = MatrixRotationY(0.4f * float(i));
            m.m[3][0] = at.x + 0.3f * float(i % 4);
            m.m[3][1] = at.y + 0.2f * float(i % 3);
            m.m[3][2] = at.z + 0.3f * float(i / 4);
            matrices.push_back(m);
        }
        start = matrices;
    }
    void SetRagDoll(RagDoll*) override {}
    float GetRagDollDensity() const override { return 1; }
    size_t GetComponentBoxCount() const override { return kRagBones + 1; }
    void GetComponentBox(size_t, Vec3& mn, Vec3& mx) const override {
        mn = {-0.15f, -0.1f, -0.1f};
        mx = {0.15f, 0.5f, 0.1f};
    }
    std::vector<Matrix44>* GetComponentMatrices() override { return &matrices; }
    void OnRagDollImpact(const Vec3&, const Vec3&, float, int) override {}
    void SetRagDollBounds(const Vec3&, const Vec3&, bool) override {}
    void UpdateRagDollContext() override {}

    std::vector<Matrix44> matrices, start;
};

struct RagDollScene {
    benchdata::Terrain terrain{64};
    CollisionCellStore store;
    std::vector<std::unique_ptr<BenchBody>> bodies;
    std::vector<std::unique_ptr<RagDoll>> ragDolls;

    RagDollScene() {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        PQColCell* cell = store.AddCell();
        const uint32_t tc = uint32_t(terrain.triangles.size() / 3), vc = uint32_t(terrain.vertices.size() / 3);
        auto tris = std::make_unique<uint32_t[]>(terrain.triangles.size());
        std::memcpy(tris.get(), terrain.triangles.data(), terrain.triangles.size() * 4);
        auto verts = std::make_unique<float[]>(terrain.vertices.size());
        std::memcpy(verts.get(), terrain.vertices.data(), terrain.vertices.size() * 4);
        auto mats = std::make_unique<const ResourceMaterial*[]>(tc);
        for (uint32_t i = 0; i < tc; ++i) mats[i] = nullptr;
        cell->SetMesh(std::move(tris), tc, std::move(verts), vc, std::move(mats));
        cell->BuildMeshModel();
        CollisionCellStore::SetCurrent(&store);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> xz(4, 60);
        for (int i = 0; i < kRagDolls; ++i) {
            const float x = xz(rng), z = xz(rng);
            // Resting on the surface: the step pushes them out, as a falling body's last frames.
            const float y = 4 * std::sin(x * 0.05f) * std::cos(z * 0.07f);
            bodies.push_back(std::make_unique<BenchBody>(Vec3{x, y, z}));
            ragDolls.push_back(std::make_unique<RagDoll>(bodies.back().get(), true));
        }
    }
    // Back to the first pose, moving, as every body was when the step was first measured.
    void Reset() {
        for (size_t i = 0; i < ragDolls.size(); ++i) {
            bodies[i]->matrices = bodies[i]->start;
            ragDolls[i]->Activate(0);
            ragDolls[i]->SetTimeActive(0);
            ragDolls[i]->SetBoneVelocity({0.5f, -1, 0.2f});
        }
    }
};

void BM_RagDollStep(benchmark::State& state) {
    static RagDollScene scene;
    double stepSeconds = 0, floorSeconds = 0;
    size_t hits = 0;
    for (auto _ : state) {
        scene.Reset();
        double t0 = ThreadSeconds();
        for (auto& r : scene.ragDolls) r->Update(1.0f / 30);
        stepSeconds += ThreadSeconds() - t0;
        // The floor: the sphere query of every bone alone, at the same place and size.
        t0 = ThreadSeconds();
        for (auto& r : scene.ragDolls)
            for (const PQRagDoll_Bone* bone : r->GetBones()) {
                CollisionQuery q;
                q.Set(bone->PosG, bone->PosG, bone->Radius * 1.2f, 1, 1, 1);
                hits += scene.store.TestAllCells(q, false) ? 1 : 0;
            }
        floorSeconds += ThreadSeconds() - t0;
    }
    const double bones = double(state.iterations()) * kRagDolls * kRagBones;
    state.counters["step_ns_per_bone"] = stepSeconds / bones * 1e9;
    state.counters["floor_ns_per_bone"] = floorSeconds / bones * 1e9;
    state.counters["per_bone_ratio"] = stepSeconds / floorSeconds;
    state.counters["floor_hits"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RagDollStep)->Unit(benchmark::kMillisecond);

}  // namespace
