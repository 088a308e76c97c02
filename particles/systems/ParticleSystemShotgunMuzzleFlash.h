// ParticleSystemShotgunMuzzleFlash: the broad flash a shotgun blast throws from the muzzle. The
// weapon binds its resource by name, attaches it to a matrix (the weapon's own, or a component
// of its first-person model) at an offset in that matrix's frame, and starts it once per blast
// with the weapon's variant (0, 1 or 2: which of its looks the weapon asks for); each start
// mirrors the flash's texture at random, so that blasts in a row do not look alike.
//
// Two billboards at the muzzle, one over the left half of the texture and one over the right,
// fade over the resource's "Time" in opposite ways (the first quickly, the second late), each
// mirrored by its own draw of the particles' generator. Every start restarts the fade; when it
// ends the flash hides and goes inactive. Each start is also recorded and counted.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/objects/GameObject.h"
#include "particles/resources/ResourceParticleMoritiaMuzzleFlash.h"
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

    // The billboard size of each size index (0 to 3).
    static constexpr float kSizes[4] = {0.625f, 1.0f, 1.5f, 2.0f};

    // Made at run time by its weapon: storage class 3, attached to nothing, bound to
    // "MoritiaMuzzleFlash_Resource_Shotgun".
    ParticleSystemShotgunMuzzleFlash();

    // Nothing is declared, read or written: a flash lives with its weapon.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void UpdateBounds() override {}

    // Binds the resource of that name and gives both billboards its render type.
    void SetResourceByName(const std::string& name);
    const ResourcePtr<ResourceParticleMoritiaMuzzleFlash>& GetResourceRef() const { return m_Resource; }
    // The system stands at the weapon that made it.
    void SetPosition(const Vec3& position) override { m_Position = position; }
    Vec3 GetPosition() const override { return m_Position; }

    // The flash follows the matrix (kept, not copied: the caller keeps it alive while attached)
    // at the offset in its frame; none detaches it.
    void SetAttachment(const Matrix44* matrix, const Vec3& offset);
    const Matrix44* GetAttachment() const { return m_Attachment; }
    const Vec3& GetAttachmentOffset() const { return m_Offset; }

    // A flash of the size index (clamped to 0 to 3) where the attachment is; one draw of the
    // particles' generator mirrors each billboard.
    void Start(int32_t variant);

    void Process() override;
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;
    const ParticleMoving& GetBillboard(int i) const { return m_Billboards[size_t(i)]; }

    uint64_t GetStartCount() const { return m_StartCount; }
    const Flash& GetLastFlash() const { return m_Last; }
    // Every flash of every system, for the whole run.
    static uint64_t GetTotalStartCount() { return s_TotalStarts; }

private:
    ResourcePtr<ResourceParticleMoritiaMuzzleFlash> m_Resource;
    Vec3 m_Position;
    std::array<ParticleMoving, 2> m_Billboards;
    double m_StartTime = -1.0;
    double m_EndTime = 0.0;
    int32_t m_SizeIndex = 0;
    const Matrix44* m_Attachment = nullptr;
    Vec3 m_Offset;
    Flash m_Last;
    uint64_t m_StartCount = 0;
    static uint64_t s_TotalStarts;
};
