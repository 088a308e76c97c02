/*
 * Plays streamed sounds on a fixed set of device buffers, each used as a ring that is refilled
 * behind its play cursor. StartVoice checks a sound, takes a free voice or one from another sound,
 * fills the ring and leaves the start pending; BeforeListenerCommit sets it going, and Update
 * refills the rings and releases voices that have finished or gone out of range. m_Voices owns the
 * voices, while m_Free and m_Busy only sort them by kind. A busy slot and its playable point at
 * each other, so both must be let go together, as ReleaseVoice and ReleaseAll do.
 */
#include "audio/APPooledStreamingManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/AudioHost.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayableManager.h"
#include "audio/AudioPlayablePooledStreaming.h"
#include "audio/ResourceSound.h"
#include "audio/SoundGroup.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "platform/audio/Audio.h"
#include "platform/os/Os.h"

namespace {

// Busy lists in the order each pass walks them.
constexpr int kRefillOrder[] = {APPooledStreamingManager::kVoiceMono, APPooledStreamingManager::kVoicePositional,
                                APPooledStreamingManager::kVoiceStereo};
constexpr int kStartOrder[] = {APPooledStreamingManager::kVoicePositional, APPooledStreamingManager::kVoiceMono,
                               APPooledStreamingManager::kVoiceStereo};
constexpr int kMuteOrder[] = {APPooledStreamingManager::kVoiceStereo, APPooledStreamingManager::kVoiceMono,
                              APPooledStreamingManager::kVoicePositional};

float DistanceSquared(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A voice refuses a rate outside the device's range and would keep the rate of the sound it
// played before; a sound recorded at such a rate, or shifted past 200,000 Hz, plays at the
// nearest one the voice takes.
uint32_t VoiceFrequency(int64_t hertz) {
    if (hertz <= 0) return snd::kFrequencyOriginal;
    return uint32_t(std::clamp<int64_t>(hertz, snd::kFrequencyMin, snd::kFrequencyMax));
}

snd::Device* Device() {
    AudioManager* audio = AudioManager::FindInstance();
    return audio && audio->IsDeviceUp() ? audio->GetDevice() : nullptr;
}

int32_t SampleRate() {
    AudioManager* audio = AudioManager::FindInstance();
    return audio ? audio->GetSampleRate() : AudioManager::kSampleRate;
}

}  // namespace

// ---- Construction --------------------------------------------------------------------------

APPooledStreamingManager::APPooledStreamingManager() {
    if (!Device()) return;
    // The probe must run before SetQuality, which works out the pool's size from this count.
    m_ProbedVoices = std::max(0, ProbeHardwareVoices());
    // Without a call log while the pool is built at construction: the counts say what was made.
    plat::CallLog* calls = m_Calls;
    m_Calls = nullptr;
    SetQuality(AudioQualitySetting());
    m_Calls = calls;
}

APPooledStreamingManager::~APPooledStreamingManager() {
    ReleaseAll();
}

void APPooledStreamingManager::Record(const std::string& call) {
    if (m_Calls) m_Calls->Add(call);
}

double APPooledStreamingManager::ApplicationClock() {
    return double(GameTime::ReadRealTime());
}

double APPooledStreamingManager::GameClock() {
    if (const GameTime* clock = GameTime::GetSessionClock()) return clock->GetGameTime();
    return ApplicationClock();
}

int APPooledStreamingManager::ProbeHardwareVoices() {
    snd::Device* device = Device();
    if (!device) return 0;
    const snd::WaveFormat format = snd::PcmFormat(1, uint32_t(SampleRate()));
    snd::BufferDesc desc;
    desc.flags = snd::kBufCtrl3D | snd::kBufLocHardware;
    desc.bufferBytes = 64;
    desc.format = &format;
    // Held until the end: each probe buffer takes a hardware voice the next one cannot have.
    std::vector<plat::Ref<snd::Buffer>> made;
    int count = 0;
    for (int i = 0; i < kProbeLimit; ++i) {
        plat::Ref<snd::Buffer> buffer;
        if (snd::Failed(device->CreateSoundBuffer(desc, buffer)) || !buffer) break;
        made.push_back(buffer);
        plat::Ref<snd::Buffer3D> side;
        if (snd::Failed(buffer->Get3DBuffer(side)) || !side) break;
        if (snd::Failed(buffer->QueryPropertySet())) break;
        ++count;
    }
    return count;
}

void APPooledStreamingManager::SetQuality(int quality) {
    Record("SetQuality " + std::to_string(quality));
    const int usable = std::min(m_ProbedVoices - kReservedHardwareVoices, kMaxUsableVoices);
    int low = 16, medium = 24, high = 32;
    m_Hardware = usable >= kHardwareThreshold;
    if (m_Hardware) {
        // With 40 usable voices this gives 20 for low, (40 + 20) / 2 = 30 for medium and 40 for
        // high.
        low = usable / 2;
        medium = (usable + low) / 2;
        high = usable;
    }
    m_Quality = quality;
    int positional = quality == 0 ? low : quality == 1 ? medium : quality == 2 ? high : usable;
    // A quality from data outside 0..2 with few probed voices would ask for a negative count.
    positional = std::max(positional, 0);
    // At 16 bits a sample, this many bytes is one second of mono or half a second of stereo, which
    // is how long a ring can play before it needs new data.
    Configure(4, positional, 2, 2 * SampleRate());
}

bool APPooledStreamingManager::Configure(int mono, int positional, int stereo, int bufferBytes) {
    if (mono < 1 || bufferBytes < kMinBufferBytes) return false;
    positional = std::max(positional, 0);
    stereo = std::max(stereo, 0);
    AudioManager* audio = AudioManager::FindInstance();
    m_EnvironmentalEffects = audio && audio->GetEaxLevel() == AudioManager::kEaxFull && AudioProviderSetting() != 0;
    ReleaseAll();
    m_Counts[Index(kVoiceMono)] = mono;
    m_Counts[Index(kVoicePositional)] = positional;
    m_Counts[Index(kVoiceStereo)] = stereo;
    m_BufferBytes = bufferBytes;
    if (!CreateVoices()) {
        // Drops the voices made before the failure; with the counts at zero too, later starts are
        // refused for want of a voice.
        ReleaseAll();
        m_Counts[0] = m_Counts[1] = m_Counts[2] = 0;
        m_BufferBytes = 0;
        return false;
    }
    m_Admitted.clear();
    m_Admitted.reserve(size_t(positional));
    // No clock reading of zero or more equals this, so the next AdmitThisFrame begins a fresh
    // list.
    m_AdmissionTime = -1.0;
    return true;
}

bool APPooledStreamingManager::CreateVoices() {
    snd::Device* device = Device();
    if (!device) return true;  // nothing to make without a device
    const uint32_t common = snd::kBufGetCurrentPosition2 | snd::kBufCtrlFx | snd::kBufCtrlVolume |
                            snd::kBufCtrlFrequency | (m_Hardware ? snd::kBufLocHardware : snd::kBufLocSoftware);
    const snd::WaveFormat mono = snd::PcmFormat(1, uint32_t(SampleRate()));
    const snd::WaveFormat stereo = snd::PcmFormat(2, uint32_t(SampleRate()));
    struct Kind {
        int kind;
        uint32_t flags;
        const snd::WaveFormat* format;
    };
    const Kind kinds[] = {{kVoiceMono, common | snd::kBufCtrlPan, &mono},
                          {kVoicePositional, common | snd::kBufCtrl3D, &mono},
                          {kVoiceStereo, common, &stereo}};
    for (const Kind& kind : kinds) {
        for (int i = 0; i < m_Counts[Index(kind.kind)]; ++i) {
            snd::BufferDesc desc;
            desc.flags = kind.flags;
            desc.bufferBytes = uint32_t(m_BufferBytes);
            desc.format = kind.format;
            auto voice = std::make_unique<PooledVoice>();
            voice->kind = kind.kind;
            // On failure the unique pointer frees this voice, and Configure's ReleaseAll frees
            // those already in m_Voices.
            if (snd::Failed(device->CreateSoundBuffer(desc, voice->buffer)) || !voice->buffer) return false;
            voice->buffer->SetFrequency(uint32_t(SampleRate()));
            if (kind.kind == kVoicePositional) {
                if (snd::Failed(voice->buffer->Get3DBuffer(voice->buffer3D))) voice->buffer3D = nullptr;
                if (voice->buffer3D) voice->buffer3D->SetPosition({FLT_MAX, FLT_MAX, FLT_MAX}, snd::kApplyDeferred);
            }
            // m_Voices is the owner from here on; the free and busy lists hold bare pointers and
            // must never delete one.
            m_Voices.push_back(voice.get());
            m_Free[Index(kind.kind)].push_back(voice.release());
        }
    }
    return true;
}

void APPooledStreamingManager::ReleaseAll() {
    ++m_ReleaseCount;
    for (auto& busy : m_Busy) {
        for (PooledVoiceSlot& slot : busy) {
            // The playables are only detached, not handed back, and each must lose its pointer to
            // a slot that is about to go.
            AudioPlayablePooledStreaming* playable = slot.playable;
            playable->m_Playing = 0;
            playable->m_HoldsVoice = false;
            playable->m_Slot = nullptr;
            playable->m_VoiceKind = kVoiceNone;
        }
        busy.clear();
    }
    m_BusyPlayables.clear();
    for (auto& free : m_Free) free.clear();
    // A released buffer is never heard again.
    for (PooledVoice* voice : m_Voices) delete voice;
    m_Voices.clear();
}

// ---- Starting and stopping -----------------------------------------------------------------

bool APPooledStreamingManager::Playable(const StreamData* stream, int32_t channels, const std::string& sound) {
    // The tests run in order and the first that fits names the problem, so the length is known to
    // be above zero before the last one makes it unsigned. A frame is 2 bytes per channel: 10
    // bytes of stereo leave 10 % 4 = 2 over and are refused.
    std::string problem;
    if (stream->GetLength() <= 0)
        problem = "has no sample data";
    else if (stream->GetBytesPerSample() != 2)
        problem = "does not hold 16-bit samples";
    else if (stream->GetChannels() != channels)
        problem = "has " + std::to_string(stream->GetChannels()) + " channels where its voice plays " +
                  std::to_string(channels);
    else if (uint32_t(stream->GetLength()) % uint32_t(2 * channels) != 0)
        problem = "ends inside a sample frame";
    if (problem.empty()) return true;
    // Said once per stream: a refused sound is usually played again and again.
    if (m_Reported.insert(stream->GetName()).second)
        plat::ReportDamagedFile("Sound", stream->GetName().empty() ? sound : stream->GetName(), problem,
                                "the sound " + sound + " is not played");
    return false;
}

// The hand-back may delete the playable, so callers return at once and do not touch it again.
void APPooledStreamingManager::Refuse(AudioPlayablePooledStreaming* playable) {
    if (playable->GetReturnToResource()) AudioPlayableManager::ReturnToResource(playable);
}

// Every refusal past the null test goes through Refuse, so after a false the caller may no longer
// have the playable.
bool APPooledStreamingManager::StartVoice(AudioPlayablePooledStreaming* playable, uint32_t flags) {
    if (!playable) return false;
    const bool loop = (flags & 0x100u) != 0;
    const bool prioritySound = (flags & 0x200u) != 0;
    const bool positional = (playable->GetKind() & 4) != 0;
    const int32_t channels = playable->GetChannels();
    const int32_t priority = playable->GetPriority();
    ResourceSound* resource = playable->GetResource();
    const StreamDataPtr stream = playable->GetStream();
    const std::string soundName = resource ? resource->GetName() : std::string("(unnamed)");

    // 1. A stream that a voice can play.
    if (!stream || !Playable(stream.get(), channels == 2 ? 2 : 1, soundName)) {
        Refuse(playable);
        return false;
    }
    // 2. Out of range.
    if (positional && playable->Has3DInterface() && playable->GetInterface3D() && !IsAudible(playable)) {
        Refuse(playable);
        return false;
    }
    // 3. The sound's limit; a limit from data below zero refuses too.
    if (resource && priority < 5 && resource->GetPlayingCount() >= resource->GetLimit()) {
        Refuse(playable);
        return false;
    }
    // 4. No voice of the kind at all.
    const int kind = channels == 2 ? kVoiceStereo : positional ? kVoicePositional : kVoiceMono;
    if (m_Busy[Index(kind)].empty() && m_Free[Index(kind)].empty()) {
        Refuse(playable);
        return false;
    }
    // 5. Positional sounds starting in this frame.
    if (positional && priority == 0 && !AdmitThisFrame(playable)) {
        Refuse(playable);
        return false;
    }
    // 6.
    if (playable->m_HoldsVoice) {
        // A playable started again while it holds a voice gives that up first, or it would have
        // two slots. There is no hand-back, because the playable is still needed here.
        auto held = FindSlot(playable);
        if (held != m_Busy[Index(playable->m_VoiceKind)].end()) ReleaseVoice(held, false);
    }
    m_BusyPlayables.insert(playable);
    // Raised before AcquireVoice, so that a sound started from a hand-back in there already meets
    // the new count. ReleaseVoice lowers it on the same priority test, so the priority must not
    // change while the voice is held.
    if (resource && priority == 0) resource->ChangePlayingCount(+1);
    // 7.
    PooledVoice* voice = AcquireVoice(kind, priority);
    if (!voice) {
        m_BusyPlayables.erase(playable);
        if (resource && priority == 0) resource->ChangePlayingCount(-1);
        Refuse(playable);
        return false;
    }
    // 8.
    PooledVoiceSlot slot;
    slot.playable = playable;
    slot.interface3D = positional ? playable->GetInterface3D() : nullptr;
    slot.voice = voice;
    slot.stream = stream;
    slot.loop = loop;
    slot.cullByDistance = resource ? resource->GetCullByDistance() : false;
    slot.prioritySound = prioritySound;
    slot.priority = priority;
    playable->m_VoiceKind = kind;
    std::list<PooledVoiceSlot>& busy = m_Busy[Index(kind)];
    busy.push_back(std::move(slot));
    // A list element keeps its address until it is erased, which is what lets the playable hold a
    // pointer to it.
    PooledVoiceSlot& placed = busy.back();
    playable->m_Slot = &placed;
    playable->m_HoldsVoice = true;
    playable->m_Playing = 1;
    // 9.
    PrimeVoice(placed);
    playable->m_PrioritySound = prioritySound;
    ApplyFrequency(placed);
    if (positional) Apply3DParameters(placed);
    // 10. Heard from the listener's next commit.
    placed.startPending = true;
    return true;
}

PooledVoice* APPooledStreamingManager::AcquireVoice(int kind, int32_t priority) {
    std::list<PooledVoice*>& free = m_Free[Index(kind)];
    if (free.empty()) {
        std::list<PooledVoiceSlot>& busy = m_Busy[Index(kind)];
        auto victim = busy.end();
        const Vec3 listener = ListenerPosition();
        // A sound taken from its voice is over for good: nothing plays it again but its owner,
        // and the music's owner does not look. A sound played once loses only what is left of
        // it, but a loop would lose everything still to come, and how far into its lap it has
        // read says nothing of that (the town's theme was the only one of four mono voices at
        // the lowest priority, and each new line of the wardens' chatter took it). So loops are
        // passed over first, and taken, as before, only when no sound played once would do:
        // a new sound is never refused for their sake.
        for (const bool takeLoops : {false, true}) {
            // For a new sound of priority 2 this looks at levels 0, 1 and 2 and stops after the
            // first that yields a victim, so a sound of equal priority is taken only when no lower
            // one will do.
            for (int32_t level = 0; level <= priority && victim == busy.end(); ++level) {
                double best = 0.0;
                for (auto it = busy.begin(); it != busy.end(); ++it) {
                    if (it->priority != level) continue;
                    if (it->interface3D) {
                        // Placed sounds go by distance alone, in the first pass.
                        if (takeLoops) continue;
                        const double distance = std::sqrt(double(DistanceSquared(listener, it->interface3D->GetPosition())));
                        if (distance > best && it->cullByDistance) victim = it;
                        best = distance;
                    } else {
                        if (it->loop != takeLoops) continue;
                        // The sound furthest through its stream goes: 30,000 of 40,000 bytes read
                        // is 0.75 and beats 0.5. The comparison is strict, so one with nothing
                        // read is never picked.
                        const int32_t length = it->stream ? it->stream->GetLength() : 0;
                        // An ended stream has read all of it.
                        const double progress =
                            it->ended ? 1.0 : length > 0 ? double(it->readPosition) / double(length) : 0.0;
                        if (progress > best) {
                            victim = it;
                            best = progress;
                        }
                    }
                }
            }
            if (victim != busy.end()) break;
        }
        if (victim == busy.end()) return nullptr;
        ReleaseVoice(victim, true);
        if (free.empty()) return nullptr;  // a hand-back may have started another sound
    }
    PooledVoice* voice = free.front();
    free.pop_front();
    return voice;
}

// Call this only for a playable that holds a voice: its kind picks the list, and kVoiceNone stands
// for no list.
std::list<PooledVoiceSlot>::iterator APPooledStreamingManager::FindSlot(const AudioPlayablePooledStreaming* playable) {
    std::list<PooledVoiceSlot>& busy = m_Busy[Index(playable->m_VoiceKind)];
    return std::find_if(busy.begin(), busy.end(), [playable](const PooledVoiceSlot& s) { return s.playable == playable; });
}

// The way a single voice gets back to the free list, undoing what StartVoice set up. Callers must
// not use the slot afterwards, nor the playable if handBack is true.
void APPooledStreamingManager::ReleaseVoice(std::list<PooledVoiceSlot>::iterator slot, bool handBack) {
    AudioPlayablePooledStreaming* playable = slot->playable;
    PooledVoice* voice = slot->voice;
    const int kind = voice->kind;
    ++m_ReleaseCount;
    // This must come before m_Playing is cleared: the flag keeps a sound from being counted down
    // twice.
    if (playable->m_Playing && playable->GetPriority() == 0)
        if (ResourceSound* resource = playable->GetResource()) resource->ChangePlayingCount(-1);
    // Stopped before it is free, or the next sound's data would be written into a ring that is
    // still playing.
    voice->buffer->Stop();
    playable->m_Playing = 0;
    m_BusyPlayables.erase(playable);
    if (voice->buffer3D) playable->ForgetSourceObject();
    playable->SetAttenuation(1.0f);
    playable->m_HoldsVoice = false;
    playable->m_Slot = nullptr;
    playable->m_VoiceKind = kVoiceNone;
    m_Free[Index(kind)].push_back(voice);
    // The slot goes before the playable may: its hand-back deletes it.
    m_Busy[Index(kind)].erase(slot);
    if (handBack && playable->GetReturnToResource()) AudioPlayableManager::ReturnToResource(playable);
}

// A playable marked for return may be gone when this comes back; ForgetPlayable frees the voice
// too but leaves the playable to its caller.
void APPooledStreamingManager::StopPlayable(AudioPlayablePooledStreaming* playable) {
    if (!playable || !playable->m_HoldsVoice) return;
    auto slot = FindSlot(playable);
    if (slot != m_Busy[Index(playable->m_VoiceKind)].end()) ReleaseVoice(slot, true);
}

void APPooledStreamingManager::ForgetPlayable(AudioPlayablePooledStreaming* playable) {
    if (!playable || !playable->m_HoldsVoice) return;
    auto slot = FindSlot(playable);
    if (slot != m_Busy[Index(playable->m_VoiceKind)].end()) ReleaseVoice(slot, false);
}

// Fills the whole ring before the voice is started, so that it opens with the sound's own data and
// not with what the last sound left there. The write offset then equals the play cursor, which
// Refill takes as a full ring.
void APPooledStreamingManager::PrimeVoice(PooledVoiceSlot& slot) {
    snd::Buffer* buffer = slot.voice->buffer.Get();
    buffer->SetCurrentPosition(0);
    slot.writeOffset = 0;
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    if (snd::Failed(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, snd::kLockEntireBuffer))) {
        // Nothing written: the first refill fills the ring from the stream's start.
        slot.readPosition = 0;
        return;
    }
    slot.readPosition = slot.stream->Read(static_cast<uint8_t*>(part1), bytes1, 0, slot.loop);
    if (part2 && bytes2) slot.readPosition = slot.stream->Read(static_cast<uint8_t*>(part2), bytes2, slot.readPosition, slot.loop);
    buffer->Unlock(part1, bytes1, part2, bytes2);
    // A sound short enough to be read out at once has ended before it is heard. From here
    // readPosition is an offset in the ring, no longer one in the stream, and wrapped asks for one
    // full lap before the voice is released.
    if (slot.readPosition == -1) {
        slot.ended = true;
        slot.wrapped = true;
        slot.readPosition = 0;  // the end offset in the ring
    }
}

