// The headless mixer through its capture: gains, rates and interpolation, the ring and its
// cursors, locks, saturation, the capture's bounds and its WAV file, and released buffers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/HeadlessAudio.h"
#include "tests/platform/audio/AudioTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

using namespace sndtest;

namespace {

// Sets no clock: tests step time themselves with Advance, which makes frame counts exact. The
// clock test at the end adds its own.
HeadlessConfig TestConfig() {
    HeadlessConfig config;
    config.callLog = false;
    return config;
}

// Samples that use the whole range, both signs.
std::vector<int16_t> Varied(size_t frames) { return Tone(441.0, kMixRate, frames, 30000.0); }

// The result is in bytes, not frames: for a mono 16-bit buffer, frame 300 reads as 600.
uint32_t PlayCursor(Buffer& buffer) {
    uint32_t play = 0, write = 0;
    EXPECT_EQ(buffer.GetCurrentPosition(&play, &write), kOk);
    return play;
}

}  // namespace

// Volume and pan are in hundredths of a decibel, so a gain is 10^(value / 2000): -600 gives
// 10^-0.3, about 0.5. Pan lowers only the side it moves away from: -2000 keeps the left whole and
// leaves the right 0.1. The two multiply, so in the last row the left gets 10^-0.5 x 10^-1.5 =
// 0.01. At -10000 the expected gain is plain zero.
TEST(HeadlessMixerTest, VolumeAndPanScaleEachSideFromTheFirstFrame) {
    struct Case {
        int32_t volume, pan;
        double left, right;
    };
    const double m6 = std::pow(10.0, -0.3);
    const Case cases[] = {
        {0, 0, 1, 1},
        {-600, 0, m6, m6},
        {-10000, 0, 0, 0},
        {0, -10000, 1, 0},
        {0, 10000, 0, 1},
        {0, -2000, 1, 0.1},
        {-1000, 3000, std::pow(10.0, -0.5) * std::pow(10.0, -1.5), std::pow(10.0, -0.5)},
    };
    const std::vector<int16_t> samples = Varied(2000);
    for (const Case& c : cases) {
        SCOPED_TRACE("volume " + std::to_string(c.volume) + " pan " + std::to_string(c.pan));
        Ref<HeadlessDevice> device = HeadlessDevice::Create(TestConfig());
        Ref<Buffer> buffer = MakeBuffer(*device, kBufCtrlVolume | kBufCtrlPan, 1, kMixRate, 2000);
        Write(*buffer, samples);
        // Both are set before Play and the check starts at frame 0, so a mixer that eased into its
        // gain would fail near the start.
        ASSERT_EQ(buffer->SetVolume(c.volume), kOk);
        ASSERT_EQ(buffer->SetPan(c.pan), kOk);
        ASSERT_EQ(buffer->Play(0, 0, kPlayLooping), kOk);
        device->Advance(2000);
        const std::vector<int16_t>& out = device->Capture();
        ASSERT_EQ(out.size(), 4000u);
        for (size_t i = 0; i < 2000; ++i) {
            ASSERT_NEAR(out[2 * i], samples[i] * c.left, 1.0) << "frame " << i;
            ASSERT_NEAR(out[2 * i + 1], samples[i] * c.right, 1.0) << "frame " << i;
        }
        // At full gain the tolerance of one step is not enough: the samples must pass through
        // unchanged.
        if (c.volume == 0 && c.pan == 0) {
            EXPECT_EQ(Channel(out, 0), samples);
        }
    }
}

