// ParticleSystemExplosion: the explosion of grenades, rockets, mines, creatures and destructible
// models: a flip-book fireball at a point, a short flash light and, for one placed in a level,
// a blast around it. Code makes one with the default constructor and calls Trigger with a
// position and a size; it deletes itself once its animation is over.
//
// It takes the trigger: the start point jittered by up to 0.05 on each axis, the size, and the
// span of the animation, which without a particle resource that gives the frames (and their
// life) is over at once, so that the explosion shows nothing and ends on its next frame. It
// shows no frames or flash light and deals no placed explosion's blast itself.
#pragma once

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"

class ParticleSystemExplosion : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemExplosion)
public:
    // Active (processed in group 2), size 1, at the origin; storage class 2.
    ParticleSystemExplosion();

    // Starts the explosion near the point (three draws of the shared generator: the first
    // jitters z, the second y, the third x) with the size.
    void Trigger(const Vec3& position, float size);
    // Ends the explosion once the game time reaches its end.
    void Process() override;

    const Vec3& GetEffectPosition() const { return m_Position; }
    float GetSize() const { return m_Size; }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }

private:
    Vec3 m_Position{0, 0, 0};
    float m_Size = 1.0f;
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;
    bool m_Ending = false;
};
