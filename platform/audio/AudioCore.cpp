/*
 * Carries the rules that the sound backends share: it checks arguments, keeps the state of
 * buffers, listener and device, and leaves the sounding itself to a voice made by the backend.
 * Most calls build a log entry, pass Enter, check their arguments, change state, tell the voice
 * and end in Answer, which logs the outcome. Device and buffers share one DeviceLink, which
 * outlives the device while a buffer still holds it. 3-D values exist twice, pending and
 * committed; an immediate call writes both, a deferred one waits in pending for
 * CommitDeferredSettings.
 */
#include "platform/audio/AudioCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "platform/audio/AudioMath.h"

namespace snd {

namespace {

// The longest text, "0x" with eight digits and the closing zero, takes 11 of the 16 bytes.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// %g keeps six significant digits, so 0.1f logs as "0.1" although its double value has a longer
// tail. Two close values can therefore look alike in the log.
std::string Num(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string VecText(const Vec3& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }

// An unknown value is logged as its number, so a refused call still shows what was passed.
std::string ApplyText(uint32_t apply) {
    return apply == kApplyImmediate ? "immediate" : apply == kApplyDeferred ? "deferred" : std::to_string(apply);
}

// Success adds nothing: "Stop #3" went well, "Stop #3 = fail" did not.
std::string WithResult(std::string entry, Result r) {
    if (r != kOk) {
        entry += " = ";
        entry += ResultName(r);
    }
    return entry;
}

bool ValidApply(uint32_t apply) { return apply == kApplyImmediate || apply == kApplyDeferred; }
// The comparison alone turns away NaN, zero and negatives; isfinite is needed for plus infinity.
bool ValidDistance(float d) { return std::isfinite(d) && d > 0.0f; }
bool ValidMode(uint32_t mode) { return mode <= kMode3DDisable; }
// The chain bounds both angles: 90 and 360 pass, 180 and 90 do not, and inside needs no check of
// its own against 360.
bool ValidCone(uint32_t inside, uint32_t outside) { return inside <= outside && outside <= 360; }
bool ValidConeVolume(int32_t volume) { return volume >= kVolumeMin && volume <= kVolumeMax; }
bool ValidDistanceFactor(float f) { return std::isfinite(f) && f > 0.0f; }
bool ValidRolloff(float f) { return std::isfinite(f) && f >= 0.0f && f <= kMaxRolloffFactor; }
bool ValidDoppler(float f) { return std::isfinite(f) && f >= 0.0f && f <= kMaxDopplerFactor; }

// Front and top must give a right axis: neither zero nor parallel.
bool ValidOrientation(const Vec3& front, const Vec3& top) {
    // The cross product's length is both lengths times the sine of the angle between them, so
    // comparing it with the product of the lengths tests the angle alone, whatever the scale.
    // Front (0,0,2) and top (0,3,0) give 6 against 6 and pass; parallel vectors give about 0 and
    // fail. Doubles keep the squares of large floats from overflowing.
    if (!IsFinite(front) || !IsFinite(top)) return false;
    const double fx = front.x, fy = front.y, fz = front.z, tx = top.x, ty = top.y, tz = top.z;
    const double cx = ty * fz - tz * fy, cy = tz * fx - tx * fz, cz = tx * fy - ty * fx;
    const double cross = std::sqrt(cx * cx + cy * cy + cz * cz);
    const double lengths = std::sqrt(fx * fx + fy * fy + fz * fz) * std::sqrt(tx * tx + ty * ty + tz * tz);
    return lengths > 0.0 && std::isfinite(lengths) && cross > 1e-6 * lengths;
}

// `entry` is a callable, run only when logging is on, so the text costs nothing otherwise and
// shows the state at the moment of the answer.
template <class F>
Result Logged(DeviceLink& link, F entry, Result r) {
    if (link.logging) link.log.Add(WithResult(entry(), r));
    return r;
}

}  // namespace

// The derived fields must agree with the basic ones: 2 channels of 16 bits at 22,050 Hz need a
// blockAlign of 4 and 88,200 bytes a second. A caller who fills in only the rate and channels is
// refused.
bool ValidPcmFormat(const WaveFormat& f, bool secondary) {
    if (f.formatTag != kFormatTagPcm || f.channels < 1 || f.channels > 2) return false;
    // 8-bit samples pass only for the primary buffer; secondary samples are stored as 16-bit
    // values.
    if (f.bitsPerSample != 16 && (secondary || f.bitsPerSample != 8)) return false;
    if (f.samplesPerSec < kFrequencyMin || f.samplesPerSec > kFrequencyMax) return false;
    const uint32_t align = f.channels * f.bitsPerSample / 8u;
    return f.blockAlign == align && f.avgBytesPerSec == f.samplesPerSec * align;
}

// One bad field refuses the whole set. The two distances are checked one by one, not against each
// other.
bool ValidBuffer3DParams(const Buffer3DParams& p) {
    return IsFinite(p.position) && IsFinite(p.velocity) && IsFinite(p.coneOrientation) &&
           ValidCone(p.insideConeAngle, p.outsideConeAngle) && ValidConeVolume(p.coneOutsideVolume) &&
           ValidDistance(p.minDistance) && ValidDistance(p.maxDistance) && ValidMode(p.mode);
}

bool ValidListenerParams(const ListenerParams& p) {
    return IsFinite(p.position) && IsFinite(p.velocity) && ValidOrientation(p.orientFront, p.orientTop) &&
           ValidDistanceFactor(p.distanceFactor) && ValidRolloff(p.rolloffFactor) && ValidDoppler(p.dopplerFactor);
}

// Counts down the refusal set by RefuseCall and fires once. With a count of 3, two calls of that
// name pass, the third is refused and the entry erased, and the fourth passes again.
bool DeviceLink::Refused(std::string_view name) {
    if (refusals.empty()) return false;
    auto it = refusals.find(name);
    if (it == refusals.end()) return false;
    if (--it->second > 0) return false;
    refusals.erase(it);
    return true;
}

// ---- Buffer ----------------------------------------------------------------------------------

BufferCore::BufferCore(std::shared_ptr<DeviceLink> link, const BufferCaps& caps, const WaveFormat& format, int id)
    : m_Link(std::move(link)), m_Caps(caps), m_Format(format), m_Id(id), m_3D(*this), m_Listener(*this) {
    // A primary buffer has no samples of its own. A secondary one starts silent, with one 16-bit
    // value for every two bytes: 8,000 bytes give 4,000 values.
    if (!IsPrimary()) m_Samples.assign(m_Caps.bufferBytes / 2, 0);
}

BufferCore::~BufferCore() {
    // The voice goes first: from here on nothing reads the samples.
    m_Voice.reset();
    // The link holds plain pointers that own nothing, so the buffer must take itself out of them
    // here, or a later listener change would walk into a dead object. Clearing `primary` lets the
    // next request make a new primary buffer.
    auto& buffers = m_Link->buffers;
    buffers.erase(std::remove(buffers.begin(), buffers.end(), this), buffers.end());
    if (m_Link->primary == this) m_Link->primary = nullptr;
    // Gives the hardware slot back. The flag in the caps is the only record that this buffer took
    // one.
    if ((m_Caps.flags & kBufLocHardware) && m_Link->hardwareInUse > 0) --m_Link->hardwareInUse;
    m_Link->Log("Release " + Name());
}

std::string BufferCore::Name() const {
    std::string name = "#";
    name += std::to_string(m_Id);
    return name;
}

// Drops the voice but leaves the buffer to whoever holds it. DetachAll clears the link's device
// right after, so later calls stop in Enter before they reach the missing voice.
void BufferCore::Detach() { m_Voice.reset(); }

// The common gate of the logged calls. It sets `refusal` only when it returns false, and has then
// already logged the entry, so the caller must return at once. The device test comes first because
// Sync needs the device; a call made after the device is gone does not use up a refusal count
// either.
bool BufferCore::Enter(std::string_view name, const std::string& entry, Result& refusal) {
    DeviceLink& link = *m_Link;
    if (!link.device) {
        refusal = Answer(entry, kErrFail);
        return false;
    }
    link.device->Sync();
    if (link.Refused(name)) {
        refusal = Answer(entry, kErrFail);
        return false;
    }
    return true;
}

// `entry` is empty when logging is off, as the callers build it only when it will be written.
Result BufferCore::Answer(const std::string& entry, Result r) {
    if (m_Link->logging) m_Link->log.Add(WithResult(entry, r));
    return r;
}

// Reads stored state only, so it answers without Enter: it works after the device is gone, is not
// logged and cannot be refused by RefuseCall.
Result BufferCore::GetCaps(BufferCaps& out) {
    out = m_Caps;
    return kOk;
}

Result BufferCore::GetFormat(WaveFormat& out) {
    out = m_Format;
    return kOk;
}

Result BufferCore::SetFormat(const WaveFormat& format) {
    // Built before Enter, since Enter may have to log the refusal itself. The other logged calls
    // do the same.
    const std::string entry = m_Link->logging ? "SetFormat " + Name() + " " + std::to_string(format.channels) + "ch " +
                                                    std::to_string(format.samplesPerSec) + "Hz " +
                                                    std::to_string(format.bitsPerSample) + "bit"
                                              : std::string();
    Result r = kOk;
    if (!Enter("SetFormat", entry, r)) return r;
    // The order of the checks decides the answer: a secondary buffer gets kErrInvalidCall even
    // when the level and the format are wrong too.
    if (!IsPrimary()) return Answer(entry, kErrInvalidCall);
    if (m_Link->cooperativeLevel < kCoopPriority) return Answer(entry, kErrPrioLevelNeeded);
    if (!ValidPcmFormat(format, false)) return Answer(entry, kErrBadFormat);
    m_Format = format;
    // Kept in the link as well, so that a primary buffer made after this one is released starts
    // with the same format.
    m_Link->primaryFormat = format;
    return Answer(entry, kOk);
}

Result BufferCore::GetStatus(uint32_t& out) {
    const std::string entry = m_Link->logging ? "GetStatus " + Name() : std::string();
    Result r = kOk;
    if (!Enter("GetStatus", entry, r)) return r;
    // Replaces whatever `out` held, so the playing bits below are added to a clean value.
    out = m_Caps.flags & kBufLocHardware ? kStatusLocHardware : m_Caps.flags & kBufLocSoftware ? kStatusLocSoftware : 0;
    // A primary buffer has no voice and answers from its own flag. A secondary one asks its voice,
    // which knows when a one-shot sound has run out.
    const bool playing = IsPrimary() ? m_PrimaryPlaying : m_Voice && m_Voice->IsPlaying();
    if (playing) out |= kStatusPlaying | (m_Looping ? kStatusLooping : 0);
    return Answer(entry, kOk);
}

Result BufferCore::Play(uint32_t reserved, uint32_t priority, uint32_t flags) {
    const std::string entry = m_Link->logging ? "Play " + Name() + " " + Hex(flags) : std::string();
    (void)priority;
    Result r = kOk;
    if (!Enter("Play", entry, r)) return r;
    // Any flag other than kPlayLooping is refused before state changes, so a sound already playing
    // goes on as it was.
    if (reserved != 0 || (flags & ~kPlayLooping)) return Answer(entry, kErrInvalidParam);
    const bool looping = (flags & kPlayLooping) != 0;
    if (IsPrimary()) {
        // The primary buffer only ever plays as a loop: it keeps the output running.
        if (!looping) return Answer(entry, kErrInvalidParam);
        m_PrimaryPlaying = true;
        return Answer(entry, kOk);
    }
    // Remembered for GetStatus, which reports it only while the voice plays; Stop can therefore
    // leave it alone.
    m_Looping = looping;
    m_Voice->Play(looping);
    return Answer(entry, kOk);
}

Result BufferCore::Stop() {
    const std::string entry = m_Link->logging ? "Stop " + Name() : std::string();
    Result r = kOk;
    if (!Enter("Stop", entry, r)) return r;
    if (IsPrimary()) m_PrimaryPlaying = false;
    else m_Voice->Stop();
    return Answer(entry, kOk);
}

Result BufferCore::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    const std::string entry = m_Link->logging ? "GetCurrentPosition " + Name() : std::string();
    Result r = kOk;
    if (!Enter("GetCurrentPosition", entry, r)) return r;
    if (IsPrimary()) {
        if (play) *play = 0;
        if (write) *write = 0;
        return Answer(entry, kOk);
    }
    // Voices count frames and callers count bytes: frame 100 of 16-bit stereo is byte 400. Either
    // pointer may be null when the caller wants only the other cursor.
    const uint32_t align = m_Format.blockAlign;
    if (play) *play = m_Voice->PlayFrame() * align;
    if (write) *write = m_Voice->WriteFrame() * align;
    return Answer(entry, kOk);
}

Result BufferCore::SetCurrentPosition(uint32_t position) {
    const std::string entry = m_Link->logging ? "SetCurrentPosition " + Name() + " " + std::to_string(position) : std::string();
    Result r = kOk;
    if (!Enter("SetCurrentPosition", entry, r)) return r;
    if (IsPrimary()) return Answer(entry, kErrInvalidCall);
    // The size itself is already out of range; the last valid position is one byte less.
    if (position >= m_Caps.bufferBytes) return Answer(entry, kErrInvalidParam);
    // The division rounds down to a whole frame: byte 10 of 16-bit stereo becomes frame 2, which
    // starts at byte 8.
    m_Voice->SetPlayFrame(position / m_Format.blockAlign);
    return Answer(entry, kOk);
}

// Gives the caller direct pointers into m_Samples and records them for Unlock to compare. The
// checks all come before m_Locked is set, so a refused lock leaves the buffer unlocked and the
// caller's pointers untouched.
Result BufferCore::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                        uint32_t* bytes2, uint32_t flags) {
    const std::string entry = m_Link->logging ? "Lock " + Name() + " " + std::to_string(offset) + " " +
                                                    std::to_string(bytes) + " " + Hex(flags)
                                              : std::string();
    Result r = kOk;
    if (!Enter("Lock", entry, r)) return r;
    // A primary buffer has no sample memory to hand out, and a second lock would overwrite the
    // record of the first.
    if (IsPrimary() || m_Locked) return Answer(entry, kErrInvalidCall);
    if (!part1 || !bytes1 || (flags & ~(kLockFromWriteCursor | kLockEntireBuffer))) return Answer(entry, kErrInvalidParam);
    const uint32_t size = m_Caps.bufferBytes;
    // The write cursor replaces the caller's offset. If kLockEntireBuffer is given too, it wins,
    // as it sets both offset and length afterwards.
    if (flags & kLockFromWriteCursor) offset = m_Voice->WriteFrame() * m_Format.blockAlign;
    if (flags & kLockEntireBuffer) {
        offset = 0;
        bytes = size;
    }
    if (bytes == 0 || bytes > size || offset >= size) return Answer(entry, kErrInvalidParam);
    // Splits the range at the buffer's end. With 1,000 bytes, a lock of 300 from 900 gives 100
    // bytes at 900 and 200 at the start. As `bytes` is at most the size, the second part ends at
    // or before the offset and the two do not overlap.
    const uint32_t first = std::min(bytes, size - offset);
    const uint32_t second = bytes - first;
    // A wrapping lock needs somewhere to return its second part; one that does not wrap may pass
    // null for both.
    if (second > 0 && (!part2 || !bytes2)) return Answer(entry, kErrInvalidParam);
    uint8_t* base = reinterpret_cast<uint8_t*>(m_Samples.data());
    m_Locked = true;
    m_LockPart1 = base + offset;
    m_LockBytes1 = first;
    m_LockPart2 = second > 0 ? base : nullptr;
    m_LockBytes2 = second;
    *part1 = m_LockPart1;
    *bytes1 = first;
    if (part2) *part2 = m_LockPart2;
    if (bytes2) *bytes2 = second;
    return Answer(entry, kOk);
}

