/*
 * Holds a menu rectangle as per-corner positions, colours and texture coordinates, and turns them
 * into four vertices when WriteVertices is called. Positions are shifted by half a unit as they
 * come in; colours and coordinates are stored as given, and colours are clamped only while being
 * packed. Most setters can be called in any order, but those that take pixels divide by the size
 * of the texture bound at that moment, so the texture has to be set first. The quad owns its
 * texture handle and replaces it through ReleaseTexture.
 */
#include "ui/UIQuad.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

#include "packages/FileSystem.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureHandle.h"

namespace {
constexpr float kHalfTexel = 0.5f;
}  // namespace

std::string GetUIAtlasPath() {
    return UserInterfaceFolderPath() + "ui01.tga";
}

// Stores what SetCornerPosition would store for (0, 0, 0), so a quad that was never placed has no
// area.
UIQuad::UIQuad() {
    for (Corner& corner : corners) corner = {-kHalfTexel, -kHalfTexel, 0.0f};
}

UIQuad::UIQuad(const std::string& textureName) : UIQuad() {
    SetTextureByName(textureName);
}

UIQuad::~UIQuad() {
    ReleaseTexture();
}

// SetRect(0, 0, 1024, 768, 0) stores corner 0 as (-0.5, -0.5) and corner 2 as (1023.5, 767.5).
void UIQuad::SetRect(float x0, float y0, float x1, float y1, float z) {
    SetCornerPosition(0, x0, y0, z);
    SetCornerPosition(1, x1, y0, z);
    SetCornerPosition(2, x1, y1, z);
    SetCornerPosition(3, x0, y1, z);
}

void UIQuad::SetCornerPosition(int corner, float x, float y, float z) {
    if (corner < 0 || corner > 3) return;
    corners[corner] = {x - kHalfTexel, y - kHalfTexel, z};
}

// Corners 1 and 3 are not looked at, so the answer describes the quad only while it is an upright
// rectangle. The values still carry the half-unit shift: handing them back to SetRect would move
// the quad by another half unit.
void UIQuad::GetBounds(FloatRect& bounds) const {
    bounds.left = corners[0].x;
    bounds.top = corners[0].y;
    bounds.right = corners[2].x;
    bounds.bottom = corners[2].y;
}

void UIQuad::SetColour(float r, float g, float b, float a) {
    for (int corner = 0; corner < 4; ++corner) SetCornerColour(corner, r, g, b, a);
}

void UIQuad::SetCornerColour(int corner, float r, float g, float b, float a) {
    if (corner < 0 || corner > 3) return;
    red[corner] = r;
    green[corner] = g;
    blue[corner] = b;
    alpha[corner] = a;
}

void UIQuad::SetTexCoords(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) {
    SetCornerTexCoord(0, u0, v0);
    SetCornerTexCoord(1, u1, v1);
    SetCornerTexCoord(2, u2, v2);
    SetCornerTexCoord(3, u3, v3);
}

void UIQuad::SetCornerTexCoord(int corner, float cu, float cv) {
    if (corner < 0 || corner > 3) return;
    u[corner] = cu;
    v[corner] = cv;
}

uint32_t UIQuad::TextureWidth() const {
    // Both the handle and its resource may be null; either case counts as size 0, which the pixel
    // setters test for.
    const RenTextureResource* resource = texture ? texture->GetTexture() : nullptr;
    return resource ? resource->GetImageInfo().width : 0;
}

uint32_t UIQuad::TextureHeight() const {
    const RenTextureResource* resource = texture ? texture->GetTexture() : nullptr;
    return resource ? resource->GetImageInfo().height : 0;
}

void UIQuad::SetTexCoordsFromPixels(int32_t x, int32_t y, int32_t w, int32_t h) {
    const float tw = static_cast<float>(TextureWidth()), th = static_cast<float>(TextureHeight());
    // Dividing by a size of 0 would leave infinities in the vertices.
    if (tw <= 0.0f || th <= 0.0f) return;
    // On a 1024 x 512 texture, (256, 128, 512, 64) gives left 0.25, right 768 / 1024 = 0.75, top
    // 0.25 and bottom 192 / 512 = 0.375.
    const float left = static_cast<float>(x) / tw, right = static_cast<float>(x + w) / tw;
    const float top = static_cast<float>(y) / th, bottom = static_cast<float>(y + h) / th;
    SetTexCoords(left, top, right, top, right, bottom, left, bottom);
}

void UIQuad::SetAtlasRect(const int32_t (&rect)[4]) {
    // Has to come before the coordinates, which are divided by the size of the atlas and not of
    // the texture bound before.
    SetTextureByName(GetUIAtlasPath());
    SetTexCoordsFromPixels(rect[0], rect[1], rect[2], rect[3]);
}

void UIQuad::SetCornerTexCoordFromPixels(int corner, int32_t px, int32_t py) {
    const float tw = static_cast<float>(TextureWidth()), th = static_cast<float>(TextureHeight());
    if (tw <= 0.0f || th <= 0.0f) return;
    SetCornerTexCoord(corner, static_cast<float>(px) / tw, static_cast<float>(py) / th);
}

void UIQuad::SetTexture(const std::string& name) {
    // Leaves the pointer null, so the old handle is not deleted a second time if making the new
    // one throws.
    ReleaseTexture();
    texture = new TextureHandle(name, TextureHandle::kFullSize);
}

void UIQuad::SetTextureByName(const std::string& name) {
    SetTexture(FileSystem::HasFile(name) ? name : UserInterfaceFolderPath() + kMissingTextureName);
}

void UIQuad::ReleaseTexture() {
    delete texture;
    texture = nullptr;
}

namespace {

// The four corners' colours, packed as PackColourTruncated packs one: each channel times 255,
// truncated, kept within its byte (an overshoot above 1 would otherwise carry into the next
// channel's byte; below 0 or not a number is 0). The channels are stored corner by corner, so
// the four corners of a channel are packed at once: the menus pack every quad every frame.
void PackCorners(const float* red, const float* green, const float* blue, const float* alpha, uint32_t* packed) {
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(255.0f);
    const auto channel = [&scale](const float* values) {
        // Unaligned load: the quad's float arrays are not guaranteed to start on a 16-byte
        // boundary.
        const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(values), scale);
        // The maximum gives its second operand when either is not a number: such a channel is 0.
        return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), scale));
    };
    // Each channel is already 0 to 255, so the shifted values never overlap and OR joins them. Red
    // 1, green 0.5, blue 0, alpha 1 becomes 0xFFFF7F00: 0.5 * 255 = 127.5 is cut to 127, or 0x7F.
    const __m128i high = _mm_or_si128(_mm_slli_epi32(channel(alpha), 24), _mm_slli_epi32(channel(red), 16));
    const __m128i low = _mm_or_si128(_mm_slli_epi32(channel(green), 8), channel(blue));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(packed), _mm_or_si128(high, low));
#else
    for (int corner = 0; corner < 4; ++corner)
        packed[corner] = PackColourTruncated(red[corner], green[corner], blue[corner], alpha[corner]);
#endif
}

}  // namespace

// The caller provides room for four vertices; every field of each is overwritten.
void UIQuad::WriteVertices(UIVertex* vertices) const {
    uint32_t colours[4];
    PackCorners(red, green, blue, alpha, colours);
    for (int corner = 0; corner < 4; ++corner) {
        UIVertex& vertex = vertices[corner];
        vertex.x = corners[corner].x;
        vertex.y = corners[corner].y;
        vertex.z = corners[corner].z;
        vertex.colour = colours[corner];
        vertex.u = u[corner];
        vertex.v = v[corner];
    }
}
