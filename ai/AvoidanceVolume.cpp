/*
 * Decides whether a planned move would bring one body too close to another, each treated as a
 * sphere moving along a timed straight line. Changing the path or the radius rebuilds the box and
 * then calls BoundsChanged, through which a volume gets filed again. Intersects compares positions
 * at equal moments, not whole paths, so crossing paths are allowed when the bodies pass the
 * crossing at different enough times.
 */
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
    // The minimum and maximum are taken per axis because the end may lie below the start on some
    // of them. Radius 1 from (0, 0, 0) to (4, 0, -2) gives (-1, -1, -3) to (5, 1, 1).
    m_Box.Set(Vec3Minimize(m_Start, m_End) - grow, Vec3Maximize(m_Start, m_End) + grow);
    BoundsChanged();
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
    // At this magnitude the radius of 1 is lost in rounding, so the box shrinks to a single
    // far-off point.
    m_Start = m_End = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    UpdateBounds();
    m_Registration = WorldQueryManager::Instance().AddAvoidanceVolume(this);
}

AvoidanceVolume::~AvoidanceVolume() {
    WorldQueryManager::Instance().RemoveAvoidanceVolume(m_Registration);
}

void AvoidanceVolume::BoundsChanged() {
    WorldQueryManager::Instance().MoveAvoidanceVolume(this);
}

void AvoidanceVolume::SetPathFromMatrices(const Vec3& local, const Matrix44& from, double fromTime,
                                          const Matrix44& to, double toTime) {
    Vec3 start, end;
    // Only the two end points are carried by the matrices. A turn between the keys is treated as a
    // straight line, not an arc.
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
    // Squared distances avoid a square root. Radii 1 and 2 give a limit of 9 and a near-start
    // limit of 8.1; a distance of exactly 3 counts as clear.
    const float limit = reach * reach;
    const float nearStart = 0.9f * limit;
    // Planners ask this many times a step: the sampling works on plain numbers, so that no
    // vector temporaries are made per sample (the same products and sums as the vector form,
    // in the same order, so the same answers to the last bit).
    const Vec3& ps = probe.GetStart();
    const Vec3& pe = probe.GetEnd();
    const float psx = ps.x, psy = ps.y, psz = ps.z, pex = pe.x, pey = pe.y, pez = pe.z;
    const float vsx = m_Start.x, vsy = m_Start.y, vsz = m_Start.z;
    const float vex = m_End.x, vey = m_End.y, vez = m_End.z;
    const float tx = vex - vsx, ty = vey - vsy, tz = vez - vsz;
    const double t0 = probe.GetStartTime(), t1 = probe.GetEndTime();
    const double vt0 = m_StartTime, vt1 = m_EndTime;
    // Equal times never divide: every sample then sees the start or the end.
    const double span = vt1 - vt0;
    for (int k = 1; k <= kSampleCount; ++k) {
        const float f = float(k) / float(kSampleCount);
        // For a probe from time 10 to 12, the fourth sample has f = 0.25 and T = 10.5. A volume
        // moving from time 10 to 14 is then at u = 0.125 of its path.
        const double T = (1.0 - double(f)) * t0 + double(f) * t1;
        float ax, ay, az;
        if (T > vt1) {
            ax = vex, ay = vey, az = vez;
        } else if (T <= vt0) {
            ax = vsx, ay = vsy, az = vsz;
        } else {
            const float u = float((T - vt0) / span);
            ax = vsx + tx * u, ay = vsy + ty * u, az = vsz + tz * u;
        }
        const float cx = psx - ax, cy = psy - ay, cz = psz - az;
        // The probe's start is measured against the volume's place at this sample's time, so one
        // sample may be skipped while a later one still blocks.
        if (cx * cx + cy * cy + cz * cz <= nearStart) continue;
        const float g = 1.0f - f;
        const float dx = psx * g + pex * f - ax, dy = psy * g + pey * f - ay,
                    dz = psz * g + pez * f - az;
        if (dx * dx + dy * dy + dz * dz < limit) return false;
    }
    return true;
}
