/*
 * Turns a bug's footfalls into damage and camera shake, and keeps the dust it kicks up in step
 * with the ground. Emitters are points fixed to bones: CheckFootfalls moves each one and compares
 * its height in the bug's frame with the height left by the previous call, and a downward crossing
 * is a strike. Dust runs apart from this: SetupDust stores the settings and looks for a surface,
 * SetPosition moves the dust or probes again, and SetSurface changes it with the material. At most
 * one dust system is attached; a replaced one dies out by itself.
 */
#include "ai/bugs/SurfaceEffects.h"

#include <algorithm>

#include "ai/AIEntityGeometry.h"
#include "ai/AIManager.h"
#include "ai/AIRules.h"
#include "ai/AIStateMatrix.h"
#include "ai/bugs/AIBug.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "models/CameraShake.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemDust.h"
#include "particles/materials/ResourceMaterial.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

namespace {

using airules::Tuning;
using aigeometry::Row;

// The bone's matrix of the owner's instance; the world matrix for a bone the instance lacks.
const Matrix44& BoneMatrix(const AIBug& owner, int bone) {
    const std::vector<Matrix44>& matrices = owner.GetRenderInstance()->GetMatrices();
    if (bone >= 0 && size_t(bone) < matrices.size()) return matrices[size_t(bone)];
    return owner.GetMatrix();
}

}  // namespace

// Shared by all bugs: each footfall counts here and overwrites the last strike, whether or not its
// ray met anything.
uint64_t SurfaceEffects::s_StrikeCount = 0;
SurfaceEffects::Strike SurfaceEffects::s_LastStrike;

// ---- One emitter ----------------------------------------------------------------------------

void SurfaceEffectsEmitter::UpdatePosition() {
    TransformPoint(m_Offset, BoneMatrix(*m_pOwner, m_Bone), m_Position);
}

bool SurfaceEffectsEmitter::CheckFootfall(Collider& ray) {
    // Read before UpdatePosition overwrites it; m_Position is the only memory of where the point
    // was at the last update.
    const Vec3 previous = m_Position;
    UpdatePosition();
    // Only the heights of the two points in the bug's frame decide: the y of InverseTransformPoint,
    // taken alone (the same sums), for both.
    const Matrix44& world = m_pOwner->GetMatrix();
    const Vec3 up = Row(world, 1);
    const Vec3 origin = Row(world, 3);
    const float upLengthSq = Vec3Dot(up, up);
    // Dividing by the squared length gives the height in units of the up row: with a row of length
    // 2, a point 4 above the origin gives 8 / 4 = 2.
    const float before = Vec3Dot(previous - origin, up) / upLengthSq;
    const float after = Vec3Dot(m_Position - origin, up) / upLengthSq;
    // Only a crossing from above to below counts, so a foot that stays down strikes once. Both
    // tests are strict, and a height that is not a number fails them too.
    if (!(before > 0.0f && after < 0.0f)) return false;

    const double step = StateMatrixFrameStep();
    // Falling from 0.2 to -0.1 in a step of 0.05 gives 6 per second. A step of zero gives speed 0,
    // which leaves both the damage and the shake at nothing.
    const float speed = step > 0.0 ? float((before - after) / step) : 0.0f;

    // The foot is already below the bug's plane, so the ray starts one up row above it and ends
    // one below, to catch ground on either side.
    ray.m_Query.Set(m_Position + up, m_Position - up, 0.0f, 1.0f, 1.0f, 1.0f);
    WorldObject* hit = WorldQueryManager::Instance().Collide(ray, m_pOwner);
    ++SurfaceEffects::s_StrikeCount;
    SurfaceEffects::s_LastStrike = {m_pOwner, hit ? ray.m_Query.m_Contact : m_Position, hit != nullptr};
    if (hit) {
        DamageInfo damage(ray.m_Query.m_Contact, ray.m_Query.m_Normal, previous, m_pOwner, 1.0f);
        damage.m_Intensity[DAMAGETYPE_PUNCH] = speed * m_Strength;
        hit->ApplyDamage(damage);
    }

    // The shake measures the distance to the local player; without one nothing shakes.
    const AIManager* manager = AIManager::GetCurrent();
    auto* player = manager ? dynamic_cast<WorldObject*>(manager->GetPlayer(0)) : nullptr;
    // Still true without a player: the strike has been counted and its damage dealt by now.
    if (!player) return true;
    const float distanceSq = Vec3LengthSq(m_Position - player->GetPosition());
    const double now = StateMatrixGameTime();
    CameraShakerRotate::Start(now, now + double(Tuning(SurfaceEffects::kShakeTimeValue)),
                              SurfaceEffects::ShakeAmplitudes(m_Strength, speed, distanceSq), {0, 0, 0}, true,
                              false, false, true);
    return true;
}

