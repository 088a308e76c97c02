// WatchedEntity: an AI entity that an objective action names and keeps watching, so that the
// name turns empty the moment the entity is deleted.
#pragma once

#include "ai/AIEntity.h"
#include "core/Watcher.h"

class WatchedEntity : public Watcher {
public:
    WatchedEntity() = default;
    ~WatchedEntity() override { Set(nullptr); }

    // The entity while it lives; none once it went or was never set.
    AIEntity* Get() const { return m_Entity; }
    // Watches the entity instead of the one kept before; none forgets.
    void Set(AIEntity* entity) {
        if (entity == m_Entity) return;
        Unwatch(m_Entity);
        m_Entity = entity;
        Watch(m_Entity);
    }
    void OnWatchableDestroyed(Watchable* watchable) override {
        Unwatch(watchable);
        if (watchable == static_cast<Watchable*>(m_Entity)) m_Entity = nullptr;
    }

private:
    AIEntity* m_Entity = nullptr;
};
