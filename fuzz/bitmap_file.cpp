// Bitmap files read for their size. The input is the file.
//
// Promises: a file is refused unless it starts with 'B','M', holds the file header and the start
// of an information header, and gives a size whose sides lie between 1 and the limit; an accepted
// one reports the header's size (16-bit sides in the oldest 12-byte header, 32-bit ones
// otherwise, a negative height meaning a top-down image). Every image made is freed by
// DeleteImage and answers nothing afterwards; two loads of one file are two images.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/window/NativeGdi.h"

namespace {

uint32_t Little(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The size the header gives under the format's rules; false when the file is no usable bitmap.
bool ExpectedSize(const uint8_t* data, size_t size, int64_t& width, int64_t& height) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
    const int64_t infoSize = int32_t(Little(data + 14, 4));
    if (infoSize < 12) return false;
    if (infoSize == 12) {
        width = Little(data + 18, 2);
        height = Little(data + 20, 2);
    } else {
        width = int32_t(Little(data + 18, 4));
        height = int32_t(Little(data + 22, 4));
        if (height < 0) height = -height;  // top-down rows; the lowest value has no positive twin
    }
    return width >= 1 && height >= 1 && width <= plat::kMaxBitmapSide && height <= plat::kMaxBitmapSide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratchFile("image.bmp", data, size);
    int64_t width = 0, height = 0;
    const bool usable = ExpectedSize(data, size, width, height);

    plat::ImageHandle first = plat::LoadBitmapFile(path);
    FUZZ_CHECK((first != nullptr) == usable);
    if (!first) return 0;
    plat::ImageHandle second = plat::LoadBitmapFile(path);
    FUZZ_CHECK(second && second != first);
    for (plat::ImageHandle image : {first, second}) {
        int32_t w = -1, h = -1;
        FUZZ_CHECK(plat::GetImageSize(image, w, h));
        FUZZ_CHECK(w == width && h == height);
    }
    FUZZ_CHECK(plat::DeleteImage(first));
    int32_t w = -1, h = -1;
    FUZZ_CHECK(!plat::GetImageSize(first, w, h) && w == -1 && h == -1);
    FUZZ_CHECK(!plat::DeleteImage(first));
    FUZZ_CHECK(plat::GetImageSize(second, w, h) && w == width);  // the other image stays
    FUZZ_CHECK(plat::DeleteImage(second));
    FUZZ_CHECK(!plat::GetImageSize(second, w, h));
    return 0;
}