void APPooledStreamingManager::ApplyFrequency(PooledVoiceSlot& slot) {
    // The pool's voices are made at the mix rate, and a sound plays at the rate of its own
    // stream at the low quality (a 22,050 Hz sound on a 44,100 Hz voice would sound an octave
    // high); the playable's own rate (its shift) and the random pitch come in from the medium
    // quality on.
    AudioPlayablePooledStreaming* playable = slot.playable;
    if (m_Quality == 0) {
        const StreamDataPtr& stream = playable->GetStream();
        if (!stream || stream->GetFrequency() <= 0) return;
        uint32_t current = 0;
        snd::Buffer* buffer = slot.voice->buffer.Get();
        const uint32_t own = VoiceFrequency(stream->GetFrequency());
        if (snd::Failed(buffer->GetFrequency(current)) || current != own) buffer->SetFrequency(own);
        return;
    }
    int32_t frequency = playable->GetFrequency();
    const float shift = playable->GetSemitoneShift();
    if (shift != 0.0f && playable->GetRandomPitch()) {
        // The draw is scaled to run from 0 up to 1. With a shift of 2, u = 0 gives an exponent of
        // 2, u = 0.5 gives 0 and u = 0.75 gives -1, so the pitch moves both ways around the mix
        // rate.
        const double u = double(RandomR250()) / 4294967296.0;
        AudioManager* audio = AudioManager::FindInstance();
        const double base = audio ? double(audio->GetSampleRateF()) : double(AudioManager::kSampleRate);
        const double power = std::pow(ResourceSound::kPitchStep, double(shift) * (1.0 - 2.0 * u));
        frequency = ResourceSound::ClampedFrequency(base * power);
    }
    uint32_t current = 0;
    snd::Buffer* buffer = slot.voice->buffer.Get();
    const uint32_t wanted = VoiceFrequency(frequency);
    if (snd::Failed(buffer->GetFrequency(current)) || current != wanted) buffer->SetFrequency(wanted);
}

