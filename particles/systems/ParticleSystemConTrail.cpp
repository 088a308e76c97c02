/*
 * Builds a ribbon of quads behind a moving craft. Each frame Process lets LayPoints append points
 * along the path since the last one, then DrawRibbon ages, moves and drops points and works out
 * the quads' corners and colours. The list runs from oldest to newest, and both the corner chain
 * and the transparent tail depend on that order. m_LastPuffTime and m_LastLaunchPoint carry the
 * unfinished part of the path from one frame to the next. Once released, the system queues its own
 * deletion when the list is empty, and quick saves keep its settings but not its points.
 */
#include "particles/systems/ParticleSystemConTrail.h"

#include <algorithm>
#include <cmath>

#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleType.h"
#include "render/scene/RenCamera.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemConTrail);

namespace {

constexpr int kConTrailParticleProcessGroup = 2;
const char* const kConTrailResource = "m_rpParticleResource";
const char* const kScale = "m_Scale";
const char* const kConTrailLaunch = "m_bLaunch";
const char* const kAutoDelete = "m_bAutoDelete";
const char* const kLastPartTime = "m_LastPartTime";
const char* const kLastLaunchPos = "m_LastLaunchPos";

// The jitter's draws come from the game's generator, as they always have: the campaign's
// recorded fights were played with them in the sequence.
float ConTrailUnit() {
    // Multiplying by 2 to the power -32 turns a 32-bit draw into a fraction: 0x80000000 gives 0.5.
    // The work is done in double, and the final rounding to float can bring the very largest draws
    // up to 1.
    return float(double(RandomR250()) * (1.0 / 4294967296.0));
}

}  // namespace

ParticleSystemConTrail::ParticleSystemConTrail() {
    Init();
    m_Resource.SetByName(ResourceParticleConTrail::kDefaultName);
}

ParticleSystemConTrail::ParticleSystemConTrail(const ResourcePtr<ResourceParticleConTrail>& resource) {
    Init();
    if (resource.Get())
        m_Resource.Set(resource.Get());
    else
        m_Resource.SetByName(resource.GetKeptName());
}

void ParticleSystemConTrail::Init() {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kConTrailParticleProcessGroup);
    m_BoxMinimum = {-1, -1, -1};
    m_BoxMaximum = {1, 1, 1};
}

Vec3 ParticleSystemConTrail::GetNozzlePoint() const {
    // Without a matrix the answer is the chain's last point, so the gap to the nozzle measures
    // zero.
    if (!m_Attached) return m_LastLaunchPoint;
    Vec3 at;
    TransformPoint(m_Offset, *m_Attached, at);
    return at;
}

namespace {

Vec3 Normalised(const Vec3& v) {
    const float length = Vec3Length(v);
    // A direction of no length gives no width (never a NaN).
    return length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : Vec3{0, 0, 0};
}

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Blends one channel in place, under its mask. The final mask drops the fraction that spills into
// the channel below: red 0x00FF0000 going to 0 at e 0.5 gives 0x007F8000, and 0x007F0000 is kept.
uint32_t Channel(uint32_t start, uint32_t end, uint32_t mask, float e) {
    const double s = double(start & mask) * double(1.0f - e), f = double(end & mask) * double(e);
    return (uint32_t(s) + uint32_t(f)) & mask;
}

}  // namespace

// Needs a loaded resource, which Process has checked.
void ParticleSystemConTrail::LayPoints(double now, float dt) {
    const ResourceParticleConTrail& r = *m_Resource.Get();
    // The gap is measured from the start of this step. At time 10 with dt 0.02, a last point at
    // 8.9 restarts the chain and one at 9.0 continues it. The initial time of -999 makes a new
    // trail start at the nozzle instead of drawing a streak from the origin.
    if (now - dt - 1.0 > m_LastPuffTime) {
        m_LastPuffTime = now;
        m_LastLaunchPoint = GetNozzlePoint();
        return;
    }
    const Vec3 d = GetNozzlePoint() - m_LastLaunchPoint;
    const double span = now - m_LastPuffTime;
    float length = Vec3Length(d);
    // Testing the span first avoids a division by zero when no time has passed.
    const bool visible = span > 0.0 && double(length) / span > double(r.m_MinVisibleSpeed);
    // A rate of 0 (or less, or not a number) lays nothing.
    if (!(length > 0.0f) || !(r.m_Rate > 0.0f)) return;
    // Scale 1 at a rate of 2 puts a point every 0.5 units.
    float spacing = m_Scale / r.m_Rate;
    // Caps the work of a fast frame: 2000 units at a spacing of 0.5 would need 4000 points, so the
    // spacing becomes 2. It also replaces a spacing that came out as zero, negative or not a
    // number, with which the loop below might not end.
    if (!(spacing > 0.0f) || length / spacing > float(kMostPuffsPerFrame)) spacing = length * 0.001f;
    const Vec3 step = d * (spacing / length);
    const double timeStep = span * double(spacing / length);
    // What is left over waits for the next frame, as the last point stops short of the nozzle.
    // Leaving jitter aside, a length of 1.2 at spacing 0.5 lays two points and leaves 0.2.
    while (length > spacing) {
        length -= spacing;
        m_LastPuffTime += timeStep;
        m_LastLaunchPoint = m_LastLaunchPoint + step;
        // The draws come before the visibility test, so a slow craft uses up the generator just as
        // a fast one does. Separate declarators fix their order, and the last draw goes to x.
        const float u1 = ConTrailUnit(), u2 = ConTrailUnit(), u3 = ConTrailUnit();
        // The jitter stays in the chain of points.
        m_LastLaunchPoint = m_LastLaunchPoint + Vec3{0.5f - u3, 0.5f - u2, 0.5f - u1} * r.m_Random;
        if (!visible) continue;
        m_Template.m_TrailPoint = m_LastLaunchPoint;
        m_Template.m_Position = m_LastLaunchPoint;
        m_Template.m_Velocity = {0, 0, 0};
        // Each point starts at the age it would have had if dropped on time. With a span of 0.12
        // and a time step of 0.05, two points start at 0.07 and 0.02.
        m_Template.m_Time = float(now - m_LastPuffTime);
        m_Template.m_U0 = r.m_MinU;
        m_Template.m_V0 = r.m_MinV;
        m_Template.m_U1 = r.m_MaxU;
        m_Template.m_V1 = r.m_MaxV;
        m_Puffs.push_back(m_Template);
    }
}

