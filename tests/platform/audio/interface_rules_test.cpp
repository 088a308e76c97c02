// The interface's rules, kept by every backend's shared core: which buffers can be made, which
// controls a buffer has, the primary buffer, hardware voices, the call log and injected refusals.
#include <gtest/gtest.h>

#include "platform/audio/HeadlessAudio.h"
#include "tests/platform/audio/AudioTestSupport.h"

using namespace sndtest;

namespace {

// With the default of zero hardware voices, a buffer that insists on hardware is refused with
// kErrAllocated, and one that names no place goes to software. Tests that need hardware voices
// pass a count.
Ref<HeadlessDevice> NewDevice(uint32_t hardwareVoices = 0) {
    HeadlessConfig config;
    config.hardwareVoices = hardwareVoices;
    return HeadlessDevice::Create(config);
}

}  // namespace

TEST(InterfaceRulesTest, BuffersAreMadeOnlyFromDescriptionsTheDeviceCanPlay) {
    const WaveFormat mono = PcmFormat(1, 44100), stereo = PcmFormat(2, 44100);
    // Each bad format breaks one rule. eightBit gets a matching alignment and byte rate (44100
    // frames of 1 byte), so the sample size is the only reason left to refuse it. badAlign claims
    // 4 bytes a frame where one 16-bit channel takes 2.
    WaveFormat eightBit = mono, threeChannels = PcmFormat(3, 44100), slow = PcmFormat(1, 99), badAlign = mono;
    eightBit.bitsPerSample = 8;
    eightBit.blockAlign = 1;
    eightBit.avgBytesPerSec = 44100;
    badAlign.blockAlign = 4;
    // madeBytes and location are read only for rows that expect kOk; refused rows leave them at 0.
    struct Case {
        const char* what;
        uint32_t flags, bytes;
        const WaveFormat* format;
        Result result;
        uint32_t madeBytes, location;
    };
    // Sizes are rounded down to whole frames: 1001 bytes of mono (2 a frame) become 1000, and 7
    // bytes of stereo (4 a frame) become 4. The size limits are tried at their edges, with 4 bytes
    // accepted and 3 refused.
    const Case cases[] = {
        {"mono", kControls, 1000, &mono, kOk, 1000, kBufLocSoftware},
        {"odd size rounded to frames", 0, 1001, &mono, kOk, 1000, kBufLocSoftware},
        {"stereo rounded", 0, 7, &stereo, kOk, 4, kBufLocSoftware},
        {"smallest", 0, 4, &mono, kOk, 4, kBufLocSoftware},
        {"too small", 0, 3, &mono, kErrInvalidParam, 0, 0},
        {"too large", 0, kBufferBytesMax + 1, &mono, kErrInvalidParam, 0, 0},
        {"no format", 0, 100, nullptr, kErrInvalidParam, 0, 0},
        {"8-bit", 0, 100, &eightBit, kErrBadFormat, 0, 0},
        {"three channels", 0, 100, &threeChannels, kErrBadFormat, 0, 0},
        {"99 Hz", 0, 100, &slow, kErrBadFormat, 0, 0},
        {"block alignment", 0, 100, &badAlign, kErrBadFormat, 0, 0},
        {"3-D stereo", kBufCtrl3D, 100, &stereo, kErrInvalidParam, 0, 0},
        {"3-D with pan", kBufCtrl3D | kBufCtrlPan, 100, &mono, kErrInvalidParam, 0, 0},
        {"hardware and software", kBufLocHardware | kBufLocSoftware, 100, &mono, kErrInvalidParam, 0, 0},
        {"hardware, none left", kBufLocHardware, 100, &mono, kErrAllocated, 0, 0},
        {"primary with bytes", kBufPrimary, 100, nullptr, kErrInvalidParam, 0, 0},
        {"primary with a format", kBufPrimary, 0, &mono, kErrInvalidParam, 0, 0},
        {"primary with a rate control", kBufPrimary | kBufCtrlFrequency, 0, nullptr, kErrInvalidParam, 0, 0},
    };
    // All rows share this device. The "hardware, none left" row relies on its having no hardware
    // voices.
    Ref<HeadlessDevice> device = NewDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BufferDesc desc;
        desc.flags = c.flags;
        desc.bufferBytes = c.bytes;
        desc.format = c.format;
        // Declared inside the loop so that each row's buffer is released before the next row runs;
        // the count of 0 at the end depends on it.
        Ref<Buffer> buffer;
        ASSERT_EQ(device->CreateSoundBuffer(desc, buffer), c.result);
        if (c.result != kOk) {
            EXPECT_FALSE(buffer);
            continue;
        }
        BufferCaps caps;
        ASSERT_EQ(buffer->GetCaps(caps), kOk);
        EXPECT_EQ(caps.bufferBytes, c.madeBytes);
        // The mask drops the control bits, so the "mono" row, made with kControls, still compares
        // equal to the location alone.
        EXPECT_EQ(caps.flags & (kBufLocHardware | kBufLocSoftware), c.location);
    }
    // Refused calls must not leave a buffer counted either.
    EXPECT_EQ(device->BufferCount(), 0u);
}