void APPooledStreamingManager::Apply3DParameters(PooledVoiceSlot& slot) {
    snd::Buffer3D* side = slot.voice->buffer3D.Get();
    AudioPlayable3DExtended* placed = slot.interface3D;
    if (!side || !placed) return;
    snd::Buffer3DParams params;
    side->GetAllParameters(params);
    params.position = placed->GetPosition();
    params.velocity = placed->GetVelocity();
    params.minDistance = placed->GetMinDistance();
    params.maxDistance = placed->GetMaxDistance();
    params.mode = uint32_t(placed->GetMode());
    // Deferred, so the place takes effect with the listener's commit, just before which
    // BeforeListenerCommit sets the sound going.
    side->SetAllParameters(params, snd::kApplyDeferred);
}

Vec3 APPooledStreamingManager::ListenerPosition() const {
    AudioManager* audio = AudioManager::FindInstance();
    AudioListener* listener = audio ? audio->GetListener() : nullptr;
    return listener ? listener->GetPosition() : Vec3{0, 0, 0};
}

bool APPooledStreamingManager::IsAudible(AudioPlayable* playable) const {
    if (!playable) return false;
    AudioPlayable3DExtended* placed = playable->GetInterface3D();
    // Without an interface the answer is false, so callers that want such a sound heard must test
    // for one first, as StartVoice and Refill do.
    if (!placed) return false;
    ResourceSound* resource = playable->GetResource();
    if (!resource || !resource->GetCullByDistance()) return true;
    const float maximum = placed->GetMaxDistance();
    // Both sides are squared to spare a root: with a maximum of 50 the limit is 2500, and a sound
    // exactly on it still counts.
    return DistanceSquared(ListenerPosition(), placed->GetPosition()) <= maximum * maximum;
}

