// ParticleSystemFlare: the burning of a flare. It follows a matrix that its creator lends it (the
// flare projectile's own: its position, and its second row as the up axis) and keeps its own
// clock, on which its resource's four burn times ramp the strength up, hold it, ramp it down and
// put it out. While it burns it emits flame billboards that stand on the flare and climb its up
// axis (each living and growing by the strength it was born with), smoke puffs that drift away
// and fade in and out, and it moves and flickers its point light (made only with dynamic
// lights on). It is finished once its clock has passed the last burn time and no particle is
// left; the projectile then deletes itself. Its randomness comes from the particles' generator.
#pragma once

#include <list>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/resources/ResourceParticleFlare.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class PQVariableAbstractRef;
class WorldObjectLight;

class ParticleSystemFlare : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemFlare)
public:
    static constexpr const char* kResourceName = "Flare_Resource";
    // The duration of a flare whose resource is missing: the resource's default.
    static constexpr float kDefaultDuration = 5.0f;

    // Active, at time 0, at the origin, bound to "Flare_Resource"; storage class 2.
    ParticleSystemFlare();
    // Deletes its light in normal play.
    ~ParticleSystemFlare() override;

    // "FlareParticleResource", "Position" ("PosX", "PosY", "PosZ"), "Time", "Active", "Light".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void UpdateBounds() override {}

    // Takes the resource's types, rectangles and emission times afresh and makes the light when
    // there is none and dynamic lights are on.
    void Reinitialise();

    // The creator's world matrix, kept (not owned) and followed; none: nothing is emitted.
    void SetMatrix(const Matrix44* matrix) { m_Followed = matrix; }
    const Matrix44* GetFollowedMatrix() const { return m_Followed; }

    void Process() override;
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;
    // The clock past the last burn time, and no particle held.
    bool IsFinished() const;
    // The strength at a time of the flare's clock: 0 when not burning.
    static float Strength(const ResourceParticleFlare& resource, float time);

    Vec3 GetPosition() const override { return m_Position; }
    void SetPosition(const Vec3& position) override { m_Position = position; }
    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    ResourceParticleFlare* GetResource() const { return m_Resource.Get(); }
    WorldObjectLight* GetLight() const;
    const std::list<ParticleMoving>& GetFlames() const { return m_Flames; }
    const std::list<ParticleMoving>& GetSmoke() const { return m_Smoke; }

private:
    ResourcePtr<ResourceParticleFlare> m_Resource;
    Abstract* m_Light = nullptr;  // found live before each use
    const Matrix44* m_Followed = nullptr;
    Vec3 m_Position{0, 0, 0};
    float m_Time = 0.0f;
    float m_NextFlareTime = 0.0f;
    float m_NextSmokeTime = 0.0f;
    ParticleMoving m_FlameTemplate;
    ParticleMoving m_SmokeTemplate;
    std::list<ParticleMoving> m_Flames;
    std::list<ParticleMoving> m_Smoke;
};
