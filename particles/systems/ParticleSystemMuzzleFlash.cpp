#include "particles/systems/ParticleSystemMuzzleFlash.h"

#include "core/Geometry.h"
#include "game/objects/GameTime.h"

uint64_t ParticleSystemMuzzleFlash::s_TotalStarts = 0;

ParticleSystemMuzzleFlash::ParticleSystemMuzzleFlash() {
    SetStorageClass(STORAGE_TRANSIENT);
}

void ParticleSystemMuzzleFlash::Start(const Matrix44& matrix, const Vec3& offset, bool firstPerson) {
    Flash flash;
    TransformPoint(offset, matrix, flash.position);
    flash.offset = offset;
    flash.firstPerson = firstPerson;
    flash.time = GameTime::GetSessionGameTime();
    m_Last = flash;
    ++m_StartCount;
    ++s_TotalStarts;
}