TEST(HeadlessMixerTest, ARateReadsTheRingAtItsOwnPaceInterpolated) {
    const uint32_t frames = 4000;
    const std::vector<int16_t> samples = Tone(97.0, kMixRate, frames, 12000.0);
    // One rate moves half a ring frame per mixed frame, the other about 2.13, so the reading is
    // tested both between frames and skipping over them.
    for (const uint32_t rate : {22050u, 93936u}) {
        SCOPED_TRACE(rate);
        Ref<HeadlessDevice> device = HeadlessDevice::Create(TestConfig());
        Ref<Buffer> buffer = MakeBuffer(*device, kControls, 1, kMixRate, frames);
        Write(*buffer, samples);
        ASSERT_EQ(buffer->SetFrequency(rate), kOk);
        ASSERT_EQ(buffer->Play(0, 0, kPlayLooping), kOk);
        uint64_t mixed = 0;
        // The uneven steps show that the fraction of a frame carries over from one Advance to the
        // next: at 22050 the first step ends at frame 0.5. The step of 44100 goes round the ring
        // several times in one call.
        for (const uint32_t step : {1u, 999u, 3333u, 44100u, 5u}) {
            device->Advance(step);
            mixed += step;
            const double expected = std::fmod(static_cast<double>(mixed) * rate / kMixRate, frames);
            const double cursor = PlayCursor(*buffer) / 2.0;
            // The distance is taken round the ring: cursor 0 against an expected 3999.5 is 0.5
            // frames apart, not 3999.5.
            const double gap = std::min(std::fabs(cursor - expected), frames - std::fabs(cursor - expected));
            EXPECT_LE(gap, 1.0) << "after " << mixed << " frames";
        }
        // Every frame is the ring read at n x rate / 44100, between its two neighbours.
        const std::vector<int16_t> left = Channel(device->Capture(), 0);
        for (size_t n = 0; n < left.size(); ++n) {
            const double at = std::fmod(static_cast<double>(n) * rate / kMixRate, frames);
            const size_t i = static_cast<size_t>(at);
            // At rate 22050, n = 3 gives at = 1.5, halfway between samples 1 and 2. The modulo
            // lets the last frame blend into frame 0, as at n = 7999, where at = 3999.5.
            const double value = samples[i] + (samples[(i + 1) % frames] - samples[i]) * (at - i);
            ASSERT_NEAR(left[n], value, 1.0) << "frame " << n;
        }
        // Out of range: refused, the rate kept.
        uint32_t kept = 0;
        EXPECT_EQ(buffer->SetFrequency(99), kErrInvalidParam);
        EXPECT_EQ(buffer->SetFrequency(200001), kErrInvalidParam);
        EXPECT_EQ(buffer->GetFrequency(kept), kOk);
        EXPECT_EQ(kept, rate);
        // The constant is a request, not a rate that is stored: reading back gives the rate of the
        // buffer's own format.
        EXPECT_EQ(buffer->SetFrequency(kFrequencyOriginal), kOk);
        EXPECT_EQ(buffer->GetFrequency(kept), kOk);
        EXPECT_EQ(kept, kMixRate);
    }
}

TEST(HeadlessMixerTest, BytesWrittenBehindTheCursorAreHeardOneLapLater) {
    Ref<HeadlessDevice> device = HeadlessDevice::Create(TestConfig());
    Ref<Buffer> buffer = MakeBuffer(*device, 0, 1, kMixRate, 1000);
    Write(*buffer, Constant(1000, 1000));
    ASSERT_EQ(buffer->Play(0, 0, kPlayLooping), kOk);
    device->Advance(300);
    uint32_t play = 0, write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), kOk);
    // 300 mono frames of 2 bytes. The write cursor equals the play cursor, so a write at it
    // reaches the very next frame mixed.
    EXPECT_EQ(play, 600u);
    EXPECT_EQ(write, 600u);
    // Behind the cursor, and from the write cursor on.
    Write(*buffer, Constant(2000, 100), 200);
    // Offsets are in bytes: 200 is frame 100, already passed, while 600 is frame 300, next to be
    // mixed. The 3000s therefore sound at output frames 300 to 399, and the 2000s not before 1100
    // to 1199.
    Write(*buffer, Constant(3000, 100), write);
    // Ends at output frame 1300, just before the 3000s would come round again.
    device->Advance(1000);
    const std::vector<int16_t> left = Channel(device->Capture(), 0);
    ASSERT_EQ(left.size(), 1300u);
    for (size_t n = 0; n < 1300; ++n) {
        const size_t frame = n % 1000;
        int16_t expected = 1000;
        if (n >= 300 && frame >= 300 && frame < 400) expected = 3000;  // heard this lap
        if (n >= 1000 && frame >= 100 && frame < 200) expected = 2000;  // heard the next lap only
        ASSERT_EQ(left[n], expected) << "frame " << n;
    }
}

