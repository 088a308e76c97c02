// ParticleSystemMoritiaMk4Vent: the gas one vent of the Mk4 rifle lets out. The rifle makes five,
// each with its resource, attaches them to a matrix of its first-person model at their offsets,
// and starts one with a scale when it vents: for scale × "Time" the vent graphic shows at the
// vent, jittering in size, and at the start scale × "Rate" puffs leave it, drifting out along
// their own velocities, slowing, growing and fading over their life. A start while puffs live
// adds to them and restarts the graphic. Once the venting is over and the last puff is gone the
// system goes inactive until the next start.
//
// A vent without an attachment (started before the rifle attaches it) draws nothing. All its
// randomness comes from the particles' own generator.
#pragma once

#include <cstdint>
#include <vector>

#include "game/objects/GameObject.h"
#include "particles/resources/ResourceParticleMoritiaMk4Vent.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemMoritiaMk4Vent : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemMoritiaMk4Vent)
public:
    // One start as it was made.
    struct Vent {
        Vec3 position;  // the offset carried by the attachment's matrix
        float scale = 0.0f;
        double time = 0.0;
        double endTime = 0.0;
        int32_t puffs = 0;
    };
    // The most puffs one start lets out, and the most alive at once, whatever the resource asks.
    static constexpr int32_t kMaxPuffsPerStart = 256;
    static constexpr size_t kMaxPuffs = 1024;

    // The builder's: storage class 3, the resource "MoritiaMk4Vent_Resource".
    ParticleSystemMoritiaMk4Vent();
    // A vent of the given resource.
    explicit ParticleSystemMoritiaMk4Vent(const ResourcePtr<ResourceParticleMoritiaMk4Vent>& resource);

    // No properties of its own, not even the base's.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}

    ResourceParticleMoritiaMk4Vent* GetResource() const { return m_Resource.Get(); }
    const ResourcePtr<ResourceParticleMoritiaMk4Vent>& GetResourceRef() const { return m_Resource; }

    // The vent follows the matrix (kept, not copied: the caller keeps it alive while attached,
    // and detaches or deletes the vent before it goes) at the offset in its frame; none
    // detaches it.
    void SetAttachment(const Matrix44* matrix, const Vec3& offset);
    const Matrix44* GetAttachment() const { return m_Attachment; }
    const Vec3& GetAttachmentOffset() const { return m_Offset; }
    // Where the vent stands now: the offset carried by the attachment (the offset alone
    // unattached).
    Vec3 GetVentPosition() const;
    Vec3 GetPosition() const override { return m_Offset; }
    void SetPosition(const Vec3&) override {}

    // Vents for the scale times the resource's "Time" from now and lets out scale × "Rate"
    // puffs (a scale below 0 or of no number vents for no time and lets out none); active.
    void Start(float scale);
    // Whether the vent shows at the game time.
    bool IsVenting(double now) const { return m_StartCount > 0 && now < m_Last.endTime; }

    // The graphic jitters, the puffs age, drift, grow and fade; the spent ones go.
    void Process() override;
    void UpdateBounds() override {}
    // Nothing while inactive or unattached; the graphic when "DrawVentGraphic" is set, then
    // every puff (the second pass: the graphic whatever that flag says).
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const ParticleMoving& GetVentGraphic() const { return m_VentGraphic; }
    const std::vector<ParticleMoving>& GetClouds() const { return m_Clouds; }
    bool WantsGlow() const { return m_Glow; }
    bool WantsDistortion() const { return m_Distort; }

    uint64_t GetStartCount() const { return m_StartCount; }
    const Vent& GetLastVent() const { return m_Last; }
    static uint64_t GetTotalStartCount() { return s_TotalStarts; }

private:
    void BindVentResource();
    // The point in the attachment's frame carried into the world (the point alone unattached).
    Vec3 Carried(const Vec3& local) const;

    ResourcePtr<ResourceParticleMoritiaMk4Vent> m_Resource;
    const Matrix44* m_Attachment = nullptr;
    Vec3 m_Offset;
    double m_StartTime = 0.0;
    double m_EndTime = 0.0;
    float m_Scale = 1.0f;
    bool m_Glow = false;
    bool m_Distort = false;
    ParticleMoving m_VentGraphic;
    ParticleMoving m_CloudTemplate;
    std::vector<ParticleMoving> m_Clouds;
    Vent m_Last;
    uint64_t m_StartCount = 0;
    static uint64_t s_TotalStarts;
};