// Ends the lock and tells the voice which bytes are new. A refused call keeps the lock, so the
// caller can try again with the right values.
Result BufferCore::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    const std::string entry = m_Link->logging ? "Unlock " + Name() + " " + std::to_string(bytes1) + " " + std::to_string(bytes2)
                                              : std::string();
    Result r = kOk;
    if (!Enter("Unlock", entry, r)) return r;
    if (!m_Locked) return Answer(entry, kErrInvalidCall);
    // The pointers must be those that Lock gave, while the byte counts may be smaller. The second
    // part may be left out as null and 0, even after a lock that wrapped.
    if (part1 != m_LockPart1 || bytes1 > m_LockBytes1 || bytes2 > m_LockBytes2 ||
        (bytes2 > 0 && part2 != m_LockPart2) || (part2 && part2 != m_LockPart2))
        return Answer(entry, kErrInvalidParam);
    m_Locked = false;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(m_Samples.data());
    // Only the bytes reported as written are passed on. For the lock of 300 from 900 this means
    // 100 at 900, then 200 at 0, because a second part starts at the buffer's beginning.
    if (bytes1 > 0) m_Voice->Written(static_cast<uint32_t>(m_LockPart1 - base), bytes1);
    if (bytes2 > 0) m_Voice->Written(0, bytes2);
    m_LockPart1 = m_LockPart2 = nullptr;
    m_LockBytes1 = m_LockBytes2 = 0;
    return Answer(entry, kOk);
}

