// AudioPlayableManager: the one place where a sound is started, queued or stopped. Every
// subsystem that makes a noise hands it a playable and a word of play flags. It keeps the
// playables that sound, a queue of playables that start at the next update, and the three sound
// groups; once per frame it updates every sounding playable, drops those that stopped, ends the
// lowering of the others once no priority sound plays, and starts the queue's front.
//
// It also keeps a short log of the plays asked of it, newest last, for the tools that show what
// played.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "core/ProgramSingleton.h"

class AudioPlayable;
class SoundGroup;
class SoundGroupElement;
class WorldObject;

// The flags word of AudioPlayableManager::Play. Bits 8 to 15 reach the playable's own Play.
namespace play_flags {
inline constexpr uint32_t kNow = 0x0001;         // with kStopOthers or kBeside
inline constexpr uint32_t kQueue = 0x0002;       // with kQueueBack or kQueueFront
inline constexpr uint32_t kStopOthers = 0x0004;  // stop every sounding playable first
inline constexpr uint32_t kBeside = 0x0008;      // play beside the others; a queue entry starts
inline constexpr uint32_t kQueueBack = 0x0010;
inline constexpr uint32_t kQueueFront = 0x0020;
inline constexpr uint32_t kLoop = 0x0100;
inline constexpr uint32_t kPriority = 0x0200;    // lowers the others; no 3-D processing
inline constexpr uint32_t kDropIfOwnerDead = 0x0400;
inline constexpr uint32_t kAutoRelease = 0x0800;  // handed back to its resource when done
inline constexpr uint32_t kAtmospheric = 0x1000;  // no 3-D processing
inline constexpr uint32_t kPlayableBits = 0xFF00;
// The common words.
inline constexpr uint32_t kPlayBeside = kNow | kBeside;               // 0x009
inline constexpr uint32_t kPlayReleased = kPlayBeside | kAutoRelease;  // 0x809
}  // namespace play_flags

// Result codes of the audio layer.
inline constexpr int32_t kAudioOk = 0;
inline constexpr int32_t kAudioRefused = 1;  // a play beside the others that the playable refused
inline constexpr int32_t kAudioFail = static_cast<int32_t>(0x80004005u);

// 3-D modes a play sets on a positional sound.
inline constexpr int32_t kAudio3DModeNormal = 0;
inline constexpr int32_t kAudio3DModeDisabled = 2;

class AudioPlayableManager : public ProgramSingleton<AudioPlayableManager> {
public:
    struct PlayRecord {
        uint64_t serial;                // counts every play asked, from 1
        const AudioPlayable* playable;  // for comparison only: it may be gone
        uint32_t flags;                 // as given
        int32_t priority;
        int32_t result;
    };
    static constexpr size_t kPlayLogSize = 256;

    AudioPlayableManager(const AudioPlayableManager&) = delete;
    AudioPlayableManager& operator=(const AudioPlayableManager&) = delete;

    // Plays, queues or refuses the playable; follow is the world object it sounds from (none:
    // where it is), priority how hard it holds its voice (0 normal; 1, 3 and 5 occur). A
    // refused playable played with 0x800 is handed back to its resource at once.
    int32_t Play(AudioPlayable* playable, uint32_t flags, WorldObject* follow, int32_t priority);
    // Plays the playable with those flags once the game time (the session's, else the
    // application clock) has passed start; until then nothing of the flags is acted on. Always 0.
    int32_t PlayDelayed(AudioPlayable* playable, uint32_t flags, double start, WorldObject* follow,
                        int32_t priority);
    // Stops the playable and forgets one entry of it (sounding, else queued, else delayed);
    // kAudioFail when it is nowhere.
    int32_t Stop(AudioPlayable* playable);
    // Once per frame.
    void Update();
    // Pause and Resume on every sounding playable, then every queued one, then every delayed one.
    void PauseAll();
    void ResumeAll();
    // After a level: the music group's members are deleted, then the effects' and the
    // speech's; nothing sounds, is queued or delayed any more, and the pooled voices are flushed.
    void StopGroups();
    // Adds the element to the group of that kind (0 effects, 1 music, 2 speech); null or an
    // unknown kind is ignored.
    void AddToGroup(int32_t kind, SoundGroupElement* element);
    SoundGroup* FindGroup(int32_t kind) const;

