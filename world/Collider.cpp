/*
 * Decides what a collision pass does with each object handed to Visit: remember it, damage it, or
 * rank it as a target. The blast, rail gun and shotgun colliders test the object again with a
 * local query, then build a DamageInfo from that contact and apply it at once. The target sight
 * only ranks candidates in Visit and needs End afterwards to cast sight rays and set m_Accepted,
 * whereas the static gun collider settles its best target during the visits. Game knowledge such
 * as priorities, entity kinds and random numbers comes from one shared ColliderHost, and kept
 * object pointers are mostly looked up in the registry again before use.
 */
#include "world/Collider.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "world/CollisionInfo.h"
#include "world/WorldObject.h"
#include "world/WorldQueryManager.h"

namespace {

InterfaceHook<ColliderHost> g_Host("world/Collider.h:SetColliderHost");

// Entity kinds the colliders ask about (the AI's numbering).
constexpr int kTypePlayer = 4;
constexpr int kTypeBugWarriorBase = 14;
// Tuning values of the group "BlastCameraShake".
constexpr int kShakeTime = 12;
constexpr int kShakeScale = 13;
// First of three consecutive values, one per axis, read as this index plus 0, 1 and 2. They are in
// degrees and go through kDegToRad before use.
constexpr int kShakeMaxAngleX = 14;
constexpr float kDegToRad = 0.017452f;
// The physics blast's conversion of damage into impulse.
constexpr float kPhysicsDamageScale = 1000000.0f;
// The reciprocal of kPhysicsDamageScale, so damage times intensity stays the same apart from
// rounding.
constexpr float kPhysicsIntensityScale = 0.000001f;
// The rail gun's bias: always the most detailed shape.
constexpr int kRailGunPlayerBias = 10;
// The most doubling steps of the sight sharpness that still change a float.
constexpr int kMaxSharpnessSteps = 64;

// Turns a kept pointer into one that may be dereferenced: null when the pointer is null or the
// registry no longer finds a live WorldObject for it.
WorldObject* Live(WorldObject* object) {
    return object ? ObjectRegistry::Instance().FindLiveAs<WorldObject>(object) : nullptr;
}

Abstract* LiveAbstract(Abstract* object) {
    return object ? ObjectRegistry::Instance().FindLive(object) : nullptr;
}

// Rows 0 to 2 are the frame's axes and row 3 its position, which is how the callers below use
// them.
Vec3 ColliderRow(const Matrix44& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

Vec3 BoxCentre(const WorldObject* object) {
    AABoundingBox box = object->GetWorldBox();
    return box.GetCentre();
}

}  // namespace

// A point taken back through the matrix (by its inverse; a matrix without one takes off only
// its translation), the inverse made again only when the matrix's bytes changed.
Vec3 ColliderGenerateListStaticGunAutoTargetting::KeptInverse::TakeBack(const Vec3& point, const Matrix44& m) {
    // Compares with a stored copy rather than an address, so a matrix its owner changes in place
    // is still noticed.
    if (!known || std::memcmp(&source, &m, sizeof(Matrix44)) != 0) {
        source = m;
        invertible = MatrixInverse(inverse, nullptr, m);
        known = true;
    }
    if (!invertible) return point - ColliderRow(m, 3);
    return Vec3TransformCoord(point, inverse);
}

void SetColliderHost(ColliderHost* host) {
    g_Host = host;
}

ColliderHost* GetColliderHost() {
    return g_Host;
}

void Collider::Visit(WorldObject* object) {
    // A later hit replaces an earlier one, so m_Accepted ends as the last visited object that
    // reported a hit.
    if (object->TestCollider(*this)) m_Accepted = object;
}

// ---- Blasts ---------------------------------------------------------------------------------

ColliderBlast::ColliderBlast(DamageInfo& damage, float innerRadius, float outerRadius,
                             WorldObject* spared, bool shake, bool occlusion)
    : m_Damage(&damage), m_InnerRadius(innerRadius), m_OuterRadius(outerRadius),
      m_Spared(spared), m_Occlusion(occlusion) {
    // Without a spared object the aggressor takes that role, or nobody if it is dead or not a
    // WorldObject. Sparing matters only to the occlusion ray in Visit; the spared object itself
    // can still be damaged.
    if (!m_Spared) m_Spared = dynamic_cast<WorldObject*>(LiveAbstract(damage.m_pAggressor));
    const Vec3& o = damage.m_Origin;
    m_Query.Set(o, o, outerRadius, 1, 1, 1);
    ColliderHost* host = g_Host;
    Vec3 player;
    // GetPlayerPosition comes last because it also fills `player`, which everything below relies
    // on.
    if (!shake || !host || !host->IsSinglePlayer() || !host->GetPlayerPosition(player)) return;
    const float d2 = Vec3LengthSq(player - o);
    const TuningDataManager* tuning = TuningDataManager::Instance();
    const double start = host->GetGameTime();
    const double end = start + tuning->GetValue(kShakeTime);
    float t = tuning->GetValue(kShakeScale) * damage.m_Intensity[DAMAGETYPE_BLAST];
    // The shake falls with the square of the distance, and a player exactly at the origin skips
    // the division. With scale 2, intensity 100 and distance 10, t is 200 / 100 = 2, which each
    // axis then caps at its own maximum angle.
    if (d2 > 0) t /= d2;
    const Vec3 amplitudes{std::min(t, tuning->GetValue(kShakeMaxAngleX) * kDegToRad),
                          std::min(t, tuning->GetValue(kShakeMaxAngleX + 1) * kDegToRad),
                          std::min(t, tuning->GetValue(kShakeMaxAngleX + 2) * kDegToRad)};
    host->StartCameraShake(start, end, amplitudes);
}

// Gives 1 up to the inner radius, then falls linearly to 0 at the outer one. With radii 2 and 10,
// a point at distance 4 gets 1 - 2/8 = 0.75. The direction is written even when the result is 0,
// and is straight up for a point at the origin.
float ColliderBlast::GetFalloff(const Vec3& point, Vec3* direction) const {
    const Vec3 d = point - m_Damage->m_Origin;
    const float e = Vec3Length(d);
    if (direction) *direction = e > 0 ? d / e : Vec3{0, 1, 0};
    // Written as a negated comparison so that a distance that is not a number also gives 0.
    if (!(e < m_OuterRadius)) return 0.0f;
    // Beyond the inner radius the outer one is larger, so the span is never zero here.
    if (e <= m_InnerRadius) return 1.0f;
    return 1.0f - (e - m_InnerRadius) / (m_OuterRadius - m_InnerRadius);
}

void ColliderBlast::Visit(WorldObject* object) {
    const Vec3 origin = m_Damage->m_Origin;
    Collider local;
    local.m_Query.m_TypeMask = COLTYPE_OBJECT;
    local.m_Query.Set(origin, origin, m_OuterRadius, 1, 1, 1);
    if (!object->TestCollider(local)) return;
    // Contact and normal are copied out now because the same query is set again for the occlusion
    // ray.
    const Vec3 P = local.m_Query.m_Contact;
    const Vec3 normal = local.m_Query.m_Normal;
    const float f = GetFalloff(P);
    // A contact within the inner radius has full falloff and is never checked for cover.
    if (m_Occlusion && f < 1.0f) {
        const Vec3 dir = P - origin;
        if (Vec3LengthSq(dir) > 0) {
            // The ray runs from the contact back towards the origin but stops at the inner radius.
            // With an inner radius of 2 and a contact at distance 5, only what lies between 5 and
            // 2 can shield the object.
            local.m_Query.Set(P, origin + Vec3Normalize(dir) * m_InnerRadius, 0, 1, 1, 1);
            WorldObject* blocker = WorldQueryManager::Instance().Collide(local, object);
            // The spared object never blocks.
            if (blocker && blocker != m_Spared) return;
        }
    }
    DamageInfo hit(P, normal, origin, LiveAbstract(m_Damage->m_pAggressor), m_Damage->m_fDamage);
    // Only the intensities are weakened by distance; m_fDamage is passed on in full.
    for (int i = 0; i < DamageInfo::kIntensityCount; ++i)
        hit.m_Intensity[i] = f * m_Damage->m_Intensity[i];
    object->ApplyDamage(hit);
}

ColliderBlastPhysics::ColliderBlastPhysics(DamageInfo& damage, float innerRadius,
                                           float outerRadius, bool occlusion)
    : ColliderBlast(damage, innerRadius, outerRadius, nullptr, false, occlusion) {
    // This changes the caller's DamageInfo, to which the base class keeps a pointer, so Visit
    // reads the scaled values. Building a second physics blast from the same DamageInfo would
    // scale it twice.
    damage.m_fDamage *= kPhysicsDamageScale;
    for (float& intensity : damage.m_Intensity) intensity *= kPhysicsIntensityScale;
}

// ---- Target sight ---------------------------------------------------------------------------

ColliderTargetSight::ColliderTargetSight(WorldObject* viewer, float nearRange, float farRange,
                                         float sightingChance, int32_t sharpness,
                                         bool noNearShortcut)
    : m_Viewer(viewer), m_Near(nearRange), m_Far(farRange), m_SightingChance(sightingChance),
      m_Sharpness(sharpness), m_NoNearShortcut(noNearShortcut) {
    Matrix44 view;
    if (Live(viewer)) viewer->GetTransform(view);
    // Eye and forward are taken once here, so a viewer that moves later does not move the sight.
    // Visit's angle term assumes the forward row has unit length.
    m_Eye = ColliderRow(view, 3);
    m_Forward = ColliderRow(view, 2);
}

void ColliderTargetSight::Visit(WorldObject* object) {
    ColliderHost* host = g_Host;
    WorldObject* viewer = Live(m_Viewer);
    if (!host || !viewer) return;
    const float p = host->GetTargetPriority(viewer, object);
    if (!(p > 0)) return;
    const Vec3 d = BoxCentre(object) - m_Eye;
    const float lengthSq = Vec3LengthSq(d);
    const float f = lengthSq > 0 ? 1.0f / lengthSq : FLT_MAX;
    if (!(f > m_Candidates[kCandidateCount - 1].score)) return;
    // Anything nearer than m_Near skips the chance roll and goes straight to the ranking.
    if (lengthSq > 0 && lengthSq >= m_Near * m_Near) {
        const float length = std::sqrt(lengthSq);
        // Maps the cosine of the angle off the forward axis to 0 (behind) through 1 (straight
        // ahead).
        float h = Vec3Dot(d, m_Forward) * 0.5f / length + 0.5f;
        const int steps = std::min(std::abs(m_Sharpness), kMaxSharpnessSteps);
        // Positive sharpness pushes h towards 1 and negative towards 0, once per step: from 0.5,
        // one step gives 0.75 or 0.25.
        for (int i = 0; i < steps; ++i) h = m_Sharpness > 0 ? 1 - (1 - h) * (1 - h) : h * h;
        // Without a span between the ranges, nothing beyond the near range is seen.
        if (!(m_Far > m_Near)) return;
        const float v = (length - m_Near) / (m_Far - m_Near);
        // The distance term is 1 at the near range and 0 at the far one. With ranges 10 and 50, a
        // length of 30 gives v = 0.5 and a factor of 0.75; beyond the far range it turns negative.
        const float chance = h * (1 - v * v) * m_SightingChance;
        if (!(host->Random() < chance)) return;
    }
    const float score = f * p;
    // Finds the slot that keeps scores falling. An equal score goes behind the one already there,
    // and the last candidate drops out when the rest shift down.
    int at = 0;
    while (at < kCandidateCount && !(score > m_Candidates[at].score)) ++at;
    if (at == kCandidateCount) return;
    for (int i = kCandidateCount - 1; i > at; --i) m_Candidates[i] = m_Candidates[i - 1];
    m_Candidates[at] = {object, score};
}

// Must run after the visits, since it works through the candidates they gathered, best score
// first, and settles on the first one a ray reaches.
void ColliderTargetSight::End() {
    Collider local;
    local.m_Query.m_TypeMask = COLTYPE_SIGHT;
    WorldObject* viewer = Live(m_Viewer);
    WorldObject* best = nullptr;
    for (const Candidate& candidate : m_Candidates) {
        if (!candidate.object) break;
        // A visit of another query may have destroyed a candidate.
        WorldObject* object = Live(candidate.object);
        if (!object) continue;
        Vec3 T = BoxCentre(object);
        // A near object is kept as a fallback even if its rays are blocked, but a later candidate
        // that is seen still replaces it.
        if (!m_NoNearShortcut && Vec3LengthSq(T - m_Eye) < m_Near * m_Near) best = object;
        bool seen = false;
        for (int ray = 0; ray < 3 && !seen; ++ray) {
            local.m_Query.Set(m_Eye, T, 0, 1, 1, 1);
            WorldObject* hit = WorldQueryManager::Instance().Collide(local, viewer);
            seen = !hit || hit == object;
            if (!Live(object)) break;
            // The first ray aims at the box's centre, the second at its top and the third at its
            // bottom. The object must be known to be alive before its box is read.
            T.y = ray == 0 ? object->GetWorldBox().GetMax().y : object->GetWorldBox().GetMin().y;
        }
        if (seen) {
            best = object;
            break;
        }
    }
    m_Accepted = best;
}

// ---- Weapons --------------------------------------------------------------------------------

void ColliderRailGunApply::Visit(WorldObject* object) {
    if (object->GetCollisionInfo().GetFlags() & COLTYPE_TERRAIN) return;
    // The shooter and its bias are looked up once a pass, again only after something died (a
    // beam through a thousand objects otherwise asked the registry and the host each time).
    if (m_ResolvedAt != ObjectRegistry::DeathCount()) {
        m_ResolvedAt = ObjectRegistry::DeathCount();
        m_LiveShooter = Live(m_Shooter);
        m_ShooterBias = m_LiveShooter && g_Host && g_Host->IsA(m_LiveShooter, kTypePlayer) ? kRailGunPlayerBias : 0;
    }
    WorldObject* shooter = m_LiveShooter;
    Collider local;
    local.m_LevelBias = m_ShooterBias;
    // Each object is tested with a fresh copy of the beam, so a contact written for one does not
    // alter the beam for the next.
    local.m_Query = m_Query;
    local.m_Query.m_TypeMask = COLTYPE_BULLET;
    if (!object->TestCollider(local)) return;
    DamageInfo hit(local.m_Query.m_Contact, local.m_Query.m_Normal, m_Query.m_Start, shooter, m_Damage);
    hit.m_Intensity[DAMAGETYPE_PIERCEHARD] = m_Strength;
    object->ApplyDamage(hit);
    if (g_Host) g_Host->RailGunHitEffect(local.m_Query.m_Contact, local.m_Query.m_Normal);
}

void ColliderShotgunBlast::Setup(WorldObject* shooter, float x, float y, float z, float dx,
                                 float dy, float dz, float radius, float coneHalfAngle,
                                 float strength) {
    m_Shooter = shooter;
    m_Position = {x, y, z};
    // Stored as given: the cone test in Visit divides only by the contact's distance, so the
    // direction must have unit length.
    m_Direction = {dx, dy, dz};
    m_Radius = radius;
    m_CosCone = std::cos(coneHalfAngle);
    m_Strength = strength;
    m_Query.Set(m_Position, m_Position, radius, 1, 1, 1);
}

void ColliderShotgunBlast::Visit(WorldObject* object) {
    if (object->GetCollisionInfo().GetFlags() & COLTYPE_TERRAIN) return;
    // A blast without a radius reaches nothing (and would divide by zero).
    if (!(m_Radius > 0)) return;
    Collider local;
    local.m_Query.m_TypeMask = COLTYPE_OBJECT;
    local.m_Query.Set(m_Position, m_Position, m_Radius, 1, 1, 1);
    if (!object->TestCollider(local)) return;
    const Vec3 d = local.m_Query.m_Contact - m_Position;
    const float length = Vec3Length(d);
    // A contact at the muzzle itself counts as inside the cone.
    if (length > 0 && !(Vec3Dot(d, m_Direction) / length > m_CosCone)) return;
    // Strength falls with the square of the remaining distance: at half the radius, g is 0.5 and a
    // quarter of m_Strength is left.
    const float g = 1 - length / m_Radius;
    DamageInfo hit(local.m_Query.m_Contact, local.m_Query.m_Normal, m_Position, Live(m_Shooter),
                   1.0f);
    hit.m_Intensity[DAMAGETYPE_BLAST] = g * g * m_Strength;
    object->ApplyDamage(hit);
}

void ColliderGenerateListStaticGunAutoTargetting::Setup(const Matrix44& rest, const Matrix44& gun,
                                                        float pitchLimit, float yawLimit, float range) {
    // Only the addresses are kept, so both matrices must outlive this collider's visits. The box
    // below is worked out from their present values and moves only when Setup runs again.
    m_Rest = &rest;
    m_Gun = &gun;
    m_PitchLimit = pitchLimit;
    m_YawLimit = yawLimit;
    m_Range = range;
    AABoundingBox box;
    box.Reset();
    box.AddPoint(ColliderRow(gun, 3));
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j) {
            // Five steps per axis cover the whole aiming range: a yaw limit of 0.6 gives -0.6,
            // -0.3, 0, 0.3 and 0.6.
            const Matrix44 turn =
                MatrixRotationYawPitchRoll(j * yawLimit * 0.5f, i * pitchLimit * -0.5f, 0);
            box.AddPoint(Vec3TransformCoord(Vec3TransformCoord({0, 0, range}, turn), rest));
        }
    m_Query.m_SweptBox = box;
}

