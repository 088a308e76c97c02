// The view the frame pipeline tests draw from: a camera at the origin looking along +z, whose
// view-projection and frustum the frame's light tests read.
#pragma once

#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenderManager.h"
#include "render/scene/View.h"

namespace frametest {

// The camera's vertical field of view.
inline constexpr float kViewFov = 1.0f;

class TestView : public View {
public:
    void UpdateCamera() override {}
};

// Makes the view current with the camera at the origin looking along +z (depth 1 to 5000), and
// the frame's view-projection and frustum its own.
inline void LookAlongZ(View& view, float aspect = 4.0f / 3.0f) {
    view.MakeCurrent();
    RenCamera& camera = view.GetRenCamera();
    camera.SetView(MatrixLookAtLH(Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}));
    camera.SetProjection(MatrixPerspectiveFovLH(kViewFov, aspect, 1.0f, 5000.0f));
    FrameViewProjection = camera.GetView() * camera.GetProjection();
    FrameFrustum.SetFromMatrix(FrameViewProjection);
}

}  // namespace frametest
