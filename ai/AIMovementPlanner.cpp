/*
 * Turns a body's current and base poses into two key poses, whose matrix rows are right, up,
 * forward and position. PlanAlongPath tries PlanStraight first and falls back on PlanStep when the
 * avoidance probe finds the way taken. Both planners pick a level with ChooseSpeed and fit poses
 * with IsMoveClear, which does its casting through Cast. SetSpeedData has to come first, because
 * without levels a plan just stays on the base. Planning writes results, scratch arrays, the probe
 * and, for a while, the gradient limit into members, so calls on one planner must not overlap, and
 * the getters describe the latest plan.
 */
#include "ai/AIMovementPlanner.h"

#include "audio/ResourceSound.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "world/Collider.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

namespace {

// Nearer to the target than this, ChooseSpeed reports arrival instead of dividing by a tiny
// distance.
constexpr float kArrivedDistance = 0.001f;
constexpr float kUnitDraw = 2.3283064e-10f;  // 2^-32

using aigeometry::FromRows;
using aigeometry::Normalised;
using aigeometry::Row;
using aigeometry::SetRow;

// Scales a 32-bit draw to the range 0 to 1; the largest draws round up to exactly 1 as floats.
float Draw() {
    return float(RandomR250()) * kUnitDraw;
}

}  // namespace

// The object is null when a height map was hit, so a null object does not mean a miss; Cast's
// return value tells that.
struct AIMovementPlanner::Hit {
    Vec3 point;
    Vec3 normal;
    WorldObject* object = nullptr;
};

int AIMovementPlanner::GetAngleCount() {
    // Read once for the program; too few angles leave no fan, too many are only cost.
    static const int count = [] {
        const float value = TuningDataManager::Instance()->GetValue(kAngleCountValue);
        // Converting a NaN or an out-of-range float to int is undefined, so such values become 0
        // first and the clamp then makes them 2. A tuning value of 100 gives 64.
        const int n = std::isfinite(value) && std::fabs(value) < 1e6f ? int(value) : 0;
        return std::clamp(n, kMinAngleCount, kMaxAngleCount);
    }();
    return count;
}

// The array sizes read m_AngleCount, which works because the header declares it before the arrays:
// members are initialised in declaration order.
AIMovementPlanner::AIMovementPlanner()
    : m_AngleCount(GetAngleCount()),
      m_WorldDirections(new Vec3[size_t(m_AngleCount)]),
      m_Scores(new float[size_t(m_AngleCount)]),
      m_Order(new int32_t[size_t(m_AngleCount)]),
      m_ValidAtLevel1(size_t(m_AngleCount), false),
      m_StoredFirstSteps(new Matrix44[size_t(m_AngleCount)]) {}

AIMovementPlanner::~AIMovementPlanner() = default;

void AIMovementPlanner::SetSpeedData(int index, float stepLength, double stepTime, float maxTurn) {
    if (index < 0 || index >= kMaxSpeedLevels) return;
    if (size_t(index) >= m_Speeds.size()) m_Speeds.resize(size_t(index) + 1);
    NavigatorSpeed& speed = m_Speeds[size_t(index)];
    speed.m_StepLength = stepLength;
    speed.m_StepTime = stepTime;
    // The fan is rebuilt from empty, so setting a level twice replaces its candidates rather than
    // adding to them.
    speed.m_Directions.clear();
    speed.m_Angles.clear();
    const int n = m_AngleCount;
    for (int i = 0; i < n; ++i) {
        // Spreads i evenly over -maxTurn to +maxTurn: five candidates with a maximum of 1 give -1,
        // -0.5, 0, 0.5 and 1. The division needs at least two candidates, which GetAngleCount
        // guarantees. An even count has no candidate exactly straight ahead.
        const float angle = (2.0f * float(i) / float(n - 1) - 1.0f) * maxTurn;
        speed.m_Angles.push_back(angle);
        speed.m_Directions.push_back({std::sin(angle), 0.0f, std::cos(angle)});
    }
}

