// AICamera: a scripted camera placed in a level, an AI entity without behaviour of its own
// whose world matrix is the eye of a cut-scene view. It travels along the waypoint path it is
// given, looking one second of travel ahead along the path (or at its target), and passes the
// waypoints it reaches, which offers their triggers the camera. Without a path it can hover at a
// fixed offset from its target and keep looking at it ("Follow Target").
//
// Properties, after the entity's: "Movement_Speed" (units a second, 6), "Rotate_Speed" (kept, not
// used by the motion), "Target" (a world object), "Follow Target", and the quick-save group
// "QUICKSAVE_AICamera" with "m_TargetOffset".
//
// The target is checked alive and typed before each use; a deleted target is dropped at the
// next frame. A look direction without length keeps the previous matrix.
#pragma once

#include "ai/AIEntity.h"
#include "models/ResourceObjectModel.h"

class AICamera : public AIEntity {
    PQ_DECLARE_CLASS(AICamera)
public:
    static constexpr const char* kModelName = "AIModel_Camera";
    static constexpr float kDefaultMovementSpeed = 6.0f;
    static constexpr float kDefaultRotateSpeed = 3.14159274f;

    // The box from (-0.5, -1.75, -0.5) to (0.5, 0.25, 0.5), the model "AIModel_Camera", shown.
    AICamera();
    ~AICamera() override = default;

    void DeclareVariables() override;
    // With "Follow Target" and a target, the offset becomes the camera's place relative to the
    // target's box centre.
    void ReadVariables() override;
    void WriteVariables() override;

    bool IsA(eAITypeID type) const override {
        return type == AITYPEID_ENTITY || type == AITYPEID_CAMERA;
    }
    void AddClassUser() override {}
    void RemoveClassUser() override {}
    void FreeClassData() override {}
    void LoadClassData() override {}

    // A camera cannot be hurt.
    void ApplyDamage(DamageInfo&) override {}
    // The world matrix; with chase, the eye one unit above and four behind the camera.
    Matrix44 GetViewMatrix(bool chase) const override;
    // Path motion while there is a next waypoint, else follow motion.
    void Process() override;

    float GetMovementSpeed() const { return m_MovementSpeed; }
    void SetMovementSpeed(float speed) { m_MovementSpeed = speed; }
    float GetRotateSpeed() const { return m_RotateSpeed; }
    WorldObject* GetCameraTarget() const { return m_CameraTarget.Get(); }
    void SetCameraTarget(WorldObject* target);
    bool GetFollowTarget() const { return m_FollowTarget; }
    void SetFollowTarget(bool follow) { m_FollowTarget = follow; }
    const Vec3& GetTargetOffset() const { return m_TargetOffset; }
    void SetTargetOffset(const Vec3& offset) { m_TargetOffset = offset; }

    // The path motion for a step of that many seconds: the eye advances speed x step along
    // the polyline from the camera through its waypoints, the look point a second of travel
    // further (the target's box centre when there is a target); then the waypoints reached are
    // passed. At most kMaxWaypointsPassed waypoints are walked.
    void MoveAlongPath(double step);
    // The follow motion: the eye at the target's box centre plus the offset, looking at it.
    void FollowTarget();

private:
    // The render instance shows "AIModel_Camera" once it is loaded, unless it shows a model.
    void ShowCameraModel();
    // Looks from the eye at the point; keeps the matrix when the direction has no length.
    void LookAlong(const Vec3& eye, const Vec3& at);

    float m_MovementSpeed = kDefaultMovementSpeed;
    float m_RotateSpeed = kDefaultRotateSpeed;
    SerialPointer<WorldObject> m_CameraTarget;
    bool m_FollowTarget = false;
    Vec3 m_TargetOffset{0, 0, 0};
    ResourcePtr<ResourceObjectModel> m_CameraModel;
};
