#include "particles/systems/ParticleSystemFireflySpray.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleType.h"
#include "platform/math/Math.h"
#include "render/scene/ParticleManager.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldObject.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ParticleSystemFireflySpray, 0);

namespace {

const char* const kGroup = "QUICKSAVE_ParticleSystemFireflySpray";
// Droplets due in one frame are held to this, so that a huge rate or a long frame stays bounded.
constexpr int kMostPerFrame = 4096;

float FireflySprayFraction() { return ParticleRandomUnit(); }
// The same draw from the generator at hand: the per-particle loops take the generator once,
// sparing each draw two calls (and the registers a call gives up).
inline float FireflySprayFraction(RandomR250Generator& generator) {
    return float(double(generator.Next()) / 4294967296.0);
}
float Offset() { return 0.5f - ParticleRandomUnit(); }

void Flip(ParticleMoving& p, const ResourceParticleFireflySpray::Kind& k) {
    p.FlipTexture(ParticleRandomR250(), k.minU, k.minV, k.maxU, k.maxV);
}

// Each byte in its place: its fractions below the byte survive until the sum is masked.
uint32_t BlendOutsideTheUnit(uint32_t start, uint32_t end, float u) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t mask = 0xFFu << shift;
        const double s = double(start & mask), e = double(end & mask);
        const double a = std::trunc((1.0 - double(u)) * s), b = std::trunc(double(u) * e);
        const double sum = a + b;
        const uint64_t whole = std::isfinite(sum) && sum > 0.0 ? uint64_t(std::min(sum, 4294967295.0)) : 0;
        out |= uint32_t(whole) & mask;
    }
    return out;
}

// The same blend. Every live particle blends once a frame, nearly always with u in [0, 1], so
// that case is kept small enough to go in line. There each weighted byte is finite,
// non-negative and below 2^32, so a conversion to an integer truncates as std::trunc does
// (which, on the baseline instruction set, takes a long sequence), the two whole parts add
// exactly and their sum never reaches the clamp.
inline uint32_t FireflySprayBlend(uint32_t start, uint32_t end, float u) {
    if (!(u >= 0.0f && u <= 1.0f)) return BlendOutsideTheUnit(start, end, u);
    const double w = 1.0 - double(u), v = double(u);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t mask = 0xFFu << shift;
        const int64_t a = int64_t(w * double(start & mask)), b = int64_t(v * double(end & mask));
        out |= uint32_t(a + b) & mask;
    }
    return out;
}

Vec3 Row(const Matrix44& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

template <class V>
V* Member(PQVariableSet& group, const std::string& name) {
    return group.FindAs<V>(name);
}

}  // namespace

ParticleSystemFireflySpray::ParticleSystemFireflySpray() {
    m_HazeTemplate.m_RenderList = 2;
    for (ParticleMoving* t : {&m_LiquidTemplate, &m_FlameTemplate, &m_HazeTemplate}) {
        t->m_User = this;
        t->m_Time = 0.0f;
    }
    ResetBounds({-1, -1, -1});
    GrowBounds({1, 1, 1});
    UpdateContext();
}

ParticleSystemFireflySpray::ParticleSystemFireflySpray(const std::string& resourceName) : ParticleSystemFireflySpray() {
    m_rpParticleResource.SetByName(resourceName);
    Reinitialise();
}

ParticleSystemFireflySpray::ParticleSystemFireflySpray(const ResourcePtr<ResourceParticleFireflySpray>& resource)
    : ParticleSystemFireflySpray() {
    m_rpParticleResource.Set(resource.Get());
    Reinitialise();
}

void ParticleSystemFireflySpray::Reinitialise() {
    const ResourceParticleFireflySpray* r = m_rpParticleResource.Get();
    m_LiquidTemplate.m_Type = r ? RenderTypeOf(r->m_LiquidType) : nullptr;
    m_HazeTemplate.m_Type = m_LiquidTemplate.m_Type;
    m_FlameTemplate.m_Type = r ? RenderTypeOf(r->m_FlameType) : nullptr;
    for (ParticleMoving* t : {&m_LiquidTemplate, &m_FlameTemplate, &m_HazeTemplate}) {
        t->m_User = this;
        t->m_Time = 0.0f;
    }
}

