// Tests that play through the audio manager: a headless sound device whose one hardware voice is
// the manager's probe buffer, and a 3D listener. A fixture sets its audio host, then StartAudio.
#pragma once

#include <memory>

#include "SoundFiles.h"
#include "audio/AudioListenerDirectSound3D.h"
#include "audio/AudioManager.h"
#include "platform/audio/HeadlessAudio.h"

namespace sound_test {

class HeadlessAudioTest : public SoundTest {
protected:
    void StartAudio() {
        config.hardwareVoices = 1;  // the audio manager's probe buffer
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

    snd::HeadlessConfig config;
    snd::Ref<snd::HeadlessDevice> device;
    std::unique_ptr<AudioListenerDirectSound3D> listener;
};

}  // namespace sound_test
