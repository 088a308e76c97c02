// The OpenAL Soft backend on its loopback device (no sound card): centred voices pass through
// unchanged, 3-D voices are placed as the headless mixer places them, the probe finds the
// sources the device grants, and a ring refilled once a frame streams without a break (on both
// backends).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/audio/AudioMath.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/audio/OpenAlAudio.h"
#include "tests/platform/audio/AudioTestSupport.h"

using namespace sndtest;

namespace {

// A loopback device, or the test ends: skipped locally, failed under CI, where OpenAL Soft is
// always installed.
Ref<OpenAlDevice> Loopback(uint16_t channels) {
    OpenAlConfig config;
    config.loopback = true;
    config.loopbackChannels = channels;
    Ref<OpenAlDevice> device;
    std::string why;
    if (OpenAlDevice::Open(config, device, &why) != kOk) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") ADD_FAILURE() << why;
    }
    return device;
}

#define REQUIRE_LOOPBACK(device) \
    if (!(device)) GTEST_SKIP() << "no OpenAL Soft loopback device"

// The smallest shift (up to `most` frames) that lines `heard` up with `expected` within `slack`.
int Lag(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected, size_t length, int most,
        double slack) {
    for (int lag = 0; lag <= most; ++lag) {
        bool fits = lag + length <= heard.size();
        for (size_t i = 0; fits && i < length; ++i) fits = std::fabs(heard[i + lag] - expected[i]) <= slack;
        if (fits) return lag;
    }
    return -1;
}

}  // namespace

TEST(OpenAlLoopbackTest, ACentredVoiceEqualsItsSamplesOnBothSides) {
    Ref<OpenAlDevice> device = Loopback(2);
    REQUIRE_LOOPBACK(device);
    const std::vector<int16_t> tone = Tone(441.0, kMixRate, kMixRate, 30000.0);
    Ref<Buffer> mono = MakeBuffer(*device, kControls | kBufCtrlPan, 1, kMixRate, kMixRate);
    Write(*mono, tone);
    ASSERT_EQ(mono->Play(0, 0, kPlayLooping), kOk);
    device->Advance(4096);
    for (int side = 0; side < 2; ++side) {
        const std::vector<int16_t> heard = Channel(device->Capture(), side);
        for (size_t i = 0; i < heard.size(); ++i) ASSERT_NEAR(heard[i], tone[i], 1.0) << "side " << side << " frame " << i;
    }
    // A 3-D voice is centred too once it is switched to mode 2 while it plays: what it plays
    // from its cursor on is its ring, unchanged.
    mono->Stop();
    Ref<Buffer> placed = MakeBuffer(*device, kControls | kBufCtrl3D, 1, kMixRate, kMixRate);
    Write(*placed, tone);
    Ref<Buffer3D> side;
    ASSERT_EQ(placed->Get3DBuffer(side), kOk);
    ASSERT_EQ(side->SetAllParameters({{5, 0, 40}, {}, 360, 360, {0, 0, 1}, 0, 1, 100, kMode3DNormal}, kApplyImmediate), kOk);
    ASSERT_EQ(placed->Play(0, 0, kPlayLooping), kOk);
    device->Advance(3000);
    ASSERT_EQ(side->SetMode(kMode3DDisable, kApplyImmediate), kOk);
    uint32_t play = 0;
    ASSERT_EQ(placed->GetCurrentPosition(&play, nullptr), kOk);
    device->ClearCapture();
    device->Advance(2048);
    const std::vector<int16_t> fromCursor(tone.begin() + play / 2, tone.begin() + play / 2 + 2048);
    // OpenAL Soft fades from the old placement over its first block.
    for (int c = 0; c < 2; ++c) {
        const std::vector<int16_t> heard = Channel(device->Capture(), c);
        for (size_t i = 1024; i < 2048; ++i) ASSERT_NEAR(heard[i], fromCursor[i], 1.0) << "side " << c << " frame " << i;
    }
}

