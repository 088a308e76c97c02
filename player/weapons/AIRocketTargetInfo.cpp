/*
 * Moves the watch from the old entity to the new one, so that at most one is watched and its
 * deletion clears the aim.
 */
#include "player/weapons/AIRocketTargetInfo.h"

#include "ai/AIEntity.h"

void AIRocketTargetInfo::SetTarget(AIEntity* target) {
    if (target == m_Target) return;
    if (m_Target) Unwatch(m_Target);
    m_Target = target;
    if (m_Target) Watch(m_Target);
}

void AIRocketTargetInfo::Clear() {
    SetTarget(nullptr);
    m_PointIndex = -1;
}

AIRocketTargetInfo& AIRocketTargetInfo::operator=(const AIRocketTargetInfo& other) {
    if (this == &other) return *this;
    SetTarget(other.m_Target);
    m_PointIndex = other.m_PointIndex;
    return *this;
}

void AIRocketTargetInfo::OnWatchableDestroyed(Watchable* watchable) {
    // A notice for anything but the current target changes nothing.
    if (m_Target && static_cast<Watchable*>(m_Target) == watchable) {
        Unwatch(watchable);
        m_Target = nullptr;
    }
}
