// The modes that put a flying vehicle down and lift it off again: a direct landing with a
// nose-up flare, the landed rest, the take-off with a nose-down dip, and the landing through a
// hover (fly to the hover point, drift there period after period, sink onto the landing point).
// The landing, take-off and hover-to-land steps start from the present matrix at the present
// time, since a request may come in the middle of a segment.
#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "ai/AIStateMatrix.h"
#include "ai/AIWaypoint.h"
#include "ai/vehicles/AIFlyingVehicle.h"
#include "core/RandomR250.h"

using aigeometry::Normalised;
using aigeometry::Row;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kFlareLift = 0.75f;

Vec3 FlyingVehicleLandingPosition(const Matrix44& m) {
    return Row(m, 3);
}

// 0.5 - u for the next random fraction u.
float Drift() {
    return 0.5f - float(double(RandomR250()) * (1.0 / 4294967296.0));
}

// The matrix of forward f's tilt: f made unit, right = up x f, up = f x right; a tilt that
// leaves no axis keeps the curve's own rotation.
Matrix44 Tilted(const Matrix44& m, const Vec3& f) {
    Vec3 forward, right;
    if (!Normalised(f, forward) || !Normalised(Vec3Cross(Row(m, 1), forward), right)) return m;
    return aigeometry::FromRows(right, Vec3Cross(forward, right), forward, Row(m, 3));
}

}  // namespace

bool AIFlyingVehicle::EnterOldLanding() {
    AIWaypoint* w1 = GetNextWaypoint();
    if (!w1) return false;
    AIWaypoint* w2 = w1->GetNextWaypoint();
    const Matrix44 present = GetMatrix();
    const Vec3 v0 = GetKeyVelocity(0);
    const Vec3 at = w1->GetPosition();
    const Vec3 d = at - FlyingVehicleLandingPosition(present);
    const Vec3 h = w2 ? Heading(at, w2->GetPosition(), present) : Heading(FlyingVehicleLandingPosition(present), at, present);
    const Matrix44 frame = LandingFrame(at, h);
    const double now = StateMatrixGameTime();
    const double time = TravelTime(d, v0, {0, 0, 0}, 0.5f * Vec3Length(v0), 0.625f, 0.375f);
    SetKey(0, now, present, v0);
    SetKey(1, now + time, frame, {0, 0, 0});
    m_NextFVSpecialMode = AIFVSM_OLDLANDED;
    return true;
}

void AIFlyingVehicle::UpdateOldLanding(float t) {
    Matrix44 m;
    Evaluate(m, StateMatrixGameTime(), true);
    const float w = 1.0f - (1.0f - t) * (1.0f - t);
    const float lift = kFlareLift * float(0.5 - 0.5 * std::cos(kTwoPi * double(w)));
    SetMatrix(Tilted(m, Row(m, 2) + Vec3{0, lift, 0}));
    Pose(GetLandingAnimation(), t);
}

bool AIFlyingVehicle::EnterOldTakeoff() {
    SetActive(true);
    SetMode(AIMODE_MOVING);
    AIWaypoint* w1 = GetNextWaypoint();
    AIWaypoint* w2 = w1 ? w1->GetNextWaypoint() : nullptr;
    if (!w1 || !w2) return false;
    const Matrix44 present = GetMatrix();
    const Vec3 at = w1->GetPosition();
    const Vec3 d1 = at - FlyingVehicleLandingPosition(present);
    const Vec3 g = Bisector(FlyingVehicleLandingPosition(present), at, w2->GetPosition(), present, true);
    const Vec3 velocity = g * m_DesSpeed;
    const double now = StateMatrixGameTime();
    const double time = TravelTime(d1, {0, 0, 0}, velocity, m_DesSpeed * 0.5f, 0.625f, 0.375f);
    SetKey(0, now, present, {0, 0, 0});
    SetKey(1, now + time, FrameFromForward(g, at, present), velocity);
    SetMode(AIMODE_MOVING);
    return true;
}

void AIFlyingVehicle::UpdateOldTakeoff(float t) {
    Matrix44 m;
    Evaluate(m, StateMatrixGameTime(), true);
    const float lift = kFlareLift * float(0.5 - 0.5 * std::cos(kTwoPi * double(t) * double(t)));
    SetMatrix(Tilted(m, Row(m, 2) - Vec3{0, lift, 0}));
    Pose(GetLandingAnimation(), 1.0f - t);
}

bool AIFlyingVehicle::EnterOldFlyToHover() {
    AIWaypoint* w1 = GetNextWaypoint();
    AIWaypoint* w2 = w1 ? w1->GetNextWaypoint() : nullptr;
    if (!w1 || !w2) return false;
    const Matrix44 key0 = GetKeyMatrix(0);
    const Vec3 p0 = FlyingVehicleLandingPosition(key0), v0 = GetKeyVelocity(0);
    const Vec3 at = w1->GetPosition();
    const Vec3 d1 = at - p0;
    const Vec3 g = Bisector(p0, at, w2->GetPosition(), key0, true);
    const double time = TravelTime(d1, v0, {0, 0, 0}, 0.5f * Vec3Length(v0), 0.5f, 0.5f);
    SetKey(1, GetKeyTime(0) + time, FrameFromForward(g, at, key0), {0, 0, 0});
    m_NextFVSpecialMode = AIFVSM_OLDHOVER;
    return true;
}

bool AIFlyingVehicle::EnterOldHover() {
    AIWaypoint* hoverPoint = GetPrevWaypoint();
    if (!hoverPoint) return false;
    const Vec3 h = hoverPoint->GetPosition();
    // The draws give z, then y, then x.
    const float dz = Drift(), dy = Drift(), dx = Drift();
    const Vec3 target = h + Vec3{dx, dy, dz};
    const Matrix44 key0 = GetKeyMatrix(0);
    Vec3 up;
    if (!Normalised({0.1f * (h.x - target.x), 1.0f, 0.1f * (h.z - target.z)}, up)) up = {0, 1, 0};
    Vec3 right;
    // A nose along the lean keeps the previous rotation.
    Matrix44 frame = key0;
    if (Normalised(Vec3Cross(up, Row(key0, 2)), right))
        frame = aigeometry::FromRows(right, up, Vec3Cross(right, up), target);
    else
        aigeometry::SetRow(frame, 3, target);
    SetKey(1, GetKeyTime(0) + kHoverPeriod, frame, {0, 0, 0});
    m_NextFVSpecialMode = AIFVSM_OLDHOVER;
    return true;
}

bool AIFlyingVehicle::EnterOldHoverToLand() {
    AIWaypoint* w1 = GetNextWaypoint();
    AIWaypoint* w2 = w1 ? w1->GetNextWaypoint() : nullptr;
    if (!w1 || !w2) return false;
    const Matrix44 present = GetMatrix();
    const Vec3 at = w1->GetPosition();
    const Matrix44 frame = LandingFrame(at, Heading(at, w2->GetPosition(), present));
    const double now = StateMatrixGameTime();
    // One unit of height a second; a landing point at or above the craft ends on the next frame.
    const double time = std::max(double(FlyingVehicleLandingPosition(present).y - FlyingVehicleLandingPosition(frame).y), kShortestSegment);
    SetKey(0, now, present, {0, 0, 0});
    SetKey(1, now + time, frame, {0, 0, 0});
    m_NextFVSpecialMode = AIFVSM_OLDLANDED;
    return true;
}