TEST(HeadlessMixerTest, ABufferPlayedOnceStopsAtItsEndBackAtTheStart) {
    Ref<HeadlessDevice> device = HeadlessDevice::Create(TestConfig());
    Ref<Buffer> buffer = MakeBuffer(*device, 0, 2, kMixRate, 500);
    std::vector<int16_t> samples(1000);
    // Opposite signs on the two sides would show up channels that were swapped or blended.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i % 2 ? -700 : 700);
    Write(*buffer, samples);
    ASSERT_EQ(buffer->Play(0, 0, 0), kOk);
    // The end at frame 500 falls inside this one call, so the mixer has to stop mid-step and fill
    // the other 300 frames with silence.
    device->Advance(800);
    const std::vector<int16_t>& out = device->Capture();
    for (size_t n = 0; n < 800; ++n) {
        ASSERT_EQ(out[2 * n], n < 500 ? 700 : 0) << n;
        ASSERT_EQ(out[2 * n + 1], n < 500 ? -700 : 0) << n;
    }
    uint32_t status = 0;
    EXPECT_EQ(buffer->GetStatus(status), kOk);
    EXPECT_EQ(status & kStatusPlaying, 0u);
    EXPECT_EQ(PlayCursor(*buffer), 0u);
}

TEST(HeadlessMixerTest, LocksGiveTheRightPartsAndRefuseWhatLiesOutside) {
    Ref<HeadlessDevice> device = HeadlessDevice::Create(TestConfig());
    Ref<Buffer> buffer = MakeBuffer(*device, 0, 1, kMixRate, 500);  // 1000 bytes
    // The last two fields are the sizes expected for the two parts. With 1000 bytes, 400 from
    // offset 800 gives 200 up to the end and 200 from the start. Offset 999 shows that a lock need
    // not begin on a whole frame.
    struct Case {
        uint32_t offset, bytes, flags;
        Result result;
        uint32_t first, second;
    };
    const Case cases[] = {
        {0, 1000, 0, kOk, 1000, 0},
        {800, 400, 0, kOk, 200, 200},             // wraps: two parts
        {999, 1000, 0, kOk, 1, 999},
        {0, 1001, 0, kErrInvalidParam, 0, 0},     // one past the size
        {1000, 1, 0, kErrInvalidParam, 0, 0},     // starts past the end
        {10, 0, 0, kErrInvalidParam, 0, 0},
        {123, 7, kLockEntireBuffer, kOk, 1000, 0},
        {123, 7, kLockEntireBuffer | kLockFromWriteCursor, kOk, 1000, 0},
        {0, 100, 0x4, kErrInvalidParam, 0, 0},    // unknown flag
    };
    // The start of the buffer's memory, learned through a small lock, so that the rows can check
    // where their parts point.
    uint8_t* base = nullptr;
    {
        void* p1;
        void* p2;
        uint32_t b1, b2;
        ASSERT_EQ(buffer->Lock(0, 2, &p1, &b1, &p2, &b2, 0), kOk);
        base = static_cast<uint8_t*>(p1);
        // An unlock may report fewer bytes than were locked, here none.
        ASSERT_EQ(buffer->Unlock(p1, 0, nullptr, 0), kOk);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.bytes));
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t b1 = 0, b2 = 0;
        // A refused lock must leave the buffer unlocked, or the next row's lock would fail.
        ASSERT_EQ(buffer->Lock(c.offset, c.bytes, &p1, &b1, &p2, &b2, c.flags), c.result);
        if (c.result != kOk) continue;
        EXPECT_EQ(b1, c.first);
        EXPECT_EQ(b2, c.second);
        // Locking the entire buffer ignores the offset and starts at the base. A second part also
        // begins at the base, and is null when nothing wraps.
        EXPECT_EQ(p1, base + (c.flags & kLockEntireBuffer ? 0 : c.offset));
        EXPECT_EQ(p2, c.second ? static_cast<void*>(base) : nullptr);
        // One lock at a time; the unlock must name the parts and stay within them.
        void* q1;
        uint32_t d1;
        EXPECT_EQ(buffer->Lock(0, 2, &q1, &d1, nullptr, nullptr, 0), kErrInvalidCall);
        // This and the next refusal must keep the lock held, since the correct unlock after them
        // still succeeds.
        EXPECT_EQ(buffer->Unlock(static_cast<uint8_t*>(p1) + 1, 1, p2, 0), kErrInvalidParam);
        EXPECT_EQ(buffer->Unlock(p1, b1 + 1, p2, b2), kErrInvalidParam);
        EXPECT_EQ(buffer->Unlock(p1, b1, p2, b2), kOk);
        // The lock is gone by now, so the same arguments fail as a wrong call rather than a wrong
        // parameter.
        EXPECT_EQ(buffer->Unlock(p1, b1, p2, b2), kErrInvalidCall);
    }
    // A wrapping lock without room for its second part is refused.
    void* p1;
    uint32_t b1;
    // 900 + 200 passes the end by 100 bytes, and there is no pointer to return them through.
    EXPECT_EQ(buffer->Lock(900, 200, &p1, &b1, nullptr, nullptr, 0), kErrInvalidParam);
    // From the write cursor.
    ASSERT_EQ(buffer->Play(0, 0, kPlayLooping), kOk);
    device->Advance(123);
    void* p2;
    uint32_t b2;
    ASSERT_EQ(buffer->Lock(0, 10, &p1, &b1, &p2, &b2, kLockFromWriteCursor), kOk);
    // 123 mono frames of 2 bytes.
    EXPECT_EQ(p1, base + 246);
    EXPECT_EQ(buffer->Unlock(p1, b1, p2, b2), kOk);
}

