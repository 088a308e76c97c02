// Sound in the UI's tests: a headless sound device behind the audio manager, the sounds the UI's
// audio script names as loud square waves, and the loudest sample the device mixed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"
#include "platform/audio/HeadlessAudio.h"
#include "resources/ResourceManager.h"

// A mono 16-bit WAV at the output rate: a loud square wave of the given samples.
inline std::string SquareWave(size_t samples) {
    std::string data;
    for (size_t i = 0; i < samples; ++i) {
        const int16_t value = (i / 20) % 2 ? 12000 : -12000;
        data += static_cast<char>(value & 0xFF);
        data += static_cast<char>((value >> 8) & 0xFF);
    }
    const auto u32 = [](uint32_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                           static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24)};
    };
    std::string fmt = std::string("\x01\x00\x01\x00", 4) + u32(44100) + u32(88200) + std::string("\x02\x00\x10\x00", 4);
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + fmt + "data" + u32(uint32_t(data.size())) + data;
}

class UIHeadlessAudio {
protected:
    // The audio manager on a headless device with that many hardware voices, and its listener.
    void StartAudio(uint32_t voices) {
        AudioManager::DestroyInstance();
        config.hardwareVoices = voices;
        config.callLog = false;
        snd::SetDeviceFactory([this](snd::Ref<snd::Device>& out) {
            device = snd::HeadlessDevice::Create(config);
            out = device;
            return snd::kOk;
        });
        AudioManager::Instance();
        listener = std::make_unique<AudioListenerDirectSound3D>();
        AudioManager::Instance().SetListener(listener.get());
    }
    // One square-wave file per name, through `write` (a file name in the UI folder, its bytes),
    // and the resource script that names them.
    template <class Names, class Write>
    static std::string SoundScript(const Names& names, size_t samples, Write write) {
        std::string script;
        for (const char* name : names) {
            const std::string file = std::string(name) + ".wav";
            write(file, SquareWave(samples));
            script += std::string("class_ResourceSound:\n{\n\t__GUID: { \"") + name + "\" }\n\tFilename: { \"UI\\\\" +
                      file + "\" }\n\tDefault Volume: { \"1\" }\n}\n";
        }
        return script;
    }
    void StopAudio() {
        listener.reset();
        AudioManager::DestroyInstance();
        AudioPlayableManager::DestroyInstance();
        ResourceManager::DestroyInstance();
        snd::SetDeviceFactory({});
    }
    // The loudest sample mixed over the next tenth of a second.
    int Heard() {
        device->ClearCapture();
        for (int frame = 0; frame < 3; ++frame) {
            AudioManager::Instance().Update();
            listener->Commit();
            device->Advance(1470);
        }
        int loudest = 0;
        for (const int16_t sample : device->Capture()) loudest = std::max(loudest, std::abs(int(sample)));
        return loudest;
    }

    snd::HeadlessConfig config;
    snd::Ref<snd::HeadlessDevice> device;
    std::unique_ptr<AudioListenerDirectSound3D> listener;
};