Result BufferCore::SetVolume(int32_t volume) {
    const std::string entry = m_Link->logging ? "SetVolume " + Name() + " " + std::to_string(volume) : std::string();
    Result r = kOk;
    if (!Enter("SetVolume", entry, r)) return r;
    if (!(m_Caps.flags & kBufCtrlVolume)) return Answer(entry, kErrControlUnavail);
    if (volume < kVolumeMin || volume > kVolumeMax) return Answer(entry, kErrInvalidParam);
    // The output's own volume is left to the system mixer.
    if (IsPrimary()) return Answer(entry, kErrUnsupported);
    // Setting the same value again leaves the voice undisturbed. The value is stored first, as
    // ParamsChanged carries none itself.
    if (volume != m_Volume) {
        m_Volume = volume;
        m_Voice->ParamsChanged();
    }
    return Answer(entry, kOk);
}

// Answers from the stored value without Enter, like the getters for pan and frequency.
Result BufferCore::GetVolume(int32_t& out) {
    if (!(m_Caps.flags & kBufCtrlVolume)) return kErrControlUnavail;
    out = m_Volume;
    return kOk;
}

Result BufferCore::SetPan(int32_t pan) {
    const std::string entry = m_Link->logging ? "SetPan " + Name() + " " + std::to_string(pan) : std::string();
    Result r = kOk;
    if (!Enter("SetPan", entry, r)) return r;
    if (!(m_Caps.flags & kBufCtrlPan)) return Answer(entry, kErrControlUnavail);
    if (pan < kPanLeft || pan > kPanRight) return Answer(entry, kErrInvalidParam);
    // A primary buffer can be made with the pan flag and so gets this far, but it has no voice to
    // tell.
    if (IsPrimary()) return Answer(entry, kErrUnsupported);
    if (pan != m_Pan) {
        m_Pan = pan;
        m_Voice->ParamsChanged();
    }
    return Answer(entry, kOk);
}

