/*
 * Turns sprites placed in virtual-screen units into textured quads on the device. Control runs in
 * two passes: an update moves each enabled sprite's animations and resolves a pending world point,
 * then the batch sets the 2-D transforms, has each sprite write four vertices into a locked buffer
 * and issues indexed draws. Flag bits in the sprite link the two, since the animations switch
 * visibility that drawing tests. The display's shape and the current screen tile feed the
 * projection, so a tile has to be chosen before the transforms are set.
 */
#include "render/screen/ScreenSprite.h"

#include <algorithm>
#include <cmath>

#include "core/DirectoryNode.h"
#include "core/HookRegistry.h"
#include "core/RandomR250.h"
#include "packages/FileSystem.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenCamera.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureHandle.h"

namespace {

// The function-local static is built on first call, so the hook declaration below and code in
// other static initialisers can reach it whatever order they run in.
std::function<std::string()>& FolderSource() {
    static std::function<std::string()> source;
    return source;
}
const HookDeclaration kFolderHook("render/screen/ScreenSprite.h:SetUserInterfaceFolderSource", &FolderSource);

// Null until a render device exists; the functions here that use it test for that and skip their
// device work.
gfx::Device* ScreenSpriteDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

constexpr float kTwoToMinus32 = 1.0f / 4294967296.0f;

}  // namespace

// ---- Rectangles, folder and colours -------------------------------------------------------

