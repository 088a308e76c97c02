// Picture files (DDS, and TGA for anything else) through the reader and through texture creation
// on a recording device at full size and at half size. The input is the file.
//
// Promises: a refused file leaves the picture empty, makes no texture and leaves the device's
// objects as they were. An accepted DDS file has exactly the levels its header says (worked out
// here from the header's own bytes), each where the one before it ends and inside the file; an
// accepted TGA file one level of its header's size. A texture made from it has the whole chain
// of the size asked for, its first level the file's own bytes when nothing was reduced; a texture
// that could not be made is no texture, and every one goes with its last reference.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/gfx/TexelCodec.h"
#include "platform/gfx/TextureLoader.h"

using namespace gfx;

namespace {

uint32_t LE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t Chain(uint32_t w, uint32_t h, uint32_t d) {
    uint32_t levels = 1;
    for (uint32_t side = std::max({w, h, d}); side > 1; side /= 2) ++levels;
    return levels;
}

// Bytes of a level, by texels or by 4x4 blocks.
uint64_t ModelLevelBytes(uint32_t format, uint32_t w, uint32_t h, uint32_t d) {
    if (const uint32_t block = BytesPerBlock(format)) return uint64_t((w + 3) / 4) * ((h + 3) / 4) * block * d;
    return uint64_t(w) * h * d * BytesPerPixel(format);
}

struct Recording {
    Ref<RecordingSystem> system{new RecordingSystem()};
    Ref<gfx::Device> device;
    RecordingDevice* rec = nullptr;
    Recording() {
        system->Log().SetOn(false);
        PresentParameters p;
        p.backBufferWidth = 640;
        p.backBufferHeight = 480;
        p.backBufferFormat = kFmtA8R8G8B8;
        p.swapEffect = kSwapDiscard;
        p.deviceWindow = reinterpret_cast<WindowHandle>(0x100);
        system->CreateDevice(0, kDevTypeHal, p.deviceWindow, kCreateHardwareVertexProcessing, p, device);
        rec = system->CurrentDevice();
    }
};

void CheckDds(const uint8_t* data, size_t size, const ImageFile& image) {
    FUZZ_CHECK(size >= 128);
    const uint32_t flags = LE32(data + 8);
    const uint32_t h = LE32(data + 12), w = LE32(data + 16);
    const uint32_t caps2 = LE32(data + 112);
    const bool cube = caps2 & 0x200, volume = caps2 & 0x200000;
    const uint32_t d = volume ? LE32(data + 24) : 1;
    const uint32_t mips = (flags & 0x20000) ? std::max(1u, LE32(data + 28)) : 1;
    const uint32_t faces = cube ? 6 : 1;
    FUZZ_CHECK(image.info.imageFileFormat == kIffDds);
    FUZZ_CHECK(image.info.width == w && image.info.height == h && image.info.depth == d);
    FUZZ_CHECK(image.info.mipLevels == mips && mips <= Chain(w, h, d));
    FUZZ_CHECK(image.faces == faces && (!cube || (w == h && (caps2 & 0xFC00) == 0xFC00)));
    FUZZ_CHECK(!(cube && volume));
    FUZZ_CHECK(image.info.resourceType == (cube ? kRTypeCubeTexture : volume ? kRTypeVolumeTexture : kRTypeTexture));
    FUZZ_CHECK(image.levels.size() == size_t(faces) * mips);
    // 24-bit pixels stored red first are the only ones copied out of the file: swapped into the
    // device's blue-first order.
    const bool redFirst = !(LE32(data + 80) & 0x4) && LE32(data + 88) == 24 && LE32(data + 92) == 0xFF &&
                          LE32(data + 100) == 0xFF0000;
    FUZZ_CHECK(image.decoded.empty() != redFirst);
    if (redFirst) FUZZ_CHECK(image.info.format == kFmtR8G8B8);
    uint64_t offset = 128;
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t l = 0; l < mips; ++l) {
            const ImageLevel& level = image.Level(f, l);
            const uint32_t lw = std::max(1u, w >> l), lh = std::max(1u, h >> l), ld = std::max(1u, d >> l);
            FUZZ_CHECK(level.width == lw && level.height == lh && level.depth == ld);
            FUZZ_CHECK(level.size == ModelLevelBytes(image.info.format, lw, lh, ld));
            FUZZ_CHECK(offset + level.size <= size);
            if (redFirst) {
                FUZZ_CHECK(level.data == image.decoded.data() + (offset - 128));
                for (size_t i = 0; i < level.size; i += 3)
                    FUZZ_CHECK(level.data[i] == data[offset + i + 2] && level.data[i + 1] == data[offset + i + 1] &&
                               level.data[i + 2] == data[offset + i]);
            } else {
                FUZZ_CHECK(level.data == data + offset);
            }
            offset += level.size;
        }
}

