/*
 * Holds one object under two pointers, as world object and as watchable, which are set and cleared
 * together so that Get does not return a destroyed object.
 */
#include "audio/AudioSourceObject.h"

#include "world/WorldObject.h"

bool AudioSourceObject::Set(WorldObject* object) {
    if (!object || object == m_Object) return false;
    auto* watchable = dynamic_cast<Watchable*>(object);
    // Tested before anything changes, so a refused object leaves the current one followed.
    if (!watchable) return false;
    if (m_Watched) Unwatch(m_Watched);
    Watch(watchable);
    m_Object = object;
    m_Watched = watchable;
    return true;
}

void AudioSourceObject::OnWatchableDestroyed(Watchable* watchable) {
    Unwatch(watchable);
    if (watchable != m_Watched) return;
    m_Watched = nullptr;
    m_Object = nullptr;
}

void AudioSourceObject::Forget() {
    if (m_Watched) Unwatch(m_Watched);
    m_Watched = nullptr;
    m_Object = nullptr;
}
