// PostProcessEffect: one full-screen effect. Its one working operation draws into the current
// render target (the back buffer, made current by the post-process manager) while it reads the
// source target the manager passes: a copy of the back buffer taken just before (for an effect
// that reads no source, the source target as it was). Effects that own
// device objects are render resources too: their buffers, programs and targets are made when the
// device is (and after every reset) and given back before every reset.
//
// What the effects share lives here: the 56-byte pre-transformed vertex they draw with, and the
// few device steps every effect repeats.
#pragma once

#include <cstdint>
#include <list>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/GfxTypes.h"

class RenIndexBuffer;
class RenTargetHandle;
class RenVertexBuffer;

class PostProcessEffect {
public:
    virtual ~PostProcessEffect() = default;
    // Draws into the current render target, reading the source (null when the manager has no
    // source target: an effect that needs one then draws nothing).
    virtual void Apply(RenTargetHandle* source) = 0;
    // Whether Apply reads the source it is handed. The manager copies the back buffer only for
    // an effect that does: the copy is a whole-screen pass that nothing else reads.
    virtual bool ReadsSource() const { return true; }
};

using PostProcessEffectList = std::list<PostProcessEffect*>;

// The vertex of the full-screen passes (PostProcessVertexDecl): a position in pixels with z and
// rhw, two colours, four coordinate sets.
struct PostProcessVertex {
    float x, y, z, rhw;
    uint32_t colour0, colour1;
    float uv[4][2];
};
static_assert(sizeof(PostProcessVertex) == 56);

// The vertex of the screen-space quads (ScreenVertexDecl): a position from -1 to 1, two colours,
// four coordinate sets.
struct PostProcessScreenVertex {
    float x, y, z;
    uint32_t colour0, colour1;
    float uv[4][2];
};
static_assert(sizeof(PostProcessScreenVertex) == 52);

namespace post {

// The render device's device, or null.
gfx::Device* Device();
// The current display mode's width and height (1 x 1 without a device, so that no size divides
// by zero).
void ScreenSize(float& width, float& height);
void SetState(uint32_t state, uint32_t value);
void SetStageState(uint32_t stage, uint32_t state, uint32_t value);
void SetSampler(uint32_t sampler, uint32_t state, uint32_t value);
void SetPixelConstant(uint32_t reg, float x, float y, float z, float w);
void SetVertexConstant(uint32_t reg, float x, float y, float z, float w);
void Unbind(uint32_t firstStage, uint32_t lastStage);
// Binds the source to the stages (nothing for a null source).
void BindSource(RenTargetHandle* source, uint32_t firstStage, uint32_t lastStage);
// The 3-vertex triangle of the buffer from the base vertex, as a one-primitive strip over the
// 3-index buffer, in PostProcessVertexDecl.
void DrawTriangle(RenVertexBuffer* vertices, RenIndexBuffer* indices, uint32_t baseVertex = 0);
// A triangle's three vertices: positions (x0, y0), (x1, y0), (x0, y1); colours white; the
// coordinates of every set (u0, v0), (u0 + du, v0), (u0, v0 + dv), each set moved by its tap.
void FillTriangle(PostProcessVertex* out, float x0, float y0, float x1, float y1, float u0, float v0, float du,
                  float dv, const float taps[4][2] = nullptr);
// The quad over a rectangle of the screen in pixels (right and bottom exclusive) that reads each
// pixel's own texel, as the full-screen triangles do, with coordinate set 1 moved up and left by
// `shift1`: written into the 4-vertex buffer and drawn as a strip in PostProcessVertexDecl.
void DrawPixelRect(RenVertexBuffer* quad, const gfx::Rect& rect, float shift1);
// Writes the vertices into the buffer; false when it does not lock.
bool Upload(RenVertexBuffer* buffer, const void* vertices, uint32_t bytes);
// A 3-index buffer holding 0, 1, 2.
RenIndexBuffer* MakeTriangleIndices();

}  // namespace post