Abstract* ParticleSystemFireflySpray::GetOwner() const {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // After a load the owner is known by name until the owner stores itself again.
    if (!m_pOwner && !m_OwnerName.empty() && registry.GetPhase() == PHASE_RUNNING)
        return registry.FindLive(registry.FindByName(m_OwnerName));
    return m_pOwner ? registry.FindLive(m_pOwner) : nullptr;
}

bool ParticleSystemFireflySpray::IsSpraying() const {
    const double now = GameTime::GetSessionGameTime();
    return m_StartTime < now && now < m_EndTime;
}

// ---- Motion ---------------------------------------------------------------------------------------

namespace {

// The body of Move, in line in the per-particle loops. The steps run on copies of the position
// and the velocity, written back once: stepped in the particle itself (an object with a vtable,
// kept in memory), each step stored the velocity a float at a time and read it back two at a
// time for the next length, a stall that was a third of every flame's frame.
inline void MoveInLine(ParticleMoving& p, float span, float drag, float gravityStep) {
    Vec3 position = p.m_Position, velocity = p.m_Velocity;
    float t = span;
    // Bounded whatever the numbers: a step never shorter than a thousandth of the span.
    for (int steps = 0; t > 0.0f && steps < 1000; ++steps) {
        const float s = Vec3Length(velocity) * drag;
        // The step is 0.5 / s where that is shorter than what is left, else the rest. Where
        // s t is well under a half the quotient is surely not shorter (rounded, it lies within
        // a few parts in 2^24 of its true value) and its division is spared: most particles
        // take one step a frame.
        float h = t;
        if (s > 0.0f && !(s * t < 0.49f)) {
            h = 0.5f / s;
            if (!(h < t)) h = t;
        }
        if (steps == 999) h = t;
        const Vec3 next = Vec3{velocity.x, velocity.y - gravityStep, velocity.z} * (1.0f - s * h);
        position += (velocity + next) * (0.5f * h);
        velocity = next;
        t -= h;
    }
    p.m_Position = position;
    p.m_Velocity = velocity;
}

// The system's box corners in locals while a loop grows them (GrowBounds on a copy).
struct SprayBox {
    Vec3 lo, hi;
    SprayBox(const Vec3& minimum, const Vec3& maximum) : lo(minimum), hi(maximum) {}
    void Grow(const Vec3& point) { ParticleSystemActor::GrowBox(lo, hi, point); }
    void Put(Vec3& minimum, Vec3& maximum) const {
        minimum = lo;
        maximum = hi;
    }
};

}  // namespace

void ParticleSystemFireflySpray::Move(ParticleMoving& p, float span, float drag, float gravityStep) {
    MoveInLine(p, span, drag, gravityStep);
}

uint32_t ParticleSystemFireflySpray::Blend(uint32_t start, uint32_t end, float u) {
    return FireflySprayBlend(start, end, u);
}

// ---- Per frame ------------------------------------------------------------------------------------

