/*
 * Starts, holds and ends playables through three lists of bare pointers: those sounding, those
 * queued and those delayed. Play logs the request, prepares the playable and lets Dispatch start
 * or queue it; PlayDelayed only stores it. Update then moves things along: it updates and drops
 * sounding playables, starts queued ones, then delayed ones that are due. Playing or stopping one
 * playable can lead to calls back into this class, so loops that do so work on copies or take
 * entries out first. A playable that is deleted must be passed to Forget, or its pointer stays in
 * the lists.
 */
#include "audio/AudioPlayableManager.h"

#include <algorithm>

#include "audio/AudioHost.h"
#include "audio/AudioPlayable.h"
#include "audio/ResourceSound.h"
#include "audio/SoundGroup.h"
#include "game/objects/GameTime.h"
#include "world/WorldObject.h"

using namespace play_flags;

AudioPlayableManager::AudioPlayableManager()
    : m_ManagerPosition(AudioManager::Instance().RegisterManager(this)) {
    // The groups are made before their volumes are set, as FindGroup gives null for a kind not yet
    // added.
    for (int32_t kind : {SoundGroup::kEffects, SoundGroup::kMusic, SoundGroup::kSpeech})
        m_Groups.push_back(std::make_unique<SoundGroup>(kind));
    FindGroup(SoundGroup::kEffects)->SetVolume(AudioSoundFXVolume());
    FindGroup(SoundGroup::kSpeech)->SetVolume(AudioSpeechVolume());
    FindGroup(SoundGroup::kMusic)->SetVolume(AudioMusicVolume());
}

AudioPlayableManager::~AudioPlayableManager() {
    // The groups delete the playables still in them; none reaches this manager any more.
    m_Groups.clear();
    if (AudioManager* audio = AudioManager::FindInstance()) audio->UnregisterManager(m_ManagerPosition);
}

uint64_t AudioPlayableManager::Record(const AudioPlayable* playable, uint32_t flags,
                                      int32_t priority) {
    // The log holds the last 256 plays: the 257th pushes out serial 1 and leaves 2 to 257.
    if (m_PlayLog.size() == kPlayLogSize) m_PlayLog.pop_front();
    m_PlayLog.push_back({++m_PlayCount, playable, flags, priority, kAudioFail});
    return m_PlayCount;
}

// Searches from the newest end, because nested plays may have been logged after this one. An entry
// already pushed out is not found, and the result is just passed through.
int32_t AudioPlayableManager::SetResult(uint64_t serial, int32_t result) {
    for (auto it = m_PlayLog.rbegin(); it != m_PlayLog.rend(); ++it) {
        if (it->serial != serial) continue;
        it->result = result;
        break;
    }
    return result;
}

int32_t AudioPlayableManager::Play(AudioPlayable* playable, uint32_t flags, WorldObject* follow,
                                   int32_t priority) {
    const uint64_t serial = Record(playable, flags, priority);
    if (!playable) return SetResult(serial, kAudioFail);
    // Marked before anything can refuse the playable, so that the exits below can tell whether to
    // hand it back.
    if (flags & kAutoRelease) playable->SetReturnToResource(true);
    ResourceSound* resource = playable->GetResource();
    if (resource && resource->IsPriority()) flags |= kPriority;
    playable->SetPriority(priority);
    AudioManager* audio = AudioManager::FindInstance();
    if (!audio || !audio->IsEnabled()) {
        // Callers go on as if the sound had started.
        if (playable->GetReturnToResource()) ReturnToResource(playable);
        return SetResult(serial, kAudioOk);
    }
    playable->SetSourceObject(follow);
    if (resource && resource->IsPositional3D() && playable->Has3DInterface()) {
        if (AudioPlayable3DExtended* placed = playable->GetInterface3D()) {
            if (follow) placed->SetPosition(follow->GetPosition());
            placed->SetMode(flags & (kPriority | kAtmospheric) ? kAudio3DModeDisabled : kAudio3DModeNormal);
        }
    }
    if (flags & kPriority) {
        m_Attenuating = true;
        ReapplyVolumes();
    }
    return SetResult(serial, Dispatch(playable, flags));
}

// kNow wins over kQueue, and kStopOthers over kBeside. A word with neither kNow nor kQueue, or
// without a partner flag for the one that wins, is refused with kAudioFail. For 0x809 the playable
// itself gets 0x800 and starts beside the others.
int32_t AudioPlayableManager::Dispatch(AudioPlayable* playable, uint32_t flags) {
    const uint32_t own = flags & kPlayableBits;
    auto refuse = [playable](int32_t result) {
        if (playable->GetReturnToResource()) ReturnToResource(playable);
        return result;
    };
    if (flags & kNow) {
        if (flags & kStopOthers) {
            StopSounding();
            m_Playing.insert(playable);
            // A refused play stays listed until the next update drops it.
            return playable->Play(own) ? kAudioOk : kAudioFail;
        }
        if (flags & kBeside) {
            m_Playing.insert(playable);
            if (playable->Play(own)) return kAudioOk;
            m_Playing.erase(playable);
            return refuse(kAudioRefused);
        }
        return refuse(kAudioFail);
    }
    // The whole word is stored, since Update reads kBeside from it: 0x1A at the front starts at
    // the next update, while 0x12 waits and holds back the entries behind it.
    if (flags & kQueue) {
        if (flags & kQueueFront) {
            m_Queue.push_front({playable, flags});
            return kAudioOk;
        }
        if (flags & kQueueBack) {
            m_Queue.push_back({playable, flags});
            return kAudioOk;
        }
    }
    return refuse(kAudioFail);
}

