// Sound files played through the pool of streamed voices. The input is the file: opened as a WAV
// or AIFF file (by its header) into memory and from disc, or as an Ogg Vorbis stream, then played
// once and looped on the headless mixer for a bounded number of frames.
//
// Promises:
// - Whatever the file, the pool's counts hold: every voice of a kind is free or busy, never both,
//   and a playable holds a voice only while the pool lists it.
// - A voice played without a loop is free again within its sound's length plus two laps of the
//   ring at the sound's own rate (and a frame or two); a looping one keeps its voice.
// - A refused stream (no data, samples not 16-bit, channels its voice does not have) holds no
//   voice. Nothing is read outside the stream or the ring (AddressSanitizer watches).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/APPooledStreamingManager.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/StreamData.h"
#include "audio/StreamDataVorbisFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/audio/HeadlessAudio.h"

namespace {

using Pool = APPooledStreamingManager;

constexpr uint64_t kMixRate = uint64_t(AudioManager::kSampleRate);
constexpr uint32_t kFrame = 735;  // a sixtieth of a second at the mixer's rate
constexpr uint32_t kMaxFrames = 300;

snd::Ref<snd::HeadlessDevice>& Device() {
    static snd::Ref<snd::HeadlessDevice> device;
    return device;
}

bool SetUp() {
    snd::HeadlessConfig config;
    config.callLog = false;
    config.captureLimitFrames = 0;
    snd::SetDeviceFactory(snd::HeadlessDeviceFactory(config, &Device()));
    AudioManager::Instance();
    // A small pool keeps each input quick: one voice of each kind.
    return Pool::Instance().Configure(1, 1, 1, 16384);
}

void CheckCounts() {
    Pool& pool = Pool::Instance();
    for (int kind : {Pool::kVoicePositional, Pool::kVoiceMono, Pool::kVoiceStereo})
        FUZZ_CHECK(pool.GetFreeCount(kind) + pool.GetBusyCount(kind) == size_t(pool.GetVoiceCount(kind)));
}

void Frame() {
    Device()->Advance(kFrame);
    Pool::Instance().Update();
    Pool::Instance().BeforeListenerCommit();
}

void Play(const StreamDataPtr& stream) {
    Pool& pool = Pool::Instance();
    for (bool loop : {false, true}) {
        std::unique_ptr<AudioPlayablePooledStreaming> playable;
        if (stream->GetChannels() == 2) playable = std::make_unique<AudioPlayablePooledStreamingStereo>(stream);
        else playable = std::make_unique<AudioPlayablePooledStreaming>(stream);
        const bool playable16 = stream->GetLength() > 0 && stream->GetBytesPerSample() == 2 &&
                                (stream->GetChannels() == 1 || stream->GetChannels() == 2);
        const bool started = pool.StartVoice(playable.get(), loop ? 0x100u : 0u);
        CheckCounts();
        FUZZ_CHECK(started == playable->HoldsVoice());
        FUZZ_CHECK(started == pool.IsBusy(playable.get()));
        if (started) FUZZ_CHECK(playable16);
        if (!started) continue;
        // Frames until the sound has been heard and two laps have passed. The voice plays at
        // its sound's own rate, so a slow sound takes longer in the mixer's frames.
        const uint64_t frameBytes = uint64_t(2) * uint64_t(stream->GetChannels());
        const uint64_t ringFrames = uint64_t(pool.GetBufferBytes()) / frameBytes;
        const uint64_t soundFrames = uint64_t(stream->GetLength()) / frameBytes + 2 * ringFrames;
        const int64_t rate = std::clamp<int64_t>(stream->GetFrequency(), snd::kFrequencyMin, snd::kFrequencyMax);
        const uint64_t due = stream->GetFrequency() > 0 ? soundFrames * kMixRate / uint64_t(rate) / kFrame + 3 : kMaxFrames + 1;
        const uint64_t frames = loop ? 20 : std::min<uint64_t>(due, kMaxFrames);
        for (uint64_t i = 0; i < frames && playable->HoldsVoice(); ++i) Frame();
        CheckCounts();
        if (loop) FUZZ_CHECK(playable->HoldsVoice());
        else if (due <= kMaxFrames) FUZZ_CHECK(!playable->HoldsVoice());
        playable.reset();
        CheckCounts();
        FUZZ_CHECK(pool.GetFreeCount(Pool::kVoiceMono) == 1 && pool.GetFreeCount(Pool::kVoiceStereo) == 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = SetUp();
    FUZZ_CHECK(ready);
    const std::string head(reinterpret_cast<const char*>(data), std::min<size_t>(size, 4));
    std::vector<StreamDataPtr> streams;
    if (head == "OggS") {
        const std::string path = fuzz::WriteScratchFile("sound.ogg", data, size);
        auto vorbis = std::make_shared<StreamDataVorbisFile>();
        if (vorbis->Open(path)) streams.push_back(vorbis);
    } else {
        const std::string path = fuzz::WriteScratchFile(head == "FORM" ? "sound.aiff" : "sound.wav", data, size);
        auto memory = std::make_shared<StreamDataMemoryWAV>();
        if (memory->Open(path)) streams.push_back(memory);
        if (head != "FORM") {
            auto disc = std::make_shared<StreamDataDisc>();
            if (disc->Open(path)) streams.push_back(disc);
        }
    }
    for (const StreamDataPtr& stream : streams) Play(stream);
    return 0;
}
