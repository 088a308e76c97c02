// ProjectileSound: one playable a projectile or a held grenade keeps for its whole life (a
// throw, a flight, an explosion, a countdown): made from its sound resource, placed through its
// positional view when it has one, played, stopped, and handed back to the resource that made
// it. The playable is watched: a resource that takes it back first leaves none here.
#pragma once

#include <cstdint>

#include "core/Watcher.h"
#include "platform/math/MathTypes.h"

class AudioPlayable;
class AudioPlayable3DExtended;
class ResourceSound;

class ProjectileSound : public Watcher {
public:
    // Play now, beside the others.
    static constexpr uint32_t kPlayFlags = 9;

    ProjectileSound() = default;
    ~ProjectileSound() override { Release(); }

    // A new playable of the sound (none without one), the old one handed back.
    void Make(ResourceSound* sound);
    // Stopped and handed back to its resource.
    void Release();
    AudioPlayable* Get() const { return m_Playable; }
    AudioPlayable3DExtended* Get3D() const;
    // Placed at the point when it is positional.
    void MoveTo(const Vec3& at);
    // Placed (when positional) and played with the flags.
    void PlayAt(const Vec3& at, uint32_t flags = kPlayFlags);
    void Play(uint32_t flags = kPlayFlags);
    bool IsPlaying();
    void Stop();

    void OnWatchableDestroyed(Watchable* watchable) override;

private:
    AudioPlayable* m_Playable = nullptr;
};
