#include "audio/AudioManager.h"

#include "audio/AudioPlayableManager.h"

void AudioManager::Update() {
    ++m_UpdateCount;
    if (AudioPlayableManager* playables = AudioPlayableManager::FindInstance()) playables->Update();
}
