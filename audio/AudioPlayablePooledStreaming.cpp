/*
 * Lets a playable of streamed sound borrow a voice from the shared pool and keeps its settings
 * whether or not it holds one. Play and Stop only ask the pool, which fills in the slot and the
 * playing mark. The rate, volume and 3-D setters check that state: with a voice they pass the
 * value on, without one they just keep it. Attaching a stream supplies the length, sample width
 * and rate that the sample counts are worked out from.
 */
#include "audio/AudioPlayablePooledStreaming.h"

#include "audio/APPooledStreamingManager.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"
#include "audio/SoundGroup.h"
#include "platform/audio/Audio.h"
#include "world/WorldObject.h"

// ---- AudioPlayablePooledStreaming ----------------------------------------------------------

AudioPlayablePooledStreaming::AudioPlayablePooledStreaming(StreamDataPtr stream) {
    AttachStream(std::move(stream));
}

// A playable without a voice leaves the pool alone here, and FindInstance is used so that
// destruction copes with there being no pool.
AudioPlayablePooledStreaming::~AudioPlayablePooledStreaming() {
    // Whatever the registry's phase: a slot never outlives its playable.
    if (m_HoldsVoice)
        if (APPooledStreamingManager* pool = APPooledStreamingManager::FindInstance()) pool->ForgetPlayable(this);
}

void AudioPlayablePooledStreaming::AttachStream(StreamDataPtr stream) {
    m_Stream = std::move(stream);
    // Without a stream the length, width and rate stay as they were, and Play refuses until a
    // stream is attached.
    if (!m_Stream) return;
    m_Length = m_Stream->GetLength();
    m_BytesPerSample = m_Stream->GetBytesPerSample();
    SetFrequency(m_Stream->GetFrequency());
}

void AudioPlayablePooledStreaming::SetFrequency(int32_t hertz) {
    // The voice is asked before the field changes, so a refused rate leaves GetFrequency at the
    // last one accepted. A negative rate reaches the voice as 1, since the cast to unsigned would
    // otherwise turn it into a huge number.
    if (m_Playing && m_Slot && m_Slot->voice) {
        if (snd::Failed(m_Slot->voice->buffer->SetFrequency(uint32_t(hertz < 0 ? 1 : hertz)))) return;
    }
    m_Frequency = hertz;
}

int32_t AudioPlayablePooledStreaming::GetLengthSamples() {
    // 88200 bytes at 2 bytes a sample give 44100. With no sample width known the answer is -1,
    // which also avoids dividing by zero.
    return m_BytesPerSample > 0 ? m_Length / m_BytesPerSample : -1;
}

int32_t AudioPlayablePooledStreaming::GetPositionSamples() {
    // A slot marked as ended counts as position 0, not as the end of the stream.
    if (!m_Slot || m_BytesPerSample <= 0 || m_Slot->ended) return 0;
    return m_Slot->readPosition / m_BytesPerSample;
}

void AudioPlayablePooledStreaming::SetVolume(float volume) {
    AudioPlayable::SetVolume(volume);
    const AudioPlayableManager* manager = AudioPlayableManager::FindInstance();
    const float attenuation = manager && manager->IsAttenuating() && !IsPrioritySound() ? 0.25f : 1.0f;
    SetAttenuation(attenuation);
    // The base class has already stored the volume, so GetVolume is read back here in place of the
    // argument. For example, volume 0.8 with second gain 1, lowered by a priority sound, gives
    // 0.25 x 1 x 0.8 = 0.2; a group with scale 1 and volume 0.5 halves that to 0.1.
    double gain = double(attenuation) * GetSecondGain() * GetVolume();
    if (const SoundGroup* group = GetFirstGroup()) gain *= double(group->GetScale()) * group->GetVolume();
    SetBufferVolume(VolumeToMillibels(gain));
}

int32_t AudioPlayablePooledStreaming::SetBufferVolume(int32_t volume) {
    if (!m_Playing) {
        m_BufferVolume = volume;
        return kAudioOk;
    }
    if (!m_Slot || !m_Slot->voice || !m_Slot->voice->buffer) return kAudioFail;
    const int32_t result = m_Slot->voice->buffer->SetVolume(volume);
    // A volume the voice refuses is not kept, so GetBufferVolume goes on reporting the last one
    // accepted.
    if (!snd::Failed(result)) m_BufferVolume = volume;
    return result;
}

bool AudioPlayablePooledStreaming::Play(uint32_t flags) {
    if (!m_Stream) return false;
    // Flags and count are written before the pool is asked, because this object may be gone
    // afterwards. A play the pool refuses is therefore counted too.
    m_LastPlayFlags = flags;
    ++m_PlayCount;
    // May hand this playable back to its resource, which deletes it: nothing is touched after.
    APPooledStreamingManager::Instance().StartVoice(this, flags);
    return true;
}

bool AudioPlayablePooledStreaming::Stop() {
    // A playable played with 0x800 goes back to its resource here: nothing is touched after.
    if (APPooledStreamingManager* pool = APPooledStreamingManager::FindInstance()) pool->StopPlayable(this);
    return true;
}

// ---- AudioPlayablePooledStreaming3D --------------------------------------------------------

void AudioPlayablePooledStreaming3D::UpdateSource() {
    WorldObject* source = m_Source.Get();
    if (!source) return;
    // This goes through the class's own setter, so the position is both kept and passed to a held
    // voice.
    SetPosition(source->GetPosition());
    if (IsDirectional()) SetConeOrientation(source->GetDirection());
}

namespace {

// Null when there is no slot, no voice in it or no 3-D side to the voice; the setters below then
// only keep the value.
snd::Buffer3D* Voice3D(PooledVoiceSlot* slot) {
    return slot && slot->voice ? slot->voice->buffer3D.Get() : nullptr;
}

}  // namespace

// The base class keeps the value first, so it is there to read even when no voice is held. The
// other 3-D setters follow the same order.
void AudioPlayablePooledStreaming3D::SetPosition(const Vec3& position) {
    AudioPlayable3DExtended::SetPosition(position);
    if (snd::Buffer3D* side = Voice3D(GetSlot())) side->SetPosition(position, snd::kApplyDeferred);
}

void AudioPlayablePooledStreaming3D::SetVelocity(const Vec3& velocity) {
    AudioPlayable3DExtended::SetVelocity(velocity);
    if (snd::Buffer3D* side = Voice3D(GetSlot())) side->SetVelocity(velocity, snd::kApplyDeferred);
}

void AudioPlayablePooledStreaming3D::SetMaxDistance(float distance) {
    AudioPlayable3DExtended::SetMaxDistance(distance);
    if (snd::Buffer3D* side = Voice3D(GetSlot())) side->SetMaxDistance(distance, snd::kApplyDeferred);
}

void AudioPlayablePooledStreaming3D::SetMinDistance(float distance) {
    AudioPlayable3DExtended::SetMinDistance(distance);
    if (snd::Buffer3D* side = Voice3D(GetSlot())) side->SetMinDistance(distance, snd::kApplyDeferred);
}

void AudioPlayablePooledStreaming3D::SetConeOrientation(const Vec3& orientation) {
    AudioPlayable3DExtended::SetConeOrientation(orientation);
    if (snd::Buffer3D* side = Voice3D(GetSlot())) side->SetConeOrientation(orientation, snd::kApplyDeferred);
}
