/*
 * Turns one playable into a chain of them: Play gives back the current voice, takes the folio's
 * next sound, makes a voice of it and hands that to the manager. The format getters go through
 * AcquireVoice too, so asking for a length can pick a sound before anything plays. UpdateSource
 * drives the repeats. The voice is watched and can vanish between calls, so it is fetched again
 * through GetVoice before use.
 */
#include "audio/AudioPlayableFolio.h"

#include "audio/AudioPlayableManager.h"
#include "audio/NestedPlay.h"
#include "audio/ResourceSoundFolio.h"
#include "core/ObjectRegistry.h"

namespace {

constexpr int32_t kSilentBufferVolume = -10000;

}  // namespace

AudioPlayableFolio::AudioPlayableFolio() = default;

AudioPlayableFolio::~AudioPlayableFolio() = default;

ResourceSoundFolio* AudioPlayableFolio::GetFolio() const {
    return ObjectRegistry::Instance().FindLiveAs<ResourceSoundFolio>(m_Folio);
}

AudioPlayable* AudioPlayableFolio::TakeVoice() {
    m_Voice3D = nullptr;
    return m_Voice.Take();
}

// On any failure the cached format keeps its last values, which start at 0.
void AudioPlayableFolio::AcquireVoice() {
    if (GetVoice()) return;
    // The voice is asked for its shape, which a folio voice acquires in turn.
    const NestedPlay nested;
    if (nested.IsTooDeep()) return;
    ResourceSoundFolio* folio = GetFolio();
    ResourceSound* sound = folio ? folio->SelectNextSound() : nullptr;
    AudioPlayable* voice = sound ? sound->CreatePlayable() : nullptr;
    if (!voice) return;
    m_Voice.Set(voice);
    m_Voice3D = voice->GetInterface3D();
    m_Frequency = voice->GetFrequency();
    m_BytesPerSample = voice->GetBytesPerSample();
    m_LengthSamples = voice->GetLengthSamples();
    m_LengthBytes = voice->GetLengthBytes();
    m_Channels = voice->GetChannels();
}

int32_t AudioPlayableFolio::GetChannels() {
    AcquireVoice();
    return m_Channels;
}

int32_t AudioPlayableFolio::GetFrequency() {
    AcquireVoice();
    return m_Frequency;
}

void AudioPlayableFolio::SetFrequency(int32_t hertz) {
    m_Frequency = hertz;
    if (AudioPlayable* voice = GetVoice()) voice->SetFrequency(hertz);
}

int32_t AudioPlayableFolio::GetBytesPerSample() {
    AcquireVoice();
    return m_BytesPerSample;
}

int32_t AudioPlayableFolio::GetLengthSamples() {
    AcquireVoice();
    return m_LengthSamples;
}

int32_t AudioPlayableFolio::GetLengthBytes() {
    AcquireVoice();
    return m_LengthBytes;
}

int32_t AudioPlayableFolio::GetPositionSamples() {
    AudioPlayable* voice = GetVoice();
    return voice ? voice->GetPositionSamples() : 0;
}

int32_t AudioPlayableFolio::SetBufferVolume(int32_t volume) {
    // Volumes run from -10000 to 0: 1 and -10001 are refused and leave the stored volume as it
    // was.
    if (volume > 0 || volume < kSilentBufferVolume) return kAudioFail;
    m_BufferVolume = volume;
    AudioPlayable* voice = GetVoice();
    return voice ? voice->SetBufferVolume(volume) : kAudioOk;
}

bool AudioPlayableFolio::Play(uint32_t flags) {
    const NestedPlay nested;
    if (nested.IsTooDeep()) return false;
    // Set before anything can fail, so a repeat that finds no sound leaves this playable listed
    // for the folio's next due time.
    m_IsPlaying = true;
    // The old voice must go first, because AcquireVoice does nothing while there is one and the
    // same sound would play again.
    ResourceSound::GiveBack(TakeVoice());
    AcquireVoice();
    AudioPlayable* voice = GetVoice();
    if (!voice) return false;
    voice->SetVolume(GetVolume());
    if (m_Voice3D) {
        m_Voice3D->SetPosition(GetPosition());
        m_Voice3D->SetVelocity(GetVelocity());
    }
    m_IsPriority = (flags & play_flags::kPriority) != 0;
    return AudioPlayableManager::Instance().Play(voice, flags | play_flags::kPlayBeside, m_FollowObject,
                                                 0) == kAudioOk;
}

bool AudioPlayableFolio::Stop() {
    m_IsPlaying = false;
    AudioPlayable* voice = GetVoice();
    return !voice || AudioPlayableManager::Instance().Stop(voice) == kAudioOk;
}

void AudioPlayableFolio::UpdateSource() {
    ResourceSoundFolio* folio = GetFolio();
    if (!folio || !folio->IsCurrentGroupDue()) return;
    Play(play_flags::kPlayBeside);
    // Rescheduled whether or not the play succeeded, so a failed one waits its turn like any
    // other.
    folio->AdvanceCurrentGroup();
}

AudioPlayable3DExtended* AudioPlayableFolio::GetPassOn() const {
    // m_Voice3D is not cleared when the voice is deleted, so the watched voice decides whether it
    // may be used.
    return GetVoice() ? m_Voice3D : nullptr;
}
