// ParticleSystemFlare: the burning of a flare. It follows a matrix that its creator lends it (the
// flare projectile's own), keeps its own clock, and is finished once that clock has passed its
// resource's duration and it holds no particle any more; the projectile then deletes itself.
//
// It follows the matrix and keeps the clock; it makes no flame or smoke particles and no
// flickering light.
#pragma once

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/resources/ResourceParticleFlare.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemFlare : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemFlare)
public:
    static constexpr const char* kResourceName = "Flare_Resource";
    // The duration of a flare whose resource is missing: the resource's default.
    static constexpr float kDefaultDuration = 5.0f;

    // Active, at time 0, at the origin, bound to "Flare_Resource"; storage class 2.
    ParticleSystemFlare();

    // "FlareParticleResource", "Position" ("PosX", "PosY", "PosZ"), "Time".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The creator's world matrix, kept (not owned) and followed; none stops following.
    void SetMatrix(const Matrix44* matrix) { m_Followed = matrix; }
    const Matrix44* GetFollowedMatrix() const { return m_Followed; }

    // The clock moves on by the frame's step; the position is the followed matrix's.
    void Process() override;
    // The clock past the resource's duration, and no particle held.
    bool IsFinished() const;

    Vec3 GetPosition() const override { return m_Position; }
    void SetPosition(const Vec3& position) override { m_Position = position; }
    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    ResourceParticleFlare* GetResource() const { return m_Resource.Get(); }

private:
    ResourcePtr<ResourceParticleFlare> m_Resource;
    const Matrix44* m_Followed = nullptr;
    Vec3 m_Position{0, 0, 0};
    float m_Time = 0.0f;
};
