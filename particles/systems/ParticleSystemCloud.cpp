/*
 * Fills a box with drifting billboards and steps them each frame, either in place or following an
 * entity. A resource's look is copied into one template mote, Populate stamps copies of it into
 * the world box, and Step moves, bounces and compacts them. Loading has to settle box, count and
 * resource before the template, and the template before the motes. The world box and the actor's
 * bounds are set together, since Step ends by copying the bounds over the box. The atmosphere
 * reuses Step with a carry and has its own SetPosition, so following does not refill the box.
 */
#include "particles/systems/ParticleSystemCloud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ParticleResource.h"
#include "particles/systems/DustSteps.h"
#include "particles/systems/ParticleRandom.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemCloud, 1);
PQ_REGISTER_BUILDER(ParticleSystemAtmosphere, 1);

namespace {

float Unit() { return ParticleRandomUnit(); }
float CloudSigned() { return (ParticleRandomUnit() - 0.5f) * 2.0f; }

bool CloudFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A fresh velocity: the height's draw comes first.
Vec3 Drift(float speed) {
    // Declarators run left to right, which fixes the order of the draws. Each component stays
    // within half the speed either way: speed 2 and a draw of 0.75 give 0.5.
    const float a = Unit(), b = Unit(), c = Unit();
    return {(b - 0.5f) * speed, (a - 0.5f) * speed, (c - 0.5f) * speed};
}

}  // namespace

// ---- Cloud --------------------------------------------------------------------------------------

ParticleSystemCloud::ParticleSystemCloud() {
    GetWorldBox().Set({-10.0f, -10.0f, -10.0f}, {10.0f, 10.0f, 10.0f});
    ResetBounds({-10.0f, -10.0f, -10.0f});
    GrowBounds({10.0f, 10.0f, 10.0f});
}

ParticleSystemCloud::~ParticleSystemCloud() { m_Motes.clear(); }

// Motes already made keep the look they were copied with; the new one reaches them at the next
// Populate.
void ParticleSystemCloud::SetResource(ResourceParticleCloud* resource) {
    m_Resource.Set(resource);
    Reinitialise();
}

// Copying the texture rectangle again also undoes the swaps Populate left on the template. Size
// and velocity are zeroed because Populate sets them for each mote.
void ParticleSystemCloud::Reinitialise() {
    const ResourceParticleCloud* resource = GetResource();
    if (!resource) return;
    m_Template.m_U0 = resource->m_MinU;
    m_Template.m_V0 = resource->m_MinV;
    m_Template.m_U1 = resource->m_MaxU;
    m_Template.m_V1 = resource->m_MaxV;
    m_Template.m_Colour = resource->m_Colour;
    m_Template.m_Width = m_Template.m_Height = 0.0f;
    m_Template.m_Velocity = {0.0f, 0.0f, 0.0f};
    m_Template.m_User = this;
    m_Template.m_Type = RenderTypeOf(resource->m_ParticleType);
    // The list is derived from the type, so the type has to be set first.
    m_Template.m_RenderList = ListOf(PARTICLERENDERTARGET_SCREEN, m_Template.m_Type);
}

void ParticleSystemCloud::Populate() {
    m_Motes.clear();
    const ResourceParticleCloud* resource = GetResource();
    const float speed = resource ? resource->m_DriftSpeed : 1.0f;
    const float size = resource ? resource->m_Size : 1.0f;
    const float variant = resource ? resource->m_SizeVariant : 0.01f;
    const AABoundingBox& box = GetWorldBox();
    const Vec3 lo = box.GetMin(), span = box.GetMax() - box.GetMin();
    // Clamped here as well because m_Count is public and can change without ReadVariables; a
    // negative count would turn into a huge size_t in the reserve.
    const int count = std::clamp(int(m_Count), 0, kMaxParticles);
    m_Motes.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // Reinitialise returns before setting this when there is no resource.
        m_Template.m_User = this;
        const float x = Unit(), y = Unit(), z = Unit();
        // A draw of 0.25 on an axis from -10 to 10 lands at -10 + 20 * 0.25 = -5.
        m_Template.m_Position = {lo.x + span.x * x, lo.y + span.y * y, lo.z + span.z * z};
        m_Template.m_Velocity = Drift(speed);
        m_Template.m_Width = m_Template.m_Height = size + variant * CloudSigned();
        m_Template.m_Time = 0.0f;
        // The swap stays on the template and so carries over to the motes after it.
        switch (ParticleRandomR250() & 3u) {
            // The draw's two low bits choose a mirroring: 0 swaps left and right, 1 top and
            // bottom, 2 both, 3 neither. Two draws of 0 in a row cancel out, as the second swaps
            // the template back.
            case 0: std::swap(m_Template.m_U0, m_Template.m_U1); break;
            case 1: std::swap(m_Template.m_V0, m_Template.m_V1); break;
            case 2:
                std::swap(m_Template.m_U0, m_Template.m_U1);
                std::swap(m_Template.m_V0, m_Template.m_V1);
                break;
            default: break;
        }
        m_Motes.push_back(m_Template);
    }
}