void ParticleSystemFireflySpray::Emit(double now, float dt, const ResourceParticleFireflySpray& r) {
    const Matrix44& nozzle = *m_pEmitterMatrix;
    // The spray began within this frame: the nozzle's place is where the next one starts from.
    if (m_StartTime > now - double(dt)) {
        m_MatrixLast = nozzle;
        m_LastPartTime = now;
    }
    if (r.m_Liquid.launchRate > 0.0f && dt > 0.0f) {
        const double every = 1.0 / double(r.m_Liquid.launchRate);
        // Far behind (a long pause): only the frame's own share is due.
        m_LastPartTime = std::max(m_LastPartTime, now - double(kMostPerFrame) * every);
        for (int n = 0; now > m_LastPartTime && n < kMostPerFrame; ++n) {
            const double e = m_LastPartTime;
            const float w = float((now - e) / double(dt));
            const Vec3 at = Row(m_MatrixLast, 3) * w + Row(nozzle, 3) * (1.0f - w);
            const Vec3 axis = Row(m_MatrixLast, 2) * w + Row(nozzle, 2) * (1.0f - w);
            const float o1 = Offset(), o2 = Offset(), o3 = Offset();
            ParticleMoving p = m_LiquidTemplate;
            p.m_Position = at;
            p.m_Velocity = axis * r.m_LaunchVel + Vec3{o3, o2, o1} * r.m_LaunchRand;
            p.m_Time = float(now - e - double(dt));
            Flip(p, r.m_Liquid);
            p.m_Width = p.m_Height = r.m_Liquid.startSize;
            m_Liquid.push_back(p);
            if (r.m_DistortionOn) {
                ParticleMoving h = m_HazeTemplate;
                h.m_Position = p.m_Position;
                h.m_Velocity = p.m_Velocity;
                h.m_Time = p.m_Time;
                Flip(h, r.m_Liquid);
                m_Haze.push_back(h);
            }
            m_LastPartTime += every;
        }
    }
    m_MatrixLast = nozzle;
}

void ParticleSystemFireflySpray::Land(ParticleMoving& p, const Vec3& from, const ResourceParticleFireflySpray& r) const {
    Collider ray;
    ray.m_Query.m_TypeMask = COLTYPE_PARTICLE;
    ray.m_Query.Set(from, p.m_Position, 0.0f, 1.0f, 1.0f, 1.0f);
    if (!WorldQueryManager::Instance().SampleHeightMaps(ray)) return;
    const Vec3 hit = ray.m_Query.m_Contact;
    const Vec3 n = ray.m_Query.m_Normal;
    const float o1 = Offset(), o2 = Offset(), o3 = Offset();
    const Vec3 q{o3, o2, o1};
    // Spread over the surface, never off it.
    p.m_Position = hit + (q - n * Vec3Dot(q, n)) * r.m_Spread;
    p.m_Velocity = {0, 0, 0};
}

void ParticleSystemFireflySpray::UpdateLiquid(float dt, const ResourceParticleFireflySpray& r) {
    // The loops below run over every droplet and flame of every spray each frame (some ten
    // thousand in a crowded fight). Each particle is updated where it lies, moved down only
    // when one before it has gone: copied out and back whole (a hundred bytes with its vtable)
    // it cost more than its motion. The resource's numbers and the box are held in locals,
    // which the stores into the particles cannot be taken to overwrite; the box goes back to
    // the system before anything outside may look at it.
    const ResourceParticleFireflySpray::Kind& k = r.m_Liquid;
    const float life = k.life, startSize = k.startSize, endSize = k.endSize, drag = k.drag;
    const uint32_t startColour = k.startColour, endColour = k.endColour;
    const float gravity = dt * k.gravity * 10.0f;
    const float stillStep = r.m_TimeFactor > 0.0f ? dt / r.m_TimeFactor : dt;
    const float flameChance = dt * r.m_Flame.launchRate;
    const bool distortion = r.m_DistortionOn;
    const float hazeChance = r.m_DistortionKickupPcent * 0.01f;
    RandomR250Generator& random = ParticleRandomGenerator();
    SprayBox box(m_BoxMinimum, m_BoxMaximum);
    ParticleMoving* const liquid = m_Liquid.data();
    const size_t count = m_Liquid.size();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        ParticleMoving& p = liquid[i];
        const float span = p.m_Time < 0.0f ? dt + p.m_Time : dt;
        const bool still = IsStill(p);
        const float time = p.m_Time + (still ? stillStep : dt);
        const float u = time / life;
        if (!(u < 1.0f)) continue;
        p.m_Time = time;
        p.m_Width = p.m_Height = (1.0f - u) * startSize + u * endSize;
        if (!still) {
            const Vec3 from = p.m_Position;
            MoveInLine(p, span, drag, gravity);
            Land(p, from, r);
        }
        p.m_Colour = FireflySprayBlend(startColour, endColour, u);
        box.Grow(p.m_Position);
        if (kept != i) liquid[kept] = p;
        const ParticleMoving& q = liquid[kept++];
        if (FireflySprayFraction(random) < flameChance) {
            ParticleMoving f = m_FlameTemplate;
            f.m_Position = q.m_Position;
            f.m_Velocity = q.m_Velocity;
            Flip(f, r.m_Flame);
            f.m_Time = 0.0f;
            f.m_Width = f.m_Height = r.m_Flame.startSize;
            m_Flames.push_back(f);
        }
        if (distortion && FireflySprayFraction(random) < hazeChance) {
            ParticleMoving h = m_HazeTemplate;
            h.m_Position = q.m_Position;
            h.m_Velocity = q.m_Velocity;
            Flip(h, r.m_Flame);
            m_Haze.push_back(h);
        }
    }
    m_Liquid.resize(kept);
    box.Put(m_BoxMinimum, m_BoxMaximum);
}

