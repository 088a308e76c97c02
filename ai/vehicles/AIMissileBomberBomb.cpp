/*
 * Launch settles the whole fall in advance as two key matrices, two velocities and two times, and
 * Process only interpolates between them until the end time is reached. GoOff then chooses the
 * blast or the napalm line, deactivates the bomb and leaves its deletion to an event. The quick
 * save carries those same values and the napalm flag, which is all a fall needs to go on. Launch
 * must come before Process: with the end time still 0, a clock at or above 0 sets the bomb off at
 * once.
 */
#include "ai/vehicles/AIMissileBomberBomb.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "ai/AIRules.h"
#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "ai/vehicles/AIFlyingVehicle.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "particles/systems/EventAnimatedNapalmLaunch.h"
#include "particles/systems/ParticleSystemAnimatedNapalm.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIMissileBomberBomb);

using aigeometry::Normalised;
using aigeometry::Row;

namespace {

// Members are looked up by these names when saving and loading, so declaring, reading and writing
// must share them; a name not found is passed over and its value keeps what it had.
const char* const kMatrix0 = "m_AIMatrix_0_";
const char* const kMatrix1 = "m_AIMatrix_1_";
const char* const kVel0 = "m_AIVel_0_";
const char* const kVel1 = "m_AIVel_1_";
const char* const kTime0 = "m_AITime_0_";
const char* const kTime1 = "m_AITime_1_";
const char* const kNapalm = "m_bNapalm";

// A terrain hit on the segment; false when it meets none.
bool GroundHit(const Vec3& from, const Vec3& to, WorldObject* spared, Vec3& at) {
    Collider ray;
    ray.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    ray.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
    // A miss leaves "at" untouched, so callers can keep a point of their own.
    if (!WorldQueryManager::Instance().Collide(ray, spared)) return false;
    at = ray.m_Query.m_Contact;
    return true;
}

float NotBelowZero(float value) {
    // The finite test comes first because std::max(NaN, 0) gives back the NaN. So -3 and NaN
    // become 0, and 2.5 stays.
    return std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
}

}  // namespace

AIMissileBomberBomb::AIMissileBomberBomb() {
    SetStorageClass(STORAGE_INSTANCE);
    m_ModelRef.SetByName(kModelName);
    Wear(m_ModelRef.Get());
}

AIMissileBomberBomb::AIMissileBomberBomb(ResourcePtr<ResourceObjectModel> model) {
    SetStorageClass(STORAGE_INSTANCE);
    // Without a model the reference stays empty and Wear does nothing; ReadVariables tries again.
    if (model.Get()) m_ModelRef.Set(model.Get());
    Wear(m_ModelRef.Get());
}

void AIMissileBomberBomb::Wear(ResourceObjectModel* model) {
    if (!model) return;
    SetModel(model);
    GetRenderInstance()->SetModel(model->GetRenderModel());
    GetRenderInstance()->SetVisible(true);
    UpdateBounds();
}

ParticleSystemAnimatedNapalm* AIMissileBomberBomb::GetNapalm() const {
    return ObjectRegistry::Instance().FindLiveAs<ParticleSystemAnimatedNapalm>(m_Napalm);
}