void ParticleSystemCloud::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef("ParticleResource"));
    auto* box = new PQVariableSet("AABB");
    // The properties work on these two copies and not on the world box itself, so a loaded pair
    // can be tested before it replaces the box.
    m_BoxMinimumValue = GetWorldBox().GetMin();
    m_BoxMaximumValue = GetWorldBox().GetMax();
    DustBoundVector(box, "Min", &m_BoxMinimumValue);
    DustBoundVector(box, "Max", &m_BoxMaximumValue);
    set->Add(box);
    auto* count = new PQVariableInt("Particles", m_Count);
    count->Bind(&m_Count);
    set->Add(count);
    set->Add(new PQVariableBool("Active", IsActive()));
}

void ParticleSystemCloud::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* box = set->FindAs<PQVariableSet>("AABB")) {
        box->Store();
        // A corner that is not a finite point keeps the box it had.
        if (CloudFinite(m_BoxMinimumValue) && CloudFinite(m_BoxMaximumValue)) {
            // Sorting each axis accepts corners given the wrong way round: Min x 5 with Max x -5
            // becomes -5 to 5.
            GetWorldBox().Set(Vec3Minimize(m_BoxMinimumValue, m_BoxMaximumValue), Vec3Maximize(m_BoxMinimumValue, m_BoxMaximumValue));
            ResetBounds(GetWorldBox().GetMin());
            GrowBounds(GetWorldBox().GetMax());
        }
    }
    if (PQVariable* count = set->Find("Particles")) count->Store();
    // The clamped value goes back into the field: 20000 becomes 16384 and -5 becomes 0, and that
    // is what a later save writes.
    m_Count = std::clamp(m_Count, 0, kMaxParticles);
    if (auto* reference = set->FindAs<PQVariableAbstractRef>("ParticleResource")) {
        const std::string name = reference->ToString();
        if (!name.empty()) m_Resource.SetByName(name);
    }
    if (auto* active = set->FindAs<PQVariableBool>("Active")) SetActive(active->Get());
    // The template needs the resource chosen above, and Populate needs the template, the box and
    // the count, so these calls stay last and in this order.
    Reinitialise();
    UpdateContext();
    Populate();
}

void ParticleSystemCloud::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // The copies are refreshed before the Fetch, because the box may have grown or moved since
    // they were last set.
    m_BoxMinimumValue = GetWorldBox().GetMin();
    m_BoxMaximumValue = GetWorldBox().GetMax();
    if (auto* box = set->FindAs<PQVariableSet>("AABB")) box->Fetch();
    if (PQVariable* count = set->Find("Particles")) count->Fetch();
    // Without a loaded resource the reference is left as it is, so a name that did not load is not
    // overwritten.
    if (auto* reference = set->FindAs<PQVariableAbstractRef>("ParticleResource"); reference && GetResource())
        reference->Set(GetResource(), true);
    if (auto* active = set->FindAs<PQVariableBool>("Active")) active->SetValue(IsActive());
}

