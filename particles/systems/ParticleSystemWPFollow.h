// ParticleSystemWPFollow: a swarm of drifting billboards inside a box that travels along a chain
// of waypoints. The box moves at a set speed toward its current waypoint and, on reaching it,
// heads for that waypoint's next one, going back to the start of the chain or staying at its end;
// inside the box each particle drifts, bounces off the walls and now and then turns at random,
// carried with the box. Every setting is a property of the placed object; it owns its render type.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/AIWaypoint.h"
#include "core/LivePointer.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/systems/ParticleType.h"

class ParticleSystemWPFollow : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemWPFollow)
public:
    // A count from a level is capped here: each particle is drawn every frame.
    static constexpr int kMaxParticles = 16384;

    // No particles; box (-1, -1, -1)-(1, 1, 1); an unlit render type (BLEND_SRCALPHA, BLEND_ONE).
    ParticleSystemWPFollow();
    ~ParticleSystemWPFollow() override;

    // "Position", "BBSize", "ParticleSize" ("Size", "Variance"), "MinTexCoord", "MaxTexCoord",
    // "Texture", "MoveSpeed", "DriftSpeed", "Looping", "Particles", "Emissive", "Active",
    // "SrcBlend", "DestBlend", "StartWaypoint".
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void UpdateBounds() override {}

    // The box's centre; moving it carries the box, not the particles.
    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& point) override;

    void Process() override;
    // One step of `dt` seconds: the box toward its waypoint, the particles drifting with it.
    void Step(float dt);

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The waypoints while they live (checked at each use).
    AIWaypoint* GetStartWaypoint() const { return m_Start.Get(); }
    AIWaypoint* GetCurrentWaypoint() const { return m_Current.Get(); }
    void SetStartWaypoint(AIWaypoint* waypoint);

    const std::vector<ParticleMoving>& GetParticles() const { return m_Motes; }
    std::vector<ParticleMoving>& GetParticles() { return m_Motes; }
    ParticleTypeSimpleTexture& GetRenderType() { return *m_Type; }

    bool m_Looping = true;
    float m_MoveSpeed = 1.0f;
    float m_Size = 1.0f;
    float m_Variance = 0.01f;
    float m_DriftSpeed = 1.0f;

private:
    void Rebuild(int count, uint32_t colour);

    SerialPointer<AIWaypoint> m_Start, m_Current, m_Previous;
    float m_U0 = 0.0f, m_V0 = 0.0f, m_U1 = 1.0f, m_V1 = 1.0f;
    // Sorted farther first once, when made; a vector, since the particles move in place.
    std::vector<ParticleMoving> m_Motes;
    std::unique_ptr<ParticleTypeSimpleTexture> m_Type;
};