void ParticleSystemFireflySpray::UpdateFlames(float dt, const ResourceParticleFireflySpray& r) {
    const ResourceParticleFireflySpray::Kind& k = r.m_Flame;
    const float life = k.life, startSize = k.startSize, endSize = k.endSize, drag = k.drag;
    const uint32_t startColour = k.startColour, endColour = k.endColour;
    const float gravity = dt * k.gravity * 10.0f;
    // The damage values once a frame, missing ones from the tuning.
    const float blast = r.GetStrengthBlast(), heat = r.GetStrengthHeat(), corrosive = r.GetStrengthCorrosive();
    const float hotspot = r.GetHotspot(), falloff = r.GetFalloff();
    // A delay of 0 blasts with every flame every frame, without the infinite chance a division
    // by it would give (the draw is made all the same, so the sequence does not depend on it).
    const float delay = r.GetDamageDelay();
    const bool always = !(delay > 0.0f);
    const float chance = always ? 1.0f : dt / delay;
    Abstract* owner = GetOwner();
    auto* spared = dynamic_cast<WorldObject*>(owner);
    RandomR250Generator& random = ParticleRandomGenerator();
    SprayBox box(m_BoxMinimum, m_BoxMaximum);
    size_t kept = 0;
    // The blast below reaches into the world: the flames are indexed afresh after it.
    for (size_t i = 0; i < m_Flames.size(); ++i) {
        ParticleMoving& p = m_Flames[i];
        const float time = p.m_Time + dt;
        const float u = time / life;
        if (!(u < 1.0f)) continue;
        p.m_Time = time;
        p.m_Width = p.m_Height = (1.0f - u) * startSize + u * endSize;
        MoveInLine(p, dt, drag, gravity);
        p.m_Colour = FireflySprayBlend(startColour, endColour, u);
        box.Grow(p.m_Position);
        if (kept != i) m_Flames[kept] = p;
        ++kept;
        if (FireflySprayFraction(random) < chance || always) {
            const Vec3 at = p.m_Position;
            DamageInfo info(at, {0, 1, 0}, at, owner, 1.0f);
            info.m_Intensity[DAMAGETYPE_BLAST] = blast;
            info.m_Intensity[DAMAGETYPE_HEAT] = heat;
            info.m_Intensity[DAMAGETYPE_CORROSIVE] = corrosive;
            ColliderBlast burst(info, hotspot, falloff, nullptr, true, true);
            box.Put(m_BoxMinimum, m_BoxMaximum);
            WorldQueryManager::Instance().Collide(burst, spared);
            ++s_Blasts;
        }
    }
    m_Flames.resize(kept);
    box.Put(m_BoxMinimum, m_BoxMaximum);
}

