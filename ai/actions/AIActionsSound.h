// Script actions on what the player hears: the level's music, a sound played once (placed at an
// object, or at one component of its model, and carried along while it plays), and the ambient
// emitters.
//
// AIA_MusicStart ("Target" a sound, "Looping"): the music that plays stops and the track starts
// at full level; without a track the music only stops.
// AIA_MusicStop: the music stops.
// AIA_MusicVolume ("TargetVolume"): the music's level at once; a fade under way ends.
// AIA_MusicFadeTo ("TargetVolume", "FadeTime"): the level moves there over that many seconds of
// real time (fades go on while the game is paused); a time of 0 or less starts nothing.
// AIA_MusicCrossfade ("Target", "Looping", "TargetVolume", "FadeTime"): the playing track falls
// silent while the new one rises to the volume; with nothing playing the track starts at full
// level and moves to the volume; a time of 0 or less switches at once.
// AIA_PlaySound ("Target" a sound, "Source" a placed object, "SoundBone" a model component): plays
// the sound once; a positional one is first placed at the source (its component when SoundBone is
// not 0) and then follows it while it plays. Each reading of the properties gives the action a
// fresh playable of its sound.
// AIA_AmbientSoundObject_Start, _Stop ("Ambient Effects"): start or stop each emitter listed.
//
// A "Target" that names no sound, a "Source" that is no placed object and list entries that are
// no emitters make the run do nothing (for the lists: that entry). None uses the triggerer.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/AIActionTarget.h"
#include "audio/ResourceSound.h"
#include "audio/WatchedPlayable.h"
#include "resources/ResourcePtr.h"

class AudioPlayable3DExtended;
class PQVariableSet;

// The sound a "Target" names, held with one count. A reference bound to an object of another
// kind is remembered as refused.
class AIActionSound {
public:
    void Declare(PQVariableSet& set) const;
    void Read(const PQVariableSet& set);
    void Write(PQVariableSet& set) const;

    // The sound while it lives; none without one.
    ResourceSound* Get() const { return m_Sound.Get(); }
    void Set(ResourceSound* sound) {
        m_Sound.Set(sound);
        m_Refused = false;
    }
    bool IsRefused() const { return m_Refused; }

private:
    ResourcePtr<ResourceSound> m_Sound;
    bool m_Refused = false;
};

class AIA_MusicStart : public AIAction {
    PQ_DECLARE_CLASS(AIA_MusicStart)
public:
    AIA_MusicStart();  // storage class 0
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    AIActionSound& Track() { return m_Track; }
    void SetLooping(bool looping) { m_Looping = looping; }

private:
    AIActionSound m_Track;
    bool m_Looping = false;
};

class AIA_MusicStop : public AIAction {
    PQ_DECLARE_CLASS(AIA_MusicStop)
public:
    void Execute(Abstract* triggerer) override;
};

class AIA_MusicVolume : public AIAction {
    PQ_DECLARE_CLASS(AIA_MusicVolume)
public:
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetTargetVolume(float volume) { m_TargetVolume = volume; }

private:
    float m_TargetVolume = 1.0f;
};

class AIA_MusicFadeTo : public AIAction {
    PQ_DECLARE_CLASS(AIA_MusicFadeTo)
public:
    void DeclareVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetFade(float volume, float seconds) {
        m_TargetVolume = volume;
        m_FadeTime = seconds;
    }

private:
    float m_TargetVolume = 1.0f;
    float m_FadeTime = 1.0f;
};

class AIA_MusicCrossfade : public AIAction {
    PQ_DECLARE_CLASS(AIA_MusicCrossfade)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    AIActionSound& Track() { return m_Track; }
    void SetFade(float volume, float seconds, bool looping) {
        m_TargetVolume = volume;
        m_FadeTime = seconds;
        m_Looping = looping;
    }

private:
    AIActionSound m_Track;
    bool m_Looping = false;
    float m_TargetVolume = 1.0f;
    float m_FadeTime = 1.0f;
};

class AIA_PlaySound : public AIAction {
    PQ_DECLARE_CLASS(AIA_PlaySound)
public:
    // The flags and priority of the one play.
    static constexpr uint32_t kPlayFlags = 9;
    static constexpr int32_t kPlayPriority = 0;

    AIA_PlaySound();
    // Detaches and gives back the playable.
    ~AIA_PlaySound() override;

    void DeclareVariables() override;
    // The sound and the source, then a fresh playable of the sound (the one held before is
    // detached and given back first).
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    AudioPlayable* GetPlayable() const { return m_Playable.Get(); }
    // The playable's 3-D side; none when the sound is not positional.
    AudioPlayable3DExtended* GetPlayable3D() const;
    int32_t GetSoundBone() const { return m_SoundBone; }

private:
    void ReleasePlayable();

    AIActionSound m_Sound;
    AIActionTarget m_Source{"Source"};
    int32_t m_SoundBone = 0;
    WatchedPlayable m_Playable;  // made by the sound; forgotten when a level's end deletes it
};

// The two emitter actions differ only in what they ask of each emitter.
class AIActionAmbientSounds : public AIAction {
public:
    void DeclareVariables() override;
    // The objects the entries are bound to now, in order; entries bound to nothing are skipped.
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    const std::vector<Abstract*>& GetEmitters() const { return m_Emitters; }

protected:
    explicit AIActionAmbientSounds(bool start) : m_Start(start) {}

private:
    bool m_Start;
    std::vector<Abstract*> m_Emitters;  // checked live and of their class before use
};

class AIA_AmbientSoundObject_Start : public AIActionAmbientSounds {
    PQ_DECLARE_CLASS(AIA_AmbientSoundObject_Start)
public:
    AIA_AmbientSoundObject_Start() : AIActionAmbientSounds(true) {}
};

class AIA_AmbientSoundObject_Stop : public AIActionAmbientSounds {
    PQ_DECLARE_CLASS(AIA_AmbientSoundObject_Stop)
public:
    AIA_AmbientSoundObject_Stop() : AIActionAmbientSounds(false) {}
};