void AIMovementPlanner::SetStepTime(int index, double time) {
    if (index >= 0 && size_t(index) < m_Speeds.size()) m_Speeds[size_t(index)].m_StepTime = time;
}

double AIMovementPlanner::GetStepTime(int index) const {
    return index >= 0 && size_t(index) < m_Speeds.size() ? m_Speeds[size_t(index)].m_StepTime : 0.0;
}

WorldObject* AIMovementPlanner::GetGroundObject() const {
    // The stored pointer is raw and the object may have gone since the plan, so it is looked up in
    // the registry and not dereferenced here.
    return dynamic_cast<WorldObject*>(ObjectRegistry::Instance().FindLive(m_GroundObject));
}

void AIMovementPlanner::SetGroundObject(WorldObject* object) {
    m_GroundObject = object;
}

bool AIMovementPlanner::Cast(const Vec3& a, const Vec3& b, bool heightMaps, Hit& hit) const {
    WorldQueryManager& world = WorldQueryManager::Instance();
    Collider collider;
    collider.m_Query.m_TypeMask = COLTYPE_AIWALK;
    collider.m_Query.Set(a, b, 0.0f, 1.0f, 1.0f, 1.0f);
    // A height-map hit ends the cast without asking the world about objects, so it wins even where
    // an object also lies on the segment.
    if (heightMaps && world.SampleHeightMaps(collider)) {
        hit = {collider.m_Query.m_Contact, collider.m_Query.m_Normal, nullptr};
        return true;
    }
    WorldObject* object = world.Collide(collider, m_Owner);
    if (!object) return false;
    hit = {collider.m_Query.m_Contact, collider.m_Query.m_Normal, object};
    return true;
}

