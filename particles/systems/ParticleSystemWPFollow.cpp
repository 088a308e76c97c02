/*
 * Fills a box with drifting motes and carries both from waypoint to waypoint. ReadVariables sets
 * the box, the route and the render type and, through Rebuild, the motes; Process then has Step
 * move the box and give each mote that same move plus a drift of its own. The box is the one
 * record of the position: GetPosition derives it and SetPosition rewrites the box, the bounds and
 * the matrix together. The motes point at m_Type and the buckets point at the motes, so the list
 * must not be rebuilt while collected buckets are in use.
 */
#include "particles/systems/ParticleSystemWPFollow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/BoundVariables.h"
#include "particles/systems/ParticleBlendType.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemWPFollow, 1);

namespace {

// One draw as a fraction in [-1, 1).
float WPFollowSigned() { return (ParticleRandomUnit() - 0.5f) * 2.0f; }

bool WPFollowFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// These values are not bound to members, because position and extent are derived from the box; the
// two helpers below copy them in and out. The caller takes over the new group by adding it to its
// set.
PQVariableSet* WPFollowPointSet(const char* name) {
    auto* group = new PQVariableSet(name);
    for (const char* axis : {"x", "y", "z"}) group->Add(new PQVariableFloat(axis));
    return group;
}

// An axis missing from the set keeps the value passed in: (1, 2, 3) with only a y of 7 stored
// gives (1, 7, 3).
Vec3 WPFollowReadPoint(PQVariableSet* set, const char* name, Vec3 value) {
    if (auto* group = set->FindAs<PQVariableSet>(name)) {
        if (auto* v = group->FindAs<PQVariableFloat>("x")) value.x = v->Get();
        if (auto* v = group->FindAs<PQVariableFloat>("y")) value.y = v->Get();
        if (auto* v = group->FindAs<PQVariableFloat>("z")) value.z = v->Get();
    }
    return value;
}

void WPFollowWritePoint(PQVariableSet* set, const char* name, const Vec3& value) {
    if (auto* group = set->FindAs<PQVariableSet>(name)) {
        if (auto* v = group->FindAs<PQVariableFloat>("x")) v->SetValue(value.x);
        if (auto* v = group->FindAs<PQVariableFloat>("y")) v->SetValue(value.y);
        if (auto* v = group->FindAs<PQVariableFloat>("z")) v->SetValue(value.z);
    }
}

PQVariableSet* WPFollowTexCoordSet(const char* name, float* u, float* v) {
    auto* group = new PQVariableSet(name);
    group->Add(bound_variables::BoundFloat("u", u));
    group->Add(bound_variables::BoundFloat("v", v));
    return group;
}

// The variables tied to members by address: ReadVariables calls Store to fill the members,
// WriteVariables calls Fetch to take from them. A newly bound variable must be named here too, or
// neither method will touch it.
const char* const kBound[] = {"ParticleSize", "MinTexCoord", "MaxTexCoord", "MoveSpeed", "DriftSpeed", "Looping"};

}  // namespace

