// A bitmap font's glyph table from its widths file and its texture's picture size, then measuring
// and drawing on the recording device. The input: the picture's width and height (two 16-bit
// little-endian numbers), a flags byte, a size byte (sixteenths), the widths file's length (16
// bits) and its bytes, then the text to draw as 16-bit characters.
//
// Promises: the table is filled exactly when the picture has a size and the file holds 256 bytes;
// otherwise every advance is 0 and every rectangle empty. Every metric is finite; an advance is
// byte + 1 (a space a third of a cell). A measured box is finite and as wide as the sum of the
// advances of the characters up to 255. A string draws exactly when it holds 1 to 512
// characters; no batch ever holds more than 512 glyphs; every vertex written is finite; the
// recording device (which checks each draw against its buffer) refuses none.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenBuffers.h"
#include "render/device/RenderDevice.h"
#include "render/screen/RenFont.h"
#include "render/screen/TextElement.h"
#include "render/states/FixedRenderObjects.h"

namespace {

gfx::Ref<gfx::RecordingSystem>& System() {
    static gfx::Ref<gfx::RecordingSystem> system{new gfx::RecordingSystem()};
    return system;
}

RenFont& Font() {
    static RenFont* font = [] {
        System()->Log().SetOn(false);
        gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(System()); });
        CreateFixedRenderObjects();
        RenderDevice& device = RenderDevice::Instance();
        device.CreateD3D();
        device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        // The files are missing; the table comes from the input.
        return new RenFont("fuzz_font.dds", "fuzz_font.dat");
    }();
    return *font;
}

bool Finite(const FloatRect& r) {
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.bottom) && std::isfinite(r.right);
}

uint32_t U16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }

void CheckWritten(RenFont& font, int32_t glyphs) {
    void* data = nullptr;
    gfx::VertexBuffer* buffer = font.GetVertexBuffer() ? font.GetVertexBuffer()->GetBuffer() : nullptr;
    if (!buffer || buffer->Lock(0, 0, &data, gfx::kLockReadOnly) != gfx::kOk) return;
    const auto* v = static_cast<const TextVertex*>(data);
    for (int32_t i = 0; i < 6 * glyphs; ++i)
        FUZZ_CHECK(std::isfinite(v[i].x) && std::isfinite(v[i].y) && std::isfinite(v[i].u) && std::isfinite(v[i].v));
    buffer->Unlock();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    RenFont& font = Font();
    const uint32_t width = U16(data), height = U16(data + 2);
    const uint32_t flags = data[4];
    const float scale = static_cast<float>(data[5]) / 16.0f;
    const size_t widthsSize = std::min<size_t>(U16(data + 6), size - 8);
    const uint8_t* widths = data + 8;
    std::wstring text;
    for (size_t i = 8 + widthsSize; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(U16(data + i)));

    font.LoadGlyphMetrics(width, height, widths, widthsSize);
    const bool filled = width > 0 && height > 0 && widthsSize >= 256;
    FUZZ_CHECK(font.HasGlyphTable() == filled);
    FUZZ_CHECK(std::isfinite(font.GetCellWidth()) && std::isfinite(font.GetCellHeight()));
    for (uint32_t c = 0; c < 256; ++c) {
        FUZZ_CHECK(Finite(font.GetGlyphRect(c)));
        const float expected = !filled ? 0.0f : c == 32 ? font.GetCellWidth() * 0.33f : widths[c] + 1.0f;
        FUZZ_CHECK(font.GetAdvance(c) == expected);
        if (!filled) FUZZ_CHECK(font.GetGlyphRect(c) == FloatRect{});
    }

    const FloatRect box = font.MeasureString(text, 10.0f, 20.0f, scale, flags);
    FUZZ_CHECK(Finite(box));
    double sum = 0.0;
    for (wchar_t c : text)
        if (static_cast<uint32_t>(c) <= 255) sum += double{scale} * font.GetAdvance(static_cast<uint32_t>(c));
    FUZZ_CHECK(std::fabs((box.right - box.left) - sum) <= 1e-3 * (1.0 + sum));

    gfx::RecordingDevice* device = System()->CurrentDevice();
    const uint64_t refused = device ? device->RefusedDrawCount() : 0;
    const bool drawable = !text.empty() && text.size() <= 512;
    // On its own, then twice in one batch (the second may flush the first).
    FUZZ_CHECK(font.DrawString(text, 0.0f, 0.0f, 0xFFFFFFFF, 0x00000000, scale, flags) == (drawable ? 1 : 0));
    font.BeginBatch();
    for (int round = 0; round < 2; ++round) {
        const int32_t before = font.GetGlyphCount();
        FUZZ_CHECK(font.DrawString(text, 5.0f, 5.0f, 0xFFFFFFFF, 0xFFFFFFFF, scale, flags) == (drawable ? 1 : 0));
        FUZZ_CHECK(font.GetGlyphCount() <= RenFont::kMaxGlyphs);
        if (!drawable) FUZZ_CHECK(font.GetGlyphCount() == before);
    }
    TextElement element;
    element.Init(text, 1.0f, 2.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, scale, flags);
    element.masked = (flags & 1) != 0;
    font.DrawTextRecord(element);
    FUZZ_CHECK(font.GetGlyphCount() <= RenFont::kMaxGlyphs);
    const int32_t pending = font.GetGlyphCount();
    font.EndBatch();
    CheckWritten(font, pending);
    if (device) FUZZ_CHECK(device->RefusedDrawCount() == refused);
    return 0;
}