// Finds ground under the end pose, checks its slope, fits the body to it and then checks for
// walls. `to` comes in as the wished pose and is overwritten only on success, so after a failure
// the caller still holds the unfitted pose.
bool AIMovementPlanner::IsMoveClear(const Matrix44& from, Matrix44& to, bool recordDirection) {
    const Vec3 start = Row(from, 3), end = Row(to, 3);
    // A move without length passes at once and leaves `to` and the ground object as they were.
    if (!(Vec3Length(end - start) > 0.0f)) return true;
    const float cosine = m_MaxGradientCosine;
    // Half the diagonal of the base, used as the reach above and below the path: a base 3 wide and
    // 4 long gives 2.5.
    const float h = 0.5f * std::sqrt(m_Width * m_Width + m_Length * m_Length);
    const Vec3 u = Row(to, 1);
    const Vec3 corners[4] = {start + u * h, end + u * h, end - u * h, start - u * h};

    // The ground: over the top, down in front, back under.
    Hit ground;
    bool found = false;
    // The first segment that hits decides. The top one meets ground rising ahead, the one in front
    // meets the floor under the end pose, and the one back underneath meets an edge the end pose
    // hangs over.
    for (int k = 0; k < 3 && !found; ++k) found = Cast(corners[k], corners[k + 1], true, ground);
    if (!found) return false;
    // Written as a negated comparison so that a NaN normal is rejected too.
    if (!(ground.normal.y >= cosine)) return false;
    const Vec3 rise = ground.point - start;
    const float riseLength = Vec3Length(rise);
    const float s = riseLength > 0.0f ? rise.y / riseLength : 0.0f;
    // Limits the climb actually made, besides the tilt of the surface. s is the sine of the climb,
    // so a rise of 3 over a run of 4 gives 0.6 and a cosine of 0.8.
    if (!(std::sqrt(std::max(0.0f, 1.0f - s * s)) >= cosine)) return false;

    Vec3 right, forward;
    // Fails when the wished forward runs along the ground normal, which leaves no heading on the
    // surface.
    if (!Normalised(Vec3Cross(ground.normal, Row(to, 2)), right)) return false;
    forward = Vec3Cross(right, ground.normal);

    // The footprint, at the two finest detail levels of the body's model.
    const bool footprint = !m_Owner || m_Owner->GetRenderInstance()->GetDetailLevel() <= 1;
    Vec3 feet[4];
    Vec3 up = ground.normal, position = ground.point, along = forward;
    if (footprint) {
        for (int k = 0; k < 4; ++k) {
            // Corners 0 and 1 are the back pair and 2 and 3 the front pair, with the odd ones on
            // the right; the diagonals below depend on this numbering.
            const float a = k < 2 ? -0.5f : 0.5f, b = (k % 2 == 0) ? -0.5f : 0.5f;
            const Vec3 corner = ground.point + forward * (m_Length * a) + right * (m_Width * b);
            Hit foot;
            // Reaches h/2 above and below the ground plane, so a foot over a deeper drop finds
            // nothing and the move fails.
            if (!Cast(corner + ground.normal * (h / 2), corner - ground.normal * (h / 2), true,
                      foot))
                return false;
            if (!(foot.normal.y >= cosine)) return false;
            feet[k] = foot.point;
        }
        Vec3 plane;
        // The cross product of the two diagonals gives the average plane of four feet that need
        // not be coplanar; this order of operands makes it point up on level ground.
        if (!Normalised(Vec3Cross(feet[2] - feet[1], feet[3] - feet[0]), plane)) return false;
        if (!(plane.y >= cosine)) return false;
        up = plane;
        position = (feet[0] + feet[1] + feet[2] + feet[3]) / 4.0f;
        // The sideways parts of the two diagonals cancel, leaving the direction from the back feet
        // to the front feet.
        along = (feet[3] - feet[0]) + (feet[2] - feet[1]);
    }

    Matrix44 fitted;
    if (!m_Upright) {
        if (footprint) {
            if (!Normalised(Vec3Cross(up, along), right)) return false;
            forward = Vec3Cross(right, up);
        }
        fitted = FromRows(right, up, forward, position);
    } else {
        Vec3 level;
        if (!Normalised({along.x, 0.0f, along.z}, level)) return false;
        // The slope is lost from the key matrix when the heading is levelled, so the sloping
        // direction is kept separately here.
        if (recordDirection) Normalised(along, m_GroundDirection);
        fitted = FromRows({level.z, 0.0f, -level.x}, {0, 1, 0}, level, position);
    }

    // The body's top corners, carried from the old pose to the new, must not meet a wall.
    if (footprint) {
        for (int k = 0; k < 4; ++k) {
            const Vec3 local{(float(k % 2) - 0.5f) * m_Width, m_Height,
                             (float(k / 2) - 0.5f) * m_Length};
            Vec3 a, b;
            TransformPoint(local, from, a);
            TransformPoint(local, fitted, b);
            Hit wall;
            // Height maps are left out: the ground has been dealt with above, and only world
            // objects count as walls here.
            if (Cast(a, b, false, wall)) return false;
        }
    }
    to = fitted;
    // Only moves made without recording, such as second steps, change the ground object.
    // Height-map ground stores null.
    if (!recordDirection) SetGroundObject(ground.object);
    return true;
}

bool AIMovementPlanner::IsMoveUnobstructed(const Matrix44& from, double fromTime,
                                           const Matrix44& to, double toTime) {
    if (!m_AvoidanceEnabled) return true;
    Vec3 start, end;
    TransformPoint(m_CapsuleOffset, from, start);
    TransformPoint(m_CapsuleOffset, to, end);
    // Sweeps one point, the capsule offset carried by each pose, over the time span; everything
    // else about the body comes from the probe's own settings.
    m_Probe.SetPath(start, fromTime, end, toTime, true);
    return WorldQueryManager::Instance().IsMoveClear(m_Probe);
}

