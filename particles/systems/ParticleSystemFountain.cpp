/*
 * Keeps a fixed set of billboards in flight from one point: each is thrown with random offsets,
 * falls under gravity, darkens with age and is replaced in its own slot when its life runs out.
 * Properties come in through ReadVariables, which copies them into the members and calls Rebuild
 * when the count or a compared setting has changed; WriteVariables carries the current state the
 * other way. Process feeds the frame's step to Step, and the two collect methods hand out pointers
 * into m_Drops. Those pointers last until the vector is rebuilt, so no property read may come
 * between collecting and drawing.
 */
#include "particles/systems/ParticleSystemFountain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Builder.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/BoundVariables.h"
#include "particles/systems/ParticleBlendType.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemFountain, 1);

namespace {

// One draw as a fraction in [-1, 1).
float FountainSigned() { return (ParticleRandomUnit() - 0.5f) * 2.0f; }

bool FountainFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool FountainFinite(float f) { return std::isfinite(f); }

// The variables hold the addresses of the point's floats, so the Vec3 must outlive the set; the
// caller passes a member.
PQVariableSet* BoundPoint(const char* name, Vec3* point) {
    auto* group = new PQVariableSet(name);
    group->Add(bound_variables::BoundFloat("x", &point->x));
    group->Add(bound_variables::BoundFloat("y", &point->y));
    group->Add(bound_variables::BoundFloat("z", &point->z));
    return group;
}

PQVariableSet* FountainTexCoordSet(const char* name, float* u, float* v) {
    auto* group = new PQVariableSet(name);
    group->Add(bound_variables::BoundFloat("u", u));
    group->Add(bound_variables::BoundFloat("v", v));
    return group;
}

// The colour's RGB scaled by the fade, alpha full.
uint32_t FountainFaded(uint32_t colour, float f) {
    // Truncates rather than rounds: a channel of 0xFF at f = 0.5 gives 127.5, stored as 127
    // (0x7F). Step passes an f from 0 to 1, so the mask cuts nothing off.
    const auto channel = [&](int shift) { return uint32_t(float((colour >> shift) & 0xFFu) * f) & 0xFFu; };
    // With the default factors BLEND_SRCALPHA and BLEND_ONE a black particle adds nothing to the
    // picture, so darkening RGB is enough to make it vanish.
    return 0xFF000000u | channel(16) << 16 | channel(8) << 8 | channel(0);
}

}  // namespace

ParticleSystemFountain::ParticleSystemFountain()
    : m_Type(std::make_unique<ParticleTypeSimpleTexture>(ParticleTypeSimpleTexture::Settings{TextureHandle(), 0xFFA0A0A0u})) {
    m_Type->m_SrcBlend = BLEND_SRCALPHA;
    m_Type->m_DestBlend = BLEND_ONE;
}

// The particles hold raw pointers to the render type. m_Type is declared after m_Drops and so is
// destroyed before it; clearing here lets the particles go while their type still exists.
ParticleSystemFountain::~ParticleSystemFountain() { m_Drops.clear(); }

void ParticleSystemFountain::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    // Position, like the texture, count, colour, Active and blend factors below, is not bound to a
    // member: ReadVariables and WriteVariables carry these by hand, since taking a new value needs
    // a call, a conversion or a range check.
    auto* position = new PQVariableSet("Position");
    for (const char* axis : {"x", "y", "z"}) position->Add(new PQVariableFloat(axis));
    set->Add(position);
    auto* size = new PQVariableSet("ParticleSize");
    size->Add(bound_variables::BoundFloat("Size", &m_Settings.size));
    size->Add(bound_variables::BoundFloat("Variance", &m_Settings.variance));
    set->Add(size);
    set->Add(FountainTexCoordSet("MinTexCoord", &m_U0, &m_V0));
    set->Add(FountainTexCoordSet("MaxTexCoord", &m_U1, &m_V1));
    set->Add(new PQVariableTexture("Texture"));
    set->Add(new PQVariableInt("Particles"));
    set->Add(new PQVariableColour("Emissive"));
    set->Add(bound_variables::BoundFloat("Gravity", &m_Settings.gravity));
    set->Add(BoundPoint("InitialVelocity", &m_Settings.initialVelocity));
    set->Add(bound_variables::BoundFloat("Spread", &m_Settings.spread));
    set->Add(bound_variables::BoundFloat("Life", &m_Settings.life));
    set->Add(new PQVariableBool("Active"));
    set->Add(new PQVariableEnum<eBlendType>("SrcBlend"));
    set->Add(new PQVariableEnum<eBlendType>("DestBlend"));
    WriteVariables();
}