TEST(InterfaceRulesTest, ABufferHasOnlyTheControlsItWasMadeWith) {
    Ref<HeadlessDevice> device = NewDevice();
    Ref<Buffer> plain = MakeBuffer(*device, 0, 1, 44100, 100);
    Ref<Buffer> placed = MakeBuffer(*device, kBufCtrl3D, 1, 44100, 100);
    int32_t value = 0;
    uint32_t rate = 0;
    Ref<Buffer3D> side;
    Ref<Listener> listener;
    // Without its control a value can be neither set nor read. A missing control gives
    // kErrControlUnavail, while a missing 3-D side or listener gives kErrNoInterface.
    EXPECT_EQ(plain->SetVolume(-100), kErrControlUnavail);
    EXPECT_EQ(plain->GetVolume(value), kErrControlUnavail);
    EXPECT_EQ(plain->SetPan(100), kErrControlUnavail);
    EXPECT_EQ(plain->SetFrequency(22050), kErrControlUnavail);
    EXPECT_EQ(plain->GetFrequency(rate), kErrControlUnavail);
    EXPECT_EQ(plain->Get3DBuffer(side), kErrNoInterface);
    EXPECT_EQ(plain->GetListener(listener), kErrNoInterface);
    // Refused although it is the very format the buffer was made with: the call does not apply to
    // an ordinary buffer.
    EXPECT_EQ(plain->SetFormat(PcmFormat(1, 44100)), kErrInvalidCall);
    // 100 mono frames of 2 bytes make 200 bytes, so 199 is the last offset inside the buffer and
    // 200 the first outside.
    EXPECT_EQ(plain->SetCurrentPosition(200), kErrInvalidParam);
    // The first two arguments must be 0, and 2 is not a play flag the buffer knows.
    EXPECT_EQ(plain->Play(1, 0, 0), kErrInvalidParam);
    EXPECT_EQ(plain->Play(0, 0, 2), kErrInvalidParam);
    // A 3-D voice in software has no property set; the 3-D side shares the buffer's count.
    EXPECT_EQ(placed->QueryPropertySet(), kErrNoInterface);
    ASSERT_EQ(placed->Get3DBuffer(side), kOk);
    EXPECT_EQ(placed->RefCount(), 2u);
    // A plain pointer adds nothing to the count, so the buffer can still be looked at after its
    // Ref is cleared. It is valid only while side holds the last reference and must not be used
    // after side is cleared.
    Buffer* raw = placed.Get();
    placed = nullptr;
    // Still plain and placed: the 3-D side alone keeps its buffer alive.
    EXPECT_EQ(device->BufferCount(), 2u);
    EXPECT_EQ(raw->RefCount(), 1u);
    side = nullptr;
    EXPECT_EQ(device->BufferCount(), 1u);
}

