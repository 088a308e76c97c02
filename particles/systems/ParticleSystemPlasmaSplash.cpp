/*
 * Throws, ages and draws one splash. Start fills the spray, places the flash and, as needed,
 * probes the ground and makes the light; Process then advances them by the session step until all
 * have run out and queues the object's deletion. The collectors pass out pointers into m_Spray and
 * to m_Flash, which match the particles until the next Process compacts the spray. Sizes and the
 * light's range follow m_Scale, while speeds and lifetimes follow its square root, so Start sets
 * both before anything that uses them.
 */
#include "particles/systems/ParticleSystemPlasmaSplash.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/scene/RenLight.h"
#include "render/scene/View.h"
#include "world/Collider.h"
#include "world/LightTypes.h"
#include "world/PlayerTransformList.h"
#include "world/WorldObjectLight.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemPlasmaSplash, 0);

namespace {

float PlasmaSplashUniform() { return ParticleRandomUnit(); }
float PlasmaSplashCentred() { return 0.5f - ParticleRandomUnit(); }

// A rectangle mirrored by one draw: bit 0 set keeps (u0, u1) in order, bit 1 (v0, v1).
void RandomRectangle(Particle& p, const ResourceParticlePlasmaSplash::Look& look) {
    const uint32_t bits = ParticleRandomR250();
    p.m_U0 = bits & 1u ? look.minU : look.maxU;
    p.m_U1 = bits & 1u ? look.maxU : look.minU;
    p.m_V0 = bits & 2u ? look.minV : look.maxV;
    p.m_V1 = bits & 2u ? look.maxV : look.minV;
}

// Each byte of the two words blended, `a` weighing the first.
uint32_t PlasmaSplashBlend(uint32_t first, uint32_t second, float a) {
    // Works a byte at a time so no channel carries into another, and truncates: with a = 0.25,
    // bytes 200 and 100 give 50 + 75 = 125. A weight that is not finite gives 0.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float x = a * float((first >> shift) & 0xFFu) + (1.0f - a) * float((second >> shift) & 0xFFu);
        const float clamped = std::isfinite(x) ? std::clamp(x, 0.0f, 255.0f) : 0.0f;
        out |= uint32_t(clamped) << shift;
    }
    return out;
}

// Unpacks an alpha-first colour to red, green, blue, alpha in x, y, z, w, each from 0 to 1:
// 0x80FF0000 gives about {1, 0, 0, 0.5}.
Vec4 PlasmaSplashChannels(uint32_t argb) {
    return {float((argb >> 16) & 0xFFu) / 255.0f, float((argb >> 8) & 0xFFu) / 255.0f, float(argb & 0xFFu) / 255.0f,
            float(argb >> 24) / 255.0f};
}

}  // namespace

ParticleSystemPlasmaSplash::ParticleSystemPlasmaSplash() {
    SetStorageClass(STORAGE_TRANSIENT);
    m_Template.m_User = this;
    m_Template.m_Time = 0.0f;
    m_Flash.m_User = this;
    m_Flash.m_Time = 0.0f;
    m_Flash.m_Colour = 0;
    ResetBounds({-1, -1, -1});
    GrowBounds({1, 1, 1});
    UpdateContext();
}

ParticleSystemPlasmaSplash::~ParticleSystemPlasmaSplash() {
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    if (WorldObjectLight* light = GetLight()) delete light;
}

WorldObjectLight* ParticleSystemPlasmaSplash::GetLight() const {
    // The stored pointer serves as a key to look up and is not dereferenced here, because the
    // light may have been deleted elsewhere. Null means none was made or it is gone.
    return m_Light ? ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light) : nullptr;
}

void ParticleSystemPlasmaSplash::SetResource(const ResourcePtr<ResourceParticlePlasmaSplash>& resource) {
    m_Resource.Set(resource.Get());
    const ResourceParticlePlasmaSplash* r = m_Resource.Get();
    if (!r) return;
    m_Template.m_Type = RenderTypeOf(r->m_ParticleType);
    m_Template.m_Colour = r->m_Particles.startColour;
    m_Flash.m_Type = RenderTypeOf(r->m_FlashType);
    m_Flash.m_Colour = r->m_Flash.startColour;
}

