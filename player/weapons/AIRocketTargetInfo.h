// AIRocketTargetInfo: what a homing rocket aims at: an entity, watched so that a deleted one
// reads as none, and the index of one of its rocket-target zones (-1: none). The rocket
// launcher fills one per lock while sweeping; each rocket keeps its own copy.
#pragma once

#include <cstdint>

#include "core/Watcher.h"

class AIEntity;

class AIRocketTargetInfo : public Watcher {
public:
    AIRocketTargetInfo() = default;
    AIRocketTargetInfo(const AIRocketTargetInfo& other) : Watcher() { *this = other; }
    ~AIRocketTargetInfo() override { Clear(); }

    // Watches the new target (none allowed) in place of the old one.
    void SetTarget(AIEntity* target);
    void SetPointIndex(int32_t index) { m_PointIndex = index; }
    AIEntity* GetTarget() const { return m_Target; }
    int32_t GetPointIndex() const { return m_PointIndex; }
    // No target, no zone.
    void Clear();

    bool operator==(const AIRocketTargetInfo& other) const {
        return m_Target == other.m_Target && m_PointIndex == other.m_PointIndex;
    }
    AIRocketTargetInfo& operator=(const AIRocketTargetInfo& other);

    // A deleted target reads as none; the zone index stays.
    void OnWatchableDestroyed(Watchable* watchable) override;

private:
    AIEntity* m_Target = nullptr;
    int32_t m_PointIndex = -1;
};
