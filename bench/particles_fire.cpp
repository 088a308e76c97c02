// The fire effects on the processor, compared within one run:
// - the plasma splash's ground map: a splash started without a surface normal, its map at the
//   finest size (16 cells a side, 289 rays through the world query manager), against the same 289
//   bare rays cast by a loop (the floor). Goal: the splash's map within 1.1 times the bare rays
//   (its own work is the fan's arithmetic and the stored points);
// - the burning boxes: a fire on a body of 30 boxes, each on its own part matrix, emitting and
//   moving its particles frame after frame, against a bare loop doing the same arithmetic on the
//   same number of particles (born in a box, aged, grown, moved, blended, boxed). Per particle;
//   goal: at most 1.5 times the bare loop.
// Each pair is also timed side by side in one run (SplashMapOverRays, BurningOverBareLoop: the
// two sides take turns going first, on the thread's own clock), which prints the ratio the goal
// is judged on: "map_over_rays" (per ray) and "burning_over_bare" (per particle).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/Geometry.h"
#include "models/ModelDetailDynamic.h"
#include "models/ResourceObjectModel.h"
#include "particles/resources/ResourceParticleAnimatedOABB.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "render/models/RenModel.h"
#include "world/WorldObjectContext.h"

#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticlePlasmaSplash.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleSystemPlasmaSplash.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/WorldQueryManager.h"

namespace {

struct Session {
    Session() {
        clock.Reset(100.0);
        GameTime::SetSessionClock(&clock);
        GameObjectList::SetCurrent(&objects);
        SetParticleHost({nullptr, [] { return 0; }, nullptr, nullptr});  // no lights
    }
    ~Session() {
        objects.DestroyAll();
        SetParticleHost({});
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
    }
    GameTime clock;
    GameObjectList objects;
};

constexpr int kCells = 16;
constexpr int kRays = (kCells + 1) * (kCells + 1);

// The splash's map, once, from a fresh splash.
void MapOnce(const ResourcePtr<ResourceParticlePlasmaSplash>& ref) {
    auto* splash = new ParticleSystemPlasmaSplash;
    splash->Start(ref, {0, 0, 0}, 1.0f, nullptr);
    benchmark::DoNotOptimize(splash->GetMap().data());
    delete splash;
}

struct SplashLook {
    SplashLook() {
        look.m_Number = 0;  // the map alone
        look.m_MaxMapSize = look.m_MinMapSize = kCells;
    }
    ResourceParticlePlasmaSplash look;
    const ResourcePtr<ResourceParticlePlasmaSplash> ref{&look};
};

// The same fan of rays cast bare, their ends kept.
void BareRaysOnce(std::vector<Vec3>& points) {
    const Vec3 origin{0, 10, 0};
    points.clear();
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j <= kCells; ++j) {
            const float ai = 2.0f * float(i) / kCells - 1.0f, aj = 2.0f * float(j) / kCells - 1.0f;
            Collider ray;
            ray.m_Query.Set(origin, origin + Vec3{aj * 40.0f, -40.0f, ai * 40.0f}, 0.0f, 1.0f, 1.0f, 1.0f);
            WorldQueryManager::Instance().Collide(ray, nullptr);
            points.push_back(ray.m_Query.m_End);
        }
    benchmark::DoNotOptimize(points.data());
}

void SplashGroundMap(benchmark::State& state) {
    Session session;
    SplashLook splash;
    for (auto _ : state) MapOnce(splash.ref);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(SplashGroundMap);

void BareGroundRays(benchmark::State& state) {
    Session session;
    std::vector<Vec3> points;
    points.reserve(kRays);
    for (auto _ : state) BareRaysOnce(points);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(BareGroundRays);

void SplashMapOverRays(benchmark::State& state) {
    Session session;
    SplashLook splash;
    std::vector<Vec3> points;
    points.reserve(kRays);
    double map = 0.0, rays = 0.0;
    bool mapFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool doMap = (side == 0) == mapFirst;
            const double start = benchdata::ThreadSeconds();
            if (doMap)
                MapOnce(splash.ref);
            else
                BareRaysOnce(points);
            (doMap ? map : rays) += benchdata::ThreadSeconds() - start;
        }
        mapFirst = !mapFirst;
    }
    state.counters["map_over_rays"] = rays > 0 ? map / rays : 0.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRays);
}
BENCHMARK(SplashMapOverRays);