void CheckTga(const uint8_t* data, size_t size, const ImageFile& image) {
    FUZZ_CHECK(size >= 18);
    const uint32_t w = data[12] | data[13] << 8, h = data[14] | data[15] << 8;
    FUZZ_CHECK(image.info.imageFileFormat == kIffTga);
    FUZZ_CHECK(image.info.width == w && image.info.height == h && w > 0 && h > 0);
    FUZZ_CHECK(image.info.mipLevels == 1 && image.levels.size() == 1 && image.faces == 1);
    const uint32_t format = image.info.format;
    FUZZ_CHECK(format == kFmtL8 || format == kFmtX1R5G5B5 || format == kFmtA1R5G5B5 || format == kFmtR8G8B8 ||
               format == kFmtA8R8G8B8 || format == kFmtX8R8G8B8);
    FUZZ_CHECK(image.levels[0].data == image.decoded.data());
    FUZZ_CHECK(image.decoded.size() == size_t(w) * h * BytesPerPixel(format));
}

// The levels of a made texture: the chain of the size asked for.
void CheckTexture(const ImageFile& image, const TextureLoad& load, BaseTexture& texture) {
    const ImageInfo& info = image.info;
    uint32_t w = load.width ? load.width : info.width, h = load.height ? load.height : info.height;
    const uint32_t d = info.resourceType == kRTypeVolumeTexture ? info.depth : 1;
    if (info.resourceType == kRTypeCubeTexture) h = w;
    FUZZ_CHECK(texture.GetType() == info.resourceType);
    FUZZ_CHECK(texture.GetLevelCount() == Chain(w, h, d));
    if (texture.GetType() != kRTypeTexture) return;
    auto& t = static_cast<Texture&>(texture);
    SurfaceDesc desc;
    FUZZ_CHECK(t.GetLevelDesc(0, desc) == kOk && desc.width == w && desc.height == h);
    if (w != info.width || h != info.height || desc.format != info.format) return;
    LockedRect locked;
    FUZZ_CHECK(t.LockRect(0, locked, nullptr, kLockReadOnly) == kOk);
    const size_t row = RowPitch(desc.format, w);
    const ImageLevel& top = image.Level(0, 0);
    for (uint32_t y = 0; y < RowCount(desc.format, h); ++y)
        FUZZ_CHECK(std::memcmp(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch, top.data + y * row, row) ==
                   0);
    t.UnlockRect(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Recording device;
    FUZZ_CHECK(device.rec != nullptr);
    const int before = device.rec->LiveDefaultPoolObjects();

    ImageFile image;
    std::string error;
    const bool read = ReadImageFile(data, size, image, error);
    if (!read) {
        FUZZ_CHECK(image.levels.empty() && image.decoded.empty() && image.info == ImageInfo{} && !error.empty());
        Ref<BaseTexture> texture;
        ImageInfo info;
        info.width = 7;
        FUZZ_CHECK(CreateTextureFromFileInMemory(*device.device, data, size, {}, texture, &info) != kOk);
        FUZZ_CHECK(!texture && info == ImageInfo{});
        FUZZ_CHECK(device.rec->LiveDefaultPoolObjects() == before);
        return 0;
    }
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0)
        CheckDds(data, size, image);
    else
        CheckTga(data, size, image);

    // The picture's own size, then half of it, as "TextureQuality" 2 asks.
    for (uint32_t divisor : {0u, 2u}) {
        TextureLoad load;
        if (divisor) {
            load.width = image.info.width / divisor;
            load.height = image.info.height / divisor;
        }
        Ref<BaseTexture> texture;
        const Result r = CreateTextureFromImage(*device.device, image, load, texture, &error);
        if (Failed(r)) {
            FUZZ_CHECK(!texture);
        } else {
            FUZZ_CHECK(texture);
            CheckTexture(image, load, *texture);
        }
        texture = nullptr;
        FUZZ_CHECK(device.rec->LiveDefaultPoolObjects() == before);
    }
    return 0;
}