void ColliderGenerateListStaticGunAutoTargetting::Reset() {
    m_Accepted = nullptr;
    // The largest finite float, so the first suitable target beats it. Without a reset, the best
    // key of an earlier pass would go on turning targets away.
    m_BestKey = 3.4028235e38f;
}

void ColliderGenerateListStaticGunAutoTargetting::Visit(WorldObject* object) {
    if (!g_Host || !m_Rest || !m_Gun || !g_Host->IsA(object, kTypeBugWarriorBase)) return;
    const Matrix44& baseMatrix = *m_Rest;
    const Matrix44& barrelMatrix = *m_Gun;
    const Vec3 T = g_Host->GetTargetPoint(object);
    const Vec3 l = m_GunInverse.TakeBack(T, barrelMatrix);
    // The squared distance from the barrel's axis, so the target needing the least aim correction
    // wins, not the nearest: (3, 4, 20) in the gun's frame gives 25.
    const float key = l.x * l.x + l.y * l.y;
    if (!(Vec3LengthSq(l) < m_Range * m_Range) || !(key < m_BestKey)) return;
    const Vec3 m = m_RestInverse.TakeBack(T, baseMatrix);
    // The limits are measured in the rest frame, not from where the barrel points now. A target
    // behind the mount gives angles beyond a quarter turn.
    const float yaw = std::atan2(m.x, m.z);
    const float pitch = std::atan2(m.y, m.z);
    if (!(-m_YawLimit < yaw && yaw < m_YawLimit && -m_PitchLimit < pitch && pitch < m_PitchLimit))
        return;
    Collider sight;
    sight.m_Query.m_TypeMask = COLTYPE_SIGHT;
    const Vec3 from = ColliderRow(barrelMatrix, 3) + ColliderRow(barrelMatrix, 1) * 0.25f + ColliderRow(barrelMatrix, 2) * 0.875f;
    sight.m_Query.Set(from, T, 0, 1, 1, 1);
    WorldObject* hit = WorldQueryManager::Instance().Collide(sight, nullptr);
    if (hit && hit != object) return;
    // The key is stored only once the line of sight is clear, so a blocked target cannot shut out
    // a visible one further off the axis.
    m_Accepted = object;
    m_BestKey = key;
}
