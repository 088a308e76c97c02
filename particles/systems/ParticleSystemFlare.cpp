/*
 * Runs a flare frame by frame. Process moves the clock, derives the strength from it, copies the
 * flames and smoke now due from two templates into lists, then ages, places and colours what the
 * lists hold and takes the bounds from it. Reinitialise fills those templates from the resource,
 * so the constructor and ReadVariables both call it once the resource is set. The collect methods
 * hand out pointers into the lists, good until Process erases that particle. The light is a
 * separate object, looked up anew before each use in case it is gone.
 */
#include "particles/systems/ParticleSystemFlare.h"

#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "world/LightTypes.h"
#include "world/WorldObjectLight.h"

PQ_REGISTER_BUILDER(ParticleSystemFlare, 0);

namespace {

const char* const kFlareResource = "FlareParticleResource";
const char* const kFlarePosition = "Position";
const char* const kTime = "Time";
const char* const kFlareActive = "Active";
const char* const kLight = "Light";

// Unpacks a colour with alpha in the top byte into red, green, blue, alpha order: 0x80FF0000 gives
// about {1, 0, 0, 0.5}.
Vec4 Channels(uint32_t argb) {
    return {float((argb >> 16) & 0xFFu) / 255.0f, float((argb >> 8) & 0xFFu) / 255.0f, float(argb & 0xFFu) / 255.0f,
            float(argb >> 24) / 255.0f};
}

float FlareCentred() { return ParticleRandomUnit() - 0.5f; }

// White with the alpha of a fraction: the fraction of 255 x 2^24, truncated to the top byte.
uint32_t WhiteAt(float fraction) {
    // 4278190080 is 0xFF000000. A fraction of 0.5 gives 0x7F800000, which the mask cuts to an
    // alpha of 0x7F. Zero, negative and NaN fractions fail the test below and give alpha 0;
    // fractions above 1 are held to 0xFF.
    const double a = double(fraction) * 4278190080.0;
    const uint32_t alpha = a > 0.0 ? uint32_t(std::min(a, 4278190080.0)) & 0xFF000000u : 0u;
    return alpha | 0x00FFFFFFu;
}

}  // namespace

ParticleSystemFlare::ParticleSystemFlare() {
    SetStorageClass(STORAGE_INSTANCE);
    // The resource has to be bound before Reinitialise, which reads it for the templates, the
    // emission times and the light.
    m_Resource.SetByName(kResourceName);
    Reinitialise();
}

ParticleSystemFlare::~ParticleSystemFlare() {
    // Outside the running phase the light is neither looked up nor deleted here.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    if (WorldObjectLight* light = GetLight()) delete light;
}

// m_Light serves only as a key for the registry, so a light deleted elsewhere yields null rather
// than a stale pointer.
WorldObjectLight* ParticleSystemFlare::GetLight() const {
    return m_Light ? ObjectRegistry::Instance().FindLiveAs<WorldObjectLight>(m_Light) : nullptr;
}

void ParticleSystemFlare::Reinitialise() {
    const ResourceParticleFlare* r = m_Resource.Get();
    m_FlameTemplate.m_User = m_SmokeTemplate.m_User = this;
    m_FlameTemplate.m_Time = m_SmokeTemplate.m_Time = 0.0f;
    m_FlameTemplate.m_Type = r ? RenderTypeOf(r->m_FlareType) : nullptr;
    m_SmokeTemplate.m_Type = r ? RenderTypeOf(r->m_SmokeType) : nullptr;
    if (r) {
        m_SmokeTemplate.m_U0 = r->m_SmokeMinU;
        m_SmokeTemplate.m_V0 = r->m_SmokeMinV;
        m_SmokeTemplate.m_U1 = r->m_SmokeMaxU;
        m_SmokeTemplate.m_V1 = r->m_SmokeMaxV;
    }
    // Emission is due from the first burn time. These times are not saved, so after a load with
    // the clock further on, the next burning frame catches up from there; flames already past
    // their life are erased within that same call.
    m_NextFlareTime = m_NextSmokeTime = r ? r->m_BurnTime0 : 0.0f;
    // Repeated calls keep a live light, so a reload does not pile up lights.
    if (!r || GetLight() || ParticleDynamicLights() == 0) return;
    auto* light = new WorldObjectLight;
    light->SetStorageClass(STORAGE_TRANSIENT);
    // The light starts with no range and switched off; Process gives it both once the flare burns.
    light->SetLight(LIGHT_POINT, {0, -1, 0}, m_Position, 0.0f, 0.0f, Channels(r->m_LightAmbient),
                    Channels(r->m_LightDiffuse), Channels(r->m_LightSpecular), r->m_LightShadow);
    light->SetMultiplier(r->m_LightMultiplier);
    light->SetEffectLight(true);
    light->SetOn(false);
    m_Light = light;
}