// Limits the positional sounds that start at one moment: the list holds at most as many as the
// pool's positional count, and a second copy of one resource close to the first is turned away.
// Different resources may share a spot. A place is spent even if AcquireVoice then finds no voice.
bool APPooledStreamingManager::AdmitThisFrame(AudioPlayable* playable) {
    const double now = GameClock();
    // Equal times are taken as the same frame. While the game clock stands still the list is not
    // emptied, so its places stay taken.
    if (now != m_AdmissionTime) {
        m_AdmissionTime = now;
        m_Admitted.clear();
    }
    if (m_Admitted.size() >= size_t(std::max(m_Counts[Index(kVoicePositional)], 0))) return false;
    ResourceSound* resource = playable->GetResource();
    AudioPlayable3DExtended* placed = playable->GetInterface3D();
    const Vec3 position = placed ? placed->GetPosition() : Vec3{0, 0, 0};
    for (const AdmittedSound& admitted : m_Admitted)
        if (admitted.resource == resource && DistanceSquared(admitted.position, position) < kAdmitDistanceSquared)
            return false;
    m_Admitted.push_back({resource, position});
    return true;
}

// ---- Per frame -----------------------------------------------------------------------------

void APPooledStreamingManager::Update() {
    ++m_UpdateCount;
    Record("Update");
    // The walk's list is kept from frame to frame, so that a frame allocates nothing; an update
    // nested in a hand-back finds it taken and makes its own.
    std::vector<WalkedSlot> walk = std::move(m_Walk);
    for (int kind : kRefillOrder) {
        // A freed slot may hand its playable back, and that may free others: the walk goes by
        // the slots busy at its start, and once one has been freed, by the playables still busy.
        walk.clear();
        for (PooledVoiceSlot& slot : m_Busy[Index(kind)]) walk.push_back({slot.playable, &slot});
        // Every release raises this count, so a difference tells that some slot pointer in the
        // walk may be stale.
        const uint64_t releases = m_ReleaseCount;
        for (const WalkedSlot& walked : walk) {
            PooledVoiceSlot* slot = walked.slot;
            AudioPlayablePooledStreaming* playable = walked.playable;
            if (m_ReleaseCount != releases) {
                // The playable may have been deleted, so its address is first looked up in the set
                // and followed only if found there. One that was restarted has a new slot, which
                // is why the old pointer is replaced.
                if (!m_BusyPlayables.count(playable) || playable->m_VoiceKind != kind) continue;
                slot = playable->m_Slot;
                if (!slot) continue;
            }
            // A sound held back by a muted group keeps its voice and its place in the stream, and
            // is not tested for range either.
            if (playable->IsHeldMuted() && !playable->IsFrontEndSound()) continue;
            Refill(*slot);
        }
    }
    walk.clear();
    m_Walk = std::move(walk);
}