TEST(HeadlessMixerTest, FullScaleVoicesSaturateInsteadOfWrapping) {
    Ref<HeadlessDevice> device = HeadlessDevice::Create(TestConfig());
    // Two voices at 32767 add up to 65534, which would wrap to -2 in 16 bits. The low pair adds up
    // to -65536, which would wrap to 0.
    Ref<Buffer> high[2] = {MakeBuffer(*device, 0, 1, kMixRate, 100), MakeBuffer(*device, 0, 1, kMixRate, 100)};
    Ref<Buffer> low[2] = {MakeBuffer(*device, 0, 2, kMixRate, 100), MakeBuffer(*device, 0, 2, kMixRate, 100)};
    for (auto& b : high) {
        Write(*b, Constant(32767, 100));
        ASSERT_EQ(b->Play(0, 0, kPlayLooping), kOk);
    }
    device->Advance(100);
    // The high pair has to stop first, or it would cancel out the low one.
    for (auto& b : high) ASSERT_EQ(b->Stop(), kOk);
    for (auto& b : low) {
        // Stereo, so 100 frames take 200 samples.
        Write(*b, Constant(-32768, 200));
        ASSERT_EQ(b->Play(0, 0, kPlayLooping), kOk);
    }
    device->Advance(100);
    const std::vector<int16_t>& out = device->Capture();
    for (size_t i = 0; i < 200; ++i) ASSERT_EQ(out[i], 32767) << i;
    for (size_t i = 200; i < 400; ++i) ASSERT_EQ(out[i], -32768) << i;
}