// The set is copied and emptied first, because a playable's Stop can call back into this manager,
// as a folio's does for its voice, and change the set during the walk. Stopping one may also
// delete another, hence the check that it is live.
void AudioPlayableManager::StopSounding() {
    const std::vector<AudioPlayable*> others(m_Playing.begin(), m_Playing.end());
    m_Playing.clear();
    for (AudioPlayable* other : others)
        if (AudioPlayable::FindLive(other)) other->Stop();
}

double AudioPlayableManager::Now() {
    if (const GameTime* clock = GameTime::GetSessionClock()) return clock->GetGameTime();
    return double(GameTime::ReadRealTime());
}

int32_t AudioPlayableManager::PlayDelayed(AudioPlayable* playable, uint32_t flags, double start, WorldObject* follow,
                                          int32_t priority) {
    AudioManager* audio = AudioManager::FindInstance();
    if (!audio || !audio->IsEnabled()) {
        if (playable && playable->GetReturnToResource()) ReturnToResource(playable);
        return kAudioOk;
    }
    if (playable) {
        playable->SetPriority(priority);
        playable->SetSourceObject(follow);
        if (AudioPlayable3DExtended* placed = playable->GetInterface3D(); placed && follow)
            placed->SetPosition(follow->GetPosition());
    }
    m_Delayed.push_back({playable, flags, start});
    return kAudioOk;
}

int32_t AudioPlayableManager::Stop(AudioPlayable* playable) {
    if (playable && m_Playing.count(playable)) {
        playable->Stop();
        m_Playing.erase(playable);
        return kAudioOk;
    }
    auto queued = std::find_if(m_Queue.begin(), m_Queue.end(),
                               [playable](const QueueEntry& e) { return e.playable == playable; });
    if (playable && queued != m_Queue.end()) {
        // Taken out before Stop, which may change the list and leave the iterator stale.
        m_Queue.erase(queued);
        playable->Stop();
        return kAudioOk;
    }
    auto delayed = std::find_if(m_Delayed.begin(), m_Delayed.end(),
                                [playable](const DelayedEntry& e) { return e.playable == playable; });
    if (playable && delayed != m_Delayed.end()) {
        m_Delayed.erase(delayed);
        playable->Stop();
        return kAudioOk;
    }
    return kAudioFail;
}

void AudioPlayableManager::Update() {
    // The settings' volumes (exact comparison: a scaled group is set again every frame, which
    // is how a new scale reaches its members). The music group follows the music player.
    for (auto [kind, setting] : {std::pair{SoundGroup::kEffects, AudioSoundFXVolume()},
                                 std::pair{SoundGroup::kSpeech, AudioSpeechVolume()}}) {
        SoundGroup* group = FindGroup(kind);
        // With a scale of 0.5 and a setting of 0.8 the product is 0.4, so the group is set again
        // each frame; at scale 1 it settles after one.
        if (group && group->GetScale() * group->GetVolume() != setting) group->SetVolume(setting);
    }
    // A copy: updating one playable may start, stop or delete others (a folio changes voices).
    // The kept array is taken for the walk and handed back after it.
    std::vector<AudioPlayable*> playing;
    playing.swap(m_UpdateCopy);
    playing.assign(m_Playing.begin(), m_Playing.end());
    int prioritySounds = 0;
    for (AudioPlayable* playable : playing) {
        // Membership is tested by address before the pointer is used: one deleted earlier in the
        // walk has been forgotten. The second test covers changes made by its own update.
        if (!m_Playing.count(playable)) continue;
        playable->UpdateSource();
        if (!m_Playing.count(playable)) continue;
        const bool priority = playable->IsPrioritySound();
        if (priority) ++prioritySounds;
        if (playable->GetStatus() & 1u) continue;
        // A priority sound that has just ended no longer counts, so the others can recover in this
        // same update.
        if (priority) --prioritySounds;
        m_Playing.erase(playable);
        // Done: one played with 0x800 goes back to its resource (the voice pool hands back its
        // own as their voices end; this serves the kinds without a voice).
        if (playable->GetReturnToResource()) ReturnToResource(playable);
    }
    m_UpdateCopy.swap(playing);
    if (prioritySounds == 0 && m_Attenuating) {
        // Cleared first, so that IsAttenuating already answers false while the volumes are applied
        // again.
        m_Attenuating = false;
        ReapplyVolumes();
    }
    // The queue's front starts while it is marked to; an entry without the mark holds the rest.
    while (!m_Queue.empty() && (m_Queue.front().flags & kBeside)) {
        const QueueEntry entry = m_Queue.front();
        m_Queue.pop_front();
        if (!entry.playable) continue;
        // Listed first: a refused play may hand the playable back, whose deletion unlists it.
        m_Playing.insert(entry.playable);
        entry.playable->Play(entry.flags & kPlayableBits);
    }
    // Delayed plays due strictly before now; one due exactly now starts a frame later. The due
    // ones leave the list first, so that a play adding delayed plays never extends this pass.
    const double now = Now();
    std::vector<DelayedEntry> due;
    for (auto it = m_Delayed.begin(); it != m_Delayed.end();) {
        if (it->start < now) {
            due.push_back(*it);
            it = m_Delayed.erase(it);
        } else {
            ++it;
        }
    }
    for (const DelayedEntry& entry : due) {
        // An earlier play may have handed back (deleted) this one.
        AudioPlayable* playable = AudioPlayable::FindLive(entry.playable);
        if (!playable) continue;
        // Of the flags, kStopOthers, kAutoRelease and bits 8 to 15 count here; kNow and kQueue are
        // not looked at. When two due entries both have kStopOthers, the second silences the
        // first.
        if (entry.flags & kStopOthers) StopSounding();
        // Handed back when it ends, as a play with 0x800 now would be.
        if (entry.flags & kAutoRelease) playable->SetReturnToResource(true);
        m_Playing.insert(playable);
        playable->Play(entry.flags & kPlayableBits);
    }
}

