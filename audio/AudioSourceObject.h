// AudioSourceObject: the world object a positioned sound follows. It is watched, so that the
// sound forgets it when it goes; an object that cannot be watched is not taken.
#pragma once

#include "core/Watcher.h"

class WorldObject;

class AudioSourceObject : public Watcher {
public:
    // Ignores none and the current object; the object taken replaces the one watched before.
    // True when it was taken.
    bool Set(WorldObject* object);
    WorldObject* Get() const { return m_Object; }
    // Forgets the object and stops watching it.
    void Forget();
    void OnWatchableDestroyed(Watchable* watchable) override;

private:
    WorldObject* m_Object = nullptr;
    Watchable* m_Watched = nullptr;  // the same object, as it is watched
};
