/*
 * Tracks which playables are alive and carries 3-D settings along a chain of interfaces.
 * Construction enters the object in an address set and in the audio manager's list; destruction
 * undoes both after detaching it from managers and creator. The 3-D setters store a value, then
 * hand it to the next interface until there is none.
 */
#include "audio/AudioPlayable.h"

#include <unordered_set>

#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"

namespace {

std::unordered_set<const AudioPlayable*>& LivePlayables() {
    // Allocated once and never deleted, so playables destroyed during static destruction can still
    // erase themselves.
    static auto* live = new std::unordered_set<const AudioPlayable*>;
    return *live;
}

}  // namespace

// ---- AudioPlayable -------------------------------------------------------------------------

AudioPlayable::AudioPlayable() {
    LivePlayables().insert(this);
    AudioManager::Instance().RegisterPlayable(this);
}

AudioPlayable::~AudioPlayable() {
    // Stopped in every playable manager and unlinked from the audio manager's list, which may be
    // deleting it at its shut-down.
    if (AudioManager* audio = AudioManager::FindInstance()) audio->UnregisterPlayable(this);
    if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Forget(this);
    if (m_Creator) m_Creator->ForgetPlayable(this);
    // Erased last: until here FindLive still answers with this object, although its derived parts
    // are already gone.
    LivePlayables().erase(this);
}

// The pointer is only looked up, never dereferenced, so a stale one may be passed.
AudioPlayable* AudioPlayable::FindLive(const AudioPlayable* playable) {
    if (!playable || !LivePlayables().count(playable)) return nullptr;
    return const_cast<AudioPlayable*>(playable);
}

float AudioPlayable::GetDurationSeconds() {
    const int32_t length = GetLengthSamples();
    const int32_t channels = GetChannels();
    const int32_t frequency = GetFrequency();
    if (length < 0 || channels <= 0 || frequency <= 0) return -1.0f;
    // Both divisions are unsigned integer ones: 220500 samples, 2 channels and 44100 Hz give
    // 110250, then 2.0 rather than 2.5.
    return float(uint32_t(length) / uint32_t(channels) / uint32_t(frequency));
}

void AudioPlayable::SetVolume(float volume) {
    m_Volume = volume > 1.0f ? 1.0f : volume < 0.0f ? 0.0f : volume;
}

// ---- AudioPlayable3DExtended ---------------------------------------------------------------

void AudioPlayable3DExtended::SetPosition(const Vec3& position) {
    m_Position = position;
    if (AudioPlayable3DExtended* next = GetPassOn()) next->SetPosition(position);
}

void AudioPlayable3DExtended::SetVelocity(const Vec3& velocity) {
    m_Velocity = velocity;
    if (AudioPlayable3DExtended* next = GetPassOn()) next->SetVelocity(velocity);
}

void AudioPlayable3DExtended::SetMaxDistance(float distance) {
    m_MaxDistance = distance;
    if (AudioPlayable3DExtended* next = GetPassOn()) next->SetMaxDistance(distance);
}

void AudioPlayable3DExtended::SetMinDistance(float distance) {
    m_MinDistance = distance;
    if (AudioPlayable3DExtended* next = GetPassOn()) next->SetMinDistance(distance);
}

void AudioPlayable3DExtended::SetConeOrientation(const Vec3& orientation) {
    m_ConeOrientation = orientation;
    m_Directional = true;
    // Has its own hook, so a subclass can route the cone differently from the other settings.
    if (AudioPlayable3DExtended* next = GetConePassOn()) next->SetConeOrientation(orientation);
}