Result BufferCore::GetPan(int32_t& out) {
    if (!(m_Caps.flags & kBufCtrlPan)) return kErrControlUnavail;
    out = m_Pan;
    return kOk;
}

Result BufferCore::SetFrequency(uint32_t hz) {
    const std::string entry = m_Link->logging ? "SetFrequency " + Name() + " " + std::to_string(hz) : std::string();
    Result r = kOk;
    if (!Enter("SetFrequency", entry, r)) return r;
    // This also stops primary buffers, since CreateSoundBuffer does not accept the frequency flag
    // for them; m_Voice is therefore not used on one below.
    if (!(m_Caps.flags & kBufCtrlFrequency)) return Answer(entry, kErrControlUnavail);
    // kFrequencyOriginal lies outside the range check and is let through on its own.
    if (hz != kFrequencyOriginal && (hz < kFrequencyMin || hz > kFrequencyMax)) return Answer(entry, kErrInvalidParam);
    if (hz != m_Frequency) {
        m_Frequency = hz;
        m_Voice->ParamsChanged();
    }
    return Answer(entry, kOk);
}

Result BufferCore::GetFrequency(uint32_t& out) {
    if (!(m_Caps.flags & kBufCtrlFrequency)) return kErrControlUnavail;
    // The stored value may be kFrequencyOriginal, which is no rate, so the answer comes from
    // Rate().
    out = Rate();
    return kOk;
}