void ParticleSystemFountain::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (set->GetCount() == 0) WriteVariables();
    const size_t count = m_Drops.size();
    // Taken before the Store calls, which write straight into m_Settings. It is both the fallback
    // for values that are not finite and the old side of the comparison that decides on a rebuild.
    const Settings before = m_Settings;
    // These names must match the ones declared and the list in WriteVariables: a bound variable
    // left out here would never reach its member.
    for (const char* name : {"ParticleSize", "MinTexCoord", "MaxTexCoord", "Gravity", "InitialVelocity", "Spread", "Life"})
        if (PQVariable* variable = set->Find(name)) variable->Store();
    // A setting that is not a number keeps what it was.
    if (!FountainFinite(m_Settings.gravity)) m_Settings.gravity = before.gravity;
    if (!FountainFinite(m_Settings.spread)) m_Settings.spread = before.spread;
    if (!FountainFinite(m_Settings.size)) m_Settings.size = before.size;
    if (!FountainFinite(m_Settings.variance)) m_Settings.variance = before.variance;
    if (!FountainFinite(m_Settings.life)) m_Settings.life = before.life;
    if (!FountainFinite(m_Settings.initialVelocity)) m_Settings.initialVelocity = before.initialVelocity;
    // Handled before "Particles", so a rebuild in the same read throws from the new source.
    // Starting from m_Source keeps the old coordinate for an axis the group lacks.
    if (auto* group = set->FindAs<PQVariableSet>("Position")) {
        Vec3 point = m_Source;
        if (auto* v = group->FindAs<PQVariableFloat>("x")) point.x = v->Get();
        if (auto* v = group->FindAs<PQVariableFloat>("y")) point.y = v->Get();
        if (auto* v = group->FindAs<PQVariableFloat>("z")) point.z = v->Get();
        SetPosition(point);
    }
    if (auto* v = set->FindAs<PQVariableTexture>("Texture"); v && !v->GetValue().empty()) {
        // Looked up in a local handle first, so a name without a device texture leaves the present
        // texture in place.
        TextureHandle texture(TextureHandle::kReducible);
        texture.SetName(v->GetValue());
        if (texture.HasDeviceTexture()) m_Type->m_Texture = texture;
    }
    if (auto* v = set->FindAs<PQVariableColour>("Emissive")) m_Settings.colour = uint32_t(v->Get());
    // A factor outside the device's keeps the one the type has ("__INVALID__" among them).
    for (auto [name, factor] : {std::pair{"SrcBlend", &m_Type->m_SrcBlend}, std::pair{"DestBlend", &m_Type->m_DestBlend}})
        if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>(name); v && v->GetIndex() >= 1 && v->GetIndex() <= 15)
            *factor = uint32_t(v->GetIndex());
    if (auto* v = set->FindAs<PQVariableInt>("Particles")) {
        // A count of -5 becomes 0 and 20000 becomes 16384, so the cast to size_t below never sees
        // a negative number.
        const int wanted = std::clamp(int(v->Get()), 0, kMaxParticles);
        // Texture corners are not part of the comparison: a change to them alone reaches a
        // particle when it is next thrown.
        if (size_t(wanted) != count || !(m_Settings == before)) Rebuild(wanted);
    }
    if (auto* v = set->FindAs<PQVariableBool>("Active")) SetActive(v->Get());
    RegisterWithParticleManager();
}

void ParticleSystemFountain::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    for (const char* name : {"ParticleSize", "MinTexCoord", "MaxTexCoord", "Gravity", "InitialVelocity", "Spread", "Life"})
        if (PQVariable* variable = set->Find(name)) variable->Fetch();
    if (auto* group = set->FindAs<PQVariableSet>("Position")) {
        const Vec3 point = GetPosition();
        if (auto* v = group->FindAs<PQVariableFloat>("x")) v->SetValue(point.x);
        if (auto* v = group->FindAs<PQVariableFloat>("y")) v->SetValue(point.y);
        if (auto* v = group->FindAs<PQVariableFloat>("z")) v->SetValue(point.z);
    }
    if (auto* v = set->FindAs<PQVariableInt>("Particles")) v->SetValue(int32_t(m_Drops.size()));
    // The base colour, never a particle's faded one: a save in mid-fade must not darken the
    // fountain for good.
    if (auto* v = set->FindAs<PQVariableColour>("Emissive")) v->SetValue(PQColour(m_Settings.colour));
    if (auto* v = set->FindAs<PQVariableTexture>("Texture")) v->SetValue(m_Type->m_Texture.GetName());
    if (auto* v = set->FindAs<PQVariableBool>("Active")) v->SetValue(IsActive());
    if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>("SrcBlend")) v->SetValue(int(m_Type->m_SrcBlend));
    if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>("DestBlend")) v->SetValue(int(m_Type->m_DestBlend));
}