TEST(InterfaceRulesTest, ThePrimaryBufferIsOneObjectWhoseFormatNeedsThePriorityLevel) {
    Ref<HeadlessDevice> device = NewDevice();
    BufferDesc desc;
    // Size and format stay at their defaults, because a primary description that gives either one
    // is refused.
    desc.flags = kBufPrimary | kBufCtrlVolume;
    Ref<Buffer> primary, again;
    ASSERT_EQ(device->CreateSoundBuffer(desc, primary), kOk);
    ASSERT_EQ(device->CreateSoundBuffer(desc, again), kOk);
    EXPECT_EQ(primary, again);
    const WaveFormat mono = PcmFormat(1, 44100);
    // The same call succeeds further down once the priority level is set, so the order of these
    // steps is part of the test.
    EXPECT_EQ(primary->SetFormat(mono), kErrPrioLevelNeeded);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, kCoopPriority), kOk);
    WaveFormat odd = mono;
    // 44100 frames of 2 bytes need 88200 bytes a second, so a rate of 1 contradicts the other
    // fields.
    odd.avgBytesPerSec = 1;
    EXPECT_EQ(primary->SetFormat(odd), kErrBadFormat);
    EXPECT_EQ(primary->SetFormat(mono), kOk);
    WaveFormat now;
    primary->GetFormat(now);
    EXPECT_EQ(now.channels, 1);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, 5), kErrInvalidParam);
    EXPECT_EQ(primary->Play(0, 0, 0), kErrInvalidParam);  // only as a loop
    EXPECT_EQ(primary->Play(0, 0, kPlayLooping), kOk);
    // The volume control was asked for and granted at creation, so the answer is kErrUnsupported
    // and not the kErrControlUnavail of a buffer made without it.
    EXPECT_EQ(primary->SetVolume(-100), kErrUnsupported);
    Ref<Listener> listener;
    EXPECT_EQ(primary->GetListener(listener), kErrNoInterface);  // made without 3-D
    void* part;
    uint32_t bytes;
    EXPECT_EQ(primary->Lock(0, 4, &part, &bytes, nullptr, nullptr, kLockEntireBuffer), kErrInvalidCall);

    // The mix stays stereo: a mono voice is heard on both sides.
    Ref<Buffer> voice = MakeBuffer(*device, 0, 1, 44100, 10);
    Write(*voice, Constant(1234, 10));
    // The ring holds 10 frames and the device advances 10, so the capture is exactly one pass
    // through it.
    voice->Play(0, 0, kPlayLooping);
    device->Advance(10);
    // 10 frames of interleaved left and right make 20 values, even though the primary's format was
    // set to one channel above.
    EXPECT_EQ(device->Capture(), Constant(1234, 20));
}

TEST(InterfaceRulesTest, HardwareVoicesLastUpToTheDevicesCount) {
    Ref<HeadlessDevice> device = NewDevice(5);
    // The vector keeps the probes alive; a probe released early would give its voice back and the
    // sixth request would not be refused.
    std::vector<Ref<Buffer>> probes;
    for (int i = 0; i < 5; ++i) {
        probes.push_back(MakeBuffer(*device, kBufLocHardware | kBufCtrl3D, 1, 44100, 32));
        ASSERT_TRUE(probes.back());
        // A 3-D voice in hardware has a property set, which tells it apart from one that fell back
        // to software.
        EXPECT_EQ(probes.back()->QueryPropertySet(), kOk);
    }
    const WaveFormat mono = PcmFormat(1, 44100);
    BufferDesc desc;
    desc.flags = kBufLocHardware | kBufCtrl3D;
    desc.bufferBytes = 64;
    desc.format = &mono;
    Ref<Buffer> sixth;
    EXPECT_EQ(device->CreateSoundBuffer(desc, sixth), kErrAllocated);
    // Without a place asked for, a buffer goes to software once the hardware is full.
    desc.flags = kBufCtrl3D;
    ASSERT_EQ(device->CreateSoundBuffer(desc, sixth), kOk);
    BufferCaps caps;
    sixth->GetCaps(caps);
    EXPECT_EQ(caps.flags & kBufLocSoftware, kBufLocSoftware);
    // Releasing one probe frees one hardware voice, which the next request can take. The software
    // buffer still held in sixth uses none.
    probes.pop_back();
    desc.flags = kBufLocHardware | kBufCtrl3D;
    EXPECT_EQ(device->CreateSoundBuffer(desc, sixth), kOk);
}

// A buffer call's refusal is found by its whole name, short or long: the nth call alone fails,
// and a name that is only the start of another refuses nothing.
TEST(InterfaceRulesTest, BufferCallsAreRefusedByTheirWholeName) {
    struct Case {
        const char* refused;
        // Counted from 1, separately for each call name.
        int nth;
        bool hitsPosition;  // GetCurrentPosition
        bool hitsStop;
    };
    const Case cases[] = {
        {"GetCurrentPosition", 2, true, false},
        {"Stop", 2, false, true},
        {"GetCurrentPositio", 1, false, false},
        {"GetCurrentPositionX", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        // A new device for each row, so that neither the call counts nor a refusal that never
        // struck carries over to the next.
        Ref<HeadlessDevice> device = NewDevice(1);
        device->RefuseCall(c.refused, c.nth);
        Ref<Buffer> buffer = MakeBuffer(*device, kBufLocSoftware, 1, 44100, 8);
        // Three rounds cover the calls before, at and after the refused one. With nth 2,
        // GetCurrentPosition fails only in round 2, although Stop has also been called by then:
        // the two names are counted apart. The misspelt names expect kOk in all three rounds.
        for (int call = 1; call <= 3; ++call) {
            uint32_t play = 0, write = 0;
            const bool refusedNow = call == c.nth;
            EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), refusedNow && c.hitsPosition ? kErrFail : kOk);
            EXPECT_EQ(buffer->Stop(), refusedNow && c.hitsStop ? kErrFail : kOk);
        }
    }
}