void ParticleSystemFireflySpray::UpdateHaze(float dt, const ResourceParticleFireflySpray& r) {
    const ResourceParticleFireflySpray::Kind& k = r.m_Liquid;
    const float gravity = dt * k.gravity * 10.0f;
    const float stillStep = r.m_TimeFactor > 0.0f ? dt / r.m_TimeFactor : dt;
    const float life = r.m_DistortionLifeScale * k.life;
    const float startSize = k.startSize, endSize = r.m_DistortionSizeScale * k.endSize, drag = k.drag;
    const uint32_t startAlpha = k.startColour & 0xFF000000u, endAlpha = k.endColour & 0xFF000000u;
    const uint32_t hazeColour = r.m_DistortionStartColour & 0x00FFFFFFu;
    SprayBox box(m_BoxMinimum, m_BoxMaximum);
    ParticleMoving* const haze = m_Haze.data();
    const size_t count = m_Haze.size();
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
        ParticleMoving& p = haze[i];
        const float span = p.m_Time < 0.0f ? dt + p.m_Time : dt;
        const bool still = IsStill(p);
        const float time = p.m_Time + (still ? stillStep : dt);
        const float u = time / life;
        if (!(u < 1.0f)) continue;
        p.m_Time = time;
        p.m_Width = p.m_Height = (1.0f - u) * startSize + u * endSize;
        if (!still) MoveInLine(p, span, drag, gravity);
        const uint32_t alpha = FireflySprayBlend(startAlpha, endAlpha, u) & 0xFF000000u;
        p.m_Colour = hazeColour | alpha;
        box.Grow(p.m_Position);
        if (kept != i) haze[kept] = p;
        ++kept;
    }
    m_Haze.resize(kept);
    box.Put(m_BoxMinimum, m_BoxMaximum);
    if (!m_Haze.empty()) ParticleDistortPassWanted = true;
}

void ParticleSystemFireflySpray::Process() {
    const ResourceParticleFireflySpray* r = m_rpParticleResource.Get();
    // Nothing to spray with yet (made by name, its saved state not read): it waits, drawing nothing.
    if (!r) return;
    if (m_LiquidTemplate.m_Type == nullptr && r->m_LiquidType.Get()) Reinitialise();
    const double now = GameTime::GetSessionGameTime();
    const float dt = float(GameTime::GetSessionStep());
    if (m_StartTime < now && now < m_EndTime && m_pEmitterMatrix) Emit(now, dt, *r);
    // An empty box: the corners start inverted, and what grows them sets them.
    m_BoxMinimum = {1e30f, 1e30f, 1e30f};
    m_BoxMaximum = {-1e30f, -1e30f, -1e30f};
    UpdateLiquid(dt, *r);
    UpdateFlames(dt, *r);
    if (r->m_DistortionOn) {
        // From here on the box holds only the haze.
        m_BoxMinimum = {1e30f, 1e30f, 1e30f};
        m_BoxMaximum = {-1e30f, -1e30f, -1e30f};
        UpdateHaze(dt, *r);
    }
    if (m_BoxMinimum.x > m_BoxMaximum.x) {
        m_BoxMinimum = {-1, -1, -1};
        m_BoxMaximum = {1, 1, 1};
    }
    UpdateContext();
}

namespace {

// A kind's particles onto a list, the list grown once for them all (as push_back grows it,
// geometrically) rather than checked at each.
void AppendSprayParticles(ParticleBucket& list, std::vector<ParticleMoving>& kind) {
    const size_t at = list.size();
    list.resize(at + kind.size());
    RenParticle** out = list.data() + at;
    for (ParticleMoving& p : kind) *out++ = &p;
}

}  // namespace

void ParticleSystemFireflySpray::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    const auto put = [lists](std::vector<ParticleMoving>& kind, const ParticleMoving& t) {
        AppendSprayParticles(lists[ParticleType::ListFor(t.m_RenderList, t.m_Type)], kind);
    };
    put(m_Liquid, m_LiquidTemplate);
    put(m_Flames, m_FlameTemplate);
    const ResourceParticleFireflySpray* r = m_rpParticleResource.Get();
    if (r && r->m_DistortionOn) put(m_Haze, m_HazeTemplate);
}