TEST(OpenAlLoopbackTest, PanIsAppliedAsTheHeadlessMixerAppliesIt) {
    Ref<OpenAlDevice> device = Loopback(2);
    REQUIRE_LOOPBACK(device);
    Ref<Buffer> voice = MakeBuffer(*device, kControls | kBufCtrlPan, 1, kMixRate, kMixRate);
    Write(*voice, Constant(20000, kMixRate));
    ASSERT_EQ(voice->Play(0, 0, kPlayLooping), kOk);
    device->Advance(1000);
    ASSERT_EQ(voice->SetPan(-2000), kOk);
    ASSERT_EQ(voice->SetVolume(-600), kOk);
    device->ClearCapture();
    device->Advance(1000);
    const std::vector<int16_t>& out = device->Capture();
    EXPECT_NEAR(out[0], 20000 * std::pow(10.0, -0.3), 2.0);
    EXPECT_NEAR(out[1], 20000 * std::pow(10.0, -0.3) * 0.1, 2.0);
}

TEST(OpenAlLoopbackTest, ThreeDimensionalGainsAgreeWithTheHeadlessMixer) {
    Ref<OpenAlDevice> device = Loopback(1);
    REQUIRE_LOOPBACK(device);
    Primary primary = MakePrimary(*device);
    const std::vector<int16_t> tone = Tone(300.0, kMixRate, kMixRate, 20000.0);
    Ref<Buffer> voice = MakeBuffer(*device, kControls | kBufCtrl3D, 1, kMixRate, kMixRate);
    Write(*voice, tone);
    Ref<Buffer3D> side;
    ASSERT_EQ(voice->Get3DBuffer(side), kOk);
    ASSERT_EQ(side->SetMinDistance(2, kApplyImmediate), kOk);
    ASSERT_EQ(side->SetMaxDistance(50, kApplyImmediate), kOk);
    ASSERT_EQ(voice->Play(0, 0, kPlayLooping), kOk);
    struct Case {
        Vec3 position;
        float rolloff;
        uint32_t mode;
    };
    const Case cases[] = {{{0, 0, 1}, 1, 0},  {{0, 0, 4}, 1, 0},   {{0, 0, 10}, 1, 0}, {{0, 0, 100}, 1, 0},
                          {{3, 0, 4}, 1, 0},  {{0, 0, 10}, 0, 0},  {{0, 0, 4}, 2, 0},  {{0, -6, 8}, 0.5f, 0},
                          {{0, 0, 5}, 1, 1}};
    int lag = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position.z) + " rolloff " + std::to_string(c.rolloff));
        ASSERT_EQ(side->SetPosition(c.position, kApplyDeferred), kOk);
        ASSERT_EQ(side->SetMode(c.mode, kApplyDeferred), kOk);
        ASSERT_EQ(primary.listener->SetRolloffFactor(c.rolloff, kApplyDeferred), kOk);
        ASSERT_EQ(primary.listener->CommitDeferredSettings(), kOk);
        Buffer3DParams params;
        side->GetAllParameters(params);
        ListenerParams listener;
        primary.listener->GetAllParameters(listener);
        const double gain = Spatialize(params, listener).gain;
        // Settle, then compare a stretch against the tone at the gain, allowing a fixed lag.
        device->Advance(2048);
        uint32_t play = 0;
        voice->GetCurrentPosition(&play, nullptr);
        device->ClearCapture();
        device->Advance(4096);
        std::vector<int16_t> expected(4096);
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int16_t>(tone[(play / 2 + i) % kMixRate] * gain);
        const int found = Lag(device->Capture(), expected, 3000, 63, 0.01 * 20000 * gain + 1);
        EXPECT_GE(found, 0) << "not within 1 % at any lag under 64 frames";
        if (lag < 0) lag = found;
        EXPECT_EQ(found, lag) << "the lag changed";
    }
}

