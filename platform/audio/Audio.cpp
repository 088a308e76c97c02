/*
 * Opens the program's sound device and names the result codes. CreateDevice asks an installed
 * factory first; without one it follows the backend chosen at start-up and falls back to the
 * headless mixer when OpenAL cannot open. The factory lives in one static object that
 * SetDeviceFactory replaces, so it must be set before CreateDevice to have an effect.
 */
#include "platform/audio/Audio.h"

#include <cstdio>

#include "platform/audio/HeadlessAudio.h"
#include "platform/audio/OpenAlAudio.h"
#include "platform/os/Backends.h"
#include "platform/os/Os.h"

namespace snd {

const char* ResultName(Result r) {
    switch (r) {
        case kOk: return "ok";
        case kErrFail: return "fail";
        case kErrUnsupported: return "unsupported";
        case kErrNoInterface: return "nointerface";
        case kErrOutOfMemory: return "outofmemory";
        case kErrInvalidParam: return "invalidparam";
        case kErrAllocated: return "allocated";
        case kErrControlUnavail: return "controlunavail";
        case kErrInvalidCall: return "invalidcall";
        case kErrPrioLevelNeeded: return "priolevelneeded";
        case kErrBadFormat: return "badformat";
        case kErrNoDriver: return "nodriver";
        // A code without a case still gets a name: "error" if it counts as failed, else "ok".
        default: return Failed(r) ? "error" : "ok";
    }
}

// Derives the sizes from 2 bytes a sample: 2 channels at 22,050 Hz give a blockAlign of 4 and
// 88,200 bytes a second.
WaveFormat PcmFormat(uint16_t channels, uint32_t samplesPerSec) {
    WaveFormat format;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.blockAlign = static_cast<uint16_t>(channels * 2);
    format.avgBytesPerSec = samplesPerSec * format.blockAlign;
    return format;
}

namespace {

DeviceFactory& Factory() {
    static DeviceFactory factory;
    return factory;
}

}  // namespace

void SetDeviceFactory(DeviceFactory factory) { Factory() = std::move(factory); }

Result CreateDevice(Ref<Device>& out) {
    // A factory's failure goes straight back to the caller, with no fallback.
    if (Factory()) return Factory()(out);
    if (plat::ProgramBackends().audio == plat::AudioBackend::OpenAl) {
        OpenAlConfig config;
        config.callLog = false;
        Ref<OpenAlDevice> device;
        std::string why;
        Result opened;
        {
            // The sound libraries' chatter as they look for a device (ALSA, OpenAL Soft).
            const plat::QuietLibraryOutput quiet;
            opened = OpenAlDevice::Open(config, device, &why);
        }
        if (!Failed(opened)) {
            out = device;
            return kOk;
        }
        std::fprintf(stderr, "Sound: %s; the game goes on with the headless mixer\n", why.c_str());
        // The program now plays through the headless mixer, and says so where it names its
        // backends (the start-up line).
        plat::BackendChoice choice = plat::ProgramBackends();
        // Only the audio field of the copy changes, so the other backend choices stay.
        choice.audio = plat::AudioBackend::Headless;
        plat::SetProgramBackends(choice);
    }
    out = HeadlessDevice::Create(HeadlessRunConfig());
    return kOk;
}

}  // namespace snd
