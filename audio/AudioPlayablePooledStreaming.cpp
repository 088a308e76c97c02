#include "audio/AudioPlayablePooledStreaming.h"

#include "audio/AudioPlayableManager.h"
#include "world/WorldObject.h"

// ---- AudioPlayablePooledStreaming ----------------------------------------------------------

AudioPlayablePooledStreaming::AudioPlayablePooledStreaming(StreamDataPtr stream) {
    AttachStream(std::move(stream));
}

AudioPlayablePooledStreaming::~AudioPlayablePooledStreaming() = default;

void AudioPlayablePooledStreaming::AttachStream(StreamDataPtr stream) {
    m_Stream = std::move(stream);
    if (!m_Stream) return;
    m_Length = m_Stream->GetLength();
    m_BytesPerSample = m_Stream->GetBytesPerSample();
    SetFrequency(m_Stream->GetFrequency());
}

int32_t AudioPlayablePooledStreaming::GetLengthSamples() {
    return m_BytesPerSample > 0 ? m_Length / m_BytesPerSample : -1;
}

int32_t AudioPlayablePooledStreaming::SetBufferVolume(int32_t volume) {
    m_BufferVolume = volume;
    return kAudioOk;
}

bool AudioPlayablePooledStreaming::Play(uint32_t flags) {
    if (!m_Stream) return false;
    m_PrioritySound = (flags & play_flags::kPriority) != 0;
    m_LastPlayFlags = flags;
    ++m_PlayCount;
    return true;
}

bool AudioPlayablePooledStreaming::Stop() {
    m_Playing = 0;
    return true;
}

// ---- AudioPlayablePooledStreaming3D --------------------------------------------------------

void AudioPlayablePooledStreaming3D::UpdateSource() {
    WorldObject* source = m_Source.Get();
    if (!source) return;
    SetPosition(source->GetPosition());
    if (IsDirectional()) SetConeOrientation(source->GetDirection());
}
