/*
 * Chooses where and how high an entity jumps to get closer to a target. The setters reduce length,
 * width and height ranges to sample counts and steps; Plan lays a grid of landing points towards
 * the target, sorts it nearest first and passes points through FindLanding, IsLandingUnobstructed
 * and TestArc until one survives all three. The pose ends up in m_Result and the arc's height in
 * m_JumpHeight; if no point survives, the pose is a turn on the spot. SetJumpHeights must come
 * before SetExtraJumpHeights, which continues from m_JumpMax.
 */
#include "ai/AIJumpPlanner.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "core/Geometry.h"
#include "core/RandomR250.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

namespace {

using aigeometry::FromRows;
using aigeometry::Normalised;
using aigeometry::Row;

// trunc(span / resolution + 1.5), held to 1..kMaxCount (a resolution of 0 asks for the most);
// a span without a finite length, or no number at all, counts 1.
int32_t SampleCount(float span, float resolution) {
    if (!std::isfinite(span)) return 1;
    // The quotient is rounded and one is added for the sample at the start: a span of 3 at
    // resolution 2 gives 3 samples. A zero span over a zero resolution is NaN and counts 1.
    const double n = double(span) / double(resolution) + 1.5;
    if (std::isnan(n) || n < 1.0) return 1;
    // The limit is applied before the conversion, so an infinite quotient never reaches the
    // integer cast.
    return int32_t(std::min(n, double(AIJumpPlanner::kMaxCount)));
}

// span / (count - 1); 0 for a single sample (the minimum alone).
float SampleStep(float span, int32_t count) {
    // Dividing by the gaps and not the samples puts the last sample on the maximum: span 3 with 3
    // samples steps by 1.5 and gives 0, 1.5 and 3.
    return count > 1 ? span / float(count - 1) : 0.0f;
}

}  // namespace

void AIJumpPlanner::SetGrid(float lengthMin, float lengthMax, float width,
                            float lateralResolution, float forwardResolution) {
    m_LengthMin = lengthMin;
    m_LengthMax = lengthMax;
    m_GridWidth = width;
    m_ForwardCount = SampleCount(lengthMax - lengthMin, forwardResolution);
    m_ForwardStep = SampleStep(lengthMax - lengthMin, m_ForwardCount);
    m_LateralCount = SampleCount(width, lateralResolution);
    m_LateralStep = SampleStep(width, m_LateralCount);
}

void AIJumpPlanner::SetJumpHeights(float minimum, float maximum, float resolution) {
    m_JumpMin = minimum;
    m_JumpMax = maximum;
    m_JumpCount = SampleCount(maximum - minimum, resolution);
    m_JumpStep = SampleStep(maximum - minimum, m_JumpCount);
    // Plan reports success when its result lies within this distance of the target. Heights 1 to 3
    // at resolution 0.5 give a step of 0.5, so the reach is 1. It is kept squared to spare a root.
    const float reach = std::max(minimum, m_JumpStep);
    m_ReachSq = reach * reach;
}

void AIJumpPlanner::SetExtraJumpHeights(float maximum, float resolution) {
    m_ExtraMax = maximum;
    // The extra range starts at m_JumpMax itself: from 3 up to 5 at resolution 1 the samples are
    // 3, 4 and 5.
    m_ExtraCount = SampleCount(maximum - m_JumpMax, resolution);
    m_ExtraStep = SampleStep(maximum - m_JumpMax, m_ExtraCount);
}

bool AIJumpPlanner::Cast(const Vec3& a, const Vec3& b, Vec3& point, Vec3& normal) const {
    Collider collider;
    collider.m_Query.m_TypeMask = COLTYPE_AIWALK;
    collider.m_Query.Set(a, b, 0.0f, 1.0f, 1.0f, 1.0f);
    // On a miss, point and normal keep what the caller had in them.
    if (!WorldQueryManager::Instance().Collide(collider, m_Owner)) return false;
    point = collider.m_Query.m_Contact;
    normal = collider.m_Query.m_Normal;
    return true;
}

