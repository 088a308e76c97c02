/*
 * Flies a spat missile along a straight line and turns its end into effects and blast damage.
 * SetBlast has to come before Launch, because Launch itself may burst the missile. Launch fixes
 * the velocity and activates the object, Process then steps m_Flight to the current game time, and
 * a hit or the time limit ends in Burst. Process acts only once m_Launched is set and until
 * m_Burst is, so a missile waiting for its queued deletion does nothing more.
 */
#include "ai/bugs/AIMissileTigerSpit.h"

#include "ai/AIEntity.h"
#include "ai/AIStateMatrix.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemDustEx.h"
#include "particles/systems/ParticleSystemPlasmaSplash.h"
#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileTigerSpit);

namespace {

constexpr int kTigerSpitProjectileProcessGroup = 2;

}  // namespace

AIMissileTigerSpit::AIMissileTigerSpit() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kTigerSpitProjectileProcessGroup);
    SetActive(false);
}

AIMissileTigerSpit::AIMissileTigerSpit(const ResourcePtr<ResourceParticleDustEx>& fireball,
                                       const ResourcePtr<ResourceParticleSmokeTrail>& smokeTrail)
    : AIMissileTigerSpit() {
    m_Fireball.Set(fireball.Get());
    m_SmokeTrail.Set(smokeTrail.Get());
}

AIMissileTigerSpit::~AIMissileTigerSpit() {
    if (ParticleSystemSmokeTrail* trail = m_Trail.Get()) trail->Release();
}

void AIMissileTigerSpit::SetBlast(float force, float hotSpot, float fallOff) {
    m_Force = force;
    m_HotSpot = hotSpot;
    m_FallOff = fallOff;
}

void AIMissileTigerSpit::Launch(const Vec3& position, const Vec3& aimPoint, AIEntity* owner) {
    m_Owner.Reset(owner);
    const Vec3 toward = aimPoint - position;
    const float length = Vec3Length(toward);
    const float speed = TuningDataManager::Instance()->GetValue(m_SpeedValue);
    // Scales the direction to the tuned speed: an offset of (3, 0, 4) has length 5, so at speed 50
    // the velocity is (30, 0, 40). The length test avoids a division by zero.
    const Vec3 velocity = length > 0.0f ? toward * (speed / length) : Vec3{0, 0, 0};
    m_Flight.Launch(position, velocity, StateMatrixGameTime());
    m_Frame = MatrixTranslation(position.x, position.y, position.z);
    m_Launched = true;
    ++s_LaunchCount;
    if (m_SmokeTrail.Get()) {
        auto* trail = new ParticleSystemSmokeTrail(m_SmokeTrail);
        // The trail is given the address of m_Frame, so moving that matrix in Process moves the
        // nozzle. The trail is therefore released in Burst or in the destructor, before the frame
        // goes away.
        trail->SetAttachment(&m_Frame, {0, 0, 0});
        trail->EmitParticles(1);
        m_Trail.Reset(trail);
    }
    SetActive(true);
    // Without a velocity the missile would hang in place until the time limit. This comes after
    // SetActive(true) because Burst switches the object off again.
    if (length <= 0.0f || speed <= 0.0f) Burst(position, {0, 1, 0});
}

void AIMissileTigerSpit::Process() {
    if (!m_Launched || m_Burst) return;
    const double now = StateMatrixGameTime();
    auto* spared = dynamic_cast<WorldObject*>(GetOwner());
    const BugMissileFlight::Hit hit = m_Flight.StepTo(now, spared);
    MatrixSetTranslation(m_Frame, m_Flight.position);
    if (hit.hit) {
        Burst(hit.point, hit.normal);
        return;
    }
    // Launched at 20.0, it bursts on the first step at or after 30.0. Nothing was struck, so
    // straight up stands in for the surface normal.
    if (now - m_Flight.launchTime >= kMaxFlightTime) Burst(m_Flight.position, {0, 1, 0});
}

void AIMissileTigerSpit::Burst(const Vec3& at, const Vec3& normal) {
    m_Burst = true;
    m_BurstPoint = m_Flight.position = at;
    ++s_BurstCount;
    SetActive(false);
    if (ParticleSystemSmokeTrail* trail = m_Trail.Get()) trail->Release();
    m_Trail.Reset(nullptr);
    if (m_Fireball.Get()) {
        auto* glow = new ParticleSystemDustEx(m_Fireball, nullptr, 0);
        glow->SetStorageClass(STORAGE_TRANSIENT);
        // The spit lends its own frame, at the burst point, and is deleted right after: the
        // burst watches it and keeps its particles on the fixed base once it is gone.
        m_Frame = MatrixTranslation(at.x, at.y, at.z);
        glow->SetCentre(at);
        glow->SetLender(this);
        glow->Start(&m_Frame, {0, 0, 0}, normal, &m_Frame);
        glow->SetDeleteWhenDone(true);
    }
    if (m_SplashName) {
        m_Splash.SetByName(m_SplashName);
        (new ParticleSystemPlasmaSplash)->Start(m_Splash, at, 1.0f, &normal);
    }
    AIEntity* owner = GetOwner();
    DamageInfo damage(at, normal, m_Flight.start, owner, 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = m_Force;
    ColliderBlast blast(damage, m_HotSpot, m_FallOff, owner, true, true);
    WorldQueryManager::Instance().Collide(blast, owner);
    // Deletion goes through an event because Burst is called from Launch and Process, which are
    // still running on this object.
    new EventDeleteAbstract(this, 0.0);
}
