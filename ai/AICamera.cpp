/*
 * Moves a camera entity each frame, along its waypoints while there is a next one and otherwise at
 * a fixed offset from a followed target. Both ways work out an eye and a look point and hand them
 * to LookAlong, which alone sets the matrix here. Speeds, target and follow flag travel through
 * the variable set, and the offset is derived on reading or restored from a quick save.
 */
#include "ai/AICamera.h"

#include <cmath>

#include "ai/AIDiagnostic.h"
#include "ai/AIWaypoint.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"

PQ_REGISTER_BUILDER(AICamera, 1);

namespace {

const char* const kMovementSpeed = "Movement_Speed";
const char* const kRotateSpeed = "Rotate_Speed";
const char* const kTarget = "Target";
const char* const kFollowTarget = "Follow Target";
const char* const kQuickSaveGroup = "QUICKSAVE_AICamera";
const char* const kTargetOffset = "m_TargetOffset";
// What the walk sets a distance to once it has stopped.
constexpr float kStopped = -999.0f;

bool IsFinite(const Matrix44& m) {
    for (const auto& row : m.m)
        for (float value : row)
            if (!std::isfinite(value)) return false;
    return true;
}

}  // namespace

AICamera::AICamera() {
    AABoundingBox box;
    box.Set({-0.5f, -1.75f, -0.5f}, {0.5f, 0.25f, 0.5f});
    SetModelBox(box);
    GetWorldBox().Set(box.GetMin(), box.GetMax());
    m_CameraModel.SetByName(kModelName);
    ShowCameraModel();
    GetRenderInstance()->SetVisible(true);
}

void AICamera::ShowCameraModel() {
    ResourceObjectModel* model = m_CameraModel.Get();
    RenModelInstance* instance = GetRenderInstance();
    // An instance that already has a model is left alone, so ReadVariables can call this again
    // after the constructor has.
    if (!model || !model->GetRenderModel() || instance->GetModel()) return;
    instance->SetModel(model->GetRenderModel());
    instance->SetVisible(true);
}

void AICamera::DeclareVariables() {
    AIEntity::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableFloat(kMovementSpeed, m_MovementSpeed));
    set->Add(new PQVariableFloat(kRotateSpeed, m_RotateSpeed));
    set->Add(new PQVariableAbstractRef(kTarget));
    auto* follow = new PQVariableBool(kFollowTarget, m_FollowTarget);
    follow->Bind(&m_FollowTarget);
    set->Add(follow);
    auto* quickSave = new PQVariableSet(kQuickSaveGroup);
    set->Add(quickSave);
    auto* offset = new PQVariableSetVector3(kTargetOffset);
    offset->SetValue(m_TargetOffset);
    quickSave->Add(offset);
    quickSave->SetLocked(kVariableValueLocked);
}

void AICamera::ReadVariables() {
    AIEntity::ReadVariables();
    // The camera's model may have been loaded since the camera was made.
    ShowCameraModel();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* follow = FindMember<PQVariableBool>(set, kFollowTarget)) follow->Store();
    if (auto* speed = FindMember<PQVariableFloat>(set, kMovementSpeed)) m_MovementSpeed = speed->Get();
    if (auto* speed = FindMember<PQVariableFloat>(set, kRotateSpeed)) m_RotateSpeed = speed->Get();
    if (auto* target = FindMember<PQVariableAbstractRef>(set, kTarget)) {
        Abstract* named = ObjectRegistry::Instance().FindLive(target->GetTarget());
        auto* object = dynamic_cast<WorldObject*>(named);
        // A live object of the wrong kind is reported; like a missing one, it then leaves the
        // camera without a target.
        if (named && !object)
            ReportAIDiagnostic("Trying to set target for unknown object: " + target->ToString());
        m_CameraTarget.Set(object);
    }
    // The offset is taken from where the camera was placed: at (0, 5, -10) with the target's
    // centre at (0, 1, 0) it is (0, 4, -10).
    if (WorldObject* target = GetCameraTarget(); m_FollowTarget && target)
        m_TargetOffset = GetPosition() - target->GetWorldBox().GetCentre();
    // Has to come after the derivation above, whose result the saved offset replaces.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ && !IsDummy())
        if (auto* offset = FindMember<PQVariableSetVector3>(FindMember<PQVariableSet>(set, kQuickSaveGroup),
                                                        kTargetOffset))
            m_TargetOffset = offset->GetValue();
}

