/*
 * Turns accepted shots into line particles and flies them to their targets. Fire and LaunchTracer
 * ask RateAllows first and then call Launch, which fills the template and adds it to the pool;
 * Process advances the streaks and kills those that arrive, and the Collect methods hand out
 * pointers into the pool. The system holds one muzzle offset and one matrix pointer, not one per
 * streak, so the latest accepted shot decides the muzzle for any streak that has yet to take its
 * first step.
 */
#include "particles/systems/ParticleSystemTracerFire.h"

#include <cmath>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "game/objects/GameTime.h"
#include "particles/systems/ParticleType.h"

// Shared by all systems of this class, while m_FireCount counts for one.
uint64_t ParticleSystemTracerFire::s_TotalFires = 0;

ParticleSystemTracerFire::ParticleSystemTracerFire() {
    SetStorageClass(STORAGE_TRANSIENT);
    m_Template.m_User = this;
    m_Template.m_HalfWidth = 1.0f;
    ResetBounds({-1, -1, -1});
    GrowBounds({1, 1, 1});
    SetResourceByName(ResourceParticleTracerFire::kDefaultName);
}

void ParticleSystemTracerFire::SetResourceByName(const std::string& name) {
    m_Resource.SetByName(name);
    if (const ResourceParticleTracerFire* resource = m_Resource.Get()) {
        m_Template.m_Type = RenderTypeOf(resource->m_ParticleType);
        m_Template.m_Colour = resource->m_Colour;
    } else {
        // Without a resource only the render type is cleared; the colour stays that of the last
        // resource bound.
        m_Template.m_Type = nullptr;
    }
    m_Template.m_Time = 0.0f;
}

bool ParticleSystemTracerFire::RateAllows(double now) const {
    const ResourceParticleTracerFire* resource = m_Resource.Get();
    if (!resource) return false;
    // At 10 shots per second the gap is 0.1, so a shot 0.05 seconds after the last accepted one is
    // refused.
    const double gap = 1.0 / double(resource->m_NumPerSecond);  // infinite at a rate of 0
    const double elapsed = now - m_LastFireTime;
    // An unordered comparison (a rate that is not a number) refuses too.
    return elapsed >= gap;
}

bool ParticleSystemTracerFire::Fire(const Vec3& start, const Vec3& end, const Vec3& offset, const Matrix44* matrix) {
    const double now = GameTime::GetSessionGameTime();
    if (!RateAllows(now)) return false;
    Launch(start, end, now);
    m_MuzzleOffset = offset;
    // The pointer is kept and read again in Process, so the matrix must outlive the streak's first
    // step. The muzzle noted in m_Last is where it stood at the moment of firing.
    m_Matrix = matrix;
    if (matrix) TransformPoint(offset, *matrix, m_Last.muzzle);
    else m_Last.muzzle = offset;
    return true;
}

bool ParticleSystemTracerFire::LaunchTracer(const Vec3& start, const Vec3& end) {
    const double now = GameTime::GetSessionGameTime();
    if (!RateAllows(now)) return false;
    Launch(start, end, now);
    m_Matrix = nullptr;
    m_Last.muzzle = start;
    return true;
}

void ParticleSystemTracerFire::Launch(const Vec3& start, const Vec3& end, double now) {
    // RateAllows answers false without a resource, and both callers have just passed it, so the
    // pointer is not null here. Any new caller must ask it first.
    const ResourceParticleTracerFire& r = *m_Resource.Get();
    m_LastFireTime = now;
    ParticleLine& t = m_Template;
    t.m_Position = start;
    // Start and end coincide until the first Process gives the streak its length.
    t.m_End = start;
    t.m_HalfWidth = r.m_Size;
    t.m_U0 = r.m_MinU;
    t.m_V0 = r.m_MinV;
    t.m_U1 = r.m_MaxU;
    t.m_V1 = r.m_MaxV;
    const Vec3 d{end.x - start.x, end.y - start.y, end.z - start.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    t.m_Extra0 = length;  // the path length
    t.m_Extra1 = 0.0f;    // the distance travelled
    // A shot of no length gets a zero direction instead of a division by 0, and Process kills it
    // on its first pass, as 0 is not less than 0.
    t.m_Direction = length > 0.0f ? Vec3{d.x / length, d.y / length, d.z / length} : Vec3{0, 0, 0};
    m_Tracers.Add(t);
    SetActive(true);

    m_Last.from = start;
    m_Last.to = end;
    m_Last.time = now;
    ++m_FireCount;
    ++s_TotalFires;
}

void ParticleSystemTracerFire::Process() {
    const ResourceParticleTracerFire* resource = m_Resource.Get();
    const float step = float(GameTime::GetSessionStep());
    // Without a resource the streaks stand still with no length instead of being removed.
    const float distance = resource ? step * resource->m_Speed : 0.0f;
    const float length = resource ? resource->m_Length : 0.0f;
    bool any = false;
    for (size_t i = m_Tracers.GetFirstLive(); i < m_Tracers.GetSize(); ++i) {
        ParticleLine& t = m_Tracers[i];
        // At speed 500 and a step of 0.02 a streak covers 10 units: on a path of 25 it is moved at
        // 10 and 20 and dies on the third step, at 30.
        const float travelled = t.m_Extra1 + distance;
        // Not less than the path (or not a number): the streak has arrived.
        if (!(travelled < t.m_Extra0)) {
            m_Tracers.Kill(i);
            continue;
        }
        if (!any) ResetBounds(t.m_Position);
        else GrowBounds(t.m_Position);
        any = true;
        Vec3 axis = t.m_Direction;
        // No distance travelled marks the first step. It places the streak at the muzzle and
        // points it along the matrix's third row; m_Direction is left alone, so later steps run
        // parallel to the traced path.
        if (t.m_Extra1 == 0.0f && m_Matrix) {
            TransformPoint(m_MuzzleOffset, *m_Matrix, t.m_Position);
            axis = {m_Matrix->m[2][0], m_Matrix->m[2][1], m_Matrix->m[2][2]};
        } else {
            t.m_Position = {t.m_Position.x + t.m_Direction.x * distance, t.m_Position.y + t.m_Direction.y * distance,
                            t.m_Position.z + t.m_Direction.z * distance};
        }
        t.m_Extra1 = travelled;
        t.m_End = {t.m_Position.x + axis.x * length, t.m_Position.y + axis.y * length,
                   t.m_Position.z + axis.z * length};
    }
    // With no streak left the bounds shrink to the system's own position.
    if (!any) ResetBounds(m_Position);
}

void ParticleSystemTracerFire::CollectParticles(ParticleBucket* lists, int32_t /*pass*/) {
    // The template's type picks one list for all streaks, including those launched before another
    // resource was bound.
    ParticleBucket& list = lists[ParticleType::ListFor(m_Template.m_RenderList, m_Template.m_Type)];
    for (size_t i = m_Tracers.GetFirstLive(); i < m_Tracers.GetSize(); ++i) list.push_back(&m_Tracers[i]);
}

void ParticleSystemTracerFire::CollectSecondPassParticles(ParticleBucket& list, int32_t /*flag*/) {
    for (size_t i = m_Tracers.GetFirstLive(); i < m_Tracers.GetSize(); ++i) list.push_back(&m_Tracers[i]);
}