// Needs at least one point, since it reads the front of the list; Process returns earlier when
// there is none.
void ParticleSystemConTrail::DrawRibbon(float dt) {
    const ResourceParticleConTrail& r = *m_Resource.Get();
    // The scale stretches the lifetime too: Life 3 at scale 2 lasts 6 seconds, so a point aged 3
    // has e = 0.5.
    const float k = 1.0f / (r.m_Life * m_Scale);
    const RenCamera* camera = RenCamera::Current();
    const Vec3 C = camera ? camera->GetPosition() : Vec3{0, 0, 0};
    Vec3 A = m_Puffs.front().m_TrailPoint, B = A;
    Vec3 wA{0, 0, 0}, wB{0, 0, 0}, sPrev{0, 0, 0};
    uint32_t previous = r.m_StartColour, last = r.m_StartColour;
    int n = 0;
    bool first = true;
    for (auto it = m_Puffs.begin(); it != m_Puffs.end(); ++n) {
        ConTrailParticle& p = *it;
        p.m_Time += dt;
        const float e = p.m_Time * k;
        // Alpha runs 1.4 times as fast as colour and width and reaches its end value at e of about
        // 0.71.
        const float f = std::min(1.4f * e, 1.0f);
        // Written as a negation so that an e that is not a number also removes the point.
        if (!(e < 1.0f)) {
            it = m_Puffs.erase(it);
            if (it != m_Puffs.end()) {
                // The chain restarts at the next point with no width, so no quad stretches back to
                // the one removed.
                A = B = it->m_TrailPoint;
                wA = wB = {0, 0, 0};
            }
            continue;
        }
        const Vec3 V = Normalised(p.m_TrailPoint - C);
        p.m_Velocity.y -= dt * r.m_Gravity * 10.0f;
        p.m_TrailPoint = p.m_TrailPoint + p.m_Velocity * dt;
        const Vec3 S = Normalised(p.m_TrailPoint - A);
        // The cross product is perpendicular to both the ribbon and the line of sight, which turns
        // the quad to the camera; it shrinks to nothing when the ribbon is seen end on. The width
        // is added on one side and subtracted on the other, so it counts from the middle line.
        const Vec3 side = Cross(S, V) * ((1.0f - e) * r.m_StartWidth + e * r.m_EndWidth);
        // The corners are written before A and B move on, so a quad spans the two points before
        // its own: at the third point it runs from the first to the second. That delay lets the
        // width at a joint average the sides of both segments, and neighbouring quads share their
        // edge.
        p.m_Position = A + wA;
        p.m_Corner1 = B + wB;
        p.m_Corner2 = A - wA;
        p.m_Corner3 = B - wB;
        B = A;
        A = p.m_TrailPoint;
        wB = wA;
        wA = (sPrev + side) * 0.5f;
        sPrev = side;
        uint32_t colour = Channel(r.m_StartColour, r.m_EndColour, 0x00FF0000u, e) |
                          Channel(r.m_StartColour, r.m_EndColour, 0x0000FF00u, e) |
                          Channel(r.m_StartColour, r.m_EndColour, 0x000000FFu, e) |
                          Channel(r.m_StartColour, r.m_EndColour, 0xFF000000u, f);
        // The four oldest quads are transparent: the tail has no hard edge.
        if (n <= 3) {
            colour &= 0x00FFFFFFu;
            previous &= 0x00FFFFFFu;
        }
        // Corners 0 and 2 lie at the newer end and take this colour; 1 and 3 take the previous
        // one, so the shades meet at the joint. The fifth quad therefore rises from transparent.
        p.m_Colour = p.m_Colour2 = colour;
        p.m_Colour1 = p.m_Colour3 = previous;
        previous = last = colour;
        if (first) ResetBounds(p.m_Position);
        else GrowBounds(p.m_Position);
        first = false;
        ++it;
    }
    // The head joins the newest point to the engine while the engine is near.
    if (m_bLaunch && m_Attached && !m_Puffs.empty()) {
        const Vec3 E = GetNozzlePoint();
        // After the loop B is the point before the newest, so the head covers the last segment as
        // well. The limit of 400 is a squared distance, 20 units.
        const Vec3 gap = E - B;
        if (gap.x * gap.x + gap.y * gap.y + gap.z * gap.z < 400.0f) {
            static_cast<ParticleMovingLife&>(m_Head) = static_cast<const ParticleMovingLife&>(m_Puffs.back());
            m_Head.m_Position = E + wA;
            m_Head.m_Corner1 = B + wB;
            m_Head.m_Corner2 = E - wA;
            m_Head.m_Corner3 = B - wB;
            m_Head.m_Colour = m_Head.m_Colour1 = m_Head.m_Colour2 = m_Head.m_Colour3 = last;
        }
    }
}

