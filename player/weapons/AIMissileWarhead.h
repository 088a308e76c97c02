// AIMissileWarhead: a plain ballistic warhead. It falls under gravity with quadratic air drag,
// trailing smoke, and goes off where its path meets an object, or once it has flown 10 s,
// with a blast and heat about the point; then it is deleted at the next run of the event queue.
// Its numbers are the class's own constants, not tuning, and it keeps no quick-save members.
//
// Class data (a count of warheads): the model "AIModel_MissileWarhead" and the trail
// "SmokeTrail_Resource_Warhead".
#pragma once

#include <cstdint>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/WorldObjectModel.h"

class AIEntity;
class ParticleSystemSmokeTrail;

class AIMissileWarhead : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AIMissileWarhead)
public:
    static constexpr const char* kModelName = "AIModel_MissileWarhead";
    static constexpr const char* kTrailName = "SmokeTrail_Resource_Warhead";
    static constexpr float kGravity = 10.0f;
    static constexpr float kDrag = 0.1f;
    static constexpr float kLifetime = 10.0f;
    static constexpr float kBlastStrength = 50.0f;
    static constexpr float kHeatStrength = 5.0f;
    static constexpr float kHotSpotRadius = 1.0f;
    static constexpr float kFallOffRadius = 5.0f;

    // At rest, no owner, no trail; storage class 2 in process group 2, the class model shown.
    AIMissileWarhead();
    // In play the trail stops and goes once its smoke is gone; a level torn down keeps it.
    ~AIMissileWarhead() override;

    // No collision shapes.
    void BuildCollidables() override {}
    // Starts the flight from the point, its trail behind it; the owner's shapes never stop it.
    void Launch(const Vec3& position, const Vec3& velocity, AIEntity* owner);
    void Process() override;
    void PostProcess() override {}

    const Vec3& GetVelocity() const { return m_Velocity; }
    float GetTime() const { return m_Time; }
    AIEntity* GetOwner() const;
    ParticleSystemSmokeTrail* GetTrail() const;
    bool HasExploded() const { return m_Exploded; }

    static int32_t GetClassUsers();

private:
    void Explode(const Vec3& at);

    LivePointer<AIEntity> m_Owner;
    float m_Time = 0.0f;
    Vec3 m_Velocity{0, 0, 0};
    LivePointer<ParticleSystemSmokeTrail> m_Trail;
    bool m_Exploded = false;
};