Vec3 ParticleSystemFountain::GetPosition() const {
    const AABoundingBox& box = GetWorldBox();
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

void ParticleSystemFountain::SetPosition(const Vec3& point) {
    // One bad coordinate rejects the whole point, leaving the box, the matrix and m_Source as they
    // were.
    if (!FountainFinite(point)) return;
    AABoundingBox& box = GetWorldBox();
    box.SetCentreSize(point, box.GetMax() - box.GetMin());
    ResetBounds(box.GetMin());
    GrowBounds(box.GetMax());
    SetMatrixPosition(point);
    UpdateContext();
    m_Source = point;
}

// Leaves m_Colour to the caller: Rebuild gives the base colour, Step the faded one.
ParticleMoving ParticleSystemFountain::NewParticle() {
    ParticleMoving p;
    const float s1 = FountainSigned(), s2 = FountainSigned(), s3 = FountainSigned();
    p.m_Position = m_Source + Vec3{s1, s2, s3} * m_Settings.spread;
    p.m_User = this;
    p.m_U0 = m_U0;
    p.m_V0 = m_V0;
    p.m_U1 = m_U1;
    p.m_V1 = m_V1;
    const float s4 = FountainSigned(), s5 = FountainSigned();
    // With size 1 and variance 0.5 a side falls between 0.5 and 1.5; width and height are drawn
    // apart, so billboards are seldom square.
    p.m_Width = m_Settings.size + m_Settings.variance * s4;
    p.m_Height = m_Settings.size + m_Settings.variance * s5;
    const float s6 = FountainSigned(), s7 = FountainSigned(), s8 = FountainSigned();
    p.m_Velocity = m_Settings.initialVelocity + Vec3{s6, s7, s8} * m_Settings.spread;
    p.m_Type = m_Type.get();
    p.ComputeDepth();
    // Starting ages spread over -life to life keep the particles from dying together. With a life
    // of 2, one that starts at -1 flies for 3 seconds and stays at full brightness for the first
    // of them.
    p.m_Time = m_Settings.life * FountainSigned();
    return p;
}

void ParticleSystemFountain::Rebuild(int count) {
    m_Drops.clear();
    GetWorldBox().SetCentreSize(m_Source, {1.0f, 1.0f, 1.0f});
    ResetBounds(GetWorldBox().GetMin());
    GrowBounds(GetWorldBox().GetMax());
    m_Drops.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        m_Drops.push_back(NewParticle());
        m_Drops.back().m_Colour = m_Settings.colour;
    }
    // The one place that sorts: Step replaces particles in their slots, so this order ages as they
    // are thrown again.
    std::stable_sort(m_Drops.begin(), m_Drops.end(),
                     [](const ParticleMoving& a, const ParticleMoving& b) { return CompareParticleDepth(&a, &b); });
}

void ParticleSystemFountain::Process() {
    const GameTime* clock = GameTime::GetSessionClock();
    // Without a session clock the step is 0 and the particles in flight stand still.
    Step(clock ? float(clock->GetStep()) : 0.0f);
}

void ParticleSystemFountain::Step(float dt) {
    const float life = m_Settings.life;
    for (ParticleMoving& p : m_Drops) {
        const float age = p.m_Time + dt;
        if (age > life) {
            p = NewParticle();
        } else {
            // The position moves by the velocity from before this step's gravity; swapping the two
            // lines would change the arc.
            p.m_Position += p.m_Velocity * dt;
            p.m_Velocity.y += dt * m_Settings.gravity;
            p.m_Time = age;
        }
        // A life of 0 or less never divides: its particles are thrown again every frame.
        const float f = p.m_Time < 0.0f ? 1.0f : life > 0.0f ? std::clamp((life - p.m_Time) / life, 0.0f, 1.0f) : 0.0f;
        // Starts from the base colour every time, so the fade does not build on itself. At a life
        // of 2 and an age of 1.5, f is 0.25 and a channel of 255 becomes 63.
        p.m_Colour = FountainFaded(m_Settings.colour, f);
    }
}

void ParticleSystemFountain::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // The factor is looked at on each call, so a changed "DestBlend" moves the particles to the
    // other list without a rebuild.
    const int list = m_Type->m_DestBlend == BLEND_ONE ? 1 : 0;
    for (ParticleMoving& p : m_Drops) lists[list].push_back(&p);
}

void ParticleSystemFountain::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& p : m_Drops) list.push_back(&p);
}
