// Screen text of the GL backend: FreeType glyphs of a face fontconfig finds, kept in one atlas
// texture per font and drawn as quads straight into the current target.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/gfx/GlDevice.h"

namespace gfx::gl {

namespace {

// Bits of DrawText's format argument. Those not listed here have no effect.
constexpr uint32_t kFormatCenter = 0x1, kFormatRight = 0x2, kFormatVCenter = 0x4, kFormatBottom = 0x8,
                   kFormatWordBreak = 0x10, kFormatSingleLine = 0x20, kFormatCalcRect = 0x400;
// Side of the square atlas in texels. At one byte a texel, a font's atlas takes 1 MiB.
constexpr int kAtlasSize = 1024;

// fontconfig's configuration, loaded on first use and let go when the program ends.
class FontConfig {
public:
    // Loading may fail and leave null, which FindFace checks for.
    FontConfig() : m_Config(FcInitLoadConfigAndFonts()) {}
    // The configuration belongs to this object and has to go before FcFini, which tears down the
    // library's own data.
    ~FontConfig() {
        if (m_Config) FcConfigDestroy(m_Config);
        FcFini();
    }
    FcConfig* Get() const { return m_Config; }

private:
    FcConfig* m_Config;
};

// Built on the first call. A failed load is kept as null and not tried again.
FcConfig* Fonts() {
    static FontConfig config;
    return config.Get();
}

// The file of the face that best matches the name, weight and slant; the default sans face
// when the name is empty or finds nothing.
std::string FindFace(const FontDesc& desc) {
    FcConfig* config = Fonts();
    if (!config) return {};
    std::string found;
    // Two passes at most. fontconfig answers nearly any name with its closest face, so the first
    // pass accepts only a face whose family equals the request, ignoring case; the sans-serif pass
    // accepts whatever comes back.
    for (const std::string& family : {desc.faceName, std::string("sans-serif")}) {
        if (family.empty()) continue;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // Only two weights are asked for: 600 and up is bold, while 500 still counts as regular.
        FcPatternAddInteger(pattern, FC_WEIGHT, desc.weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Both substitutions must come before the match: they apply the configuration's rules and
        // fill in what the pattern leaves open.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // A name fontconfig only stood in for is no match: the default sans face is asked
            // for by name next.
            const bool sameFamily = FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
                                    matchedFamily &&
                                    strcasecmp(reinterpret_cast<const char*>(matchedFamily), family.c_str()) == 0;
            // The file string belongs to match, so it is copied into found before match is
            // destroyed below.
            if (sameFamily || family == "sans-serif") found = reinterpret_cast<const char*>(file);
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        if (!found.empty()) break;
    }
    return found;
}

// The fonts share one FreeType library. If it can't start, null is remembered and Open fails for
// each font.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return library;
}

// The zeros are meaningful: a size of 0 means there is nothing to draw, though the advance may
// still be set, as for a space. Left runs from the pen to the bitmap, and top runs upwards from
// the baseline.
struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;  // in the atlas
    int left = 0, top = 0, advance = 0;
};

// Takes pixels counted from the target's top left corner. On an 800 by 600 target, (400, 150)
// becomes (0, 0.5), or (0, -0.5) when uTarget.z is -1.
constexpr const char* kVertexText = R"(#version 330 core
in vec2 aPixel;
in vec2 aUv;
uniform vec3 uTarget;  // width, height, the sign of y in normalised coordinates
out vec2 vUv;
void main() {
    vUv = aUv;
    vec2 ndc = vec2(aPixel.x / uTarget.x * 2.0 - 1.0, (1.0 - aPixel.y / uTarget.y * 2.0) * uTarget.z);
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";
// The atlas holds coverage in its red channel, which scales only the alpha; the colour is the same
// over the whole text.
constexpr const char* kPixelText = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uAtlas;
uniform vec4 uColour;
out vec4 oColour;
void main() { oColour = vec4(uColour.rgb, uColour.a * texture(uAtlas, vUv).r); }
)";

// Open must succeed before DrawText is called, since measuring and drawing both need the face and
// the atlas. Glyphs are rendered when first needed and stay in the atlas for the font's life.
class GlFont : public Font {
public:
    GlFont(std::shared_ptr<Shared> shared, const FontDesc& desc) : m_Counted(shared, true), m_Desc(desc) {}
    // Also runs after an Open that stopped halfway, so handles are tested before release.
    // Current() comes before the GL deletes, as it does before the GL work in BuildGl and GlyphOf.
    ~GlFont() override {
        if (m_Face) FT_Done_Face(m_Face);
        m_Counted.S().Current();
        if (m_Atlas) glDeleteTextures(1, &m_Atlas);
        if (m_Program) glDeleteProgram(m_Program);
        if (m_Buffer) glDeleteBuffers(1, &m_Buffer);
        if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
    }