TEST(OpenAlLoopbackTest, ASourceOnTheRightIsLouderOnTheRight) {
    Ref<OpenAlDevice> device = Loopback(2);
    REQUIRE_LOOPBACK(device);
    Primary primary = MakePrimary(*device);
    Ref<Buffer> voice = MakeBuffer(*device, kControls | kBufCtrl3D, 1, kMixRate, kMixRate);
    Write(*voice, Tone(300.0, kMixRate, kMixRate, 20000.0));
    Ref<Buffer3D> side;
    ASSERT_EQ(voice->Get3DBuffer(side), kOk);
    ASSERT_EQ(voice->Play(0, 0, kPlayLooping), kOk);
    for (const float x : {4.0f, -4.0f}) {
        ASSERT_EQ(side->SetPosition({x, 0, 1}, kApplyImmediate), kOk);
        device->Advance(2048);
        device->ClearCapture();
        device->Advance(4410);
        const double left = Rms(Channel(device->Capture(), 0), 0, 4410);
        const double right = Rms(Channel(device->Capture(), 1), 0, 4410);
        if (x > 0) EXPECT_GT(right, 2 * left);
        else EXPECT_GT(left, 2 * right);
    }
}

TEST(OpenAlLoopbackTest, TheProbeFindsTheSourcesTheDeviceGrants) {
    Ref<OpenAlDevice> device = Loopback(2);
    REQUIRE_LOOPBACK(device);
    const WaveFormat mono = PcmFormat(1, kMixRate);
    BufferDesc desc;
    desc.flags = kBufLocHardware | kBufCtrl3D;
    desc.bufferBytes = 64;
    desc.format = &mono;
    std::vector<Ref<Buffer>> probes;
    for (int i = 0; i < 1024; ++i) {
        Ref<Buffer> probe;
        if (device->CreateSoundBuffer(desc, probe) != kOk) break;
        ASSERT_EQ(probe->QueryPropertySet(), kOk);
        probes.push_back(probe);
    }
    EXPECT_GE(device->SourceLimit(), 64u);
    EXPECT_EQ(probes.size(), device->SourceLimit());
    Ref<Buffer> more;
    EXPECT_EQ(device->CreateSoundBuffer(desc, more), kErrAllocated);
    probes.clear();
    EXPECT_EQ(device->CreateSoundBuffer(desc, more), kOk);
}

TEST(OpenAlLoopbackTest, ADeferredPositionIsHeardOnlyFromTheCommit) {
    Ref<OpenAlDevice> device = Loopback(1);
    REQUIRE_LOOPBACK(device);
    Primary primary = MakePrimary(*device);
    Ref<Buffer> voice = MakeBuffer(*device, kControls | kBufCtrl3D, 1, kMixRate, kMixRate);
    Write(*voice, Constant(20000, kMixRate));
    Ref<Buffer3D> side;
    ASSERT_EQ(voice->Get3DBuffer(side), kOk);
    ASSERT_EQ(voice->Play(0, 0, kPlayLooping), kOk);
    device->Advance(1024);
    ASSERT_EQ(side->SetPosition({0, 0, 10}, kApplyDeferred), kOk);
    device->ClearCapture();
    device->Advance(1024);
    EXPECT_NEAR(device->Capture().back(), 20000, 1);
    ASSERT_EQ(primary.listener->CommitDeferredSettings(), kOk);
    // OpenAL Soft fades a gain change over the block it renders next.
    device->Advance(1024);
    device->ClearCapture();
    device->Advance(1024);
    EXPECT_NEAR(device->Capture().back(), 2000, 1);

    // A centred voice is heard on a mono output too.
    voice->Stop();
    Ref<Buffer> centred = MakeBuffer(*device, kControls, 1, kMixRate, kMixRate);
    Write(*centred, Constant(20000, kMixRate));
    ASSERT_EQ(centred->Play(0, 0, kPlayLooping), kOk);
    device->Advance(2048);
    EXPECT_GT(device->Capture().back(), 10000);
}