bool AIJumpPlanner::Plan(const Matrix44& start, double time, const Vec3& target) {
    // The starting pose is the fallback when there is neither a landing nor a direction to turn
    // to.
    m_Result = start;
    m_Tried = 0;
    // Rows 0 to 3 of a pose are right, up, forward and position.
    const Vec3 position = Row(start, 3), up = Row(start, 1);
    const Vec3 d = target - position;
    bool accepted = false;
    Vec3 f, right;
    // Only a target in front is jumped at. The normalisations also fail for a target along the up
    // axis, where no right vector exists.
    if (Vec3Dot(d, Row(start, 2)) > 0.0f && Normalised(d, f) &&
        Normalised(Vec3Cross(up, f), right)) {
        // Forward points straight at the target, height included, so the grid of candidates tilts
        // up or down with it.
        const Matrix44 frame = FromRows(right, Vec3Cross(f, right), f, position);
        BuildCandidates(frame, target);
        const float reach = (m_Width + m_Length) / 2.0f;
        // The loop stops at the first accepted candidate. Because of the random skipping, two
        // calls with the same input can choose different landings.
        for (size_t k = 0; k < m_Candidates.size() && !accepted; ++k) {
            // The nearest is always tried, each further one with a chance of one in sixteen.
            if (k > 0 && (RandomR250() & 15u) != 0) continue;
            ++m_Tried;
            const Candidate& c = m_Candidates[k];
            Vec3 point;
            TransformPoint({c.x, 0.0f, c.z}, frame, point);
            Matrix44 landing;
            if (!FindLanding(start, position, point, reach, landing)) continue;
            if (!IsLandingUnobstructed(time, landing, time + kJumpTime)) continue;
            // TestArc stays last because it sets m_JumpHeight, which has to belong to the landing
            // stored on the next line.
            if (!TestArc(start, landing)) continue;
            m_Result = landing;
            accepted = true;
        }
    }
    if (!accepted) {
        // A turn in place; a target straight above or below keeps the heading.
        Vec3 turnRight;
        if (Normalised(Vec3Cross(up, d), turnRight))
            m_Result = FromRows(turnRight, up, Vec3Cross(turnRight, up), position);
    }
    // The answer tells whether the resulting position is close enough to the target, not whether a
    // jump was found. A jump that falls short returns false yet leaves its landing in m_Result,
    // and a turn on the spot returns true if the entity is already within reach.
    return Vec3LengthSq(Row(m_Result, 3) - target) <= m_ReachSq;
}

void AIJumpPlanner::BuildCandidates(const Matrix44& frame, const Vec3& target) {
    m_Candidates.clear();
    Vec3 local;
    // In the frame's own coordinates every candidate has y = 0, so local.y adds the same amount to
    // each distance and does not affect the order.
    InverseTransformPoint(target, frame, local);
    const int forward = std::max(m_ForwardCount, 1), lateral = std::max(m_LateralCount, 1);
    // Not centred: 0.5 x count as a float, so an odd count reaches half a step further to the
    // negative side and an even one a whole step.
    const float half = 0.5f * float(lateral);
    for (int i = 0; i < forward; ++i) {
        for (int j = 0; j < lateral; ++j) {
            Candidate c;
            // With a step of 1, five samples run from -2.5 to 1.5 and four from -2 to 1.
            c.x = (float(j) - half) * m_LateralStep;
            c.z = m_LengthMin + float(i) * m_ForwardStep;
            const float dx = local.x - c.x, dz = local.z - c.z;
            c.distanceSq = dx * dx + local.y * local.y + dz * dz;
            m_Candidates.push_back(c);
        }
    }
    // A stable sort keeps candidates at equal distance in the order they were built, shorter jumps
    // first.
    std::stable_sort(m_Candidates.begin(), m_Candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distanceSq < b.distanceSq; });
}

bool AIJumpPlanner::FindLanding(const Matrix44& start, const Vec3& from, const Vec3& point,
                                float reach, Matrix44& landing) {
    const float cosine = m_MaxGradientCosine;
    const Vec3 u = Row(start, 1);
    // The vertical probes widen from try to try, and the first hit that is flat enough wins. A hit
    // that is too steep does not end the search; the next, longer probe is still cast.
    float halves[3] = {kProbeFactor * m_JumpMin, kProbeFactor * m_JumpMax,
                       kProbeFactor * m_ExtraMax};
    const int probes = m_UseExtraHeights ? 3 : 2;
    Vec3 ground, normal;
    bool found = false;
    for (int k = 0; k < probes && !found; ++k) {
        Vec3 p, n;
        // The normal's y is the cosine of the slope, so a limit of 0.5 accepts ground less than 60
        // degrees steep.
        if (Cast(point + u * halves[k], point - u * halves[k], p, n) && n.y > cosine) {
            ground = p;
            normal = n;
            found = true;
        }
    }
    if (!found) return false;
    Vec3 right;
    if (!Normalised(Vec3Cross(normal, point - from), right)) return false;
    const Vec3 forward = Vec3Cross(right, normal);
    Vec3 feet[4];
    for (int k = 0; k < 4; ++k) {
        // The feet come out as back left, back right, front left, front right; the diagonals below
        // depend on that order.
        const float a = k < 2 ? -0.5f : 0.5f, b = (k % 2 == 0) ? -0.5f : 0.5f;
        const Vec3 corner = ground + forward * (m_Length * a) + right * (m_Width * b);
        Vec3 n;
        // The corners are probed along the ground's normal, not the entity's up. One foot without
        // ground, or on ground too steep, rejects the landing.
        if (!Cast(corner + normal * reach, corner - normal * reach, feet[k], n)) return false;
        if (!(n.y > cosine)) return false;
    }
    // The diagonals span a plane even when the four feet do not lie in one. Their sum points from
    // the back feet to the front ones and serves as the heading below.
    const Vec3 d1 = feet[2] - feet[1], d2 = feet[3] - feet[0];
    Vec3 plane;
    if (!Normalised(Vec3Cross(d1, d2), plane)) return false;
    // The cross product may point down, and the slope test needs the upward side.
    if (plane.y < 0.0f) plane = plane * -1.0f;
    if (!(plane.y > cosine)) return false;
    Vec3 landRight;
    if (!Normalised(Vec3Cross(plane, d1 + d2), landRight)) return false;
    landing = FromRows(landRight, plane, Vec3Cross(landRight, plane),
                       (feet[0] + feet[1] + feet[2] + feet[3]) / 4.0f);
    return true;
}

