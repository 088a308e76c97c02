// AudioListenerDirectSound3D: the listener on the sound device's primary buffer. The session
// makes one when a level starts, installs it in the audio manager and moves it with the camera.
// Every change goes to the device as a deferred setting, heard when the listener is committed,
// which the audio manager does once per frame after applying the audio tweaks' factors, so that
// a frame's sounds are all heard from one place.
//
// Without a device (or when the primary buffer has no listener) the setters only keep their
// values and Commit does nothing. With a device the listener also sets up the audio tweakers
// (the key table and the two panels) and clears them when it goes.
#pragma once

#include "audio/AudioListener.h"
#include "platform/os/RefCounted.h"

namespace snd {
class Listener;
}

class AudioListenerDirectSound3D : public AudioListener {
public:
    AudioListenerDirectSound3D();
    // Clears the tweakers and, when the audio manager still holds this listener, its field.
    ~AudioListenerDirectSound3D() override;

    void SetPosition(const Vec3& position) override;
    void SetVelocity(const Vec3& velocity) override;
    void SetOrientation(const Vec3& front, const Vec3& top) override;
    void SetDistanceFactor(float factor) override;
    void SetDopplerFactor(float factor) override;
    void SetRolloffFactor(float factor) override;
    const Vec3& GetPosition() const override { return m_Position; }
    const Vec3& GetVelocity() const override { return m_Velocity; }
    void GetOrientation(Vec3& front, Vec3& top) const override {
        front = m_Front;
        top = m_Top;
    }
    float GetDistanceFactor() const override { return m_DistanceFactor; }
    float GetDopplerFactor() const override { return m_DopplerFactor; }
    float GetRolloffFactor() const override { return m_RolloffFactor; }
    // Lets the pooled voices bring their 3-D values up to date, then the device hears them.
    void Commit() override;

    // The device's listener; none without a device.
    snd::Listener* GetDeviceListener() const { return m_Listener3D.Get(); }

    // The tweakers' keys, as keyboard scan codes: U, J, K, H, M, N, B, I, Y.
    static const int kTweakerKeys[9];

private:
    // After a setter stored its values: true when there is a device listener to tell.
    bool Deferred();

    plat::Ref<snd::Listener> m_Listener3D;
    Vec3 m_Position{};
    Vec3 m_Velocity{};
    Vec3 m_Front{};
    Vec3 m_Top{};
    float m_DistanceFactor = 0.0f;
    float m_RolloffFactor = 0.0f;
    float m_DopplerFactor = 0.0f;
};
