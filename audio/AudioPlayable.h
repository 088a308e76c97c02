// AudioPlayable: one playing instance of a sound. This first slice keeps its length.
#pragma once

class AudioPlayable {
public:
    explicit AudioPlayable(float durationSeconds = -1.0f) : m_Duration(durationSeconds) {}
    virtual ~AudioPlayable() = default;
    AudioPlayable(const AudioPlayable&) = delete;
    AudioPlayable& operator=(const AudioPlayable&) = delete;

    // The length in seconds; -1 when unknown.
    float GetDurationSeconds() const { return m_Duration; }

private:
    float m_Duration;
};

// A playable with 3-D settings.
class AudioPlayable3DExtended : public AudioPlayable {
public:
    using AudioPlayable::AudioPlayable;
};