void ParticleSystemFireflySpray::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    AppendSprayParticles(list, m_Liquid);
    AppendSprayParticles(list, m_Flames);
}

// ---- Quick saves ------------------------------------------------------------------------------------

void ParticleSystemFireflySpray::DeclareVariables() {
    ParticleSystemActor::DeclareVariables();
    auto* group = new PQVariableSet(kGroup);
    group->Add(new PQVariableString("m_rpParticleResource", ""));
    group->Add(new PQVariableAbstractRef("m_pOwner"));
    group->Add(new PQVariableSetMatrix("m_MatrixLast"));
    for (const char* name : {"m_StartTime", "m_EndTime", "m_LastPartTime"}) group->Add(new PQVariableFloat(name, float(kNever)));
    const auto kind = [group](const std::string& k) {
        group->Add(new PQVariableInt("Particles" + k + "Num", 0));
        for (const char* what : {"Age", "Pos", "Vel"})
            for (int i = 0; i < 3; ++i) {
                const std::string name = "Particles" + k + what + "_" + std::to_string(i) + "_";
                if (std::string(what) == "Age")
                    group->Add(new PQVariableFloat(name, 0.0f));
                else
                    group->Add(new PQVariableSetVector3(name));
            }
    };
    kind("Liquid");
    group->Add(new PQVariableInt("ParticlesStillNum", 0));
    group->Add(new PQVariableFloat("ParticlesStillAgeMin", 0.0f));
    group->Add(new PQVariableFloat("ParticlesStillAgeMax", 0.0f));
    group->Add(new PQVariableSetVector3("ParticlesStillPosMin"));
    group->Add(new PQVariableSetVector3("ParticlesStillPosMax"));
    kind("Flame");
    group->SetLocked(kVariableValueLocked);
    GetVariableSet()->Add(group);
}

void ParticleSystemFireflySpray::WriteVariables() {
    ParticleSystemActor::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    auto* group = GetVariableSet()->FindAs<PQVariableSet>(kGroup);
    if (!group) return;
    group->SetLocked(0);
    WriteSummary(*group);
    group->SetLocked(kVariableValueLocked);
}

