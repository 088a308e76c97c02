#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"

#include "core/Geometry.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"

uint64_t ParticleSystemShotgunMuzzleFlash::s_TotalStarts = 0;

ParticleSystemShotgunMuzzleFlash::ParticleSystemShotgunMuzzleFlash() {
    SetStorageClass(STORAGE_TRANSIENT);
}

void ParticleSystemShotgunMuzzleFlash::SetAttachment(const Matrix44* matrix, const Vec3& offset) {
    m_Attachment = matrix;
    m_Offset = offset;
}

void ParticleSystemShotgunMuzzleFlash::Start(int32_t variant) {
    Flash flash;
    if (m_Attachment)
        TransformPoint(m_Offset, *m_Attachment, flash.position);
    else
        flash.position = m_Offset;
    flash.offset = m_Offset;
    // The variant is the weapon's to choose; it is kept as given.
    flash.variant = variant;
    const uint32_t mirror = RandomR250();
    flash.mirrorU = (mirror & 1u) != 0;
    flash.mirrorV = (mirror & 2u) != 0;
    flash.time = GameTime::GetSessionGameTime();
    m_Last = flash;
    ++m_StartCount;
    ++s_TotalStarts;
}
