// ParticleSystemWarriorBulletHit: the short burst of a hit on an armoured bug: a piece of shell
// thrown from the hit point with the hit's velocity. One system is made per hit; Start gives it
// its point, velocity and scale, and it deletes itself sqrt(scale) seconds later (1 s at scale 1,
// 2 s at scale 4). It has no properties and saves nothing.
//
// It keeps the hit and its span; it throws no shell particle and lays no blood splat itself
// (the particle resource "WarriorBulletHit_Resource" describes those).
#pragma once

#include <cstddef>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"

class ParticleSystemWarriorBulletHit : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemWarriorBulletHit)
public:
    // Active (processed with the particles), scale 1, box (-1, -1, -1)..(1, 1, 1); storage
    // class 3 (never saved).
    ParticleSystemWarriorBulletHit();
    ~ParticleSystemWarriorBulletHit() override;

    // The hit: the scale kept, the span sqrt(scale) from now (a scale below 0 counts as 0).
    void Start(const Vec3& position, const Vec3& velocity, float scale);
    // Deletes itself once the game time reaches the end.
    void Process() override;

    const Vec3& GetHitPosition() const { return m_Position; }
    const Vec3& GetHitVelocity() const { return m_Velocity; }
    float GetScale() const { return m_Scale; }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    // The systems alive now, program-wide.
    static size_t GetLiveCount() { return s_Live; }

private:
    Vec3 m_Position{0, 0, 0};
    Vec3 m_Velocity{0, 0, 0};
    float m_Scale = 1.0f;
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;
    bool m_Ending = false;
    static inline size_t s_Live = 0;
};
