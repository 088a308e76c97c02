/*
 * Plays a resource's sound at a shifted pitch through an inner playable, which is made when a play
 * finds none and kept for later ones while it lives. Play copies volume, placement and frequency
 * to it and starts it through the manager; status, position and Stop then go to the inner one.
 */
#include "audio/AudioPlayablePitched.h"

#include "audio/AudioPlayableManager.h"
#include "audio/NestedPlay.h"
#include "core/RandomR250.h"

AudioPlayablePitched::AudioPlayablePitched() : AudioPlayablePooledStreaming(nullptr) {}

AudioPlayablePitched::~AudioPlayablePitched() = default;

int32_t AudioPlayablePitched::GetPositionSamples() {
    AudioPlayable* inner = GetInner();
    return inner ? inner->GetPositionSamples() : 0;
}

uint32_t AudioPlayablePitched::GetStatus() {
    AudioPlayable* inner = GetInner();
    return inner ? inner->GetStatus() : 0;
}

// Until there is an inner playable this object stands in, so a position set early is kept and
// passed on by Play.
AudioPlayable3DExtended* AudioPlayablePitched::GetInterface3D() const {
    if (!GetInner()) return const_cast<AudioPlayablePitched*>(this);
    return AudioPlayable::GetInterface3D();
}

AudioPlayable3DExtended* AudioPlayablePitched::GetPassOn() const {
    AudioPlayable3DExtended* placed = GetInterface3D();
    // Passing on to itself would never end, so itself counts as none.
    return placed != this ? placed : nullptr;
}

bool AudioPlayablePitched::Play(uint32_t flags) {
    const NestedPlay nested;
    if (nested.IsTooDeep()) return false;
    AudioPlayable* inner = GetInner();
    if (!inner) {
        ResourceSound* sound = GetResource();
        if (!sound) return false;
        inner = sound->CreatePlayable();
        if (!inner) return false;
        m_Inner.Set(inner);
    }
    // The inner playable is positioned through this one; a sound that cannot be positioned
    // leaves both without an interface.
    if (!inner->Has3DInterface()) inner->SetInterface3D(dynamic_cast<AudioPlayable3DExtended*>(inner));
    SetInterface3D(inner->GetInterface3D());
    inner->SetVolume(GetVolume());
    if (AudioPlayable3DExtended* placed = GetInterface3D()) {
        placed->SetPosition(GetPosition());
        placed->SetVelocity(GetVelocity());
    }
    m_PrioritySound = (flags & play_flags::kPriority) != 0;
    float shift = GetSemitoneShift();
    // A draw of 0 keeps the shift, 2147483648 makes it 0, and 3221225472 turns 2 semitones into
    // -1.
    if (GetRandomPitch()) shift *= 1.0f - 2.0f * float(double(RandomR250()) / 4294967296.0);
    inner->SetFrequency(ResourceSound::PitchedFrequency(shift));
    // 0x305 becomes 0x309: kStopOthers is left out, as it would also stop this playable.
    const uint32_t innerFlags = (flags & play_flags::kPlayableBits) | play_flags::kPlayBeside;
    return AudioPlayableManager::Instance().Play(inner, innerFlags, nullptr, 0) == kAudioOk;
}

bool AudioPlayablePitched::Stop() {
    AudioPlayable* inner = GetInner();
    return !inner || AudioPlayableManager::Instance().Stop(inner) == kAudioOk;
}
