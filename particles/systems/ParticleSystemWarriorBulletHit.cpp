/*
 * Runs one bullet-impact effect from launch to self-deletion. The constructors take a render type
 * and texture rectangles from a resource; Start sets the time span, launches three particles and
 * may schedule a terrain splat; Process then advances them each frame until the span ends and
 * queues a delete event. Start and Process both read session game time, so their times can be
 * compared. The live and splat counters are plain statics without locking, so systems must not be
 * made, started or destroyed on two threads at once.
 */
#include "particles/systems/ParticleSystemWarriorBulletHit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/Builder.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/systems/EventDecal.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemWarriorBulletHit, 0);

namespace {

constexpr int kWarriorBulletHitParticleProcessGroup = 2;
constexpr float kStep = 0.5f;  // each step of the predicted fall, in seconds
// A step's fall: the velocity loses gravity × step, and the way runs (V + V') × step / 2.
const Vec3 kStepFall{0.0f, ParticleSystemWarriorBulletHit::kGravity * kStep, 0.0f};

ResourcePtr<ResourceParticleWarriorBulletHit>& WarriorBulletHitSharedResource() {
    static ResourcePtr<ResourceParticleWarriorBulletHit> resource{
        std::string(ResourceParticleWarriorBulletHit::kDefaultName)};
    return resource;
}

ResourcePtr<ResourceDecal>& DefaultSplat(int index) {
    static ResourcePtr<ResourceDecal> decals[2] = {
        ResourcePtr<ResourceDecal>(std::string(ParticleSystemWarriorBulletHit::kDefaultSplat1)),
        ResourcePtr<ResourceDecal>(std::string(ParticleSystemWarriorBulletHit::kDefaultSplat2)),
    };
    return decals[index];
}

bool WarriorBulletHitFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// White with the alpha byte of 255 × fade, truncated.
uint32_t WhiteFaded(float fade) {
    // A fade of 0.5 gives 127.5, cut to 127, so the colour is 0x7FFFFFFF. The clamp keeps a fade
    // outside 0..1 from spilling past the alpha byte.
    const float a = std::clamp(255.0f * fade, 0.0f, 255.0f);
    return (uint32_t(a) << 24) | 0x00FFFFFFu;
}

}  // namespace

ParticleSystemWarriorBulletHit::ParticleSystemWarriorBulletHit() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kWarriorBulletHitParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    ++s_Live;
    TakeLook(WarriorBulletHitSharedResource().Get());
}

ParticleSystemWarriorBulletHit::ParticleSystemWarriorBulletHit(ResourcePtr<ResourceParticleWarriorBulletHit> resource) {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kWarriorBulletHitParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    ++s_Live;
    TakeLook(resource.Get());
    m_StartTime = GameTime::GetSessionGameTime();
    m_EndTime = m_StartTime + 1.0;
}

// Delegating means the object is still counted alive once. The flag is set whatever the two
// handles hold, so Start never falls back to the default splats here.
ParticleSystemWarriorBulletHit::ParticleSystemWarriorBulletHit(ResourcePtr<ResourceParticleWarriorBulletHit> resource,
                                                               ResourcePtr<ResourceDecal> splat1,
                                                               ResourcePtr<ResourceDecal> splat2)
    : ParticleSystemWarriorBulletHit(std::move(resource)) {
    m_Splat1 = splat1;
    m_Splat2 = splat2;
    m_OwnDecals = true;
}

ParticleSystemWarriorBulletHit::~ParticleSystemWarriorBulletHit() {
    --s_Live;
}

// Gives all three particles the same type and list. A null resource leaves the type null and the
// rectangles as they were, and the collect methods then add nothing. The sizes start at 0: Start
// sizes the shell piece, while the blob and the spray wait for Process.
void ParticleSystemWarriorBulletHit::TakeLook(ResourceParticleWarriorBulletHit* resource) {
    ParticleType* type = nullptr;
    if (resource) {
        type = LoadedRenderTypeOf(resource->m_ParticleType);
        m_ShellRectangle = resource->m_ShellPiece;
        m_BlobRectangle = resource->m_BloodBlob;
        m_SprayRectangle = resource->m_BloodSpray;
    }
    for (ParticleMoving* particle : {&m_ShellPiece, &m_BloodBlob, &m_BloodSpray}) {
        particle->m_User = this;
        particle->m_Type = type;
        particle->m_RenderList = ListOf(m_RenderTarget, type);
        particle->m_Width = particle->m_Height = 0.0f;
    }
}