// Returns false when the voice was released; the slot is then erased and must not be used. True
// covers every other case, also those where nothing was written.
bool APPooledStreamingManager::Refill(PooledVoiceSlot& slot) {
    AudioPlayablePooledStreaming* playable = slot.playable;
    // A playable flagged 3-D without an interface (the inner playable of a pitched plain
    // sound) cannot be placed: it is heard, not culled.
    if (playable->Has3DInterface() && playable->GetInterface3D() && !IsAudible(playable)) {
        ReleaseVoice(FindSlot(playable), true);
        return false;
    }
    snd::Buffer* buffer = slot.voice->buffer.Get();
    uint32_t play = 0, ignored = 0;
    if (snd::Failed(buffer->GetCurrentPosition(&play, &ignored))) return true;
    // The last fill ended at the play cursor, so equal offsets mean that nothing has been played
    // since and the ring is full.
    if (play == slot.writeOffset) return true;
    const uint32_t size = uint32_t(m_BufferBytes);
    const uint32_t write = slot.writeOffset;
    // The gap runs from the write offset up to the play cursor, round the ring's end if need be.
    // In a ring of 88,200 bytes, a write offset of 80,000 and a play cursor at 5,000 leave 88,200
    // - 80,000 + 5,000 = 13,200.
    const uint32_t free = play > write ? play - write : size - write + play;
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    if (!slot.ended) {
        if (free < kMinRefillBytes) return true;
        // A refused lock skips this voice for the frame; the sound goes on.
        if (snd::Failed(buffer->Lock(write, free, &part1, &bytes1, &part2, &bytes2, 0))) return true;
        int32_t position = slot.stream->Read(static_cast<uint8_t*>(part1), bytes1, slot.readPosition, slot.loop);
        if (part2 && bytes2) position = slot.stream->Read(static_cast<uint8_t*>(part2), bytes2, position, slot.loop);
        buffer->Unlock(part1, bytes1, part2, bytes2);
        if (position == -1) {
            slot.ended = true;
            slot.wrapped = true;
            // The last data lies behind the play cursor and reaches at most up to it, so it is
            // heard only after the cursor has gone round. That is why the end is this ring offset
            // and wrapped starts as true.
            slot.readPosition = int32_t(play);
        } else {
            slot.readPosition = position;
        }
        slot.writeOffset = play;
        return true;
    }
    const uint32_t end = uint32_t(slot.readPosition);
    // With the end at 30,000, a cursor at 35,000 is still on the lap before the last data, and
    // wrapped holds the release back. Once the cursor is seen at 1,000 the flag is cleared, and a
    // later reading above 30,000 means the sound is over.
    if (play > end && !slot.wrapped) {
        ReleaseVoice(FindSlot(playable), true);
        return false;
    }
    // The flag stays only while the cursor is past the end and not below the write offset. For a
    // sound read out while priming the end is 0, so it is mostly the write offset that shows the
    // turn.
    if (!(play > end && play >= write)) slot.wrapped = false;
    if (free >= kMinRefillBytes) {
        if (snd::Failed(buffer->Lock(write, free, &part1, &bytes1, &part2, &bytes2, 0))) return true;
        // The buffer loops on, so what has been played is overwritten with silence, or it would be
        // heard again past the end.
        std::memset(part1, 0, bytes1);
        if (part2 && bytes2) std::memset(part2, 0, bytes2);
        buffer->Unlock(part1, bytes1, part2, bytes2);
        slot.writeOffset = play;
    }
    return true;
}

