// ParticleSystemShotgunMuzzleFlash: the broad flash a shotgun blast throws from the muzzle. The
// weapon binds its resource by name, attaches it to a matrix (the weapon's own, or a component
// of its first-person model) at an offset in that matrix's frame, and starts it once per blast
// with the weapon's variant (0, 1 or 2: which of its looks the weapon asks for); each start
// mirrors the flash's texture at random, so that blasts in a row do not look alike.
//
// It binds the resource, keeps the attachment, and records every start (where, which variant,
// which mirroring, at what game time) and counts them; it draws nothing itself (the
// muzzle-flash particle resource holds the look).
#pragma once

#include <cstdint>
#include <string>

#include "game/objects/GameObject.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemShotgunMuzzleFlash : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemShotgunMuzzleFlash)
public:
    // One start as it was made.
    struct Flash {
        Vec3 position;  // the offset carried by the attachment's matrix
        Vec3 offset;
        int32_t variant = 0;
        bool mirrorU = false;
        bool mirrorV = false;
        double time = 0.0;
    };

    // Made at run time by its weapon: storage class 3, no resource, attached to nothing.
    ParticleSystemShotgunMuzzleFlash();

    // Takes the resource of that name, now or once it is made.
    void SetResourceByName(const std::string& name) { m_Resource.SetByName(name); }
    const ResourceBasePtr& GetResourceRef() const { return m_Resource; }
    // The system stands at the weapon that made it.
    void SetPosition(const Vec3& position) override { m_Position = position; }
    Vec3 GetPosition() const override { return m_Position; }

    // The flash follows the matrix (kept, not copied: the caller keeps it alive while attached)
    // at the offset in its frame; none detaches it.
    void SetAttachment(const Matrix44* matrix, const Vec3& offset);
    const Matrix44* GetAttachment() const { return m_Attachment; }
    const Vec3& GetAttachmentOffset() const { return m_Offset; }

    // A flash of the variant where the attachment is now (at the offset alone when unattached);
    // one random draw picks the mirroring.
    void Start(int32_t variant);

    uint64_t GetStartCount() const { return m_StartCount; }
    const Flash& GetLastFlash() const { return m_Last; }
    // Every flash of every system, for the whole run.
    static uint64_t GetTotalStartCount() { return s_TotalStarts; }

private:
    ResourceBasePtr m_Resource;
    Vec3 m_Position;
    const Matrix44* m_Attachment = nullptr;
    Vec3 m_Offset;
    Flash m_Last;
    uint64_t m_StartCount = 0;
    static uint64_t s_TotalStarts;
};