void ParticleSystemFireflySpray::WriteSummary(PQVariableSet& group) const {
    if (auto* v = Member<PQVariableString>(group, "m_rpParticleResource")) v->SetValue(m_rpParticleResource.GetKeptName());
    // An owner not yet stored again after a load keeps the name it was read with.
    if (auto* v = Member<PQVariableAbstractRef>(group, "m_pOwner")) {
        if (Abstract* owner = GetOwner())
            v->Set(owner, true);
        else
            v->FromString(m_OwnerName.empty() ? "_NULL_" : m_OwnerName, true);
    }
    if (auto* v = Member<PQVariableSetMatrix>(group, "m_MatrixLast")) v->SetValue(m_MatrixLast);
    if (auto* v = Member<PQVariableFloat>(group, "m_StartTime")) v->SetValue(float(m_StartTime));
    if (auto* v = Member<PQVariableFloat>(group, "m_EndTime")) v->SetValue(float(m_EndTime));
    if (auto* v = Member<PQVariableFloat>(group, "m_LastPartTime")) v->SetValue(float(m_LastPartTime));
    struct Summary {
        int count = 0;
        float age[3] = {};
        Vec3 pos[3] = {}, vel[3] = {};
    };
    const auto put = [&group](const std::string& k, const Summary& s) {
        if (auto* v = Member<PQVariableInt>(group, "Particles" + k + "Num")) v->SetValue(s.count >= 2 ? std::min(s.count, kMaxSavedCount) : 0);
        for (int i = 0; i < 3; ++i) {
            const std::string n = "_" + std::to_string(i) + "_";
            if (auto* v = Member<PQVariableFloat>(group, "Particles" + k + "Age" + n)) v->SetValue(s.age[i]);
            if (auto* v = Member<PQVariableSetVector3>(group, "Particles" + k + "Pos" + n)) v->SetValue(s.pos[i]);
            if (auto* v = Member<PQVariableSetVector3>(group, "Particles" + k + "Vel" + n)) v->SetValue(s.vel[i]);
        }
    };
    const auto summarise = [](Summary& s, const ParticleMoving& p) {
        if (s.count == 0) {
            s.age[0] = p.m_Time;
            s.pos[0] = p.m_Position;
            s.vel[0] = p.m_Velocity;
        }
        ++s.count;
        s.age[1] += p.m_Time;
        s.pos[1] += p.m_Position;
        s.vel[1] += p.m_Velocity;
        s.age[2] = p.m_Time;
        s.pos[2] = p.m_Position;
        s.vel[2] = p.m_Velocity;
    };
    const auto average = [](Summary& s) {
        if (s.count == 0) return;
        const float k = 1.0f / float(s.count);
        s.age[1] *= k;
        s.pos[1] = s.pos[1] * k;
        s.vel[1] = s.vel[1] * k;
    };
    Summary moving, flames;
    int still = 0;
    float ageMin = 1000000.0f, ageMax = -1000000.0f;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const ParticleMoving& p : m_Liquid) {
        if (!IsStill(p)) {
            summarise(moving, p);
            continue;
        }
        ++still;
        ageMin = std::min(ageMin, p.m_Time);
        ageMax = std::max(ageMax, p.m_Time);
        lo = Vec3Minimize(lo, p.m_Position);
        hi = Vec3Maximize(hi, p.m_Position);
    }
    for (const ParticleMoving& p : m_Flames) summarise(flames, p);
    average(moving);
    average(flames);
    put("Liquid", moving);
    put("Flame", flames);
    if (auto* v = Member<PQVariableInt>(group, "ParticlesStillNum")) v->SetValue(std::min(still, kMaxSavedCount));
    if (auto* v = Member<PQVariableFloat>(group, "ParticlesStillAgeMin")) v->SetValue(ageMin);
    if (auto* v = Member<PQVariableFloat>(group, "ParticlesStillAgeMax")) v->SetValue(ageMax);
    if (auto* v = Member<PQVariableSetVector3>(group, "ParticlesStillPosMin")) v->SetValue(still ? lo : Vec3{});
    if (auto* v = Member<PQVariableSetVector3>(group, "ParticlesStillPosMax")) v->SetValue(still ? hi : Vec3{});
}

void ParticleSystemFireflySpray::ReadVariables() {
    ParticleSystemActor::ReadVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* set = FindVariableSet();
    auto* group = set ? set->FindAs<PQVariableSet>(kGroup) : nullptr;
    if (group) Rebuild(*group);
}