void FloatRect::Union(const FloatRect& other) {
    // A default rectangle is not treated as empty: joining {0,0,0,0} to one that starts at 10,10
    // pulls left and top to 0. Start a running union from the first real rectangle.
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

bool RectContainsPoint(const FloatRect& rect, float x, float y) {
    // A rectangle of no width or height, or with its sides swapped, contains no point, and a
    // coordinate that is not a number is outside as well.
    return rect.left < x && x < rect.right && rect.top < y && y < rect.bottom;
}

void SetUserInterfaceFolderSource(std::function<std::string()> source) { FolderSource() = std::move(source); }

std::string UserInterfaceFolderPath() {
    // The source is asked anew on every call and nothing is cached, so a changed folder shows at
    // the next call. Setting an empty function brings back the data root.
    return FolderSource() ? FolderSource()() : DataRootNode().GetFullPath();
}

namespace {

// The enlargement and shift of the tile being drawn, in the projection's output (identity for
// the whole screen).
Matrix44& ScreenTile() {
    static Matrix44 tile = MatrixIdentity();
    return tile;
}

}  // namespace

// The tile stays in force until the next call, and reaches the device only when Set2DTransforms
// next runs. Go back to 1 tile after the last piece.
void SetScreenTile(int tiles, int column, int row) {
    Matrix44& tile = ScreenTile();
    tile = MatrixIdentity();
    if (tiles <= 1) return;
    // The same as the scene's zoomed projection: x and y times the count, then the tile's
    // part of the screen moved onto the whole of it.
    tile.m[0][0] = tile.m[1][1] = static_cast<float>(tiles);
    // With 2 tiles, column 1 and row 0 the scale is 2 and both shifts are -1. The top right
    // quarter, 0..1 in x and y of the projected view, then becomes -1..1. The y shift has the
    // opposite sign because rows count downwards while projected y points up.
    tile.m[3][0] = static_cast<float>(tiles - 1 - 2 * column);
    tile.m[3][1] = -static_cast<float>(tiles - 1 - 2 * row);
}

void InterfaceShare(float displayWidth, float displayHeight, float& shareX, float& shareY) {
    shareX = shareY = 1.0f;
    // Written as a negated test so that a size that is not a number also leaves both shares at 1.
    if (!(displayWidth > 0.0f) || !(displayHeight > 0.0f)) return;
    // The display's aspect over 4:3. 1920 by 1080 gives 1.333, so shareX is 0.75; 1280 by 1024
    // gives 0.9375, which becomes shareY. At most one share drops below 1.
    const float shape = displayWidth * VirtualScreenHeight / (displayHeight * VirtualScreenWidth);
    if (shape > 1.0f)
        shareX = 1.0f / shape;
    else
        shareY = shape;
}

void CurrentInterfaceShare(float& shareX, float& shareY) {
    // Without a render device the mode stays zeroed, and InterfaceShare answers 1 and 1 for it.
    gfx::DisplayMode mode{};
    if (const RenderDevice* device = RenderDevice::Existing()) mode = device->GetCurrentMode();
    InterfaceShare(static_cast<float>(mode.width), static_cast<float>(mode.height), shareX, shareY);
}

void DisplayInInterface(float& left, float& top, float& width, float& height) {
    float shareX = 1.0f, shareY = 1.0f;
    CurrentInterfaceShare(shareX, shareY);
    // Dividing by the share widens the 1024 by 768 box to the whole display. At 1920 by 1080 the
    // width is 1365.33 and left is -170.67, while height and top stay 768 and 0.
    width = VirtualScreenWidth / shareX;
    height = VirtualScreenHeight / shareY;
    left = (VirtualScreenWidth - width) * 0.5f;
    top = (VirtualScreenHeight - height) * 0.5f;
}

void Set2DTransforms() {
    gfx::Device* device = ScreenSpriteDevice();
    if (!device) return;
    device->SetTransform(gfx::kTransformWorld, MatrixIdentity());
    device->SetTransform(gfx::kTransformView, MatrixIdentity());
    // The interface's box, centred: the projected square of the virtual screen shrunk about the
    // middle of the view by its share of each side.
    float shareX = 1.0f, shareY = 1.0f;
    CurrentInterfaceShare(shareX, shareY);
    // Vectors are rows here, so the factors apply from left to right: virtual units to the
    // projected square, the square shrunk to the interface's box, then the tile's enlargement. The
    // tile must come last, as it enlarges the finished picture, margins included. Passing 768 as
    // bottom and 0 as top makes y grow downwards.
    device->SetTransform(gfx::kTransformProjection,
                         MatrixOrthoOffCenterLH(0.0f, VirtualScreenWidth, VirtualScreenHeight, 0.0f, 0.0f, 1.0f) *
                             MatrixScaling(shareX, shareY, 1.0f) * ScreenTile());
}

// ---- ScreenSprite: texture and frames -------------------------------------------------------

ScreenSprite::ScreenSprite(const std::string& textureName) { SetTexture(textureName); }

ScreenSprite::ScreenSprite(const std::string& textureName, float px, float py, float pz, float w, float h,
                           int32_t frameX, int32_t frameY, int32_t frameWidth, int32_t frameHeight)
    : x(px), y(py), z(pz), width(w), height(h) {
    // The texture comes first because SetFrame divides the texel rectangle by its size. The sprite
    // has no frames yet, so SetFrame also creates frame 0.
    SetTexture(textureName);
    SetFrame(0, frameX, frameY, frameWidth, frameHeight);
}

ScreenSprite::~ScreenSprite() { ReleaseTexture(); }

void ScreenSprite::SetTexture(const std::string& name) {
    // Both branches end in the unchecked setter, so a missing fallback picture is not looked up a
    // second time.
    if (FileSystem::HasFile(name))
        SetTextureUnchecked(name);
    else
        SetTextureUnchecked(UserInterfaceFolderPath() + kMissingTextureName);
}

void ScreenSprite::SetTextureUnchecked(const std::string& name) {
    // The old handle goes before the new one is made. Frames are kept as they are, and being
    // fractions they cover other texels on a texture of another size: 0..0.25 is 64 texels of 256
    // but 32 of 128. Set the texture before adding texel frames.
    ReleaseTexture();
    texture = new TextureHandle(name, TextureHandle::kFullSize);
    ownsTexture = true;
}

void ScreenSprite::ReleaseTexture() {
    // Only an owned handle is deleted. Clearing both members lets the destructor and
    // SetTextureUnchecked call this again with no effect.
    if (ownsTexture) delete texture;
    texture = nullptr;
    ownsTexture = false;
}

uint32_t ScreenSprite::TextureWidth() const {
    const RenTextureResource* resource = texture ? texture->GetTexture() : nullptr;
    return resource ? resource->GetImageInfo().width : 0;
}

uint32_t ScreenSprite::TextureHeight() const {
    const RenTextureResource* resource = texture ? texture->GetTexture() : nullptr;
    return resource ? resource->GetImageInfo().height : 0;
}

FloatRect ScreenSprite::TexelFrame(int32_t px, int32_t py, int32_t w, int32_t h) const {
    const float tw = static_cast<float>(TextureWidth());
    const float th = static_cast<float>(TextureHeight());
    // A texture of no size gives an empty frame, which draws nothing.
    if (tw <= 0.0f || th <= 0.0f) return {};
    // The order is FloatRect's own: left, top, bottom, right. On a 256 by 128 texture, the texels
    // at 64, 32 of size 64 by 16 give left 0.25, top 0.25, bottom 0.375, right 0.5.
    return {static_cast<float>(px) / tw, static_cast<float>(py) / th, static_cast<float>(py + h) / th,
            static_cast<float>(px + w) / tw};
}

void ScreenSprite::SetFrame(int32_t index, int32_t px, int32_t py, int32_t w, int32_t h) {
    const FloatRect frame = TexelFrame(px, py, w, h);
    SetFrameUV(index, frame.left, frame.top, frame.right, frame.bottom);
}

void ScreenSprite::SetFrameUV(int32_t index, float left, float top, float right, float bottom) {
    // currentFrame is reset along with the index, so the one frame made here is the one Draw
    // shows.
    if (frames.empty()) {
        frames.emplace_back();
        currentFrame = 0;
        index = 0;
    }
    if (index < 0 || static_cast<size_t>(index) >= frames.size()) return;
    // The parameters end in right, bottom, but the record holds bottom before right, so the two
    // are swapped here and in AddFrameUV.
    frames[static_cast<size_t>(index)] = {left, top, bottom, right};
}

void ScreenSprite::AddFrame(int32_t px, int32_t py, int32_t w, int32_t h) { frames.push_back(TexelFrame(px, py, w, h)); }

void ScreenSprite::AddFrameUV(float left, float top, float right, float bottom) {
    frames.push_back({left, top, bottom, right});
}

bool ScreenSprite::GetFrame(int32_t index, FloatRect& out) const {
    if (index < 0 || static_cast<size_t>(index) >= frames.size()) return false;
    out = frames[static_cast<size_t>(index)];
    return true;
}

// ---- ScreenSprite: animations ---------------------------------------------------------------

void ScreenSprite::FadeIn(float rate, float low, float high) {
    // A fade in that already runs is left alone, new arguments included, so an owner may call this
    // every frame. A running fade out is replaced, and alpha jumps to low rather than carrying on
    // from its present value.
    if (flags & kFadingIn) return;
    alpha = low;
    fade = {rate, low, high, low};
    flags = (flags & ~kFadingOut) | kFadingIn | kEnabled | kVisiblePhase;
}

void ScreenSprite::FadeOut(float rate, float low, float high) {
    if (flags & kFadingOut) return;
    alpha = high;
    fade = {rate, low, high, high};
    // The opposite bit is cleared because UpdateFade takes one direction only. Enabling the sprite
    // is needed too, since Update skips a disabled one.
    flags = (flags & ~kFadingIn) | kFadingOut | kEnabled | kVisiblePhase;
}

void ScreenSprite::StopFade(float value) {
    flags &= ~(kFadingIn | kFadingOut);
    alpha = value;
}

void ScreenSprite::ScaleUp(float rate, float low, float high) {
    if (flags & kGrowing) return;
    scaleX = scaleY = low;
    // Both axes share one scale value, so a separate scaleX or scaleY set by the owner is
    // overwritten.
    scale = {rate, low, high, low};
    flags = (flags & ~kShrinking) | kGrowing | kEnabled | kVisiblePhase;
}

void ScreenSprite::ScaleDown(float rate, float low, float high) {
    if (flags & kShrinking) return;
    scaleX = scaleY = high;
    scale = {rate, low, high, high};
    flags = (flags & ~kGrowing) | kShrinking | kEnabled | kVisiblePhase;
}

void ScreenSprite::StopScale(float value) {
    flags &= ~(kGrowing | kShrinking);
    scaleX = scaleY = value;
}

void ScreenSprite::Shake(float amplitudeX, float amplitudeY, float interval, float decay) {
    if (flags & kShaking) return;
    // The countdown starts at 0, so the first update picks an offset at once instead of waiting
    // one interval.
    shake = {amplitudeX, amplitudeY, 0.0f, 0.0f, decay, interval, 0.0f};
    flags |= kShaking | kEnabled | kVisiblePhase;
}

void ScreenSprite::Flash(float period, float duration) {
    if (flags & kFlashing) return;
    // Each phase lasts half the period, and the blink begins with the visible one.
    flash = {period * 0.5f, duration, 0.0f, true};
    flags |= kFlashing | kEnabled | kVisiblePhase;
}

void ScreenSprite::Update(float dt) {
    // Tested once, at the top: a fade that disables the sprite below does not stop the other
    // animations in this same update. A world point set on a disabled sprite keeps its flag and is
    // projected once the sprite is enabled.
    if (!(flags & kEnabled)) return;
    if (flags & kWorldPoint) ProjectWorldPoint();
    if (flags & kShaking) UpdateShake(dt);
    if (flags & (kFadingIn | kFadingOut)) UpdateFade(dt);
    if (flags & (kGrowing | kShrinking)) UpdateScale(dt);
    if (flags & kFlashing) UpdateFlash(dt);
}

void ScreenSprite::ProjectWorldPoint() {
    // Cleared before the work because x, y and z hold screen units afterwards; with the flag left
    // on, the next update would project those as a world point. An owner that follows a moving
    // point has to call SetWorldPosition each time.
    flags &= ~kWorldPoint;
    const RenCamera* camera = RenCamera::Current();
    const Matrix44 viewProjection =
        camera ? camera->GetView() * camera->GetProjection() : MatrixIdentity();
    const Vec4 clip = Vec3Transform(Vec3{x, y, z}, viewProjection);
    // A point behind the camera projects all the same; one that gives no finite place (w of 0,
    // or a matrix of no numbers) leaves the sprite where it was.
    if (clip.w == 0.0f) return;
    const float nx = clip.x / clip.w, ny = clip.y / clip.w, nz = clip.z / clip.w;
    if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nz)) return;
    // The scene's view covers the whole display, of which the interface's box is a part.
    float left = 0.0f, top = 0.0f, screenWidth = VirtualScreenWidth, screenHeight = VirtualScreenHeight;
    DisplayInInterface(left, top, screenWidth, screenHeight);
    // Projected -1..1 becomes left to left plus width, so 0 lands on 512 whatever the display's
    // shape. y is turned over because projected y points up.
    x = left + (1.0f + nx) * screenWidth * 0.5f;
    y = top + (1.0f - ny) * screenHeight * 0.5f;
    z = nz;
}

