// AudioPlayable: one instance of a sound that the playable manager starts, updates and stops.
// A sound resource makes it (ResourceSound::CreatePlayable) with the resource's settings; its
// holder plays it any number of times and gives it back to that resource (DestroyPlayable).
//
// AudioPlayable3DExtended: the 3-D settings of a playable that can be placed in the world. Each
// setting is kept, and passed on to the playable that carries the sound, when there is one.
#pragma once

#include <cstdint>
#include <list>

#include "audio/ResourceSound.h"
#include "audio/SoundGroup.h"
#include "core/Watcher.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class AudioPlayable3DExtended;
class WorldObject;

// Watchable: whoever keeps a playable that a group, its resource or the voice pool may delete
// (a music track, a speech line, an ambient emitter) watches it and is told when it goes.
class AudioPlayable : public SoundGroupElement, public Watchable {
public:
    // Volume 0.8, priority 0, no resource, in no group; listed among the live playables.
    AudioPlayable();
    // Leaves the playable manager, its maker's list and every group.
    ~AudioPlayable() override;

    // The playable at that address while it lives; none once it was deleted. Holders of a
    // playable that another object may delete (a group, its resource) check it here.
    static AudioPlayable* FindLive(const AudioPlayable* playable);

    // ---- Format -------------------------------------------------------------------------------
    virtual int32_t GetChannels() = 0;
    virtual int32_t GetFrequency() = 0;
    virtual void SetFrequency(int32_t hertz) = 0;
    virtual int32_t GetBytesPerSample() = 0;
    // Samples of every channel together; -1 when the kind has no length to give.
    virtual int32_t GetLengthSamples() = 0;
    virtual int32_t GetPositionSamples() = 0;
    virtual int32_t GetLengthBytes() = 0;
    // Bit 0 set while sounding.
    virtual uint32_t GetStatus() = 0;
    virtual bool IsPlaying() { return (GetStatus() & 1u) != 0; }
    // Whole seconds: the length by the channels and then the rate, fractions dropped; -1 when
    // there is no length, no channel or no rate.
    virtual float GetDurationSeconds();

    // ---- Settings -----------------------------------------------------------------------------
    // Clamped to 0..1.
    virtual void SetVolume(float volume);
    virtual float GetVolume() { return m_Volume; }
    virtual void SetSemitoneShift(float shift) { m_SemitoneShift = shift; }
    virtual float GetSemitoneShift() { return m_SemitoneShift; }
    virtual void SetRandomPitch(bool random) { m_RandomPitch = random; }
    virtual bool GetRandomPitch() { return m_RandomPitch; }
    virtual bool IsPrioritySound() = 0;
    // 1 mono, 2 stereo, 4 positional.
    virtual int32_t GetKind() = 0;
    // Hundredths of a decibel, 0 = full, -10000 = silent.
    virtual int32_t SetBufferVolume(int32_t volume) = 0;
    virtual int32_t GetBufferVolume() = 0;

    // ---- Playing ------------------------------------------------------------------------------
    // Picks anew what plays next (the randomised kind); nothing here.
    virtual void Reselect() {}
    // The world object the sound follows; none here.
    virtual void SetSourceObject(WorldObject* object) { (void)object; }
    virtual WorldObject* GetSourceObject() { return nullptr; }
    virtual void ForgetSourceObject() {}
    virtual void Pause() {}
    virtual void Resume() {}
    // flags: bits 8 to 15 of the playable manager's play flags (0x100 loop, 0x200 priority,
    // 0x800 handed back when done). True when the play was taken.
    virtual bool Play(uint32_t flags) = 0;
    virtual bool Stop() { return true; }
    // Once per frame while the playable manager counts it as sounding.
    virtual void UpdateSource() {}