Result BufferCore::Get3DBuffer(Ref<Buffer3D>& out) {
    const std::string entry = m_Link->logging ? "Get3DBuffer " + Name() : std::string();
    Result r = kOk;
    if (!Enter("Get3DBuffer", entry, r)) return r;
    if (IsPrimary() || !Is3D()) return Answer(entry, kErrNoInterface);
    // m_3D is a member of the buffer, not an object of its own; the container set in its
    // constructor is what lets a reference to it keep the whole buffer alive.
    out = Ref<Buffer3D>(&m_3D);
    return Answer(entry, kOk);
}

Result BufferCore::GetListener(Ref<Listener>& out) {
    const std::string entry = m_Link->logging ? "GetListener " + Name() : std::string();
    Result r = kOk;
    if (!Enter("GetListener", entry, r)) return r;
    if (!IsPrimary() || !(m_Caps.flags & kBufCtrl3D)) return Answer(entry, kErrNoInterface);
    out = Ref<Listener>(&m_Listener);
    return Answer(entry, kOk);
}

Result BufferCore::QueryPropertySet() {
    const std::string entry = m_Link->logging ? "QueryPropertySet " + Name() : std::string();
    Result r = kOk;
    if (!Enter("QueryPropertySet", entry, r)) return r;
    // The flag tells where the buffer was really placed, so one made without a location wish also
    // answers kOk if it got a hardware slot.
    const bool hardware3D = !IsPrimary() && Is3D() && (m_Caps.flags & kBufLocHardware);
    return Answer(entry, hardware3D ? kOk : kErrNoInterface);
}

// ---- 3-D side of a buffer --------------------------------------------------------------------

Buffer3DCore::Buffer3DCore(BufferCore& buffer) : m_Buffer(buffer) { SetContainer(&buffer); }

// The one path of the 3-D setters. `values` makes the log text and runs only when logging; `valid`
// is worked out by the caller but answered after Enter; `change` writes the new value into
// whichever set it is given.
template <class Values, class Change>
Result Buffer3DCore::Set(const char* call, Values values, uint32_t apply, bool valid, Change change) {
    const std::string entry = m_Buffer.m_Link->logging
                                  ? std::string(call) + " " + m_Buffer.Name() + " " + values() + " " + ApplyText(apply)
                                  : std::string();
    Result r = kOk;
    if (!m_Buffer.Enter(call, entry, r)) return r;
    if (!ValidApply(apply) || !valid) return m_Buffer.Answer(entry, kErrInvalidParam);
    change(m_Buffer.m_3DPending);
    // An immediate call commits only its own field. If a position was deferred and a velocity is
    // then set at once, the velocity counts now and the position still waits.
    if (apply == kApplyImmediate) {
        change(m_Buffer.m_3DCommitted);
        m_Buffer.m_Voice->ParamsChanged();
    }
    return m_Buffer.Answer(entry, kOk);
}

Result Buffer3DCore::SetPosition(const Vec3& position, uint32_t apply) {
    return Set("3D.SetPosition", [&] { return VecText(position); }, apply, IsFinite(position),
               [&](Buffer3DParams& p) { p.position = position; });
}

