/*
 * Keeps the program's one sound device reference in a function-local static, which opening,
 * closing and reading all go through.
 */
#include "app/AppGameSound.h"

#include "platform/audio/Audio.h"

namespace {

snd::Ref<snd::Device>& Held() {
    static snd::Ref<snd::Device> device;
    return device;
}

}  // namespace

void OpenAppSoundDevice() {
    if (!Held()) snd::CreateDevice(Held());
}

bool CloseAppSoundDevice() {
    if (!Held()) return false;
    Held() = nullptr;
    return true;
}

snd::Device* AppSoundDevice() { return Held().Get(); }
