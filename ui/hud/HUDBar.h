// HUDBar: a meter of two HUD sprites, a background and a fill drawn over it whose width shows a
// fraction from 0 to 1. The HUD manager makes the sprites and deletes them with the bar; the bar
// only places, colours and sizes them. A bar can follow a point of the world: it is placed where
// the current camera sees the point, or, when the point is off the screen, at the left or right
// edge of the HUD's bounds, where the bars sent to one edge within a frame stack upwards.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/math/Math.h"
#include "render/screen/ScreenSprite.h"

// The virtual screen the HUD draws in.
inline float GetVirtualScreenWidth() { return 1024.0f; }
inline float GetVirtualScreenHeight() { return 768.0f; }
// The whole display as a projection's viewport in interface units: a point of the scene's view
// lands where it is seen, also beside the interface's box on a display wider than 4:3.
inline ProjectViewport DisplayProjectViewport() {
    ProjectViewport screen;
    DisplayInInterface(screen.x, screen.y, screen.width, screen.height);
    return screen;
}

// The part of the HUD screen that screen-placed items keep inside: 5 % in from every edge.
struct HUDScreenRect {
    float left, top, right, bottom;
};
inline constexpr HUDScreenRect HUDScreenBounds{1024.0f * 0.05f, 768.0f * 0.05f, 1024.0f * 0.95f,
                                               768.0f * 0.95f};

class HUDBar {
public:
    // Where each frame's edge stacks start: half the screen height less 20.
    static constexpr float kEdgeStackStart = 768.0f * 0.5f - 20.0f;
    // How far each bar sent to an edge lifts the next one.
    static constexpr float kEdgeStackStep = 25.0f;

    HUDBar() = default;
    // The sprites are not the bar's: HUDManager deletes them with it.
    ~HUDBar() = default;
    HUDBar(const HUDBar&) = delete;
    HUDBar& operator=(const HUDBar&) = delete;

    void SetSprites(ScreenSprite* background, ScreenSprite* fill) {
        m_Background = background;
        m_Fill = fill;
    }
    ScreenSprite* GetBackground() const { return m_Background; }
    ScreenSprite* GetFill() const { return m_Fill; }

    void SetVisible(bool visible);
    // Alpha from 0 to 1, or from 1 to 0 (the sprite hides itself at 0), at rate per second.
    void FadeIn(float rate);
    void FadeOut(float rate);

    // Frame 0 of a sprite from a texel rectangle of its texture.
    void SetBackgroundFrame(int32_t x, int32_t y, int32_t w, int32_t h);
    void SetBackgroundSize(float w, float h);
    // The sprite's anchor bits (ScreenSprite::kModeBits).
    void SetBackgroundAnchor(uint32_t bits);
    void SetBackgroundColour(float r, float g, float b, float a);
    // Also keeps the frame as the fill's full extent, which SetFraction shortens.
    void SetFillFrame(int32_t x, int32_t y, int32_t w, int32_t h);
    void SetFillSize(float w, float h);
    void SetFillAnchor(uint32_t bits);
    void SetFillColour(float r, float g, float b, float a);
    // From the background's top-left corner to the fill's, in screen units.
    // Both sprites' scale factors (SetFraction sets the fill's again).
    void SetScale(float x, float y);
    void SetFillOffset(float x, float y) {
        m_FillOffsetX = x;
        m_FillOffsetY = y;
    }

    // Places the background at (x, y, z) and the fill at its offset inside it, each sprite
    // shifted as its anchor bits say.
    void SetPosition(float x, float y, float z);
    // Clamped to 0..1: the fill's horizontal scale, and its frame cut to the same share of the
    // full frame, keeping the end the fill is anchored at (its left end with kAnchorLeft, else
    // its right end). Before the first SetFillFrame the full frame is empty.
    void SetFraction(float fraction);
    const FloatRect& GetFullFillFrame() const { return m_FullFillFrame; }

    // Places the bar where the current camera sees the world point (x, y, z). A point that is
    // not strictly inside HUDScreenBounds, or lies behind the camera or beyond its far plane,
    // goes to the left or right bound, on the side of the camera it lies on, at that side's
    // stack height, which then rises by kEdgeStackStep; a point in front of the camera between
    // the side bounds but above or below the screen then keeps its x and is clamped to the top
    // or bottom bound. A camera looking straight up or down has no side: the point goes right.
    // Without a current camera the bar stays where it is.
    void PlaceAtWorldPoint(float x, float y, float z);

    // Both stacks back to kEdgeStackStart: the HUD's per-frame update.
    static void ResetEdgeStacks();
    // Both stacks at 0, as at program start, before the HUD's first update.
    static void ClearEdgeStacks();
    static float GetLeftStackHeight();
    static float GetRightStackHeight();

private:
    float m_FillOffsetX = 0.0f;
    float m_FillOffsetY = 0.0f;
    FloatRect m_FullFillFrame;
    ScreenSprite* m_Background = nullptr;
    ScreenSprite* m_Fill = nullptr;
};