// This walks the lists themselves, not copies, so Pause must not start, stop or delete a playable.
void AudioPlayableManager::PauseAll() {
    for (AudioPlayable* playable : m_Playing) playable->Pause();
    for (const QueueEntry& entry : m_Queue)
        if (entry.playable) entry.playable->Pause();
    for (const DelayedEntry& entry : m_Delayed)
        if (entry.playable) entry.playable->Pause();
}

void AudioPlayableManager::ResumeAll() {
    for (AudioPlayable* playable : m_Playing) playable->Resume();
    for (const QueueEntry& entry : m_Queue)
        if (entry.playable) entry.playable->Resume();
    for (const DelayedEntry& entry : m_Delayed)
        if (entry.playable) entry.playable->Resume();
}

void AudioPlayableManager::StopGroups() {
    // Members are deleted while the lists still stand; clearing the lists afterwards only drops
    // pointers and stops nothing.
    for (int32_t kind : {SoundGroup::kMusic, SoundGroup::kEffects, SoundGroup::kSpeech})
        if (SoundGroup* group = FindGroup(kind)) group->DeleteMembers();
    m_Playing.clear();
    if (AudioManager* audio = AudioManager::FindInstance()) audio->FlushStreams();
    m_Queue.clear();
    m_Delayed.clear();
}

// The volume passed in is unchanged; setting it again makes the playable apply it under the
// current lowering.
void AudioPlayableManager::ReapplyVolumes() {
    const std::vector<AudioPlayable*> playing(m_Playing.begin(), m_Playing.end());
    for (AudioPlayable* playable : playing)
        if (m_Playing.count(playable)) playable->SetVolume(playable->GetVolume());
}

void AudioPlayableManager::AddToGroup(int32_t kind, SoundGroupElement* element) {
    if (SoundGroup* group = FindGroup(kind)) group->AddElement(element);
}

SoundGroup* AudioPlayableManager::FindGroup(int32_t kind) const {
    for (const auto& group : m_Groups)
        if (group->GetKind() == kind) return group.get();
    return nullptr;
}

// Compares addresses only, so it can run while the playable is being destroyed. It removes every
// entry, where Stop removes one.
void AudioPlayableManager::Forget(const AudioPlayable* playable) {
    m_Playing.erase(const_cast<AudioPlayable*>(playable));
    m_Queue.remove_if([playable](const QueueEntry& e) { return e.playable == playable; });
    m_Delayed.remove_if([playable](const DelayedEntry& e) { return e.playable == playable; });
}

// One that is no longer live is ignored, so handing back twice does no harm.
void AudioPlayableManager::ReturnToResource(AudioPlayable* playable) {
    if (!AudioPlayable::FindLive(playable)) return;
    if (ResourceSound* creator = playable->GetCreator())
        creator->DestroyPlayable(playable);
    else
        delete playable;
}

bool AudioPlayableManager::IsSounding(const AudioPlayable* playable) const {
    return m_Playing.count(const_cast<AudioPlayable*>(playable)) != 0;
}

bool AudioPlayableManager::IsQueued(const AudioPlayable* playable) const {
    return std::any_of(m_Queue.begin(), m_Queue.end(),
                       [playable](const QueueEntry& e) { return e.playable == playable; });
}

bool AudioPlayableManager::IsDelayed(const AudioPlayable* playable) const {
    return std::any_of(m_Delayed.begin(), m_Delayed.end(),
                       [playable](const DelayedEntry& e) { return e.playable == playable; });
}