void APPooledStreamingManager::BeforeListenerCommit() {
    ++m_CommitCount;
    Record("BeforeListenerCommit");
    // Pending sounds stay pending and are tried again at each later commit.
    if (ApplicationClock() < m_UnmuteTime) return;
    for (int kind : kStartOrder) {
        for (PooledVoiceSlot& slot : m_Busy[Index(kind)]) {
            if (!slot.startPending) continue;
            // Cleared even if StartVoiceOutput then holds the sound back for a muted group; from
            // then on SetGroupMuted is what plays its buffer.
            slot.startPending = false;
            StartVoiceOutput(slot);
        }
    }
}

void APPooledStreamingManager::StartVoiceOutput(PooledVoiceSlot& slot) {
    AudioPlayablePooledStreaming* playable = slot.playable;
    // Not idle: the buffer may still have the volume of its last sound, or the minimum set by a
    // mute.
    playable->SetVolume(playable->GetVolume());
    const SoundGroup* group = playable->GetFirstGroup();
    if (group && group->IsMuted() && !playable->IsFrontEndSound()) {
        playable->SetHeldMuted(true);
        return;
    }
    // Looping is a matter of the ring, not of the sound: one played once loops here too, and
    // Refill ends it by releasing the voice.
    slot.voice->buffer->Play(0, 0, snd::kPlayLooping);
}

