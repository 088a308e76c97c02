/*
 * Keeps fonts, brushes, images and image lists as records in maps keyed by handle value, all
 * inside one process-wide object. Creating any of them takes the next number from a shared
 * counter, so a handle of one kind finds no record of another and a deleted handle finds nothing.
 * Calls given an unknown handle report that through their result and change nothing. An icon
 * number must be registered before a list accepts it.
 */
#include "platform/window/NativeGdi.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

namespace plat {
namespace {

struct ImageRecord {
    int32_t width = 0, height = 0;
};
struct ImageListRecord {
    int32_t width = 0, height = 0;
    // Resource numbers in the order added; an icon's index is its place here, and a number added
    // twice takes two places.
    std::vector<uint16_t> icons;
};

struct Gdi {
    // Handles are plain numbers, not addresses, and must not be dereferenced. Starting above zero
    // keeps null from naming an object.
    uintptr_t next = 0x30000;
    std::map<uintptr_t, FontDescription> fonts;
    std::map<uintptr_t, uint32_t> brushes;
    std::map<uintptr_t, ImageRecord> images;
    std::map<uintptr_t, ImageListRecord> lists;
    std::set<uint16_t> icons;
};

Gdi& G() {
    static Gdi g;
    return g;
}

template <typename Handle>
uintptr_t Key(Handle h) {
    return reinterpret_cast<uintptr_t>(h);
}

template <typename Handle>
Handle NewHandle() {
    uintptr_t key = G().next;
    G().next += 4;
    return reinterpret_cast<Handle>(key);
}

// Assembles the value byte by byte, so the host's byte order and alignment do not matter: 9A 02 00
// 00 gives 0x29A, or 666. The bytes are widened to unsigned first, because shifting a large one by
// 24 as an int would reach the sign bit.
int32_t ReadLittle32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

FontDescription DefaultGuiFontDescription() {
    FontDescription d;
    d.height = -11;
    d.weight = 400;
    d.charSet = 0;
    d.faceName = "MS Shell Dlg";
    return d;
}

FontHandle CreateFontFromDescription(const FontDescription& description) {
    FontHandle h = NewHandle<FontHandle>();
    FontDescription copy = description;
    // A longer name is cut before it is stored, so GetFontDescription returns the cut form.
    if (copy.faceName.size() > 31) copy.faceName.resize(31);
    G().fonts[Key(h)] = copy;
    return h;
}

bool GetFontDescription(FontHandle font, FontDescription& out) {
    auto it = G().fonts.find(Key(font));
    if (it == G().fonts.end()) return false;
    out = it->second;
    return true;
}

bool DeleteFont(FontHandle font) {
    return G().fonts.erase(Key(font)) != 0;
}

BrushHandle CreateSolidBrush(uint32_t colourRef) {
    BrushHandle h = NewHandle<BrushHandle>();
    // Drops the top byte: 0x01FF8000 reads back as 0xFF8000.
    G().brushes[Key(h)] = colourRef & 0xFFFFFF;
    return h;
}

bool GetBrushColour(BrushHandle brush, uint32_t& colourRef) {
    auto it = G().brushes.find(Key(brush));
    if (it == G().brushes.end()) return false;
    colourRef = it->second;
    return true;
}

bool DeleteBrush(BrushHandle brush) {
    return G().brushes.erase(Key(brush)) != 0;
}

// Images and image lists are not included.
size_t LiveDrawingObjectCount() {
    return G().fonts.size() + G().brushes.size();
}

// The file header (14 bytes) and the start of the information header: its size, then the
// width and the height (negative for top-down bitmaps).
ImageHandle LoadBitmapFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    // Just enough to reach the end of a 32-bit height: 14 bytes of file header, then three fields
    // of 4 bytes.
    unsigned char header[26] = {};
    size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got != sizeof header || header[0] != 'B' || header[1] != 'M') return nullptr;
    int32_t infoSize = ReadLittle32(header + 14);
    // Also turns away sizes with the top bit set, which read as negative.
    if (infoSize < 12) return nullptr;
    ImageRecord image;
    if (infoSize == 12) {  // the oldest header holds 16-bit sizes
        image.width = header[18] | (header[19] << 8);
        image.height = header[20] | (header[21] << 8);
    } else {
        image.width = ReadLittle32(header + 18);
        int32_t height = ReadLittle32(header + 22);
        // This value has no positive counterpart in 32 bits, so negating it below would overflow.
        if (height == INT32_MIN) return nullptr;
        image.height = height < 0 ? -height : height;
    }
    // Callers place and size windows by the image: a side no screen could show would carry
    // their coordinates past what they hold.
    if (image.width <= 0 || image.height <= 0 || image.width > kMaxBitmapSide || image.height > kMaxBitmapSide)
        return nullptr;
    ImageHandle h = NewHandle<ImageHandle>();
    G().images[Key(h)] = image;
    return h;
}

bool GetImageSize(ImageHandle image, int32_t& width, int32_t& height) {
    auto it = G().images.find(Key(image));
    if (it == G().images.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

bool DeleteImage(ImageHandle image) {
    return G().images.erase(Key(image)) != 0;
}

void RegisterIconResource(uint16_t number) {
    G().icons.insert(number);
}

// The flags and the initial and growth counts have no effect; the list grows as icons are added.
ImageListHandle CreateImageList(int32_t width, int32_t height, uint32_t, int32_t, int32_t) {
    ImageListHandle h = NewHandle<ImageListHandle>();
    G().lists[Key(h)] = {width, height, {}};
    return h;
}

int32_t AddIconResource(ImageListHandle list, InstanceHandle, uint16_t number) {
    auto it = G().lists.find(Key(list));
    if (it == G().lists.end() || !G().icons.count(number)) return -1;
    it->second.icons.push_back(number);
    return static_cast<int32_t>(it->second.icons.size() - 1);
}

// An unknown list counts as empty.
int32_t GetImageCount(ImageListHandle list) {
    auto it = G().lists.find(Key(list));
    return it == G().lists.end() ? 0 : static_cast<int32_t>(it->second.icons.size());
}

bool DestroyImageList(ImageListHandle list) {
    return G().lists.erase(Key(list)) != 0;
}

}  // namespace plat