Result Buffer3DCore::SetVelocity(const Vec3& velocity, uint32_t apply) {
    return Set("3D.SetVelocity", [&] { return VecText(velocity); }, apply, IsFinite(velocity),
               [&](Buffer3DParams& p) { p.velocity = velocity; });
}

Result Buffer3DCore::SetMinDistance(float distance, uint32_t apply) {
    return Set("3D.SetMinDistance", [&] { return Num(distance); }, apply, ValidDistance(distance),
               [&](Buffer3DParams& p) { p.minDistance = distance; });
}

Result Buffer3DCore::SetMaxDistance(float distance, uint32_t apply) {
    return Set("3D.SetMaxDistance", [&] { return Num(distance); }, apply, ValidDistance(distance),
               [&](Buffer3DParams& p) { p.maxDistance = distance; });
}

Result Buffer3DCore::SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) {
    // The angles travel together because the rule binds them as a pair; set one at a time, a valid
    // pair could pass through an invalid state.
    return Set("3D.SetConeAngles", [&] { return std::to_string(inside) + " " + std::to_string(outside); }, apply, ValidCone(inside, outside), [&](Buffer3DParams& p) {
                   p.insideConeAngle = inside;
                   p.outsideConeAngle = outside;
               });
}

Result Buffer3DCore::SetConeOrientation(const Vec3& orientation, uint32_t apply) {
    // Only finiteness is checked, so a zero vector is accepted here, unlike the listener's
    // orientation.
    return Set("3D.SetConeOrientation", [&] { return VecText(orientation); }, apply, IsFinite(orientation),
               [&](Buffer3DParams& p) { p.coneOrientation = orientation; });
}

Result Buffer3DCore::SetConeOutsideVolume(int32_t volume, uint32_t apply) {
    return Set("3D.SetConeOutsideVolume", [&] { return std::to_string(volume); }, apply,
               ValidConeVolume(volume), [&](Buffer3DParams& p) { p.coneOutsideVolume = volume; });
}

Result Buffer3DCore::SetMode(uint32_t mode, uint32_t apply) {
    return Set("3D.SetMode", [&] { return std::to_string(mode); }, apply, ValidMode(mode),
               [&](Buffer3DParams& p) { p.mode = mode; });
}

Result Buffer3DCore::SetAllParameters(const Buffer3DParams& params, uint32_t apply) {
    // Applied at once, this replaces both sets whole, so values deferred earlier are lost. The log
    // shows the position only.
    return Set("3D.SetAllParameters", [&] { return VecText(params.position); }, apply,
               ValidBuffer3DParams(params), [&](Buffer3DParams& p) { p = params; });
}

Result Buffer3DCore::GetAllParameters(Buffer3DParams& out) {
    // Reads the pending set, so a caller gets back a deferred value before it is committed.
    out = m_Buffer.m_3DPending;
    return kOk;
}

// ---- Listener ----------------------------------------------------------------------------------

Listener3DCore::Listener3DCore(BufferCore& primary) : m_Primary(primary) { SetContainer(&primary); }

// Works like the setter of the 3-D buffers, but its values live in the link, so they outlast the
// primary buffer and a new one finds them unchanged.
template <class Values, class Change>
Result Listener3DCore::Set(const char* call, Values values, uint32_t apply, bool valid, Change change) {
    DeviceLink& link = *m_Primary.m_Link;
    const std::string entry = link.logging ? std::string(call) + " " + values() + " " + ApplyText(apply) : std::string();
    Result r = kOk;
    if (!m_Primary.Enter(call, entry, r)) return r;
    if (!ValidApply(apply) || !valid) return m_Primary.Answer(entry, kErrInvalidParam);
    change(link.listenerPending);
    if (apply == kApplyImmediate) {
        change(link.listenerCommitted);
        // A listener change alters how each 3-D buffer is heard, so their voices are told as well,
        // all between BeginCommit and EndCommit. The committed values are written before that,
        // ready for the voices to read.
        link.device->BeginCommit();
        link.device->ListenerChanged();
        for (BufferCore* buffer : link.buffers)
            if (buffer->Is3D() && buffer->m_Voice) buffer->m_Voice->ParamsChanged();
        link.device->EndCommit();
    }
    return m_Primary.Answer(entry, kOk);
}

Result Listener3DCore::SetPosition(const Vec3& position, uint32_t apply) {
    return Set("Listener.SetPosition", [&] { return VecText(position); }, apply, IsFinite(position),
               [&](ListenerParams& p) { p.position = position; });
}

Result Listener3DCore::SetVelocity(const Vec3& velocity, uint32_t apply) {
    return Set("Listener.SetVelocity", [&] { return VecText(velocity); }, apply, IsFinite(velocity),
               [&](ListenerParams& p) { p.velocity = velocity; });
}

