// AudioListener: the ear of the 3-D sound scene, as the audio manager and the session see it.
// Its position, velocity, orientation and three factors are kept as given and heard from the
// next Commit on.
#pragma once

#include "platform/math/MathTypes.h"

class AudioListener {
public:
    AudioListener() = default;
    virtual ~AudioListener() = default;
    AudioListener(const AudioListener&) = delete;
    AudioListener& operator=(const AudioListener&) = delete;

    virtual void SetPosition(const Vec3& position) = 0;
    virtual void SetVelocity(const Vec3& velocity) = 0;
    // The front and top vectors of the listener's head.
    virtual void SetOrientation(const Vec3& front, const Vec3& top) = 0;
    // Metres per unit of the world.
    virtual void SetDistanceFactor(float factor) = 0;
    virtual void SetDopplerFactor(float factor) = 0;
    virtual void SetRolloffFactor(float factor) = 0;
    virtual const Vec3& GetPosition() const = 0;
    virtual const Vec3& GetVelocity() const = 0;
    virtual void GetOrientation(Vec3& front, Vec3& top) const = 0;
    virtual float GetDistanceFactor() const = 0;
    virtual float GetDopplerFactor() const = 0;
    virtual float GetRolloffFactor() const = 0;
    // Every change since the last commit is heard from now on.
    virtual void Commit() = 0;
};
