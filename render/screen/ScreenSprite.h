// The virtual screen and its sprites. Everything two-dimensional (the HUD, the menu screens) is
// placed in a screen of VirtualScreenWidth by VirtualScreenHeight units, origin top-left, y
// downwards, which an orthographic projection lays over the viewport. The interface keeps its
// 4:3 shape: on a display of another shape it fills the display's height (a wider display) or
// width (a taller one), centred, and the rest of the display is left to the scene (the radar
// stays round at 16:9 as at 5:4).
//
// A ScreenSprite is one textured, coloured quad of that screen with frames (sub-rectangles of its
// texture), alignment, scale, rotation and four self-running animations (fade, scale, shake,
// blink). Its owner updates it every frame and draws it, either through its own pass (the HUD)
// or through a ScreenQuadBatch (the menu screens). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "render/device/RenBuffers.h"

class TextureHandle;

inline constexpr float VirtualScreenWidth = 1024.0f;
inline constexpr float VirtualScreenHeight = 768.0f;

// Four floats: left, top, bottom, right. Frames hold normalised texture coordinates; text and
// widgets use the same record as a screen rectangle.
struct FloatRect {
    float left = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;

    // Grows to hold the other rectangle as well.
    void Union(const FloatRect& other);
    bool operator==(const FloatRect&) const = default;
};

// True when the point lies strictly inside: a point on an edge is outside.
bool RectContainsPoint(const FloatRect& rect, float x, float y);

// The user-interface folder (sprite and font files), as a full path ending in a separator. The
// application names it; without a source it is the data root.
void SetUserInterfaceFolderSource(std::function<std::string()> source);
std::string UserInterfaceFolderPath();

// The 52-byte vertex of ScreenVertexDecl: position, two colours, four texture-coordinate pairs.
struct ScreenVertex {
    float x, y, z;
    uint32_t colour0;
    uint32_t colour1;
    float u0, v0, u1, v1, u2, v2, u3, v3;
};
static_assert(sizeof(ScreenVertex) == 52);

namespace screencolour {
inline uint32_t Channel(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;  // negative or not a number
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}
}  // namespace screencolour

// Four floats 0..1 as a device colour: each times 255, truncated toward zero (and kept within
// a byte), alpha in the high byte, then red, green, blue. Inline: the menus pack four corners
// of every quad they draw.
inline uint32_t PackColourTruncated(float red, float green, float blue, float alpha) {
    using screencolour::Channel;
    return Channel(alpha) << 24 | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
}

class ScreenSprite {
public:
    // Flag bits.
    static constexpr uint32_t kEnabled = 0x0001;
    static constexpr uint32_t kVisiblePhase = 0x0002;
    static constexpr uint32_t kAnchorLeft = 0x0004;
    static constexpr uint32_t kCentreX = 0x0008;
    static constexpr uint32_t kAnchorRight = 0x0010;
    static constexpr uint32_t kAnchorTop = 0x0020;
    static constexpr uint32_t kCentreY = 0x0040;
    static constexpr uint32_t kAnchorBottom = 0x0080;
    static constexpr uint32_t kShaking = 0x0100;
    static constexpr uint32_t kFadingIn = 0x0200;
    static constexpr uint32_t kFadingOut = 0x0400;
    static constexpr uint32_t kGrowing = 0x0800;
    static constexpr uint32_t kShrinking = 0x1000;
    static constexpr uint32_t kFlashing = 0x2000;
    static constexpr uint32_t kSecondHudFade = 0x4000;
    static constexpr uint32_t kWorldPoint = 0x8000;
    static constexpr uint32_t kModeBits = 0x00FC;
    static constexpr uint32_t kDefaultFlags = 0x4B;
    static constexpr const char* kMissingTextureName = "missing_texture.dds";

    // No texture, no frames, the defaults.
    ScreenSprite() = default;
    // SetTexture(name).
    explicit ScreenSprite(const std::string& textureName);
    // SetTexture(name), the position and size, and frame 0 from a texel rectangle.
    ScreenSprite(const std::string& textureName, float x, float y, float z, float width, float height,
                 int32_t frameX, int32_t frameY, int32_t frameWidth, int32_t frameHeight);
    ~ScreenSprite();
    ScreenSprite(const ScreenSprite&) = delete;
    ScreenSprite& operator=(const ScreenSprite&) = delete;

    // A name that is no file becomes the user-interface folder's "missing_texture.dds".
    void SetTexture(const std::string& name);
    void SetTextureUnchecked(const std::string& name);
    void ReleaseTexture();
    TextureHandle* GetTexture() const { return texture; }

    void SetPosition(float px, float py, float pz) {
        x = px;
        y = py;
        z = pz;
    }
    // A world point, projected into the screen by the next update of the enabled sprite.
    void SetWorldPosition(float wx, float wy, float wz) {
        SetPosition(wx, wy, wz);
        flags |= kWorldPoint;
    }
    void SetColour(float r, float g, float b, float a) {
        red = r;
        green = g;
        blue = b;
        alpha = a;
    }
    // Replaces the anchor bits (2 to 7) with those given.
    void SetModeBits(uint32_t bits) { flags = (flags & ~kModeBits) | bits; }
    void SetShown(bool shown) { flags = shown ? flags | kEnabled | kVisiblePhase : flags & ~(kEnabled | kVisiblePhase); }
    void ClearFlags(uint32_t mask) { flags &= ~mask; }
    bool IsDrawn() const { return (flags & (kEnabled | kVisiblePhase)) == (kEnabled | kVisiblePhase); }

