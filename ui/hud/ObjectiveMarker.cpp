#include "ui/hud/ObjectiveMarker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/screen/ScreenSprite.h"
#include "render/screen/TextElement.h"
#include "ui/hud/HUDBar.h"

namespace {

float g_MarkerLeftStack = ObjectiveMarker::kEdgeStackStart;
float g_MarkerRightStack = ObjectiveMarker::kEdgeStackStart;

// The camera's world-to-screen product, as a projection through an identity world makes it,
// kept for the matrices it was made from: every marker of a pass projects through the same
// camera, and the two matrix products cost more than the rest of a marker's update. The
// matrices are compared bit for bit, so a kept product is exactly the one the projection would
// make again.
struct MarkerProjection {
    bool made = false;
    Matrix44 view, projection, product;
};
MarkerProjection g_Projection;

const Matrix44& WorldToScreen(const RenCamera& camera) {
    MarkerProjection& kept = g_Projection;
    if (!kept.made || std::memcmp(&kept.view, &camera.GetView(), sizeof(Matrix44)) != 0 ||
        std::memcmp(&kept.projection, &camera.GetProjection(), sizeof(Matrix44)) != 0) {
        kept.view = camera.GetView();
        kept.projection = camera.GetProjection();
        kept.product = MatrixIdentity() * kept.view * kept.projection;
        kept.made = true;
    }
    return kept.product;
}

// Vec3Project's mapping onto the viewport, through a product already made.
Vec3 ProjectThrough(const Vec3& v, const ProjectViewport& viewport, const Matrix44& product) {
    const Vec3 n = Vec3TransformCoord(v, product);
    return {viewport.x + (1.0f + n.x) * viewport.width * 0.5f,
            viewport.y + (1.0f - n.y) * viewport.height * 0.5f,
            viewport.minZ + n.z * (viewport.maxZ - viewport.minZ)};
}

}  // namespace

void ObjectiveMarker::SetPosition(const Vec3& where, const Vec3& offset) {
    position = where;
    if (arrow) arrow->SetPosition(where.x + offset.x, where.y + offset.y, where.z + offset.z);
    if (distanceText) distanceText->SetPosition(where.x, where.y - kDistanceRise, where.z);
}

void ObjectiveMarker::SetOverlayState(bool shown) {
    if (arrow) arrow->SetShown(shown);
    if (distanceText) distanceText->SetShown(shown);
    if (blip) blip->SetShown(shown);
}

void ObjectiveMarker::BeginPass() { g_MarkerLeftStack = g_MarkerRightStack = kEdgeStackStart; }

float ObjectiveMarker::GetLeftStack() { return g_MarkerLeftStack; }

float ObjectiveMarker::GetRightStack() { return g_MarkerRightStack; }

void ObjectiveMarker::Update(float, const HUDPlayerView& player) {
    const Vec3 d = position - player.position;
    const float distance = Vec3Length(d);
    const float flatSq = d.x * d.x + d.z * d.z;

    // The bearing from the facing, flat; a position straight above or below the player (its
    // own position among them), or a player facing straight up or down, has none and counts as
    // ahead.
    const Vec3 h = Vec3Normalize(Vec3{d.x, 0.0f, d.z});
    const Vec3 f = Vec3Normalize(Vec3{player.facing.x, 0.0f, player.facing.z});
    const bool bearing = Vec3Dot(h, h) > 0.0f && Vec3Dot(f, f) > 0.0f;
    float angle = bearing ? std::acos(std::clamp(Vec3Dot(h, f), -1.0f, 1.0f)) : 0.0f;
    if (!std::isfinite(angle)) angle = 0.0f;
    // The side: the vertical plane through the player along its facing, positive to its right.
    if (d.x * f.z - d.z * f.x < 0.0f) angle = -angle;

    const float radius = flatSq < kRadarRange * kRadarRange ? std::sqrt(flatSq) * kRadarRadius / kRadarRange
                                                            : kRadarRadius;
    if (blip) blip->SetPosition(kRadarX + std::sin(angle) * radius, kRadarY - std::cos(angle) * radius, 0.0f);

    const RenCamera* camera = RenCamera::Current();
    if (!camera) return;
    const ProjectViewport screen = DisplayProjectViewport();
    const Vec3 s = ProjectThrough(position, screen, WorldToScreen(*camera));
    const HUDScreenRect& area = HUDScreenBounds;
    const bool withinSides = area.left < s.x && s.x < area.right;
    const bool inFront = 0.0f < s.z && s.z < 1.0f;

    float x = s.x, y = s.y, rotation = 0.0f;
    if (!(withinSides && inFront && area.top < s.y && s.y < area.bottom)) {
        constexpr float kQuarter = std::numbers::pi_v<float> * 0.5f;
        if (angle < 0.0f) {
            x = area.left;
            y = g_MarkerLeftStack;
            g_MarkerLeftStack += kEdgeStackStep;
            rotation = -kQuarter;
        } else {
            x = area.right;
            y = g_MarkerRightStack;
            g_MarkerRightStack += kEdgeStackStep;
            rotation = kQuarter;
        }
        // In front and between the sides, only above or below the area: its top or bottom edge;
        // the stack has grown all the same.
        if (withinSides && inFront) {
            x = s.x;
            if (s.y < area.top) {
                y = area.top;
                rotation = std::numbers::pi_v<float>;
            } else if (s.y > area.bottom) {
                y = area.bottom;
                rotation = 0.0f;
            }
        }
    }
    if (arrow) {
        arrow->SetPosition(x, y, 0.0f);
        arrow->angle = rotation;
    }
    if (distanceText) {
        distanceText->SetPosition(x, y - kDistanceRise, 0.0f);
        // A distance too large for the counter shows the largest whole number it holds.
        const float whole = std::min(std::trunc(distance), 2147483520.0f);
        distanceText->SetNumber(std::isfinite(whole) ? static_cast<int32_t>(whole) : 0);
    }
}