TEST(HeadlessMixerTest, TheCaptureFileParsesBackAsTheCaptureAndTwoRunsGiveTheSameBytes) {
    TempFolder folder("capture");
    // Plays a fixed scene and returns a copy of its capture, because the device goes away with the
    // return. That also completes the file before it is read.
    auto run = [&](const std::string& file) {
        HeadlessConfig config = TestConfig();
        config.captureFile = file;
        Ref<HeadlessDevice> device = HeadlessDevice::Create(config);
        Primary primary = MakePrimary(*device);
        Ref<Buffer> tone = MakeBuffer(*device, kControls | kBufCtrlPan, 1, 22050, 22050);
        Ref<Buffer> placed = MakeBuffer(*device, kControls | kBufCtrl3D, 1, kMixRate, 4410);
        Write(*tone, Tone(300.0, 22050, 22050));
        Write(*placed, Tone(1000.0, kMixRate, 4410, 20000.0));
        Ref<Buffer3D> side;
        EXPECT_EQ(placed->Get3DBuffer(side), kOk);
        tone->SetPan(-1500);
        tone->Play(0, 0, kPlayLooping);
        placed->Play(0, 0, kPlayLooping);
        // 30 steps of 1470 frames make 44100, one second. Time comes only from Advance, which is
        // what lets two runs match byte for byte.
        for (int frame = 0; frame < 30; ++frame) {
            side->SetPosition({3.0f * frame / 30, 0, 2}, kApplyDeferred);
            side->SetVelocity({3.0f, 0, 0}, kApplyDeferred);
            // Position and velocity are both deferred, so they take effect together at the commit,
            // before the step is mixed.
            primary.listener->CommitDeferredSettings();
            tone->SetVolume(-50 * frame);
            device->Advance(1470);
        }
        return std::vector<int16_t>(device->Capture());
    };
    const std::string first = folder.Path() + "/first.wav", second = folder.Path() + "/second.wav";
    const std::vector<int16_t> capture = run(first);
    run(second);

    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string file = bytes(first);
    EXPECT_EQ(file, bytes(second));
    // 44100 stereo frames are 176400 bytes, so the file has 176444.
    ASSERT_EQ(file.size(), 44 + capture.size() * 2);
    auto u32 = [&](size_t at) {
        // Built byte by byte in the file's little-endian order, whatever the host's own. The cast
        // to uint8_t comes first because a char above 127 may be negative and would spread its
        // sign into the higher bytes.
        return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
               uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8); };
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes.
    EXPECT_EQ(u32(4), file.size() - 8);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);       // PCM
    EXPECT_EQ(u16(22), 2);       // stereo
    EXPECT_EQ(u32(24), 44100u);
    // 44100 frames of 4 bytes each second.
    EXPECT_EQ(u32(28), 176400u);
    EXPECT_EQ(u16(32), 4);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(u32(40), capture.size() * 2);
    for (size_t i = 0; i < capture.size(); ++i) ASSERT_EQ(static_cast<int16_t>(u16(44 + 2 * i)), capture[i]) << i;
}