TEST(InterfaceRulesTest, TheCallLogShowsTheSequenceAndRefusalsHitTheNthCall) {
    Ref<HeadlessDevice> device = NewDevice(1);
    // The primary is the first buffer created and the probe the second, so the third creation, the
    // first plain buffer below, is the one refused.
    device->RefuseCall("CreateSoundBuffer", 3);
    // Without a number the refusal strikes the next such call and only that one: the first commit
    // fails and the second succeeds.
    device->RefuseCall("Listener.CommitDeferredSettings");
    // Sets the cooperative level, creates the primary and fetches its listener, which accounts for
    // the three log lines after "CreateDevice".
    Primary primary = MakePrimary(*device);
    ASSERT_EQ(primary.buffer->Play(0, 0, kPlayLooping), kOk);
    ASSERT_EQ(primary.buffer->SetFormat(PcmFormat(1, 44100)), kOk);
    Ref<Buffer> probe = MakeBuffer(*device, kBufLocHardware | kBufCtrl3D, 1, 44100, 8);
    Ref<Buffer3D> side;
    ASSERT_EQ(probe->Get3DBuffer(side), kOk);
    ASSERT_EQ(side->SetPosition({1, 2, 3}, kApplyDeferred), kOk);
    EXPECT_EQ(primary.listener->CommitDeferredSettings(), kErrFail);
    EXPECT_EQ(primary.listener->CommitDeferredSettings(), kOk);
    const WaveFormat mono = PcmFormat(1, 44100);
    BufferDesc desc;
    desc.flags = 0;
    desc.bufferBytes = 100;
    desc.format = &mono;
    Ref<Buffer> refused, made;
    EXPECT_EQ(device->CreateSoundBuffer(desc, refused), kErrFail);
    EXPECT_EQ(device->CreateSoundBuffer(desc, made), kOk);
    // Logs nothing yet, since side shares the buffer's count. The single "Release #2" comes when
    // side is cleared.
    probe = nullptr;
    side = nullptr;

    // A call is logged when it is made, so the deferred position stands before the commit. A
    // refused call is logged with "= fail" and uses up no buffer number: after #2 the next buffer
    // made is #3. The other buffers are still held at the comparison, so no release of theirs
    // appears.
    const std::vector<std::string> expected = {
        "CreateDevice",
        "SetCooperativeLevel 2",
        "CreateSoundBuffer 0x11 0 -> #1",
        "GetListener #1",
        "Play #1 0x1",
        "SetFormat #1 1ch 44100Hz 16bit",
        "CreateSoundBuffer 0x14 16 1ch 44100Hz -> #2",
        "Get3DBuffer #2",
        "3D.SetPosition #2 1 2 3 deferred",
        "Listener.CommitDeferredSettings = fail",
        "Listener.CommitDeferredSettings",
        "CreateSoundBuffer 0x0 100 1ch 44100Hz = fail",
        "CreateSoundBuffer 0x0 100 1ch 44100Hz -> #3",
        "Release #2",
    };
    EXPECT_EQ(device->Log().Entries(), expected);
    // The primary, the probe, the refused buffer and the one made after it: refused calls count
    // too.
    EXPECT_EQ(device->Log().Only({"CreateSoundBuffer"}).size(), 4u);
}

TEST(InterfaceRulesTest, AFactoryCanRefuseTheDeviceOrHandItToTheTest) {
    HeadlessConfig config;
    config.refuseDevice = true;
    Ref<Device> device;
    // The factory is called directly here, without being installed, and must leave device empty
    // when it refuses.
    EXPECT_EQ(HeadlessDeviceFactory(config)(device), kErrNoDriver);
    EXPECT_FALSE(device);
    Ref<HeadlessDevice> made;
    config.refuseDevice = false;
    // The second argument receives the concrete headless device, while the caller of CreateDevice
    // sees only the Device interface.
    SetDeviceFactory(HeadlessDeviceFactory(config, &made));
    EXPECT_EQ(CreateDevice(device), kOk);
    // The installed factory outlives this test unless it is replaced, and it writes through a
    // pointer to the local made, so it is cleared before made goes out of scope.
    SetDeviceFactory({});
    EXPECT_EQ(device.Get(), made.Get());
}
