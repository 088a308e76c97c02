// Bitmap fonts of the virtual screen: a texture of 256 glyphs in a 16 x 16 grid of equal cells
// (code c in column c mod 16, row c div 16) and a widths file of at least 256 bytes, byte c
// being the width of character c in texels minus one (byte 32, the space, is ignored: a space
// is a third of a cell). Text is written as two triangles per character into one dynamic
// buffer of 512 glyphs and drawn in batches: one draw call per font as long as a screen's text
// fits. A text pass is Set2DRenderState, BeginBatch, any number of draws, EndBatch,
// Reset2DRenderState. Main thread only; the masked-text buffer is shared by every font.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "render/device/RenResource.h"
#include "render/screen/ScreenSprite.h"

class RenVertexBuffer;
class TextElement;
class TextureHandle;

// The character a masked element shows for each of its characters.
inline constexpr wchar_t TextMaskCharacter = L'*';

// The 24-byte text vertex: position, colour, one texture-coordinate pair.
struct TextVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(TextVertex) == 24);

class RenFont : public RenResource {
public:
    // Alignment and style flags.
    static constexpr uint32_t kCentreX = 0x02;
    static constexpr uint32_t kRight = 0x04;
    static constexpr uint32_t kCentreY = 0x10;
    static constexpr uint32_t kBottom = 0x20;
    static constexpr uint32_t kShadow = 0x40;
    static constexpr uint32_t kFixedAdvance = 0x80;
    static constexpr uint32_t kTextFvf = 0x142;  // position, diffuse colour, one coordinate pair
    static constexpr int32_t kMaxGlyphs = 512;
    static constexpr int32_t kMaxVertices = 6 * kMaxGlyphs;

    // Both files lie in the user-interface folder; the texture's picture size sets the cells.
    RenFont(const std::string& textureName, const std::string& widthsName);
    ~RenFont() override;

    void RestoreDeviceObjects() override;
    // Frees the texture handle and the vertex buffer. A batch
    // still open (a loss in the middle of a frame) is closed first, its glyphs dropped.
    void InvalidateDeviceObjects() override;

    int BeginBatch();
    int EndBatch();
    bool InBatch() const { return m_InBatch; }
    int32_t GetGlyphCount() const { return m_GlyphCount; }

    FloatRect MeasureString(const std::wstring& text, float x, float y, float size = 1.0f, uint32_t flags = 0) const;
    void MeasureStringInto(FloatRect& out, const std::wstring& text, float x, float y, float size = 1.0f,
                           uint32_t flags = 0) const {
        out = MeasureString(text, x, y, size, flags);
    }
    FloatRect MeasureStringFixed(const std::wstring& text, float x, float y, float size, float advance,
                                 uint32_t flags) const;

    // 1 when drawn, 0 when refused (empty, more than 512 characters, or no buffer to write).
    int DrawString(const std::wstring& text, float x, float y, uint32_t topColour, uint32_t bottomColour, float size,
                   uint32_t flags);
    int DrawString(const std::wstring& text, float x, float y, uint32_t colour, uint32_t flags = 0) {
        return DrawString(text, x, y, colour, colour, 1.0f, flags);
    }
    int DrawStringFixed(const std::wstring& text, float x, float y, uint32_t topColour, uint32_t bottomColour,
                        float size, float advance, uint32_t flags);
    int DrawStringRGBA(const std::wstring& text, float x, float y, float r, float g, float b, float a, float r2,
                       float g2, float b2, float a2, float size, uint32_t flags);
    int DrawStringFixedRGBA(const std::wstring& text, float x, float y, float r, float g, float b, float a, float r2,
                            float g2, float b2, float a2, float size, float advance, uint32_t flags);

    FloatRect MeasureText(const TextElement& element) const;
    void MeasureTextInto(const TextElement& element, FloatRect& out) const { out = MeasureText(element); }
    int DrawTextRecord(const TextElement& element);

    // Metrics, as loaded.
    float GetAdvance(uint32_t c) const { return c < 256 ? m_Advance[c] : 0.0f; }
    const FloatRect& GetGlyphRect(uint32_t c) const { return m_GlyphRect[c & 0xFF]; }
    float GetCellWidth() const { return m_CellWidth; }
    float GetCellHeight() const { return m_CellHeight; }
    // The height of one line of text at scale 1: a glyph cell's.
    float GetLineHeight() const { return m_CellHeight; }
    float GetHalfTexelU() const { return m_HalfTexelU; }
    float GetHalfTexelV() const { return m_HalfTexelV; }
    bool HasGlyphTable() const { return m_TableFilled; }
    const std::string& GetTexturePath() const { return m_TexturePath; }
    const std::string& GetWidthsPath() const { return m_WidthsPath; }
    TextureHandle* GetTexture() const { return m_Texture; }
    RenVertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }

    // The glyph table from a picture size and the bytes of a widths file (the loader's own
    // step, open to the fuzz target and tests): a size of 0 or fewer than 256 bytes leaves
    // every advance 0 and every rectangle empty.
    void LoadGlyphMetrics(uint32_t width, uint32_t height, const uint8_t* widths, size_t widthsSize);

private:
    void LoadGlyphMetrics();
    // The element's text, or the mask character as many times (in the shared buffer).
    static const std::wstring& ShownText(const TextElement& element);

    RenVertexBuffer* m_VertexBuffer = nullptr;
    TextureHandle* m_Texture = nullptr;
    float m_HalfTexelU = 0.0f;
    float m_HalfTexelV = 0.0f;
    std::string m_TexturePath;
    std::string m_WidthsPath;
    TextVertex* m_Cursor = nullptr;
    int32_t m_GlyphCount = 0;
    bool m_InBatch = false;
    bool m_TableFilled = false;
    std::array<float, 256> m_Advance{};
    float m_CellWidth = 16.0f;
    float m_CellHeight = 16.0f;
    std::array<FloatRect, 256> m_GlyphRect{};
};

// The 2-D transforms, no programs and the text block; Reset2DRenderState does nothing, and
// callers call it after their text pass.
void Set2DRenderState();
void Reset2DRenderState();