int ParticleSystemPlasmaSplash::MapCells(const ResourceParticlePlasmaSplash& r, const Vec3& position, float scale) {
    AABoundingBox box;
    box.SetCentreSize(position, {10, 10, 10});
    const float distance = PlayerTransformList::Instance().MinDistanceToBox(box);
    // b is 0 beside a player and 1 at the scaled LOD range or beyond. With sizes 16 and 4, b = 0.5
    // gives 8 + 2 = 10 cells. A quotient that is not finite counts as far, so it gets the coarse
    // map.
    float b = distance / (r.m_MaxLODRange * scale);
    b = std::isfinite(b) ? std::clamp(b, 0.0f, 1.0f) : 1.0f;
    const float n = (1.0f - b) * float(r.m_MaxMapSize) + b * float(r.m_MinMapSize);
    return std::isfinite(n) ? std::clamp(int(n), 1, kMaxMapCells) : 1;
}

void ParticleSystemPlasmaSplash::Start(const ResourcePtr<ResourceParticlePlasmaSplash>& resource,
                                       const Vec3& position, const float& scale, const Vec3* normal) {
    SetResource(resource);
    const ResourceParticlePlasmaSplash* r = m_Resource.Get();
    SetActive(true);
    if (!r) return;  // nothing to show: it goes at its first frame
    ++s_Starts;
    m_Position = position;
    m_Scale = scale;
    // Gravity is not scaled, so speeds and lifetimes grow by the root: at scale 4 both double, and
    // distance, speed times time, grows fourfold with the splash. A negative scale gives 0 here
    // instead of a NaN.
    m_RootScale = std::sqrt(std::max(scale, 0.0f));
    m_Template.m_Position = position;
    const float up = m_RootScale * r->m_VelUp;
    const float out = m_RootScale * r->m_VelOut;
    const int number = std::clamp(r->m_Number, int32_t(0), int32_t(4096));
    m_Spray.reserve(size_t(number));
    for (int i = 0; i < number; ++i) {
        RandomRectangle(m_Template, r->m_Particles);
        const float w = PlasmaSplashUniform();
        m_Template.m_Life = m_RootScale * ((1.0f - w) * r->m_MinLife + w * r->m_MaxLife);
        if (normal) {
            const float qz = PlasmaSplashCentred();
            const float qy = PlasmaSplashCentred();
            const float qx = PlasmaSplashCentred();
            const Vec3 q{qx, qy, qz};
            const float length = Vec3Length(q);
            const float k = length > 0.0f ? PlasmaSplashUniform() / length : 0.0f;
            const Vec3 p = q * k;
            const Vec3& n = *normal;
            const float w2 = PlasmaSplashUniform();
            // Takes away the part of p along n, leaving motion across the surface, then adds up to
            // half the upward speed along n. The subtraction is exact only for a normal of unit
            // length.
            m_Template.m_Velocity = (p - n * Vec3Dot(p, n)) * out + n * (0.5f * w2 * up);
        } else {
            // With no normal the y draw is not centred, so for a positive m_VelUp the spray starts
            // upwards.
            const float c1 = PlasmaSplashCentred();
            const float w1 = PlasmaSplashUniform();
            const float c2 = PlasmaSplashCentred();
            const float length = Vec3Length({c1, w1, c2});
            const float k = length > 0.0f ? PlasmaSplashUniform() / length : 0.0f;
            m_Template.m_Velocity = {k * c2 * out, k * w1 * up, k * c1 * out};
        }
        m_Spray.push_back(m_Template);
    }
    if (!normal) {
        m_GroundMap = true;
        BuildMap(*r);
    }
    m_Flash.m_Position = position;
    m_Flash.m_Width = m_Flash.m_Height = r->m_Flash.startSize * scale;
    RandomRectangle(m_Flash, r->m_Flash);
    if (ParticleDynamicLights() != 0) MakeLight(*r);
}

void ParticleSystemPlasmaSplash::MakeLight(const ResourceParticlePlasmaSplash& r) {
    if (WorldObjectLight* old = GetLight()) delete old;
    auto* light = new WorldObjectLight;
    light->SetStorageClass(STORAGE_TRANSIENT);
    // A point light has no direction of its own; straight down is as good as any.
    light->SetLight(LIGHT_POINT, {0, -1, 0}, m_Position, r.m_LightStartSize * m_Scale, 0.0f, PlasmaSplashChannels(r.m_LightStartColour),
                    {0, 0, 0, 0}, {0, 0, 0, 0}, true);
    if (RenLight* render = light->GetRenLight()) {
        light->OnLeaveContext();
        render->SetDetailLevel(0);
        render->SetFlag(true);
        render->SetMode(2);
        light->OnEnterContext();
    }
    light->SetAttenuation(1.0f);
    light->SetEffectLight(true);
    m_Light = light;
}

