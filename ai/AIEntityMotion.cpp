// AIEntity: the waypoint path and the geometric services the kinds' movement code calls.
#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIEntityHealthAction.h"
#include "ai/AIWaypoint.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectModel.h"
#include "models/ResourceObjectRocketTarget.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"
#include "world/CollisionQuery.h"

namespace {

using aigeometry::Row;
using aigeometry::SetRow;

}  // namespace

AIWaypoint* AIEntity::GetNextWaypoint() const {
    return m_NextWaypoint.Get();
}

AIWaypoint* AIEntity::GetPrevWaypoint() const {
    return m_PrevWaypoint.Get();
}

void AIEntity::SetNextWaypoint(AIWaypoint* waypoint) {
    m_NextWaypoint.Set(ObjectRegistry::Instance().FindLiveAs<AIWaypoint>(waypoint));
}

void AIEntity::SetPrevWaypoint(AIWaypoint* waypoint) {
    m_PrevWaypoint.Set(ObjectRegistry::Instance().FindLiveAs<AIWaypoint>(waypoint));
}

// Each pass tests P against the plane through the next waypoint, square to the incoming segment,
// or to the outgoing one when there is no previous waypoint. From 0 to a waypoint at 10 on one
// axis, P at 12 gives 2 * 10 = 20 and passes; P at 9 gives -10 and stops. A lone waypoint gives no
// direction and is not passed here. The loop's cap also ends a walk round a closed path.
bool AIEntity::PassWaypoints(const Vec3* position) {
    const Vec3 P = position ? *position : GetPosition();
    const SerialPointer<AIEntity> self(this);
    bool passed = false;
    for (int n = 0; n < kMaxWaypointsPassed; ++n) {
        AIWaypoint* next = GetNextWaypoint();
        if (!next) break;
        const Vec3 at = next->GetPosition();
        Vec3 segment;
        if (AIWaypoint* previous = GetPrevWaypoint())
            segment = at - previous->GetPosition();
        else if (AIWaypoint* following = next->GetNextWaypoint())
            segment = following->GetPosition() - at;
        else
            break;
        // Short of the waypoint; exactly on its plane counts as passed.
        if (Vec3Dot(P - at, segment) < 0.0f) break;
        AdvanceWaypoint();
        passed = true;
        // A trigger's actions may have deleted the entity.
        if (!self.Get()) break;
    }
    return passed;
}

void AIEntity::AdvanceWaypoint() {
    AIWaypoint* reached = GetNextWaypoint();
    m_PrevWaypoint.Set(reached);
    if (!reached) return;
    // Both links move on before the triggers hear of it, since their actions may delete this
    // entity; nothing of it is touched afterwards.
    m_NextWaypoint.Set(reached->GetNextWaypoint());
    reached->OfferToTriggers(this);
}

// Walks lookAhead units along the path from the entity and returns the point reached. L is the
// distance still to spend, and m_EndOfWPChain tells the caller that the path ended or turned back
// before L ran out.
Vec3 AIEntity::GetWaypointSteerPoint(float lookAhead, bool followSegment) {
    const Vec3 P = GetPosition();
    AIWaypoint* W = GetNextWaypoint();
    m_EndOfWPChain = false;
    if (!W) return P;
    const Vec3 N = W->GetPosition();
    AIWaypoint* previous = GetPrevWaypoint();
    float L = lookAhead;
    Vec3 T = N;
    Vec3 travel;
    Vec3 D;
    if (previous && followSegment && aigeometry::Normalised(N - previous->GetPosition(), D)) {
        // Moving parallel to the segment keeps the entity's sideways offset. With P (0,0,2), N
        // (10,0,0) and L 15, T becomes (10,0,2) and 5 is left for the segments beyond.
        const float step = std::min(Vec3Dot(N - P, D), L);
        T = P + D * step;
        L -= step;
        travel = D;
    } else {
        const Vec3 v = N - P;
        float length = Vec3Length(v);
        if (length > L) {
            T = P + v * (L / length);
            length = L;
        } else {
            T = N;
        }
        L -= length;
        travel = previous ? T - previous->GetPosition() : N - P;
    }
    for (int i = 0; i < kMaxSteerSegments && L > 0.001f; ++i) {
        AIWaypoint* F = W->GetNextWaypoint();
        if (!F) {
            m_EndOfWPChain = true;
            break;
        }
        const Vec3 at = F->GetPosition();
        // The path turns back here.
        if (Vec3Dot(at - N, travel) <= 0.0f) {
            m_EndOfWPChain = true;
            break;
        }
        // Segments are added to T as offsets, so a sideways offset from the first step is carried
        // along.
        const Vec3 g = at - W->GetPosition();
        const float length = Vec3Length(g);
        if (length > L) {
            T += g * (L / length);
            break;
        }
        T += g;
        L -= length;
        W = F;
    }
    return T;
}

