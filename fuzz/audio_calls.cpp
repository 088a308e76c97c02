// The sound layer's calls, as data drives them (sound files give sizes and rates, tuning files
// give 3-D values): the input is decoded into calls on a headless device (buffers of odd sizes,
// formats and rates, locks of any range, volumes, pans, 3-D and listener values among them NaN
// and infinities, commits and mixing).
//
// Promises, checked against a model kept here on its own: a buffer is made exactly when its
// description is playable, with a whole number of frames; every refused call leaves the values
// the buffer and the listener answer as they were, and an accepted one changes exactly what it
// says; cursors lie inside their buffers on a frame; lock parts lie inside their buffer and
// cover what was asked; each mixed sample is a saturated sum of terms no louder than the
// loudest sample written into the buffers alive (so nothing is read from a released buffer or
// from outside one, and no gain is out of range or not finite).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/audio/HeadlessAudio.h"

using namespace snd;

namespace {

// Each round of the loop in LLVMFuzzerTestOneInput picks one of twelve slots and one of fourteen
// actions, makes the call and compares its result with what the model predicts. A Slot pairs a
// device buffer with the values it should answer; Session holds the slots, the listener with its
// model, and the count of frames mixed. The model changes only after an accepted call, so a later
// CheckSlot also shows whether a refused one left a trace. Loudness is tracked apart: writes raise
// a slot's peak, and Mix holds the output to the sum of the peaks. When the input runs out, a last
// mix and a check of every slot follow.
constexpr size_t kMaxBuffers = 12;
// Also the upper end for lock offsets, lock sizes and cursor positions, so draws past the end of a
// smaller buffer come up too.
constexpr uint32_t kMaxBytes = 1 << 16;
constexpr uint64_t kMaxFrames = 200000;  // mixed per input

// The defaults are part of the model: they must equal what a new buffer answers before any setter
// is called. Assigning a fresh Slot drops the buffer, its 3-D side and the pointers into its
// memory together, so no stale base or lock part outlives the buffer.
struct Slot {
    Ref<Buffer> buffer;
    Ref<Buffer3D> side;
    uint32_t flags = 0;
    uint32_t bytes = 0;
    uint16_t channels = 1;
    uint32_t formatRate = 44100;
    int32_t volume = 0;
    int32_t pan = 0;
    // Holds 0 until a rate is set, and again after SetFrequency(0); in both cases the buffer must
    // answer formatRate.
    uint32_t frequency = 0;
    int32_t peak = 0;  // the loudest sample the bytes ever written can make
    bool locked = false;
    // Start of the buffer's memory, learned from a whole-buffer lock at creation. Later locks are
    // compared with it, so the memory must not move while the buffer lives.
    uint8_t* base = nullptr;
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    Buffer3DParams params;
};

// Half the draws are tame quarter steps from -50 to 50 (a draw of 1 gives 0.25), which the range
// checks often accept; the rest are raw bit patterns, which reach NaN, infinities and denormals.
float AnyFloat(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return static_cast<float>(in.ConsumeIntegralInRange<int>(-200, 200)) / 4.0f;
    const uint32_t bits = in.ConsumeIntegral<uint32_t>();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A braced list is evaluated left to right, so x, y and z take their input in a fixed order;
// arguments in a plain function call would not have that guarantee.
Vec3 AnyVec(FuzzedDataProvider& in) { return {AnyFloat(in), AnyFloat(in), AnyFloat(in)}; }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Positive(float f) { return std::isfinite(f) && f > 0; }

// Only 16-bit PCM in one or two channels passes, and the derived fields must agree: stereo at
// 44100 needs blockAlign 4 and avgBytesPerSec 176400. A format that passes has a blockAlign of 2
// or 4, which the division by it in the creation case relies on.
bool ModelFormatOk(const WaveFormat& f) {
    return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) && f.bitsPerSample == 16 &&
           f.samplesPerSec >= 100 && f.samplesPerSec <= 200000 && f.blockAlign == f.channels * 2 &&
           f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

// The two distances are each checked alone, so a minimum above the maximum is accepted. The cone
// angles are ordered: 90 inside 180 passes, 180 inside 90 does not.
bool Model3DOk(const Buffer3DParams& p) {
    return Finite(p.position) && Finite(p.velocity) && Finite(p.coneOrientation) && Positive(p.minDistance) &&
           Positive(p.maxDistance) && p.mode <= 2 && p.insideConeAngle <= p.outsideConeAngle &&
           p.outsideConeAngle <= 360 && p.coneOutsideVolume >= -10000 && p.coneOutsideVolume <= 0;
}

// The cross product's length is the product of the lengths times the sine of the angle between
// them, so the last test refuses vectors that are parallel or nearly so. Front (0,0,1) with top
// (0,1,0) gives 1 and passes; top (0,0,2) gives 0 and fails. A zero vector already fails lf * lt >
// 0. Doubles keep the squares of the largest floats from overflowing.
bool ModelOrientationOk(const Vec3& f, const Vec3& t) {
    if (!Finite(f) || !Finite(t)) return false;
    const double cx = double(t.y) * f.z - double(t.z) * f.y, cy = double(t.z) * f.x - double(t.x) * f.z,
                 cz = double(t.x) * f.y - double(t.y) * f.x;
    const double lf = std::sqrt(double(f.x) * f.x + double(f.y) * f.y + double(f.z) * f.z);
    const double lt = std::sqrt(double(t.x) * t.x + double(t.y) * t.y + double(t.z) * t.z);
    return lf * lt > 0 && std::isfinite(lf * lt) && std::sqrt(cx * cx + cy * cy + cz * cz) > 1e-6 * lf * lt;
}

bool ModelListenerOk(const ListenerParams& p) {
    return Finite(p.position) && Finite(p.velocity) && ModelOrientationOk(p.orientFront, p.orientTop) &&
           Positive(p.distanceFactor) && std::isfinite(p.rolloffFactor) && p.rolloffFactor >= 0 &&
           p.rolloffFactor <= 10 && std::isfinite(p.dopplerFactor) && p.dopplerFactor >= 0 && p.dopplerFactor <= 10;
}

// Compares raw bytes, so 0 and -0 count as different, and a field that brings padding into the
// struct could make equal values compare unequal.
bool Same3D(const Buffer3DParams& a, const Buffer3DParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameListener(const ListenerParams& a, const ListenerParams& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Members are destroyed in reverse order, so the slots, the listener and the primary buffer let go
// before the device reference does.
struct Session {
    Ref<HeadlessDevice> device;
    Ref<Buffer> primary;
    Ref<Listener> listener;
    ListenerParams listenerModel;
    std::vector<Slot> slots;
    uint64_t mixed = 0;

    void CheckSlot(Slot& s) {
        if (!s.buffer) return;
        uint32_t play = 0, write = 0;
        FUZZ_CHECK(s.buffer->GetCurrentPosition(&play, &write) == kOk);
        // Samples are 16-bit, so a frame is 2 bytes in mono and 4 in stereo.
        const uint32_t align = s.channels * 2u;
        FUZZ_CHECK(play < s.bytes && write < s.bytes && play % align == 0 && write % align == 0);
        if (s.flags & kBufCtrlVolume) {
            // The model never holds a volume of 1, so a getter that reports kOk without writing
            // its result is caught. The same goes for the frequency of 1 below.
            int32_t v = 1;
            FUZZ_CHECK(s.buffer->GetVolume(v) == kOk && v == s.volume);
        }
        if (s.flags & kBufCtrlPan) {
            int32_t p = 1;
            FUZZ_CHECK(s.buffer->GetPan(p) == kOk && p == s.pan);
        }
        if (s.flags & kBufCtrlFrequency) {
            uint32_t f = 1;
            FUZZ_CHECK(s.buffer->GetFrequency(f) == kOk && f == (s.frequency ? s.frequency : s.formatRate));
        }
        if (s.side) {
            Buffer3DParams p;
            FUZZ_CHECK(s.side->GetAllParameters(p) == kOk && Same3D(p, s.params));
        }
    }

    void Mix(uint32_t frames) {
        // Cuts the request to what is left of the budget: with 198000 frames mixed, a request for
        // 4096 becomes 2000. The inner min keeps the subtraction from wrapping below zero.
        if (mixed + frames > kMaxFrames) frames = static_cast<uint32_t>(kMaxFrames - std::min(mixed, kMaxFrames));
        if (frames == 0) return;
        // With no live buffer, or none written to, the bound stays 0 and the output must be pure
        // silence. A released slot no longer adds its peak, so sound still coming from it can
        // break the bound.
        int64_t bound = 0;
        for (const Slot& s : slots)
            if (s.buffer) bound += s.peak;
        device->ClearCapture();
        device->Advance(frames);
        mixed += frames;
        const std::vector<int16_t>& out = device->Capture();
        // The capture is interleaved stereo, two samples for each frame, whatever the channels of
        // the buffers.
        FUZZ_CHECK(out.size() == 2u * frames);
        // From 32767 on, saturation alone keeps samples within the bound, so the comparison would
        // prove nothing.
        if (bound < 32767)
            for (int16_t v : out) FUZZ_CHECK(std::abs(int32_t(v)) <= bound);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    HeadlessConfig config;
    config.callLog = false;
    // Mix clears the capture before it advances, so the limit has to hold just one mix, at most
    // 4096 frames. Raise it along with that maximum.
    config.captureLimitFrames = 8192;
    // Fewer voices than slots, so buffers that ask for hardware can run out of them.
    config.hardwareVoices = in.ConsumeIntegralInRange<uint32_t>(0, 4);
    Session s;
    s.device = HeadlessDevice::Create(config);
    s.slots.resize(kMaxBuffers);
    {
        BufferDesc desc;
        desc.flags = kBufPrimary | kBufCtrl3D;
        FUZZ_CHECK(s.device->CreateSoundBuffer(desc, s.primary) == kOk);
        FUZZ_CHECK(s.primary->GetListener(s.listener) == kOk);
    }

    // Choosing the slot takes at least one byte while any remain, so the loop ends. Draws made
    // after the data runs out inside a round give the lowest value of their range.
    while (in.remaining_bytes() > 0) {
        Slot& slot = s.slots[in.ConsumeIntegralInRange<size_t>(0, kMaxBuffers - 1)];
        switch (in.ConsumeIntegralInRange<int>(0, 13)) {
            case 0: {  // make a buffer in the slot
                // One value at a time: the order the input is read in must not depend on the compiler.
                const uint16_t channels = in.ConsumeIntegralInRange<uint16_t>(0, 3);
                WaveFormat format = PcmFormat(channels, in.ConsumeIntegralInRange<uint32_t>(50, 250000));
                if (in.ConsumeBool()) format.bitsPerSample = 8;
                if (in.ConsumeBool()) format.blockAlign = static_cast<uint16_t>(format.blockAlign + 1);
                uint32_t flags = in.ConsumeIntegral<uint8_t>();
                if (in.ConsumeBool()) flags |= kBufCtrl3D;
                const uint32_t bytes = in.ConsumeIntegralInRange<uint32_t>(0, kMaxBytes);
                BufferDesc desc;
                // The primary buffer is made once, before the loop, so the slots never ask for
                // another.
                desc.flags = flags & ~kBufPrimary;
                desc.bufferBytes = bytes;
                desc.format = &format;
                Ref<Buffer> made;
                const Result r = s.device->CreateSoundBuffer(desc, made);
                const bool is3D = desc.flags & kBufCtrl3D;
                // The order matters: ModelFormatOk comes before the division, since a format with
                // no channels could bring a zero blockAlign. A 3-D buffer must be mono and without
                // pan control, and hardware and software placement exclude each other.
                const bool modelOk = ModelFormatOk(format) && bytes >= 4 && bytes / format.blockAlign > 0 &&
                                     !(is3D && (format.channels != 1 || (desc.flags & kBufCtrlPan))) &&
                                     !((desc.flags & kBufLocHardware) && (desc.flags & kBufLocSoftware));
                if (!modelOk) {
                    FUZZ_CHECK(Failed(r) && !made);
                    break;
                }
                if (Failed(r)) {
                    // Only a hardware voice may be lacking.
                    FUZZ_CHECK(r == kErrAllocated && (desc.flags & kBufLocHardware));
                    break;
                }
                BufferCaps caps;
                FUZZ_CHECK(made->GetCaps(caps) == kOk);
                // The size is rounded down to whole frames: 1027 bytes of stereo become 256
                // frames, or 1024 bytes.
                FUZZ_CHECK(caps.bufferBytes == bytes / format.blockAlign * format.blockAlign);
                // Reached only once the new buffer exists; a refused creation leaves the slot's
                // earlier buffer and model in place.
                slot = Slot();
                slot.buffer = made;
                slot.flags = desc.flags;
                slot.bytes = caps.bufferBytes;
                slot.channels = format.channels;
                slot.formatRate = format.samplesPerSec;
                void* p1;
                void* p2;
                uint32_t b1, b2;
                // Locking the whole buffer gives its start address, and unlocking with 0 bytes
                // written leaves the peak at 0.
                FUZZ_CHECK(made->Lock(0, 0, &p1, &b1, &p2, &b2, kLockEntireBuffer) == kOk);
                slot.base = static_cast<uint8_t*>(p1);
                FUZZ_CHECK(b1 == slot.bytes && !p2 && b2 == 0);
                FUZZ_CHECK(made->Unlock(p1, 0, nullptr, 0) == kOk);
                if (is3D) FUZZ_CHECK(made->Get3DBuffer(slot.side) == kOk);
                else FUZZ_CHECK(made->Get3DBuffer(slot.side) == kErrNoInterface);
                break;
            }
            case 1:  // release, perhaps while locked or playing
                slot = Slot();
                break;
            case 2:
                if (slot.buffer) {
                    const uint32_t reserved = in.ConsumeBool() ? 0 : in.ConsumeIntegral<uint8_t>();
                    const uint32_t flags = in.ConsumeIntegralInRange<uint32_t>(0, 3);
                    const Result r = slot.buffer->Play(reserved, 0, flags);
                    FUZZ_CHECK((r == kOk) == (reserved == 0 && flags <= 1));
                }
                break;
            case 3:
                if (slot.buffer) FUZZ_CHECK(slot.buffer->Stop() == kOk);
                break;
            case 4:
                if (slot.buffer) {
                    const uint32_t at = in.ConsumeIntegralInRange<uint32_t>(0, kMaxBytes);
                    // Any byte position inside the buffer is accepted, even one off a frame, yet
                    // CheckSlot wants the cursor on a frame. After setting 5 in a stereo buffer,
                    // the position read back must be a multiple of 4.
                    FUZZ_CHECK((slot.buffer->SetCurrentPosition(at) == kOk) == (at < slot.bytes));
                }
                break;
            case 5:  // lock, write, unlock
                if (slot.buffer) {
                    const uint32_t offset = in.ConsumeIntegralInRange<uint32_t>(0, kMaxBytes);
                    const uint32_t bytes = in.ConsumeIntegralInRange<uint32_t>(0, kMaxBytes);
                    const uint32_t flags = in.ConsumeIntegralInRange<uint32_t>(0, 3);
                    void* p1 = nullptr;
                    void* p2 = nullptr;
                    uint32_t b1 = 0, b2 = 0;
                    const Result r = slot.buffer->Lock(offset, bytes, &p1, &b1, &p2, &b2, flags);
                    // A second lock is refused whatever its arguments, and the break below keeps
                    // the first lock's saved parts for the later Unlock.
                    if (slot.locked) {
                        FUZZ_CHECK(r == kErrInvalidCall);
                    } else if (flags & kLockEntireBuffer) {
                        FUZZ_CHECK(r == kOk && p1 == slot.base && b1 == slot.bytes && !p2 && b2 == 0);
                    } else if (flags & kLockFromWriteCursor) {
                        // The model does not track the write cursor, so only the total size is
                        // checked here; the general bounds checks below cover where the parts lie.
                        FUZZ_CHECK((r == kOk) == (bytes > 0 && bytes <= slot.bytes));
                        if (r == kOk) FUZZ_CHECK(b1 + b2 == bytes);
                    } else {
                        FUZZ_CHECK((r == kOk) == (bytes > 0 && bytes <= slot.bytes && offset < slot.bytes));
                        if (r == kOk) {
                            // A range past the end wraps to the start: in a 1000-byte buffer,
                            // offset 900 with 300 bytes gives 100 bytes at base + 900 and 200 at
                            // base.
                            FUZZ_CHECK(p1 == slot.base + offset && b1 == std::min(bytes, slot.bytes - offset));
                            FUZZ_CHECK(b2 == bytes - b1 && (b2 ? p2 == slot.base : p2 == nullptr));
                        }
                    }
                    if (r != kOk) break;
                    FUZZ_CHECK(static_cast<uint8_t*>(p1) >= slot.base && static_cast<uint8_t*>(p1) + b1 <= slot.base + slot.bytes);
                    FUZZ_CHECK(b2 <= slot.bytes && (!p2 || p2 == slot.base));
                    // Every byte gets one value; a sample made of any two such bytes (locks may
                    // start at odd offsets) is no louder than its high byte allows.
                    const int8_t byte = in.ConsumeIntegral<int8_t>();
                    std::memset(p1, static_cast<uint8_t>(byte), b1);
                    if (p2) std::memset(p2, static_cast<uint8_t>(byte), b2);
                    // The high byte fixes a sample to the range from byte * 256 to byte * 256 +
                    // 255: byte 1 allows up to 511, byte -1 up to 256. Even byte 0 counts as 255,
                    // since an older low byte may sit beside it. The peak never falls, because
                    // earlier writes may survive elsewhere in the buffer.
                    slot.peak = std::max({slot.peak, std::abs(byte * 256), std::abs(byte * 256 + 255)});
                    // The lock may stay open over later rounds, so playing, mixing and release
                    // also meet a locked buffer; the saved parts let a later unlock close it.
                    slot.locked = true;
                    slot.part1 = p1;
                    slot.part2 = p2;
                    slot.bytes1 = b1;
                    slot.bytes2 = b2;
                    if (in.ConsumeBool()) {
                        // Unlock now, perhaps with a bad size first.
                        if (in.ConsumeBool()) FUZZ_CHECK(slot.buffer->Unlock(p1, b1 + 1, p2, b2) == kErrInvalidParam);
                        FUZZ_CHECK(slot.buffer->Unlock(p1, in.ConsumeIntegralInRange<uint32_t>(0, b1), p2, b2) == kOk);
                        slot.locked = false;
                    }
                }
                break;
            case 6:
                if (slot.buffer && slot.locked) {
                    FUZZ_CHECK(slot.buffer->Unlock(slot.part1, slot.bytes1, slot.part2, slot.bytes2) == kOk);
                    slot.locked = false;
                }
                break;
            case 7:
                if (slot.buffer) {
                    const int32_t v = in.ConsumeIntegralInRange<int32_t>(-12000, 2000);
                    // A setter without its control flag is refused even for a value in range.
                    const bool ok = (slot.flags & kBufCtrlVolume) && v >= -10000 && v <= 0;
                    FUZZ_CHECK((slot.buffer->SetVolume(v) == kOk) == ok);
                    if (ok) slot.volume = v;
                    const int32_t p = in.ConsumeIntegralInRange<int32_t>(-12000, 12000);
                    const bool panOk = (slot.flags & kBufCtrlPan) && p >= -10000 && p <= 10000;
                    FUZZ_CHECK((slot.buffer->SetPan(p) == kOk) == panOk);
                    if (panOk) slot.pan = p;
                }
                break;
            case 8:
                if (slot.buffer) {
                    const uint32_t f = in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>() : in.ConsumeIntegralInRange<uint32_t>(0, 210000);
                    // 0 is accepted and means the format's own rate; 1 to 99 are refused.
                    const bool ok = (slot.flags & kBufCtrlFrequency) && (f == 0 || (f >= 100 && f <= 200000));
                    FUZZ_CHECK((slot.buffer->SetFrequency(f) == kOk) == ok);
                    if (ok) slot.frequency = f;
                }
                break;
            case 9:  // a 3-D value
                if (slot.side) {
                    // Starts from the last accepted values and changes one setting, so a refused
                    // NaN does not spoil later attempts.
                    Buffer3DParams next = slot.params;
                    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
                        case 0: next.position = AnyVec(in); break;
                        case 1: next.velocity = AnyVec(in); break;
                        case 2: next.minDistance = AnyFloat(in); break;
                        case 3: next.maxDistance = AnyFloat(in); break;
                        case 4: next.mode = in.ConsumeIntegralInRange<uint32_t>(0, 3); break;
                        default:
                            next.insideConeAngle = in.ConsumeIntegralInRange<uint32_t>(0, 400);
                            next.outsideConeAngle = in.ConsumeIntegralInRange<uint32_t>(0, 400);
                            break;
                    }
                    const uint32_t apply = in.ConsumeIntegralInRange<uint32_t>(0, 2);
                    const bool ok = Model3DOk(next) && apply <= 1;
                    FUZZ_CHECK((slot.side->SetAllParameters(next, apply) == kOk) == ok);
                    // The model takes the values for apply 0 and 1 alike, so the getter must
                    // answer them even before CommitDeferredSettings runs.
                    if (ok) slot.params = next;
                }
                break;
            case 10: {  // a listener value
                ListenerParams next = s.listenerModel;
                switch (in.ConsumeIntegralInRange<int>(0, 5)) {
                    case 0: next.position = AnyVec(in); break;
                    case 1: next.velocity = AnyVec(in); break;
                    case 2:
                        next.orientFront = AnyVec(in);
                        next.orientTop = AnyVec(in);
                        break;
                    case 3: next.distanceFactor = AnyFloat(in); break;
                    case 4: next.rolloffFactor = AnyFloat(in); break;
                    default: next.dopplerFactor = AnyFloat(in); break;
                }
                const uint32_t apply = in.ConsumeIntegralInRange<uint32_t>(0, 2);
                const bool ok = ModelListenerOk(next) && apply <= 1;
                FUZZ_CHECK((s.listener->SetAllParameters(next, apply) == kOk) == ok);
                if (ok) s.listenerModel = next;
                ListenerParams now;
                // Read back after refused calls as well, so the listener must still hold the last
                // accepted values, starting from the defaults of ListenerParams.
                FUZZ_CHECK(s.listener->GetAllParameters(now) == kOk && SameListener(now, s.listenerModel));
                break;
            }
            case 11:
                FUZZ_CHECK(s.listener->CommitDeferredSettings() == kOk);
                break;
            case 12:
                s.Mix(in.ConsumeIntegralInRange<uint32_t>(1, 4096));
                break;
            default:
                s.CheckSlot(slot);
                break;
        }
    }
    // Gives sounds started by the last calls a chance to be heard, unless the frame budget is
    // already spent. The slots are checked afterwards, so their cursors are also seen after
    // moving.
    s.Mix(512);
    for (Slot& slot : s.slots) s.CheckSlot(slot);
    return 0;
}