void ParticleSystemFireflySpray::Rebuild(PQVariableSet& group) {
    if (auto* v = Member<PQVariableString>(group, "m_rpParticleResource"))
        if (!v->Get().empty()) m_rpParticleResource.SetByName(v->Get());
    // The owner may be bound only once the whole state is read: it is looked up by name later.
    if (auto* v = Member<PQVariableAbstractRef>(group, "m_pOwner")) m_OwnerName = v->ToString();
    m_pOwner = nullptr;
    if (auto* v = Member<PQVariableSetMatrix>(group, "m_MatrixLast")) m_MatrixLast = v->GetValue();
    if (auto* v = Member<PQVariableFloat>(group, "m_StartTime")) m_StartTime = double(v->Get());
    if (auto* v = Member<PQVariableFloat>(group, "m_EndTime")) m_EndTime = double(v->Get());
    if (auto* v = Member<PQVariableFloat>(group, "m_LastPartTime")) m_LastPartTime = double(v->Get());
    Reinitialise();
    m_Liquid.clear();
    m_Flames.clear();
    m_Haze.clear();
    const ResourceParticleFireflySpray* r = m_rpParticleResource.Get();
    const auto count = [&group](const std::string& name) {
        auto* v = Member<PQVariableInt>(group, name);
        return v ? std::clamp(int(v->Get()), 0, kMaxSavedCount) : 0;
    };
    const auto curve = [&](const std::string& k, std::vector<ParticleMoving>& out, const ParticleMoving& t,
                           const ResourceParticleFireflySpray::Kind* look, bool haze) {
        const int n = count("Particles" + k + "Num");
        if (n < 2) return;
        float age[3] = {};
        Vec3 pos[3] = {}, vel[3] = {};
        for (int i = 0; i < 3; ++i) {
            const std::string s = "_" + std::to_string(i) + "_";
            if (auto* v = Member<PQVariableFloat>(group, "Particles" + k + "Age" + s)) age[i] = v->Get();
            if (auto* v = Member<PQVariableSetVector3>(group, "Particles" + k + "Pos" + s)) pos[i] = v->GetValue();
            if (auto* v = Member<PQVariableSetVector3>(group, "Particles" + k + "Vel" + s)) vel[i] = v->GetValue();
        }
        const Vec3 bulge = (pos[1] - (pos[0] + pos[2]) * 0.5f) * 1.5f;
        for (int i = 0; i < n; ++i) {
            const float f = float(i) / float(n - 1);
            ParticleMoving p = t;
            p.m_Time = (1.0f - f) * age[0] + f * age[2];
            p.m_Position = pos[0] * (1.0f - f) + pos[2] * f + bulge * (4.0f * (f - f * f));
            p.m_Velocity = vel[0] * (1.0f - f) + vel[2] * f;
            if (look) Flip(p, *look);
            out.push_back(p);
            if (haze) {
                ParticleMoving h = m_HazeTemplate;
                h.m_Time = p.m_Time;
                h.m_Position = p.m_Position;
                h.m_Velocity = p.m_Velocity;
                if (look) Flip(h, *look);
                m_Haze.push_back(h);
            }
        }
    };
    curve("Liquid", m_Liquid, m_LiquidTemplate, r ? &r->m_Liquid : nullptr, r && r->m_DistortionOn);
    const int still = count("ParticlesStillNum");
    if (still > 0) {
        float ageMin = 0.0f, ageMax = 0.0f;
        Vec3 lo{}, hi{};
        if (auto* v = Member<PQVariableFloat>(group, "ParticlesStillAgeMin")) ageMin = v->Get();
        if (auto* v = Member<PQVariableFloat>(group, "ParticlesStillAgeMax")) ageMax = v->Get();
        if (auto* v = Member<PQVariableSetVector3>(group, "ParticlesStillPosMin")) lo = v->GetValue();
        if (auto* v = Member<PQVariableSetVector3>(group, "ParticlesStillPosMax")) hi = v->GetValue();
        const Vec3 size = hi - lo;
        for (int i = 0; i < still; ++i) {
            ParticleMoving p = m_LiquidTemplate;
            p.m_Velocity = {0, 0, 0};
            p.m_Time = ageMin + FireflySprayFraction() * (ageMax - ageMin);
            const float x = lo.x + FireflySprayFraction() * size.x;
            const float z = lo.z + FireflySprayFraction() * size.z;
            Collider down;
            down.m_Query.m_TypeMask = COLTYPE_PARTICLE;
            down.m_Query.Set({x, hi.y, z}, {x, lo.y, z}, 0.0f, 1.0f, 1.0f, 1.0f);
            const bool hit = WorldQueryManager::Instance().SampleHeightMaps(down);
            p.m_Position = {x, hit ? down.m_Query.m_Contact.y : lo.y, z};
            if (r) Flip(p, r->m_Liquid);
            m_Liquid.push_back(p);
        }
    }
    curve("Flame", m_Flames, m_FlameTemplate, r ? &r->m_Flame : nullptr, false);
}
