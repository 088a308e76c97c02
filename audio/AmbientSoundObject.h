// AmbientSoundObject: a sound emitter placed in a level. It names a sound, stands at a position
// and plays the sound either as a continuous loop ("Loop Delay Length" 0, looked at every half
// second and started again if it stopped) or again and again, each new play at the first check
// more than the delay after the one before once the last play has ended. "Atmospheric" plays it
// without 3-D processing, heard at full strength wherever the listener is within its reach.
// Without "Start Immediately" it stays silent until StartSound (the level scripts' start action).
#pragma once

#include <cstdint>

#include "audio/ResourceSound.h"
#include "audio/WatchedPlayable.h"
#include "core/Watcher.h"
#include "game/objects/GameTime.h"
#include "game/objects/Processable.h"
#include "resources/ResourcePtr.h"
#include "world/WorldObjectMatrix.h"

class AmbientSoundObject final : public WorldObjectMatrix, public Processable, public Watchable {
    PQ_DECLARE_CLASS(AmbientSoundObject)
public:
    // Seconds between the checks of a looping sound.
    static constexpr double kLoopCheckInterval = 0.5;
    // How firmly its sound holds a voice.
    static constexpr int32_t kPlayPriority = 3;

    AmbientSoundObject();
    // Gives a playable still held back to its resource, once.
    ~AmbientSoundObject() override;

    // "Play Sound", "Start Immediately", "Position" ("x", "y", "z"), "Loop Delay Length",
    // "Atmospheric", after the properties of a world object.
    void DeclareVariables() override;
    // A delay that is negative or not a number reads as 0 (a loop).
    void ReadVariables() override;
    void WriteVariables() override;
    // The local box (a point) placed by the matrix.
    void UpdateBounds() override;

    // Makes the playable when there is none and plays it: looping without a delay, once with
    // one; nothing without a sound.
    virtual void StartSound();
    // Gives the playable back to its resource (its voice goes with it; the playable manager's
    // Stop is not needed) and stays silent until the next StartSound.
    virtual void StopSound();
    // The first frame starts the sound when asked to; later frames restart it when a check is
    // due and it has stopped.
    void Process() override;
    // A frame on which no check is due (most of them) is answered here, without the two calls
    // into the object of the general pass.
    void ProcessFrame() override;

    const Matrix44& GetMatrix() const override { return m_OwnMatrix; }
    Matrix44& GetMatrix() override { return m_OwnMatrix; }

    ResourceSound* GetSound() const { return m_Sound.Get(); }
    void SetSound(ResourceSound* sound) { m_Sound.Set(sound); }
    AudioPlayable* GetPlayable() const { return m_Playable.Get(); }
    bool GetStartImmediately() const { return m_StartImmediately; }
    void SetStartImmediately(bool start) { m_StartImmediately = start; }
    double GetLoopDelayLength() const { return m_LoopDelayLength; }
    // Negative or not a number: 0.
    void SetLoopDelayLength(double seconds);
    bool IsAtmospheric() const { return m_Atmospheric; }
    void SetAtmospheric(bool atmospheric) { m_Atmospheric = atmospheric; }
    bool IsSoundActive() const { return m_Active; }
    uint32_t GetPlayFlags() const { return m_PlayFlags; }
    double GetCheckInterval() const { return m_CheckInterval; }
    double GetLastCheck() const { return m_LastCheck; }

    // The game time the checks go by: the session's, 0 without one. Inline: every emitter asks
    // it every frame, and a call through the library's exported table cost as much as the ask.
    static double Now() { return GameTime::GetSessionGameTime(); }

private:
    // What every frame reads comes first, on the line after the per-frame interface's.
    bool m_FirstFrame = true;
    double m_LastCheck = 0.0;
    double m_CheckInterval = kLoopCheckInterval;
    bool m_StartImmediately = false;
    bool m_Active = false;
    ResourcePtr<ResourceSound> m_Sound;
    WatchedPlayable m_Playable;  // forgotten when its group deletes it at a level's end
    Matrix44 m_OwnMatrix;
    AABoundingBox m_LocalBox;
    double m_LoopDelayLength = 0.0;
    uint32_t m_PlayFlags = 0;
    bool m_Atmospheric = false;
};