// One draw gives four orientations: bit 0 orders U and bit 1 orders V. With bit 0 set and bit 1
// clear, U runs min to max and V runs max to min.
void ParticleSystemWarriorBulletHit::Mirror(ParticleMoving& particle, const Rectangle& t) {
    const uint32_t flip = ParticleRandomR250();
    particle.m_U0 = (flip & 1u) ? t.minU : t.maxU;
    particle.m_U1 = (flip & 1u) ? t.maxU : t.minU;
    particle.m_V0 = (flip & 2u) ? t.minV : t.maxV;
    particle.m_V1 = (flip & 2u) ? t.maxV : t.minV;
}

void ParticleSystemWarriorBulletHit::Start(const Vec3& position, const Vec3& direction, float scale) {
    m_Scale = scale;
    m_StartTime = GameTime::GetSessionGameTime();
    if (!WarriorBulletHitFinite(position) || !WarriorBulletHitFinite(direction) || !std::isfinite(scale)) {
        m_EndTime = m_StartTime;  // nothing to show: gone at the first frame
        return;
    }
    // A scale of 0 gives a span of 0: the end equals the start, and Process returns before it
    // would divide by the span.
    const double duration = std::sqrt(double(std::max(scale, 0.0f)));
    m_EndTime = m_StartTime + duration;
    m_Position = position;
    m_Direction = direction;
    ResetBounds(position);

    // The shell piece always starts upwards of the direction, sized by the span.
    m_ShellPiece.m_Position = position;
    {
        // Named locals fix the order of the draws: the first goes to z, the third to x. For draws
        // from 0 to 1 the direction gains up to 2.5 either way in x and z, and 0 to 5 upwards.
        const float u1 = ParticleRandomUnit(), u2 = ParticleRandomUnit(), u3 = ParticleRandomUnit();
        m_ShellPiece.m_Velocity = {direction.x + 5.0f * (0.5f - u3), direction.y + 5.0f * u2,
                                   direction.z + 5.0f * (0.5f - u1)};
    }
    const float span = float(duration);
    m_ShellPiece.m_Height = (0.25f * ParticleRandomUnit() + 0.125f) * span;
    m_ShellPiece.m_Width = (0.25f * ParticleRandomUnit() + 0.125f) * span;
    m_ShellPiece.m_Colour = 0xFFFFFFFFu;
    Mirror(m_ShellPiece, m_ShellRectangle);

    m_BloodBlob.m_Position = position;
    {
        const float u6 = ParticleRandomUnit(), u7 = ParticleRandomUnit(), u8 = ParticleRandomUnit();
        m_BloodBlob.m_Velocity = direction * 0.5f + Vec3{5.0f * (0.5f - u8), 5.0f * u7, 5.0f * (0.5f - u6)};
    }
    m_BloodBlob.m_Colour = 0xFFFFFFFFu;
    Mirror(m_BloodBlob, m_BlobRectangle);

    m_BloodSpray.m_Position = position;
    m_BloodSpray.m_Velocity = {0, 0, 0};
    m_BloodSpray.m_Colour = 0xFFFFFFFFu;
    Mirror(m_BloodSpray, m_SprayRectangle);

    // Every other hit on average: bit 1 of the draw set means no splat.
    if (ParticleRandomR250() & 2u) return;
    Vec3 point, normal;
    double ahead = 0.0;
    if (!PredictSplat(position, direction, point, normal, ahead)) return;
    // Drawn only once terrain was found, so a fall that meets none takes one value fewer from the
    // generator.
    const bool first = (ParticleRandomR250() & 1u) != 0;
    ResourceDecal* decal = m_OwnDecals ? (first ? m_Splat1 : m_Splat2).Get() : DefaultSplat(first ? 0 : 1).Get();
    auto* event = new EventDecal;
    event->Setup(m_StartTime + ahead, decal, point, normal, -1.0f);
    ++s_Splats;
}

