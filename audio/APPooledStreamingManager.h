// APPooledStreamingManager: the fixed pool of streamed voices that every sound borrows one from
// while it sounds, made on first use and deleted by the audio manager's shut-down.
//
// All voices are made once per configuration, in three kinds: mono, positional (3-D) and
// stereo, each a ring buffer of the sound layer. A playable that starts takes a free voice of its
// kind (or steals one from a sound of lower or equal priority), the ring is filled from the
// playable's stream, and from then on the ring is refilled once per frame behind the play
// cursor. A started voice is silent until the listener's next commit (BeforeListenerCommit), so
// that its 3-D values and its volume are heard from its first sample. A sound that ends keeps
// its voice until the cursor has passed the last of its bytes; silence is written behind it.
//
// Positional sounds out of their range are refused or dropped when their sound says
// "CullByDistance"; at most as many priority-0 positional sounds as there are positional voices
// start in one frame, none within a short distance of one of the same sound.
#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "audio/StreamData.h"
#include "core/ProgramSingleton.h"
#include "platform/math/MathTypes.h"
#include "platform/os/CallLog.h"
#include "platform/os/RefCounted.h"

namespace snd {
class Buffer;
class Buffer3D;
}  // namespace snd

class AudioPlayable;
class AudioPlayable3DExtended;
class AudioPlayablePooledStreaming;
class ResourceSound;

// One ring buffer of the sound layer, owned by the pool.
struct PooledVoice {
    plat::Ref<snd::Buffer> buffer;
    plat::Ref<snd::Buffer3D> buffer3D;  // positional voices only
    int kind = 0;                       // kVoicePositional, kVoiceMono or kVoiceStereo
};

// A voice in use: which playable streams into it and how far.
struct PooledVoiceSlot {
    AudioPlayablePooledStreaming* playable = nullptr;
    AudioPlayable3DExtended* interface3D = nullptr;  // none when not positional
    PooledVoice* voice = nullptr;
    StreamDataPtr stream;
    uint32_t writeOffset = 0;   // bytes into the ring: the next byte to fill
    int32_t readPosition = 0;   // bytes into the stream; once ended, the end offset in the ring
    bool ended = false;
    bool wrapped = false;
    bool loop = false;
    bool cullByDistance = false;
    bool prioritySound = false;
    int32_t priority = 0;
    bool startPending = false;
};

class APPooledStreamingManager : public ProgramSingleton<APPooledStreamingManager> {
public:
    // The voice kinds a playable records (0: it holds none).
    static constexpr int kVoiceNone = 0;
    static constexpr int kVoicePositional = 1;
    static constexpr int kVoiceMono = 2;
    static constexpr int kVoiceStereo = 3;

    static constexpr uint32_t kMinRefillBytes = 1024;
    static constexpr int kMinBufferBytes = 16384;
    static constexpr int kProbeLimit = 1024;
    static constexpr int kMaxUsableVoices = 64;
    static constexpr int kReservedHardwareVoices = 8;
    static constexpr int kHardwareThreshold = 24;
    static constexpr double kUnmuteDelay = 0.4;
    // Two positional sounds of one resource closer than this (squared) start only once a frame.
    static constexpr float kAdmitDistanceSquared = 8.0f;

    APPooledStreamingManager(const APPooledStreamingManager&) = delete;
    APPooledStreamingManager& operator=(const APPooledStreamingManager&) = delete;

    // Chooses the voice counts for the quality (0 low, 1 medium, 2 high) from the hardware voices
    // probed at start-up and rebuilds the pool.
    void SetQuality(int quality);
    int GetQuality() const { return m_Quality; }
    // Rebuilds the pool; refuses fewer than one mono voice or rings under 16384 bytes. A pool
    // whose voices cannot be made is left empty (all counts 0) and false.
    bool Configure(int mono, int positional, int stereo, int bufferBytes);

    // Once per frame, from the audio manager's update: every busy voice not held muted is
    // refilled behind its play cursor; ended ones are freed once their last byte was heard.
    void Update();
    // The group of that kind (0 effects, 1 music, 2 speech) is muted: its voices fall silent and
    // stop, keeping their slots (front-end sounds play on); unmuted: they play again, and voices
    // waiting to start wait a short while more.
    void SetGroupMuted(int groupKind, bool mute);
    bool IsGroupMuted(int groupKind) const;
    // From the listener's commit, just before the device hears its deferred settings: every
    // voice waiting to start starts.
    void BeforeListenerCommit();
    // Every busy voice stops and its ring is silenced; the slots stay.
    void StopAll();