void ScreenSprite::UpdateShake(float dt) {
    shake.countdown -= dt;
    if (shake.countdown <= 0.0f) {
        shake.countdown = shake.interval;
        // The end is tested only when the countdown runs out, and needs both amplitudes below
        // zero. An axis given 0 gets there through decay; with a decay of 0 the shake runs until
        // it is stopped.
        if (shake.amplitudeX < 0.0f && shake.amplitudeY < 0.0f) {
            shake.offsetX = shake.offsetY = 0.0f;
            flags &= ~kShaking;
            return;
        }
        // An axis that has run out keeps its last offset until the other one ends too, and then
        // both return to 0.
        if (shake.amplitudeX > 0.0f) {
            const float u = static_cast<float>(RandomR250()) * kTwoToMinus32;
            // Spreads the draw evenly over -amplitude to +amplitude: amplitude 8 and u 0.75 give
            // an offset of 4.
            shake.offsetX = shake.amplitudeX * 2.0f * u - shake.amplitudeX;
        }
        if (shake.amplitudeY > 0.0f) {
            const float u = static_cast<float>(RandomR250()) * kTwoToMinus32;
            shake.offsetY = shake.amplitudeY * 2.0f * u - shake.amplitudeY;
        }
    }
    // The amplitudes shrink on every update, not just when an offset is picked. Decay is therefore
    // in units per second, whatever the interval.
    shake.amplitudeX -= dt * shake.decay;
    shake.amplitudeY -= dt * shake.decay;
}

