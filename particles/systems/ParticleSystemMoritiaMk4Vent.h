// ParticleSystemMoritiaMk4Vent: the gas one vent of the Mk4 rifle lets out. The rifle makes five,
// each with its resource, attaches them to a matrix of its first-person model at their offsets,
// and starts one for a scale of its resource's "Time" when it vents: the vent shows for that
// long and lets out its puffs, which live on for their own life. A start while a vent still
// runs starts it again from then.
//
// It keeps the resource and the attachment, and records every start (where, for how long, at
// what game time, how many puffs) and counts them; the puffs neither move nor show.
#pragma once

#include <cstdint>

#include "game/objects/GameObject.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/resources/ResourceParticleMoritiaMk4Vent.h"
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
    // The most puffs one start lets out, whatever the resource asks.
    static constexpr int32_t kMaxPuffsPerStart = 256;

    // The builder's: storage class 3, the resource "MoritiaMk4Vent_Resource".
    ParticleSystemMoritiaMk4Vent();
    // A vent of the given resource.
    explicit ParticleSystemMoritiaMk4Vent(const ResourcePtr<ResourceParticleMoritiaMk4Vent>& resource);

    ResourceParticleMoritiaMk4Vent* GetResource() const { return m_Resource.Get(); }
    const ResourcePtr<ResourceParticleMoritiaMk4Vent>& GetResourceRef() const { return m_Resource; }

    // The vent follows the matrix (kept, not copied: the caller keeps it alive while attached)
    // at the offset in its frame; none detaches it.
    void SetAttachment(const Matrix44* matrix, const Vec3& offset);
    const Matrix44* GetAttachment() const { return m_Attachment; }
    const Vec3& GetAttachmentOffset() const { return m_Offset; }
    // Where the vent stands now: the offset carried by the attachment (the offset alone
    // unattached).
    Vec3 GetVentPosition() const;

    // Vents for the scale times the resource's "Time" from now (a scale below 0 or of no number
    // vents for no time, and lets out no puffs).
    void Start(float scale);
    // Whether the vent shows at the game time.
    bool IsVenting(double now) const { return m_StartCount > 0 && now < m_Last.endTime; }

    uint64_t GetStartCount() const { return m_StartCount; }
    const Vent& GetLastVent() const { return m_Last; }
    static uint64_t GetTotalStartCount() { return s_TotalStarts; }

private:
    ResourcePtr<ResourceParticleMoritiaMk4Vent> m_Resource;
    const Matrix44* m_Attachment = nullptr;
    Vec3 m_Offset;
    Vent m_Last;
    uint64_t m_StartCount = 0;
    static uint64_t s_TotalStarts;
};