Vec3 ParticleSystemCloud::GetPosition() const {
    const AABoundingBox& box = GetWorldBox();
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

void ParticleSystemCloud::CentreBox(const Vec3& point) {
    AABoundingBox& box = GetWorldBox();
    // The size is worked out before the call changes the box. The bounds must follow, or the next
    // Step would copy the old ones over the box and undo the move.
    box.SetCentreSize(point, box.GetMax() - box.GetMin());
    ResetBounds(box.GetMin());
    GrowBounds(box.GetMax());
}

void ParticleSystemCloud::SetPosition(const Vec3& point) {
    if (!CloudFinite(point)) return;
    // Motes hold world coordinates taken from the box's corners, so the box carries the place and
    // the matrix stays at the origin.
    SetMatrixPosition({0.0f, 0.0f, 0.0f});
    Populate();
    CentreBox(point);
    UpdateContext();
}

void ParticleSystemCloud::Process() {
    const GameTime* clock = GameTime::GetSessionClock();
    // Without a session clock the step is 0: the motes stay where they are, though some may still
    // draw a new velocity.
    Step(clock ? float(clock->GetStep()) : 0.0f);
    UpdateContext();
}

void ParticleSystemCloud::Step(float dt, const Vec3& carry) {
    const ResourceParticleCloud* resource = GetResource();
    const float brownian = resource ? resource->m_BrownianFactor : 0.01f;
    const float speed = resource ? resource->m_DriftSpeed : 1.0f;
    AABoundingBox& box = GetWorldBox();
    // The walls are copied before the loop, so a mote that strays and grows the bounds does not
    // move them for the motes after it.
    const Vec3 lo = box.GetMin(), hi = box.GetMax();
    size_t kept = 0;
    for (size_t i = 0; i < m_Motes.size(); ++i) {
        // Survivors are written back packed: with the second of three dropped, the third lands in
        // slot 1 and the vector shrinks to two. The write index never passes the read index, so no
        // unread mote is overwritten.
        ParticleMoving p = m_Motes[i];
        // The chance is per step, not per second: at 0.01 about one mote in a hundred turns in a
        // step, however long the step is.
        if (Unit() < brownian) p.m_Velocity = Drift(speed);
        Vec3& x = p.m_Position;
        Vec3& v = p.m_Velocity;
        x += v * dt;
        // Two steps back cancel the one that crossed the wall and take one inward. From 9.9 at
        // speed 2 with dt 0.1 a mote reaches 10.1, beyond a wall at 10, turns and ends at 9.7.
        if (x.x > hi.x || x.x < lo.x) v.x = -v.x, x += v * (2.0f * dt);
        if (x.y > hi.y || x.y < lo.y) v.y = -v.y, x += v * (2.0f * dt);
        if (x.z > hi.z || x.z < lo.z) v.z = -v.z, x += v * (2.0f * dt);
        x += carry;
        // An alpha of 1 or less empties the cloud at once.
        if ((p.m_Colour & 0xFF000000u) <= 0x01000000u) continue;
        // The box only grows to cover motes that stray.
        GrowBounds(x);
        m_Motes[kept++] = p;
    }
    m_Motes.resize(kept);
    box.Set(m_BoxMinimum, m_BoxMaximum);
}

void ParticleSystemCloud::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    const int list = ListOf(PARTICLERENDERTARGET_SCREEN, m_Template.m_Type);
    // The list receives pointers into m_Motes, which last only until the vector is refilled or
    // compacted.
    for (ParticleMoving& p : m_Motes) lists[list].push_back(&p);
}

void ParticleSystemCloud::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ParticleMoving& p : m_Motes) list.push_back(&p);
}

// ---- Atmosphere ---------------------------------------------------------------------------------

ParticleSystemAtmosphere::~ParticleSystemAtmosphere() { SetSourceEntity(nullptr); }

// The old entity is unwatched before the new one is taken, so one watch at most is held. Null
// clears the source, which is how the destructor lets go.
void ParticleSystemAtmosphere::SetSourceEntity(AIEntity* entity) {
    if (m_Source) Unwatch(m_Source);
    m_Source = entity;
    if (m_Source) Watch(m_Source);
}

void ParticleSystemAtmosphere::OnWatchableDestroyed(Watchable* watchable) {
    // The comparison is made as Watchable pointers, since a base part can lie at another address
    // than the whole entity.
    if (m_Source && watchable == static_cast<Watchable*>(m_Source)) {
        Unwatch(watchable);
        m_Source = nullptr;
    }
}

void ParticleSystemAtmosphere::DeclareVariables() {
    ParticleSystemCloud::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef("SourceEntity"));
}

void ParticleSystemAtmosphere::ReadVariables() {
    ParticleSystemCloud::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>("SourceEntity") : nullptr;
    // A reference that is absent or finds no live entity clears the source, and Process then
    // stands idle.
    SetSourceEntity(reference ? ObjectRegistry::Instance().FindLiveAs<AIEntity>(reference->GetTarget()) : nullptr);
}

void ParticleSystemAtmosphere::WriteVariables() {
    ParticleSystemCloud::WriteVariables();
    if (auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>("SourceEntity"); reference && m_Source)
        reference->Set(m_Source, true);
}

void ParticleSystemAtmosphere::SetPosition(const Vec3& point) {
    if (!CloudFinite(point)) return;
    SetMatrixPosition({0.0f, 0.0f, 0.0f});
    CentreBox(point);
}

void ParticleSystemAtmosphere::Activate() {
    if (!m_Source) return;
    // The box moves first, because Populate fills it where it stands.
    SetPosition(m_Source->GetPosition());
    Populate();
}

void ParticleSystemAtmosphere::Process() {
    // With nothing to follow it does nothing.
    if (!m_Source) return;
    // The centre is read before the move; afterwards it would equal the source's position and the
    // carry would be zero. With the box at x 3 and the source at x 5, each mote is carried by 2.
    const Vec3 o = GetPosition();
    const Vec3 s = m_Source->GetPosition();
    if (!CloudFinite(s)) return;
    SetPosition(s);
    const GameTime* clock = GameTime::GetSessionClock();
    Step(clock ? float(clock->GetStep()) : 0.0f, s - o);
    UpdateContext();
}
