/*
 * Copies one template per group into a pool at launch, then ages both pools every frame until they
 * are empty and a delete event is queued. Launch writes the position, velocity and texture corners
 * into the template just before each copy, so SetTuning must have filled in the rest first.
 * Process moves the droplets and rebuilds the bounds from the survivors, and the collect methods
 * hand out pointers into the pools. The splat is worked out once, at launch, from a path of its
 * own and not from any droplet.
 */
#include "particles/systems/ParticleSystemBloodSpurt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/Builder.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/systems/EventDecal.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"
#include "render/effects/ResourceDecal.h"
#include "resources/ResourcePtr.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemBloodSpurt, 0);

ParticleSystemBloodSpurt::StartRecord ParticleSystemBloodSpurt::s_Last;

namespace {

constexpr int kBloodSpurtParticleProcessGroup = 2;
// Half a second of a drop's fall: the segments the splat is looked for along.
constexpr float kHalfSecond = 0.5f;
// Speed lost on average over a half-second segment: gravity 10 * 0.5 s / 2 = 2.5. It gives the
// straight chord of the curved fall.
const Vec3 kHalfFall{0.0f, 0.5f * ParticleSystemBloodSpurt::kGravityScale * 0.5f, 0.0f};  // (0, 2.5, 0)
// Speed lost by the end of a segment, 10 * 0.5 s = 5, carried into the next one.
const Vec3 kSecondFall{0.0f, ParticleSystemBloodSpurt::kGravityScale * 0.5f, 0.0f};       // (0, 5, 0)

ResourcePtr<ResourceParticleBloodSpurt>& BloodSpurtSharedResource() {
    static ResourcePtr<ResourceParticleBloodSpurt> resource(ResourceParticleBloodSpurt::kObjectName);
    return resource;
}

ResourcePtr<ResourceDecal>& SplatDecal(int index) {
    static ResourcePtr<ResourceDecal> decals[4] = {
        ResourcePtr<ResourceDecal>(std::string("ResourceDecal_HBldSplat1")),
        ResourcePtr<ResourceDecal>(std::string("ResourceDecal_HBldSplat2")),
        ResourcePtr<ResourceDecal>(std::string("ResourceDecal_HBldSplat3")),
        ResourcePtr<ResourceDecal>(std::string("ResourceDecal_HBldSplat4")),
    };
    return decals[index];
}

// A fresh draw centred on 0: [-0.5, 0.5).
float Centred() { return 0.5f - ParticleRandomUnit(); }

bool BloodSpurtFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// The decals are filled in before the early return, so a missing resource still leaves them set
// while both launch counts stay 0.
ParticleSystemBloodSpurt::Tuning ParticleSystemBloodSpurt::SharedTuning() {
    Tuning tuning;
    for (int i = 0; i < 4; ++i) tuning.splats[i] = SplatDecal(i).Get();
    ResourceParticleBloodSpurt* resource = BloodSpurtSharedResource().Get();
    if (!resource) return tuning;
    tuning.type = LoadedRenderTypeOf(resource->m_ParticleType);
    tuning.texture = resource->m_Texture;
    tuning.spurt = resource->m_Spurt;
    tuning.spray = resource->m_Spray;
    return tuning;
}

ParticleSystemBloodSpurt::ParticleSystemBloodSpurt() {
    SetStorageClass(STORAGE_TRANSIENT);
    SetProcessGroup(kBloodSpurtParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
    ++s_Live;
    SetTuning(SharedTuning());
}

ParticleSystemBloodSpurt::~ParticleSystemBloodSpurt() {
    --s_Live;
}

// Rebuilds both templates from scratch. Droplets already flying keep their type and texture
// corners, but Age reads life, gravity, sizes and colour from m_Tuning, so those change for them
// at once.
void ParticleSystemBloodSpurt::SetTuning(const Tuning& tuning) {
    m_Tuning = tuning;
    for (auto [particle, kind] : {std::pair{&m_SpurtTemplate, &m_Tuning.spurt}, std::pair{&m_SprayTemplate, &m_Tuning.spray}}) {
        *particle = ParticleMoving();
        particle->m_User = this;
        particle->m_Type = m_Tuning.type;
        particle->m_RenderList = ListOf(m_RenderTarget, m_Tuning.type);
        particle->m_Colour = kind->colour;
        particle->m_Width = particle->m_Height = kind->startSize;
        particle->m_Time = 0.0f;
    }
}

void ParticleSystemBloodSpurt::Start(const Vec3& position, const Vec3& direction) {
    if (!BloodSpurtFinite(position) || !BloodSpurtFinite(direction)) return;
    s_Last = {position, direction, GameTime::GetSessionGameTime(), {}, 0, 0};
    ++s_TotalStarts;
    if (ResourceParticleBloodSpurt* resource = BloodSpurtSharedResource().Get()) s_Last.resource = resource->GetName();
    // Clamped at both ends because this is a record: a negative count launches nothing, so it is
    // noted as 0.
    s_Last.fast = std::clamp(m_Tuning.spurt.launchNum, 0, kMaxLaunch);
    s_Last.slow = std::clamp(m_Tuning.spray.launchNum, 0, kMaxLaunch);
    Launch(position, direction);
}

// One draw serves both axes: bit 0 picks the U order and bit 1 the V order, giving four equally
// usable orientations. A draw ending in binary 10 gives U from max to min and V from min to max.
void ParticleSystemBloodSpurt::Mirror(ParticleMoving& particle) const {
    const uint32_t flip = ParticleRandomR250();
    const ParticleTexRect& t = m_Tuning.texture;
    particle.m_U0 = (flip & 1u) ? t.minU : t.maxU;
    particle.m_U1 = (flip & 1u) ? t.maxU : t.minU;
    particle.m_V0 = (flip & 2u) ? t.minV : t.maxV;
    particle.m_V1 = (flip & 2u) ? t.maxV : t.minV;
}

// Checks its input again because it can be called without Start. Each droplet takes three unit
// draws and then one for Mirror; reordering them changes every later value from the shared
// generator.
void ParticleSystemBloodSpurt::Launch(const Vec3& position, const Vec3& direction) {
    if (!BloodSpurtFinite(position) || !BloodSpurtFinite(direction)) return;
    ResetBounds(position);

    const Kind& spurt = m_Tuning.spurt;
    const int32_t n = std::min(spurt.launchNum, kMaxLaunch);
    m_SpurtTemplate.m_Position = position;
    for (int32_t k = 1; k <= n; ++k) {
        const float r1 = Centred(), r2 = Centred(), r3 = Centred();
        // From just over a half for the first droplet to the whole for the last.
        const float l = float(k) * 0.5f / float(n) + 0.5f;
        // The factor scales aim and scatter alike: with n = 4 it runs 0.625, 0.75, 0.875, 1, which
        // strings the droplets out along the way. With n = 0 the loop never runs, so n is never a
        // zero divisor.
        m_SpurtTemplate.m_Velocity = (direction * spurt.launchVel + Vec3{r3, r2, r1} * spurt.random) * l;
        Mirror(m_SpurtTemplate);
        m_Spurt.Add(m_SpurtTemplate);
    }

    const Kind& spray = m_Tuning.spray;
    const int32_t m = std::min(spray.launchNum, kMaxLaunch);
    m_SprayTemplate.m_Position = position;
    for (int32_t k = 0; k < m; ++k) {
        const float r1 = Centred(), r2 = Centred(), r3 = Centred();
        m_SprayTemplate.m_Velocity = direction * spray.launchVel + Vec3{r3, r2, r1} * spray.random;
        Mirror(m_SprayTemplate);
        m_Spray.Add(m_SprayTemplate);
    }

    // One time in four the blood is followed to the ground.
    if ((ParticleRandomR250() & 3u) != 0) return;
    // The prediction takes the raw direction as its velocity, without launchVel or scatter. The
    // decal is drawn only after a hit, so a miss uses one random number fewer.
    Vec3 point, normal;
    double ahead = 0.0;
    if (!PredictSplat(position, direction, point, normal, ahead)) return;
    ResourceDecal* decal = m_Tuning.splats[ParticleRandomR250() & 3u];
    auto* event = new EventDecal;
    event->Setup(GameTime::GetSessionGameTime() + ahead, decal, point, normal, -1.0f);
    ++s_Splats;
}

bool ParticleSystemBloodSpurt::PredictSplat(const Vec3& position, const Vec3& velocity, Vec3& point, Vec3& normal,
                                            double& ahead) {
    Vec3 p = position;
    Vec3 d = velocity;
    for (int i = 0; i < 2; ++i) {
        const Vec3 h = (d - kHalfFall) * kHalfSecond;
        const Vec3 e = p + h;
        const float lengthSq = Vec3Dot(h, h);
        // A segment of no length meets nothing (and has no fraction to take).
        if (lengthSq > 0.0f && std::isfinite(lengthSq) && ProbeTerrain(p, e, point)) {
            // Projects the contact onto the chord to get the share of it travelled; the clamp
            // keeps the time inside this segment.
            const float f = std::clamp(Vec3Dot(point - p, h) / lengthSq, 0.0f, 1.0f);
            ahead = double(kHalfSecond) * (double(i) + double(f));
            // Unit length, and taken from the chord rather than from the terrain's own slope.
            normal = h * (-1.0f / std::sqrt(lengthSq));
            return true;
        }
        p = e;
        d = d - kSecondFall;
    }
    return false;
}

bool ParticleSystemBloodSpurt::ProbeTerrain(const Vec3& from, const Vec3& to, Vec3& point) {
    Collider ray;
    ray.m_Query.m_TypeMask = COLTYPE_TERRAIN;
    ray.m_Query.Set(from, to, 0.0f, 1.0f, 1.0f, 1.0f);
    if (!WorldQueryManager::Instance().Collide(ray, nullptr)) return false;
    point = ray.m_Query.m_Contact;
    return true;
}

// Both pools share the caller's flag, so the first survivor of either resets the box and all
// others grow it. The end is read once, so Kill must not shift the entries behind i.
void ParticleSystemBloodSpurt::Age(ParticlePool<ParticleMoving>& pool, const Kind& kind, float step, bool& first) {
    const uint32_t rgb = kind.colour & 0x00FFFFFFu;
    const double alpha = double(kind.colour & 0xFF000000u);
    for (size_t i = pool.GetFirstLive(), end = pool.GetSize(); i < end; ++i) {
        ParticleMoving& p = pool[i];
        const float a = p.m_Time + step;
        // Written as a negated test so that a life that is not a number also kills the droplet.
        // With a life of 0 or less nothing gets past here, so the division below has a positive
        // divisor.
        if (!(a < kind.life)) {
            pool.Kill(i);
            continue;
        }
        p.m_Time = a;
        // Velocity changes before position, so this frame's gravity already counts in this frame's
        // move.
        p.m_Velocity.y -= step * kind.gravity * kGravityScale;
        p.m_Position += p.m_Velocity * step;
        const float b = a / kind.life;
        p.m_Width = p.m_Height = (1.0f - b) * kind.startSize + b * kind.endSize;
        // Alpha is faded while still in the top byte. From 0xFF at half its life, 255 * 0.75 =
        // 191.25 leaves 0xBF; the mask below drops the fraction, which would otherwise spill into
        // the colour bits.
        const double faded = std::max(alpha * (1.0 - double(b) * double(b)), 0.0);
        p.m_Colour = (uint32_t(faded) & 0xFF000000u) | rgb;
        if (first) {
            ResetBounds(p.m_Position);
            first = false;
        } else {
            GrowBounds(p.m_Position);
        }
    }
}

void ParticleSystemBloodSpurt::Process() {
    const float step = float(GameTime::GetSessionStep());
    bool first = true;
    Age(m_Spurt, m_Tuning.spurt, step, first);
    Age(m_Spray, m_Tuning.spray, step, first);
    UpdateContext();
    // Checked after ageing, so the frame that kills the last droplet also queues the deletion.
    // m_Ending keeps later frames from queuing a second one.
    if (m_Ending || m_Spurt.GetLiveCount() != 0 || m_Spray.GetLiveCount() != 0) return;
    m_Ending = true;
    new EventDeleteAbstract(this, 0.0);
}

void ParticleSystemBloodSpurt::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    if (!m_Visible) return;
    for (ParticlePool<ParticleMoving>* pool : {&m_Spurt, &m_Spray})
        for (size_t i = pool->GetFirstLive(); i < pool->GetSize(); ++i) {
            ParticleMoving& p = (*pool)[i];
            lists[p.m_RenderList].push_back(&p);
        }
}

// Both groups go into the one list given, whatever their m_RenderList says.
void ParticleSystemBloodSpurt::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticlePool<ParticleMoving>* pool : {&m_Spurt, &m_Spray})
        for (size_t i = pool->GetFirstLive(); i < pool->GetSize(); ++i) list.push_back(&(*pool)[i]);
}