bool AIMovementPlanner::TryMove(const Matrix44& from, double fromTime, double toTime,
                                Matrix44& to) {
    WorldObject* const before = m_GroundObject;
    if (!IsMoveClear(from, to, false)) return false;
    if (IsMoveUnobstructed(from, fromTime, to, toTime)) return true;
    // Undoes what IsMoveClear stored. `to` is not put back, so after this failure it holds the
    // fitted pose.
    m_GroundObject = before;
    return false;
}

bool AIMovementPlanner::IsWithinHalfStep(const Matrix44& matrix, const Vec3& point) const {
    if (m_Speeds.size() < 2) return false;
    const Vec3 d = point - Row(matrix, 3);
    const float half = m_Speeds[1].m_StepLength / 2.0f;
    // Dividing the height by 16 lets a point well above or below still count. With a step length
    // of 2, a point 0.6 away and 8 higher gives 0.36 + 0.25, within the limit of 1.
    const float dy = d.y / 16.0f;
    return d.x * d.x + d.z * d.z + dy * dy <= half * half;
}

bool AIMovementPlanner::ChooseSpeed(const Matrix44& base, const Vec3& target, int& level,
                                    Vec3& direction, bool& arrived) const {
    const int count = int(m_Speeds.size());
    level = m_SpeedIndex < 0 || m_SpeedIndex >= count ? count - 1 : m_SpeedIndex;
    direction = target - Row(base, 3);
    const float distance = Vec3Length(direction);
    if (distance < kArrivedDistance) {
        arrived = true;
        return false;
    }
    direction = direction / distance;
    float best = FLT_MAX;
    // Picks the level whose step length is closest to the distance, never faster than the one
    // asked for. With lengths 0, 1 and 2 and a distance of 0.8 the squared errors from the fastest
    // down are 1.44, 0.04 and 0.64, so level 1 wins. The strict comparison gives a tie to the
    // faster level.
    for (int i = level; i >= 0; --i) {
        const float e = (m_Speeds[size_t(i)].m_StepLength - distance) *
                        (m_Speeds[size_t(i)].m_StepLength - distance);
        if (e < best) {
            best = e;
            level = i;
            if (i == 0) {
                // When the slowest level fits best, the target counts as reached and the body
                // keeps its heading instead of swinging towards a point almost under it.
                arrived = true;
                direction = Row(base, 2);
            }
        }
    }
    // A target behind the base is approached at the slowest level, without being reported as
    // arrived.
    if (Vec3Dot(direction, Row(base, 2)) < 0.0f) level = 0;
    return true;
}

