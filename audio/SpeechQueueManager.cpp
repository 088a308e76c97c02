/*
 * Keeps the one manager behind a function-local pointer: Instance makes it on demand, FindInstance
 * gives null while there is none, and after DestroyInstance the next Instance starts anew.
 */
#include "audio/SpeechQueueManager.h"

namespace {

SpeechQueueManager*& TheSpeechQueueManager() {
    static SpeechQueueManager* instance = nullptr;
    return instance;
}

}  // namespace

SpeechQueueManager& SpeechQueueManager::Instance() {
    if (!TheSpeechQueueManager()) TheSpeechQueueManager() = new SpeechQueueManager;
    return *TheSpeechQueueManager();
}

SpeechQueueManager* SpeechQueueManager::FindInstance() {
    return TheSpeechQueueManager();
}

void SpeechQueueManager::DestroyInstance() {
    delete TheSpeechQueueManager();
    TheSpeechQueueManager() = nullptr;
}
