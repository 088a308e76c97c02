// ParticleSystemFireflySpray: the burning liquid a bug spits. While the game time is inside its
// spray times, droplets leave a moving nozzle (the owner's matrix: its translation the nozzle,
// its third row the spray's direction), spread along the nozzle's move since the last frame;
// they fall under gravity and drag, land on the terrain's height maps and lie there, ageing
// slower. Flames rise from the droplets, fade, and now and then blast around themselves with the
// resource's blast, heat and corrosive strengths (the owner spared, and named the aggressor);
// with "DistortionOn", heat-haze particles follow in the distortion pass.
//
// The owning bug makes it from a resource name, stores itself as the owner and its nozzle matrix
// as the emitter, and deletes it with itself. Particles are not saved: a quick save keeps, per
// kind, the first particle, the average and the last, from which a load rebuilds them along a
// curve.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/objects/GameObject.h"
#include "particles/resources/ResourceParticleFireflySpray.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemFireflySpray : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemFireflySpray)
public:
    // Game times meaning "never".
    static constexpr double kNever = -999.0;
    // The saved counts are held to this.
    static constexpr int kMaxSavedCount = 4096;

    // No resource: a system made by class name takes one from its saved state.
    ParticleSystemFireflySpray();
    // The resource by name (taken up when it comes), or the one held.
    explicit ParticleSystemFireflySpray(const std::string& resourceName);
    explicit ParticleSystemFireflySpray(const ResourcePtr<ResourceParticleFireflySpray>& resource);

    // No properties of its own; the group "QUICKSAVE_ParticleSystemFireflySpray" in saved states.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Each template takes its render type ("Liquid" for liquid and haze, "Flame" for flames).
    void Reinitialise();
    const ResourcePtr<ResourceParticleFireflySpray>& GetResourceRef() const { return m_rpParticleResource; }

    // Liquid leaves the nozzle while start < game time < end.
    void SetSprayTimes(double start, double end) {
        m_StartTime = start;
        m_EndTime = end;
    }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    // Whether the game time is inside the spray times.
    bool IsSpraying() const;
    // The owner while it lives.
    Abstract* GetOwner() const;

    void Process() override;
    // Liquid, flames, then the haze when it is on.
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const std::vector<ParticleMoving>& GetLiquid() const { return m_Liquid; }
    const std::vector<ParticleMoving>& GetFlames() const { return m_Flames; }
    const std::vector<ParticleMoving>& GetHaze() const { return m_Haze; }
    const Matrix44& GetMatrixLast() const { return m_MatrixLast; }
    double GetLastPartTime() const { return m_LastPartTime; }
    // Blasts the flames have dealt, program-wide.
    static uint64_t GetBlastCount() { return s_Blasts; }
    // A droplet that lies on the ground.
    static bool IsStill(const ParticleMoving& p) {
        return p.m_Velocity.x == 0.0f && p.m_Velocity.y == 0.0f && p.m_Velocity.z == 0.0f;
    }
    // The motion over a span: sub-steps of at most 0.5 / (speed x drag), gravity taken from the
    // whole frame in each; a drag or speed of 0 makes one step of the whole span.
    static void Move(ParticleMoving& p, float span, float drag, float gravityStep);
    // The colour at u of the way from start to end, byte by byte, each weighted byte truncated.
    static uint32_t Blend(uint32_t start, uint32_t end, float u);

    // Not owned: the owner is checked alive before use; the matrix belongs to it.
    Abstract* m_pOwner = nullptr;
    const Matrix44* m_pEmitterMatrix = nullptr;

private:
    void Emit(double now, float dt, const ResourceParticleFireflySpray& r);
    void UpdateLiquid(float dt, const ResourceParticleFireflySpray& r);
    void UpdateFlames(float dt, const ResourceParticleFireflySpray& r);
    void UpdateHaze(float dt, const ResourceParticleFireflySpray& r);
    void Land(ParticleMoving& p, const Vec3& from, const ResourceParticleFireflySpray& r) const;
    void WriteSummary(PQVariableSet& group) const;
    void Rebuild(PQVariableSet& group);

    ResourcePtr<ResourceParticleFireflySpray> m_rpParticleResource;
    std::string m_OwnerName;  // the owner a load named, until it stores itself again
    Matrix44 m_MatrixLast;
    double m_StartTime = kNever;
    double m_EndTime = kNever;
    double m_LastPartTime = kNever;
    ParticleMoving m_LiquidTemplate, m_FlameTemplate, m_HazeTemplate;
    std::vector<ParticleMoving> m_Liquid, m_Flames, m_Haze;
    static inline uint64_t s_Blasts = 0;
};