    // From the playable's Play: takes a voice for it, fills the ring and leaves it waiting for
    // the listener's commit. flags: 0x100 loop, 0x200 priority sound. False when refused (a
    // playable played with 0x800 has then gone back to its resource).
    bool StartVoice(AudioPlayablePooledStreaming* playable, uint32_t flags);
    // The playable's voice, if it holds one, goes back to the pool.
    void StopPlayable(AudioPlayablePooledStreaming* playable);
    // From a playable's destructor: its voice goes back without handing it to its resource.
    void ForgetPlayable(AudioPlayablePooledStreaming* playable);

    // A positional playable can be heard: cull by distance is off for its sound, or it lies
    // within its maximum distance of the listener. False without a 3-D interface.
    bool IsAudible(AudioPlayable* playable) const;

    // ---- State
    int GetProbedVoices() const { return m_ProbedVoices; }
    bool IsHardware() const { return m_Hardware; }
    int GetVoiceCount(int kind) const;
    int GetBufferBytes() const { return m_BufferBytes; }
    size_t GetFreeCount(int kind) const;
    size_t GetBusyCount(int kind) const;
    const std::list<PooledVoiceSlot>& GetBusy(int kind) const { return m_Busy[Index(kind)]; }
    bool IsBusy(const AudioPlayablePooledStreaming* playable) const;
    double GetUnmuteTime() const { return m_UnmuteTime; }

    // ---- For tests
    // Every call of the audio manager and the listener adds a line to the log given
    // ("SetQuality 2", "SetGroupMuted 0 1", "Update", "BeforeListenerCommit", "StopAll"), which
    // may be a sound device's, so that the two orders read as one; none (the start) keeps nothing.
    void RecordCalls(plat::CallLog* log) { m_Calls = log; }
    uint64_t GetUpdateCount() const { return m_UpdateCount; }
    uint64_t GetCommitCount() const { return m_CommitCount; }
    // Sets the probed count as a start-up probe would have found it.
    void SetProbedVoices(int count) { m_ProbedVoices = count < 0 ? 0 : count; }

private:
    friend class ProgramSingleton<APPooledStreamingManager>;
    APPooledStreamingManager();
    ~APPooledStreamingManager();

    // A busy slot as an update found it, and its playable.
    struct WalkedSlot {
        AudioPlayablePooledStreaming* playable = nullptr;
        PooledVoiceSlot* slot = nullptr;
    };

    struct AdmittedSound {
        ResourceSound* resource = nullptr;  // compared only
        Vec3 position;
    };

    static size_t Index(int kind) { return kind >= 1 && kind <= 3 ? size_t(kind - 1) : 0; }
    void Record(const std::string& call);

    int ProbeHardwareVoices();
    bool CreateVoices();
    void ReleaseAll();
    PooledVoice* AcquireVoice(int kind, int32_t priority);
    // Frees the slot's voice; the playable goes back to its resource when it was played so and
    // handBack is set.
    void ReleaseVoice(std::list<PooledVoiceSlot>::iterator slot, bool handBack);
    std::list<PooledVoiceSlot>::iterator FindSlot(const AudioPlayablePooledStreaming* playable);
    void PrimeVoice(PooledVoiceSlot& slot);
    void ApplyFrequency(PooledVoiceSlot& slot);
    void Apply3DParameters(PooledVoiceSlot& slot);
    bool AdmitThisFrame(AudioPlayable* playable);
    // False when the slot went (its voice was freed).
    bool Refill(PooledVoiceSlot& slot);
    void StartVoiceOutput(PooledVoiceSlot& slot);
    // The stream can feed a voice of that many channels; a refused one is said once.
    bool Playable(const StreamData* stream, int32_t channels, const std::string& sound);
    void Refuse(AudioPlayablePooledStreaming* playable);
    Vec3 ListenerPosition() const;
    static double ApplicationClock();
    static double GameClock();

    bool m_Hardware = false;
    int m_ProbedVoices = 0;
    std::set<AudioPlayablePooledStreaming*> m_BusyPlayables;
    int m_Counts[3] = {0, 0, 0};  // positional, mono, stereo
    int m_BufferBytes = 0;
    std::list<PooledVoiceSlot> m_Busy[3];
    std::list<PooledVoice*> m_Free[3];
    std::vector<PooledVoice*> m_Voices;  // owned
    int m_Quality = 0;
    bool m_EnvironmentalEffects = false;
    std::vector<AdmittedSound> m_Admitted;
    double m_AdmissionTime = -1.0;
    double m_UnmuteTime = 0.0;
    uint32_t m_MutedGroups = 0;
    std::set<std::string> m_Reported;  // streams refused and said
    std::vector<WalkedSlot> m_Walk;  // the update's, kept for its capacity
    uint64_t m_ReleaseCount = 0;      // voices freed, for an update to see one went
    uint64_t m_UpdateCount = 0;
    uint64_t m_CommitCount = 0;
    plat::CallLog* m_Calls = nullptr;  // not owned
};