// ---- Groups and flushing -------------------------------------------------------------------

void APPooledStreamingManager::SetGroupMuted(int groupKind, bool mute) {
    // The mask has 32 bits, one per group: kind 3 is the bit of value 8. It is kept even when
    // there is no such group to mute, so IsGroupMuted tells what was last asked for.
    if (groupKind >= 0 && groupKind < 32) {
        const uint32_t bit = 1u << groupKind;
        m_MutedGroups = mute ? m_MutedGroups | bit : m_MutedGroups & ~bit;
    }
    Record("SetGroupMuted " + std::to_string(groupKind) + (mute ? " 1" : " 0"));
    AudioPlayableManager* manager = AudioPlayableManager::FindInstance();
    SoundGroup* group = manager ? manager->FindGroup(groupKind) : nullptr;
    if (!group) return;
    group->SetMuted(mute);
    for (int kind : kMuteOrder) {
        for (PooledVoiceSlot& slot : m_Busy[Index(kind)]) {
            AudioPlayablePooledStreaming* playable = slot.playable;
            if (playable->GetFirstGroup() != group) continue;
            if (mute) {
                if (playable->IsFrontEndSound()) continue;
                slot.voice->buffer->SetVolume(snd::kVolumeMin);
                // The voice stays busy and its play position is not reset, so the unmute goes on
                // from the same place.
                slot.voice->buffer->Stop();
            } else if (!slot.startPending) {
                // One still waiting for the listener's commit starts there, after the delay.
                slot.voice->buffer->Play(0, 0, snd::kPlayLooping);
                playable->SetVolume(playable->GetVolume());
            }
        }
    }
    if (!mute) m_UnmuteTime = ApplicationClock() + kUnmuteDelay;
}

