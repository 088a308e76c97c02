// Writes the user interface's bitmap fonts and its missing-texture picture from the DejaVu
// faces through FreeType: for each font a 512 x 512 picture of 16 x 16 cells of 32 texels
// (character code c, read in the game's single-byte code page, in column c mod 16 and row c div
// 16, centred in its cell, white with the glyph's coverage as alpha) and a widths file of 256
// bytes (byte c = the glyph's advance in texels minus one). Usage: make_ui_fonts <folder>.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 512;
constexpr int kCell = kSize / 16;

// The code page's characters 0x80 to 0x9F; the others are their own code points.
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePoint(int c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : static_cast<uint32_t>(c); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A DDS file of one 32-bit level (A8R8G8B8), texels as 0xAARRGGBB.
std::vector<uint8_t> Dds(const std::vector<uint32_t>& texels, uint32_t width, uint32_t height) {
    std::vector<uint8_t> out;
    Put32(out, 0x20534444);  // "DDS "
    Put32(out, 124);
    Put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x8);  // caps, height, width, pixel format, pitch
    Put32(out, height);
    Put32(out, width);
    Put32(out, width * 4);
    Put32(out, 0);
    Put32(out, 0);
    for (int i = 0; i < 11; ++i) Put32(out, 0);
    Put32(out, 32);
    Put32(out, 0x41);  // RGB with alpha
    Put32(out, 0);
    Put32(out, 32);
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
    Put32(out, 0x1000);  // a texture
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (uint32_t t : texels) Put32(out, t);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

bool MakeFont(FT_Library library, const char* face, int pixels, const std::string& folder, const char* name) {
    FT_Face ft = nullptr;
    if (FT_New_Face(library, face, 0, &ft) != 0) {
        std::fprintf(stderr, "make_ui_fonts: cannot open %s\n", face);
        return false;
    }
    FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixels));
    const int ascender = static_cast<int>(ft->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-(ft->size->metrics.descender >> 6));
    const int baseline = std::max(0, (kCell - (ascender + descender)) / 2) + ascender;
    std::vector<uint32_t> texels(kSize * kSize, 0x00FFFFFF);
    std::vector<uint8_t> widths(256, 0);
    for (int c = 0; c < 256; ++c) {
        const uint32_t code = CodePoint(c);
        if (code < 32 || FT_Load_Char(ft, code, FT_LOAD_RENDER) != 0) {
            widths[c] = static_cast<uint8_t>(kCell / 4 - 1);
            continue;
        }
        const FT_GlyphSlot g = ft->glyph;
        const int advance = std::clamp(static_cast<int>((g->advance.x + 32) >> 6), 1, kCell);
        widths[c] = static_cast<uint8_t>(advance - 1);
        // The game shows the middle `advance` texels of the cell: the pen's box goes there.
        const int penX = (c % 16) * kCell + (kCell - advance) / 2;
        const int top = (c / 16) * kCell + baseline - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int x = penX + g->bitmap_left + static_cast<int>(col);
                const int y = top + static_cast<int>(row);
                if (x < (c % 16) * kCell || x >= (c % 16 + 1) * kCell || y < (c / 16) * kCell ||
                    y >= (c / 16 + 1) * kCell)
                    continue;
                const uint8_t a = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col];
                uint32_t& t = texels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)];
                t = std::max(t >> 24, static_cast<uint32_t>(a)) << 24 | 0x00FFFFFF;
            }
    }
    FT_Done_Face(ft);
    return WriteFile(folder + "/" + name + ".dds", Dds(texels, kSize, kSize)) &&
           WriteFile(folder + "/" + name + ".dat", widths);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ui_fonts <user-interface folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 1;
    const bool made = MakeFont(library, (dejavu + "DejaVuSans-Bold.ttf").c_str(), 26, folder, "font01") &&
                      MakeFont(library, (dejavu + "DejaVuSansCondensed.ttf").c_str(), 24, folder, "font02");
    FT_Done_FreeType(library);
    if (!made) return 1;
    // The picture shown for a sprite whose file is missing: a magenta and black checker.
    std::vector<uint32_t> checker(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checker[static_cast<size_t>(y * 64 + x)] = ((x / 8 + y / 8) % 2) ? 0xFF000000 : 0xFFFF00FF;
    return WriteFile(folder + "/missing_texture.dds", Dds(checker, 64, 64)) ? 0 : 1;
}