void ParticleSystemPlasmaSplash::BuildMap(const ResourceParticlePlasmaSplash& r) {
    m_Map.clear();
    m_MapCells = MapCells(r, m_Position, m_Scale);
    const int n = m_MapCells;
    const float height = r.GetCollisionHeight() * m_Scale;
    const float extent = r.GetCollisionSpread();
    m_MapOrigin = m_Position + Vec3{0, height, 0};
    // Locals and one row of offsets: the query is an outside call, so members would be read again
    // for every ray, and each column's offset is the same in every row (computed as before, so the
    // rays are the same to the bit).
    const Vec3 origin = m_MapOrigin;
    // MapCells never returns more than kMaxMapCells, so n + 1 corners fit.
    float across[kMaxMapCells + 1];
    // Maps j from 0..n to -1..1, so a ray's sideways run over its drop is that fraction of extent:
    // with n = 4, j = 3 gives 0.5 x extent. CollideWithMap inverts this to find the cell, so the
    // two must change together.
    for (int j = 0; j <= n; ++j) across[j] = (2.0f * float(j) / float(n) - 1.0f) * extent * 4.0f * height;
    const float down = -4.0f * height;
    WorldQueryManager& queries = WorldQueryManager::Instance();
    m_Map.resize(size_t((n + 1) * (n + 1)));
    Vec3* out = m_Map.data();
    // Rows run along z and columns along x, (n + 1) x (n + 1) corners in all, stored row by row as
    // CollideWithMap indexes them.
    for (int i = 0; i <= n; ++i) {
        const float ai = (2.0f * float(i) / float(n) - 1.0f) * extent;
        const float along = ai * 4.0f * height;
        for (int j = 0; j <= n; ++j) {
            const Vec3 end = origin + Vec3{across[j], down, along};
            Collider ray;
            ray.m_Query.Set(origin, end, 0.0f, 1.0f, 1.0f, 1.0f);
            queries.Collide(ray, nullptr);
            // A hit moves the query's end onto it.
            *out++ = ray.m_Query.m_End;
        }
    }
}

void ParticleSystemPlasmaSplash::CollideWithMap(ParticleMovingLife& p, float extent) const {
    const Vec3 d = p.m_Position - m_MapOrigin;
    // Only what moves away from the origin, and downwards of it, can pass the ground.
    if (!(Vec3Dot(d, p.m_Velocity) > 0.0f) || !(d.y < 0.0f)) return;
    // Dividing by the drop turns the particle's direction from the origin into the same slopes the
    // rays were cast with, whatever its distance.
    const float x = d.x / -d.y;
    const float z = d.z / -d.y;
    if (!(std::fabs(x) <= extent) || !(std::fabs(z) <= extent) || !(extent > 0.0f)) return;
    const int n = m_MapCells;
    const float cx = (x + extent) * float(n) / (2.0f * extent);
    const float cz = (z + extent) * float(n) / (2.0f * extent);
    // With extent 1 and n = 4, x = 0.25 gives cx = 2.5: column 2, fx 0.5. At x = extent cx is n,
    // and the clamp gives column n - 1 with fx 1, so column c + 1 stays inside the map.
    const int c = std::clamp(int(cx), 0, n - 1);
    const int row = std::clamp(int(cz), 0, n - 1);
    const float fx = std::clamp(cx - float(c), 0.0f, 1.0f);
    const float fz = std::clamp(cz - float(row), 0.0f, 1.0f);
    const auto at = [&](int r, int col) { return m_Map[size_t(r * (n + 1) + col)]; };
    const Vec3 s = at(row, c) * ((1 - fz) * (1 - fx)) + at(row, c + 1) * ((1 - fz) * fx) + at(row + 1, c) * (fz * (1 - fx)) +
                   at(row + 1, c + 1) * (fz * fx);
    // s lies on about the same line from the origin as the particle, so being farther out than s
    // means it has gone through the ground. The zero velocity marks it as landed: Process then
    // skips its gravity, its motion and this test.
    if (Vec3LengthSq(d) > Vec3LengthSq(s - m_MapOrigin)) {
        p.m_Position = s;
        p.m_Velocity = {0, 0, 0};
    }
}

