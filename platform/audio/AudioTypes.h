// Values and records of the sound layer. Flags, modes and result codes keep the numbers that
// older tools and data carry, under names of our own.
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"

namespace snd {

// An opaque window value: the window layer hands it over, the device only keeps it.
using WindowHandle = void*;

// ---- Results ---------------------------------------------------------------------------------
using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kErrFail = static_cast<Result>(0x80004005u);
inline constexpr Result kErrUnsupported = static_cast<Result>(0x80004001u);
inline constexpr Result kErrNoInterface = static_cast<Result>(0x80004002u);
inline constexpr Result kErrOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kErrInvalidParam = static_cast<Result>(0x80070057u);
inline constexpr Result kErrAllocated = static_cast<Result>(0x8878000Au);
inline constexpr Result kErrControlUnavail = static_cast<Result>(0x8878001Eu);
inline constexpr Result kErrInvalidCall = static_cast<Result>(0x88780032u);
inline constexpr Result kErrPrioLevelNeeded = static_cast<Result>(0x88780046u);
inline constexpr Result kErrBadFormat = static_cast<Result>(0x88780064u);
inline constexpr Result kErrNoDriver = static_cast<Result>(0x88780078u);

inline bool Failed(Result r) { return r < 0; }
// A short name for logs: "ok", "invalidparam", "controlunavail", ...
const char* ResultName(Result r);

// ---- Device ----------------------------------------------------------------------------------
enum CooperativeLevel : uint32_t {
    kCoopNormal = 1,
    kCoopPriority = 2,  // may set the primary buffer's format
    kCoopExclusive = 3,
    kCoopWritePrimary = 4,
};

// ---- Buffers ---------------------------------------------------------------------------------
inline constexpr uint32_t kBufPrimary = 0x1;
inline constexpr uint32_t kBufStatic = 0x2;
inline constexpr uint32_t kBufLocHardware = 0x4;
inline constexpr uint32_t kBufLocSoftware = 0x8;
inline constexpr uint32_t kBufCtrl3D = 0x10;
inline constexpr uint32_t kBufCtrlFrequency = 0x20;
inline constexpr uint32_t kBufCtrlPan = 0x40;
inline constexpr uint32_t kBufCtrlVolume = 0x80;
inline constexpr uint32_t kBufCtrlPositionNotify = 0x100;
inline constexpr uint32_t kBufCtrlFx = 0x200;
inline constexpr uint32_t kBufStickyFocus = 0x4000;
inline constexpr uint32_t kBufGlobalFocus = 0x8000;
inline constexpr uint32_t kBufGetCurrentPosition2 = 0x10000;
inline constexpr uint32_t kBufMute3DAtMaxDistance = 0x20000;
inline constexpr uint32_t kBufLocDefer = 0x40000;

inline constexpr uint32_t kPlayLooping = 0x1;

inline constexpr uint32_t kLockFromWriteCursor = 0x1;
inline constexpr uint32_t kLockEntireBuffer = 0x2;

inline constexpr uint32_t kStatusPlaying = 0x1;
inline constexpr uint32_t kStatusBufferLost = 0x2;
inline constexpr uint32_t kStatusLooping = 0x4;
inline constexpr uint32_t kStatusLocHardware = 0x8;
inline constexpr uint32_t kStatusLocSoftware = 0x10;
inline constexpr uint32_t kStatusTerminated = 0x20;

// Volume and pan in hundredths of a decibel of attenuation.
inline constexpr int32_t kVolumeMin = -10000;  // silent
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000;  // the right side silent
inline constexpr int32_t kPanCenter = 0;
inline constexpr int32_t kPanRight = 10000;
// Playback rates in Hz; 0 sets the rate of the buffer's format.
inline constexpr uint32_t kFrequencyOriginal = 0;
inline constexpr uint32_t kFrequencyMin = 100;
inline constexpr uint32_t kFrequencyMax = 200000;
inline constexpr uint32_t kBufferBytesMin = 4;
inline constexpr uint32_t kBufferBytesMax = 0x0FFFFFFF;

inline constexpr uint16_t kFormatTagPcm = 1;

struct WaveFormat {
    uint16_t formatTag = kFormatTagPcm;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 88200;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
};

// 16-bit PCM at the rate with one or two channels.
WaveFormat PcmFormat(uint16_t channels, uint32_t samplesPerSec);

struct BufferDesc {
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;           // 0 for the primary buffer
    const WaveFormat* format = nullptr;  // null for the primary buffer
};

struct BufferCaps {
    uint32_t flags = 0;        // as created, with the location the device chose
    uint32_t bufferBytes = 0;  // the size in bytes, a whole number of sample frames
};

// ---- 3-D ---------------------------------------------------------------------------------------
enum Mode3D : uint32_t {
    kMode3DNormal = 0,        // positions in the world
    kMode3DHeadRelative = 1,  // positions relative to the listener
    kMode3DDisable = 2,       // heard at full gain, centred
};

// A change applies at once, or is held until the listener's CommitDeferredSettings.
enum Apply3D : uint32_t { kApplyImmediate = 0, kApplyDeferred = 1 };

inline constexpr float kDefaultMinDistance = 1.0f;
inline constexpr float kDefaultMaxDistance = 1.0e9f;
inline constexpr float kDefaultDistanceFactor = 1.0f;  // metres per unit
inline constexpr float kDefaultRolloffFactor = 1.0f;
inline constexpr float kDefaultDopplerFactor = 1.0f;
inline constexpr float kMaxRolloffFactor = 10.0f;
inline constexpr float kMaxDopplerFactor = 10.0f;
inline constexpr uint32_t kDefaultConeAngle = 360;
inline constexpr float kSpeedOfSound = 343.3f;  // metres per second

struct Buffer3DParams {
    Vec3 position;
    Vec3 velocity;
    uint32_t insideConeAngle = kDefaultConeAngle;
    uint32_t outsideConeAngle = kDefaultConeAngle;
    Vec3 coneOrientation{0, 0, 1};
    int32_t coneOutsideVolume = 0;
    float minDistance = kDefaultMinDistance;
    float maxDistance = kDefaultMaxDistance;
    uint32_t mode = kMode3DNormal;
};

struct ListenerParams {
    Vec3 position;
    Vec3 velocity;
    Vec3 orientFront{0, 0, 1};
    Vec3 orientTop{0, 1, 0};
    float distanceFactor = kDefaultDistanceFactor;
    float rolloffFactor = kDefaultRolloffFactor;
    float dopplerFactor = kDefaultDopplerFactor;
};

// ---- Output ------------------------------------------------------------------------------------
// Every backend mixes 16-bit stereo at this rate, whatever the primary buffer's format says.
inline constexpr uint32_t kMixRate = 44100;

}  // namespace snd
