// Moving world models: 10,000 world models in a context tree (a 1,000 m square world, 10 strips
// of 10 cells of 3 x 3 rooms), each moved once per iteration with SetMatrix, which re-places it
// in the tree, recomputes its box (the box its model box's eight corners give), hands the box to
// its render instance and marks the instance's two component matrices stale (they are computed
// when something reads them, at most once per frame, not once per move). The floor: 10,000
// plain placed objects of the same size in the same tree, each given its new box and re-filed
// with UpdateContext. Both lists get the same moves in each iteration, taking turns at going
// first.
//
// Counter "x_floor": world-model time / plain-object time (the cost per model against the bare
// re-filing it cannot avoid). Goal: at most 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "models/ResourceObjectModel.h"
#include "models/WorldObjectModel.h"
#include "platform/math/Math.h"
#include "world/WorldObject.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {

constexpr int kObjects = 10000;
constexpr float kSize = 1000.0f;
constexpr float kCell = 100.0f;
constexpr float kHeight = 50.0f;

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

// A render model of a one-metre box with two components.
class CrateModel : public RenModel {
public:
    CrateModel() {
        RenBounds whole;
        whole.minimum = {0, 0, 0};
        whole.maximum = {1, 1, 1};
        m_Bounds = {whole, whole, whole};
        m_PartTransforms = {MatrixTranslation(0, 0.5f, 0), MatrixTranslation(0.5f, 0, 0)};
    }
    bool Initialise(RenMesh*, RenMesh*, ItemList*, const std::vector<Matrix44>&, const std::vector<RenModelBoneInfo>&,
                    const std::vector<RenBounds>*, bool, bool, bool) override {
        return true;
    }
    void BuildShadowVolume(const gfx::VertexElement*) override {}
    void ComputeComponentBounds(uint32_t) override {}
};

class PlainCrate : public WorldObject {
    PQ_DECLARE_CLASS(PlainCrate)
public:
    void Place(const Vec3& at) { m_Box.Set(at, {at.x + 1, at.y + 1, at.z + 1}); }
};

struct World {
    WorldObjectContext* root = nullptr;
    ResourceObjectModel* model = nullptr;
    std::vector<WorldObjectModel*> models;
    std::vector<PlainCrate*> plain;
    std::vector<Vec3> places;

    World() {
        root = Make(nullptr, Box({0, 0, 0}, {kSize, kHeight, kSize}));
        WorldObjectContext::SetRoot(root);
        for (int i = 0; i < 10; ++i) {
            const float x0 = i * kCell;
            WorldObjectContext* strip = Make(root, Box({x0, 0, 0}, {x0 + kCell, kHeight, kSize}));
            for (int j = 0; j < 10; ++j) {
                const float z0 = j * kCell;
                WorldObjectContext* cell = Make(strip, Box({x0, 0, z0}, {x0 + kCell, kHeight, z0 + kCell}));
                const float r = kCell / 3;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        Make(cell, Box({x0 + a * r, 0, z0 + b * r}, {x0 + (a + 1) * r, kHeight, z0 + (b + 1) * r}));
            }
        }
        model = new ResourceObjectModel;
        model->SetName("Bench_CrateModel");
        model->SetRenderModel(new CrateModel);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> across(1, kSize - 2), up(0, kHeight - 2);
        for (int i = 0; i < kObjects; ++i) {
            const Vec3 at{across(random), up(random), across(random)};
            places.push_back(at);
            auto* crate = new WorldObjectModel;
            crate->SetModel(model);
            crate->SetPosition(at);
            models.push_back(crate);
            auto* bare = new PlainCrate;
            bare->Place(at);
            bare->UpdateContext();
            plain.push_back(bare);
        }
    }
    ~World() {
        root->DeleteAllObjects();
        delete root;
        WorldObjectContext::SetRoot(nullptr);
        WorldQueryManager::DestroyInstance();
        delete model;
    }
    static WorldObjectContext* Make(WorldObjectContext* parent, const AABoundingBox& box) {
        auto* context = new WorldObjectContext;
        context->GetWorldBox() = box;
        if (parent) parent->AddChild(context);
        return context;
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_MoveWorldModels(benchmark::State& state) {
    World world;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> step(-2, 2), turn(0, 6.2831853f);
    double modelTime = 0, plainTime = 0;
    int iteration = 0;
    for (auto _ : state) {
        // The moves of this iteration, the same for both lists.
        std::vector<Matrix44> moves(world.places.size());
        for (size_t i = 0; i < moves.size(); ++i) {
            Vec3& at = world.places[i];
            at.x = std::clamp(at.x + step(random), 1.0f, kSize - 2);
            at.z = std::clamp(at.z + step(random), 1.0f, kSize - 2);
            moves[i] = MatrixRotationY(turn(random));
            moves[i].m[3][0] = at.x;
            moves[i].m[3][1] = at.y;
            moves[i].m[3][2] = at.z;
        }
        auto runModels = [&] {
            const auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < moves.size(); ++i) world.models[i]->SetMatrix(moves[i]);
            modelTime += Seconds(start);
        };
        auto runPlain = [&] {
            const auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < moves.size(); ++i) {
                world.plain[i]->Place(world.places[i]);
                world.plain[i]->UpdateContext();
            }
            plainTime += Seconds(start);
        };
        if (iteration++ % 2) {
            runModels();
            runPlain();
        } else {
            runPlain();
            runModels();
        }
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["x_floor"] = plainTime > 0 ? modelTime / plainTime : 0;
    state.counters["ns_per_model"] = modelTime / double(state.iterations() * kObjects) * 1e9;
    state.counters["ns_per_plain"] = plainTime / double(state.iterations() * kObjects) * 1e9;
}
BENCHMARK(BM_MoveWorldModels)->Unit(benchmark::kMillisecond);

}  // namespace