void ScreenSprite::UpdateFade(float dt) {
    const float step = dt * fade.rate;
    if (flags & kFadingIn) {
        fade.current += step;
        // Reaching high exactly does not end the fade; passing it does. With rate 2, dt 0.25 and a
        // range of 0 to 1, alpha goes 0.5, 1.0, and the third update clamps 1.5 to 1 and clears
        // the flag.
        if (fade.current > fade.high) {
            fade.current = fade.high;
            flags &= ~kFadingIn;
        }
    } else {
        fade.current -= step;
        if (fade.current < fade.low) {
            fade.current = fade.low;
            flags &= ~kFadingOut;
            // A fade down to nothing also disables the sprite, so it is neither updated nor drawn
            // until something enables it again. One that ends above 0 stays on the screen.
            if (fade.low <= 0.0f) flags &= ~(kEnabled | kVisiblePhase);
        }
    }
    alpha = fade.current;
}

void ScreenSprite::UpdateScale(float dt) {
    const float step = dt * scale.rate;
    if (flags & kGrowing) {
        scale.current += step;
        if (scale.current > scale.high) {
            scale.current = scale.high;
            flags &= ~kGrowing;
        }
    } else {
        scale.current -= step;
        if (scale.current < scale.low) {
            scale.current = scale.low;
            flags &= ~kShrinking;
            // As with a fade: shrinking to nothing switches the sprite off, while a low above 0
            // leaves it shown at that size.
            if (scale.low <= 0.0f) flags &= ~(kEnabled | kVisiblePhase);
        }
    }
    scaleX = scaleY = scale.current;
}

