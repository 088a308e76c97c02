#include "ui/hud/HUDBar.h"

#include <algorithm>
#include <cmath>

#include "core/Geometry.h"
#include "platform/math/Math.h"
#include "render/scene/RenCamera.h"
#include "render/scene/View.h"

namespace {

// The screen heights at which the next bar sent to each edge goes. Plain program-wide state:
// 0 until the HUD's first update resets them.
float g_LeftStack = 0.0f;
float g_RightStack = 0.0f;

// How far a sprite's anchor shifts it from its position: half its extent when centred, all of
// it when the position is its far edge.
float AnchorShift(uint32_t flags, uint32_t centre, uint32_t farEdge, float extent) {
    if (flags & centre) return extent * 0.5f;
    if (flags & farEdge) return extent;
    return 0.0f;
}

}  // namespace

// ---- The meter -----------------------------------------------------------------------------

void HUDBar::SetVisible(bool visible) {
    for (ScreenSprite* sprite : {m_Background, m_Fill})
        if (sprite) sprite->SetShown(visible);
}

void HUDBar::FadeIn(float rate) {
    for (ScreenSprite* sprite : {m_Background, m_Fill})
        if (sprite) sprite->FadeIn(rate, 0.0f, 1.0f);
}

void HUDBar::FadeOut(float rate) {
    for (ScreenSprite* sprite : {m_Background, m_Fill})
        if (sprite) sprite->FadeOut(rate, 0.0f, 1.0f);
}

void HUDBar::SetBackgroundFrame(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (m_Background) m_Background->SetFrame(0, x, y, w, h);
}

void HUDBar::SetBackgroundSize(float w, float h) {
    if (!m_Background) return;
    m_Background->width = w;
    m_Background->height = h;
}

void HUDBar::SetBackgroundAnchor(uint32_t bits) {
    if (m_Background) m_Background->SetModeBits(bits & ScreenSprite::kModeBits);
}

void HUDBar::SetBackgroundColour(float r, float g, float b, float a) {
    if (m_Background) m_Background->SetColour(r, g, b, a);
}

void HUDBar::SetFillFrame(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!m_Fill) return;
    m_Fill->SetFrame(0, x, y, w, h);
    m_Fill->GetFrame(0, m_FullFillFrame);
}

void HUDBar::SetFillSize(float w, float h) {
    if (!m_Fill) return;
    m_Fill->width = w;
    m_Fill->height = h;
}

void HUDBar::SetFillAnchor(uint32_t bits) {
    if (m_Fill) m_Fill->SetModeBits(bits & ScreenSprite::kModeBits);
}

void HUDBar::SetFillColour(float r, float g, float b, float a) {
    if (m_Fill) m_Fill->SetColour(r, g, b, a);
}

void HUDBar::SetScale(float x, float y) {
    for (ScreenSprite* sprite : {m_Background, m_Fill})
        if (sprite) {
            sprite->scaleX = x;
            sprite->scaleY = y;
        }
}

void HUDBar::SetPosition(float x, float y, float z) {
    if (!m_Background) return;
    m_Background->SetPosition(x, y, z);
    const uint32_t back = m_Background->flags;
    const float left = x - AnchorShift(back, ScreenSprite::kCentreX, ScreenSprite::kAnchorRight, m_Background->width);
    const float top = y - AnchorShift(back, ScreenSprite::kCentreY, ScreenSprite::kAnchorBottom, m_Background->height);
    if (!m_Fill) return;
    const uint32_t fill = m_Fill->flags;
    m_Fill->SetPosition(
        left + m_FillOffsetX + AnchorShift(fill, ScreenSprite::kCentreX, ScreenSprite::kAnchorRight, m_Fill->width),
        top + m_FillOffsetY + AnchorShift(fill, ScreenSprite::kCentreY, ScreenSprite::kAnchorBottom, m_Fill->height),
        z);
}

void HUDBar::SetFraction(float fraction) {
    if (!m_Fill) return;
    // Not a number shows an empty fill rather than poisoning the sprite's vertices.
    const float f = fraction > 1.0f ? 1.0f : (fraction > 0.0f ? fraction : 0.0f);
    m_Fill->scaleX = f;
    m_Fill->scaleY = 1.0f;
    const FloatRect& full = m_FullFillFrame;
    const float shown = f * (full.right - full.left);
    if (m_Fill->flags & ScreenSprite::kAnchorLeft)
        m_Fill->SetFrameUV(0, full.left, full.top, full.left + shown, full.bottom);
    else
        m_Fill->SetFrameUV(0, full.right - shown, full.top, full.right, full.bottom);
}

// ---- Following a world point ----------------------------------------------------------------

void HUDBar::PlaceAtWorldPoint(float x, float y, float z) {
    const RenCamera* camera = RenCamera::Current();
    if (!camera) return;
    const Vec3 point{x, y, z};
    const Matrix44& view = camera->GetView();
    const ProjectViewport screen = DisplayProjectViewport();
    const Vec3 s = Vec3Project(point, screen, camera->GetProjection(), view, MatrixIdentity());

    const HUDScreenRect& b = HUDScreenBounds;
    // Strict comparisons: a point on a bound is outside; a projection of no number is outside.
    const bool withinSides = b.left < s.x && s.x < b.right;
    const bool inFront = 0.0f < s.z && s.z < 1.0f;
    if (withinSides && inFront && b.top < s.y && s.y < b.bottom) {
        SetPosition(s.x, s.y, 0.0f);
        return;
    }

    // The side: which half of the world the camera's vertical plane through its forward axis
    // leaves the point in. Looking straight up or down the flattened forward axis has no
    // length and there is no side to find: such a point goes right.
    bool left = false;
    const Vec3 flat{view.m[0][2], 0.0f, view.m[2][2]};
    const float lengthSq = Vec3LengthSq(flat);
    if (lengthSq > 0.0f && std::isfinite(lengthSq)) {
        const Vec3 forward = Vec3Normalize(flat);
        Plane side;
        side.FromPointNormal(View::GetCameraPosition(), Vec3{forward.z, 0.0f, -forward.x});
        left = side.DistanceAlongNormal(point) < 0.0f;
    }

    float px, py;
    if (left) {
        px = b.left;
        py = g_LeftStack;
        g_LeftStack -= kEdgeStackStep;
    } else {
        px = b.right;
        py = g_RightStack;
        g_RightStack -= kEdgeStackStep;
    }
    // In front and between the sides, only above or below: the top or bottom bound instead; the
    // stack has moved all the same.
    if (withinSides && inFront && !std::isnan(s.y)) {
        px = s.x;
        py = std::clamp(s.y, b.top, b.bottom);
    }
    SetPosition(px, py, 0.0f);
}

void HUDBar::ResetEdgeStacks() { g_LeftStack = g_RightStack = kEdgeStackStart; }

void HUDBar::ClearEdgeStacks() { g_LeftStack = g_RightStack = 0.0f; }

float HUDBar::GetLeftStackHeight() { return g_LeftStack; }

float HUDBar::GetRightStackHeight() { return g_RightStack; }
