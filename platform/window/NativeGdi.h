// Drawing objects a window needs beside its messages: fonts, solid brushes, bitmaps read from
// files and image lists of icon resources. Headless, each is a record behind its handle that
// keeps what a desktop would draw with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/NativeWindow.h"

namespace plat {

struct FontTag;
using FontHandle = FontTag*;
struct BrushTag;
using BrushHandle = BrushTag*;
struct ImageTag;
using ImageHandle = ImageTag*;
struct ImageListTag;
using ImageListHandle = ImageListTag*;

// A font's description, as the platform's font record holds it.
struct FontDescription {
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string faceName;  // at most 31 characters
};
// The description of the platform's default GUI font.
FontDescription DefaultGuiFontDescription();
FontHandle CreateFontFromDescription(const FontDescription& description);
bool GetFontDescription(FontHandle font, FontDescription& out);
bool DeleteFont(FontHandle font);

// Colours as the platform passes them: red in the low byte, then green, then blue.
constexpr uint32_t MakeColourRef(uint32_t red, uint32_t green, uint32_t blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
BrushHandle CreateSolidBrush(uint32_t colourRef);
bool GetBrushColour(BrushHandle brush, uint32_t& colourRef);
bool DeleteBrush(BrushHandle brush);
// Fonts and brushes made and not yet deleted: what a leak would leave behind.
size_t LiveDrawingObjectCount();

// A bitmap file (".bmp") read from a path of this system; null when it cannot be read, is no
// bitmap, or a side is not between 1 and kMaxBitmapSide pixels. The headless image keeps its
// size only.
constexpr int32_t kMaxBitmapSide = 32767;
ImageHandle LoadBitmapFile(const std::string& path);
bool GetImageSize(ImageHandle image, int32_t& width, int32_t& height);
bool DeleteImage(ImageHandle image);

// Icon resources of the program.
void RegisterIconResource(uint16_t number);
ImageListHandle CreateImageList(int32_t width, int32_t height, uint32_t flags, int32_t initial, int32_t grow);
// The new icon's index, -1 when the list or the icon resource does not exist.
int32_t AddIconResource(ImageListHandle list, InstanceHandle instance, uint16_t number);
int32_t GetImageCount(ImageListHandle list);
bool DestroyImageList(ImageListHandle list);

}  // namespace plat