ParticleSystemWPFollow::ParticleSystemWPFollow()
    : m_Type(std::make_unique<ParticleTypeSimpleTexture>()) {
    // Source alpha with a destination factor of one adds the motes to the picture, which also
    // makes CollectParticles put them in list 1.
    m_Type->m_SrcBlend = BLEND_SRCALPHA;
    m_Type->m_DestBlend = BLEND_ONE;
    GetWorldBox().Set({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    ResetBounds({-1.0f, -1.0f, -1.0f});
    GrowBounds({1.0f, 1.0f, 1.0f});
}

// The motes hold raw pointers to m_Type, so they go before the members are destroyed.
ParticleSystemWPFollow::~ParticleSystemWPFollow() { m_Motes.clear(); }

// Sets the target as well as the start, so a call begins the route anew. The start is kept for
// looping; a null waypoint leaves the box standing.
void ParticleSystemWPFollow::SetStartWaypoint(AIWaypoint* waypoint) {
    m_Start.Set(waypoint);
    m_Current.Set(waypoint);
}

void ParticleSystemWPFollow::DeclareVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Add(WPFollowPointSet("Position"));
    set->Add(WPFollowPointSet("BBSize"));
    auto* size = new PQVariableSet("ParticleSize");
    size->Add(bound_variables::BoundFloat("Size", &m_Size));
    size->Add(bound_variables::BoundFloat("Variance", &m_Variance));
    set->Add(size);
    set->Add(WPFollowTexCoordSet("MinTexCoord", &m_U0, &m_V0));
    set->Add(WPFollowTexCoordSet("MaxTexCoord", &m_U1, &m_V1));
    set->Add(new PQVariableTexture("Texture"));
    set->Add(bound_variables::BoundFloat("MoveSpeed", &m_MoveSpeed));
    set->Add(bound_variables::BoundFloat("DriftSpeed", &m_DriftSpeed));
    set->Add(bound_variables::BoundBool("Looping", &m_Looping));
    set->Add(new PQVariableInt("Particles"));
    set->Add(new PQVariableColour("Emissive", PQColour(0xFFFFFFFFu)));
    set->Add(new PQVariableBool("Active"));
    set->Add(new PQVariableEnum<eBlendType>("SrcBlend"));
    set->Add(new PQVariableEnum<eBlendType>("DestBlend"));
    set->Add(new PQVariableAbstractRef("StartWaypoint"));
    // Gives the variables just declared the members' present values.
    WriteVariables();
}

void ParticleSystemWPFollow::ReadVariables() {
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (set->GetCount() == 0) WriteVariables();
    // The old values serve twice: as the fallback when a stored one is not finite, and further
    // down to tell whether the motes must be rebuilt.
    const float size = m_Size, variance = m_Variance;
    for (const char* name : kBound)
        if (PQVariable* variable = set->Find(name)) variable->Store();
    if (!std::isfinite(m_Size)) m_Size = size;
    if (!std::isfinite(m_Variance)) m_Variance = variance;
    if (!std::isfinite(m_MoveSpeed)) m_MoveSpeed = 0.0f;
    if (!std::isfinite(m_DriftSpeed)) m_DriftSpeed = 0.0f;
    AABoundingBox& box = GetWorldBox();
    const Vec3 centre = WPFollowReadPoint(set, "Position", GetPosition());
    const Vec3 extent = WPFollowReadPoint(set, "BBSize", box.GetMax() - box.GetMin());
    // Centre and extent are taken together or not at all. The box is set first because SetPosition
    // keeps whatever extent it finds; that call then brings the bounds, the matrix and the context
    // into line.
    if (WPFollowFinite(centre) && WPFollowFinite(extent)) {
        box.SetCentreSize(centre, extent);
        SetPosition(centre);
    }
    // Whenever the reference is present the route restarts at its waypoint, even if the box was
    // already further along.
    if (auto* reference = set->FindAs<PQVariableAbstractRef>("StartWaypoint"))
        SetStartWaypoint(ObjectRegistry::Instance().FindLiveAs<AIWaypoint>(reference->GetTarget()));
    // An empty name, or a texture that has no device texture, leaves the present one in place.
    if (auto* v = set->FindAs<PQVariableTexture>("Texture"); v && !v->GetValue().empty()) {
        TextureHandle texture(TextureHandle::kReducible);
        texture.SetName(v->GetValue());
        if (texture.HasDeviceTexture()) m_Type->m_Texture = texture;
    }
    // An index outside 1 to 15 keeps the blend factor already set.
    for (auto [name, factor] : {std::pair{"SrcBlend", &m_Type->m_SrcBlend}, std::pair{"DestBlend", &m_Type->m_DestBlend}})
        if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>(name); v && v->GetIndex() >= 1 && v->GetIndex() <= 15)
            *factor = uint32_t(v->GetIndex());
    uint32_t colour = 0xFFFFFFFFu;
    if (auto* v = set->FindAs<PQVariableColour>("Emissive")) colour = uint32_t(v->Get());
    if (auto* v = set->FindAs<PQVariableInt>("Particles")) {
        const int wanted = std::clamp(int(v->Get()), 0, kMaxParticles);
        // A rebuild draws new places and velocities, so it happens only when the count, size,
        // variance or colour differs; reading the same values again leaves the motes where they
        // have drifted. It must follow the box, whose centre and extent it uses.
        if (size_t(wanted) != m_Motes.size() || m_Size != size || m_Variance != variance ||
            (!m_Motes.empty() && m_Motes.front().m_Colour != colour))
            Rebuild(wanted, colour);
    }
    if (auto* v = set->FindAs<PQVariableBool>("Active")) SetActive(v->Get());
    RegisterWithParticleManager();
}