// A trapezoid between 0 and 1. With burn times 1, 2, 4 and 6, time 1.5 gives 0.5, time 3 gives 1,
// time 5 gives 0.5 and time 6 gives 0. Two equal times skip their ramp, so its division by zero is
// never reached.
float ParticleSystemFlare::Strength(const ResourceParticleFlare& r, float t) {
    float k = 0.0f;
    if (t < r.m_BurnTime0) k = 0.0f;
    else if (t < r.m_BurnTime1) k = (t - r.m_BurnTime0) / (r.m_BurnTime1 - r.m_BurnTime0);
    else if (t < r.m_BurnTime2) k = 1.0f;
    else if (t < r.m_BurnTime3) k = (r.m_BurnTime3 - t) / (r.m_BurnTime3 - r.m_BurnTime2);
    return k > 0.0f && std::isfinite(k) ? k : 0.0f;
}

void ParticleSystemFlare::Process() {
    const float dt = float(GameTime::GetSessionStep());
    m_Time += dt;
    const ResourceParticleFlare* resource = m_Resource.Get();
    if (m_Followed) m_Position = {m_Followed->m[3][0], m_Followed->m[3][1], m_Followed->m[3][2]};
    // With nothing to follow (or no tuning) the flare burns nothing and reads nothing more.
    if (!m_Followed || !resource) {
        if (WorldObjectLight* light = GetLight()) light->SetOn(false);
        return;
    }
    const ResourceParticleFlare& r = *resource;
    const Matrix44& m = *m_Followed;
    const Vec3 P{m.m[3][0], m.m[3][1], m.m[3][2]};
    const Vec3 U{m.m[1][0], m.m[1][1], m.m[1][2]};
    const float k = Strength(r, m_Time);
    WorldObjectLight* light = GetLight();
    if (k > 0.0f) {
        // A rate that is not positive emits nothing (and never loops).
        if (r.m_FlareRate > 0.0f) {
            const float step = 1.0f / r.m_FlareRate;
            // Emits one flame per step that has fallen due, each with its true age. At 50 a
            // second, with the clock at 1.05 and the next time at 1.00, flames of age 0.05, 0.03
            // and 0.01 are born and the next is due at 1.06. The guard ends the loop when the step
            // is too small to move the float.
            for (int guard = 0; m_NextFlareTime < m_Time && guard < 100000; ++guard) {
                m_FlameTemplate.m_Time = m_Time - m_NextFlareTime;
                m_FlameTemplate.m_Position = P;
                // Not a motion: the velocity carries the strength at birth, which the flame loop
                // below reads back from x.
                m_FlameTemplate.m_Velocity = {k, k, k};
                // Two bits of one draw mirror the texture rectangle in U and V independently,
                // giving four variants.
                const uint32_t bits = ParticleRandomR250();
                m_FlameTemplate.m_U0 = bits & 1u ? r.m_FlareMinU : r.m_FlareMaxU;
                m_FlameTemplate.m_U1 = bits & 1u ? r.m_FlareMaxU : r.m_FlareMinU;
                m_FlameTemplate.m_V0 = bits & 2u ? r.m_FlareMinV : r.m_FlareMaxV;
                m_FlameTemplate.m_V1 = bits & 2u ? r.m_FlareMaxV : r.m_FlareMinV;
                m_NextFlareTime += step;
                m_Flames.push_back(m_FlameTemplate);
            }
        }
        // Drawn once per burning frame, even if no puff is due, so all puffs born in a frame share
        // one drift. Moving these draws changes the random sequence for everything after them.
        const float r1 = FlareCentred(), r2 = FlareCentred(), r3 = FlareCentred();
        const Vec3 V = Vec3{U.x + r3, U.y + r2, U.z + r1} * 2.5f;
        if (r.m_SmokeRate > 0.0f) {
            const float step = 1.0f / r.m_SmokeRate;
            for (int guard = 0; m_NextSmokeTime < m_Time && guard < 100000; ++guard) {
                m_SmokeTemplate.m_Time = m_Time - m_NextSmokeTime;
                m_SmokeTemplate.m_Position = P + U * k;
                m_SmokeTemplate.m_Velocity = V;
                m_NextSmokeTime += step;
                m_Smoke.push_back(m_SmokeTemplate);
            }
        }
        if (light) {
            const float j1 = FlareCentred(), j2 = FlareCentred(), j3 = FlareCentred();
            light->SetPosition(P + U * r.m_LightPos + Vec3{j3, j2, j1} * 0.25f);
            const float q = ParticleRandomUnit();
            // A random range between the limits, scaled by strength: limits 10 and 14, q of 0.25
            // and k of 0.5 give 5.5.
            light->SetRange(std::fabs(k * (r.m_LightRangeMin + q * (r.m_LightRangeMax - r.m_LightRangeMin))));
            light->SetOn(true);
        }
    } else if (light) {
        light->SetOn(false);
    }

    // The first surviving particle restarts the bounds and the others widen them; with none left
    // they shrink to the flare's own position.
    bool first = true;
    const auto grow = [&](const Vec3& p) {
        if (first) ResetBounds(p);
        else GrowBounds(p);
        first = false;
    };
    for (auto it = m_Flames.begin(); it != m_Flames.end();) {
        ParticleMoving& flame = *it;
        const float kp = flame.m_Velocity.x;
        // Life scales with birth strength: a flame born at 0.5 with a life of 0.4 lasts 0.2
        // seconds.
        const float u = flame.m_Time / (kp * r.m_FlareLife);
        // Written as a negation so that NaN, from zero age over zero life, also erases the flame.
        if (!(u < 1.0f)) {
            it = m_Flames.erase(it);
            continue;
        }
        // The age moves on after u is taken, so a newborn is first shown at the age it was emitted
        // with.
        flame.m_Time += dt;
        flame.m_Width = flame.m_Height = ((1.0f - u) * r.m_FlareSize0 + u * r.m_FlareSize1) * kp;
        // Recomputed from the current matrix, so flames move and turn with the flare, whereas
        // smoke keeps its own path.
        flame.m_Position = P + U * (2.0f * kp * u);
        flame.m_Colour = WhiteAt(1.0f - u);
        grow(flame.m_Position);
        ++it;
    }
    for (auto it = m_Smoke.begin(); it != m_Smoke.end();) {
        ParticleMoving& puff = *it;
        const float u = puff.m_Time / r.m_SmokeLife;
        if (!(u < 1.0f)) {
            it = m_Smoke.erase(it);
            continue;
        }
        puff.m_Time += dt;
        // The squared weight makes a puff grow fast at first: at half its life w is 0.25, already
        // three quarters of the way to the end size.
        const float w = (1.0f - u) * (1.0f - u);
        puff.m_Width = puff.m_Height = w * r.m_SmokeSize0 + (1.0f - w) * r.m_SmokeSize1;
        puff.m_Position += puff.m_Velocity * dt;
        // Alpha is 0 at birth, full at half life and 0 again at the end.
        puff.m_Colour = WhiteAt(4.0f * u * (1.0f - u));
        grow(puff.m_Position);
        ++it;
    }
    if (first) ResetBounds(P);
}