void ParticleSystemPlasmaSplash::Process() {
    // Deletion goes through an event, so Process may be called again before it happens; this keeps
    // a second event from being queued.
    if (m_Deleting) return;
    const ResourceParticlePlasmaSplash* r = m_Resource.Get();
    if (!r) {
        // Never started, or its tuning gone: nothing to show.
        m_Deleting = true;
        m_Spray.clear();
        new EventDeleteAbstract(this, 0.0);
        return;
    }
    const float dt = float(GameTime::GetSessionStep());
    ResetBounds(m_Position);
    const float distance = Vec3Length(View::GetCameraPosition() - m_Position);
    // Shrinks the spray near the camera: the factor is 1 at 8 units or more, 0.55 at 4 and 0.1 at
    // 0.
    const float near = distance > kNearCamera ? 1.0f : distance / kNearCamera + (1.0f - distance / kNearCamera) * 0.1f;
    const float gravity = dt * r->m_Gravity * 10.0f;
    const float extent = r->GetCollisionSpread();
    // Survivors are moved down over the dead as the loop goes, keeping their order, and the resize
    // after it cuts the tail.
    size_t kept = 0;
    for (size_t i = 0; i < m_Spray.size(); ++i) {
        ParticleMovingLife& p = m_Spray[i];
        p.m_Time += dt;
        if (!(p.m_Time / p.m_Life < 1.0f)) continue;
        // Time left over the longest possible life, not over this particle's own: with a longest
        // life of 2, one that lives 1 starts near 0.5, already half way to the end colour and
        // size.
        const float m = (p.m_Life - p.m_Time) / (r->m_MaxLife * m_RootScale);
        RandomRectangle(p, r->m_Particles);
        p.m_Colour = PlasmaSplashBlend(r->m_Particles.startColour, r->m_Particles.endColour, m);
        p.m_Width = p.m_Height = ((1.0f - m) * r->m_Particles.endSize + m * r->m_Particles.startSize) * m_Scale * near;
        if (p.m_Velocity.x != 0.0f || p.m_Velocity.y != 0.0f || p.m_Velocity.z != 0.0f) {
            p.m_Velocity.y -= gravity;
            p.m_Position = p.m_Position + p.m_Velocity * dt;
            if (m_GroundMap && !m_Map.empty()) CollideWithMap(p, extent);
        }
        GrowBounds(p.m_Position);
        if (kept != i) m_Spray[kept] = p;
        ++kept;
    }
    m_Spray.resize(kept);

    bool finished = true;
    const float flashAge = m_Flash.m_Time + dt;
    const float flashLife = r->m_FlashLife * m_RootScale;
    if (flashAge < flashLife) {
        m_Flash.m_Time = flashAge;
        const float g = flashAge / flashLife;
        m_Flash.m_Width = m_Flash.m_Height = ((1.0f - g) * r->m_Flash.startSize + g * r->m_Flash.endSize) * m_Scale;
        m_Flash.m_Colour = PlasmaSplashBlend(r->m_Flash.startColour, r->m_Flash.endColour, 1.0f - g);
        GrowBounds(m_Flash.m_Position);
        finished = false;
    } else {
        // Zero alpha is what the collectors test, so this takes the flash out of the draw lists.
        m_Flash.m_Colour = 0;
        finished = m_Spray.empty();
    }
    m_Finished = finished;

    // Runs whether or not a light was made, so with dynamic lights off the system still lasts at
    // least the light's time.
    m_LightAge += dt;
    const float h = m_LightAge / (r->m_LightLife * m_RootScale);
    WorldObjectLight* light = GetLight();
    if (!(h < 1.0f)) {
        // The light is switched off here but deleted by the destructor, as the spray may still be
        // falling.
        if (light) light->SetOn(false);
        if (finished) {
            ResetBounds({-1, -1, -1});
            GrowBounds({1, 1, 1});
            m_Deleting = true;
            new EventDeleteAbstract(this, 0.0);
        }
    } else if (light) {
        light->SetRange(((1.0f - h) * r->m_LightStartSize + h * r->m_LightEndSize) * m_Scale);
        const uint32_t colour = PlasmaSplashBlend(r->m_LightStartColour, r->m_LightEndColour, 1.0f - h);
        Vec4 ambient = PlasmaSplashChannels(colour);
        ambient.w = 0.0f;
        light->SetAmbient(ambient);
        light->SetDiffuse({0, 0, 0, 0});
    }
    UpdateContext();
}

void ParticleSystemPlasmaSplash::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    ParticleBucket& spray = lists[ParticleType::ListFor(m_Template.m_RenderList, m_Template.m_Type)];
    for (ParticleMovingLife& p : m_Spray) spray.push_back(&p);
    if (m_Flash.m_Colour >> 24) lists[ParticleType::ListFor(m_Flash.m_RenderList, m_Flash.m_Type)].push_back(&m_Flash);
}

void ParticleSystemPlasmaSplash::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMovingLife& p : m_Spray) list.push_back(&p);
    if (m_Flash.m_Colour >> 24) list.push_back(&m_Flash);
}