void ParticleSystemConTrail::Process() {
    const double now = GameTime::GetSessionGameTime();
    const float dt = float(GameTime::GetSessionStep());
    const ResourceParticleConTrail* resource = m_Resource.Get();
    if (!resource) return;
    m_Template.m_Type = RenderTypeOf(resource->m_ParticleType);
    m_Template.m_User = this;
    // Launching with nothing to follow drops nothing.
    if (m_bLaunch && m_Attached) LayPoints(now, dt);
    // Also keeps DrawRibbon from reading the front of an empty list.
    if (m_Puffs.empty()) {
        if (m_bAutoDelete && !m_DeleteQueued) {
            m_DeleteQueued = true;
            new EventDeleteAbstract(this, 0.0);
        }
        return;
    }
    DrawRibbon(dt);
    // DrawRibbon may just have removed the last point, so the test is repeated here. The flag
    // keeps a second event from being queued while the first is pending.
    if (m_Puffs.empty() && m_bAutoDelete && !m_DeleteQueued) {
        m_DeleteQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
}

void ParticleSystemConTrail::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    ParticleBucket& list = lists[ParticleType::ListFor(m_Template.m_RenderList, m_Template.m_Type)];
    // A std::list keeps its elements in place, so these pointers hold until the point itself is
    // erased.
    for (ConTrailParticle& p : m_Puffs) list.push_back(&p);
    if (!m_Puffs.empty()) lists[ParticleType::ListFor(m_Head.m_RenderList, m_Template.m_Type)].push_back(&m_Head);
}

void ParticleSystemConTrail::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (ConTrailParticle& p : m_Puffs) list.push_back(&p);
    if (!m_Puffs.empty()) list.push_back(&m_Head);
}

// ---- Quick save ------------------------------------------------------------------------------------

void ParticleSystemConTrail::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableAbstractRef(kConTrailResource));
    group->Add(new PQVariableFloat(kScale, m_Scale));
    group->Add(new PQVariableBool(kConTrailLaunch, m_bLaunch));
    group->Add(new PQVariableBool(kAutoDelete, m_bAutoDelete));
    group->Add(new PQVariableFloat(kLastPartTime, float(m_LastPuffTime)));
    auto* launch = new PQVariableSetVector3(kLastLaunchPos);
    launch->SetValue(m_LastLaunchPoint);
    group->Add(launch);
    set->Add(group);
    // Locked once its members are in; WriteVariables unlocks the group through m_QuickSave for as
    // long as it writes.
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void ParticleSystemConTrail::ReadVariables() {
    GameObject::ReadVariables();
    // Outside a quick load the group is ignored, and the trail keeps the values it was given in
    // code.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kConTrailResource); v && !v->ToString().empty())
        m_Resource.SetByName(v->ToString());
    // A scale that is not finite is refused, since it would spoil both the spacing and the
    // lifetime.
    if (auto* v = FindMember<PQVariableFloat>(group, kScale); v && std::isfinite(v->Get())) m_Scale = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kConTrailLaunch)) m_bLaunch = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kAutoDelete)) m_bAutoDelete = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(group, kLastPartTime)) m_LastPuffTime = v->Get();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kLastLaunchPos)) m_LastLaunchPoint = v->GetValue();
}

void ParticleSystemConTrail::WriteVariables() {
    GameObject::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // The early return comes before this unlock, so the group is locked again on each way out.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kConTrailResource)) {
        // A resource that has not loaded is saved by its kept name, so the binding survives the
        // save.
        if (ResourceObject* held = m_Resource.GetResource())
            v->Set(held, true);
        else
            v->FromString(m_Resource.GetKeptName(), true);
    }
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kScale)) v->SetValue(m_Scale);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kConTrailLaunch)) v->SetValue(m_bLaunch);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kAutoDelete)) v->SetValue(m_bAutoDelete);
    if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kLastPartTime)) v->SetValue(float(m_LastPuffTime));
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kLastLaunchPos)) v->SetValue(m_LastLaunchPoint);
    m_QuickSave->SetLocked(kVariableValueLocked);
}