Result Listener3DCore::SetOrientation(const Vec3& front, const Vec3& top, uint32_t apply) {
    return Set("Listener.SetOrientation", [&] { return VecText(front) + " " + VecText(top); }, apply,
               ValidOrientation(front, top), [&](ListenerParams& p) {
                   // Front and top are replaced together, since they were checked as a pair.
                   p.orientFront = front;
                   p.orientTop = top;
               });
}

Result Listener3DCore::SetDistanceFactor(float factor, uint32_t apply) {
    return Set("Listener.SetDistanceFactor", [&] { return Num(factor); }, apply,
               ValidDistanceFactor(factor), [&](ListenerParams& p) { p.distanceFactor = factor; });
}

Result Listener3DCore::SetRolloffFactor(float factor, uint32_t apply) {
    return Set("Listener.SetRolloffFactor", [&] { return Num(factor); }, apply, ValidRolloff(factor),
               [&](ListenerParams& p) { p.rolloffFactor = factor; });
}

Result Listener3DCore::SetDopplerFactor(float factor, uint32_t apply) {
    return Set("Listener.SetDopplerFactor", [&] { return Num(factor); }, apply, ValidDoppler(factor),
               [&](ListenerParams& p) { p.dopplerFactor = factor; });
}

Result Listener3DCore::SetAllParameters(const ListenerParams& params, uint32_t apply) {
    // As with the 3-D buffers, an immediate call also overwrites listener values that were still
    // deferred.
    return Set("Listener.SetAllParameters", [&] { return VecText(params.position); }, apply,
               ValidListenerParams(params), [&](ListenerParams& p) { p = params; });
}

Result Listener3DCore::GetAllParameters(ListenerParams& out) {
    out = m_Primary.m_Link->listenerPending;
    return kOk;
}

// Copies the pending values of listener and 3-D buffers to the committed ones in a single step. A
// sound and a listener moved by deferred calls thus change place together. Pending is kept, so a
// second commit without new values copies the same ones again.
Result Listener3DCore::CommitDeferredSettings() {
    DeviceLink& link = *m_Primary.m_Link;
    // Built even without logging, because the same text is the name Enter looks up among the
    // refusals.
    const std::string entry = "Listener.CommitDeferredSettings";
    Result r = kOk;
    if (!m_Primary.Enter(entry, entry, r)) return r;
    link.device->BeginCommit();
    link.listenerCommitted = link.listenerPending;
    link.device->ListenerChanged();
    for (BufferCore* buffer : link.buffers) {
        if (!buffer->Is3D()) continue;
        // Copied before ParamsChanged, so the voice finds the new values when it is told.
        buffer->m_3DCommitted = buffer->m_3DPending;
        if (buffer->m_Voice) buffer->m_Voice->ParamsChanged();
    }
    link.device->EndCommit();
    return m_Primary.Answer(entry, kOk);
}

// ---- Device ------------------------------------------------------------------------------------

DeviceCore::DeviceCore() : m_Link(std::make_shared<DeviceLink>()) { m_Link->device = this; }

// Buffers may outlive the device. They keep the link, lose their voices here and answer kErrFail
// from Enter afterwards.
DeviceCore::~DeviceCore() {
    DetachAll();
    m_Link->Log("ReleaseDevice");
}

void DeviceCore::DetachAll() {
    // A cleared device means the work is done, so calling this again has no effect.
    if (!m_Link->device) return;
    for (BufferCore* buffer : m_Link->buffers) buffer->Detach();
    m_Link->device = nullptr;
}

// Counts below 1 become 1, which refuses the next such call. Setting a name again replaces its
// count. The name must match the text the method passes on, such as "Play", "3D.SetMode" or
// "Listener.SetPosition".
void DeviceCore::RefuseCall(const std::string& name, int nth) { m_Link->refusals[name] = std::max(1, nth); }

Result DeviceCore::SetCooperativeLevel(WindowHandle window, uint32_t level) {
    DeviceLink& link = *m_Link;
    auto entry = [&] { return "SetCooperativeLevel " + std::to_string(level); };
    Sync();
    if (link.Refused("SetCooperativeLevel")) return Logged(link, entry, kErrFail);
    // A level out of range leaves both the old window and the old level in place.
    if (level < kCoopNormal || level > kCoopWritePrimary) return Logged(link, entry, kErrInvalidParam);
    link.window = window;
    link.cooperativeLevel = level;
    return Logged(link, entry, kOk);
}