    // A playable being deleted leaves the sounding set, and every entry of it the queue and the
    // delayed list.
    void Forget(const AudioPlayable* playable);
    // Hands a playable back to the resource that made it, which deletes it; one that no
    // resource made is deleted here (the manager owns a playable played with 0x800).
    static void ReturnToResource(AudioPlayable* playable);

    bool IsSounding(const AudioPlayable* playable) const;
    bool IsQueued(const AudioPlayable* playable) const;
    bool IsDelayed(const AudioPlayable* playable) const;
    size_t GetQueueLength() const { return m_Queue.size(); }
    size_t GetDelayedCount() const { return m_Delayed.size(); }
    size_t GetSoundingCount() const { return m_Playing.size(); }
    // True while a priority sound lowers the others.
    bool IsAttenuating() const { return m_Attenuating; }
    const std::deque<PlayRecord>& GetPlayLog() const { return m_PlayLog; }
    uint64_t GetPlayCount() const { return m_PlayCount; }

private:
    friend class ProgramSingleton<AudioPlayableManager>;
    // With its groups of kinds 0, 1 and 2, registered with the audio manager.
    AudioPlayableManager();
    ~AudioPlayableManager();

    struct QueueEntry {
        AudioPlayable* playable;
        uint32_t flags;
    };
    struct DelayedEntry {
        AudioPlayable* playable;
        uint32_t flags;
        double start;  // seconds of game time
    };

    int32_t Dispatch(AudioPlayable* playable, uint32_t flags);
    // Logs a play before it is served (so that a play it leads to comes after it in the log);
    // its result is filled in afterwards by SetResult.
    uint64_t Record(const AudioPlayable* playable, uint32_t flags, int32_t priority);
    int32_t SetResult(uint64_t serial, int32_t result);
    // Every sounding playable applies its volume again (a priority sound began or ended).
    void ReapplyVolumes();
    // Every sounding playable is stopped and forgotten.
    void StopSounding();
    // The game time delayed plays wait for.
    static double Now();

    // The sounding playables in address order, in one sorted array: the frame's update walks
    // them all and asks after each twice, which a tree of nodes made a walk through scattered
    // memory and a copy into a new array every frame.
    class SoundingSet {
    public:
        using const_iterator = std::vector<AudioPlayable*>::const_iterator;
        const_iterator begin() const { return m_Items.begin(); }
        const_iterator end() const { return m_Items.end(); }
        size_t size() const { return m_Items.size(); }
        void clear() { m_Items.clear(); }
        size_t count(AudioPlayable* p) const {
            const auto at = std::lower_bound(m_Items.begin(), m_Items.end(), p, std::less<>());
            return at != m_Items.end() && *at == p ? 1 : 0;
        }
        void insert(AudioPlayable* p) {
            const auto at = std::lower_bound(m_Items.begin(), m_Items.end(), p, std::less<>());
            if (at == m_Items.end() || *at != p) m_Items.insert(at, p);
        }
        void erase(AudioPlayable* p) {
            const auto at = std::lower_bound(m_Items.begin(), m_Items.end(), p, std::less<>());
            if (at != m_Items.end() && *at == p) m_Items.erase(at);
        }

    private:
        std::vector<AudioPlayable*> m_Items;
    };

    AudioManager::ManagerPosition m_ManagerPosition;
    SoundingSet m_Playing;  // by identity
    // The frame's copy of the sounding list, kept to save allocating one each frame.
    std::vector<AudioPlayable*> m_UpdateCopy;
    std::list<QueueEntry> m_Queue;
    std::list<DelayedEntry> m_Delayed;
    bool m_Attenuating = false;
    std::vector<std::unique_ptr<SoundGroup>> m_Groups;
    std::deque<PlayRecord> m_PlayLog;
    uint64_t m_PlayCount = 0;
};