void AIMissileBomberBomb::Launch(const Vec3& position, const Vec3& velocity, bool napalm, WorldObject* target) {
    // One clock reading serves both times, so their difference is exactly the travel time.
    const double now = airules::Now();
    m_bNapalm = napalm;
    m_GoneOff = false;
    m_AITime_0_ = now;
    Vec3 forward;
    if (!Normalised(velocity, forward)) {
        // Dropped from a craft at rest: nowhere to fall along.
        m_AIVel_0_ = m_AIVel_1_ = {0, 0, 0};
        m_AIMatrix_0_ = m_AIMatrix_1_ = MatrixTranslation(position.x, position.y, position.z);
        // Equal times make Process go off before it interpolates over an empty span.
        m_AITime_1_ = now;
        SetMatrix(m_AIMatrix_0_);
        SetActive(true);
        return;
    }
    const float speed = Vec3Length(velocity);
    // Released at (100, 0, 0), the bomb ends with (70.7, -70.7, 0), nearly the same speed but 45
    // degrees down. Released straight down at 100 it ends at 141.4, since both terms then point
    // down.
    m_AIVel_0_ = velocity;
    // About 45 degrees steeper at the end.
    m_AIVel_1_ = velocity * 0.707f - Vec3{0, 0.707f * speed, 0};
    const Matrix44 fallback = MatrixTranslation(position.x, position.y, position.z);
    m_AIMatrix_0_ = AIFlyingVehicle::FrameFromForward(forward, position, fallback);
    // Five times the sum is the mean velocity over 10 seconds: (100, 0, 0) gives an end 853.5
    // ahead and 353.5 below. The ground is searched on the straight line to it, not along the
    // curve, and without a hit this point is the end.
    Vec3 end = position + (m_AIVel_0_ + m_AIVel_1_) * 5.0f;
    if (target) {
        // Read once: a target that moves later is not followed.
        end = target->GetPosition();
    } else {
        Vec3 hit;
        if (GroundHit(position, end, this, hit)) end = hit;
    }
    Vec3 endForward;
    // A release straight up cancels out (70.7 - 70.7 at speed 100) and leaves no end heading, so
    // the release heading is kept.
    if (!Normalised(m_AIVel_1_, endForward)) endForward = forward;
    m_AIMatrix_1_ = AIFlyingVehicle::FrameFromForward(endForward, end, m_AIMatrix_0_);
    const float mean = (Vec3Length(m_AIVel_1_) + speed) * 0.5f;
    m_AITime_1_ = now + AIFlyingVehicle::TravelTime(end - position, m_AIVel_0_, m_AIVel_1_, mean, 0.25f, 0.75f);
    SetMatrix(m_AIMatrix_0_);
    SetActive(true);
}

void AIMissileBomberBomb::Process() {
    // The deletion is queued, not immediate, so this keeps a further call from going off twice.
    if (m_GoneOff) return;
    const double now = airules::Now();
    if (now >= m_AITime_1_) {
        GoOff();
        return;
    }
    Vec3 position;
    HermiteInterpolate(position, now, m_AITime_0_, m_AITime_1_, Row(m_AIMatrix_0_, 3), Row(m_AIMatrix_1_, 3), m_AIVel_0_,
                       m_AIVel_1_);
    const double span = m_AITime_1_ - m_AITime_0_;
    const float s = span > 0.0 ? float((now - m_AITime_0_) / span) : 1.0f;
    // Smoothstep, so the turn starts and ends gently: a quarter of the time gives 0.156 of the
    // turn, half gives 0.5.
    const float g = 3.0f * s * s - 2.0f * s * s * s;
    Matrix44 pose;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pose.m[r][c] = (1.0f - g) * m_AIMatrix_0_.m[r][c] + g * m_AIMatrix_1_.m[r][c];
    // Blending element by element leaves axes that are neither unit length nor perpendicular, so
    // they are repaired here. The blended translation lies on the straight line between the keys
    // and is then replaced by the curve's point.
    MatrixOrthogonalise(pose);
    MatrixSetTranslation(pose, position);
    SetMatrix(pose);
}

void AIMissileBomberBomb::GoOff() {
    m_GoneOff = true;
    // The point of the last pose set by Process or Launch, not the end key.
    const Vec3 at = GetMatrixPosition();
    if (m_bNapalm)
        LayNapalm(at);
    else
        Blast(at);
    SetActive(false);
    // Left to an event because Process may still be running on this object.
    new EventDeleteAbstract(this, 0.0);
}

