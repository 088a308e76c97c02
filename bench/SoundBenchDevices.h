// The sound devices the benchmarks run on: no call log and no capture kept, so that only the
// work measured costs anything.
#pragma once

#include <cstdint>

#include "platform/audio/HeadlessAudio.h"
#include "platform/audio/OpenAlAudio.h"

namespace soundbench {

// OpenAL Soft's loopback device; false when it cannot be made.
inline bool OpenLoopback(snd::Ref<snd::OpenAlDevice>& out) {
    snd::OpenAlConfig config;
    config.loopback = true;
    config.callLog = false;
    config.captureLimitFrames = 0;
    return snd::OpenAlDevice::Open(config, out) == snd::kOk;
}

inline snd::Ref<snd::HeadlessDevice> MakeHeadless(uint32_t hardwareVoices = 0) {
    snd::HeadlessConfig config;
    config.callLog = false;
    config.captureLimitFrames = 0;
    config.hardwareVoices = hardwareVoices;
    return snd::HeadlessDevice::Create(config);
}

}  // namespace soundbench
