#include "audio/MusicManager.h"

namespace {

MusicManager*& TheMusicManager() {
    static MusicManager* instance = nullptr;
    return instance;
}

}  // namespace

MusicManager& MusicManager::Instance() {
    if (!TheMusicManager()) TheMusicManager() = new MusicManager;
    return *TheMusicManager();
}

MusicManager* MusicManager::FindInstance() {
    return TheMusicManager();
}

void MusicManager::DestroyInstance() {
    delete TheMusicManager();
    TheMusicManager() = nullptr;
}