void ScreenSprite::UpdateFlash(float dt) {
    flash.timeLeft -= dt;
    if (flash.timeLeft <= 0.0f) {
        // The blink may run out in its hidden half, so the visible bit is put back. A sprite that
        // a fade has disabled stays hidden all the same, as drawing needs both bits.
        flags = (flags & ~kFlashing) | kVisiblePhase;
        return;
    }
    flash.phaseTime += dt;
    if (flash.phaseTime > flash.halfPeriod) {
        flash.phaseVisible = !flash.phaseVisible;
        // The time past the half period is dropped, not carried over, so a phase lasts whole
        // updates and at least half a period.
        flash.phaseTime = 0.0f;
        flags = flash.phaseVisible ? flags | kVisiblePhase : flags & ~kVisiblePhase;
    }
}

// ---- ScreenSprite: drawing ------------------------------------------------------------------

int ScreenSprite::Draw(ScreenVertex* vertices, uint16_t firstVertex) const {
    if (!IsDrawn() || !vertices) return 0;
    if (currentFrame < 0 || static_cast<size_t>(currentFrame) >= frames.size()) return 0;
    const uint32_t tw = TextureWidth(), th = TextureHeight();
    if (tw == 0 || th == 0) return 0;

    const float hx = scaleX * width * 0.5f;
    const float hy = scaleY * height * 0.5f;
    // An anchor moves the centre by half the scaled size, so the unrotated edge stays on x while
    // the sprite grows: x 10, width 100 and scale 2 give a centre of 110 and a left edge of 10. An
    // anchored axis takes no shake offset, and left wins over right if both are set.
    const float offsetX = (flags & kAnchorLeft) ? hx : (flags & kAnchorRight) ? -hx : shake.offsetX;
    const float offsetY = (flags & kAnchorTop) ? hy : (flags & kAnchorBottom) ? -hy : shake.offsetY;
    const float cx = x + offsetX, cy = y + offsetY;
    const float c = std::cos(angle), s = std::sin(angle);
    const uint32_t colour = PackColourTruncated(red, green, blue, alpha);
    const FloatRect& frame = frames[static_cast<size_t>(currentFrame)];
    // Half a texel, added alike to every corner: the frame keeps its size but moves towards texel
    // centres. For a texture 256 wide du is 1/512.
    const float du = 0.5f / static_cast<float>(tw), dv = 0.5f / static_cast<float>(th);

    struct Corner {
        float lx, ly, u, v, u1, v1;
    };
    const Corner corners[4] = {{-hx, -hy, frame.left, frame.top, 0.0f, 0.0f},
                               {hx, -hy, frame.right, frame.top, 0.5f, 0.0f},
                               {hx, hy, frame.right, frame.bottom, 0.5f, 1.0f},
                               {-hx, hy, frame.left, frame.bottom, 0.0f, 1.0f}};
    ScreenVertex* out = vertices + firstVertex;
    for (const Corner& k : corners) {
        ScreenVertex& v = *out++;
        // Turns the corner about the sprite's centre, angle in radians. As y points down, a
        // positive angle turns counter-clockwise on the screen: at a quarter turn the middle of
        // the right edge moves to the top.
        v.x = cx + k.lx * c + k.ly * s;
        v.y = cy - k.lx * s + k.ly * c;
        v.z = z;
        v.colour0 = v.colour1 = colour;
        v.u0 = k.u + du;
        v.v0 = k.v + dv;
        v.u1 = k.u1;
        v.v1 = k.v1;
    }
    return 2;
}

