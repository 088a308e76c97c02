#include "ai/AvoidanceVolume.h"

#include <cfloat>

#include "core/Geometry.h"
#include "platform/math/Math.h"

void AvoidanceSweep::SetRadius(float radius) {
    m_Radius = radius;
    UpdateBounds();
}

void AvoidanceSweep::UpdateBounds() {
    const Vec3 grow{m_Radius, m_Radius, m_Radius};
    m_Box.Set(Vec3Minimize(m_Start, m_End) - grow, Vec3Maximize(m_Start, m_End) + grow);
}

void AvoidanceSweep::SetSweep(const Vec3& start, double startTime, const Vec3& end,
                              double endTime) {
    m_Start = start;
    m_End = end;
    m_StartTime = startTime;
    m_EndTime = endTime;
    UpdateBounds();
}

void AvoidanceProbe::SetPath(const Vec3& start, double startTime, const Vec3& end, double endTime,
                             bool checkVolumes) {
    m_CheckVolumes = checkVolumes;
    SetSweep(start, startTime, end, endTime);
}

AvoidanceVolume::AvoidanceVolume(AIEntity* owner) {
    m_Owner = owner;
    m_Start = m_End = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    UpdateBounds();
    m_Registration = WorldQueryManager::Instance().AddAvoidanceVolume(this);
}

AvoidanceVolume::~AvoidanceVolume() {
    WorldQueryManager::Instance().RemoveAvoidanceVolume(m_Registration);
}

void AvoidanceVolume::SetPathFromMatrices(const Vec3& local, const Matrix44& from, double fromTime,
                                          const Matrix44& to, double toTime) {
    Vec3 start, end;
    TransformPoint(local, from, start);
    TransformPoint(local, to, end);
    SetSweep(start, fromTime, end, toTime);
}

bool AvoidanceVolume::IsClearOf(const AvoidanceVolumeEntry& other) const {
    const auto* probe = dynamic_cast<const AvoidanceProbe*>(&other);
    return !probe || Intersects(*probe);
}

bool AvoidanceVolume::Intersects(const AvoidanceProbe& probe) const {
    if (probe.GetOwner() == m_Owner) return true;
    if (m_Radius < probe.GetIgnoreRadius()) return true;
    const float reach = probe.GetRadius() + m_Radius;
    const float limit = reach * reach;
    const float nearStart = 0.9f * limit;
    const Vec3 probeStart = probe.GetStart();
    const Vec3 probeEnd = probe.GetEnd();
    const double t0 = probe.GetStartTime(), t1 = probe.GetEndTime();
    // Equal times never divide: every sample then sees the start or the end.
    const double span = m_EndTime - m_StartTime;
    const Vec3 travel = m_End - m_Start;
    for (int k = 1; k <= kSampleCount; ++k) {
        const float f = float(k) / float(kSampleCount);
        const double T = (1.0 - double(f)) * t0 + double(f) * t1;
        Vec3 at;
        if (T > m_EndTime)
            at = m_End;
        else if (T <= m_StartTime)
            at = m_Start;
        else
            at = m_Start + travel * float((T - m_StartTime) / span);
        if (Vec3LengthSq(probeStart - at) <= nearStart) continue;
        if (Vec3LengthSq(probeStart * (1.0f - f) + probeEnd * f - at) < limit) return false;
    }
    return true;
}
