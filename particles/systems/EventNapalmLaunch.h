// EventNapalmLaunch: one launch of a placed napalm system, due at its "EventTime": placed in the
// level beside the system it names ("Napalm"), with the launch's place ("PosX", "PosY", "PosZ"),
// direction ("DirX", "DirY", "DirZ") and size ("Size"). When it runs it launches a blob unless
// the system is gone; a name of another class's object leaves it with no system.
#pragma once

#include "game/objects/Event.h"
#include "platform/math/MathTypes.h"

class ParticleSystemNapalm;

class EventNapalmLaunch : public Event {
    PQ_DECLARE_CLASS(EventNapalmLaunch)
public:
    EventNapalmLaunch() = default;

    void DeclareVariables() override;
    // Reading "EventTime" schedules the event.
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute() override;

    // The system while it lives; none otherwise.
    ParticleSystemNapalm* GetNapalm() const;
    void SetNapalm(ParticleSystemNapalm* napalm);

    Vec3 m_Pos{0, 0, 0};
    Vec3 m_Dir{0, 1, 0};
    float m_Size = 1.0f;

private:
    const void* m_pNapalm = nullptr;  // checked live at each use
};