// ---- ScreenQuadBatch -------------------------------------------------------------------------

ScreenQuadBatch::ScreenQuadBatch(uint32_t capacity) : m_Capacity(capacity) { CreateBuffers(); }

ScreenQuadBatch::~ScreenQuadBatch() { Release(); }

void ScreenQuadBatch::CreateBuffers() {
    // Does nothing while buffers exist, so it can be called again after Release to rebuild them.
    if (IsRefused() || m_VertexBuffer) return;
    // Capacity counts triangles, with room for three vertices each. A quad uses four for two
    // triangles, so the quads of one draw always fit.
    m_VertexBuffer = new RenVertexBuffer(sizeof(ScreenVertex), 3 * m_Capacity, gfx::kUsageDynamic | gfx::kUsageWriteOnly,
                                         0, gfx::kPoolDefault);
    m_IndexBuffer = new RenIndexBuffer(6 * m_Capacity, gfx::kUsageWriteOnly, gfx::kPoolManaged);
    if (auto* indices = static_cast<uint16_t*>(m_IndexBuffer->Lock(0))) {
        for (uint32_t i = 0; i < m_Capacity; ++i) {
            // Two triangles share the diagonal from the first corner to the third; quad 1 reads 4,
            // 5, 6, 6, 7, 4. At the largest capacity, 16384, the last index is 65535, the highest
            // 16 bits can hold.
            const auto base = static_cast<uint16_t>(4 * i);
            uint16_t* quad = indices + 6 * i;
            quad[0] = base;
            quad[1] = static_cast<uint16_t>(base + 1);
            quad[2] = static_cast<uint16_t>(base + 2);
            quad[3] = static_cast<uint16_t>(base + 2);
            quad[4] = static_cast<uint16_t>(base + 3);
            quad[5] = base;
        }
        m_IndexBuffer->Unlock();
    }
}

