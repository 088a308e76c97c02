/*
 * Keeps the one manager behind a function-local pointer, which Instance fills on demand and
 * FindInstance only reads.
 */
#include "audio/AttachedSoundManager.h"

namespace {

AttachedSoundManager*& TheAttachedSoundManager() {
    static AttachedSoundManager* instance = nullptr;
    return instance;
}

}  // namespace

AttachedSoundManager& AttachedSoundManager::Instance() {
    if (!TheAttachedSoundManager()) TheAttachedSoundManager() = new AttachedSoundManager;
    return *TheAttachedSoundManager();
}

AttachedSoundManager* AttachedSoundManager::FindInstance() {
    return TheAttachedSoundManager();
}

void AttachedSoundManager::DestroyInstance() {
    delete TheAttachedSoundManager();
    // Cleared so that a later Instance makes a new manager instead of returning the deleted one.
    TheAttachedSoundManager() = nullptr;
}
