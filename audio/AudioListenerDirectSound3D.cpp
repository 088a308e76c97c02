/*
 * Turns listener changes into deferred device settings that take effect together at the commit.
 * Construction fetches the device listener through the audio manager, and whether that reference
 * is set decides if later calls reach the device. Each setter stores its value first, then asks
 * Deferred and calls the device only on true, so the getters answer from the stored values either
 * way.
 */
#include "audio/AudioListenerDirectSound3D.h"

#include <array>
#include <memory>

#include "audio/APPooledStreamingManager.h"
#include "audio/AudioManager.h"
#include "audio/TweakerManager.h"
#include "audio/Tweakers.h"
#include "platform/audio/Audio.h"

const int AudioListenerDirectSound3D::kTweakerKeys[9] = {0x16, 0x24, 0x25, 0x23, 0x32,
                                                         0x31, 0x30, 0x17, 0x15};

AudioListenerDirectSound3D::AudioListenerDirectSound3D() {
    AudioManager& audio = AudioManager::Instance();
    if (!audio.GetDevice()) return;
    if (snd::Buffer* primary = audio.GetPrimaryBuffer()) {
        // A failed query resets the reference, because the null tests in Deferred and Commit are
        // what keep calls off a missing listener.
        if (snd::Failed(primary->GetListener(m_Listener3D))) m_Listener3D = nullptr;
    }
    TweakerManager& tweakers = TweakerManager::Instance();
    TweakerManager::KeyTable keys;
    // Bounded by the key table's size, which must therefore not exceed the nine entries of
    // kTweakerKeys.
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = kTweakerKeys[i];
    tweakers.SetKeyTable(keys);
    tweakers.Register(std::make_unique<MiscSoundTweaker>());
    tweakers.Register(std::make_unique<BugRumbleTweaker>());
}

AudioListenerDirectSound3D::~AudioListenerDirectSound3D() {
    if (TweakerManager* tweakers = TweakerManager::FindInstance()) tweakers->Clear();
    m_Listener3D = nullptr;
    // The manager's field would otherwise point at a dead listener until the next session.
    if (AudioManager* audio = AudioManager::FindInstance(); audio && audio->GetListener() == this)
        audio->SetListener(nullptr);
}

// Marks the audio manager dirty only when a device listener exists; on false nothing there
// changes.
bool AudioListenerDirectSound3D::Deferred() {
    if (!m_Listener3D) return false;
    if (AudioManager* audio = AudioManager::FindInstance()) audio->SetListenerDirty(true);
    return true;
}

void AudioListenerDirectSound3D::SetPosition(const Vec3& position) {
    m_Position = position;
    if (Deferred()) m_Listener3D->SetPosition(position, snd::kApplyDeferred);
}

void AudioListenerDirectSound3D::SetVelocity(const Vec3& velocity) {
    m_Velocity = velocity;
    if (Deferred()) m_Listener3D->SetVelocity(velocity, snd::kApplyDeferred);
}

void AudioListenerDirectSound3D::SetOrientation(const Vec3& front, const Vec3& top) {
    m_Front = front;
    m_Top = top;
    if (Deferred()) m_Listener3D->SetOrientation(front, top, snd::kApplyDeferred);
}

void AudioListenerDirectSound3D::SetDistanceFactor(float factor) {
    m_DistanceFactor = factor;
    if (Deferred()) m_Listener3D->SetDistanceFactor(factor, snd::kApplyDeferred);
}

void AudioListenerDirectSound3D::SetDopplerFactor(float factor) {
    m_DopplerFactor = factor;
    if (Deferred()) m_Listener3D->SetDopplerFactor(factor, snd::kApplyDeferred);
}

void AudioListenerDirectSound3D::SetRolloffFactor(float factor) {
    m_RolloffFactor = factor;
    if (Deferred()) m_Listener3D->SetRolloffFactor(factor, snd::kApplyDeferred);
}

void AudioListenerDirectSound3D::Commit() {
    if (!m_Listener3D) return;
    // Must come before the commit, so that the voices' updated values go out with this one and not
    // the next.
    APPooledStreamingManager::Instance().BeforeListenerCommit();
    m_Listener3D->CommitDeferredSettings();
}