// Makes a buffer, or hands out the existing primary one. A secondary buffer takes its id, its
// hardware slot and its place in the link only after its voice exists, so a failure leaves these
// as they were.
Result DeviceCore::CreateSoundBuffer(const BufferDesc& desc, Ref<Buffer>& out) {
    DeviceLink& link = *m_Link;
    // The entry captures this by reference, so a name filled in later shows up in the log: "-> #3"
    // follows the request on success and is absent on failure.
    std::string made;
    auto entry = [&] {
        std::string text = "CreateSoundBuffer " + Hex(desc.flags) + " " + std::to_string(desc.bufferBytes);
        if (desc.format)
            text += " " + std::to_string(desc.format->channels) + "ch " + std::to_string(desc.format->samplesPerSec) + "Hz";
        return made.empty() ? text : text + " -> " + made;
    };
    Sync();
    if (link.Refused("CreateSoundBuffer")) return Logged(link, entry, kErrFail);
    const uint32_t flags = desc.flags;

    if (flags & kBufPrimary) {
        const uint32_t allowed = kBufPrimary | kBufCtrl3D | kBufCtrlVolume | kBufCtrlPan | kBufStickyFocus |
                                 kBufGlobalFocus | kBufGetCurrentPosition2;
        // A primary buffer takes its format from the link and has no size, so a request that names
        // either is refused.
        if ((flags & ~allowed) || desc.bufferBytes != 0 || desc.format) return Logged(link, entry, kErrInvalidParam);
        // The existing buffer keeps the flags it was made with; those of the new request are
        // checked but not applied.
        if (link.primary) {
            out = Ref<Buffer>(link.primary);
            made = link.primary->Name();
            return Logged(link, entry, kOk);
        }
        BufferCaps caps{flags, 0};
        auto* primary = new BufferCore(m_Link, caps, link.primaryFormat, link.nextBufferId++);
        // A plain pointer that does not keep the buffer alive; the destructor clears it. The
        // primary buffer is not added to `buffers`, so loops over that list meet secondary ones
        // only.
        link.primary = primary;
        out = Ref<Buffer>(primary);
        made = primary->Name();
        return Logged(link, entry, kOk);
    }

    if (!desc.format) return Logged(link, entry, kErrInvalidParam);
    const WaveFormat& format = *desc.format;
    if (!ValidPcmFormat(format, true)) return Logged(link, entry, kErrBadFormat);
    const bool is3D = (flags & kBufCtrl3D) != 0;
    // A 3-D buffer must be mono and without pan control, and a request cannot ask for hardware and
    // software at once.
    if ((is3D && (format.channels != 1 || (flags & kBufCtrlPan))) ||
        ((flags & kBufLocHardware) && (flags & kBufLocSoftware)))
        return Logged(link, entry, kErrInvalidParam);
    if (desc.bufferBytes < kBufferBytesMin || desc.bufferBytes > kBufferBytesMax) return Logged(link, entry, kErrInvalidParam);
    // Rounds down to whole frames: 1,003 bytes of 16-bit stereo become 250 frames, and the caps
    // report 1,000 bytes. Positions and locks are measured against that smaller size.
    const uint32_t frames = desc.bufferBytes / format.blockAlign;
    if (frames == 0) return Logged(link, entry, kErrInvalidParam);

    // The location wish is removed here so that exactly one location flag, the real one, is set
    // below.
    BufferCaps caps{flags & ~(kBufLocHardware | kBufLocSoftware), frames * format.blockAlign};
    const bool hardwareFree = link.hardwareInUse < HardwareVoiceLimit();
    // Asking for hardware when no slot is free fails with kErrAllocated. With no wish stated, the
    // buffer takes a free slot or else goes to software.
    if (flags & kBufLocHardware) {
        if (!hardwareFree) return Logged(link, entry, kErrAllocated);
        caps.flags |= kBufLocHardware;
    } else if (!(flags & kBufLocSoftware) && hardwareFree) {
        caps.flags |= kBufLocHardware;
    } else {
        caps.flags |= kBufLocSoftware;
    }

    std::unique_ptr<BufferCore> buffer;
    try {
        // Uses the next id without advancing it, so a failed attempt leaves no gap in the numbers.
        // If the memory runs out inside the constructor, the destructor does not run and there is
        // nothing to undo.
        buffer.reset(new BufferCore(m_Link, caps, format, link.nextBufferId));
    } catch (const std::bad_alloc&) {
        return Logged(link, entry, kErrOutOfMemory);
    }
    const Result voice = MakeVoice(*buffer, buffer->m_Voice);
    if (Failed(voice)) {
        // Never registered: its destructor finds nothing to undo but the count.
        buffer->m_Caps.flags &= ~kBufLocHardware;
        // Logging is off while the buffer dies, or the log would show the release of a buffer it
        // never showed being made.
        const bool logging = link.logging;
        link.logging = false;
        buffer.reset();
        link.logging = logging;
        return Logged(link, entry, voice);
    }
    ++link.nextBufferId;
    if (caps.flags & kBufLocHardware) ++link.hardwareInUse;
    // Listed by plain pointer for the listener's changes and for DetachAll; the destructor takes
    // it out again.
    link.buffers.push_back(buffer.get());
    made = buffer->Name();
    out = Ref<Buffer>(buffer.release());
    return Logged(link, entry, kOk);
}

}  // namespace snd