TEST(HeadlessMixerTest, TheCaptureKeepsItsNewestFramesWithinItsLimitWhileTheFileGetsThemAll) {
    TempFolder folder("capture");
    HeadlessConfig config = TestConfig();
    // Far fewer than the 20000 frames mixed below, so old frames have to be dropped from memory.
    config.captureLimitFrames = 3000;
    config.captureFile = folder.Path() + "/all.wav";
    Ref<HeadlessDevice> device = HeadlessDevice::Create(config);
    Ref<Buffer> ramp = MakeBuffer(*device, 0, 1, kMixRate, 30000);
    std::vector<int16_t> samples(30000);
    // The values stop at 29999, within 16 bits, so no value repeats and each sample tells which
    // frame it came from.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i);
    Write(*ramp, samples);
    ramp->Play(0, 0, 0);
    for (int i = 0; i < 20; ++i) {
        device->Advance(1000);
        EXPECT_LE(device->Capture().size(), 2u * 3000);
        // The rule the capture keeps after each step: its first frame plus the frames it holds
        // equals the frames mixed. A capture of 3000 frames at the end would start at 17000.
        EXPECT_EQ(device->CaptureStartFrame() + device->Capture().size() / 2, device->FramesMixed());
    }
    const std::vector<int16_t> left = Channel(device->Capture(), 0);
    for (size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i], samples[device->CaptureStartFrame() + i]);
    // Releasing the device finishes the file, so this comes before its size is read.
    device = nullptr;
    EXPECT_EQ(std::filesystem::file_size(config.captureFile), 44u + 20000u * 4);
}

