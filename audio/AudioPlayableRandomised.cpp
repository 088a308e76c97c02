/*
 * Stands in for one of several variant sounds, chosen at random, and forwards calls to the
 * playable made from it. The choice is made lazily: asking for the format picks a variant if none
 * is held, while Play replaces the held one unless Reselect has just picked. The format is copied
 * at the pick, and the inner playable goes back to its resource before another is chosen.
 */
#include "audio/AudioPlayableRandomised.h"

#include "audio/AudioPlayableManager.h"
#include "audio/NestedPlay.h"
#include "core/RandomR250.h"

AudioPlayableRandomised::AudioPlayableRandomised() = default;

AudioPlayableRandomised::~AudioPlayableRandomised() = default;

void AudioPlayableRandomised::AddVariant(ResourceSound* sound) {
    // A sound whose properties are still unread is accepted, since its missing stream proves
    // nothing yet. Duplicates are kept, so a sound added twice is twice as likely to be picked.
    if (!sound || (sound->ArePropertiesRead() && !sound->GetStream())) return;
    m_Variants.emplace_back(sound);
}

void AudioPlayableRandomised::Pick() {
    // Doing nothing while an inner playable is held makes successive format questions describe the
    // same variant. The empty check also protects the modulo below from dividing by zero.
    if (GetInner() || m_Variants.empty()) return;
    // The pick is asked for its shape, which a compound pick acquires in turn.
    const NestedPlay nested;
    // Limits the recursion when variants are themselves compound and pick in turn.
    if (nested.IsTooDeep()) return;
    // With 3 variants, a random value of 7 gives index 1.
    const size_t index = RandomR250() % m_Variants.size();
    ResourceSound* sound = m_Variants[index].Get();
    AudioPlayable* inner = sound ? sound->CreatePlayable() : nullptr;
    m_Inner.Set(inner);
    // After a failed pick the format fields keep the values of the last successful one, or 0 if
    // there was none.
    if (!inner) return;
    m_Frequency = inner->GetFrequency();
    m_BytesPerSample = inner->GetBytesPerSample();
    m_LengthSamples = inner->GetLengthSamples();
    m_LengthBytes = inner->GetLengthBytes();
    m_Channels = inner->GetChannels();
}

void AudioPlayableRandomised::ReleaseInner() {
    ResourceSound::GiveBack(TakeInner());
}

int32_t AudioPlayableRandomised::GetChannels() {
    Pick();
    return m_Channels;
}

int32_t AudioPlayableRandomised::GetFrequency() {
    Pick();
    return m_Frequency;
}

void AudioPlayableRandomised::SetFrequency(int32_t hertz) {
    // Holds until the next pick, which overwrites it with the new variant's rate.
    m_Frequency = hertz;
    if (AudioPlayable* inner = GetInner()) inner->SetFrequency(hertz);
}

int32_t AudioPlayableRandomised::GetBytesPerSample() {
    Pick();
    return m_BytesPerSample;
}

int32_t AudioPlayableRandomised::GetLengthSamples() {
    Pick();
    return m_LengthSamples;
}

int32_t AudioPlayableRandomised::GetLengthBytes() {
    Pick();
    return m_LengthBytes;
}

int32_t AudioPlayableRandomised::GetPositionSamples() {
    // Unlike the format getters, position and status never trigger a pick; with no inner playable
    // they answer 0.
    AudioPlayable* inner = GetInner();
    return inner ? inner->GetPositionSamples() : 0;
}

uint32_t AudioPlayableRandomised::GetStatus() {
    AudioPlayable* inner = GetInner();
    return inner ? inner->GetStatus() : 0;
}

int32_t AudioPlayableRandomised::SetBufferVolume(int32_t volume) {
    m_BufferVolume = volume;
    return kAudioOk;
}

void AudioPlayableRandomised::Reselect() {
    // The release must come first, because Pick does nothing while an inner playable is held.
    ReleaseInner();
    Pick();
    m_PickedInAdvance = true;
}

bool AudioPlayableRandomised::Play(uint32_t flags) {
    const NestedPlay nested;
    if (nested.IsTooDeep()) return false;
    if (m_PickedInAdvance) {
        // The advance pick serves one play only; the play after it chooses afresh.
        m_PickedInAdvance = false;
    } else {
        ReleaseInner();
        Pick();
    }
    AudioPlayable* inner = GetInner();
    if (!inner) return false;
    const bool released = (flags & play_flags::kAutoRelease) != 0;
    if (released) SetReturnToResource(true);
    // The inner playable keeps the volume its own resource gave it.
    inner->SetVolume(inner->GetVolume());
    if (AudioPlayable3DExtended* placed = inner->GetInterface3D()) {
        placed->SetPosition(GetPosition());
        placed->SetVelocity(GetVelocity());
    }
    m_PrioritySound = (flags & play_flags::kPriority) != 0;
    // The inner playable receives just the flags within kPlayableBits, and kPlayBeside is added
    // whatever the caller passed.
    const uint32_t innerFlags = (flags & play_flags::kPlayableBits) | play_flags::kPlayBeside;
    AudioPlayableManager::Instance().Play(inner, innerFlags, m_Source.Get(), GetPriority());
    return !released;
}

bool AudioPlayableRandomised::Stop() {
    AudioPlayable* inner = GetInner();
    // Having nothing to stop counts as success.
    return !inner || AudioPlayableManager::Instance().Stop(inner) == kAudioOk;
}

AudioPlayable3DExtended* AudioPlayableRandomised::GetPassOn() const {
    AudioPlayable* inner = GetInner();
    return inner ? inner->GetInterface3D() : nullptr;
}

AudioPlayable3DExtended* AudioPlayableRandomised::GetConePassOn() const {
    AudioPlayable3DExtended* placed = GetPassOn();
    return placed && placed->IsDirectional() ? placed : nullptr;
}