void AICamera::WriteVariables() {
    AIEntity::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* follow = FindMember<PQVariableBool>(set, kFollowTarget)) follow->Fetch();
    if (auto* speed = FindMember<PQVariableFloat>(set, kMovementSpeed))
        speed->SetValue(m_MovementSpeed);
    if (auto* speed = FindMember<PQVariableFloat>(set, kRotateSpeed)) speed->SetValue(m_RotateSpeed);
    if (auto* target = FindMember<PQVariableAbstractRef>(set, kTarget))
        target->Set(GetCameraTarget(), true);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || IsDummy()) return;
    if (auto* quickSave = FindMember<PQVariableSet>(set, kQuickSaveGroup)) {
        // Locked since its declaration, the group is opened for this one write and closed again.
        quickSave->SetLocked(0);
        if (auto* offset = FindMember<PQVariableSetVector3>(quickSave, kTargetOffset))
            offset->SetValue(m_TargetOffset);
        quickSave->SetLocked(kVariableValueLocked);
    }
}

void AICamera::SetCameraTarget(WorldObject* target) {
    m_CameraTarget.Set(ObjectRegistry::Instance().FindLiveAs<WorldObject>(target));
}

Matrix44 AICamera::GetViewMatrix(bool chase) const {
    Matrix44 m = GetMatrix();
    if (!chase) return m;
    Vec3 eye;
    // The eye sits at (0, 1, -4) in the camera's own axes; only the translation row is replaced,
    // so the view direction stays.
    TransformPoint({0.0f, 1.0f, -4.0f}, GetMatrix(), eye);
    m.m[3][0] = eye.x;
    m.m[3][1] = eye.y;
    m.m[3][2] = eye.z;
    return m;
}

void AICamera::Process() {
    // A target that died since the last frame is dropped.
    if (m_CameraTarget.IsSet() && !m_CameraTarget.Get()) m_CameraTarget.Set(nullptr);
    // The path wins over following. Without a session clock the step is 0 and the eye stays put.
    if (GetNextWaypoint()) {
        const GameTime* clock = GameTime::GetSessionClock();
        MoveAlongPath(clock ? clock->GetStep() : 0.0);
    } else {
        FollowTarget();
    }
}

void AICamera::FollowTarget() {
    WorldObject* target = GetCameraTarget();
    if (!m_FollowTarget || !target) return;
    const Vec3 centre = target->GetWorldBox().GetCentre();
    // The offset is added in world axes, so the camera does not swing round when the target turns.
    LookAlong(centre + m_TargetOffset, centre);
}

void AICamera::MoveAlongPath(double step) {
    float d = static_cast<float>(step) * m_MovementSpeed;
    // d is how far the eye travels this frame, e how far the look point does, one second of travel
    // further. Step 0.5 at speed 4 gives 2 and 6: with waypoints 3 and 13 units ahead on a line,
    // the eye stops at 2 and the look point passes the first and stops at 6.
    float e = d + m_MovementSpeed;
    Vec3 eye = GetPosition();
    Vec3 look = eye;
    AIWaypoint* waypoint = GetNextWaypoint();
    // The limit ends the walk on a ring of waypoints at one spot, where no distance would ever be
    // used up.
    for (int n = 0; waypoint && e > 0.0f && n < kMaxWaypointsPassed; ++n) {
        const Vec3 P = waypoint->GetPosition();
        const Vec3 D = P - look;
        const float L = Vec3Length(D);
        // With a positive speed e exceeds d, so while d is left both points stand at the same
        // place and one D and L serve both. A length of 0 takes the first branch of each test,
        // which keeps the divisions from meeting 0.
        if (d > 0.0f) {
            if (d > L) {
                eye = P;
                d -= L;
            } else {
                eye += D * (d / L);
                d = kStopped;
            }
        }
        if (e > L) {
            look = P;
            e -= L;
        } else {
            look += D * (e / L);
            e = kStopped;
        }
        waypoint = waypoint->GetNextWaypoint();
    }
    // A target takes over the look point even on a path; the waypoints then steer just the eye.
    if (WorldObject* target = GetCameraTarget()) look = target->GetWorldBox().GetCentre();
    LookAlong(eye, look);
    PassWaypoints();
}

void AICamera::LookAlong(const Vec3& eye, const Vec3& at) {
    if (!(Vec3LengthSq(at - eye) > 0.0f)) return;
    Matrix44 m;
    MatrixLookAlong(m, eye, at);
    // Straight up or down there is no heading to build the axes from.
    if (!IsFinite(m)) return;
    SetMatrix(m);
}
