// Posing 1,000 instances of a 60-bone model that blend two keyed clips (each bone turning and
// moving through 31 keys over two seconds), each way timed in every iteration of the same run:
//  - blend: per instance, both clips applied (SkeletalAnimation::Apply, the second adding to the
//    first) and the skeleton composed into the instance's matrices (Skeleton::Update), as the
//    blend set does every frame;
//  - floor: per instance and bone, the same work without any sampling: one quaternion turned into
//    a matrix and one matrix product, from quaternions worked out beforehand.
// Two ways of playing: "forward" advances every instance by 1/60 s per iteration (the rotation
// hints find the next keys at once); "scrub" jumps to unrelated times (every hint misses).
// Counter "x_floor" = blend / floor.
//
// Second benchmark: the key reduction of a 60-bone, 10-second clip sampled at 30 keys a second
// (rotation, position and scale keys per bone, the rotations mostly smooth), each bone's record
// converted into a track with the default tolerances, against appending every source key to a
// track unchanged. Counters: "ns_per_key" for the reduction per source key, "x_copy" = reduction
// / plain appending.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/SkeletalPose.h"
#include "core/Hash.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "models/import/XFileAnimation.h"
#include "platform/math/Math.h"
#include "render/models/RenModelKinds.h"
#include "render/models/RenModelInstance.h"

namespace {

constexpr int kBones = 60;
constexpr int kInstances = 1000;
constexpr int kKeys = 31;
constexpr uint32_t kLengthTicks = 2 * 4800;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

using benchpose::PoseModel;

std::unique_ptr<SkeletalAnimation> MakeClip(float phase) {
    auto clip = std::make_unique<SkeletalAnimation>(kLengthTicks);
    benchpose::AddTracks(*clip, kBones, kKeys, kLengthTicks, phase);
    clip->SetDuration(2.0f);
    return clip;
}

void BM_SkeletalAnimation(benchmark::State& state) {
    const bool scrub = state.range(0) != 0;
    PoseModel model(kBones, benchpose::MakeSkeleton(kBones));
    auto* skeleton = dynamic_cast<Skeleton*>(model.GetSkeleton());
    std::vector<std::unique_ptr<RenModelInstance>> instances;
    for (int i = 0; i < kInstances; ++i) {
        instances.push_back(std::make_unique<RenModelInstance>());
        instances.back()->SetModel(&model);
    }
    auto walk = MakeClip(0.0f), wave = MakeClip(1.3f);
    walk->Bind(skeleton);
    wave->Bind(skeleton);

    // The floor's inputs: one quaternion and one local matrix per instance and bone.
    std::vector<Quat> rotations(size_t(kInstances) * kBones);
    for (size_t i = 0; i < rotations.size(); ++i) rotations[i] = QuatRotationAxis({0.3f, 1.0f, 0.2f}, 0.001f * float(i % 997));
    std::vector<std::vector<Matrix44>> floorMatrices(kInstances, std::vector<Matrix44>(kBones + 1));

    double blended = 0, floor = 0;
    uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kInstances; ++i) {
            const float t = scrub ? float((uint32_t(i) * 7919u + frame * 104729u) % 2000u) * 0.001f
                                  : float(i % 120) / 60.0f + float(frame) / 60.0f;
            RenModelInstance& instance = *instances[size_t(i)];
            walk->Apply(instance, t, 0.7f, true);
            wave->Apply(instance, t * 0.9f, 0.3f, false);
            std::vector<Matrix44>& matrices = instance.GetMatrices();
            const Matrix44 world = matrices[0];
            skeleton->Update(&world, matrices);
        }
        blended += Seconds(start);
        benchmark::DoNotOptimize(instances.back()->GetMatrices().data());

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kInstances; ++i) {
            std::vector<Matrix44>& matrices = floorMatrices[size_t(i)];
            for (int b = 0; b < kBones; ++b) {
                const Matrix44 local = MatrixRotationQuaternion(rotations[size_t(i) * kBones + size_t(b)]);
                matrices[size_t(b) + 1] = MatrixMultiply(local, matrices[size_t(b)]);
            }
        }
        floor += Seconds(start);
        benchmark::DoNotOptimize(floorMatrices.back().data());
    }
    state.counters["x_floor"] = floor > 0 ? blended / floor : 0;
    instances.clear();
}

// One bone's source keys: 301 of each kind over 48,000 ticks.
modelimport::XFileAnimation SourceRecord(int bone) {
    modelimport::XFileAnimation record;
    for (int k = 0; k <= 300; ++k) {
        const uint32_t time = uint32_t(k) * 160u;
        const float a = 0.5f * std::sin(float(k) * 0.05f + float(bone)) + (k % 40 == 0 ? 0.2f : 0.0f);
        record.m_RotationKeys.push_back({time, QuatRotationAxis({0.2f, 1.0f, 0.1f}, a)});
        record.m_PositionKeys.push_back({time, {0.0f, 0.1f * std::cos(float(k) * 0.03f), 0.0f}});
        record.m_ScaleKeys.push_back({time, {1.0f, 1.0f, 1.0f}});
    }
    return record;
}

void BM_KeyReduction(benchmark::State& state) {
    std::vector<modelimport::XFileAnimation> sources;
    for (int b = 0; b < kBones; ++b) sources.push_back(SourceRecord(b));
    size_t sourceKeys = 0;
    for (const auto& s : sources) sourceKeys += s.m_RotationKeys.size() + s.m_PositionKeys.size() + s.m_ScaleKeys.size();
    double reduced = 0, copied = 0;
    size_t kept = 0;
    for (auto _ : state) {
        // The conversion changes its record: each pass works on fresh copies, made untimed.
        std::vector<modelimport::XFileAnimation> work = sources;
        auto start = std::chrono::steady_clock::now();
        kept = 0;
        for (auto& record : work) {
            AnimationTrack track("B", Hash("B"));
            record.ConvertScaleKeys(track, 0.01f);
            record.ConvertRotationKeys(track, 0.5f);
            record.ConvertPositionKeys(track, 0.01f);
            kept += track.GetRotateKeys().size() + track.GetPositionKeys().size() + track.GetScaleKeys().size();
        }
        reduced += Seconds(start);

        start = std::chrono::steady_clock::now();
        for (const auto& record : sources) {
            AnimationTrack track("B", Hash("B"));
            for (const auto& key : record.m_ScaleKeys) track.AddScaleKey(key.value, key.time);
            for (const auto& key : record.m_RotationKeys) track.AddRotateKey(key.value, key.time);
            for (const auto& key : record.m_PositionKeys) track.AddPositionKey(key.value, key.time);
            benchmark::DoNotOptimize(track.GetRotateKeys().data());
        }
        copied += Seconds(start);
    }
    const double passes = double(state.iterations());
    state.counters["ns_per_key"] = passes > 0 ? reduced * 1e9 / (passes * double(sourceKeys)) : 0;
    state.counters["x_copy"] = copied > 0 ? reduced / copied : 0;
    state.counters["kept"] = double(kept);
}

}  // namespace

BENCHMARK(BM_KeyReduction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkeletalAnimation)->ArgName("scrub")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
