#include "ui/UIQuad.h"

#include "packages/FileSystem.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureHandle.h"

namespace {
constexpr float kHalfTexel = 0.5f;
}  // namespace

std::string GetUIAtlasPath() {
    return UserInterfaceFolderPath() + "ui01.tga";
}

UIQuad::UIQuad() {
    for (Corner& corner : corners) corner = {-kHalfTexel, -kHalfTexel, 0.0f};
}

UIQuad::UIQuad(const std::string& textureName) : UIQuad() {
    SetTextureByName(textureName);
}

UIQuad::~UIQuad() {
    ReleaseTexture();
}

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
    const float left = static_cast<float>(x) / tw, right = static_cast<float>(x + w) / tw;
    const float top = static_cast<float>(y) / th, bottom = static_cast<float>(y + h) / th;
    SetTexCoords(left, top, right, top, right, bottom, left, bottom);
}

void UIQuad::SetAtlasRect(const int32_t (&rect)[4]) {
    SetTextureByName(GetUIAtlasPath());
    SetTexCoordsFromPixels(rect[0], rect[1], rect[2], rect[3]);
}

void UIQuad::SetCornerTexCoordFromPixels(int corner, int32_t px, int32_t py) {
    const float tw = static_cast<float>(TextureWidth()), th = static_cast<float>(TextureHeight());
    if (tw <= 0.0f || th <= 0.0f) return;
    SetCornerTexCoord(corner, static_cast<float>(px) / tw, static_cast<float>(py) / th);
}

void UIQuad::SetTexture(const std::string& name) {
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

void UIQuad::WriteVertices(UIVertex* vertices) const {
    for (int corner = 0; corner < 4; ++corner) {
        UIVertex& vertex = vertices[corner];
        vertex.x = corners[corner].x;
        vertex.y = corners[corner].y;
        vertex.z = corners[corner].z;
        // An overshoot above 1 would otherwise carry into the next channel's byte.
        vertex.colour = PackColourTruncated(red[corner], green[corner], blue[corner], alpha[corner]);
        vertex.u = u[corner];
        vertex.v = v[corner];
    }
}