// ---- The burning boxes ------------------------------------------------------------------------------

// A render model of boxes only: box 0 the whole body, then one per part.
class Boxes : public RenModel {
public:
    Boxes(std::vector<RenBounds> boxes, std::vector<Matrix44> parts) {
        m_Bounds = std::move(boxes);
        m_PartTransforms = std::move(parts);
    }
    bool Initialise(RenMesh*, RenMesh*, ItemList*, const std::vector<Matrix44>&, const std::vector<RenModelBoneInfo>&,
                    const std::vector<RenBounds>*, bool, bool, bool) override {
        return true;
    }
    void BuildShadowVolume(const gfx::VertexElement*) override {}
    void ComputeComponentBounds(uint32_t) override {}
};

constexpr int kBodyBoxes = 30;
constexpr int kBurnFrames = 120;

struct Body {
    Body() {
        root.SetName("Bench_Root");
        AABoundingBox all;
        all.Set({-1000, -1000, -1000}, {1000, 1000, 1000});
        root.GetWorldBox() = all;
        WorldObjectContext::SetRoot(&root);
        std::vector<RenBounds> boxes(kBodyBoxes + 1);
        std::vector<Matrix44> parts(kBodyBoxes, MatrixIdentity());
        boxes[0].minimum = {-20, -1, -20};
        boxes[0].maximum = {20, 3, 20};
        for (int i = 1; i <= kBodyBoxes; ++i) {
            boxes[i].minimum = {0, 0, 0};
            boxes[i].maximum = {1, 1, 1};
            parts[size_t(i - 1)] = MatrixTranslation(float(i % 6) * 1.5f, 0.0f, float(i / 6) * 1.5f);
        }
        model.SetName("Bench_Body_Model");
        model.SetRenderModel(new Boxes(std::move(boxes), std::move(parts)));
        // Under the fire's own name, so that a fire takes it.
        tuning.SetName("AnimatedOABB_Fire_Resource");
        tuning.m_Rate = 60.0f;
        tuning.m_Life = 1.0f;
        tuning.m_Gravity = -0.5f;
        tuning.m_Drag = 0.5f;
        tuning.m_StartSize = 0.2f;
        tuning.m_EndSize = 1.0f;
        tuning.m_DontDrawProcessDist = 1e9f;
        body = new ModelDetailDynamic;
        body->SetModel(&model);
    }
    ~Body() {
        delete body;
        WorldObjectContext::SetRoot(nullptr);
    }
    WorldObjectContext root;
    ResourceObjectModel model;
    ResourceParticleAnimatedOABB tuning;
    ModelDetailDynamic* body = nullptr;
};

// The fire on the body, 120 frames of a thirtieth of a second a run; counted per particle
// emitted or moved.
// One fire's 120 frames; answers the particles it held, frame by frame, summed.
int64_t BurnOnce(GameTime& frames, Body& body) {
    int64_t particles = 0;
    auto* fire = new ParticleSystemAnimatedOABB;
    fire->SetType(0);
    fire->SetLifeTime(-1.0f);
    fire->SetModel(body.body);
    for (int frame = 0; frame < kBurnFrames; ++frame) {
        frames.Advance();
        fire->Process();
        particles += int64_t(fire->GetParticles().size());
    }
    benchmark::DoNotOptimize(fire->GetParticles().data());
    delete fire;
    return particles;
}

void BurningBoxes(benchmark::State& state) {
    Session session;
    // Frames of a thirtieth of a second, as the bare loop takes them.
    GameTime frames(true);
    frames.SetPaused(false);
    GameTime::SetSessionClock(&frames);
    Body body;
    int64_t particles = 0;
    for (auto _ : state) particles += BurnOnce(frames, body);
    GameTime::SetSessionClock(&session.clock);
    state.SetItemsProcessed(particles);
}
BENCHMARK(BurningBoxes);

// The floor: the same births (a point in a box through its matrix, a spread, a mirrored
// rectangle) and the same per-frame work on the same number of particle records, in one bare loop.