    // Frames. The texel forms divide by the texture's picture size. On a sprite without frames
    // both setters make frame 0 and write it whatever the index; otherwise an index beyond the
    // frames changes nothing.
    void SetFrame(int32_t index, int32_t px, int32_t py, int32_t w, int32_t h);
    void SetFrameUV(int32_t index, float left, float top, float right, float bottom);
    void AddFrame(int32_t px, int32_t py, int32_t w, int32_t h);
    void AddFrameUV(float left, float top, float right, float bottom);
    // False (out untouched) for an index beyond the frames.
    bool GetFrame(int32_t index, FloatRect& out) const;
    const std::vector<FloatRect>& GetFrames() const { return frames; }

    // Animations.
    void FadeIn(float rate, float low, float high);
    void FadeOut(float rate, float low, float high);
    void StopFade(float value);
    void ScaleUp(float rate, float low, float high);
    void ScaleDown(float rate, float low, float high);
    void StopScale(float value);
    void Shake(float amplitudeX, float amplitudeY, float interval, float decay);
    void StopShake() { flags &= ~kShaking; }
    void Flash(float period, float duration);
    void StopFlash() {
        flags &= ~kFlashing;
        flags |= kVisiblePhase;
    }
    // The pulse of the HUD's meters and counters (a low health meter, a low or hot counter): the
    // blink animation (kFlashing) under the name the player and weapon code call it by. It turns
    // nothing: the sprite's angle stays as its owner set it. A pulse that runs is not started
    // again, and stopping one leaves the sprite in its visible phase.
    void RotateTo(float period, float duration) { Flash(period, duration); }
    void StopRotate() { StopFlash(); }

    // Advances the sprite by dt seconds (nothing while disabled).
    void Update(float dt);

    // Writes the four vertices at vertices[firstVertex] and answers the triangles they make: 2,
    // or 0 when the sprite is not drawn (hidden, no frame to show, or a texture of no size).
    int Draw(ScreenVertex* vertices, uint16_t firstVertex) const;

    // The texture's picture size (0 without one).
    uint32_t TextureWidth() const;
    uint32_t TextureHeight() const;

    // ---- Written directly by the owners ---------------------------------------------------
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float width = 0.0f, height = 0.0f;
    int32_t currentFrame = 0;
    float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    float angle = 0.0f;
    uint32_t flags = kDefaultFlags;
    uint32_t sourceBlend = 5;  // source alpha
    uint32_t destBlend = 2;    // one: additive unless changed
    void* ownerNode = nullptr;

    // The running animations' state (read by tests and the HUD).
    struct FadeState {
        float rate = 0, low = 0, high = 0, current = 0;
    } fade;
    struct ShakeState {
        float amplitudeX = 0, amplitudeY = 0, offsetX = 0, offsetY = 0, decay = 0, interval = 0, countdown = 0;
    } shake;
    struct ScaleState {
        float rate = 0, low = 0, high = 0, current = 0;
    } scale;
    struct FlashState {
        float halfPeriod = 0, timeLeft = 0, phaseTime = 0;
        bool phaseVisible = false;
    } flash;

private:
    void UpdateShake(float dt);
    void UpdateFade(float dt);
    void UpdateScale(float dt);
    void UpdateFlash(float dt);
    void ProjectWorldPoint();
    FloatRect TexelFrame(int32_t px, int32_t py, int32_t w, int32_t h) const;

    TextureHandle* texture = nullptr;
    bool ownsTexture = false;
    std::vector<FloatRect> frames;
};

// A dynamic vertex buffer and a static quad index buffer through which a list of sprites is
// drawn, one indexed draw per run of sprites that share a texture (or per full buffer).
class ScreenQuadBatch {
public:
    // A capacity below 2 cannot hold one quad and above kMaxCapacity leaves 16-bit indices: the
    // batch is then refused (no buffers; it draws nothing).
    static constexpr uint32_t kMaxCapacity = 16384;

    explicit ScreenQuadBatch(uint32_t capacity);
    ~ScreenQuadBatch();
    ScreenQuadBatch(const ScreenQuadBatch&) = delete;
    ScreenQuadBatch& operator=(const ScreenQuadBatch&) = delete;

    void CreateBuffers();
    void Release();
    bool IsRefused() const { return m_Capacity < 2 || m_Capacity > kMaxCapacity; }

    // The 2-D transforms and the sprite pipeline.
    void Begin();
    // Draws the sprites in list order.
    void DrawSprites(const std::list<ScreenSprite*>& sprites);
    void End();
    static void UpdateSprites(const std::list<ScreenSprite*>& sprites, float dt);

    uint32_t GetCapacity() const { return m_Capacity; }
    RenVertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    RenIndexBuffer* GetIndexBuffer() const { return m_IndexBuffer; }

private:
    uint32_t m_Capacity;
    RenVertexBuffer* m_VertexBuffer = nullptr;
    RenIndexBuffer* m_IndexBuffer = nullptr;
};

// World and view identity and the projection that maps the virtual screen onto the viewport.
void Set2DTransforms();

// The interface's share of a display's width and height: 1 and 1 at 4:3; at 16:9 three quarters
// of the width and all of the height. A display of no size gives 1 and 1.
void InterfaceShare(float displayWidth, float displayHeight, float& shareX, float& shareY);
// The same for the current display mode.
void CurrentInterfaceShare(float& shareX, float& shareY);
// The whole display in interface units (left and top at or below 0, width and height at or above
// 1024 and 768): where a point of the scene's view lands in the interface.
void DisplayInInterface(float& left, float& top, float& width, float& height);
// While a picture is drawn in `tiles` x `tiles` pieces, the piece at `column`, `row` (from the
// top left): the screen's elements are drawn enlarged onto it as the scene is, so that the put
// together picture shows them where the screen does. Tiles 1 (or less) draws the whole screen.
void SetScreenTile(int tiles, int column, int row);