    bool Open() {
        FT_Library library = Library();
        if (!library) return false;
        std::string file = FindFace(m_Desc);
        // A file may be found and still be unreadable to FreeType. Clearing the name makes
        // FindFace go straight to the default sans face for one more try.
        if (file.empty() || FT_New_Face(library, file.c_str(), 0, &m_Face) != 0) {
            FontDesc fallback = m_Desc;
            fallback.faceName.clear();
            file = FindFace(fallback);
            if (file.empty() || FT_New_Face(library, file.c_str(), 0, &m_Face) != 0) return false;
        }
        // The sign of the height is dropped and the size is kept within 4 to 256: -16 gives 16, 2
        // gives 4. A width of 0 tells FreeType to derive it from the height.
        const int pixels = std::clamp(std::abs(m_Desc.height), 4, 256);
        FT_Set_Pixel_Sizes(m_Face, m_Desc.width, static_cast<FT_UInt>(pixels));
        // FreeType gives these in 1/64 pixel, so the shift makes whole pixels: 1184 becomes 18. A
        // face without a usable line height gets the pixel size instead, since lines would
        // otherwise overlap.
        m_LineHeight = static_cast<int>(m_Face->size->metrics.height >> 6);
        m_Ascent = static_cast<int>(m_Face->size->metrics.ascender >> 6);
        if (m_LineHeight <= 0) m_LineHeight = pixels;
        return BuildGl();
    }

    FontDesc GetDesc() const override { return m_Desc; }