bool AIMovementPlanner::PlanStep(const Matrix44& current, const Matrix44& base, double time,
                                 const Vec3& target) {
    // The results start as a stay on the base, marked stalled, so each return that finds no step
    // leaves a usable plan.
    m_FirstStep = m_SecondStep = base;
    m_BasePosition = {base.m[3][0], base.m[3][1], base.m[3][2]};
    m_ChosenSpeed = 0;
    m_TurnAngle = 0.0f;
    m_Stalled = true;
    if (m_Speeds.empty()) return false;
    if (Vec3Dot(Row(base, 2), Row(current, 2)) < kTurnFirstCosine) {
        Vec3 v;
        InverseTransformVectorScaled(Row(base, 2), current, v);
        // The base's forward seen from the current pose, with x to the right: (1, 0, 0) gives a
        // quarter turn, about 1.57.
        m_TurnAngle = std::atan2(v.x, v.z);
        return false;
    }
    bool arrived = false;
    int wanted = 0;
    Vec3 dir;
    if (!ChooseSpeed(base, target, wanted, dir, arrived)) return true;
    // Flags from the previous plan would otherwise let the sidestep search use outdated poses.
    std::fill(m_ValidAtLevel1.begin(), m_ValidAtLevel1.end(), false);

    const Vec3 baseRight = Row(base, 0), baseUp = Row(base, 1), baseForward = Row(base, 2);
    const Vec3 basePosition = Row(base, 3);
    const int n = m_AngleCount;
    for (int s = wanted; s >= 0; --s) {
        const NavigatorSpeed& speed = m_Speeds[size_t(s)];
        // A level configured without its fan (a gap in the list) has no candidates.
        if (int(speed.m_Directions.size()) != n) continue;
        // Level 0 always gets the full random factor; since its first usable candidate is taken
        // untested, the draw largely decides where the creep goes.
        const float zigzag = s == 0 ? 1.0f : m_Zigzag;
        for (int j = 0; j < n; ++j) {
            const Vec3& d = speed.m_Directions[size_t(j)];
            m_WorldDirections[j] = baseRight * d.x + baseForward * d.z;
            // Maps the cosine to 0..1, so straight at the target scores 1, sideways 0.5 and
            // directly away 0. With a zigzag of 0.5 the draw can lower the 1 to as little as 0.5.
            m_Scores[j] = (Vec3Dot(dir, m_WorldDirections[j]) + 1.0f) / 2.0f;
            m_Scores[j] *= 1.0f - Draw() * zigzag;
        }
        for (int j = 0; j < n; ++j) m_Order[j] = j;
        // Sorts indices, best score first, and not the candidates themselves, because the angles
        // and stored poses are looked up by candidate number. At 64 candidates this is 2016
        // comparisons.
        for (int i = 0; i < n - 1; ++i)
            for (int j = i + 1; j < n; ++j)
                if (m_Scores[m_Order[i]] < m_Scores[m_Order[j]]) std::swap(m_Order[i], m_Order[j]);

        const double t1 = time + speed.m_StepTime, t2 = t1 + speed.m_StepTime;
        // The length covers both steps, so each one below moves half of it.
        const float L = speed.m_StepLength;
        for (int k = 0; k < n; ++k) {
            const int c = m_Order[k];
            const Vec3 w = m_WorldDirections[c];
            Vec3 right;
            if (!Normalised(Vec3Cross(baseUp, w), right)) continue;
            const Vec3 up = Vec3Cross(w, right);
            Vec3 p1 = basePosition + w * (0.5f * L);
            if (m_Upright) {
                // The step keeps the slope of the step before it.
                Vec3 v;
                const float horizontal = std::sqrt(w.x * w.x + w.z * w.z);
                if (Normalised(basePosition - Row(current, 3), v) && horizontal > 0.0f) {
                    const float vh = std::sqrt(v.x * v.x + v.z * v.z);
                    if (vh > 0.0f) {
                        // The vertical part is the previous step's gradient weighted by how far
                        // the candidate follows it, and q then shortens the horizontal part to
                        // keep unit length. After a step along (0, 0.6, 0.8), a candidate (0, 0,
                        // 1) becomes (0, 0.6, 0.8) again, while one at right angles stays level.
                        const float y = std::clamp(Vec3Dot(w, v) / vh * v.y, -1.0f, 1.0f);
                        const float q = std::sqrt((1.0f - y * y) / (horizontal * horizontal));
                        p1 = basePosition + Vec3{w.x * q, y, w.z * q} * (0.5f * L);
                    }
                }
            }
            Matrix44 c1 = FromRows(right, up, w, p1);
            // Level 0 skips both tests, so its first candidate with a valid orientation ends the
            // search.
            if (s > 0) {
                if (!IsMoveClear(base, c1, true)) continue;
                // The ground test starts from the base, but the sweep starts from the current
                // pose, where the body is at `time`.
                if (!IsMoveUnobstructed(current, time, c1, t1)) continue;
            }
            if (s == 1) {
                m_ValidAtLevel1[size_t(c)] = true;
                m_StoredFirstSteps[c] = c1;
            }
            Vec3 p2 = Row(c1, 3) + Row(c1, 2) * (0.5f * L);
            Vec3 along;
            // An upright pose has a level forward row, so the second step follows the line from
            // base to first pose to keep the climb.
            if (m_Upright && Normalised(Row(c1, 3) - basePosition, along))
                p2 = Row(c1, 3) + along * (0.5f * L);
            Matrix44 c2 = c1;
            SetRow(c2, 3, p2);
            if (m_TestSecondStep && s > 0) {
                if (!IsMoveClear(c1, c2, false)) continue;
                if (!IsMoveUnobstructed(c1, t1, c2, t2)) continue;
            }
            const float angle = speed.m_Angles[size_t(c)];
            m_FirstStep = c1;
            m_SecondStep = c2;
            m_ChosenSpeed = s;
            m_TurnAngle = angle;
            m_Stalled = s == 0 && wanted > 0 && std::fabs(angle) <= 0.001f;
            return arrived;
        }

        // Reached only when no level-1 candidate was accepted. Stored first steps exist here only
        // if the second step is being tested, since otherwise the first valid one would already
        // have been returned.
        if (s != 1) continue;
        // Every level-1 step pair failed: from a first step that passed, a sidestep to one of
        // the fan's two extreme turns, half as far.
        for (int k = 0; k < n; ++k) {
            const int c = m_Order[k];
            if (!m_ValidAtLevel1[size_t(c)]) continue;
            const Matrix44& c1 = m_StoredFirstSteps[c];
            // The random side keeps bodies from always dodging the same way; the other extreme is
            // tried next.
            const bool lowFirst = (RandomR250() & 1u) == 0;
            const int extremes[2] = {lowFirst ? 0 : n - 1, lowFirst ? n - 1 : 0};
            for (int e : extremes) {
                const Vec3& d = speed.m_Directions[size_t(e)];
                const Vec3 w = Row(c1, 0) * d.x + Row(c1, 2) * d.z;
                const Vec3 right2 = Vec3Cross(Row(c1, 1), w);
                // Half of a single step forward plus half along the extreme turn: with L at 2 that
                // is 0.5 each way, about 0.71 in all for a right-angle turn.
                const Vec3 p = Row(c1, 3) + (Row(c1, 2) * 0.5f + w * 0.5f) * (0.5f * L);
                Matrix44 c2 = FromRows(right2, Row(c1, 1), w, p);
                if (!IsMoveClear(c1, c2, false) || !IsMoveUnobstructed(c1, t1, c2, t2)) continue;
                m_FirstStep = c1;
                m_SecondStep = c2;
                m_ChosenSpeed = 1;
                // The angle reported is the first step's; the sidestep belongs to the second pose.
                m_TurnAngle = speed.m_Angles[size_t(c)];
                m_Stalled = false;
                return arrived;
            }
        }
    }
    return arrived;
}