// Follows the fall as two straight chords whose ends lie on the true parabola. From rest the first
// step ends 1.25 below the start and the second 5 below, which is 10 × 1² / 2. `normal` and
// `ahead` are written only on a hit.
bool ParticleSystemWarriorBulletHit::PredictSplat(const Vec3& position, const Vec3& velocity, Vec3& point,
                                                  Vec3& normal, double& ahead) {
    Vec3 s = position;
    Vec3 v = velocity;
    for (int i = 0; i < 2; ++i) {
        const Vec3 next = v - kStepFall;
        const Vec3 d = (v + next) * (kStep * 0.5f);
        const Vec3 e = s + d;
        const float lengthSq = Vec3Dot(d, d);
        // A step of no length meets nothing (and has no fraction to take).
        if (lengthSq > 0.0f && std::isfinite(lengthSq) && ProbeTerrain(s, e, point)) {
            // Projecting the contact onto the step gives the fraction covered; the clamp absorbs
            // rounding at either end. A contact halfway along the second step gives 0.5 × (1 +
            // 0.5) = 0.75 seconds. The normal comes from the path, not the surface: a vertical
            // fall gives (0, 1, 0) on any slope.
            const float f = std::clamp(Vec3Dot(point - s, d) / lengthSq, 0.0f, 1.0f);
            ahead = double(kStep) * (double(i) + double(f));
            normal = d * (-1.0f / std::sqrt(lengthSq));
            return true;
        }
        s = e;
        v = next;
    }
    return false;
}

bool ParticleSystemWarriorBulletHit::ProbeTerrain(const Vec3& from, const Vec3& to, Vec3& point) {
    Collider ray;
    ray.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    ray.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
    if (!WorldQueryManager::Instance().Collide(ray, nullptr)) return false;
    point = ray.m_Query.m_Contact;
    return true;
}

void ParticleSystemWarriorBulletHit::Process() {
    const double now = GameTime::GetSessionGameTime();
    // The negated test also ends the effect if a time is NaN. The flag keeps the deletion to one
    // event, even if Process runs again before that event takes effect.
    if (!(now < m_EndTime)) {
        if (!m_Ending) {
            m_Ending = true;
            new EventDeleteAbstract(this, 0.0);
        }
        return;
    }
    const float dt = float(GameTime::GetSessionStep());
    const float b = float((now - m_StartTime) / (m_EndTime - m_StartTime));
    const float b2 = b * b;
    // Growth slows towards the end: at b = 0.5 the size is already 0.75 of the scale. The shell
    // and blob fade with the fourth power, still 0.9375 there, while the spray fades with the
    // square and is down to 0.75.
    const float grown = (1.0f - (1.0f - b) * (1.0f - b)) * m_Scale;

    ResetBounds(m_ShellPiece.m_Position);
    m_ShellPiece.m_Velocity.y -= kGravity * dt;
    m_ShellPiece.m_Position += m_ShellPiece.m_Velocity * dt;
    m_ShellPiece.m_Colour = WhiteFaded(1.0f - b2 * b2);

    GrowBounds(m_BloodBlob.m_Position);
    m_BloodBlob.m_Velocity.y -= kGravity * dt;
    m_BloodBlob.m_Position += m_BloodBlob.m_Velocity * dt;
    m_BloodBlob.m_Width = m_BloodBlob.m_Height = grown;
    m_BloodBlob.m_Colour = WhiteFaded(1.0f - b2 * b2);

    m_BloodSpray.m_Width = m_BloodSpray.m_Height = grown;
    m_BloodSpray.m_Colour = WhiteFaded(1.0f - b2);
    GrowBounds(m_BloodSpray.m_Position);
    UpdateContext();
}

// The middle of the box that Process rebuilds, so it drifts with the pieces; the hit point stays
// in m_Position.
Vec3 ParticleSystemWarriorBulletHit::GetPosition() const {
    return (m_BoxMinimum + m_BoxMaximum) * 0.5f;
}

void ParticleSystemWarriorBulletHit::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Visible || !m_ShellPiece.m_Type) return;
    // The list holds a pointer into this object, so the system has to outlive the list's use of
    // it.
    lists[m_ShellPiece.m_RenderList].push_back(&m_ShellPiece);
}

void ParticleSystemWarriorBulletHit::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    if (!m_ShellPiece.m_Type) return;
    list.push_back(&m_ShellPiece);
}
