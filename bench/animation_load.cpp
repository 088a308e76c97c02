// Loading 200 animation clips of a 60-bone skeleton (each bone turning and moving through 31
// keys over two seconds), three ways, each timed in every iteration of the same run:
//  - compiled: each clip's compiled file read from disk and taken in by its clip resource
//    (ResourceObjectAnimation::Read: header, skeletal record, bound to the skeleton), as every
//    load after the first does;
//  - import: each clip's ".x" file read from disk onto the model's kept source import, built
//    against the skeleton with the default tolerances and dropped again, as the first load does
//    before it writes the compiled file;
//  - floor: the compiled files' bytes read from disk, nothing made of them.
// Counters: "x_floor" = compiled / floor, "import_x" = import / compiled (how much the compiled
// files save).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchmarkData.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "models/CompiledModelRecords.h"
#include "models/ResourceObjectAnimation.h"
#include "models/XFileModel.h"
#include "models/animation/Animation.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenModel.h"
#include "resources/ResourceManager.h"

namespace {

constexpr int kBones = 60;
constexpr int kClips = 200;
constexpr int kKeys = 31;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string BoneName(int b) { return "Bone_" + std::to_string(b); }

// A tree of 60 bones, each a frame with one triangle: a spine of 20 with two limbs of 20.
std::string ModelText() {
    std::ostringstream out;
    out << "xof 0303txt 0032\nFrame Root {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
    int open = 0;
    auto bone = [&](int b) {
        out << "Frame " << BoneName(b) << " {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0.1,0,1;; }\n"
            << " Mesh M" << b << " { 3; 0;0;0;, 0.05;0;0;, 0;0.1;0;; 1; 3;0,1,2;; }\n";
    };
    for (int b = 0; b < 20; ++b, ++open) bone(b);
    for (int limb = 0; limb < 2; ++limb) {
        for (int b = 0; b < 20; ++b) bone(20 + limb * 20 + b);
        for (int b = 0; b < 20; ++b) out << "}\n";
    }
    for (; open > 0; --open) out << "}\n";
    out << "}\n";
    return out.str();
}

// Clip c: every bone turns about an axis of its own and sways, 31 keys over 9600 ticks.
std::string ClipText(int c) {
    std::ostringstream out;
    // The frames it names come first, as an exporter writes them.
    out << "xof 0303txt 0032\n";
    for (int b = 0; b < kBones; ++b) out << "Frame " << BoneName(b) << " { }\n";
    out << "AnimationSet Clip" << c << " {\n";
    for (int b = 0; b < kBones; ++b) {
        out << " Animation {\n  { " << BoneName(b) << " }\n  AnimationKey { 0; " << kKeys << ";\n";
        for (int k = 0; k < kKeys; ++k) {
            const double angle = 0.6 * std::sin(k * 0.3 + b * 0.1 + c * 0.01);
            out << "   " << k * 320 << ";4;" << std::cos(angle / 2) << "," << std::sin(angle / 2) * 0.6 << ","
                << std::sin(angle / 2) * 0.8 << ",0;;" << (k + 1 < kKeys ? "," : ";") << "\n";
        }
        out << "  }\n  AnimationKey { 2; " << kKeys << ";\n";
        for (int k = 0; k < kKeys; ++k)
            out << "   " << k * 320 << ";3;0," << 0.1 + 0.02 * std::sin(k * 0.4 + c) << ",0;;"
                << (k + 1 < kKeys ? "," : ";") << "\n";
        out << "  }\n }\n";
    }
    out << "}\n";
    return out.str();
}

// One clip built from its source onto the kept import; false when it gave no clip.
bool Import(XFileModel& source, Skeleton& skeleton, const std::string& path, Animation& clip) {
    source.SetNameFilter("");
    bool built = false;
    if (source.ReadAnimationFile(path, true)) {
        clip.SetKind(Animation::kSkeletal);
        source.ExtractAnimation(&clip, &skeleton, 0.01f, 0.1f, 0.001f);
        built = clip.GetSkeletal() != nullptr;
    }
    source.ClearAnimations();
    return built;
}

void BM_AnimationLoad(benchmark::State& state) {
    gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(new gfx::RecordingSystem()); });
    RenderDevice& device = RenderDevice::Instance();
    if (!device.CreateD3D()) {
        state.SkipWithError("no device");
        return;
    }
    device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);

    const std::string folder =
        (std::filesystem::temp_directory_path() / ("animation_load_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::string modelPath = folder + "/body.x";
    std::ofstream(modelPath, std::ios::binary) << ModelText();
    const std::string modelText = benchdata::ReadFileBytes(modelPath);
    XFileModel source(modelPath, reinterpret_cast<const uint8_t*>(modelText.data()), modelText.size());
    ResourceShaderMap map;
    std::unique_ptr<RenModel> render(source.BuildRenModel(true, &map, false));
    auto* skeleton = render ? dynamic_cast<Skeleton*>(render->GetSkeleton()) : nullptr;
    if (!skeleton || skeleton->GetBones().size() < size_t(kBones)) {
        state.SkipWithError("no 60-bone skeleton");
        return;
    }

    // The sources, and the compiled files the first load writes.
    std::vector<std::string> sources, compiled;
    for (int c = 0; c < kClips; ++c) {
        sources.push_back(folder + "/clip" + std::to_string(c) + ".x");
        compiled.push_back(folder + "/clip" + std::to_string(c) + ".qma");
        std::ofstream(sources.back(), std::ios::binary) << ClipText(c);
        ResourceObjectAnimation resource;
        if (!Import(source, *skeleton, sources.back(), resource.GetPlayback())) {
            state.SkipWithError("clip not built");
            return;
        }
        FileWriter writer;
        resource.Write(writer);
        std::ofstream(compiled.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(writer.GetBytes().data()), std::streamsize(writer.Size()));
    }

    std::vector<std::unique_ptr<ResourceObjectAnimation>> clips;
    for (int c = 0; c < kClips; ++c) clips.push_back(std::make_unique<ResourceObjectAnimation>());
    double fromCompiled = 0, imported = 0, floor = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < kClips; ++c) {
            const std::string bytes = benchdata::ReadFileBytes(compiled[size_t(c)]);
            FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
            if (!clips[size_t(c)]->Read(reader)) state.SkipWithError("compiled file not read");
            clips[size_t(c)]->GetPlayback().GetSkeletal()->Bind(skeleton);
        }
        fromCompiled += Seconds(start);
        for (auto& clip : clips) clip->Unload();

        start = std::chrono::steady_clock::now();
        for (int c = 0; c < kClips; ++c)
            if (!Import(source, *skeleton, sources[size_t(c)], clips[size_t(c)]->GetPlayback()))
                state.SkipWithError("clip not built");
        imported += Seconds(start);
        for (auto& clip : clips) clip->Unload();

        start = std::chrono::steady_clock::now();
        for (int c = 0; c < kClips; ++c) {
            const std::string bytes = benchdata::ReadFileBytes(compiled[size_t(c)]);
            benchmark::DoNotOptimize(bytes.data());
        }
        floor += Seconds(start);
    }
    state.counters["x_floor"] = floor > 0 ? fromCompiled / floor : 0;
    state.counters["import_x"] = fromCompiled > 0 ? imported / fromCompiled : 0;
    clips.clear();
    render.reset();
    ReleaseShaderMap(map);
    std::filesystem::remove_all(folder);
    ResourceManager::DestroyInstance();
    RenderDevice::DestroyInstance();
    gfx::SetSystemFactory(nullptr);
}

}  // namespace

BENCHMARK(BM_AnimationLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
