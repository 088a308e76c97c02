// AudioTweaks: the tuning numbers of the audio, a game object written and read in the text
// object format: the 3-D listener's factors, a few volume factors and the chances of two impact
// sounds. The most recently made one is in force; Instance makes one with the defaults when
// none is.
//
// Properties, all floats, in three groups:
//   "Positional3DSettings": "Rolloff" 1, "DistanceFactor" 1, "DopplerFactor" 1 (the listener's
//       factors, applied every frame), "CullDistance" 10000;
//   "VolumeSettings": "VolumeScaling_NonPositional" 1, "MusicVolume" 1,
//       "PrioritySoundScalingFactor" 0.5;
//   "Tweaks": "BulletRicochetSoundProbability" 0.75 (the warrior bugs' ricochet chance),
//       "SandBulletImpactSoundProbability" 1.
// Files written before the groups existed hold the first seven at the top level; they are read
// into their groups and written back there.
//
// The values are kept as read: the listener stores what it is given and the device refuses a
// factor out of its range, keeping its last one.
#pragma once

#include <string>
#include <vector>

#include <cstddef>

#include "game/objects/GameObject.h"

class AudioTweaks : public GameObject {
    PQ_DECLARE_CLASS(AudioTweaks)
public:
    // Defaults; becomes the one in force.
    AudioTweaks();
    // When in force, leaves none in force.
    ~AudioTweaks() override;

    // The one in force, made with the defaults when there is none.
    static AudioTweaks& Instance();
    // The one in force, or none; never makes one.
    static AudioTweaks* FindInstance();

    void DeclareVariables() override;
    void ReadVariables() override;
    // The game object's, then the property set from the fields.
    void WriteVariables() override;

    float GetDistanceFactor() const { return m_DistanceFactor; }
    float GetRolloff() const { return m_Rolloff; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    float GetVolumeScalingNonPositional() const { return m_VolumeScalingNonPositional; }
    float GetMusicVolume() const { return m_MusicVolume; }
    float GetCullDistance() const { return m_CullDistance; }
    float GetPrioritySoundScalingFactor() const { return m_PrioritySoundScalingFactor; }
    float GetBulletRicochetSoundProbability() const { return m_BulletRicochetSoundProbability; }
    float GetSandBulletImpactSoundProbability() const { return m_SandBulletImpactSoundProbability; }

    void SetDistanceFactor(float factor) { m_DistanceFactor = factor; }
    void SetRolloff(float rolloff) { m_Rolloff = rolloff; }
    void SetDopplerFactor(float factor) { m_DopplerFactor = factor; }

private:
    // The fields in the order of the property table (AudioTweaks.cpp).
    float* Field(size_t index);

    float m_DistanceFactor = 1.0f;
    float m_Rolloff = 1.0f;
    float m_DopplerFactor = 1.0f;
    float m_VolumeScalingNonPositional = 1.0f;
    float m_MusicVolume = 1.0f;
    float m_CullDistance = 10000.0f;
    float m_PrioritySoundScalingFactor = 0.5f;
    float m_BulletRicochetSoundProbability = 0.75f;
    float m_SandBulletImpactSoundProbability = 1.0f;
    // The members the object declares itself; a file's other top-level names are dropped.
    std::vector<std::string> m_DeclaredNames;
};
