// ParticleSystemWarriorBulletHit: the short burst of a shot striking an armoured bug. A piece of
// shell flies off under gravity and fades; a blob and a spray of bug blood grow and fade beside
// it; about every other hit a splat of bug blood is predicted where a short fall from the hit
// point first meets the terrain, and placed at that moment through an EventDecal. The effect
// lasts sqrt(scale) seconds (1 s at scale 1, 2 s at scale 4), then deletes itself. One system is
// made per hit; it has no properties and saves nothing.
//
// Its look comes from the shared resource "WarriorBulletHit_Resource" (or a creator's own), its
// splats from "ResourceDecal_BugBloodGreenSplat1" and "2" (or a creator's own two). Only the
// shell piece is drawn; the blob and the spray are simulated. All its randomness comes from the
// particles' own generator, so a fight plays the same however many hits it shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "particles/resources/ResourceParticleWarriorBulletHit.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "render/effects/ResourceDecal.h"
#include "resources/ResourcePtr.h"

class ParticleSystemWarriorBulletHit : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemWarriorBulletHit)
public:
    using Rectangle = ResourceParticleWarriorBulletHit::Rectangle;
    static constexpr const char* kDefaultSplat1 = "ResourceDecal_BugBloodGreenSplat1";
    static constexpr const char* kDefaultSplat2 = "ResourceDecal_BugBloodGreenSplat2";
    // Gravity on the pieces and on the predicted fall, units per second per second.
    static constexpr float kGravity = 10.0f;

    // The shared resource's look; box (-1, -1, -1)..(1, 1, 1); scale 1; never saved. Start must
    // follow (a hit never started goes at its first frame).
    ParticleSystemWarriorBulletHit();
    // A creator's own look; the span runs one second from now until Start sets it.
    explicit ParticleSystemWarriorBulletHit(ResourcePtr<ResourceParticleWarriorBulletHit> resource);
    // A creator's own look and its own two splats: the green defaults are never used.
    ParticleSystemWarriorBulletHit(ResourcePtr<ResourceParticleWarriorBulletHit> resource,
                                   ResourcePtr<ResourceDecal> splat1, ResourcePtr<ResourceDecal> splat2);
    ~ParticleSystemWarriorBulletHit() override;

    // No properties of its own, not even the base's.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}

    // The hit at the position along the direction: the span sqrt(scale) from now (a scale below
    // 0 counts as 0), the three particles launched and maybe a splat scheduled. Non-finite
    // values launch nothing and the system goes at its first frame.
    void Start(const Vec3& position, const Vec3& direction, float scale);
    // The pieces fall, grow and fade; at the end the system queues its own deletion.
    void Process() override;
    void UpdateBounds() override {}
    Vec3 GetPosition() const override;
    void SetPosition(const Vec3&) override {}

    // The shell piece alone, in its render list (or the second-pass list).
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The splat a drop thrown from the point at the velocity makes: the first terrain met within
    // two half-second steps under gravity 10. False when it meets none. `ahead` is the time from
    // now, `normal` the step's way reversed.
    bool PredictSplat(const Vec3& position, const Vec3& velocity, Vec3& point, Vec3& normal, double& ahead);

    const ParticleMoving& GetShellPiece() const { return m_ShellPiece; }
    const ParticleMoving& GetBloodBlob() const { return m_BloodBlob; }
    const ParticleMoving& GetBloodSpray() const { return m_BloodSpray; }
    const Vec3& GetHitPosition() const { return m_Position; }
    const Vec3& GetHitVelocity() const { return m_Direction; }
    float GetScale() const { return m_Scale; }
    double GetStartTime() const { return m_StartTime; }
    double GetEndTime() const { return m_EndTime; }
    bool HasOwnDecals() const { return m_OwnDecals; }
    // The systems alive now, program-wide, and the splats scheduled.
    static size_t GetLiveCount() { return s_Live; }
    static uint64_t GetSplatCount() { return s_Splats; }

protected:
    // A ray from one point to the other against the terrain alone; the hit point on a hit.
    virtual bool ProbeTerrain(const Vec3& from, const Vec3& to, Vec3& point);

private:
    void TakeLook(ResourceParticleWarriorBulletHit* resource);
    static void Mirror(ParticleMoving& particle, const Rectangle& rectangle);

    ResourcePtr<ResourceDecal> m_Splat1;
    ResourcePtr<ResourceDecal> m_Splat2;
    bool m_OwnDecals = false;
    Rectangle m_ShellRectangle;
    Rectangle m_BlobRectangle;
    Rectangle m_SprayRectangle;
    ParticleMoving m_ShellPiece;
    ParticleMoving m_BloodBlob;
    ParticleMoving m_BloodSpray;
    Vec3 m_Position{0, 0, 0};
    Vec3 m_Direction{0, 0, 0};
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;
    float m_Scale = 1.0f;
    bool m_Ending = false;
    static inline size_t s_Live = 0;
    static inline uint64_t s_Splats = 0;
};
