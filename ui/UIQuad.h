// UIQuad: one textured rectangle of the menus, in the 1024 x 768 interface space, with a colour
// and a texture coordinate per corner (0 top left, 1 top right, 2 bottom right, 3 bottom left).
// Widgets and screens own their quads and queue them on the manager's list for one frame
// (UIManager::QueueQuad); the manager draws each queued quad with a draw call of its own.
//
// Positions are stored half a unit up and to the left of the given ones, so that the texels of
// a picture land on the pixels of a 1024 x 768 display.
#pragma once

#include <cstdint>
#include <string>

#include "render/screen/ScreenSprite.h"

class TextureHandle;

// The 24-byte vertex the menus draw with: position, colour (A8R8G8B8), one coordinate pair.
struct UIVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(UIVertex) == 24);

class UIQuad {
public:
    // Position, diffuse colour, one texture coordinate set.
    static constexpr uint32_t kVertexFormat = 322;
    static constexpr const char* kMissingTextureName = "missing_texture.dds";

    // No texture; every corner at (-0.5, -0.5, 0), transparent black, coordinates 0.
    UIQuad();
    // The same, then SetTextureByName.
    explicit UIQuad(const std::string& textureName);
    ~UIQuad();
    UIQuad(const UIQuad&) = delete;
    UIQuad& operator=(const UIQuad&) = delete;

    void SetRect(float x0, float y0, float x1, float y1, float z);
    void SetCornerPosition(int corner, float x, float y, float z);
    // Left and top from corner 0, right and bottom from corner 2, as stored.
    void GetBounds(FloatRect& bounds) const;
    void SetColour(float r, float g, float b, float a);
    void SetCornerColour(int corner, float r, float g, float b, float a);
    void SetTexCoords(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3);
    void SetCornerTexCoord(int corner, float u, float v);
    // Texel rectangles of the bound texture; without a texture of a size they change nothing.
    void SetTexCoordsFromPixels(int32_t x, int32_t y, int32_t w, int32_t h);
    // The interface atlas, with the texture coordinates of its texel rectangle.
    void SetAtlasRect(const int32_t (&rect)[4]);
    void SetCornerTexCoordFromPixels(int corner, int32_t px, int32_t py);

    // A handle for the name, as given.
    void SetTexture(const std::string& name);
    // The same, but a name that is no file becomes the interface folder's missing picture.
    void SetTextureByName(const std::string& name);
    void ReleaseTexture();
    TextureHandle* GetTexture() const { return texture; }
    // The bound texture's picture size (0 without one).
    uint32_t TextureWidth() const;
    uint32_t TextureHeight() const;

    // The four vertices, corners 0 to 3; each channel is kept within 0 to 1 before packing.
    void WriteVertices(UIVertex* vertices) const;

    struct Corner {
        float x, y, z;
    };
    Corner corners[4];
    float red[4] = {};
    float green[4] = {};
    float blue[4] = {};
    float alpha[4] = {};
    float u[4] = {};
    float v[4] = {};

private:
    TextureHandle* texture = nullptr;  // owned
};

// The interface atlas: "ui01.tga" of the user-interface folder.
std::string GetUIAtlasPath();
