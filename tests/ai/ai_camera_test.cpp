// The scripted camera: its eye travelling along the waypoint path and looking a second of travel
// ahead, the waypoints it passes, a target it looks at or hovers over, and its view matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ai/AICamera.h"
#include "ai/AIDiagnostic.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AITrigger.h"
#include "ai/AIWaypoint.h"
#include "core/PQVariableAbstractRef.h"
#include "tests/ai/AITestEntity.h"
#include "tests/models/ModelsSupport.h"
#include "world/DamageInfo.h"

namespace {

using namespace models_test;

using aigeometry::Row;

void ExpectNear(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

class AICameraTest : public ModelsTest {
protected:
    static AIWaypoint* Point(const Vec3& at, AIWaypoint* previous = nullptr) {
        return MakeWaypoint(at, previous);
    }
    // Where the camera looks: the eye plus the unit forward axis scaled to the look distance.
    static Vec3 Forward(const AICamera& camera) { return Row(camera.GetMatrix(), 2); }
};

TEST_F(AICameraTest, MadeWithItsBoxAndDefaults) {
    AICamera camera;
    EXPECT_EQ(camera.GetMovementSpeed(), 6.0f);
    EXPECT_EQ(camera.GetRotateSpeed(), 3.14159274f);
    EXPECT_EQ(camera.GetModelBox().GetMin(), (Vec3{-0.5f, -1.75f, -0.5f}));
    EXPECT_EQ(camera.GetModelBox().GetMax(), (Vec3{0.5f, 0.25f, 0.5f}));
    EXPECT_TRUE(camera.GetRenderInstance()->IsVisible());
    camera.SetHealth(1.0f);
    DamageInfo hit({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, nullptr, 5.0f);
    camera.ApplyDamage(hit);
    EXPECT_EQ(camera.GetHealth(), 1.0f);
}

// Speed 6, a step of 0.1 s: the eye 0.6 on, the look point 6.6 along the path.
TEST_F(AICameraTest, TheEyeTravelsSpeedTimesStepAndLooksASecondAhead) {
    auto* camera = new AICamera;
    camera->SetPosition({0, 0, 0});
    AIWaypoint* start = Point({0, 0, 0});
    AIWaypoint* first = Point({10, 0, 0}, start);
    Point({10, 0, 10}, first);
    camera->SetPrevWaypoint(start);
    camera->SetNextWaypoint(first);
    camera->MoveAlongPath(0.1);
    ExpectNear(camera->GetPosition(), {0.6f, 0, 0}, "eye");
    ExpectNear(Forward(*camera), {1, 0, 0}, "looks along the first segment");
    EXPECT_EQ(camera->GetNextWaypoint(), first);

    // Near the bend the look point is round it: at 8.0 the look point is 1.4 along the second leg.
    camera->SetPosition({8.0f, 0, 0});
    camera->MoveAlongPath(0.1);
    ExpectNear(camera->GetPosition(), {8.6f, 0, 0}, "eye");
    const Vec3 look{10, 0, 4.6f};
    ExpectNear(Forward(*camera), Vec3Normalize(look - Vec3{8.6f, 0, 0}), "round the bend");
    // On a path shorter than the second of travel the look point is the last waypoint.
    camera->SetPosition({9.5f, 0, 9.0f});
    camera->SetPrevWaypoint(first);
    camera->SetNextWaypoint(first->GetNextWaypoint());
    camera->MoveAlongPath(0.01);
    ExpectNear(Forward(*camera), Vec3Normalize(Vec3{10, 0, 10} - camera->GetPosition()), "the end");
}

// A waypoint 0.3 away is passed within the frame: the eye goes on 0.3 along the next segment,
// and the waypoint's triggers are offered the camera.
TEST_F(AICameraTest, AWaypointReachedWithinTheFrameIsPassed) {
    auto* camera = new AICamera;
    camera->SetPosition({-0.3f, 2, 0});
    AIWaypoint* near = Point({0, 2, 0});
    AIWaypoint* after = Point({0, 2, 20}, near);
    auto* trigger = new AITrigger;
    near->AddTrigger(trigger);
    trigger->SetTimesToTrigger(3);
    camera->SetNextWaypoint(near);
    camera->MoveAlongPath(0.1);
    ExpectNear(camera->GetPosition(), {0, 2, 0.3f}, "eye");
    EXPECT_EQ(camera->GetPrevWaypoint(), near);
    EXPECT_EQ(camera->GetNextWaypoint(), after);
    EXPECT_EQ(trigger->GetTimesToTrigger(), 2);
}

// A loop of coincident waypoints ends the walk after 256 of them.
TEST_F(AICameraTest, ALoopOfCoincidentWaypointsEndsTheWalk) {
    auto* camera = new AICamera;
    camera->SetPosition({0, 0, 0});
    AIWaypoint* a = Point({5, 0, 0});
    AIWaypoint* b = Point({5, 0, 0}, a);
    b->SetNextWaypoint(a);
    camera->SetNextWaypoint(a);
    // Looking at a target, so that the eye has somewhere to look from the loop.
    auto* target = new AITestEntity;
    target->SetPosition({5, 0, 10});
    camera->SetCameraTarget(target);
    camera->SetMovementSpeed(20.0f);  // the eye reaches the loop within the step
    camera->MoveAlongPath(0.5);
    ExpectNear(camera->GetPosition(), {5, 0, 0}, "eye on the loop");
    EXPECT_TRUE(camera->GetNextWaypoint() == a || camera->GetNextWaypoint() == b);
}

TEST_F(AICameraTest, ATargetIsLookedAtAndDroppedWhenItGoes) {
    auto* camera = new AICamera;
    camera->SetPosition({0, 0, 0});
    AIWaypoint* first = Point({10, 0, 0});
    camera->SetNextWaypoint(first);
    auto* target = new AITestEntity;
    AABoundingBox box;
    box.Set({-1, -1, -1}, {1, 1, 1});
    target->SetModelBox(box);
    target->SetPosition({0, 0, 10});
    camera->SetCameraTarget(target);
    camera->MoveAlongPath(0.1);
    ExpectNear(Forward(*camera), Vec3Normalize(Vec3{0, 0, 10} - camera->GetPosition()),
               "at the target");
    delete target;
    camera->Process();  // without a clock the step is 0: the eye stays and looks along the path
    EXPECT_EQ(camera->GetCameraTarget(), nullptr);
    ExpectNear(Forward(*camera), {1, 0, 0}, "along the path");
}

TEST_F(AICameraTest, FollowingHoversAtTheOffsetAndNeedsATarget) {
    auto* camera = new AICamera;
    camera->SetPosition({1, 2, 3});
    const Matrix44 before = camera->GetMatrix();
    camera->SetFollowTarget(true);
    camera->Process();  // no target: nothing moves
    EXPECT_EQ(std::memcmp(&before, &camera->GetMatrix(), sizeof before), 0);

    auto* target = new AITestEntity;
    target->SetPosition({0, 0, 20});
    camera->SetCameraTarget(target);
    camera->SetTargetOffset({0, 5, -5});
    camera->Process();
    const Vec3 centre = target->GetWorldBox().GetCentre();
    ExpectNear(camera->GetPosition(), centre + Vec3{0, 5, -5}, "eye");
    ExpectNear(Forward(*camera), Vec3Normalize(Vec3{0, -5, 5}), "looking at the target");
    // An offset of nothing would look along no direction: the matrix stays.
    camera->SetTargetOffset({0, 0, 0});
    const Matrix44 kept = camera->GetMatrix();
    camera->Process();
    EXPECT_EQ(std::memcmp(&kept, &camera->GetMatrix(), sizeof kept), 0);
    delete target;
    camera->Process();  // follows nothing once the target went: stays
    EXPECT_EQ(std::memcmp(&kept, &camera->GetMatrix(), sizeof kept), 0);
}

// Without speed and target the eye would look at itself: the previous matrix stays.
TEST_F(AICameraTest, AStillCameraWithoutATargetKeepsItsMatrix) {
    auto* camera = new AICamera;
    camera->SetPosition({0, 0, 0});
    camera->SetHeading(1.0f);
    camera->SetNextWaypoint(Point({10, 0, 0}));
    camera->SetMovementSpeed(0.0f);
    const Matrix44 before = camera->GetMatrix();
    camera->MoveAlongPath(0.1);
    EXPECT_EQ(std::memcmp(&before, &camera->GetMatrix(), sizeof before), 0);
}

TEST_F(AICameraTest, TheOffsetViewIsAboveAndBehind) {
    AICamera camera;
    camera.SetHeading(kPi / 2);  // facing +x
    camera.SetPosition({4, 1, 0});
    const Matrix44 plain = camera.GetViewMatrix(false);
    const Matrix44 offset = camera.GetViewMatrix(true);
    EXPECT_EQ(std::memcmp(&plain, &camera.GetMatrix(), sizeof plain), 0);
    ExpectNear(Row(offset, 3), {0, 2, 0}, "one up, four back");
    ExpectNear(Row(offset, 2), Row(plain, 2), "same axes");
}

// The level's properties: the target must be a world object; following takes the offset from
// where the camera stands.
TEST_F(AICameraTest, ReadingTakesTheSpeedsTheTargetAndTheOffset) {
    Load(
        "class_AITrigger:\n{\n\t__GUID: { \"Vale_Trigger\" }\n}\n"
        "class_AIWaypoint:\n{\n\t__GUID: { \"Vale_Stone\" }\n\tPos:\n\t{\n\t\tx: { \"2\" }\n\t\ty: "
        "{ \"1\" }\n\t}\n}\n"
        "class_AICamera:\n{\n\t__GUID: { \"Vale_Eye\" }\n\tMovement_Speed: { \"3\" }\n"
        "\tRotate_Speed: { \"1.5\" }\n\tTarget: { \"Vale_Stone\" }\n\tFollow Target: { \"1\" }\n"
        "\tPosition:\n\t{\n\t\tx: { \"2\" }\n\t\ty: { \"4\" }\n\t\tz: { \"-3\" }\n\t}\n}\n"
        "class_AICamera:\n{\n\t__GUID: { \"Vale_Other\" }\n\tTarget: { \"Vale_Trigger\" }\n}\n");
    auto* eye = Find<AICamera>("Vale_Eye");
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->GetMovementSpeed(), 3.0f);
    EXPECT_EQ(eye->GetRotateSpeed(), 1.5f);
    EXPECT_EQ(eye->GetCameraTarget(), Find<WorldObject>("Vale_Stone"));
    EXPECT_TRUE(eye->GetFollowTarget());
    ExpectNear(eye->GetTargetOffset(), {0, 3, -3}, "offset");
    auto* other = Find<AICamera>("Vale_Other");
    EXPECT_EQ(other->GetCameraTarget(), nullptr);
    EXPECT_EQ(GetLastAIDiagnostic(), "Trying to set target for unknown object: Vale_Trigger");

    // A quick save carries the offset.
    eye->SetTargetOffset({7, 8, 9});
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    eye->WriteVariables();
    eye->SetTargetOffset({0, 0, 0});
    eye->GetVariableSet()->FindAs<PQVariableSet>("Follow Target");
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    eye->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    ExpectNear(eye->GetTargetOffset(), {7, 8, 9}, "saved offset");
}

}  // namespace