void AIMissileBomberBomb::Blast(const Vec3& at) {
    const float force = airules::Tuning(TUNE_BLAST_FORCE);
    const float hotSpot = NotBelowZero(airules::Tuning(TUNE_BLAST_HOTSPOT));
    // The explosion's picture and the damage share this value, so tuning it changes both.
    const float fallOff = NotBelowZero(airules::Tuning(TUNE_BLAST_FALLOFF));
    (new ParticleSystemExplosion)->Trigger(at, fallOff);
    DamageInfo damage(at, {0, 1, 0}, at, nullptr, 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = force;
    ColliderBlast blast(damage, hotSpot, fallOff, this, true, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
}

void AIMissileBomberBomb::LayNapalm(const Vec3& at) {
    const float count = airules::Tuning(TUNE_NAPALM_COUNT);
    // A line is at most kMostBursts long; a count below 1 lays none.
    const int32_t bursts = std::isfinite(count) ? int32_t(std::clamp(count, 0.0f, float(kMostBursts))) : 0;
    const double spacing = double(airules::Tuning(TUNE_NAPALM_TIME));
    const float size = airules::Tuning(TUNE_NAPALM_SIZE);
    auto* napalm = new ParticleSystemAnimatedNapalm;
    m_Napalm = napalm;
    napalm->SetSizeAndDamage(size, airules::Tuning(TUNE_NAPALM_FORCE), airules::Tuning(TUNE_NAPALM_HOTSPOT),
                      airules::Tuning(TUNE_NAPALM_FALLOFF));
    Vec3 point = at;
    // The spacing is both the delay between bursts and the time travelled at the end velocity
    // without its height. With (70.7, -70.7, 0) and 0.1, bursts lie 7.07 apart, each 0.1 later.
    const Vec3 step{m_AIVel_1_.x * float(spacing), 0.0f, m_AIVel_1_.z * float(spacing)};
    // All launches are queued now with their own times, and they refer to the napalm system, not
    // to this bomb, so the line can finish after the bomb is deleted.
    double time = airules::Now();
    for (int32_t i = 0; i < bursts; ++i) {
        Vec3 ground;
        // A hit moves the point itself, so the next search starts from this burst's ground and the
        // line follows slopes. A miss keeps the previous height.
        if (GroundHit({point.x, point.y + kGroundSearch, point.z}, {point.x, point.y - kGroundSearch, point.z}, this,
                      ground))
            point = ground;
        const float r = 0.5f + float(airules::Fraction());
        // The lift goes into the event's position only; added to the point, it would pile up from
        // burst to burst. Size 4 with r at 1 lifts by 2.
        new EventAnimatedNapalmLaunch(napalm, {point.x, point.y + r * size * 0.5f, point.z}, r, time);
        point = point + step;
        time += spacing;
    }
}

// ---- Quick save -------------------------------------------------------------------------------------

void AIMissileBomberBomb::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    GetVariableSet()->Add(group);
    group->Add(new PQVariableSetMatrix(kMatrix0));
    group->Add(new PQVariableSetMatrix(kMatrix1));
    group->Add(new PQVariableSetVector3(kVel0));
    group->Add(new PQVariableSetVector3(kVel1));
    group->Add(new PQVariableDouble(kTime0, 0.0));
    group->Add(new PQVariableDouble(kTime1, 0.0));
    group->Add(new PQVariableBool(kNapalm, false));
    // The group stays locked except while WriteVariables fills it.
    group->SetLocked(kVariableValueLocked);
}

void AIMissileBomberBomb::ReadVariables() {
    WorldObjectModel::ReadVariables();
    if (!GetModel()) Wear(m_ModelRef.Get());
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableSetMatrix>(group, kMatrix0)) m_AIMatrix_0_ = v->GetValue();
    if (auto* v = FindMember<PQVariableSetMatrix>(group, kMatrix1)) m_AIMatrix_1_ = v->GetValue();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kVel0)) m_AIVel_0_ = v->GetValue();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kVel1)) m_AIVel_1_ = v->GetValue();
    // A time that is NaN or infinite is refused, since the clock would never reach such an end and
    // the bomb would never go off.
    if (auto* v = FindMember<PQVariableDouble>(group, kTime0); v && std::isfinite(v->Get())) m_AITime_0_ = v->Get();
    if (auto* v = FindMember<PQVariableDouble>(group, kTime1); v && std::isfinite(v->Get())) m_AITime_1_ = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kNapalm)) m_bNapalm = v->Get();
    // Not saved: a loaded bomb is taken as still falling.
    m_GoneOff = false;
    SetActive(true);
}

void AIMissileBomberBomb::WriteVariables() {
    WorldObjectModel::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    PQVariableSet* group = FindMember<PQVariableSet>(GetVariableSet(), kQuickSaveGroup);
    if (!group) return;
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableSetMatrix>(group, kMatrix0)) v->SetValue(m_AIMatrix_0_);
    if (auto* v = FindMember<PQVariableSetMatrix>(group, kMatrix1)) v->SetValue(m_AIMatrix_1_);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kVel0)) v->SetValue(m_AIVel_0_);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kVel1)) v->SetValue(m_AIVel_1_);
    // Both times are absolute clock readings, not time left, so the fall resumes correctly only
    // against a clock that is restored too.
    if (auto* v = FindMember<PQVariableDouble>(group, kTime0)) v->SetValue(m_AITime_0_);
    if (auto* v = FindMember<PQVariableDouble>(group, kTime1)) v->SetValue(m_AITime_1_);
    if (auto* v = FindMember<PQVariableBool>(group, kNapalm)) v->SetValue(m_bNapalm);
    group->SetLocked(kVariableValueLocked);
}
