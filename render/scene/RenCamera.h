// RenCamera: the view and projection through which a frame is drawn, its field of view, and the
// camera shakes that disturb it. Each View owns one and makes it current when it is activated;
// the frame driver, the passes, the lights and the shaders read the current camera.
#pragma once

#include <cstddef>
#include <list>

#include "platform/math/MathTypes.h"

class RenCamera;

// A camera shake. The shakes of the models' layer implement it; a shake hands itself to a camera
// with AddShaker, and the camera deletes it when it ends, when the shakes are cleared, or with
// the camera.
class RenCameraShaker {
public:
    virtual ~RenCameraShaker() = default;
    // One frame of the shake: moves the camera's view; false when the shake is over.
    virtual bool UpdateShake(RenCamera& camera) = 0;
};

class RenCamera {
public:
    static constexpr float kDefaultFieldOfView = 1.1780972f;  // 3 pi / 8

    // No shakes, the default field of view, identity matrices until the owning view sets them.
    RenCamera() = default;
    // Stops being current when it is; deletes every shake.
    virtual ~RenCamera();
    RenCamera(const RenCamera&) = delete;
    RenCamera& operator=(const RenCamera&) = delete;

    // The camera of the active view, or null. It never outlives its camera.
    static RenCamera* Current();
    void MakeCurrent();

    // Takes the shake; a shake held already is not added twice.
    void AddShaker(RenCameraShaker* shaker);
    // Once per frame while the game runs: with the current profile's "CameraShake" option on,
    // each shake in order moves the view, and one that ends is deleted at once. With the option
    // off (or no profile) the shakes are frozen: kept, not moved.
    void UpdateShakers();
    // Deletes every shake.
    void ClearShakers();
    size_t GetShakerCount() const { return m_Shakers.size(); }

    const Matrix44& GetView() const { return m_View; }
    void SetView(const Matrix44& view) { m_View = view; }
    const Matrix44& GetProjection() const { return m_Projection; }
    void SetProjection(const Matrix44& projection) { m_Projection = projection; }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float fieldOfView) { m_FieldOfView = fieldOfView; }

    // The eye in world space: -(t x R^T), t the view's translation row, R its rotation.
    Vec3 GetPosition() const;
    // The view direction: the view matrix's third column.
    Vec3 GetViewDirection() const;
    // A copy of the projection whose near plane is moved b towards the far plane (a perspective
    // projection, m34 = 1), or whose depth scale is divided by 1 + b (an orthographic one). A
    // projection whose m33 is 0 or 1 encodes no depth range to move and is returned unchanged.
    Matrix44 GetBiasedProjection(float bias) const;

private:
    std::list<RenCameraShaker*> m_Shakers;
    Matrix44 m_View;
    Matrix44 m_Projection;
    float m_FieldOfView = kDefaultFieldOfView;
};
