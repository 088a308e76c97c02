// EventColliderBlast: a blast that waits in the event queue until its game time, then runs
// once. It keeps a full copy of its damage record, so it survives a quick save by name.
#pragma once

#include "game/objects/Event.h"
#include "platform/math/MathTypes.h"
#include "world/DamageInfo.h"

class WorldObject;

class EventColliderBlast : public Event {
    PQ_DECLARE_CLASS(EventColliderBlast)
public:
    // Built by name: a blank damage record, not queued.
    EventColliderBlast() = default;
    // Copies the record and schedules itself at the time.
    EventColliderBlast(const DamageInfo& damage, const Vec3& position, float innerRadius,
                       float outerRadius, bool shake, WorldObject* ignored, double fireTime);

    // A blast with occlusion, centred at the event's position, sparing the ignored object
    // while it lives.
    void Execute() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    DamageInfo m_DamageInfo;
    Vec3 m_Pos;
    float m_Rad1 = 0.0f;
    float m_Rad2 = 0.0f;
    bool m_bShake = false;
    WorldObject* m_pIgnore = nullptr;  // not owned
};
