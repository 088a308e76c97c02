#include "audio/AudioManager.h"

namespace {

AudioManager*& TheManager() {
    static AudioManager* manager = nullptr;
    return manager;
}

}  // namespace

AudioManager& AudioManager::Instance() {
    if (!TheManager()) TheManager() = new AudioManager;
    return *TheManager();
}

void AudioManager::DestroyInstance() {
    delete TheManager();
    TheManager() = nullptr;
}
