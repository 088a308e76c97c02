// ObjectiveMarker: one of the HUD's eight marker slots. A marker points the player at a world
// position with three overlays that the HUD makes per level and owns: an arrow, placed where the
// current camera sees the position or clamped to the edge of the HUD's safe area (rotated to
// point the way), the distance as a whole number just above the arrow, and a blip on the radar in
// the lower-left corner, ahead at the top. The HUD runs the markers in use once a frame between
// BeginPass and EndPass; the markers clamped to the left or to the right edge in one pass stack
// downwards. Main thread only.
#pragma once

#include "platform/math/MathTypes.h"

class HudTextElement;
class ScreenSprite;

// Where the player's entity stands and which way it faces, as the markers read it, and whether
// it is this machine's player's (always, outside multiplayer).
struct HUDPlayerView {
    Vec3 position{0.0f, 0.0f, 0.0f};
    Vec3 facing{0.0f, 0.0f, 1.0f};
    bool local = true;
};

class ObjectiveMarker {
public:
    // The radar: its centre, the blips' largest distance from it, and the flat distance beyond
    // which a blip stays at that largest distance (closer, 56 / 50 screen units a world unit).
    static constexpr float kRadarX = 150.0f;
    static constexpr float kRadarY = 660.0f;
    static constexpr float kRadarRadius = 56.0f;
    static constexpr float kRadarRange = 50.0f;
    // Where each pass's edge stacks start, and how far every arrow clamped to an edge moves the
    // next one down.
    static constexpr float kEdgeStackStart = 768.0f * 0.5f + 20.0f;
    static constexpr float kEdgeStackStep = 40.0f;
    // How far the distance stands above the arrow.
    static constexpr float kDistanceRise = 15.0f;

    // Stores the position; the arrow goes to position + offset and the distance text 15 above
    // the position until the next Update places both on the screen.
    void SetPosition(const Vec3& where, const Vec3& offset);
    // Shows or hides the three overlays (those that exist).
    void SetOverlayState(bool shown);
    // Both edge stacks back to kEdgeStackStart / nothing: the pass's bracket.
    static void BeginPass();
    static void EndPass() {}
    static float GetLeftStack();
    static float GetRightStack();

    // Places the blip by the position's bearing from the player's facing (positive to the
    // right) and its flat distance, then the arrow and the distance text where the current
    // camera sees the position: strictly inside the safe area and between the near and far
    // planes, there, unrotated; otherwise at the left (bearing below 0) or right edge at that
    // edge's stack, rotated -pi/2 or pi/2, or, when in front and between the sides but above or
    // below the area, on its top (rotated pi) or bottom edge. Without a current camera only the
    // blip moves. The frame time is not used.
    void Update(float frameTime, const HUDPlayerView& player);

    bool free = true;
    Vec3 position{0.0f, 0.0f, 0.0f};
    ScreenSprite* arrow = nullptr;
    HudTextElement* distanceText = nullptr;
    ScreenSprite* blip = nullptr;
};