// Nothing touches the device for longer than the ring holds: the source plays what was queued
// and runs dry. The next call of the game's finds it stopped and starts it again, though the
// voice asked it the same questions before the stall and was answered "playing".
TEST(OpenAlLoopbackTest, ASourceThatRanDryInAStallPlaysAgainAtTheNextCall) {
    Ref<OpenAlDevice> device = Loopback(2);
    REQUIRE_LOOPBACK(device);
    const uint32_t frames = kMixRate / 2;
    Ref<Buffer> ring = MakeBuffer(*device, kControls, 1, kMixRate, frames);
    Write(*ring, Constant(20000, frames));
    ASSERT_EQ(ring->Play(0, 0, kPlayLooping), kOk);
    device->Advance(1024);
    uint32_t before = 0, after = 0;
    ASSERT_EQ(ring->GetCurrentPosition(&before, nullptr), kOk);
    ASSERT_EQ(ring->GetCurrentPosition(&after, nullptr), kOk);
    EXPECT_EQ(after, before);  // nothing mixed between the two
    device->ClearCapture();
    device->Advance(2 * kMixRate);
    ASSERT_EQ(device->Capture().back(), 0);  // dry
    ASSERT_EQ(ring->GetCurrentPosition(&before, nullptr), kOk);
    device->ClearCapture();
    device->Advance(2048);
    EXPECT_NEAR(device->Capture().back(), 20000, 1);
    ASSERT_EQ(ring->GetCurrentPosition(&after, nullptr), kOk);
    EXPECT_NE(after, before);
}

// ---- Streaming, on both backends ----------------------------------------------------------------

namespace {

struct StreamTarget {
    Ref<Device> device;
    std::function<void(uint32_t)> advance;
    std::function<std::vector<int16_t>()> left;
};

int16_t RampValue(uint64_t k) { return static_cast<int16_t>(static_cast<int64_t>(k % 32768) - 16384); }

// Rings of the smallest size the pool takes (in mono), of a half second (the stereo voices) and of
// a second (the others): OpenAL Soft's shadow blocks are 1024, 2048 and 4096 frames for them.
constexpr uint32_t kRampRings[] = {8192, kMixRate / 2, kMixRate};

// The game's refill, once a frame: from the last write offset up to the play cursor.
void StreamRamp(StreamTarget& target, uint32_t frames) {
    Ref<Buffer> ring = MakeBuffer(*target.device, kControls, 1, kMixRate, frames);
    uint64_t next = 0;
    std::vector<int16_t> first(frames);
    for (auto& v : first) v = RampValue(next++);
    Write(*ring, first);
    ASSERT_EQ(ring->SetCurrentPosition(0), kOk);
    ASSERT_EQ(ring->Play(0, 0, kPlayLooping), kOk);
    uint32_t writeOffset = 0;
    for (int frame = 0; frame < 120; ++frame) {
        target.advance(kMixRate / 30);
        uint32_t play = 0;
        ASSERT_EQ(ring->GetCurrentPosition(&play, nullptr), kOk);
        if (play == writeOffset) continue;
        const uint32_t bytes = play > writeOffset ? play - writeOffset : frames * 2 - writeOffset + play;
        std::vector<int16_t> fresh(bytes / 2);
        for (auto& v : fresh) v = RampValue(next++);
        Write(*ring, fresh, writeOffset);
        writeOffset = play;
    }
    const std::vector<int16_t> heard = target.left();
    ASSERT_GT(heard.size(), 3u * kMixRate);
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], RampValue(i)) << "frame " << i;
}

}  // namespace

TEST(StreamingTest, ARingRefilledEveryFrameComesOutUnbrokenOnOpenAlSoft) {
    for (const uint32_t frames : kRampRings) {
        SCOPED_TRACE("a ring of " + std::to_string(frames) + " frames");
        Ref<OpenAlDevice> device = Loopback(2);
        REQUIRE_LOOPBACK(device);
        StreamTarget target{device, [&](uint32_t n) { device->Advance(n); }, [&] { return Channel(device->Capture(), 0); }};
        StreamRamp(target, frames);
    }
}

TEST(StreamingTest, ARingRefilledEveryFrameComesOutUnbrokenOnTheHeadlessMixer) {
    for (const uint32_t frames : kRampRings) {
        SCOPED_TRACE("a ring of " + std::to_string(frames) + " frames");
        HeadlessConfig config;
        config.callLog = false;
        Ref<HeadlessDevice> device = HeadlessDevice::Create(config);
        StreamTarget target{device, [&](uint32_t n) { device->Advance(n); }, [&] { return Channel(device->Capture(), 0); }};
        StreamRamp(target, frames);
    }
}