void ParticleSystemFlare::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // The list is looked up once per kind from the template, as the particles are copies of it.
    ParticleBucket& smoke = lists[ParticleType::ListFor(m_SmokeTemplate.m_RenderList, m_SmokeTemplate.m_Type)];
    for (ParticleMoving& puff : m_Smoke) smoke.push_back(&puff);
    ParticleBucket& flames = lists[ParticleType::ListFor(m_FlameTemplate.m_RenderList, m_FlameTemplate.m_Type)];
    for (ParticleMoving& flame : m_Flames) flames.push_back(&flame);
}

void ParticleSystemFlare::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& puff : m_Smoke) list.push_back(&puff);
    for (ParticleMoving& flame : m_Flames) list.push_back(&flame);
}

bool ParticleSystemFlare::IsFinished() const {
    const ResourceParticleFlare* resource = m_Resource.Get();
    const float duration = resource ? resource->GetDuration() : kDefaultDuration;
    return m_Time > duration && m_Flames.empty() && m_Smoke.empty();
}

// ---- Properties ------------------------------------------------------------------------------------

void ParticleSystemFlare::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // References are declared without a target; WriteVariables fills them in.
    set->Add(new PQVariableAbstractRef(kFlareResource));
    auto* position = new PQVariableSet(kFlarePosition);
    position->Add(new PQVariableFloat("PosX", m_Position.x));
    position->Add(new PQVariableFloat("PosY", m_Position.y));
    position->Add(new PQVariableFloat("PosZ", m_Position.z));
    set->Add(position);
    set->Add(new PQVariableFloat(kTime, m_Time));
    set->Add(new PQVariableBool(kFlareActive, IsActive()));
    set->Add(new PQVariableAbstractRef(kLight));
}