// ---- The effects ------------------------------------------------------------------------------

SurfaceEffects::SurfaceEffects(AIBug* owner) : m_pOwner(owner) {}

SurfaceEffects::~SurfaceEffects() {
    m_Emitters.clear();
    // Outside the registry's running phase the dust is left untouched.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) ReleaseDust();
}

Vec3 SurfaceEffects::ShakeAmplitudes(float strength, float speed, float distanceSq) {
    // With a scale of 0.5, strength 2 and speed 6 the amount is 6, and at a distance of 2 it is
    // divided by 4 to 1.5. Closer than 1 the division enlarges it, and at 0 it is skipped; the
    // limit of each axis caps the result.
    float amount = Tuning(kShakeScaleValue) * strength * speed;
    if (distanceSq > 0.0f) amount /= distanceSq;
    return {std::min(amount, Tuning(kShakeMaxAngleXValue) * kShakeDegreeFactor),
            std::min(amount, Tuning(kShakeMaxAngleYValue) * kShakeDegreeFactor),
            std::min(amount, Tuning(kShakeMaxAngleZValue) * kShakeDegreeFactor)};
}

void SurfaceEffects::AddEmitter(int bone, const Vec3& offset, float strength) {
    SurfaceEffectsEmitter& emitter = m_Emitters.emplace_back();
    emitter.m_pOwner = m_pOwner;
    emitter.m_Bone = bone;
    emitter.m_Offset = offset;
    emitter.m_Strength = strength;
    // Gives the emitter a real starting point, so that the first footfall check does not compare
    // against an unset position.
    emitter.UpdatePosition();
}

void SurfaceEffects::UpdateEmitters() {
    // Moves the points without testing for strikes. The next CheckFootfalls measures from here, so
    // movement made before this call causes no footfall.
    for (auto& emitter : m_Emitters) emitter.UpdatePosition();
}

void SurfaceEffects::CheckFootfalls() {
    for (auto& emitter : m_Emitters) emitter.CheckFootfall(m_Ray);
}

ParticleSystemDust* SurfaceEffects::GetDust() const {
    return m_Dust.Get();
}

const ResourceMaterial* SurfaceEffects::GetSurface() const {
    // m_pSurface is a plain pointer, so the registry is asked whether the material still lives.
    return ObjectRegistry::Instance().FindLiveAs<ResourceMaterial>(m_pSurface);
}

void SurfaceEffects::SetupDust(const Vec3& size, const Vec3& velocity, float variance) {
    // Stored as well as used, because the dust may only be made later, when a probe finds a
    // surface.
    m_KickupSize = size;
    m_KickupVelocity = velocity;
    m_KickupVariance = variance;
    const Matrix44& world = m_pOwner->GetMatrix();
    const Vec3 position = Row(world, 3);
    const Vec3 up = Row(world, 1);

    if (const ResourceMaterial* surface = GetSurface(); surface && surface->GetDustParticleResource()) {
        SetPosition(position);
        CreateDust(surface->GetDustParticleResource());
        return;
    }

    // Lets SetPosition probe again later if this first probe finds no surface with dust.
    m_GroundSought = true;
    ProbeGround(position, up);
}