    // Returns the height of the laid-out text in pixels, even if the device can't draw it; empty
    // text gives 0.
    int DrawText(const std::wstring& text, const Rect& rect, uint32_t format, uint32_t colour) override {
        if (text.empty()) return 0;
        const std::vector<std::wstring> lines = Lines(text, rect, format);
        const int height = static_cast<int>(lines.size()) * m_LineHeight;
        // Measuring stops here, before the device is touched, so nothing is drawn.
        if (format & kFormatCalcRect) return height;
        GlDevice* device = m_Counted.S().device;
        uint32_t width = 0, targetHeight = 0;
        if (!device || !device->BeginOverlay(width, targetHeight)) return height;
        std::vector<float> quads;
        // Bottom wins over centre if both are set, and top is the default. With a rectangle from 0
        // to 100 and 40 pixels of text, centring starts at 30; text taller than the rectangle
        // starts above it.
        int y = rect.top;
        if (format & kFormatBottom) y = rect.bottom - height;
        else if (format & kFormatVCenter) y = rect.top + (rect.bottom - rect.top - height) / 2;
        for (const std::wstring& line : lines) {
            // Measuring also brings the line's glyphs into the atlas, so the loop below finds them
            // in the map.
            const int lineWidth = Width(line);
            int x = rect.left;
            if (format & kFormatRight) x = rect.right - lineWidth;
            else if (format & kFormatCenter) x = rect.left + (rect.right - rect.left - lineWidth) / 2;
            for (wchar_t c : line) {
                const Glyph& g = GlyphOf(c);
                if (g.width > 0 && g.height > 0) {
                    // The line's baseline lies m_Ascent below y. With y = 100, an ascent of 14 and
                    // a top of 11, the bitmap starts at 103.
                    const float x0 = static_cast<float>(x + g.left), y0 = static_cast<float>(y + m_Ascent - g.top);
                    const float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
                    const float u0 = static_cast<float>(g.x) / kAtlasSize, v0 = static_cast<float>(g.y) / kAtlasSize;
                    const float u1 = static_cast<float>(g.x + g.width) / kAtlasSize,
                                v1 = static_cast<float>(g.y + g.height) / kAtlasSize;
                    // Two triangles, so six vertices of four floats: position in pixels, then
                    // place in the atlas. Draw's stride and vertex count depend on this layout.
                    const float quad[] = {x0, y0, u0, v0, x1, y0, u1, v0, x1, y1, u1, v1,
                                          x0, y0, u0, v0, x1, y1, u1, v1, x0, y1, u0, v1};
                    quads.insert(quads.end(), std::begin(quad), std::end(quad));
                }
                // Moves on even when no quad was made, which is how spaces take up room.
                x += g.advance;
            }
            y += m_LineHeight;
        }
        // One draw for the whole text. New glyphs were uploaded while the quads were gathered, so
        // their texels are in place by now.
        if (!quads.empty()) Draw(quads, width, targetHeight, colour);
        // Draw changes GL state directly, so the device must be told that what it knows of that
        // state no longer holds.
        device->InvalidateGlState();
        return height;
    }

private:
    bool BuildGl() {
        m_Counted.S().Current();
        std::string log;
        const GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexText, log);
        const GLuint ps = CompileShader(GL_FRAGMENT_SHADER, kPixelText, log);
        if (!vs || !ps) return false;
        m_Program = glCreateProgram();
        glAttachShader(m_Program, vs);
        glAttachShader(m_Program, ps);
        // Locations take effect only at linking, so they are bound before it. Draw relies on 0 and
        // 1.
        glBindAttribLocation(m_Program, 0, "aPixel");
        glBindAttribLocation(m_Program, 1, "aUv");
        glLinkProgram(m_Program);
        // The linked program no longer needs the shader objects; GL frees them once the program
        // lets go of them.
        glDeleteShader(vs);
        glDeleteShader(ps);
        GLint ok = GL_FALSE;
        glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) return false;
        glGenTextures(1, &m_Atlas);
        BindForUpload(GL_TEXTURE_2D, m_Atlas);
        // Zeros make unused texels and the gaps between glyphs transparent.
        std::vector<uint8_t> zeros(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
        // Quads lie on whole pixels at the glyph's own size, so nearest filtering copies texels
        // without blurring. The texture has level 0 only.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenVertexArrays(1, &m_Vao);
        glGenBuffers(1, &m_Buffer);
        return true;
    }

