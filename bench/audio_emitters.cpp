// The placed sound emitters: ambient sound objects and folio playables, processed frame by frame
// for 60 s of game time at 30 frames a second, the mixing left out (the voices are neither
// refilled nor mixed).
//
//  - BM_Emitters/N: N ambient objects (looping, so each looks at its sound every half second)
//    and N/10 playing folios (a group due every one to three seconds); per frame, each object's
//    ProcessFrame and the playable manager's Update, which updates the folios. Against the floor:
//    the same number of ProcessFrame calls on processables whose Process is empty, in the same
//    iteration. Counters: "ns_per_object_quiet" and "x_floor_quiet" (frames on which no check
//    fell due: the goal is flat in N, at 1,000 at most 1.3 times at 100, and within 2x of the
//    floor), "ns_per_object_check" (the frames on which the checks came), "ns_floor".
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/AmbientSoundObject.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"
#include "audio/AudioTweaks.h"
#include "audio/ResourceSound.h"
#include "audio/ResourceSoundFolio.h"
#include "audio/TweakerManager.h"
#include "bench/SoundBenchDevices.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableList.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "game/objects/Processable.h"
#include "resources/ResourceManager.h"

namespace {

constexpr int kFramesPerSecond = 30;
constexpr int kSeconds = 60;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The floor: a per-frame object that does nothing.
class EmptyProcessable : public Processable {
public:
    void Process() override {}
};

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A tenth of a second of a mono 441 Hz tone as a WAV file.
std::vector<uint8_t> ToneFile() {
    std::vector<uint8_t> samples;
    for (int i = 0; i < 4410; ++i)
        PutLE(samples, uint16_t(int16_t(8000 * std::sin(i * 0.0628318530718))), 2);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    PutLE(out, uint32_t(36 + samples.size()), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, 1, 2);
    PutLE(out, 44100, 4);
    PutLE(out, 88200, 4);
    PutLE(out, 2, 2);
    PutLE(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, uint32_t(samples.size()), 4);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

template <class T>
T* Resource(const std::string& name,
            const std::vector<std::pair<std::string, std::string>>& properties) {
    auto* resource = new T;
    resource->SetName(name);
    for (const auto& [key, value] : properties)
        Abstract::SetVariableText(resource->GetVariableSet(), key, value, "");
    resource->ReadVariables();
    return resource;
}

void AppendList(Abstract& object, const std::string& key, const std::vector<std::string>& names) {
    if (auto* list = object.GetVariableSet()->FindAs<PQVariableListAbstractRef>(key))
        for (const std::string& name : names) list->Append(name, false);
    object.ReadVariables();
}

// The data root in a fresh temporary folder, holding the tone, for as long as it lives.
struct Installation {
    std::string root;
    std::string savedRoot;
    Installation() : savedRoot(DataRootNode().GetName()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvenar_emitters_XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
        std::filesystem::create_directories(root + "/Sounds");
        const std::vector<uint8_t> bytes = ToneFile();
        if (std::FILE* f = std::fopen((root + "/Sounds/tone.wav").c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        DataRootNode().SetName(root);
    }
    ~Installation() {
        DataRootNode().SetName(savedRoot);
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

void BM_Emitters(benchmark::State& state) {
    const int ambientCount = int(state.range(0));
    const int folioCount = ambientCount / 10;
    Installation installation;
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    snd::Ref<snd::HeadlessDevice> device = soundbench::MakeHeadless(1);
    snd::SetDeviceFactory([device](snd::Ref<snd::Device>& out) {
        out = device;
        return snd::kOk;
    });
    SeedRandomR250();
    GameTime clock(true);
    clock.SetPaused(false);
    GameTime::SetSessionClock(&clock);
    ProcessLists lists;  // none made here is listed: the objects are called directly
    {
        auto* tone = Resource<ResourceSound>(
            "Bench_Tone", {{"Filename", DataRootNode().GetFullPath() + "Sounds\\tone.wav"}});
        Resource<SoundFolioElement>("Bench_Element", {{"Sound", "Bench_Tone"}});
        auto* group =
            Resource<SoundFolioGroup>("Bench_Group", {{"MinTime", "1"}, {"MaxTime", "3"}});
        AppendList(*group, "SoundElements", {"Bench_Element"});
        auto* folio = Resource<ResourceSoundFolio>("Bench_Folio", {});
        AppendList(*folio, "FolioSoundGroups", {"Bench_Group"});

        std::vector<std::unique_ptr<AmbientSoundObject>> ambients;
        std::vector<std::unique_ptr<EmptyProcessable>> floor(size_t(ambientCount + folioCount));
        for (auto& empty : floor) empty = std::make_unique<EmptyProcessable>();
        std::vector<AudioPlayable*> folios;
        double quiet = 0, checks = 0, floorSpent = 0;
        int quietFrames = 0, checkFrames = 0;
        for (auto _ : state) {
            state.PauseTiming();
            clock.Reset(0.0);
            ambients.clear();
            for (AudioPlayable* playable : folios) folio->DestroyPlayable(playable);
            folios.clear();
            for (int i = 0; i < ambientCount; ++i) {
                ambients.push_back(std::make_unique<AmbientSoundObject>());
                ambients.back()->SetSound(tone);
                ambients.back()->SetStartImmediately(true);
                ambients.back()->SetPosition({float(i), 0, 0});
            }
            for (int i = 0; i < folioCount; ++i) {
                folios.push_back(folio->CreatePlayable());
                AudioPlayableManager::Instance().Play(folios.back(), play_flags::kPlayBeside,
                                                      nullptr, 0);
            }
            state.ResumeTiming();
            for (int frame = 0; frame < kFramesPerSecond * kSeconds; ++frame) {
                clock.Advance();
                const double lastCheck = ambients.front()->GetLastCheck();
                auto start = std::chrono::steady_clock::now();
                for (auto& ambient : ambients) ambient->ProcessFrame();
                AudioPlayableManager::Instance().Update();
                const double spent = Seconds(start);
                if (frame > 0 && ambients.front()->GetLastCheck() == lastCheck) {
                    quiet += spent;
                    ++quietFrames;
                } else {
                    checks += spent;
                    ++checkFrames;
                }
                start = std::chrono::steady_clock::now();
                for (auto& empty : floor) empty->ProcessFrame();
                floorSpent += Seconds(start);
                benchmark::ClobberMemory();
            }
        }
        ambients.clear();
        for (AudioPlayable* playable : folios) folio->DestroyPlayable(playable);
        const double objects = double(ambientCount + folioCount);
        const double frames = double(quietFrames + checkFrames);
        const double floorPerObject = 1e9 * floorSpent / (frames * objects);
        const double quietPerObject = quietFrames ? 1e9 * quiet / (quietFrames * objects) : 0.0;
        state.counters["ns_per_object_quiet"] = quietPerObject;
        state.counters["ns_per_object_check"] =
            checkFrames ? 1e9 * checks / (checkFrames * objects) : 0.0;
        state.counters["ns_floor"] = floorPerObject;
        state.counters["x_floor_quiet"] =
            floorPerObject > 0 ? quietPerObject / floorPerObject : 0.0;
    }
    ResourceManager::DestroyInstance();
    AudioPlayableManager::DestroyInstance();
    GameTime::SetSessionClock(nullptr);
    AudioManager::DestroyInstance();
    TweakerManager::DestroyInstance();
    delete AudioTweaks::FindInstance();
    snd::SetDeviceFactory({});
}
BENCHMARK(BM_Emitters)->Arg(100)->Arg(300)->Arg(1000)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
