// The attached-sound manager's frame: 10 to 10,000 playing sounds following moving objects, a
// quarter of them on a component of the object's model.
//
// Ratio shown: BM_AttachedUpdate's "ratio", the cost of one record's update (the object's live
// check, the sound's playing check, its position or its component's, the position set) over the
// floor of walking a std::map of as many entries and reading one position each, timed in the
// same iterations. Goal: at most 3, and the same at every size.
// Flatness is judged over the floor: "per_record_10000_over_1000", a record's growth from 1,000
// to 10,000, over the floor's growth ("floor_10000_over_1000"), is "growth_over_floor" (goal: at
// most 1.3). Beyond the caches the floor's map walk grows too, and no update can grow less. The
// base is 1,000 because at 10 records a record's figure is mostly the two clock reads around one
// update (the floor's entry costs five times its cost at 1,000 for that alone); the plain figure,
// "per_record_10000_over_10", is still shown.
// The objects move between frames, untimed, and their component matrices are brought up to date
// untimed too: what the models cost to animate is theirs, not the manager's.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ai/AttachedSoundManager.h"
#include "audio/AudioPlayable.h"
#include "bench/BenchmarkData.h"
#include "core/ObjectRegistry.h"
#include "game/objects/PackageManager.h"
#include "models/WorldObjectModel.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "tests/audio/SilentPlayable.h"

namespace {

// A render model of three unit component boxes.
class ThreeBoxes : public RenModel {
public:
    ThreeBoxes() {
        RenBounds box;
        box.minimum = {-0.5f, -0.5f, -0.5f};
        box.maximum = {0.5f, 0.5f, 0.5f};
        m_Bounds.assign(3, box);
        m_PartTransforms.assign(2, MatrixIdentity());
    }
    bool Initialise(RenMesh*, RenMesh*, ItemList*, const std::vector<Matrix44>&, const std::vector<RenModelBoneInfo>&,
                    const std::vector<RenBounds>*, bool, bool, bool) override {
        return true;
    }
    void BuildShadowVolume(const gfx::VertexElement*) override {}
    void ComputeComponentBounds(uint32_t) override {}
};

class Scene {
public:
    explicit Scene(int count) {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        AttachedSoundManager::Destroy();
        for (int i = 0; i < count; ++i) {
            auto* source = new WorldObjectModel;
            const bool component = i % 4 == 0;
            if (component) source->GetRenderInstance()->SetModel(&m_Model);
            m_Sources.push_back(source);
            m_Sounds.push_back(std::make_unique<SilentPlayable3D>(4));
            AttachedSoundManager::Instance().Attach(m_Sounds.back().get(), source, component ? 2 : 0);
            m_Floor[m_Sounds.back().get()] = source;
        }
        m_Positions.resize(size_t(count));
    }
    ~Scene() {
        AttachedSoundManager::Destroy();
        m_Sounds.clear();
        for (WorldObjectModel* source : m_Sources) {
            source->GetRenderInstance()->SetModel(nullptr);
            delete source;
        }
        PackageManager::DestroyInstance();
    }

    // Every object a little further along, its component matrices brought up to date.
    void Move() {
        m_Step += 0.01f;
        for (size_t i = 0; i < m_Sources.size(); ++i) {
            Matrix44& world = m_Sources[i]->GetMatrix();
            world.m[3][0] = float(i % 100) + m_Step;
            world.m[3][2] = float(i / 100) - m_Step;
            RenModelInstance* instance = m_Sources[i]->GetRenderInstance();
            instance->MarkPartMatricesStale();
            benchmark::DoNotOptimize(instance->GetMatrices().data());
        }
    }
    double TimeUpdate() {
        const double start = benchdata::ThreadSeconds();
        AttachedSoundManager::Instance().Update();
        return benchdata::ThreadSeconds() - start;
    }
    double TimeFloor() {
        const double start = benchdata::ThreadSeconds();
        size_t i = 0;
        for (const auto& [sound, source] : m_Floor) m_Positions[i++] = source->GetPosition();
        benchmark::DoNotOptimize(m_Positions.data());
        return benchdata::ThreadSeconds() - start;
    }

    ThreeBoxes m_Model;
    std::vector<WorldObjectModel*> m_Sources;
    std::vector<std::unique_ptr<SilentPlayable3D>> m_Sounds;
    std::map<const void*, WorldObjectModel*> m_Floor;
    std::vector<Vec3> m_Positions;
    float m_Step = 0.0f;
};

void BM_AttachedUpdate(benchmark::State& state) {
    const int count = int(state.range(0));
    Scene scene(count);
    const int repeats = std::max(1, 20000 / count);
    double update = 0, floor = 0;
    for (auto _ : state) {
        for (int r = 0; r < repeats; ++r) {
            scene.Move();
            update += scene.TimeUpdate();
            floor += scene.TimeFloor();
        }
    }
    if (AttachedSoundManager::Instance().GetCount() != size_t(count)) state.SkipWithError("records were lost");
    const double records = double(state.iterations()) * repeats * count;
    state.counters["ns_per_record"] = update / records * 1e9;
    state.counters["ns_per_floor_entry"] = floor / records * 1e9;
    state.counters["ratio"] = update / floor;
    static std::map<int, std::pair<double, double>> perRecord;  // update, floor: seconds a record
    perRecord[count] = {update / records, floor / records};
    if (count == 10000 && perRecord.count(10) && perRecord.count(1000)) {
        state.counters["per_record_10000_over_10"] = perRecord[10000].first / perRecord[10].first;
        benchdata::GrowthOverFloor(state, "per_record_10000_over_1000", perRecord[10000].first / perRecord[1000].first,
                                   perRecord[10000].second / perRecord[1000].second, "floor_10000_over_1000");
    }
}
BENCHMARK(BM_AttachedUpdate)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