    const Glyph& GlyphOf(wchar_t c) {
        auto it = m_Glyphs.find(c);
        if (it != m_Glyphs.end()) return it->second;
        // The entry is made before loading, so a character that fails to load is remembered as an
        // empty glyph and not tried again. References into a std::map stay valid as later glyphs
        // are added.
        Glyph& g = m_Glyphs[c];
        if (FT_Load_Char(m_Face, static_cast<FT_ULong>(c), FT_LOAD_RENDER) != 0) return g;
        const FT_GlyphSlot slot = m_Face->glyph;
        g.advance = static_cast<int>(slot->advance.x >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        const int w = static_cast<int>(slot->bitmap.width), h = static_cast<int>(slot->bitmap.rows);
        if (w <= 0 || h <= 0) return g;
        // Glyphs fill rows from left to right with a texel between them. At x = 1010 a width of 14
        // needs 1025, so a new row starts; if the tallest glyph so far was 20, it lies 21 further
        // down.
        if (m_PenX + w + 1 > kAtlasSize) {
            m_PenX = 0;
            m_PenY += m_RowHeight + 1;
            m_RowHeight = 0;
        }
        // A full atlas draws no more new glyphs; they keep their advance.
        if (m_PenY + h > kAtlasSize || w > kAtlasSize) return g;
        g.x = m_PenX;
        g.y = m_PenY;
        g.width = w;
        g.height = h;
        m_PenX += w + 1;
        m_RowHeight = std::max(m_RowHeight, h);
        m_Counted.S().Current();
        BindForUpload(GL_TEXTURE_2D, m_Atlas);
        // Rows in FreeType's bitmap may be wider than the glyph, so GL is told their real length.
        // It is set back to 0 afterwards, or later uploads would step through their data wrongly.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, slot->bitmap.pitch);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, w, h, GL_RED, GL_UNSIGNED_BYTE, slot->bitmap.buffer);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return g;
    }

    // Adds up advances only, and renders characters not met before, so measuring can change the
    // atlas.
    int Width(const std::wstring& line) {
        int w = 0;
        for (wchar_t c : line) w += GlyphOf(c).advance;
        return w;
    }

    // The text as lines: broken at line ends (unless single-line), and at spaces where a line
    // would be wider than the rectangle when words may break.
    std::vector<std::wstring> Lines(const std::wstring& text, const Rect& rect, uint32_t format) {
        // Starts with one empty line, so lines.back() is valid from the first character on.
        std::vector<std::wstring> lines(1);
        const int room = rect.right - rect.left;
        for (size_t i = 0; i < text.size(); ++i) {
            const wchar_t c = text[i];
            if (c == L'\n' && !(format & kFormatSingleLine)) {
                lines.emplace_back();
                continue;
            }
            // Carriage returns are dropped in single-line mode too.
            if (c == L'\r') continue;
            lines.back() += c;
            // Checked after each added character. With room for seven equal characters, "red
            // green" overflows at "red gree": the line becomes "red", "gree" starts the next one,
            // and the "n" then joins it. The space at the break is dropped. A word without a space
            // before it stays too wide, and a leading space is no break, as it would leave an
            // empty line.
            if ((format & kFormatWordBreak) && !(format & kFormatSingleLine) && Width(lines.back()) > room) {
                const size_t space = lines.back().rfind(L' ');
                if (space != std::wstring::npos && space > 0) {
                    std::wstring rest = lines.back().substr(space + 1);
                    lines.back().resize(space);
                    lines.push_back(rest);
                }
            }
        }
        return lines;
    }

    // Sets the GL state it depends on itself, because the scene drawn before may have left other
    // values.
    void Draw(const std::vector<float>& quads, uint32_t width, uint32_t height, uint32_t colour) {
        glUseProgram(m_Program);
        // The sign turns the picture over when clip control is not available, matching the vertex
        // shader's third component.
        glUniform3f(glGetUniformLocation(m_Program, "uTarget"), static_cast<float>(width), static_cast<float>(height),
                    m_Counted.S().features.clipControl ? 1.0f : -1.0f);
        // The colour is packed as alpha, red, green, blue from the top byte down: 0x80FF0000 is
        // red at about half opacity.
        glUniform4f(glGetUniformLocation(m_Program, "uColour"), static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                    static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                    static_cast<float>(colour >> 24) / 255.0f);
        glUniform1i(glGetUniformLocation(m_Program, "uAtlas"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Atlas);
        // A bound sampler object would override the atlas's own filters.
        glBindSampler(0, 0);
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glDepthRange(0.0, 1.0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // The text shader writes no clip distances, so a plane left enabled would clip by
        // undefined values.
        for (GLenum i = 0; i < kMaxClipPlanes; ++i) glDisable(GL_CLIP_DISTANCE0 + i);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the target gathers coverage: 0.5 over an alpha of 0
        // gives 0.5, where the colour factors would give 0.25.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBlendEquation(GL_FUNC_ADD);
        // Bound before the attribute calls, which are recorded in whichever vertex array is
        // current.
        glBindVertexArray(m_Vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(float)), quads.data(), GL_STREAM_DRAW);
        // A vertex is 16 bytes: two floats of position, then two of atlas coordinates from byte 8.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size() / 4));
    }

    Counted m_Counted;
    FontDesc m_Desc;
    FT_Face m_Face = nullptr;
    int m_LineHeight = 0, m_Ascent = 0;
    GLuint m_Atlas = 0, m_Program = 0, m_Buffer = 0, m_Vao = 0;
    std::map<wchar_t, Glyph> m_Glyphs;
    // Where the next glyph goes in the atlas, and the tallest glyph in the current row, which
    // decides where the next row starts.
    int m_PenX = 0, m_PenY = 0, m_RowHeight = 0;
};

}  // namespace

// The reference is taken before Open, so a font that fails is released on return. The caller's out
// is null unless the result is kOk.
Result MakeGlFont(const std::shared_ptr<Shared>& shared, const FontDesc& desc, Ref<Font>& out) {
    out = nullptr;
    auto* font = new GlFont(shared, desc);
    Ref<Font> made(font);
    if (!font->Open()) return kErrNotAvailable;
    out = made;
    return kOk;
}

}  // namespace gfx::gl
