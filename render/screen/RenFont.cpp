/*
 * Measures strings and writes them as textured quads into a dynamic vertex buffer, from a glyph
 * table built out of a picture's size and a file of widths. A draw joins the open batch or opens
 * one of its own, and the glyphs reach the device when the batch ends. Alignment is settled before
 * the first glyph by measuring the whole string. The device objects can be dropped and made again
 * around a reset, while the glyph table stays in memory. A null write cursor marks a batch without
 * a buffer, and draws then return 0.
 */
#include "render/screen/RenFont.h"

#include <cmath>
#include <cstdio>

#include "packages/File.h"
#include "platform/os/Os.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderGlobals.h"
#include "render/device/ShaderPrograms.h"
#include "render/screen/TextElement.h"
#include "render/states/FixedRenderObjects.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureHandle.h"

namespace {

gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

constexpr wchar_t kLineFeed = 10;
constexpr size_t kGlyphCount = 256;  // one width byte per character code
constexpr float kSpaceShare = 0.33f;

}  // namespace

void Set2DRenderState() {
    Set2DTransforms();
    ReleaseRenderGlobals();
    if (gfx::Device* device = Device()) {
        // Null programs select the fixed-function pipeline, which reads the vertices by the format
        // that EndBatch sets.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
    TextStateBlock().Apply();
}

void Reset2DRenderState() {}

// ---- Life and device objects -----------------------------------------------------------------

RenFont::RenFont(const std::string& textureName, const std::string& widthsName) : RenResource(0) {
    // Both paths have to be set before RestoreDeviceObjects, which names the texture, and the
    // texture has to exist before LoadGlyphMetrics, which takes the picture size from it.
    const std::string folder = UserInterfaceFolderPath();
    m_TexturePath = folder + textureName;
    m_WidthsPath = folder + widthsName;
    RestoreDeviceObjects();
    LoadGlyphMetrics();
}

RenFont::~RenFont() { InvalidateDeviceObjects(); }

void RenFont::RestoreDeviceObjects() {
    // Each object is made only while it is absent, so a repeated call neither leaks nor replaces
    // one. The buffer lies in the default pool, which Direct3D 9 requires to be released before a
    // device reset; InvalidateDeviceObjects does that.
    if (!m_VertexBuffer)
        m_VertexBuffer = new RenVertexBuffer(sizeof(TextVertex), kMaxVertices, gfx::kUsageDynamic | gfx::kUsageWriteOnly,
                                             0, gfx::kPoolDefault);
    if (!m_Texture) {
        m_Texture = new TextureHandle(TextureHandle::kFullSize);
        m_Texture->SetName(m_TexturePath);
    }
    TextStateBlock().CreateDeviceBlock();
}

void RenFont::InvalidateDeviceObjects() {
    // EndBatch is not used here because it would draw. Once the buffer is gone, BeginBatch leaves
    // the cursor null and draws return 0 until RestoreDeviceObjects has run.
    if (m_InBatch) {
        // Nothing pending is drawn on a device about to be reset: the batch just closes.
        if (m_VertexBuffer && m_Cursor) m_VertexBuffer->Unlock();
        m_InBatch = false;
        m_GlyphCount = 0;
        m_Cursor = nullptr;
    }
    delete m_Texture;
    m_Texture = nullptr;
    delete m_VertexBuffer;
    m_VertexBuffer = nullptr;
    // The text block's device block is shared by every font and released by the block itself
    // before a reset; one font leaving must not take it from the others.
}

// ---- Metrics ---------------------------------------------------------------------------------

void RenFont::LoadGlyphMetrics() {
    const RenTextureResource* resource = m_Texture ? m_Texture->GetTexture() : nullptr;
    const uint32_t width = resource ? resource->GetImageInfo().width : 0;
    const uint32_t height = resource ? resource->GetImageInfo().height : 0;
    FileDataRef file;
    file.Open(m_WidthsPath);
    const bool readable = file && !file->LoadFailed() && file->GetData();
    const size_t size = readable ? file->GetSize() : 0;
    // The picture's own trouble is said by its texture; the widths are the font's.
    if (!readable)
        std::fprintf(stderr, "Font: %s %s; its letters are not drawn\n", plat::ResolvePath(m_WidthsPath).c_str(),
                     file ? "could not be read" : "is missing");
    else if (size < kGlyphCount)
        std::fprintf(stderr, "Font: %s holds %zu of its %zu widths; its letters are not drawn\n",
                     plat::ResolvePath(m_WidthsPath).c_str(), size, kGlyphCount);
    // Called even when the file failed: the null pointer or short size makes the loader clear the
    // old table, while the cell size still follows the picture.
    LoadGlyphMetrics(width, height, readable ? file->GetData() : nullptr, size);
}

void RenFont::LoadGlyphMetrics(uint32_t width, uint32_t height, const uint8_t* widths, size_t widthsSize) {
    // Cleared before any early return, so a failed load cannot leave advances or rectangles of an
    // earlier table behind.
    m_Advance.fill(0.0f);
    m_GlyphRect.fill(FloatRect{});
    m_TableFilled = false;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // One sixteenth of the picture, for the 16 x 16 grid: 256 texels give cells of 16.
    m_CellWidth = w * 0.0625f;
    m_CellHeight = h * 0.0625f;
    // A picture of no size has no cells: no half texel to add and nothing to divide by.
    if (width == 0 || height == 0) {
        m_HalfTexelU = m_HalfTexelV = 0.0f;
        return;
    }
    m_HalfTexelU = 0.5f / w;
    m_HalfTexelV = 0.5f / h;
    if (!widths || widthsSize < 256) return;
    // Cell origins step by whole texels even when the cell size has a fraction: a picture 250 wide
    // has cells of 15.625, but column 2 starts at 30.
    const float cellX = std::trunc(m_CellWidth);
    const float cellY = std::trunc(m_CellHeight);
    for (uint32_t c = 0; c < 256; ++c) {
        // In a 16-texel cell a width byte of 9 gives an advance of 10, and the space gets 5.28
        // whatever its byte says.
        m_Advance[c] = c == 32 ? m_CellWidth * kSpaceShare : static_cast<float>(widths[c]) + 1.0f;
        const float x0 = static_cast<float>(c % 16) * cellX;
        const float y0 = static_cast<float>(c / 16) * cellY;
        // The glyph is taken as centred in its cell, so half of the unused width is cut from each
        // side. An advance wider than the cell makes the margin negative and the rectangle reaches
        // into the neighbouring cells.
        const float margin = (m_CellWidth - m_Advance[c]) * 0.5f;
        // FloatRect is filled in the order left, top, bottom, right. In a 256 x 256 picture, code
        // 65 lies in column 1, row 4; with an advance of 10 the margin is 3, so u runs from
        // 19.5/256 to 29.5/256 and v from 64.5/256 to 80.5/256.
        m_GlyphRect[c] = {(x0 + margin) / w + m_HalfTexelU, y0 / h + m_HalfTexelV,
                          (y0 + m_CellHeight) / h + m_HalfTexelV, (x0 + m_CellWidth - margin) / w + m_HalfTexelU};
    }
    m_TableFilled = true;
}

// ---- Batches ---------------------------------------------------------------------------------

int RenFont::BeginBatch() {
    m_GlyphCount = 0;
    m_InBatch = true;
    // The discard lock hands out fresh memory, so the GPU may still be reading the previous batch.
    // A failed lock shows only as a null cursor; the return value is 1 either way.
    m_Cursor = m_VertexBuffer ? static_cast<TextVertex*>(m_VertexBuffer->Lock(gfx::kLockDiscard)) : nullptr;
    return 1;
}

int RenFont::EndBatch() {
    const bool locked = m_Cursor != nullptr;
    m_InBatch = false;
    m_Cursor = nullptr;
    // The buffer has to be unlocked before it is drawn from, and also when the batch turned out
    // empty. m_GlyphCount keeps its value until the next BeginBatch.
    if (m_VertexBuffer && locked) m_VertexBuffer->Unlock();
    if (m_GlyphCount <= 0 || !locked) return 1;
    gfx::Device* device = Device();
    if (!device) return 1;
    device->SetFVF(kTextFvf);
    m_VertexBuffer->Set(0);
    if (m_Texture && m_Texture->GetTexture()) device->SetTexture(0, m_Texture->GetDeviceTexture());
    // Two triangles per glyph: 10 glyphs are 20 triangles, read from 60 vertices.
    device->DrawPrimitive(gfx::kPtTriangleList, 0, static_cast<uint32_t>(2 * m_GlyphCount));
    return 1;
}

// ---- Measuring -------------------------------------------------------------------------------

namespace {

// Treats x, y as the anchor and shifts the box around it. A width of 100 at x 320 spans 270 to 370
// with kCentreX and 220 to 320 with kRight. When both flags of an axis are set, centring wins.
FloatRect Aligned(float x, float y, float width, float height, uint32_t flags) {
    FloatRect rect{x, y, y + height, x + width};
    float dx = 0.0f, dy = 0.0f;
    if (flags & RenFont::kCentreX)
        dx = width * 0.5f;
    else if (flags & RenFont::kRight)
        dx = width;
    if (flags & RenFont::kCentreY)
        dy = height * 0.5f;
    else if (flags & RenFont::kBottom)
        dy = height;
    rect.left -= dx;
    rect.right -= dx;
    rect.top -= dy;
    rect.bottom -= dy;
    return rect;
}

}  // namespace

FloatRect RenFont::MeasureString(const std::wstring& text, float x, float y, float size, uint32_t flags) const {
    float width = 0.0f;
    // Codes above 255 have no glyph and add no width, just as DrawString skips them. The unsigned
    // cast also sends negative wchar_t values there instead of to a negative index.
    for (wchar_t c : text)
        if (static_cast<uint32_t>(c) <= 255) width += size * m_Advance[static_cast<uint32_t>(c)];
    return Aligned(x, y, width, size * m_CellHeight, flags);
}

FloatRect RenFont::MeasureStringFixed(const std::wstring& text, float x, float y, float size, float advance,
                                      uint32_t flags) const {
    // The advance is given at scale 1: 5 characters at advance 12 and size 2 measure 120.
    const float width = size * static_cast<float>(text.size()) * advance;
    return Aligned(x, y, width, size * m_CellHeight, flags);
}

FloatRect RenFont::MeasureText(const TextElement& element) const {
    return MeasureString(ShownText(element), element.x, element.y, element.scale, element.flags);
}

const std::wstring& RenFont::ShownText(const TextElement& element) {
    if (!element.masked) return element.text;
    // The reference returned for a masked element is good only until the next masked one is shown,
    // by whichever font.
    FontScratchText.assign(element.text.size(), TextMaskCharacter);
    return FontScratchText;
}

// ---- Drawing ---------------------------------------------------------------------------------

namespace {

// Appends the two triangles of one glyph.
TextVertex* Glyph(TextVertex* out, float x, float y, float w, float h, uint32_t top, uint32_t bottom,
                  const FloatRect& r) {
    *out++ = {x, y + h, 0.0f, bottom, r.left, r.bottom};
    *out++ = {x, y, 0.0f, top, r.left, r.top};
    *out++ = {x + w, y, 0.0f, top, r.right, r.top};
    *out++ = {x + w, y, 0.0f, top, r.right, r.top};
    *out++ = {x + w, y + h, 0.0f, bottom, r.right, r.bottom};
    *out++ = {x, y + h, 0.0f, bottom, r.left, r.bottom};
    // Six vertices further on. The caller has to store this pointer, or the next glyph would
    // overwrite this one.
    return out;
}

}  // namespace

int RenFont::DrawString(const std::wstring& text, float x, float y, uint32_t topColour, uint32_t bottomColour,
                        float size, uint32_t flags) {
    const size_t n = text.size();
    // 512 characters fill the buffer exactly (3072 vertices); a longer string is refused whole,
    // not split.
    if (n == 0 || 6 * n > static_cast<size_t>(kMaxVertices)) return 0;
    // With 500 glyphs waiting, a string of 20 would need 520, so the waiting ones are drawn and a
    // new batch begins. m_InBatch is tested too because the count of a closed batch lingers.
    if (m_InBatch && m_GlyphCount > 0 && 6 * (n + static_cast<size_t>(m_GlyphCount)) > static_cast<size_t>(kMaxVertices)) {
        EndBatch();
        BeginBatch();
    }
    // After the flush above a batch is open again, so this is false and the caller's own EndBatch
    // still closes it.
    const bool ownBatch = !m_InBatch;
    if (ownBatch) BeginBatch();
    if (!m_Cursor) {
        // No buffer to write into (no device, or the lock failed): nothing is drawn.
        if (ownBatch) EndBatch();
        return 0;
    }
    const FloatRect box = MeasureString(text, x, y, size, flags);
    const float startX = x;
    x = box.left;
    y = box.top;
    const float h = size * m_CellHeight;
    for (wchar_t ch : text) {
        const auto c = static_cast<uint32_t>(ch);
        if (c > 255) continue;
        if (m_GlyphCount >= kMaxGlyphs) break;  // never past the buffer's end
        if (ch == kLineFeed) {
            y += h;
            x = startX;
        }
        // Without a glyph table every advance is 0, so the quads have no area and nothing shows,
        // although the call returns 1.
        const float w = size * m_Advance[c];
        m_Cursor = Glyph(m_Cursor, x, y, w, h, topColour, bottomColour, m_GlyphRect[c]);
        ++m_GlyphCount;
        x += w;
    }
    if (ownBatch) EndBatch();
    return 1;
}

int RenFont::DrawStringFixed(const std::wstring& text, float x, float y, uint32_t topColour, uint32_t bottomColour,
                             float size, float advance, uint32_t flags) {
    const size_t n = text.size();
    if (n == 0 || 6 * n > static_cast<size_t>(kMaxVertices)) return 0;
    if (m_InBatch && m_GlyphCount > 0 && 6 * (n + static_cast<size_t>(m_GlyphCount)) > static_cast<size_t>(kMaxVertices)) {
        EndBatch();
        BeginBatch();
    }
    const bool ownBatch = !m_InBatch;
    if (ownBatch) BeginBatch();
    if (!m_Cursor) {
        if (ownBatch) EndBatch();
        return 0;
    }
    const FloatRect box = MeasureStringFixed(text, x, y, size, advance, flags);
    x = box.left;
    y = box.top;
    const float h = size * m_CellHeight;
    // Each glyph keeps its own width, but the pen moves by this step, so a narrow and a wide
    // character take the same room and columns line up.
    const float step = size * advance;
    for (wchar_t ch : text) {
        const auto c = static_cast<uint32_t>(ch);
        if (c > 255) continue;
        if (m_GlyphCount >= kMaxGlyphs) break;
        m_Cursor = Glyph(m_Cursor, x, y, size * m_Advance[c], h, topColour, bottomColour, m_GlyphRect[c]);
        ++m_GlyphCount;
        x += step;
    }
    if (ownBatch) EndBatch();
    return 1;
}

int RenFont::DrawStringRGBA(const std::wstring& text, float x, float y, float r, float g, float b, float a, float r2,
                            float g2, float b2, float a2, float size, uint32_t flags) {
    // The first four components colour the top edge of each glyph and the second four the bottom,
    // which gives a vertical gradient.
    return DrawString(text, x, y, PackColourTruncated(r, g, b, a), PackColourTruncated(r2, g2, b2, a2), size, flags);
}

int RenFont::DrawStringFixedRGBA(const std::wstring& text, float x, float y, float r, float g, float b, float a,
                                 float r2, float g2, float b2, float a2, float size, float advance, uint32_t flags) {
    return DrawStringFixed(text, x, y, PackColourTruncated(r, g, b, a), PackColourTruncated(r2, g2, b2, a2), size,
                           advance, flags);
}

int RenFont::DrawTextRecord(const TextElement& e) {
    // Copied: the shared mask buffer may be rewritten by a nested measure.
    const std::wstring text = ShownText(e);
    // The flag picks only the spacing; both paths get the same colour for top and bottom, so an
    // element has no gradient.
    const bool fixed = (e.flags & kFixedAdvance) != 0;
    const auto draw = [&](float x, float y, float r, float g, float b) {
        return fixed ? DrawStringFixedRGBA(text, x, y, r, g, b, e.alpha, r, g, b, e.alpha, e.scale, e.fixedAdvance,
                                           e.flags)
                     : DrawStringRGBA(text, x, y, r, g, b, e.alpha, r, g, b, e.alpha, e.scale, e.flags);
    };
    // The shadow is drawn first so that the text covers it: black, with the element's alpha, 2
    // units right and down at scale 1 and 4 at scale 2. It takes glyphs of its own, so 10 shadowed
    // characters use 20 of the batch. Only the text's result is returned.
    if (e.flags & kShadow) draw(e.x + 2.0f * e.scale, e.y + 2.0f * e.scale, 0.0f, 0.0f, 0.0f);
    return draw(e.x, e.y, e.red, e.green, e.blue);
}
