// EventAnimatedNapalmLaunch: one burst of a napalm line, due at its game time. Made by the bomb
// that spreads the line, it keeps the napalm system alive at least until its own time and, when it
// fires, starts its burst there with its size factor, unless the napalm system is gone by then.
// Kept in quick saves ("m_pNapalm", "m_Pos", "m_SizeFactor" after "EventTime").
#pragma once

#include "game/objects/Event.h"
#include "platform/math/MathTypes.h"

class ParticleSystemAnimatedNapalm;

class EventAnimatedNapalmLaunch : public Event {
    PQ_DECLARE_CLASS(EventAnimatedNapalmLaunch)
public:
    // For loading: not scheduled; ReadVariables fills and schedules it.
    EventAnimatedNapalmLaunch() = default;
    // Scheduled at the time; the napalm system lives at least until then.
    EventAnimatedNapalmLaunch(ParticleSystemAnimatedNapalm* napalm, const Vec3& position, float sizeFactor,
                              double time);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The burst, when the napalm system still lives.
    void Execute() override;

    // The napalm system while it lives; none otherwise.
    ParticleSystemAnimatedNapalm* GetNapalm() const;
    const Vec3& GetPosition() const { return m_Pos; }
    float GetSizeFactor() const { return m_SizeFactor; }

private:
    Abstract* m_pNapalm = nullptr;  // checked live at each use
    Vec3 m_Pos{0, 0, 0};
    float m_SizeFactor = 1.0f;
};