void ScreenQuadBatch::Release() {
    // The vertex buffer is in the default pool, which has to be released before a device reset.
    // Nulling the pointers lets CreateBuffers run again and makes a second Release do nothing.
    delete m_IndexBuffer;
    m_IndexBuffer = nullptr;
    delete m_VertexBuffer;
    m_VertexBuffer = nullptr;
}

void ScreenQuadBatch::Begin() {
    Set2DTransforms();
    ReleaseRenderGlobals();
    gfx::Device* device = ScreenSpriteDevice();
    if (device) {
        // Null shaders select the fixed-function pipeline, which reads the transforms set above.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
    SpriteStateBlock().Apply();
    ScreenVertexDecl().Set();
    if (m_VertexBuffer) m_VertexBuffer->Set(0);
    if (m_IndexBuffer) m_IndexBuffer->Set();
}

void ScreenQuadBatch::End() {
    ReleaseRenderGlobals();
    if (gfx::Device* device = ScreenSpriteDevice()) {
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
}

void ScreenQuadBatch::UpdateSprites(const std::list<ScreenSprite*>& sprites, float dt) {
    for (ScreenSprite* sprite : sprites)
        if (sprite) sprite->Update(dt);
}

void ScreenQuadBatch::DrawSprites(const std::list<ScreenSprite*>& sprites) {
    if (sprites.empty()) return;
    Begin();
    gfx::Device* device = ScreenSpriteDevice();
    // If the lock fails nothing is drawn, but End below still runs to match Begin.
    auto* vertices = m_VertexBuffer && device ? static_cast<ScreenVertex*>(m_VertexBuffer->Lock(gfx::kLockDiscard))
                                              : nullptr;
    if (vertices) {
        const auto textureOf = [](const ScreenSprite* sprite) -> gfx::BaseTexture* {
            return sprite && sprite->GetTexture() ? sprite->GetTexture()->GetDeviceTexture() : nullptr;
        };
        gfx::BaseTexture* current = textureOf(sprites.front());
        device->SetTexture(0, current);
        uint32_t triangles = 0, vertexCount = 0;
        // The buffer must be unlocked before it is drawn from. Locking again with discard hands
        // back fresh memory, so the quads just submitted are not overwritten, and the counts
        // restart at 0 with it.
        const auto flush = [&] {
            m_VertexBuffer->Unlock();
            device->DrawIndexedPrimitive(gfx::kPtTriangleList, 0, 0, vertexCount, 0, triangles);
            vertices = static_cast<ScreenVertex*>(m_VertexBuffer->Lock(gfx::kLockDiscard));
            triangles = vertexCount = 0;
        };
        for (const ScreenSprite* sprite : sprites) {
            if (!sprite) continue;
            gfx::BaseTexture* texture = textureOf(sprite);
            if (texture != current) {
                // Waiting quads belong to the old texture, so they are drawn before the switch. A
                // hidden sprite with another texture also breaks a run, as its texture is compared
                // before Draw rejects it.
                if (triangles > 0) flush();
                current = texture;
                device->SetTexture(0, current);
            }
            // Draws just before the count would reach capacity: at 8 triangles a run holds at most
            // 3 quads. At capacity 2 the test for waiting triangles lets one quad through, so each
            // goes out alone.
            if (triangles > 0 && triangles + 2 >= m_Capacity) flush();
            // A lock that fails again mid-list ends the list's drawing.
            if (!vertices) break;
            if (sprite->Draw(vertices, static_cast<uint16_t>(vertexCount)) > 0) {
                triangles += 2;
                vertexCount += 4;
            }
        }
        // After a failed lock in flush there is nothing to unlock and no quad waiting.
        if (vertices) {
            m_VertexBuffer->Unlock();
            if (triangles > 0)
                device->DrawIndexedPrimitive(gfx::kPtTriangleList, 0, 0, vertexCount, 0, triangles);
        }
    }
    End();
}