TEST(HeadlessMixerTest, AFailedCaptureWriteIsReportedOnceAndKeepsWhatWasRecorded) {
    TempFolder folder("capture");
    HeadlessConfig config = TestConfig();
    config.captureFile = folder.Path() + "/cut.wav";
    // Started before the device exists and read after it is gone, so a message printed on closing
    // is counted too.
    testing::internal::CaptureStderr();
    {
        Ref<HeadlessDevice> device = HeadlessDevice::Create(config);
        // Declared after the device and so destroyed before it: the device is released once this
        // object has gone.
        const FileSizeLimit full(64 * 1024);
        // About 3.5 million bytes against a limit of 65536, so writing fails early and many more
        // steps follow, which must not repeat the message.
        for (int i = 0; i < 20; ++i) device->Advance(44100);
        EXPECT_TRUE(device->CaptureFileFailed());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (size_t at = said.find("Sound capture"); at != std::string::npos; at = said.find("Sound capture", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_NE(said.find(config.captureFile), std::string::npos) << said;
    // The file holds the frames that fitted, whole, under a header that counts them.
    ASSERT_TRUE(std::filesystem::exists(config.captureFile));
    const auto size = std::filesystem::file_size(config.captureFile);
    EXPECT_LE(size, 64u * 1024u);
    EXPECT_GT(size, 44u + 4u * 1000u);
    std::ifstream in(config.captureFile, std::ios::binary);
    char header[44] = {};
    in.read(header, 44);
    uint32_t data = 0;
    // Copies the size field in the host's byte order, which suits a little-endian machine.
    std::memcpy(&data, header + 40, 4);
    EXPECT_EQ(std::string(header, 4), "RIFF");
    // The header must count what is really in the file, not what was mixed.
    EXPECT_EQ(uint64_t(data) + 44, size);
    // A write cut short must not leave part of a 4-byte frame.
    EXPECT_EQ(data % 4, 0u);
    // Nothing else is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A capture's target that exists and is no plain file is refused in one line and left as it
// was; temporaries a killed run left beside the target go when the next capture opens.
TEST(HeadlessMixerTest, ACaptureNeverReplacesWhatIsNoPlainFileAndClearsLeftovers) {
    TempFolder folder("capture");
    const std::string fifo = folder.Path() + "/pipe.wav";
    // Opening a pipe for writing normally waits for a reader, and there is none here, so the
    // target has to be checked before such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string kept = folder.Path() + "/kept.wav";
    std::ofstream(kept) << "the user's own file";
    const std::string link = folder.Path() + "/link.wav";
    // The link leads to a plain file, so a check that followed it would accept the target and put
    // the user's file at risk.
    std::filesystem::create_symlink(kept, link);
    for (const std::string& target : {fifo, link}) {
        SCOPED_TRACE(target);
        HeadlessConfig config = TestConfig();
        config.captureFile = target;
        testing::internal::CaptureStderr();
        {
            Ref<HeadlessDevice> device = HeadlessDevice::Create(config);
            device->Advance(4410);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Sound capture " + target + ": is a "), std::string::npos) << said;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own file");

    // The name is the target's own with a dot in front and a temporary suffix, in the same folder,
    // which ties it to the run.wav capture below.
    const std::string leftover = folder.Path() + "/.run.wav.tmp-AbC123";
    std::ofstream(leftover) << "cut";
    HeadlessConfig config = TestConfig();
    config.captureFile = folder.Path() + "/run.wav";
    {
        Ref<HeadlessDevice> device = HeadlessDevice::Create(config);
        device->Advance(4410);
    }
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::is_regular_file(config.captureFile));
}

TEST(HeadlessMixerTest, ABufferReleasedWhilePlayingOrLockedIsNeverReadAgain) {
    Ref<HeadlessDevice> device = HeadlessDevice::Create(TestConfig());
    Ref<Buffer> playing = MakeBuffer(*device, 0, 1, kMixRate, 1000);
    Ref<Buffer> locked = MakeBuffer(*device, 0, 2, kMixRate, 1000);
    Write(*playing, Constant(500, 1000));
    Write(*locked, Constant(700, 2000));
    playing->Play(0, 0, kPlayLooping);
    locked->Play(0, 0, kPlayLooping);
    device->Advance(10);
    void* p1;
    void* p2;
    uint32_t b1, b2;
    // This lock is still held when the buffer is released below.
    ASSERT_EQ(locked->Lock(0, 0, &p1, &b1, &p2, &b2, kLockEntireBuffer), kOk);
    playing = nullptr;
    locked = nullptr;
    EXPECT_EQ(device->BufferCount(), 0u);
    // Drops the ten frames in which both buffers sounded, so that what follows must be silence.
    device->ClearCapture();
    // Two laps of the 1000-frame rings, enough for a voice still reading either one to be heard.
    device->Advance(2000);
    for (int16_t v : device->Capture()) ASSERT_EQ(v, 0);
}

TEST(HeadlessMixerTest, BuffersThatOutliveTheirDeviceRefuseEveryCall) {
    Ref<HeadlessDevice> device = HeadlessDevice::Create(TestConfig());
    Ref<Buffer> buffer = MakeBuffer(*device, kBufCtrlVolume, 1, kMixRate, 100);
    buffer->Play(0, 0, kPlayLooping);
    // The buffer does not keep its device alive: this drops the last reference and leaves the
    // buffer with no device.
    device = nullptr;
    EXPECT_EQ(buffer->Play(0, 0, 0), kErrFail);
    EXPECT_EQ(buffer->SetVolume(-100), kErrFail);
    // A marker value: the failed call must leave the caller's variable as it was.
    uint32_t play = 7;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), kErrFail);
    EXPECT_EQ(play, 7u);
}

TEST(HeadlessMixerTest, ARunCatchesUpWithItsClockAtEachCall) {
    double now = 10.0;
    HeadlessConfig config = TestConfig();
    // The clock reads the local by reference, so assigning to it moves time forward.
    config.clock = [&] { return now; };
    Ref<HeadlessDevice> device = HeadlessDevice::Create(config);
    Ref<Buffer> buffer = MakeBuffer(*device, 0, 1, kMixRate, kMixRate);
    buffer->Play(0, 0, kPlayLooping);
    EXPECT_EQ(device->FramesMixed(), 0u);
    now = 10.25;
    // The query itself mixes the 0.25 s that have passed, 11025 frames, before it answers, with no
    // call to Advance.
    EXPECT_EQ(PlayCursor(*buffer), 2u * 11025);
    EXPECT_EQ(device->FramesMixed(), 11025u);
    now = 10.5;
    // Stop catches up to 10.5 before it stops the voice; otherwise the second quarter second would
    // be lost. Unlike a buffer that runs out, a stopped one keeps its position.
    buffer->Stop();
    EXPECT_EQ(device->FramesMixed(), 22050u);
    EXPECT_EQ(PlayCursor(*buffer), 2u * 22050);
}