bool APPooledStreamingManager::IsGroupMuted(int groupKind) const {
    return groupKind >= 0 && groupKind < 32 && (m_MutedGroups >> groupKind & 1u) != 0;
}

// Silences the voices without releasing them: the slots stay busy and their playables still hold
// them. The rings are zeroed so that old data is not heard should a buffer be played again.
void APPooledStreamingManager::StopAll() {
    Record("StopAll");
    for (int kind : kMuteOrder) {
        for (PooledVoiceSlot& slot : m_Busy[Index(kind)]) {
            snd::Buffer* buffer = slot.voice->buffer.Get();
            buffer->Stop();
            void* part1 = nullptr;
            void* part2 = nullptr;
            uint32_t bytes1 = 0, bytes2 = 0;
            if (snd::Failed(buffer->Lock(0, 0, &part1, &bytes1, &part2, &bytes2, snd::kLockEntireBuffer))) continue;
            std::memset(part1, 0, bytes1);
            if (part2 && bytes2) std::memset(part2, 0, bytes2);
            buffer->Unlock(part1, bytes1, part2, bytes2);
        }
    }
}

// ---- State ---------------------------------------------------------------------------------

int APPooledStreamingManager::GetVoiceCount(int kind) const {
    return kind >= 1 && kind <= 3 ? m_Counts[Index(kind)] : 0;
}

size_t APPooledStreamingManager::GetFreeCount(int kind) const {
    return kind >= 1 && kind <= 3 ? m_Free[Index(kind)].size() : 0;
}

size_t APPooledStreamingManager::GetBusyCount(int kind) const {
    return kind >= 1 && kind <= 3 ? m_Busy[Index(kind)].size() : 0;
}

bool APPooledStreamingManager::IsBusy(const AudioPlayablePooledStreaming* playable) const {
    // The cast is needed only to match the set's key type. The pointer is compared and not
    // followed, so even a deleted playable can be asked about.
    return m_BusyPlayables.count(const_cast<AudioPlayablePooledStreaming*>(playable)) != 0;
}
