/*
 * Steps a straight-flying shard until it hits something or its life runs out, whichever comes
 * first. Launch sets the flight and the end time, and Process does nothing before it. Both ways
 * out go through End, which stops the processing and queues the deletion, so a shard deals one hit
 * at most.
 */
#include "ai/bugs/AIMissileCliffMite.h"

#include "ai/AIEntity.h"
#include "ai/AIRules.h"
#include "ai/AIStateMatrix.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "packages/tuning/TuningDataManager.h"
#include "world/DamageInfo.h"

PQ_REGISTER_BUILDER(AIMissileCliffMite);

namespace {

constexpr int kCliffMiteProjectileProcessGroup = 2;

}  // namespace

AIMissileCliffMite::AIMissileCliffMite(float damageFactor) : m_DamageFactor(damageFactor) {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kCliffMiteProjectileProcessGroup);
    SetActive(false);
}

void AIMissileCliffMite::AddUser() {
    ++s_Users;
}

void AIMissileCliffMite::RemoveUser() {
    // A release without a matching user leaves the count at zero.
    if (s_Users > 0) --s_Users;
}

float AIMissileCliffMite::GetDamage() const {
    return airules::Tuning(kDamageValue) * m_DamageFactor;
}

void AIMissileCliffMite::Launch(const Vec3& position, const Vec3& direction, AIEntity* owner) {
    m_Owner.Reset(owner);
    const float length = Vec3Length(direction);
    const Vec3 unit = length > 0.0f ? direction * (1.0f / length) : Vec3{0, 0, 0};
    const double now = StateMatrixGameTime();
    m_Flight.Launch(position, unit * airules::Tuning(kSpeedValue), now);
    m_EndTime = now + double(airules::Tuning(kLifeValue));
    m_Launched = true;
    ++s_LaunchCount;
    SetActive(true);
}

void AIMissileCliffMite::Process() {
    if (!m_Launched || m_Ended) return;
    const double now = StateMatrixGameTime();
    AIEntity* owner = GetOwner();
    // Not past the end of its life.
    const BugMissileFlight::Hit hit = m_Flight.StepTo(now < m_EndTime ? now : m_EndTime, owner);
    // The hit is looked at before the end of life, so one met on the last step still counts. With
    // a life ending at 12 and a frame at 12.3, the shard is stepped to 12 and then ends.
    if (hit.hit) {
        m_Hit = true;
        ++s_HitCount;
        DamageInfo damage(hit.point, hit.normal, m_Flight.start, owner, 1.0f);
        damage.m_Intensity[DAMAGETYPE_PIERCESOFT] = GetDamage();
        // The shard ends first: whatever the hit sets off cannot step it again.
        End();
        hit.object->ApplyDamage(damage);
        return;
    }
    if (now >= m_EndTime) End();
}

void AIMissileCliffMite::End() {
    m_Ended = true;
    SetActive(false);
    // Deleted by an event because End is called from the shard's own Process, which still uses it.
    new EventDeleteAbstract(this, 0.0);
}