    // ---- Fields the resource and the manager set -----------------------------------------------
    int32_t GetPriority() const { return m_Priority; }
    void SetPriority(int32_t priority) { m_Priority = priority; }
    // The sound whose settings ("Priority", "Positional_3D") the manager reads; for most kinds
    // the sound that made the playable.
    ResourceSound* GetResource() const { return m_Resource.Get(); }
    void SetResource(ResourceSound* resource) { m_Resource.Set(resource); }
    // The resource that made this playable and gives it back; none for one made elsewhere.
    ResourceSound* GetCreator() const { return m_Creator; }
    bool IsHeldMuted() const { return m_HeldMuted; }
    void SetHeldMuted(bool muted) { m_HeldMuted = muted; }
    bool IsFrontEndSound() const { return m_FrontEndSound; }
    void SetFrontEndSound(bool frontEnd) { m_FrontEndSound = frontEnd; }
    // The 3-D interface through which the audio layer positions the sound. The flag may be set
    // while the interface is none (an inner playable that cannot be positioned).
    bool Has3DInterface() const { return m_Has3DInterface; }
    virtual AudioPlayable3DExtended* GetInterface3D() const { return m_Interface3D; }
    void SetInterface3D(AudioPlayable3DExtended* interface3D) {
        m_Interface3D = interface3D;
        m_Has3DInterface = true;
    }
    // Set by a play with 0x800: the manager hands the playable back once it is done.
    bool GetReturnToResource() const { return m_ReturnToResource; }
    void SetReturnToResource(bool returnIt) { m_ReturnToResource = returnIt; }

private:
    friend class ResourceSound;  // records itself as the maker
    friend class AudioManager;   // keeps the playable's place among the live ones

    float m_Volume = 0.8f;
    int32_t m_Priority = 0;
    ResourcePtr<ResourceSound> m_Resource;
    float m_SemitoneShift = 0.0f;
    bool m_RandomPitch = false;
    bool m_HeldMuted = false;
    bool m_FrontEndSound = false;
    bool m_Has3DInterface = false;
    AudioPlayable3DExtended* m_Interface3D = nullptr;
    bool m_ReturnToResource = false;
    ResourceSound* m_Creator = nullptr;  // outlives the playable: it deletes its survivors
    std::list<AudioPlayable*>::iterator m_Registration{};
    bool m_Registered = false;
};

class AudioPlayable3DExtended {
public:
    AudioPlayable3DExtended() = default;
    virtual ~AudioPlayable3DExtended() = default;
    AudioPlayable3DExtended(const AudioPlayable3DExtended&) = delete;
    AudioPlayable3DExtended& operator=(const AudioPlayable3DExtended&) = delete;

    virtual void SetPosition(const Vec3& position);
    virtual const Vec3& GetPosition() const { return m_Position; }
    virtual void SetVelocity(const Vec3& velocity);
    virtual const Vec3& GetVelocity() const { return m_Velocity; }
    virtual void SetMaxDistance(float distance);
    virtual float GetMaxDistance() const { return m_MaxDistance; }
    virtual void SetMinDistance(float distance);
    virtual float GetMinDistance() const { return m_MinDistance; }
    // Also makes the sound directional.
    virtual void SetConeOrientation(const Vec3& orientation);
    virtual const Vec3& GetConeOrientation() const { return m_ConeOrientation; }
    // 0 normal 3-D processing, 1 relative to the listener, 2 none.
    virtual void SetMode(int32_t mode) { m_Mode = mode; }
    virtual int32_t GetMode() const { return m_Mode; }
    virtual bool IsDirectional() const { return m_Directional; }
    virtual void SetDirectional(bool directional) { m_Directional = directional; }

    static constexpr float kDefaultMinDistance = 1.0f;
    static constexpr float kDefaultMaxDistance = 1000000000.0f;

protected:
    // The interface the settings go on to as well (the carried playable's); none here.
    virtual AudioPlayable3DExtended* GetPassOn() const { return nullptr; }
    // The interface a cone orientation goes on to.
    virtual AudioPlayable3DExtended* GetConePassOn() const { return GetPassOn(); }

private:
    Vec3 m_Position{0, 0, 0};
    Vec3 m_Velocity{0, 0, 0};
    Vec3 m_ConeOrientation{0, 0, 0};
    float m_MinDistance = kDefaultMinDistance;
    float m_MaxDistance = kDefaultMaxDistance;
    int32_t m_Mode = 0;
    bool m_Directional = false;
};