void ParticleSystemWPFollow::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    for (const char* name : kBound)
        if (PQVariable* variable = set->Find(name)) variable->Fetch();
    const AABoundingBox& box = GetWorldBox();
    WPFollowWritePoint(set, "Position", GetPosition());
    WPFollowWritePoint(set, "BBSize", box.GetMax() - box.GetMin());
    if (auto* v = set->FindAs<PQVariableTexture>("Texture")) v->SetValue(m_Type->m_Texture.GetName());
    if (auto* v = set->FindAs<PQVariableInt>("Particles")) v->SetValue(int32_t(m_Motes.size()));
    // No member keeps the colour. Rebuild gives all motes the same one, so the first speaks for
    // the rest, and with no motes the variable keeps its value.
    if (auto* v = set->FindAs<PQVariableColour>("Emissive"); v && !m_Motes.empty())
        v->SetValue(PQColour(m_Motes.front().m_Colour));
    if (auto* v = set->FindAs<PQVariableBool>("Active")) v->SetValue(IsActive());
    if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>("SrcBlend")) v->SetValue(int(m_Type->m_SrcBlend));
    if (auto* v = set->FindAs<PQVariableEnum<eBlendType>>("DestBlend")) v->SetValue(int(m_Type->m_DestBlend));
    if (auto* v = set->FindAs<PQVariableAbstractRef>("StartWaypoint"); v && GetStartWaypoint()) v->Set(GetStartWaypoint(), true);
}

Vec3 ParticleSystemWPFollow::GetPosition() const {
    const AABoundingBox& box = GetWorldBox();
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

// Moves the box and keeps its extent; a point that is not finite is ignored. The motes are not
// moved here, Step does that itself.
void ParticleSystemWPFollow::SetPosition(const Vec3& point) {
    if (!WPFollowFinite(point)) return;
    AABoundingBox& box = GetWorldBox();
    box.SetCentreSize(point, box.GetMax() - box.GetMin());
    ResetBounds(box.GetMin());
    GrowBounds(box.GetMax());
    SetMatrixPosition(point);
    UpdateContext();
}

void ParticleSystemWPFollow::Rebuild(int count, uint32_t colour) {
    m_Motes.clear();
    const AABoundingBox& box = GetWorldBox();
    const Vec3 centre = GetPosition();
    const Vec3 half = (box.GetMax() - box.GetMin()) * 0.5f;
    m_Motes.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ParticleMoving p;
        // Named draws fix which one goes to which axis: the first to y, the second to x, the third
        // to z. Another order would scatter the same random sequence differently.
        const float a = WPFollowSigned(), b = WPFollowSigned(), c = WPFollowSigned();
        // The draws scale the half extent: centre 10, half extent 5 and a draw of -0.4 give 8.
        p.m_Position = centre + Vec3{b * half.x, a * half.y, c * half.z};
        const float u1 = WPFollowSigned(), u2 = WPFollowSigned(), u3 = WPFollowSigned();
        p.m_Velocity = {u2, u1, u3};
        // A size of 2 with a variance of 0.5 gives motes from 1.5 to just under 2.5, always
        // square.
        p.m_Width = p.m_Height = m_Size + m_Variance * WPFollowSigned();
        p.m_U0 = m_U0;
        p.m_V0 = m_V0;
        p.m_U1 = m_U1;
        p.m_V1 = m_V1;
        p.m_Type = m_Type.get();
        p.m_User = this;
        p.ComputeDepth();
        p.m_Colour = colour;
        m_Motes.push_back(p);
    }
    // Needs the depth computed for each mote above. The stable sort leaves motes of equal depth in
    // the order they were drawn.
    std::stable_sort(m_Motes.begin(), m_Motes.end(),
                     [](const ParticleMoving& x, const ParticleMoving& y) { return CompareParticleDepth(&x, &y); });
}