bool AIEntity::SnapToWaypointSegment(Matrix44& out, const Matrix44* in) const {
    // Copied first, so out may be the same matrix as in.
    const Matrix44 m = in ? *in : GetMatrix();
    AIWaypoint* previous = GetPrevWaypoint();
    AIWaypoint* next = GetNextWaypoint();
    Vec3 D, U;
    const Vec3 R = Row(m, 0);
    // Without a segment, or with one along the right axis, there is no plane to fit.
    if (!previous || !next ||
        !aigeometry::Normalised(next->GetPosition() - previous->GetPosition(), D) ||
        !aigeometry::Normalised(Vec3Cross(D, R), U)) {
        out = m;
        return false;
    }
    // The right axis is kept, so the fit only tilts the matrix about it: U is the normal of the
    // plane holding R and the segment.
    const Vec3 F = Vec3Cross(R, U);
    const Vec3 Q = Row(m, 3);
    SetRow(out, 0, R, 0.0f);
    SetRow(out, 1, U, 0.0f);
    SetRow(out, 2, F, 0.0f);
    // Moves Q along U alone into the plane through the next waypoint: with U (0,1,0), Q at height
    // 5 and the waypoint at 1, it drops by 4.
    SetRow(out, 3, Q + U * Vec3Dot(next->GetPosition() - Q, U), 1.0f);
    return true;
}

Matrix44 AIEntity::GetViewMatrix(bool chase) const {
    Matrix44 m = GetMatrix();
    if (!chase) return m;
    const AABoundingBox& box = GetWorldBox();
    const float diagonal = Vec3Length(box.GetMax() - box.GetMin());
    Vec3 forward;
    if (!aigeometry::Normalised(Row(m, 2), forward) || !std::isfinite(diagonal)) return m;
    // A box with a diagonal of 3 puts the view 12 units behind; the axes stay as they are.
    SetRow(m, 3, Row(m, 3) - forward * (4.0f * diagonal), 1.0f);
    return m;
}

void AIEntity::UpdateVelocity() {
    const Vec3 position = GetPosition();
    const GameTime* clock = GameTime::GetSessionClock();
    const double step = clock ? clock->GetStep() : 0.0;
    if (step > 0.0) m_Velocity = (position - m_LastPos) / static_cast<float>(step);
    // Updated even when the step is 0, so movement made then does not count in the next velocity.
    m_LastPos = position;
}

void AIEntity::SetHeading(float radians) {
    Matrix44 m = MatrixRotationY(radians);
    const Matrix44& current = GetMatrix();
    // Only the position row survives; any pitch or roll gives way to the pure turn about Y.
    for (int c = 0; c < 4; ++c) m.m[3][c] = current.m[3][c];
    SetMatrix(m);
}

int AIEntity::FindRocketTargetZone(CollisionQuery& query) {
    ResourceObjectRocketTargetInfo* info = GetRocketTargetInfo();
    if (!info || !IsAlive() || !query.TestAABB(GetWorldBox(), false)) return -1;
    return info->TestRocket(query, *this);
}

Vec3 AIEntity::GetRocketTargetPoint(int zone) {
    Vec3 point;
    ResourceObjectRocketTargetInfo* info = GetRocketTargetInfo();
    if (info && IsAlive() && info->GetNodePosition(zone, *this, point)) return point;
    return GetWorldBox().GetCentre();
}

void AIEntity::CopyStateTo(AIEntity* other) {
    // Copying to itself would append to m_HealthActions while the loop below walks it.
    if (!other || other == this) return;
    if (other->GetModel() != GetModel()) other->SetModel(GetModel());
    const Vec3 angles = GetAngles();
    other->SetRotation(angles.x, angles.y, angles.z);
    other->SetPosition(GetPosition());
    if (ResourceObjectModel* model = other->GetModel()) {
        other->GetRenderInstance()->SetModel(model->GetRenderModel());
        other->GetRenderInstance()->SetVisible(true);
    }
    other->SetActive(IsActive());
    other->SetDummyEntity(m_Dummy);
    other->m_NextWaypoint = m_NextWaypoint;
    other->m_PrevWaypoint = m_PrevWaypoint;
    other->m_Alert = m_Alert;
    // m_Alert is assigned directly, so the hook is called by hand.
    other->OnAlertChanged(m_Alert);
    other->m_Mode = m_Mode;
    other->m_Health = m_Health;
    other->m_Vulnerability = m_Vulnerability;
    other->m_Avoidance = m_Avoidance;
    other->m_CheckGradient = m_CheckGradient;
    other->m_StickToWaypoints = m_StickToWaypoints;
    other->SetTarget(m_Target, true);
    other->m_Targettable = m_Targettable;
    // Appended to what other already lists; both entities then point at the same action objects.
    for (const SerialPointer<AIEntityHealthAction>& kept : m_HealthActions)
        other->m_HealthActions.push_back(kept);
}