bool AIJumpPlanner::IsLandingUnobstructed(double fromTime, const Matrix44& landing,
                                          double toTime) {
    if (!m_AvoidanceEnabled) return true;
    Vec3 land;
    TransformPoint(m_CapsuleOffset, landing, land);
    // The probe comes down onto the landing from two radii above it, along the landing's own up: a
    // radius of 0.5 starts it 1 unit higher.
    const Vec3 above = land + Row(landing, 1) * (2.0f * m_Probe.GetRadius());
    m_Probe.SetPath(above, fromTime, land, toTime, true);
    return WorldQueryManager::Instance().IsMoveClear(m_Probe);
}

bool AIJumpPlanner::TestArc(const Matrix44& start, const Matrix44& landing) {
    std::vector<float> heights;
    const int count = std::max(m_JumpCount, 1);
    for (int i = 0; i < count; ++i) heights.push_back(m_JumpMin + float(i) * m_JumpStep);
    const float span = m_LengthMax - m_LengthMin;
    const float distance = Vec3Length(Row(landing, 3) - Row(start, 3));
    // The ideal height grows with the distance: lengths 2 to 6 and heights 1 to 3 give 2 for a
    // jump of 4. Heights are then tried from the closest to it outwards.
    const float ideal =
        span != 0.0f ? m_JumpMin + (m_JumpMax - m_JumpMin) * (distance - m_LengthMin) / span
                     : m_JumpMin;
    std::stable_sort(heights.begin(), heights.end(), [ideal](float a, float b) {
        return (a - ideal) * (a - ideal) < (b - ideal) * (b - ideal);
    });
    // The extra heights are added after the sort, so they are tried only once every ordinary
    // height has failed.
    if (m_UseExtraHeights)
        for (int i = 0; i < std::max(m_ExtraCount, 1); ++i)
            heights.push_back(m_JumpMax + float(i) * m_ExtraStep);

    // The footprint's front corners, left then right, raised by half the body's height.
    Vec3 base[2][5];
    for (int side = 0; side < 2; ++side) {
        const Vec3 corner{side == 0 ? -0.5f * m_Width : 0.5f * m_Width, 0.0f, 0.5f * m_Length};
        Vec3 q0, q4;
        TransformPoint(corner, start, q0);
        TransformPoint(corner, landing, q4);
        q0.y += 0.5f * m_Height;
        q4.y += 0.5f * m_Height;
        base[side][0] = q0;
        base[side][1] = q0 * 0.85f + q4 * 0.15f;
        base[side][2] = q0 * 0.5f + q4 * 0.5f;
        base[side][3] = q0 * 0.15f + q4 * 0.85f;
        base[side][4] = q4;
    }
    // Both sides are squared below, so a drop counts like a climb: with a difference of 3, a
    // height of 1.5 is skipped and 1.6 is tried.
    const float rise = Row(landing, 3).y - Row(start, 3).y;
    for (float h : heights) {
        // The arc must rise more than half the height difference.
        if ((2.0f * h) * (2.0f * h) <= rise * rise) continue;
        bool clear = true;
        for (int side = 0; side < 2 && clear; ++side) {
            Vec3 q[5];
            // Each height lifts a fresh copy; lifting base itself would add the heights up from
            // one try to the next.
            std::copy(std::begin(base[side]), std::end(base[side]), q);
            // The arc is approximated by four straight pieces: for h = 2 the inner points rise by
            // 1.414, 2 and 1.414, while the ends stay put.
            q[1].y += 0.707f * h;
            q[2].y += h;
            q[3].y += 0.707f * h;
            for (int s = 0; s < 4 && clear; ++s) {
                Vec3 p, n;
                // One blocked piece on either side rules out this height, and the next one is
                // tried.
                if (Cast(q[s], q[s + 1], p, n)) clear = false;
            }
        }
        if (clear) {
            m_JumpHeight = h;
            return true;
        }
    }
    m_JumpHeight = 0.0f;
    return false;
}