bool AIMovementPlanner::PlanStraight(const Matrix44& current, const Matrix44& base, double time,
                                     const Vec3& target) {
    (void)time;
    // Resets the results as PlanStep does, except that m_Stalled is left alone.
    m_FirstStep = m_SecondStep = base;
    m_BasePosition = {base.m[3][0], base.m[3][1], base.m[3][2]};
    m_ChosenSpeed = 0;
    m_TurnAngle = 0.0f;
    if (m_Speeds.empty()) return false;
    bool arrived = false;
    int level = 0;
    Vec3 dir;
    if (!ChooseSpeed(base, target, level, dir, arrived)) return true;

    // Any slope is taken for the rest of the call.
    const float cosine = m_MaxGradientCosine;
    // No unit normal has a y below -1, so both slope checks in IsMoveClear pass. The limit is put
    // back before the results are stored; a return added in between would leave the body without
    // one.
    m_MaxGradientCosine = -1.0f;
    const float L = m_Speeds[size_t(level)].m_StepLength;
    Vec3 f;
    // On arrival the base may already lie on the target, so the heading is measured from the
    // current pose, and the base's forward is used if that has no length either.
    if (!Normalised(target - (arrived ? Row(current, 3) : Row(base, 3)), f)) f = Row(base, 2);
    Vec3 right;
    // Falls from the base's up to the world's up and then to the base's own right, so a steep or
    // vertical heading still gets an orientation.
    if (!Normalised(Vec3Cross(Row(base, 1), f), right) &&
        !Normalised(Vec3Cross(Vec3{0, 1, 0}, f), right))
        right = Row(base, 0);
    Matrix44 c1 = FromRows(right, Vec3Cross(f, right), f, Row(base, 3) + f * (0.5f * L));
    // Gives an unfitted pose a sideways row that is level, keeping its position and forward. With
    // a vertical heading the rows stay as they were.
    auto upright = [&f](Matrix44& m) {
        Vec3 r;
        if (!Normalised(Vec3Cross(Vec3{0, 1, 0}, f), r)) return;
        SetRow(m, 0, r);
        SetRow(m, 1, Vec3Cross(f, r));
    };
    if (!IsMoveClear(arrived ? current : base, c1, true)) upright(c1);
    Matrix44 c2 = c1;
    if (arrived) {
        // Set after the fit, which may have moved the pose off the point. c2 must be copied again
        // because it still holds the fitted position.
        SetRow(c1, 3, target);
        c2 = c1;
    } else {
        // Continues along the line to the target, not along the fitted forward, so uneven ground
        // cannot bend the path.
        SetRow(c2, 3, Row(c1, 3) + f * (0.5f * L));
        if (!IsMoveClear(c1, c2, false)) upright(c2);
    }
    m_MaxGradientCosine = cosine;

    m_FirstStep = c1;
    m_SecondStep = c2;
    m_ChosenSpeed = level;
    Vec3 v;
    InverseTransformVectorScaled(Row(c1, 2), current, v);
    m_TurnAngle = std::atan2(v.x, v.z);
    return arrived;
}

