// The sound layer: one Device per program, the Buffers it makes (rings of 16-bit PCM that play
// from a polled cursor), their 3-D side and the Listener. Callers see only these abstract
// classes; a backend (the headless mixer, OpenAL Soft) implements them.
//
// Objects are counted by reference (platform/os/RefCounted.h). A buffer's 3-D side and the
// primary buffer's listener share their buffer's count. Every call answers a Result; a refused
// call changes nothing.
//
// The rules every backend keeps:
//  - Secondary buffers hold 16-bit PCM, one or two channels, 100 to 200,000 Hz; a 3-D buffer is
//    mono and has no pan. A control (volume, pan, frequency, 3-D) is there only when the buffer
//    was made with its flag; otherwise its calls answer kErrControlUnavail.
//  - A buffer loops when played with kPlayLooping, else it stops at its end and its cursor goes
//    back to 0. Bytes written behind the play cursor are heard one lap later.
//  - One lock at a time per buffer. A lock that wraps past the end gives two parts.
//  - Values from outside that are out of range or not finite are refused (kErrInvalidParam) and
//    the last value kept.
//  - Deferred 3-D values (of buffers and listener) are heard from the listener's
//    CommitDeferredSettings on; immediate ones from the next frame mixed.
//  - A released buffer is never read again, whatever state it was in.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/audio/AudioTypes.h"
#include "platform/os/RefCounted.h"

namespace snd {

using Object = plat::RefCounted;
template <class T>
using Ref = plat::Ref<T>;

class Listener : public Object {
public:
    virtual Result SetPosition(const Vec3& position, uint32_t apply) = 0;
    virtual Result SetVelocity(const Vec3& velocity, uint32_t apply) = 0;
    // Front and top must not be zero nor parallel.
    virtual Result SetOrientation(const Vec3& front, const Vec3& top, uint32_t apply) = 0;
    // Metres per unit, above 0.
    virtual Result SetDistanceFactor(float factor, uint32_t apply) = 0;
    virtual Result SetRolloffFactor(float factor, uint32_t apply) = 0;  // 0 to 10
    virtual Result SetDopplerFactor(float factor, uint32_t apply) = 0;  // 0 to 10
    virtual Result SetAllParameters(const ListenerParams& params, uint32_t apply) = 0;
    // The values last set, deferred or not.
    virtual Result GetAllParameters(ListenerParams& out) = 0;
    // Every deferred value of the listener and of the device's 3-D buffers is heard from now on.
    virtual Result CommitDeferredSettings() = 0;
};

class Buffer3D : public Object {
public:
    virtual Result SetPosition(const Vec3& position, uint32_t apply) = 0;
    virtual Result SetVelocity(const Vec3& velocity, uint32_t apply) = 0;
    virtual Result SetMinDistance(float distance, uint32_t apply) = 0;  // above 0
    virtual Result SetMaxDistance(float distance, uint32_t apply) = 0;  // above 0
    // Cones are kept but not heard: angles 0 to 360, inside at most outside.
    virtual Result SetConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) = 0;
    virtual Result SetConeOrientation(const Vec3& orientation, uint32_t apply) = 0;
    virtual Result SetConeOutsideVolume(int32_t volume, uint32_t apply) = 0;
    virtual Result SetMode(uint32_t mode, uint32_t apply) = 0;
    virtual Result SetAllParameters(const Buffer3DParams& params, uint32_t apply) = 0;
    // The values last set, deferred or not.
    virtual Result GetAllParameters(Buffer3DParams& out) = 0;
};

class Buffer : public Object {
public:
    virtual Result GetCaps(BufferCaps& out) = 0;
    virtual Result GetFormat(WaveFormat& out) = 0;
    // The primary buffer only, at the priority level or above. The mix stays stereo.
    virtual Result SetFormat(const WaveFormat& format) = 0;
    virtual Result GetStatus(uint32_t& out) = 0;
    // `reserved` must be 0; `priority` is ignored.
    virtual Result Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    virtual Result Stop() = 0;
    // Bytes from the buffer's start. The play cursor is where the device reads next; writing
    // at or after the write cursor is heard this lap.
    virtual Result GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual Result SetCurrentPosition(uint32_t position) = 0;
    // `bytes` from `offset` (or from the write cursor, or the whole buffer, by flags); the
    // second part is the wrapped rest, null and 0 when there is none.
    virtual Result Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                        uint32_t* bytes2, uint32_t flags) = 0;
    // The parts the lock gave, with the bytes written into each.
    virtual Result Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
    virtual Result SetVolume(int32_t volume) = 0;  // kVolumeMin to kVolumeMax
    virtual Result GetVolume(int32_t& out) = 0;
    virtual Result SetPan(int32_t pan) = 0;  // kPanLeft to kPanRight
    virtual Result GetPan(int32_t& out) = 0;
    virtual Result SetFrequency(uint32_t hz) = 0;  // kFrequencyMin to kFrequencyMax, or 0
    virtual Result GetFrequency(uint32_t& out) = 0;
    // The 3-D side of a buffer made with kBufCtrl3D; kErrNoInterface otherwise.
    virtual Result Get3DBuffer(Ref<Buffer3D>& out) = 0;
    // The listener, from a primary buffer made with kBufCtrl3D; kErrNoInterface otherwise.
    virtual Result GetListener(Ref<Listener>& out) = 0;
    // The property set of a voice the device places in hardware (a probe asks for it).
    virtual Result QueryPropertySet() = 0;
};

class Device : public Object {
public:
    virtual Result SetCooperativeLevel(WindowHandle window, uint32_t level) = 0;
    // The primary buffer is one per device: asking again gives the same object.
    virtual Result CreateSoundBuffer(const BufferDesc& desc, Ref<Buffer>& out) = 0;
};

// The program's sound device: the installed factory's, else the backend of the start-up choice
// (platform/os/Backends.h). An OpenAL Soft device that cannot open says so in one line on
// standard error and the headless mixer is made instead.
Result CreateDevice(Ref<Device>& out);
using DeviceFactory = std::function<Result(Ref<Device>& out)>;
// Empty restores the start-up choice.
void SetDeviceFactory(DeviceFactory factory);

}  // namespace snd
