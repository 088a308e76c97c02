/*
 * Moves the music through two slots, current and next, each pairing a playable with a fade level
 * and a rate in level per second. The play calls start playables and set the rates and the time
 * left; Update then moves both levels by real time and, once the time has run out, promotes the
 * next slot into the current one. Both slots share m_FadeTimeLeft, so a call that starts or
 * cancels a fade does so for the pair.
 */
#include "audio/MusicManager.h"

#include <algorithm>

#include "audio/AudioHost.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/SoundGroup.h"

namespace {

constexpr double kFadeEndTolerance = 1e-6;

// Play now beside what sounds (9), looping when asked (0x100).
uint32_t MusicFlags(bool loop) {
    return play_flags::kPlayBeside | (loop ? play_flags::kLoop : 0u);
}

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

MusicManager::~MusicManager() {
    Stop();
}

void MusicManager::Release(WatchedPlayable& watched) {
    AudioPlayable* playable = watched.Take();
    if (!playable) return;
    // Stopped while it still exists, because GiveBack deletes it. The manager may already be gone,
    // and the playable is then given back without a stop.
    if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(playable);
    ResourceSound::GiveBack(playable);
}

void MusicManager::SetFadeLevel(AudioPlayable* playable, float level) {
    if (!playable) return;
    playable->SetSecondGain(Clamp01(level));
    // Writing the volume back unchanged leaves the playable's own volume as it was; the call is
    // there to apply the new second gain.
    playable->SetVolume(playable->GetVolume());
}

AudioPlayable* MusicManager::Start(ResourceSound* sound, float level) const {
    if (!sound) return nullptr;
    AudioPlayable* playable = sound->CreatePlayable();
    if (!playable) return nullptr;
    // The level is set before Play, so a track that starts silent is not heard at full level
    // first.
    SetFadeLevel(playable, level);
    AudioPlayableManager::Instance().Play(playable, MusicFlags(m_Loop), nullptr, 0);
    return playable;
}

void MusicManager::PlayTrack(const MusicTrack& track) {
    // Start reads m_Loop for its play flags, so it must be set before any playable is started.
    m_Loop = track.loop;
    m_Requested = track;
    // Playables go back before the references to their tracks are dropped: a sound resource
    // deletes the playables it still has when it is destroyed.
    Release(m_CurrentPlayable);
    Release(m_NextPlayable);
    m_CurrentTrack.Set(nullptr);
    m_NextTrack.Set(nullptr);
    m_CurrentRate = m_NextRate = 0.0f;
    m_FadeTimeLeft = 0.0;
    if (!track.track) return;
    m_CurrentTrack.Set(track.track.Get());
    m_CurrentVolume = 1.0f;
    m_CurrentPlayable.Set(Start(track.track.Get(), 1.0f));
}

void MusicManager::PlayTrackEx(const MusicTrack& track, float fadeSeconds, float targetVolume) {
    m_Loop = track.loop;
    m_Requested = track;
    // Also true when a level's end has deleted the playable, since the watcher has then forgotten
    // it.
    if (!m_CurrentPlayable.Get()) {
        m_FadeTimeLeft = 0.0;
    m_CurrentRate = m_NextRate = 0.0f;
        PlayTrack(track);
        if (fadeSeconds <= 0.0f) {
            SetVolume(targetVolume);
            return;
        }
        // PlayTrack has just started the track at level 1 with no fade, so the level is lowered
        // and the fade set up after that call, not before it.
        m_CurrentVolume = 0.0f;
        SetFadeLevel(m_CurrentPlayable.Get(), 0.0f);
        m_FadeTimeLeft = fadeSeconds;
        m_CurrentRate = targetVolume / fadeSeconds;
        return;
    }
    // A cross-fade already under way: its target goes, or it would sound on unheld.
    Release(m_NextPlayable);
    m_NextTrack.Set(track.track.Get());
    m_NextVolume = 0.0f;
    m_NextPlayable.Set(Start(track.track.Get(), 0.0f));
    if (fadeSeconds <= 0.0f) {
        m_NextVolume = Clamp01(targetVolume);
        SetFadeLevel(m_NextPlayable.Get(), m_NextVolume);
        m_CurrentRate = m_NextRate = 0.0f;
    m_FadeTimeLeft = 0.0;
        Promote();
        return;
    }
    m_FadeTimeLeft = fadeSeconds;
    m_NextRate = targetVolume / fadeSeconds;
    // Falls from wherever the level stands, not from 1: at 0.8 over 4 seconds the rate is -0.2 a
    // second, while a target of 0.5 gives the new track 0.125.
    m_CurrentRate = -(m_CurrentVolume / fadeSeconds);
}

// m_Requested stays as it is, so GetTrack still names the last track asked for after a stop.
void MusicManager::Stop() {
    Release(m_CurrentPlayable);
    Release(m_NextPlayable);
    m_CurrentTrack.Set(nullptr);
    m_NextTrack.Set(nullptr);
    m_FadeTimeLeft = 0.0;
    m_CurrentRate = m_NextRate = 0.0f;
}

void MusicManager::SetVolume(float volume) {
    SetFadeLevel(m_CurrentPlayable.Get(), volume);
    m_FadeTimeLeft = 0.0;
    m_CurrentRate = m_NextRate = 0.0f;
    m_CurrentVolume = volume;
}

void MusicManager::FadeTo(float target, float seconds) {
    if (seconds <= 0.0f) {
        // At once, and a cross-fade under way completes with its target where it is.
        SetVolume(Clamp01(target));
        return;
    }
    m_FadeTimeLeft = seconds;
    m_CurrentRate = (target - m_CurrentVolume) / seconds;
}

void MusicManager::Promote() {
    Release(m_CurrentPlayable);
    m_CurrentPlayable.Set(m_NextPlayable.Take());
    // The current reference takes the track before the next one lets it go, so the promoted track
    // stays held throughout.
    m_CurrentTrack.Set(m_NextTrack.Get());
    m_NextTrack.Set(nullptr);
    m_CurrentVolume = m_NextVolume;
}

void MusicManager::Update() {
    ++m_UpdateCount;
    if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) {
        if (SoundGroup* group = manager->FindGroup(SoundGroup::kMusic)) {
            const float setting = AudioMusicVolume();
            if (group->GetVolume() * group->GetScale() != setting) group->SetVolume(setting);
        }
    }
    const double now = static_cast<double>(m_Clock.GetElapsedSeconds());
    const double dt = now - m_LastReading;
    // Kept up to date with no fade running too; otherwise the first step of a new fade would take
    // in all the idle time before it.
    m_LastReading = now;
    if (m_FadeTimeLeft <= 0.0) return;
    // The last step moves the levels only for the time that was left, so that a fade lands on
    // its target (a whole frame's step overshot a target below 1). Time left within a
    // microsecond of 0 is the rounding of the frames' times: the fade ends there.
    const double step = std::min(dt, m_FadeTimeLeft);
    m_FadeTimeLeft -= dt;
    if (m_FadeTimeLeft < kFadeEndTolerance) m_FadeTimeLeft = 0.0;
    m_CurrentVolume = Clamp01(m_CurrentVolume + static_cast<float>(step) * m_CurrentRate);
    SetFadeLevel(m_CurrentPlayable.Get(), m_CurrentVolume);
    m_NextVolume = Clamp01(m_NextVolume + static_cast<float>(step) * m_NextRate);
    SetFadeLevel(m_NextPlayable.Get(), m_NextVolume);
    if (m_FadeTimeLeft <= 0.0 && m_NextPlayable.Get()) Promote();
}