// The bare loop's 120 frames over the body's boxes; answers the particles it held, summed.
class BareBurn {
public:
    explicit BareBurn(Body& body) : r(body.tuning), matrices(*body.body->GetComponentMatrices()) {}
    int64_t Once() {
        const float volume = float(kBodyBoxes);
        const float scaleSize = std::pow(2.0f * volume, 0.25f), scaleRate = 1.0f / std::sqrt(2.0f * volume);
        const float dt = 1.0f / 30.0f;
        int64_t particles = 0;
        sparks.clear();
        for (int frame = 0; frame < kBurnFrames; ++frame) {
            for (int box = 1; box <= kBodyBoxes; ++box) {
                const int n = ParticleSystemAnimatedOABB::EmitCount(1.0f, r.m_Rate * scaleRate, dt);
                for (int k = 0; k < n; ++k) {
                    ParticleMoving& p = sparks.emplace_back();
                    const Vec3 local{ParticleRandomUnit(), ParticleRandomUnit(), ParticleRandomUnit()};
                    TransformPoint(local, matrices[size_t(box)], p.m_Position);
                    p.m_Velocity = {(0.5f - ParticleRandomUnit()) * r.m_Random, (0.5f - ParticleRandomUnit()) * r.m_Random,
                                    (0.5f - ParticleRandomUnit()) * r.m_Random};
                    const uint32_t bits = ParticleRandomR250();
                    p.m_U0 = bits & 1u ? r.m_MinU : r.m_MaxU;
                    p.m_V0 = bits & 2u ? r.m_MinV : r.m_MaxV;
                    p.m_Time = 0.0f;
                    p.m_Width = p.m_Height = r.m_StartSize;
                    p.m_Colour = r.m_StartColour;
                }
            }
            Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            size_t kept = 0;
            for (size_t i = 0; i < sparks.size(); ++i) {
                ParticleMoving& p = sparks[i];
                p.m_Time += dt;
                const float t = p.m_Time / r.m_Life;
                if (!(t < 1.0f)) continue;
                const float f = 1.0f - t;
                p.m_Width = p.m_Height = (r.m_StartSize + (1.0f - f * f) * (r.m_EndSize - r.m_StartSize)) * scaleSize;
                p.m_Velocity.y -= r.m_Gravity * dt * 10.0f;
                p.m_Velocity += (Vec3{0, 0, 0} - p.m_Velocity) * (dt * r.m_Drag);
                p.m_Position += p.m_Velocity * dt;
                uint32_t c = 0;
                for (int shift = 0; shift < 32; shift += 8)
                    c |= uint32_t(float((r.m_StartColour >> shift) & 0xFFu) * (1.0f - t) +
                                  float((r.m_EndColour >> shift) & 0xFFu) * t)
                         << shift;
                p.m_Colour = c;
                lo = Vec3Minimize(lo, p.m_Position);
                hi = Vec3Maximize(hi, p.m_Position);
                if (kept != i) sparks[kept] = p;
                ++kept;
            }
            sparks.resize(kept);
            benchmark::DoNotOptimize(lo);
            benchmark::DoNotOptimize(hi);
            particles += int64_t(sparks.size());
        }
        benchmark::DoNotOptimize(sparks.data());
        return particles;
    }

private:
    const ResourceParticleAnimatedOABB& r;
    std::vector<Matrix44> matrices;
    std::vector<ParticleMoving> sparks;
};

void BareBurningLoop(benchmark::State& state) {
    Session session;
    Body body;
    BareBurn bare(body);
    int64_t particles = 0;
    for (auto _ : state) particles += bare.Once();
    state.SetItemsProcessed(particles);
}
BENCHMARK(BareBurningLoop);

void BurningOverBareLoop(benchmark::State& state) {
    Session session;
    GameTime frames(true);
    frames.SetPaused(false);
    GameTime::SetSessionClock(&frames);
    Body body;
    BareBurn bare(body);
    double fireSeconds = 0.0, bareSeconds = 0.0;
    int64_t fireParticles = 0, bareParticles = 0;
    bool fireFirst = true;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const bool doFire = (side == 0) == fireFirst;
            const double start = benchdata::ThreadSeconds();
            if (doFire)
                fireParticles += BurnOnce(frames, body);
            else
                bareParticles += bare.Once();
            (doFire ? fireSeconds : bareSeconds) += benchdata::ThreadSeconds() - start;
        }
        fireFirst = !fireFirst;
    }
    GameTime::SetSessionClock(&session.clock);
    if (fireParticles > 0 && bareParticles > 0 && bareSeconds > 0)
        state.counters["burning_over_bare"] =
            (fireSeconds / double(fireParticles)) / (bareSeconds / double(bareParticles));
    state.SetItemsProcessed(fireParticles);
}
BENCHMARK(BurningOverBareLoop);

}  // namespace