void ParticleSystemWPFollow::Process() {
    const GameTime* clock = GameTime::GetSessionClock();
    // Without a session clock the step is 0, so neither the box nor the motes change place.
    Step(clock ? float(clock->GetStep()) : 0.0f);
}

void ParticleSystemWPFollow::Step(float dt) {
    // Without a living waypoint the box stays where it is; the particles still drift.
    Vec3 move{0.0f, 0.0f, 0.0f};
    if (AIWaypoint* target = m_Current.Get()) {
        const Vec3 o = GetPosition();
        const Vec3 d = target->GetPosition() - o;
        const float length = Vec3Length(d);
        // Sitting on the waypoint: on to the next without a step (no division by 0).
        const float l = length > 0.0f ? m_MoveSpeed * dt / length : 2.0f;
        if (length > 0.0f) move = d * l;
        // Above 1 the step passes the waypoint, so the next one becomes the target. At exactly 1
        // the box lands on it, and the following step finds a length of 0 and goes on from there.
        if (l > 1.0f) {
            m_Previous.Set(target);
            AIWaypoint* next = target->GetNextWaypoint();
            // At the end of the route a looping system heads back to the start, travelling there
            // like any other leg; otherwise the last waypoint stays the target. If the start is
            // gone, the target becomes null and the box stops.
            if (!next) next = m_Looping ? m_Start.Get() : target;
            m_Current.Set(next);
        }
        SetPosition(o + move);
    }
    const AABoundingBox& box = GetWorldBox();
    const Vec3 lo = box.GetMin(), hi = box.GetMax();
    const float drift = dt * m_DriftSpeed;
    for (ParticleMoving& p : m_Motes) {
        if (p.m_Position.x > hi.x || p.m_Position.x < lo.x) p.m_Velocity.x = -p.m_Velocity.x;
        if (p.m_Position.y > hi.y || p.m_Position.y < lo.y) p.m_Velocity.y = -p.m_Velocity.y;
        if (p.m_Position.z > hi.z || p.m_Position.z < lo.z) p.m_Velocity.z = -p.m_Velocity.z;
        // Only the top two-hundredth of the range passes, so with even draws a mote takes a new
        // heading about once in 200 steps. The chance is per step, not per second.
        if (WPFollowSigned() > 0.99f) {
            const float u1 = WPFollowSigned(), u2 = WPFollowSigned(), u3 = WPFollowSigned();
            p.m_Velocity = {u2, u1, u3};
        }
        // The shared move keeps the motes in place relative to the box; the drift comes on top: a
        // velocity of 0.5, a drift speed of 2 and a step of 0.1 add 0.1.
        p.m_Position += move + p.m_Velocity * drift;
    }
}

void ParticleSystemWPFollow::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // The list follows the destination factor as it stands now, so a "DestBlend" read later moves
    // the motes to the other list without a rebuild.
    const int list = m_Type->m_DestBlend == BLEND_ONE ? 1 : 0;
    for (ParticleMoving& p : m_Motes) lists[list].push_back(&p);
}

void ParticleSystemWPFollow::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& p : m_Motes) list.push_back(&p);
}
