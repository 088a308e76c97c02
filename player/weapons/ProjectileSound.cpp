/*
 * Keeps one playable of a sound from its creation to its hand-back. Make releases the old one
 * first, and while no playable is held the calls to place, play and stop do nothing.
 */
#include "player/weapons/ProjectileSound.h"

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"

void ProjectileSound::Make(ResourceSound* sound) {
    Release();
    if (!sound) return;
    m_Playable = sound->CreatePlayable();
    if (m_Playable) Watch(m_Playable);
}

void ProjectileSound::Release() {
    AudioPlayable* playable = m_Playable;
    if (!playable) return;
    // Forgotten and unwatched before it is handed back, so that its destruction cannot call back
    // into this object; the local copy serves the remaining steps.
    m_Playable = nullptr;
    Unwatch(playable);
    AudioPlayableManager::Instance().Stop(playable);
    // A playable without a creator has no resource to return to and is deleted here.
    if (ResourceSound* maker = playable->GetCreator())
        maker->DestroyPlayable(playable);
    else
        delete playable;
}

AudioPlayable3DExtended* ProjectileSound::Get3D() const {
    return m_Playable ? m_Playable->GetInterface3D() : nullptr;
}

void ProjectileSound::MoveTo(const Vec3& at) {
    if (AudioPlayable3DExtended* placed = Get3D()) placed->SetPosition(at);
}

void ProjectileSound::PlayAt(const Vec3& at, uint32_t flags) {
    MoveTo(at);
    Play(flags);
}

void ProjectileSound::Play(uint32_t flags) {
    if (m_Playable) AudioPlayableManager::Instance().Play(m_Playable, flags, nullptr, 0);
}

bool ProjectileSound::IsPlaying() {
    return m_Playable && m_Playable->IsPlaying();
}

void ProjectileSound::Stop() {
    if (m_Playable) AudioPlayableManager::Instance().Stop(m_Playable);
}

void ProjectileSound::OnWatchableDestroyed(Watchable* watchable) {
    Unwatch(watchable);
    if (static_cast<Watchable*>(m_Playable) == watchable) m_Playable = nullptr;
}
