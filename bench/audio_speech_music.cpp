// The speech queues and the music manager per frame.
//   - BM_SpeechQueues/N: N speakers, each with a chat script of five lines, through
//     SpeechQueueManager::UpdateAll for 60 s of game time at 30 frames a second. The first line
//     of each script is said at once; the second waits for a delay longer than the run, so every
//     queue spends the run with lines waiting (each frame takes its first line, finds it not yet
//     due and sends it back). Side by side in the same iterations: a visit of as many map entries
//     (the floor). Counters: ns per queue per frame for both and their ratio. The speakers are
//     found dead or alive as the application does (a type test and a look at the speaker).
//   - BM_MusicCrossFade: MusicManager::Update per frame while a cross-fade runs (started again
//     whenever one ends), its stopwatch stepped a 30th of a second per frame.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "audio/AudioHost.h"
#include "audio/MusicManager.h"
#include "audio/SpeechLine.h"
#include "audio/SpeechQueueManager.h"
#include "bench/BenchmarkData.h"
#include "core/Timer.h"
#include "game/objects/GameObject.h"
#include "game/objects/GameTime.h"

namespace {

class BenchSpeaker : public GameObject {
    PQ_DECLARE_CLASS(BenchSpeaker)
public:
    int mode = 0;
};

class BenchScript : public GameObject, public SpeechScript {
    PQ_DECLARE_CLASS(BenchScript)
public:
    void SetSpeechScriptState(int32_t value) override { state = value; }
    size_t GetSpeechLineCount() const override { return 5; }
    int32_t state = 0;
};

class BenchLine : public GameObject, public SpeechLine {
    PQ_DECLARE_CLASS(BenchLine)
public:
    Abstract* GetLineSpeaker() const override { return speaker; }
    void SetLineSpeaker(Abstract* s) override { speaker = s; }
    int32_t GetLinePriority() const override { return 1; }
    bool IsScriptLine() const override { return true; }
    float GetLineDelay() const override { return delay; }
    Abstract* GetLineScript() const override { return script; }
    Abstract* GetPreviousSpeechLine() const override { return previous; }
    int32_t GetLineState() const override { return state; }
    void SetLineState(int32_t s) override { state = s; }
    float GetLineDueTime() const override { return due; }
    void SetLineDueTime(float t) override { due = t; }

    Abstract* speaker = nullptr;
    Abstract* script = nullptr;
    Abstract* previous = nullptr;
    float delay = 0.0f;
    int32_t state = 0;
    float due = 0.0f;
};

constexpr int kFrames = 60 * 30;

struct Speakers {
    std::vector<std::unique_ptr<BenchSpeaker>> speakers;
    std::vector<std::unique_ptr<BenchScript>> scripts;
    std::vector<std::unique_ptr<BenchLine>> lines;

    explicit Speakers(int count) {
        for (int s = 0; s < count; ++s) {
            speakers.push_back(std::make_unique<BenchSpeaker>());
            scripts.push_back(std::make_unique<BenchScript>());
            SpeechQueue* queue = SpeechQueueManager::Instance().GetQueue(speakers.back().get());
            Abstract* previous = nullptr;
            for (int l = 0; l < 5; ++l) {
                auto line = std::make_unique<BenchLine>();
                line->speaker = speakers.back().get();
                line->script = scripts.back().get();
                line->previous = previous;
                line->delay = l == 1 ? 1.0e6f : 0.0f;  // the second line waits past the run
                previous = line.get();
                queue->Add(line.get());
                lines.push_back(std::move(line));
            }
        }
    }
};

void BM_SpeechQueues(benchmark::State& state) {
    const int count = int(state.range(0));
    GameTime clock(true);
    clock.SetPaused(false);
    GameTime::SetSessionClock(&clock);
    const AudioHost savedHost = GetAudioHost();
    AudioHost host = savedHost;
    host.speakerDead = [](Abstract* speaker) {
        const auto* entity = dynamic_cast<BenchSpeaker*>(speaker);
        return entity && entity->mode >= 5;
    };
    SetAudioHost(host);
    SpeechQueueManager::DestroyInstance();
    Speakers speakers(count);
    std::map<Abstract*, int> floor;
    for (auto& speaker : speakers.speakers) floor[speaker.get()] = 1;
    double queueSeconds = 0.0, floorSeconds = 0.0;
    long sum = 0;
    for (auto _ : state) {
        double start = benchdata::ThreadSeconds();
        for (int f = 0; f < kFrames; ++f) {
            clock.Advance();
            SpeechQueueManager::Instance().UpdateAll();
        }
        queueSeconds += benchdata::ThreadSeconds() - start;
        start = benchdata::ThreadSeconds();
        for (int f = 0; f < kFrames; ++f) {
            for (auto& [speaker, value] : floor) sum += value + (speaker != nullptr);
            benchmark::DoNotOptimize(sum);
        }
        floorSeconds += benchdata::ThreadSeconds() - start;
    }
    const double visits = double(state.iterations()) * kFrames * count;
    state.counters["queue_ns"] = queueSeconds / visits * 1e9;
    state.counters["floor_ns"] = floorSeconds / visits * 1e9;
    state.counters["ratio"] = floorSeconds > 0 ? queueSeconds / floorSeconds : 0.0;
    SpeechQueueManager::DestroyInstance();
    speakers = Speakers(0);
    GameTime::SetSessionClock(nullptr);
    SetAudioHost(savedHost);
}
BENCHMARK(BM_SpeechQueues)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

int64_t g_Counter = 0;
int64_t BenchCounter() {
    return g_Counter;
}

void BM_MusicCrossFade(benchmark::State& state) {
    Timer::SetCounterSource(&BenchCounter);
    MusicManager::DestroyInstance();
    MusicManager& music = MusicManager::Instance();
    const int64_t step = int64_t(Timer::GetCounterFrequency() / 30.0);
    music.PlayTrackEx(MusicTrack(), 4.0f, 1.0f);
    long frames = 0;
    for (auto _ : state) {
        g_Counter += step;
        music.Update();
        if (music.GetFadeTimeLeft() <= 0.0) music.PlayTrackEx(MusicTrack(), 4.0f, 1.0f);
        ++frames;
    }
    benchmark::DoNotOptimize(frames);
    MusicManager::DestroyInstance();
    Timer::SetCounterSource(nullptr);
}
BENCHMARK(BM_MusicCrossFade);

}  // namespace