bool AIMovementPlanner::PlanAlongPath(const Matrix44& current, const Matrix44& base, double time,
                                      const Vec3& target) {
    const bool arrived = PlanStraight(current, base, time, target);
    // No levels, or already on the point: no step to test.
    if (m_Speeds.empty() || Vec3LengthSq(Row(m_FirstStep, 3) - Row(base, 3)) <= 0.0f) return arrived;
    const double step = m_Speeds[size_t(m_ChosenSpeed)].m_StepTime;
    const double t1 = time + step, t2 = t1 + step;
    // Both steps must be free; if either is taken, PlanStep starts afresh and overwrites
    // everything PlanStraight stored.
    if (IsMoveUnobstructed(current, time, m_FirstStep, t1) &&
        IsMoveUnobstructed(m_FirstStep, t1, m_SecondStep, t2)) {
        m_Stalled = false;
        return arrived;
    }
    return PlanStep(current, base, time, target);
}

namespace {

// Signed, so downhill is negative: a rise of 1 over a run of 2 gives 0.5. A nearly vertical or
// zero move returns 0 instead of dividing by almost nothing.
float Gradient(const Vec3& from, const Vec3& to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float run = std::sqrt(dx * dx + dz * dz);
    return run > 1e-4f ? (to.y - from.y) / run : 0.0f;
}

}  // namespace

void AIMovementPlanner::GetStepGradients(float& first, float& second) const {
    const Vec3 p1{m_FirstStep.m[3][0], m_FirstStep.m[3][1], m_FirstStep.m[3][2]};
    const Vec3 p2{m_SecondStep.m[3][0], m_SecondStep.m[3][1], m_SecondStep.m[3][2]};
    // Uses the base position saved when the plan began, since the base matrix itself is not kept.
    first = Gradient(m_BasePosition, p1);
    second = Gradient(p1, p2);
}

ResourceSound* AIMovementPlanner::GetFootstepSound() const {
    return m_FootstepSound.Get();
}

void AIMovementPlanner::SetFootstepSound(ResourceSound* sound) {
    m_FootstepSound.Set(sound);
}