void ParticleSystemFlare::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* position = FindMember<PQVariableSet>(set, kFlarePosition)) {
        if (auto* v = FindMember<PQVariableFloat>(position, "PosX")) m_Position.x = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(position, "PosY")) m_Position.y = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(position, "PosZ")) m_Position.z = v->Get();
    }
    // A NaN clock would never compare as past the duration, so the flare could not finish;
    // non-finite values restart it at 0.
    if (auto* v = FindMember<PQVariableFloat>(set, kTime)) m_Time = std::isfinite(v->Get()) ? v->Get() : 0.0f;
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kFlareResource))
        if (auto* resource = v->GetTargetAs<ResourceParticleFlare>()) m_Resource.Set(resource);
    // Comes after position and resource, which it uses to place and set up a new light, and before
    // the saved light is compared with that one.
    Reinitialise();
    if (auto* v = FindMember<PQVariableBool>(set, kFlareActive)) SetActive(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kLight)) {
        auto* named = v->GetTargetAs<WorldObjectLight>();
        // A light the saved state names replaces the one just made, which is not kept.
        WorldObjectLight* made = GetLight();
        if (named && made && made != named) delete made;
        if (named) m_Light = named;
    }
}

void ParticleSystemFlare::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kFlareResource)) v->Set(m_Resource.Get(), true);
    if (auto* position = FindMember<PQVariableSet>(set, kFlarePosition)) {
        if (auto* v = FindMember<PQVariableFloat>(position, "PosX")) v->SetValue(m_Position.x);
        if (auto* v = FindMember<PQVariableFloat>(position, "PosY")) v->SetValue(m_Position.y);
        if (auto* v = FindMember<PQVariableFloat>(position, "PosZ")) v->SetValue(m_Position.z);
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kTime)) v->SetValue(m_Time);
    if (auto* v = FindMember<PQVariableBool>(set, kFlareActive)) v->SetValue(IsActive());
    // Goes through GetLight so that a light already gone is written as null.
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kLight)) v->Set(GetLight(), true);
}