void SurfaceEffects::ProbeGround(const Vec3& position, const Vec3& up) {
    // Set before SetPosition is called below. The contact lies within one up length of this point,
    // so with a unit up the distance test there does not start another probe.
    m_LastProbe = position;
    Collider ray;
    ray.m_Query.Set(position + up, position - up, 0.0f, 1.0f, 1.0f, 1.0f);
    ray.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    if (!WorldQueryManager::Instance().Collide(ray, m_pOwner)) return;
    const ResourceMaterial* material = ray.m_Query.m_HitMaterial;
    if (!material || !material->GetDustParticleResource()) return;
    // The position goes first, because SetSurface may create the dust, whose box is centred on
    // m_Position.
    SetPosition(ray.m_Query.m_Contact);
    SetSurface(material);
}

void SurfaceEffects::SetPosition(const Vec3& point) {
    m_Position = point;
    if (ParticleSystemDust* dust = GetDust()) {
        dust->SetCentre(point);
        SyncDustVariant();
        return;
    }
    // A bug set up away from the ground (one coming up out of it starts below) finds its dust
    // once it stands on the ground: the ground is probed again each time it has moved a metre.
    if (m_GroundSought && !GetSurface() && Vec3LengthSq(point - m_LastProbe) > 1.0f)
        ProbeGround(point, {0, 1, 0});
}

void SurfaceEffects::SetSurface(const ResourceMaterial* material) {
    // The same material keeps its running dust. Any other retires it, and a null one or one
    // without a dust resource leaves the bug with none.
    if (material == m_pSurface) return;
    ReleaseDust();
    m_pSurface = material;
    const ResourceMaterial* surface = GetSurface();
    if (surface && surface->GetDustParticleResource()) CreateDust(surface->GetDustParticleResource());
}

void SurfaceEffects::SetKickupRate(double rate) {
    // Kept even while there is no dust; CreateDust applies it to the next system.
    m_KickupRate = rate;
    if (ParticleSystemDust* dust = GetDust()) Restart(*dust, rate);
}

void SurfaceEffects::Restart(ParticleSystemDust& dust, double rate) {
    // A rate above the one it had restarts the emission from now rather than catching up at
    // the new rate.
    if (rate > dust.m_KickupRate) dust.m_LastT = ParticleSystemDust::kNever;
    dust.m_KickupRate = rate;
}

void SurfaceEffects::KickUpBurst(int count, float variance) {
    if (ParticleSystemDust* dust = GetDust()) dust->KickUpBurst(count, variance);
}

void SurfaceEffects::CreateDust(Abstract* resource) {
    ReleaseDust();
    auto* dust = new ParticleSystemDust;
    dust->SetStorageClass(GameObject::STORAGE_TRANSIENT);
    AABoundingBox box;
    box.SetCentreSize(m_Position, m_KickupSize);
    dust->SetKickupBox(box);
    dust->m_KickupVelocity = m_KickupVelocity;
    dust->m_KickupVariance = m_KickupVariance;
    Restart(*dust, m_KickupRate);
    m_Dust.Reset(dust);
    SyncDustVariant();
    dust->SetResource(resource);
}

void SurfaceEffects::ReleaseDust() {
    ParticleSystemDust* dust = GetDust();
    // Detached before it is retired, so later moves and rate changes no longer reach it while its
    // last particles fade.
    m_Dust.Reset(nullptr);
    if (!dust) return;
    // Retired: it emits no more and deletes itself once its last particle has died. A negative
    // rate's last time is set back first, so that no emission is due.
    if (dust->m_KickupRate < 0.0) dust->m_LastT = ParticleSystemDust::kNever;
    dust->m_KickupRate = 0.0;
    dust->m_AutoDelete = true;
}

void SurfaceEffects::SyncDustVariant() {
    ParticleSystemDust* dust = GetDust();
    if (!dust) return;
    int variant = int(m_pOwner->GetRenderInstance()->GetDetailLevel());
    if (const ResourceObjectModel* model = m_pOwner->GetModel()) {
        const int count = int(model->GetDetailModels().size());
        // Limits the level to the detail models there are: level 3 on a model with two gives
        // variant 1. Without any, the level is used as it is.
        if (count > 0) variant = std::min(variant, count - 1);
    }
    dust->m_LevelOfDetail = variant;
}
