/*
 * Stands in for a graphics adapter and device without drawing through hardware: calls are checked
 * against a RecordingConfig, written to a shared CallLog and applied to images in memory. A
 * configuration comes from the defaults or a text, goes into RecordingSystem, and CreateDevice
 * turns one of its adapters into a RecordingDevice. Surfaces keep their content as zero, one
 * colour, a chain of stretches or real pixels, and work out bytes only when somebody reads or
 * locks them. Buffers are shared between surfaces until one writes. Default-pool objects are
 * counted in the shared State, and Reset succeeds only when that count is zero.
 */
#include "platform/gfx/RecordingGfx.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/gfx/ProgramContract.h"
#include "platform/gfx/RecordingObjects.h"
#include "platform/os/Os.h"

namespace gfx {

namespace rec {

// Eight digits whatever the value, so log entries line up and compare as text: 255 gives
// "0x000000FF". The longest text is ten characters and a terminator, which fits the sixteen.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Success leaves the entry bare and only another result is appended, so a log line without " = "
// is a call that answered kOk.
std::string WithResult(std::string entry, Result r) {
    if (r != kOk) {
        entry += " = ";
        entry += ResultName(r);
    }
    return entry;
}

// The serial number stands for the object in the log because an address would differ from run to
// run. An object that is not a Named gives "?", and no object gives "null".
std::string NameOf(const Resource* object) {
    if (!object) return "null";
    const auto* named = dynamic_cast<const Named*>(object);
    return named ? "#" + std::to_string(named->Serial()) : "?";
}

namespace {

uint8_t Channel(uint32_t colour, int shift) { return static_cast<uint8_t>((colour >> shift) & 0xFF); }

// A float as a 16-bit float, rounded to nearest; the colour channels here lie in 0 to 1.
uint16_t Half(float value) {
    // The float's bits are taken apart by hand: the sign moves from bit 31 to bit 15, and the
    // exponent changes its bias from 127 to 15. For 1.0 the bits are 0x3F800000, so the exponent
    // is 127 - 127 + 15 = 15, the mantissa 0 and the answer 15 << 10 = 0x3C00.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000;
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFF;
    // Values too small for a normal half become a signed zero; subnormal halves are not made. The
    // smallest channel above zero, 1/255, has the exponent 7 here, so no colour step is lost to
    // this.
    if (exponent <= 0) return static_cast<uint16_t>(sign);
    if (exponent >= 31) return static_cast<uint16_t>(sign | 0x7C00);
    // Thirteen mantissa bits are dropped, and 0x1000 is half of the lowest bit that stays, so
    // adding it first rounds instead of cutting.
    mantissa += 0x1000;  // round
    // Rounding can carry out of the 23 mantissa bits. The mantissa is then zero and the exponent
    // one higher; without this case the carry would be merged into the exponent bits by the OR
    // below, which is wrong when the exponent is odd.
    if (mantissa & 0x800000) return static_cast<uint16_t>(sign | ((exponent + 1) << 10));
    return static_cast<uint16_t>(sign | (exponent << 10) | (mantissa >> 13));
}

}  // namespace

// Writes one pixel of the format from a colour laid out as 0xAARRGGBB. `out` must have room for
// the widest format handled, four floats or 16 bytes, which is why callers pass a 16-byte array.
// Integer formats build `value` and share the byte loop at the end; float formats write straight
// to `out` and return.
void PackColour(uint32_t format, uint32_t colour, uint8_t* out) {
    const uint32_t a = Channel(colour, 24), r = Channel(colour, 16), g = Channel(colour, 8), b = Channel(colour, 0);
    // Float formats store red first, so a one-channel format takes red alone and a two-channel one
    // takes red and green.
    const float channels[4] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};  // R, G, B, A
    auto floats = [&](int count) {
        for (int i = 0; i < count; ++i) std::memcpy(out + 4 * i, &channels[i], 4);
    };
    auto halves = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const uint16_t h = Half(channels[i]);
            std::memcpy(out + 2 * i, &h, 2);
        }
    };
    uint32_t value = 0;
    switch (format) {
        case kFmtA8R8G8B8:
        case kFmtX8R8G8B8: value = colour; break;
        case kFmtR8G8B8: value = colour & 0xFFFFFF; break;
        case kFmtA8B8G8R8:
        case kFmtX8B8G8R8: value = (a << 24) | (b << 16) | (g << 8) | r; break;
        // Narrow channels keep their high bits. 0xFFFF8000 has red 255, green 128 and blue 0,
        // which become 31, 32 and 0, so the value is 0xF800 + 0x0400 = 0xFC00, stored as the bytes
        // 00 FC.
        case kFmtR5G6B5: value = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); break;
        case kFmtX1R5G5B5:
        // One bit of alpha: 128 and above sets it, 127 and below clears it. The X format gets the
        // same bit although it has no alpha to read.
        case kFmtA1R5G5B5: value = ((a >= 128) ? 0x8000u : 0u) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); break;
        case kFmtA4R4G4B4: value = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); break;
        case kFmtA8: value = a; break;
        // The weights add up to 256, so the shift by 8 divides them out again and white stays 255.
        case kFmtL8: value = (r * 77 + g * 150 + b * 29) >> 8; break;
        case kFmtR16F: halves(1); return;
        case kFmtG16R16F: halves(2); return;
        case kFmtA16B16G16R16F: halves(4); return;
        case kFmtR32F: floats(1); return;
        case kFmtG32R32F: floats(2); return;
        case kFmtA32B32G32R32F: floats(4); return;
        default: break;
    }
    // The lowest byte goes first. A format not handled above still has value 0, so its pixel is
    // zeros, up to four bytes; a format with no bytes per pixel writes nothing.
    for (uint32_t i = 0; i < BytesPerPixel(format) && i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Tells which formats can be drawn to. The integer formats always can; the float formats follow
// `floatTargets`, which an adapter may switch off. Callers asking about a display or a back buffer
// pass false, so a float format is refused there on any adapter.
bool IsColourFormat(uint32_t format, bool floatTargets) {
    switch (format) {
        case kFmtA8R8G8B8:
        case kFmtX8R8G8B8:
        case kFmtA8B8G8R8:
        case kFmtX8B8G8R8:
        case kFmtR8G8B8:
        case kFmtR5G6B5:
        case kFmtX1R5G5B5:
        case kFmtA1R5G5B5:
        case kFmtA4R4G4B4:
        case kFmtA8:
        case kFmtL8: return true;
        case kFmtR16F:
        case kFmtG16R16F:
        case kFmtA16B16G16R16F:
        case kFmtR32F:
        case kFmtG32R32F:
        case kFmtA32B32G32R32F: return floatTargets;
        default: return false;
    }
}

// Cuts the rectangle to the image in place and tells whether anything is left. The rectangle is
// changed even when the answer is false, so callers that need the original keep a copy. An
// inverted rectangle counts as empty.
bool Clip(Rect& rect, uint32_t width, uint32_t height) {
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    // Compared as 64-bit numbers, so that a width above the int32_t range does not turn negative
    // and empty the rectangle.
    rect.right = static_cast<int32_t>(std::min<int64_t>(rect.right, width));
    rect.bottom = static_cast<int32_t>(std::min<int64_t>(rect.bottom, height));
    return rect.left < rect.right && rect.top < rect.bottom;
}

// Gives the number of mip levels to make. Zero asks for the whole chain, and a request longer than
// the chain is cut to it. A largest side of 256 can be halved eight times down to 1, so its chain
// is 9: levels 0 gives 9, 4 gives 4 and 20 gives 9.
uint32_t ChainLength(uint32_t largestSide, uint32_t levels) {
    uint32_t chain = 1;
    while ((largestSide >> chain) > 0) ++chain;
    return (levels == 0 || levels > chain) ? chain : levels;
}

// ---- Surfaces ---------------------------------------------------------------------------------

namespace {

// Along one axis, for each pixel from `lo` to `hi` of the last image of the stretches, the
// pixel of the first image it is taken from. A stretch fills the pixel `i` places into its
// rectangle from the one `i * taken / filled` places into the rectangle it takes (rounded
// down), the sizes being the rectangles' along that axis.
template <class Step>
std::vector<uint32_t> TakenFrom(const std::vector<Step>& steps, int32_t lo, int32_t hi, bool vertical) {
    // The answer is worked out backwards, from the last stretch to the first. With 8 pixels
    // stretched to 4 and those to 2, pixel 1 of the last image comes from 1 * 4 / 2 = 2 of the
    // middle one, and that from 2 * 8 / 4 = 4 of the first. Rounding down happens at every step,
    // as it would if each image had been made in turn, so the steps cannot be merged into one
    // scale.
    std::vector<uint32_t> at;
    at.reserve(static_cast<size_t>(hi - lo));
    for (int64_t i = lo; i < hi; ++i) {
        int64_t v = i;
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            const Rect& f = step->from;
            const Rect& t = step->to;
            const int64_t from = vertical ? f.top : f.left, fromSize = vertical ? f.bottom - f.top : f.right - f.left;
            const int64_t to = vertical ? t.top : t.left, toSize = vertical ? t.bottom - t.top : t.right - t.left;
            // The `to` rectangle must not be empty, as its size is the divisor. `v` has to lie
            // inside it: kept steps fill their whole image, so a pixel taken from that image is
            // always within the rectangle of the step before. The 64-bit type keeps the product
            // from overflowing.
            v = from + (v - to) * fromSize / toSize;
        }
        at.push_back(static_cast<uint32_t>(v));
    }
    return at;
}

// Copies the pixels the columns and rows name from `source` into the rectangle of `dest`
// whose top left corner is (left, top).
void CopyTaken(const uint8_t* source, uint32_t sourcePitch, const std::vector<uint32_t>& columns,
               const std::vector<uint32_t>& rows, uint32_t bpp, uint8_t* dest, uint32_t destPitch, uint32_t left,
               uint32_t top) {
    // When the columns follow one another without gaps or repeats, as in an unscaled copy, each
    // row is a single memcpy; otherwise pixels are copied one by one. Rows may still repeat or
    // skip in both cases.
    bool straight = true;  // one run of source pixels a row
    for (size_t x = 1; x < columns.size() && straight; ++x) straight = columns[x] == columns[0] + x;
    for (size_t y = 0; y < rows.size(); ++y) {
        const uint8_t* in = source + static_cast<size_t>(rows[y]) * sourcePitch;
        uint8_t* out = dest + (top + y) * static_cast<size_t>(destPitch) + static_cast<size_t>(left) * bpp;
        // An empty list of columns leaves `straight` true, so it is tested before columns[0] is
        // read.
        if (straight && !columns.empty()) {
            std::memcpy(out, in + static_cast<size_t>(columns[0]) * bpp, columns.size() * bpp);
            continue;
        }
        for (size_t x = 0; x < columns.size(); ++x)
            std::memcpy(out + x * bpp, in + static_cast<size_t>(columns[x]) * bpp, bpp);
    }
}

// Stretches kept on an image before its pixels are worked out; one more takes the source's
// pixels out first.
constexpr size_t kMostKeptSteps = 8;

}  // namespace

// `counts` tells whether this surface is itself counted as a live default-pool object. Levels of a
// texture pass false, because the texture counts once for all of them, and so does the back
// buffer, which the device checks by its references. The base is built from *state before the
// member moves the pointer away, and that order must stay.
RecSurface::RecSurface(std::shared_ptr<State> state, const SurfaceDesc& desc, bool counts, Resource* container)
    : Named(*state), m_Counted(std::move(state), counts), m_Desc(desc) {
    SetContainer(container);
    m_Pitch = RowPitch(desc.format, desc.width);
}

// Rows of a block-compressed format are rows of blocks, so RowCount rather than the height gives
// how many pitches the image takes.
size_t RecSurface::ByteCount() const {
    return static_cast<size_t>(m_Pitch) * RowCount(m_Desc.format, m_Desc.height);
}

// Hands out a pointer into this image's pixels. Render targets and depth surfaces cannot be
// locked, and a second lock is refused until UnlockRect. A rectangle must lie wholly inside the
// image and not be empty; it only moves the start of the bits, while the pitch stays that of the
// full row. `out` is cleared first, so a refused lock leaves no pointer behind.
Result RecSurface::LockRect(LockedRect& out, const Rect* rect, uint32_t) {
    out = {};
    if (m_Locked || (m_Desc.usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0) return kErrInvalidCall;
    size_t offset = 0;
    if (rect) {
        const Rect r = *rect;
        if (r.left < 0 || r.top < 0 || r.right > static_cast<int64_t>(m_Desc.width) ||
            r.bottom > static_cast<int64_t>(m_Desc.height) || r.left >= r.right || r.top >= r.bottom)
            return kErrInvalidCall;
        // Block formats store squares of 4 by 4 pixels, so the corner is counted in blocks and
        // rounded down to one. With 8-byte blocks, left 8 and top 4 give one pitch plus 2 * 8 = 16
        // bytes.
        const uint32_t block = BytesPerBlock(m_Desc.format);
        if (block)
            offset = static_cast<size_t>(r.top / 4) * m_Pitch + static_cast<size_t>(r.left / 4) * block;
        else
            offset = static_cast<size_t>(r.top) * m_Pitch + static_cast<size_t>(r.left) * BytesPerPixel(m_Desc.format);
    }
    // The bits handed out are written at will: they are this image's alone until unlocked.
    Bytes& pixels = OwnPixels();
    // While this is set the pointer given out must stay valid. The content is now real pixels in a
    // buffer nobody shares, and FillAll, CopyFrom and StretchFrom test the flag so that they write
    // into that buffer instead of replacing it.
    m_Locked = true;
    out.pitch = static_cast<int32_t>(m_Pitch);
    out.bits = pixels.data() + offset;
    return kOk;
}

Result RecSurface::UnlockRect() {
    if (!m_Locked) return kErrInvalidCall;
    m_Locked = false;
    return kOk;
}

// Turns whatever form the content is kept in into real pixels and returns them. What the image
// shows does not change, only how it is stored, so it may be called on a source that is merely
// read. The buffer may still be shared with other surfaces afterwards: read through this, but
// write through OwnPixels.
const RecSurface::Bytes& RecSurface::Materialise() {
    switch (m_Content) {
        case Content::kPixels: return *m_Pixels;
        case Content::kZero: m_Pixels = std::make_shared<Bytes>(ByteCount(), 0); break;
        // The colour was kept unpacked and is put into the surface's format only here. FillAll
        // refuses formats without a size per pixel, so `bpp` is not zero for a colour it has kept.
        case Content::kColour: {
            m_Pixels = std::make_shared<Bytes>(ByteCount(), 0);
            const uint32_t bpp = BytesPerPixel(m_Desc.format);
            uint8_t pixel[16] = {};
            PackColour(m_Desc.format, m_Colour, pixel);
            for (uint32_t y = 0; y < m_Desc.height; ++y) {
                uint8_t* row = m_Pixels->data() + static_cast<size_t>(y) * m_Pitch;
                for (uint32_t x = 0; x < m_Desc.width; ++x) std::memcpy(row + static_cast<size_t>(x) * bpp, pixel, bpp);
            }
            break;
        }
        // In this form m_Pixels is not this image but the first one of the chain, with
        // m_SourcePitch as its row length, and m_Steps leads from there to here. The result needs
        // a new buffer, since the old one may belong to other surfaces and may have another size.
        case Content::kStretched: {
            auto pixels = std::make_shared<Bytes>(ByteCount(), 0);
            CopyTaken(m_Pixels->data(), m_SourcePitch,
                      TakenFrom(m_Steps, 0, static_cast<int32_t>(m_Desc.width), false),
                      TakenFrom(m_Steps, 0, static_cast<int32_t>(m_Desc.height), true), BytesPerPixel(m_Desc.format),
                      pixels->data(), m_Pitch, 0, 0);
            m_Pixels = std::move(pixels);
            m_Steps.clear();
            break;
        }
    }
    m_Content = Content::kPixels;
    return *m_Pixels;
}

// Gives pixels that can be written without changing another surface. After CopyFrom two surfaces
// hold the same buffer; the first to write gets a copy here and the other keeps the old bytes. A
// surface that keeps a stretch of this one is protected in the same way and still sees the pixels
// as they were when it was stretched. All writes to pixels must come through here.
RecSurface::Bytes& RecSurface::OwnPixels() {
    Materialise();
    if (m_Pixels.use_count() > 1) m_Pixels = std::make_shared<Bytes>(*m_Pixels);
    return *m_Pixels;
}

// Keeps a whole-image fill as one colour, without touching memory per pixel. The old buffer and
// steps are let go, as nothing of the former content can show any more.
void RecSurface::FillAll(uint32_t colour) {
    if (BytesPerPixel(m_Desc.format) == 0) return;
    if (m_Locked) {
        // The locked bits must see the fill.
        Fill({0, 0, static_cast<int32_t>(m_Desc.width), static_cast<int32_t>(m_Desc.height)}, colour);
        return;
    }
    m_Content = Content::kColour;
    m_Colour = colour;
    m_Pixels.reset();
    m_Steps.clear();
}

// Writes the colour into part of the image at once. The rectangle is not checked here: it must
// already be clipped to the image, or the rows run outside the buffer. An empty one writes
// nothing.
void RecSurface::Fill(const Rect& rect, uint32_t colour) {
    const uint32_t bpp = BytesPerPixel(m_Desc.format);
    if (bpp == 0) return;
    Bytes& pixels = OwnPixels();
    uint8_t pixel[16] = {};
    PackColour(m_Desc.format, colour, pixel);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint8_t* row = pixels.data() + static_cast<size_t>(y) * m_Pitch;
        for (int32_t x = rect.left; x < rect.right; ++x) std::memcpy(row + static_cast<size_t>(x) * bpp, pixel, bpp);
    }
}

// Makes this image equal to `source`. Normally only the stored form is taken over and the buffer
// shared, so no pixels are copied until one side writes. Unless the source is one plain colour or
// zero, both must have the same size and format: the locked path copies the source's byte count
// into this buffer, and shared pixels are read with this surface's own pitch.
void RecSurface::CopyFrom(RecSurface& source) {
    if (m_Locked || source.m_Locked) {
        // Locked bits are written through a pointer: no sharing with them.
        const Bytes& in = source.Materialise();
        Bytes& out = OwnPixels();
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    m_Content = source.m_Content;
    m_Colour = source.m_Colour;
    m_SourcePitch = source.m_SourcePitch;
    m_Pixels = source.m_Pixels;
    m_Steps = source.m_Steps;
}

// Scales `from` of the source into `to` of this image. Both rectangles must be non-empty and
// inside their images, the formats equal and the two surfaces different; StretchRect checks all of
// this first. A stretch that covers this whole image replaces what was there, so it can be kept as
// a step and worked out later. A partial one has to be merged with the old pixels and is done now.
void RecSurface::StretchFrom(RecSurface& source, const Rect& from, const Rect& to) {
    const uint32_t bpp = BytesPerPixel(m_Desc.format);
    const bool wholeSource = from.left == 0 && from.top == 0 && from.right == static_cast<int32_t>(source.m_Desc.width) &&
                             from.bottom == static_cast<int32_t>(source.m_Desc.height);
    const bool wholeDest = to.left == 0 && to.top == 0 && to.right == static_cast<int32_t>(m_Desc.width) &&
                           to.bottom == static_cast<int32_t>(m_Desc.height);
    if (wholeDest && !m_Locked && !source.m_Locked) {
        if (source.m_Content == Content::kZero || source.m_Content == Content::kColour ||
            (wholeSource && source.m_Desc.width == m_Desc.width && source.m_Desc.height == m_Desc.height)) {
            // Every pixel the same, or a copy of the whole image.
            CopyFrom(source);
            return;
        }
        // Each kept step adds work for every column and row, so a chain may not grow without end.
        // A source that already has eight steps gets its pixels first, and this image then starts
        // again with one step.
        if (source.m_Content == Content::kStretched && source.m_Steps.size() >= kMostKeptSteps) source.Materialise();
        // A stretch of a stretch refers to the first image and not to the one between. If the
        // source keeps an 8 to 4 step and this call goes from 4 to 2, this image holds both steps
        // and the buffer of the 8-wide image. The pitch must be that image's too, hence the choice
        // below.
        std::vector<Step> steps = source.m_Content == Content::kStretched ? source.m_Steps : std::vector<Step>{};
        steps.push_back({from, to});
        m_SourcePitch = source.m_Content == Content::kStretched ? source.m_SourcePitch : source.m_Pitch;
        m_Pixels = source.m_Pixels;
        m_Steps = std::move(steps);
        m_Content = Content::kStretched;
        return;
    }
    // A part of this image (or locked bits): the pixels are copied now.
    Bytes& out = OwnPixels();
    // A plain source needs no scaling and can keep its compact form; asking it for its pixels
    // would fill a whole buffer just to read one value. For zero content `pixel` stays all zeros.
    if (source.m_Content == Content::kZero || source.m_Content == Content::kColour) {
        uint8_t pixel[16] = {};
        if (source.m_Content == Content::kColour) PackColour(m_Desc.format, source.m_Colour, pixel);
        for (int32_t y = to.top; y < to.bottom; ++y) {
            uint8_t* row = out.data() + static_cast<size_t>(y) * m_Pitch;
            for (int32_t x = to.left; x < to.right; ++x) std::memcpy(row + static_cast<size_t>(x) * bpp, pixel, bpp);
        }
        return;
    }
    const Bytes& in = source.Materialise();
    // The same routine as for kept steps, run with a single step and over the target rectangle
    // only, so a stretch gives the same pixels whether it is done now or later.
    const std::vector<Step> step{{from, to}};
    CopyTaken(in.data(), source.m_Pitch, TakenFrom(step, to.left, to.right, false),
              TakenFrom(step, to.top, to.bottom, true), bpp, out.data(), m_Pitch, static_cast<uint32_t>(to.left),
              static_cast<uint32_t>(to.top));
}

// Null comes back both for a null surface and for one of another class, so callers that accept
// null must test the surface itself as well.
RecSurface* AsRec(Surface* surface) { return dynamic_cast<RecSurface*>(surface); }

// ---- Textures ---------------------------------------------------------------------------------

RecTexture::RecTexture(std::shared_ptr<State> state, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                       uint32_t format, uint32_t pool)
    : Named(*state), m_Counted(state, pool == kPoolDefault), m_Pool(pool) {
    // Each level halves both sides but never goes below 1: level 7 of a 256 by 64 texture is 2 by
    // 1. The levels do not count towards the default pool, as the texture has already counted
    // itself, and they name the texture as their container. `state` is copied and not moved,
    // because every level needs it.
    for (uint32_t i = 0; i < levels; ++i) {
        SurfaceDesc desc{format, kRTypeSurface, usage, pool, std::max(1u, width >> i), std::max(1u, height >> i)};
        m_Levels.push_back(std::make_unique<RecSurface>(state, desc, false, this));
    }
}

Result RecTexture::GetLevelDesc(uint32_t level, SurfaceDesc& out) const {
    if (level >= m_Levels.size()) return kErrInvalidCall;
    out = m_Levels[level]->GetDesc();
    return kOk;
}

// The texture keeps owning the level; the caller gets a reference to the same surface, so writes
// through it are seen by the texture. A level that does not exist leaves `out` null.
Result RecTexture::GetSurfaceLevel(uint32_t level, Ref<Surface>& out) {
    out = nullptr;
    if (level >= m_Levels.size()) return kErrInvalidCall;
    out = Ref<Surface>(m_Levels[level].get());
    return kOk;
}

Result RecTexture::LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) {
    if (level >= m_Levels.size()) return kErrInvalidCall;
    return m_Levels[level]->LockRect(out, rect, flags);
}

Result RecTexture::UnlockRect(uint32_t level) {
    if (level >= m_Levels.size()) return kErrInvalidCall;
    return m_Levels[level]->UnlockRect();
}

RecCubeTexture::RecCubeTexture(std::shared_ptr<State> state, uint32_t edge, uint32_t levels, uint32_t usage,
                               uint32_t format, uint32_t pool)
    : Named(*state), m_Counted(state, pool == kPoolDefault), m_Pool(pool), m_LevelCount(levels) {
    // Surfaces are stored face by face, each with its full run of levels. Face depends on this
    // order.
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t i = 0; i < levels; ++i) {
            const uint32_t side = std::max(1u, edge >> i);
            SurfaceDesc desc{format, kRTypeSurface, usage, pool, side, side};
            m_Surfaces.push_back(std::make_unique<RecSurface>(state, desc, false, this));
        }
}

// The one place where a face and level become an index: with three levels, face 2 level 1 is 2 * 3
// + 1 = 7. Null means out of range, and the public methods turn that into kErrInvalidCall.
RecSurface* RecCubeTexture::Face(uint32_t face, uint32_t level) const {
    if (face >= 6 || level >= m_LevelCount) return nullptr;
    return m_Surfaces[static_cast<size_t>(face) * m_LevelCount + level].get();
}

// All six faces are made with the same sizes, so face 0 answers for any of them.
Result RecCubeTexture::GetLevelDesc(uint32_t level, SurfaceDesc& out) const {
    RecSurface* s = Face(0, level);
    if (!s) return kErrInvalidCall;
    out = s->GetDesc();
    return kOk;
}

Result RecCubeTexture::GetCubeMapSurface(uint32_t face, uint32_t level, Ref<Surface>& out) {
    out = nullptr;
    RecSurface* s = Face(face, level);
    if (!s) return kErrInvalidCall;
    out = Ref<Surface>(s);
    return kOk;
}

Result RecCubeTexture::LockRect(uint32_t face, uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) {
    out = {};
    RecSurface* s = Face(face, level);
    return s ? s->LockRect(out, rect, flags) : kErrInvalidCall;
}

Result RecCubeTexture::UnlockRect(uint32_t face, uint32_t level) {
    RecSurface* s = Face(face, level);
    return s ? s->UnlockRect() : kErrInvalidCall;
}

RecVolumeTexture::RecVolumeTexture(std::shared_ptr<State> state, uint32_t width, uint32_t height, uint32_t depth,
                                   uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool)
    : Named(*state), m_Counted(std::move(state), pool == kPoolDefault), m_Pool(pool) {
    // Unlike surfaces, volume levels get their zeroed bytes straight away and have no compact form
    // or sharing, so LockBox can point into them without preparing anything.
    for (uint32_t i = 0; i < levels; ++i) {
        Level level;
        level.desc = {format, kRTypeVolume, usage, pool, std::max(1u, width >> i), std::max(1u, height >> i),
                      std::max(1u, depth >> i)};
        level.rowPitch = RowPitch(format, level.desc.width);
        // A slice is one full image of the level, and the slices lie one after another without
        // gaps; LockBox relies on both pitches to find a corner.
        level.slicePitch = level.rowPitch * RowCount(format, level.desc.height);
        level.bytes.assign(static_cast<size_t>(level.slicePitch) * level.desc.depth, 0);
        m_Levels.push_back(std::move(level));
    }
}

Result RecVolumeTexture::GetLevelDesc(uint32_t level, VolumeDesc& out) const {
    if (level >= m_Levels.size()) return kErrInvalidCall;
    out = m_Levels[level].desc;
    return kOk;
}

// Locks one level, independently of the others. A box must be non-empty and within the level; the
// coordinates are compared with unsigned sizes, so no test for negative values is needed. As with
// surfaces, the box moves only the start of the bits and the pitches stay those of the whole
// level.
Result RecVolumeTexture::LockBox(uint32_t level, LockedBox& out, const Box* box, uint32_t) {
    out = {};
    if (level >= m_Levels.size() || m_Levels[level].locked) return kErrInvalidCall;
    Level& l = m_Levels[level];
    size_t offset = 0;
    if (box) {
        if (box->left >= box->right || box->top >= box->bottom || box->front >= box->back ||
            box->right > l.desc.width || box->bottom > l.desc.height || box->back > l.desc.depth)
            return kErrInvalidCall;
        const uint32_t block = BytesPerBlock(l.desc.format);
        // With slices of 1024 bytes, rows of 64 and 4 bytes per pixel, front 2, top 3, left 5
        // start at 2048 + 192 + 20 = 2260. In block formats top and left are counted in blocks of
        // four, while front still counts single slices.
        offset = static_cast<size_t>(box->front) * l.slicePitch +
                 (block ? static_cast<size_t>(box->top / 4) * l.rowPitch + static_cast<size_t>(box->left / 4) * block
                        : static_cast<size_t>(box->top) * l.rowPitch +
                              static_cast<size_t>(box->left) * BytesPerPixel(l.desc.format));
    }
    l.locked = true;
    out.rowPitch = static_cast<int32_t>(l.rowPitch);
    out.slicePitch = static_cast<int32_t>(l.slicePitch);
    out.bits = l.bytes.data() + offset;
    return kOk;
}

Result RecVolumeTexture::UnlockBox(uint32_t level) {
    if (level >= m_Levels.size() || !m_Levels[level].locked) return kErrInvalidCall;
    m_Levels[level].locked = false;
    return kOk;
}

// Nothing is drawn; the call is only logged, with the text narrowed to code page 1252. The answer
// is the font's height for any text that is not empty, without measuring it against the rectangle
// or counting its lines.
int RecFont::DrawText(const std::wstring& text, const Rect& rect, uint32_t format, uint32_t colour) {
    CallLog& log = *m_Counted.GetState().log;
    if (log.On()) {
        std::ostringstream entry;
        entry << "DrawText \"" << plat::WideToNarrow1252(text) << "\" " << rect.left << ' ' << rect.top << ' '
              << rect.right << ' ' << rect.bottom << ' ' << Hex(format) << ' ' << Hex(colour);
        log.Add(entry.str());
    }
    return text.empty() ? 0 : m_Desc.height;
}

}  // namespace rec

using namespace rec;

// ---- Configuration ------------------------------------------------------------------------------

Caps RecordingCaps(uint32_t shaderVersion) {
    // Builds the abilities of an adapter whose vertex and pixel stages both have the given
    // version. Version 0 means no shaders and therefore no vertex constants either. Fields not set
    // here keep the defaults of Caps, among them the texture size limits that the create calls
    // test.
    Caps caps;
    caps.vertexShaderVersion = shaderVersion;
    caps.pixelShaderVersion = shaderVersion;
    caps.maxVertexShaderConst = shaderVersion ? kMaxVertexConstants : 0;
    caps.maxUserClipPlanes = kMaxClipPlanes;
    caps.stencilCaps = 0x1FF;  // every operation, both sides
    caps.srcBlendCaps = caps.destBlendCaps = 0x1FFF | kBlendCapsBlendFactor;
    caps.textureCaps = kTextureCapsPerspective | kTextureCapsAlpha | kTextureCapsProjected | kTextureCapsCubeMap |
                       kTextureCapsVolumeMap | kTextureCapsMipMap | kTextureCapsMipVolumeMap | kTextureCapsMipCubeMap;
    caps.primitiveMiscCaps = kMiscCapsMaskZ | kMiscCapsCullNone | kMiscCapsCullCw | kMiscCapsCullCcw |
                             kMiscCapsColorWriteEnable | kMiscCapsTssArgTemp | kMiscCapsBlendOp |
                             kMiscCapsSeparateAlphaBlend;
    caps.rasterCaps = kRasterCapsDepthBias | kRasterCapsScissorTest | kRasterCapsAnisotropy;
    caps.maxAnisotropy = 16;
    caps.maxStreamStride = 255;
    return caps;
}

// One adapter with version 2.0 shaders, used when no configuration is given and as the base of the
// shader profiles.
RecordingConfig DefaultRecordingConfig() {
    RecordingAdapter adapter;
    adapter.identifier.driver = "recording.drv";
    adapter.identifier.description = "Recording Graphics Adapter";
    adapter.identifier.deviceName = "\\\\.\\DISPLAY1";
    adapter.identifier.vendorId = 0x1234;
    adapter.identifier.deviceId = 0x0001;
    adapter.caps = RecordingCaps(ShaderVersion(2, 0));
    adapter.caps.pixelShaderVersion = ShaderVersion(2, 0);
    adapter.caps.vertexShaderVersion = ShaderVersion(2, 0);
    adapter.caps.maxVertexShaderConst = 256;
    // Four sizes at three rates add twelve modes, ordered by size and then by rate.
    // EnumAdapterModes hands them out in this order, so changing it changes what an index means.
    const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    for (uint32_t format : {kFmtX8R8G8B8})
        for (auto& size : sizes)
            // 70 Hz is the rate the game's forced "-m" modes ask for.
            for (uint32_t refresh : {60u, 70u, 75u})
                adapter.modes.push_back({size[0], size[1], refresh, format});
    RecordingConfig config;
    config.adapters.push_back(adapter);
    return config;
}

// The default adapter with only its shader versions and vendor replaced; modes, device id and the
// other abilities stay as they are. Vertex and pixel versions both start at 2.0 and each profile
// changes just what differs: kNoPixelPrograms sets the pixel version to 0 and keeps vertex
// programs at 2.0.
RecordingConfig RecordingProfileConfig(RecordingShaderProfile profile, uint32_t vendorId) {
    RecordingConfig config = DefaultRecordingConfig();
    RecordingAdapter& adapter = config.adapters.front();
    uint32_t vertex = ShaderVersion(2, 0), pixel = ShaderVersion(2, 0);
    switch (profile) {
        case RecordingShaderProfile::kShaders11:
            vertex = pixel = ShaderVersion(1, 1);
            break;
        case RecordingShaderProfile::kVertex20Pixel14:
            pixel = ShaderVersion(1, 4);
            break;
        case RecordingShaderProfile::kShaders20:
            break;
        case RecordingShaderProfile::kNoPixelPrograms:
            pixel = 0;
            break;
    }
    adapter.caps.vertexShaderVersion = vertex;
    adapter.caps.pixelShaderVersion = pixel;
    adapter.identifier.vendorId = vendorId;
    return config;
}

namespace {
// Only these five formats can be named in a configuration, spelled just as FormatName writes them.
// `out` is left alone when the name is unknown.
bool ParseFormat(const std::string& name, uint32_t& out) {
    for (uint32_t f : {kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtR5G6B5, kFmtX1R5G5B5, kFmtA1R5G5B5})
        if (name == FormatName(f)) {
            out = f;
            return true;
        }
    return false;
}

// A fixed set of characters, independent of the locale. The carriage return is in it because the
// file is read in binary, where a line ended by CR and LF keeps its CR.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// The line's words, and after each one where the rest of the line starts.
struct Words {
    // Both lists have the same length. For "mode 800" the words are "mode" and "800" and the ends
    // 4 and 8; an end equals the line's length when nothing follows.
    std::vector<std::string> words;
    std::vector<size_t> ends;
};
// Runs of blanks count as one gap, and blanks at the start or end make no empty words. A blank
// line gives two empty lists.
Words SplitWords(const std::string& line) {
    Words w;
    size_t at = 0;
    for (;;) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        if (at == line.size()) return w;
        const size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) ++at;
        w.words.push_back(line.substr(start, at - start));
        w.ends.push_back(at);
    }
}

// A number that is the whole word, in the base, at most `limit`; no sign. Hex may start "0x".
bool WholeNumber(std::string word, int base, uint64_t limit, uint64_t& out) {
    // The prefix goes only when something follows it. A bare "0x" is kept, and then refused
    // because from_chars stops at the x and does not reach the end of the word.
    if (base == 16 && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.erase(0, 2);
    if (word.empty() || word[0] == '-' || word[0] == '+') return false;
    // Reading stops at the first character that is no digit, so "12a" gives 12 but fails the test
    // of the end. A number too large for 64 bits fails through `ec`. `out` may have been written
    // even when the answer is false, so callers must look at the answer first.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out, base);
    return ec == std::errc() && end == word.data() + word.size() && out <= limit;
}

// "<width> <height> <refresh> <format>": the words after the statement's own.
bool ParseMode(const std::vector<std::string>& words, DisplayMode& mode) {
    // Five words, as the statement's own name is counted too. Width and height run from 1 to 65536
    // and the refresh rate from 0 to 1000.
    if (words.size() != 5) return false;
    uint64_t w = 0, h = 0, r = 0;
    const uint64_t kMax = 65536;
    if (!WholeNumber(words[1], 10, kMax, w) || !WholeNumber(words[2], 10, kMax, h) ||
        !WholeNumber(words[3], 10, 1000, r) || w == 0 || h == 0)
        return false;
    // The mode is filled before its format is known to be good, so on a false answer it can hold
    // sizes with format 0 and must be dropped.
    mode = {static_cast<uint32_t>(w), static_cast<uint32_t>(h), static_cast<uint32_t>(r), 0};
    return ParseFormat(words[4], mode.format);
}

// "<major>.<minor>", at most 3.9.
bool ParseShaderVersion(const std::string& word, uint32_t& version) {
    // Both parts must be there: "2" has no dot and "2." no minor number, so both are refused, and
    // so is "1.10", whose minor part is over 9. "0.0" gives plain 0, the value that stands for no
    // shaders, instead of an encoded version.
    const size_t dot = word.find('.');
    uint64_t major = 0, minor = 0;
    if (dot == std::string::npos || !WholeNumber(word.substr(0, dot), 10, 3, major) ||
        !WholeNumber(word.substr(dot + 1), 10, 9, minor))
        return false;
    version = (major == 0 && minor == 0) ? 0 : ShaderVersion(static_cast<uint32_t>(major), static_cast<uint32_t>(minor));
    return true;
}
}  // namespace

// Every word of a line has a meaning: a word the statement does not take refuses the line
// rather than being passed over, so a line is never half understood.
bool ParseRecordingConfig(const std::string& text, RecordingConfig& out, std::string& error) {
    // The configuration is built in a local and moved to `out` only after the last line has been
    // accepted, so a refused text leaves the caller's configuration as it was. A text without
    // statements is accepted and gives no adapters.
    RecordingConfig config;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted as well, so the number in an error matches the one
        // an editor shows.
        ++number;
        // The comment is cut before the words are split, because the ends found by SplitWords are
        // positions in the shortened line. A '#' therefore also ends an adapter's description.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const Words split = SplitWords(line);
        const std::vector<std::string>& words = split.words;
        if (words.empty()) continue;
        // Returns false so that a branch can report and leave in one statement; nothing after it
        // on that line takes effect.
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        const std::string& word = words[0];
        if (word == "adapter") {
            RecordingAdapter adapter;
            uint64_t vendor = 0, device = 0;
            // Four words are required and the rest is free text. In "adapter 1234 1 2.0 Test card"
            // the fourth word ends at position 18, so the description is taken from there and
            // trimmed to "Test card", with its inner blanks kept.
            if (words.size() < 4 || !WholeNumber(words[1], 16, UINT32_MAX, vendor) ||
                !WholeNumber(words[2], 16, UINT32_MAX, device))
                return fail("adapter needs a vendor, a device and a pixel shader version");
            adapter.identifier.vendorId = static_cast<uint32_t>(vendor);
            adapter.identifier.deviceId = static_cast<uint32_t>(device);
            uint32_t version = 0;
            if (!ParseShaderVersion(words[3], version)) return fail("bad pixel shader version");
            // The version given for pixel shaders fills in the vertex stage too, until a
            // vertex-shader statement for the same adapter changes it.
            adapter.caps = RecordingCaps(version);
            // Adapters are numbered in the order of their lines: the size before the push is the
            // index this one will have.
            adapter.caps.adapterOrdinal = static_cast<uint32_t>(config.adapters.size());
            // The rest of the line, without the blanks around it (a line break's CR among them).
            std::string description = line.substr(split.ends[3]);
            const size_t first = description.find_first_not_of(" \t\v\f\r\n");
            description.erase(0, first == std::string::npos ? description.size() : first);
            while (!description.empty() && IsBlank(description.back())) description.pop_back();
            adapter.identifier.description = description;
            adapter.identifier.driver = "recording.drv";
            config.adapters.push_back(adapter);
        } else if (config.adapters.empty()) {
            // The statements below change the adapter named last, through adapters.back(). This
            // test has to come before them, since back() on an empty list is undefined.
            return fail("a statement before the first adapter");
        } else if (word == "desktop" || word == "mode") {
            DisplayMode mode;
            // Shared by both statements: "desktop" replaces the adapter's current mode, so the
            // last one counts, while each "mode" adds to its list and duplicates are kept.
            if (!ParseMode(words, mode)) return fail("a mode needs width, height, refresh and a known format");
            if (word == "desktop")
                config.adapters.back().desktop = mode;
            else
                config.adapters.back().modes.push_back(mode);
        } else if (word == "device-type") {
            auto& caps = config.adapters.back().caps;
            // A missing or extra word gives an empty type, which matches none of the names and so
            // ends in the same error.
            const std::string type = words.size() == 2 ? words[1] : "";
            if (type == "hal")
                caps.deviceType = kDevTypeHal;
            else if (type == "ref")
                caps.deviceType = kDevTypeRef;
            else if (type == "sw")
                caps.deviceType = kDevTypeSw;
            else
                return fail("device-type is hal, ref or sw");
        } else if (word == "vertex-shader") {
            uint32_t version = 0;
            if (words.size() != 2 || !ParseShaderVersion(words[1], version))
                return fail("vertex-shader takes one version, <major>.<minor>");
            // The constant count has to follow the version. "vertex-shader 0.0" sets both to 0,
            // while any other version takes the count that RecordingCaps gives it. The pixel
            // version is not touched.
            auto& caps = config.adapters.back().caps;
            caps.vertexShaderVersion = version;
            caps.maxVertexShaderConst = version ? RecordingCaps(version).maxVertexShaderConst : 0;
        } else if (word == "no-float-targets") {
            if (words.size() != 1) return fail("no-float-targets takes nothing after it");
            config.adapters.back().floatTargets = false;
        } else if (word == "software-only") {
            if (words.size() != 1) return fail("software-only takes nothing after it");
            config.adapters.back().hardwareVertexProcessing = false;
        } else {
            return fail("unknown statement");
        }
    }
    out = std::move(config);
    error.clear();
    return true;
}

// Chooses the configuration at start-up and never fails: an unset or empty variable gives the
// default quietly, and a file that cannot be used gives the default after one line on stderr.
RecordingConfig RecordingConfigFromEnvironment() {
    const char* path = std::getenv("TOLVENAR_GFX_CONFIG");
    if (!path || !*path) return DefaultRecordingConfig();
    std::ifstream file(path, std::ios::binary);
    // A configuration is a few lines; a huge file is not one.
    constexpr std::streamsize kMaxBytes = 64 * 1024;
    // The text that is printed if the file did not open. The two failures below replace it, the
    // parser with the line number and reason.
    std::string error = "cannot be read";
    if (file) {
        // One byte more than the limit is asked for, which tells a file of exactly 65536 bytes,
        // still accepted, from a longer one without reading the rest. A shorter file ends the read
        // early, and gcount gives what did arrive.
        std::vector<char> bytes(kMaxBytes + 1);
        file.read(bytes.data(), kMaxBytes + 1);
        const std::streamsize got = file.gcount();
        RecordingConfig config;
        if (got > kMaxBytes)
            error = "is too large";
        else if (ParseRecordingConfig(std::string(bytes.data(), static_cast<size_t>(got)), config, error))
            return config;
    }
    std::fprintf(stderr, "Graphics configuration %s %s; using the default adapter\n", path, error.c_str());
    return DefaultRecordingConfig();
}

// ---- System -------------------------------------------------------------------------------------

RecordingSystem::RecordingSystem(RecordingConfig config)
    : m_Config(std::move(config)),
      m_Log(std::make_shared<CallLog>()),
      m_Devices(std::make_shared<std::vector<RecordingDevice*>>()) {
    // The log starts off, so that a headless run pays nothing for it; tests switch it on.
    m_Log->SetOn(false);
}

RecordingSystem::~RecordingSystem() = default;

// Like the other adapter queries down to GetAdapterDisplayMode, this logs the request before
// checking it and without the result, so a refused query looks the same in the log as an answered
// one. The log is asked first whether it is on, which saves building the text.
uint32_t RecordingSystem::GetAdapterCount() {
    if (m_Log->On()) m_Log->Add("GetAdapterCount");
    return static_cast<uint32_t>(m_Config.adapters.size());
}

Result RecordingSystem::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier& out) {
    if (m_Log->On()) m_Log->Add("GetAdapterIdentifier " + std::to_string(adapter));
    if (adapter >= m_Config.adapters.size()) return kErrInvalidCall;
    out = m_Config.adapters[adapter].identifier;
    return kOk;
}

// The configured abilities with two fields adjusted to the question. The ordinal is the index
// asked for. The device type is replaced only when something other than hal is asked for, so a hal
// query shows the type the configuration gave.
Result RecordingSystem::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps& out) {
    if (m_Log->On()) m_Log->Add("GetDeviceCaps " + std::to_string(adapter) + " " + std::to_string(deviceType));
    if (adapter >= m_Config.adapters.size()) return kErrInvalidCall;
    out = m_Config.adapters[adapter].caps;
    out.adapterOrdinal = adapter;
    if (deviceType != kDevTypeHal) out.deviceType = deviceType;
    return kOk;
}

// An adapter that does not exist has no modes, so it gives 0 and not an error. The count is the
// limit for the index of EnumAdapterModes with the same format.
uint32_t RecordingSystem::GetAdapterModeCount(uint32_t adapter, uint32_t format) {
    if (m_Log->On()) m_Log->Add("GetAdapterModeCount " + std::to_string(adapter) + " " + FormatName(format));
    if (adapter >= m_Config.adapters.size()) return 0;
    const auto& modes = m_Config.adapters[adapter].modes;
    return static_cast<uint32_t>(
        std::count_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.format == format; }));
}

Result RecordingSystem::EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode& out) {
    if (m_Log->On())
        m_Log->Add("EnumAdapterModes " + std::to_string(adapter) + " " + FormatName(format) + " " +
                   std::to_string(index));
    if (adapter >= m_Config.adapters.size()) return kErrInvalidCall;
    for (const DisplayMode& mode : m_Config.adapters[adapter].modes)
        if (mode.format == format && index-- == 0) {
            out = mode;
            return kOk;
        }
    return kErrInvalidCall;
}

Result RecordingSystem::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& out) {
    if (m_Log->On()) m_Log->Add("GetAdapterDisplayMode " + std::to_string(adapter));
    if (adapter >= m_Config.adapters.size()) return kErrInvalidCall;
    out = m_Config.adapters[adapter].desktop;
    return kOk;
}

// Checks the request in stages and makes the device only when all have passed. Malformed requests
// answer kErrInvalidCall, and things this adapter is set up to refuse answer kErrNotAvailable.
// `out` is null unless the result is kOk, and `params` is changed only once the mode is accepted.
Result RecordingSystem::CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t flags,
                                     PresentParameters& params, Ref<Device>& out) {
    out = nullptr;
    char flagText[16];
    std::snprintf(flagText, sizeof flagText, "0x%02X", flags);
    const std::string entry = "CreateDevice " + std::to_string(adapter) + " " + flagText;
    auto answer = [&](Result r) {
        m_Log->Add(WithResult(entry, r));
        return r;
    };
    if (adapter >= m_Config.adapters.size() || deviceType != kDevTypeHal) return answer(kErrInvalidCall);
    const RecordingAdapter& config = m_Config.adapters[adapter];
    // Exactly one way of vertex processing must be chosen. Counting the three flags refuses both
    // none and a combination of them.
    const int processing = ((flags & kCreateHardwareVertexProcessing) ? 1 : 0) +
                           ((flags & kCreateSoftwareVertexProcessing) ? 1 : 0) +
                           ((flags & kCreateMixedVertexProcessing) ? 1 : 0);
    if (processing != 1) return answer(kErrInvalidCall);
    // Full screen needs a window from one of the two places; a windowed device may be made without
    // any.
    if (!params.windowed && !focusWindow && !params.deviceWindow) return answer(kErrInvalidCall);
    if (config.creationFails) return answer(kErrNotAvailable);
    if ((flags & (kCreateHardwareVertexProcessing | kCreateMixedVertexProcessing)) && !config.hardwareVertexProcessing)
        return answer(kErrNotAvailable);
    // Work is done on a copy so that a refusal leaves the caller's parameters alone. For a
    // windowed device, zero sizes and an unknown format mean the desktop's: with a 1024 by 768
    // desktop and only the width given as 640, the back buffer is 640 by 768.
    PresentParameters filled = params;
    if (filled.windowed) {
        if (filled.backBufferWidth == 0) filled.backBufferWidth = config.desktop.width;
        if (filled.backBufferHeight == 0) filled.backBufferHeight = config.desktop.height;
        if (filled.backBufferFormat == kFmtUnknown) filled.backBufferFormat = config.desktop.format;
    }
    if (!RecordingDevice::ModeSupported(config, filled)) return answer(kErrInvalidCall);
    // The caller gets the filled-in values back and can read the size and format really used.
    params = filled;
    out = Ref<Device>(new RecordingDevice(*this, adapter, flags, filled));
    return answer(kOk);
}

// Answers whether a format can be used for a kind of resource. An unknown adapter, device type,
// display format or resource type is kErrInvalidCall; a proper question with the answer no is
// kErrNotAvailable. The log entry is written last, so it can carry the result.
Result RecordingSystem::CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                          uint32_t usage, uint32_t resourceType, uint32_t checkFormat) {
    Result r = kOk;
    if (adapter >= m_Config.adapters.size() || deviceType != kDevTypeHal || !IsColourFormat(adapterFormat, false)) {
        r = kErrInvalidCall;
    } else {
        const RecordingAdapter& config = m_Config.adapters[adapter];
        const bool sized = BytesPerPixel(checkFormat) > 0 || BytesPerBlock(checkFormat) > 0;
        switch (resourceType) {
            case kRTypeVertexBuffer: r = checkFormat == kFmtVertexData ? kOk : kErrNotAvailable; break;
            case kRTypeIndexBuffer:
                r = (checkFormat == kFmtIndex16 || checkFormat == kFmtIndex32) ? kOk : kErrNotAvailable;
                break;
            case kRTypeSurface:
            case kRTypeTexture:
            case kRTypeCubeTexture:
            case kRTypeVolumeTexture:
                // The tests run from general to special. Index formats are refused for images by
                // name. Render targets need a colour format and depth targets a depth format. A
                // depth format without the depth usage passes only for a plain surface, so asking
                // for it as an ordinary texture is refused, as TextureAllowed does at creation.
                if (!sized || checkFormat == kFmtIndex16 || checkFormat == kFmtIndex32)
                    r = kErrNotAvailable;
                else if ((usage & kUsageRenderTarget) && !IsColourFormat(checkFormat, config.floatTargets))
                    r = kErrNotAvailable;
                else if ((usage & kUsageDepthStencil) && !IsDepthFormat(checkFormat))
                    r = kErrNotAvailable;
                else if (!(usage & kUsageDepthStencil) && IsDepthFormat(checkFormat) && resourceType != kRTypeSurface)
                    r = kErrNotAvailable;
                break;
            default: r = kErrInvalidCall; break;
        }
    }
    if (m_Log->On())
        m_Log->Add(WithResult("CheckDeviceFormat " + std::to_string(adapter) + " " + Hex(usage) + " " +
                                  std::to_string(resourceType) + " " + FormatName(checkFormat),
                              r));
    return r;
}

// The newest device that still exists. Devices add themselves on creation and take themselves out
// on destruction, so after the newest is gone the one before it is current again.
RecordingDevice* RecordingSystem::CurrentDevice() const { return m_Devices->empty() ? nullptr : m_Devices->back(); }

// ---- Device -------------------------------------------------------------------------------------

RecordingDevice::RecordingDevice(RecordingSystem& system, uint32_t adapter, uint32_t flags,
                                 const PresentParameters& params)
    : m_Log(system.m_Log),
      m_Devices(system.m_Devices),
      m_AdapterConfig(system.m_Config.adapters[adapter]),
      m_Adapter(adapter),
      m_Flags(flags),
      m_Params(params),
      m_State(std::make_shared<State>()) {
    // The log and device must be in the State before MakeSwapChain, because the back buffer is the
    // first object built on it.
    m_State->log = m_Log;
    m_State->device = this;
    m_Devices->push_back(this);
    MakeSwapChain();
    ResetMirror();
}

// Lets go of the recording, the bindings, the targets and the back buffer while the State still
// points to this device, and only then clears that pointer. Objects the caller still holds keep
// the shared State, and null tells them that the device is gone.
RecordingDevice::~RecordingDevice() {
    m_Recording.reset();
    m_Mirror = RecordingMirror{};
    for (auto& target : m_Targets) target = nullptr;
    m_BackBuffer = nullptr;
    m_State->device = nullptr;
    std::erase(*m_Devices, this);
    m_Log->Add("ReleaseDevice");
}

// Decides for both CreateDevice and Reset whether a back buffer can be made. Sides must be 1 to
// 16384 and the format an integer colour format. A windowed device needs no more than that, plus a
// depth format if an automatic depth buffer is wanted. A full-screen one must match a listed mode,
// where a refresh rate of 0 accepts any rate.
bool RecordingDevice::ModeSupported(const RecordingAdapter& adapter, const PresentParameters& params) {
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0 || !IsColourFormat(params.backBufferFormat, false))
        return false;
    if (params.backBufferWidth > 16384 || params.backBufferHeight > 16384) return false;
    if (params.enableAutoDepthStencil && !IsDepthFormat(params.autoDepthStencilFormat)) return false;
    if (params.windowed) return true;
    // Full screen needs a listed mode of that size and rate; the display format of an alpha
    // back buffer is its alpha-less twin.
    for (const DisplayMode& mode : adapter.modes)
        if (mode.width == params.backBufferWidth && mode.height == params.backBufferHeight &&
            (params.fullScreenRefreshRateInHz == 0 || mode.refreshRate == params.fullScreenRefreshRateInHz))
            return true;
    return false;
}

// Builds the back buffer, makes it target 0 and sets depth and stencil to their starting values,
// all from m_Params, which must therefore be up to date. The old targets are released first.
void RecordingDevice::MakeSwapChain() {
    for (auto& target : m_Targets) target = nullptr;
    SurfaceDesc desc{m_Params.backBufferFormat, kRTypeSurface, kUsageRenderTarget, kPoolDefault,
                     m_Params.backBufferWidth, m_Params.backBufferHeight};
    // Not counted as a live default-pool object, since the device's own buffer would otherwise
    // block each reset. LiveDefaultPoolObjects finds outside users of it by its reference count.
    m_BackBuffer = Ref<Surface>(new RecSurface(m_State, desc, false));
    m_Targets[0] = m_BackBuffer;
    m_Mirror.viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
    // Without an automatic depth buffer both lists are empty, and that emptiness is how Clear,
    // DepthAt and StencilAt know there is none.
    const size_t pixels = m_Params.enableAutoDepthStencil ? static_cast<size_t>(desc.width) * desc.height : 0;
    m_Depth.assign(pixels, 1.0f);
    m_Stencil.assign(pixels, 0);
    // A clear still pending from the old buffers would otherwise hide the fresh values.
    m_DepthPending = m_StencilPending = false;
    m_InScene = false;
}

int RecordingDevice::LiveDefaultPoolObjects() const {
    // The device holds two references of its own to the back buffer: its member and render
    // target 0 (which Reset makes the back buffer again before it counts).
    const int own = (m_Targets[0] == m_BackBuffer) ? 2 : 1;
    // References beyond the device's own belong to the caller. With a count of 3 and the back
    // buffer as target 0, one is outside; with two counted objects besides, the answer is 3.
    const int outside = m_BackBuffer ? static_cast<int>(m_BackBuffer->RefCount()) - own : 0;
    return m_State->liveDefault + std::max(outside, 0);
}

// Makes the device lost for a given number of TestCooperativeLevel calls, at least one. With 2,
// the calls answer lost, lost, then not reset, and stay there until a Reset succeeds. A block
// being recorded is marked as having met the loss.
void RecordingDevice::InjectLoss(int lostAnswers) {
    m_Status = Status::Lost;
    m_LostAnswers = std::max(lostAnswers, 1);
    if (m_Recording) m_RecordingSawLoss = true;
    m_Log->Add("(device lost)");
}

// A state that Reset refuses to leave, unlike a loss: it answers the driver error before it
// releases anything.
void RecordingDevice::InjectDriverError() {
    m_Status = Status::DriverError;
    if (m_Recording) m_RecordingSawLoss = true;
    m_Log->Add("(driver error)");
}

// Besides answering, this moves a lost device along: each call uses up one lost answer, and the
// first call after the last of them changes the state to NotReset. Code that waits for the device
// must therefore keep calling it.
Result RecordingDevice::TestCooperativeLevel() {
    Result r = kOk;
    switch (m_Status) {
        case Status::Ok: break;
        case Status::DriverError: r = kErrDriverInternalError; break;
        case Status::NotReset: r = kErrDeviceNotReset; break;
        case Status::Lost:
            if (m_LostAnswers > 0) {
                --m_LostAnswers;
                r = kErrDeviceLost;
            } else {
                m_Status = Status::NotReset;
                r = kErrDeviceNotReset;
            }
            break;
    }
    if (Logging()) m_Log->Add(WithResult("TestCooperativeLevel", r));
    return r;
}

// Brings a device back, or changes its mode, in a fixed order: refuse if it is too early, release
// the device's own references, count what is left, then rebuild. A refusal after the release
// leaves the device NotReset with its settings already at their starting values and the old back
// buffer still in place.
Result RecordingDevice::Reset(PresentParameters& params) {
    auto answer = [&](Result r) {
        if (Logging())
            m_Log->Add(WithResult("Reset " + std::to_string(params.backBufferWidth) + "x" +
                                      std::to_string(params.backBufferHeight) + " " +
                                      FormatName(params.backBufferFormat),
                                  r));
        return r;
    };
    if (m_Status == Status::DriverError) return answer(kErrDriverInternalError);
    if (m_Status == Status::Lost && m_LostAnswers > 0) return answer(kErrDeviceLost);
    // The device lets go of what it holds, as a reset does, before it counts: its targets, its
    // bindings and a block being recorded; every setting goes back to its starting value.
    for (auto& target : m_Targets) target = nullptr;
    // Target 0 has to be the back buffer again before the count, so that a default-pool texture
    // bound there is released and the device's own two references are known.
    m_Targets[0] = m_BackBuffer;
    m_Recording.reset();
    ResetMirror();
    // Any default-pool object the caller still holds, or an outside reference to the back buffer,
    // refuses the reset. After releasing it the caller can simply try again.
    const bool held = LiveDefaultPoolObjects() > 0;
    if (held || m_FailResets > 0 || !ModeSupported(m_AdapterConfig, params)) {
        // Each refused reset uses up one of the failures asked for, also when the reset would have
        // been refused for another reason.
        if (m_FailResets > 0) --m_FailResets;
        m_Status = Status::NotReset;
        return answer(kErrInvalidCall);
    }
    // MakeSwapChain reads the size, formats and depth setting from here, so the assignment must
    // come first.
    m_Params = params;
    MakeSwapChain();
    ResetMirror();
    m_Status = Status::Ok;
    return answer(kOk);
}

// Shows nothing, but keeps the rules. A device waiting for its reset answers lost here just like
// one still lost; only TestCooperativeLevel tells the two apart. A scene still open is an error,
// and m_Presents counts successful calls alone.
Result RecordingDevice::Present(const Rect*, const Rect*, WindowHandle window) {
    Result r = kOk;
    if (m_Status == Status::DriverError)
        r = kErrDriverInternalError;
    else if (m_Status != Status::Ok)
        r = kErrDeviceLost;
    else if (m_InScene)
        r = kErrInvalidCall;
    else
        ++m_Presents;
    if (Logging()) {
        std::string entry = "Present";
        if (window) {
            char text[32];
            std::snprintf(text, sizeof text, " %p", window);
            entry += text;
        }
        m_Log->Add(WithResult(entry, r));
    }
    return r;
}

Result RecordingDevice::GetDeviceCaps(Caps& out) {
    out = m_AdapterConfig.caps;
    out.adapterOrdinal = m_Adapter;
    return kOk;
}

// Carries out a whole-buffer clear that was only noted. It must run before single values are
// written, because DepthAt answers the pending value for all pixels while the flag is set and the
// new values would not be seen.
void RecordingDevice::MaterialiseDepth() {
    if (!m_DepthPending) return;
    m_DepthPending = false;
    std::fill(m_Depth.begin(), m_Depth.end(), m_PendingDepth);
}

void RecordingDevice::MaterialiseStencil() {
    if (!m_StencilPending) return;
    m_StencilPending = false;
    std::fill(m_Stencil.begin(), m_Stencil.end(), m_PendingStencil);
}

// Clears within the viewport: no rectangles means all of it, and given ones are cut to it. The
// colour goes to target 0 and depth and stencil to the device's own lists. Wrong arguments are
// refused even on a lost device; correct ones then succeed without changing anything.
Result RecordingDevice::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                              uint32_t stencil) {
    auto answer = [&](Result r) {
        if (Logging()) {
            std::ostringstream entry;
            entry << "Clear " << count << ' ' << flags << ' ' << Hex(colour) << ' ' << z << ' ' << stencil;
            m_Log->Add(WithResult(entry.str(), r));
        }
        return r;
    };
    if ((count > 0 && !rects) || flags == 0 || (flags & ~(kClearTarget | kClearZBuffer | kClearStencil)))
        return answer(kErrInvalidCall);
    // Stencil and depth lists always have the same length, so testing one is enough for both.
    if ((flags & (kClearZBuffer | kClearStencil)) && m_Depth.empty()) return answer(kErrInvalidCall);
    if (m_Status != Status::Ok) return answer(kOk);  // a lost device draws nothing, quietly
    auto* target = AsRec(m_Targets[0].Get());
    const Viewport& vp = m_Mirror.viewport;
    const Rect whole{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y), static_cast<int32_t>(vp.x + vp.width),
                     static_cast<int32_t>(vp.y + vp.height)};
    std::vector<Rect> areas;
    if (count == 0) {
        areas.push_back(whole);
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            Rect r = rects[i];
            // The cut can leave a rectangle empty or inverted. It is kept in the list, and Clip
            // drops it later.
            r.left = std::max(r.left, whole.left);
            r.top = std::max(r.top, whole.top);
            r.right = std::min(r.right, whole.right);
            r.bottom = std::min(r.bottom, whole.bottom);
            areas.push_back(r);
        }
    }
    const uint32_t depthWidth = m_Params.backBufferWidth, depthHeight = m_Params.backBufferHeight;
    for (Rect area : areas) {
        if ((flags & kClearTarget) && target) {
            Rect r = area;
            const SurfaceDesc d = target->GetDesc();
            if (Clip(r, d.width, d.height)) {
                // A clear of the whole image is kept as its colour until the pixels are read.
                if (r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(d.width) &&
                    r.bottom == static_cast<int32_t>(d.height))
                    target->FillAll(colour);
                else
                    target->Fill(r, colour);
            }
        }
        // Starts from the uncut area again, because `r` above was clipped to the target, which may
        // have another size than the depth buffer. Here the back buffer's size is the limit.
        Rect r = area;
        if (m_Depth.empty() || !Clip(r, depthWidth, depthHeight)) continue;
        // A full clear only notes its value. On a 640 by 480 buffer nothing is written; a later
        // clear of 10 by 10 pixels first fills all 307200 values with the noted one and then
        // writes its 100.
        const bool wholeDepth = r.left == 0 && r.top == 0 && r.right == static_cast<int32_t>(depthWidth) &&
                                r.bottom == static_cast<int32_t>(depthHeight);
        if ((flags & kClearZBuffer) && wholeDepth) {
            m_DepthPending = true;
            m_PendingDepth = z;
        }
        if ((flags & kClearStencil) && wholeDepth) {
            m_StencilPending = true;
            m_PendingStencil = static_cast<uint8_t>(stencil);
        }
        if (wholeDepth) continue;
        // Only the planes being cleared are brought up to date, so a clear of part of the depth
        // leaves a pending stencil clear pending.
        if (flags & kClearZBuffer) MaterialiseDepth();
        if (flags & kClearStencil) MaterialiseStencil();
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const size_t i = static_cast<size_t>(y) * depthWidth + static_cast<size_t>(x);
                if (flags & kClearZBuffer) m_Depth[i] = z;
                if (flags & kClearStencil) m_Stencil[i] = static_cast<uint8_t>(stencil);
            }
    }
    return answer(kOk);
}

// Reads without changing anything: a pending clear is answered from its value and not carried out.
// Outside the buffer, or without one, the answer is 0.
float RecordingDevice::DepthAt(uint32_t x, uint32_t y) const {
    if (x >= m_Params.backBufferWidth || y >= m_Params.backBufferHeight || m_Depth.empty()) return 0.0f;
    if (m_DepthPending) return m_PendingDepth;
    return m_Depth[static_cast<size_t>(y) * m_Params.backBufferWidth + x];
}

uint8_t RecordingDevice::StencilAt(uint32_t x, uint32_t y) const {
    if (x >= m_Params.backBufferWidth || y >= m_Params.backBufferHeight || m_Stencil.empty()) return 0;
    if (m_StencilPending) return m_PendingStencil;
    return m_Stencil[static_cast<size_t>(y) * m_Params.backBufferWidth + x];
}

// A second call inside a scene is refused but the scene stays open, so one EndScene is still
// enough.
Result RecordingDevice::BeginScene() {
    const Result r = m_InScene ? kErrInvalidCall : kOk;
    m_InScene = true;
    if (Logging()) m_Log->Add(WithResult("BeginScene", r));
    return r;
}

Result RecordingDevice::EndScene() {
    const Result r = m_InScene ? kOk : kErrInvalidCall;
    m_InScene = false;
    if (Logging()) m_Log->Add(WithResult("EndScene", r));
    return r;
}

// ---- Targets and surfaces -------------------------------------------------------------------------

Result RecordingDevice::GetBackBuffer(uint32_t index, Ref<Surface>& out) {
    out = nullptr;
    const Result r = index == 0 ? kOk : kErrInvalidCall;
    if (r == kOk) out = m_BackBuffer;
    if (Logging()) m_Log->Add(WithResult("GetBackBuffer " + std::to_string(index), r));
    return r;
}

// Binds a surface to a target slot. The slot must exist both in the array and in the adapter's
// abilities, which always allow at least one. Slot 0 can never be empty; the others are emptied by
// passing null. A surface must be one of this device's kind, made as a render target in the
// default pool.
Result RecordingDevice::SetRenderTarget(uint32_t index, Surface* surface) {
    auto answer = [&](Result r) {
        if (Logging())
            m_Log->Add(WithResult("SetRenderTarget " + std::to_string(index) +
                                      (surface == m_BackBuffer.Get() ? " backbuffer" : ""),
                                  r));
        return r;
    };
    auto* rec = AsRec(surface);
    if (index >= std::size(m_Targets) || index >= std::max(m_AdapterConfig.caps.numSimultaneousRTs, 1u))
        return answer(kErrInvalidCall);
    if (index == 0 && !surface) return answer(kErrInvalidCall);
    if (surface && (!rec || !rec->IsRenderTarget() || rec->GetDesc().pool != kPoolDefault))
        return answer(kErrInvalidCall);
    m_Targets[index] = Ref<Surface>(surface);
    // A new main target resets the viewport to its full size, so a caller that wants another must
    // set it afterwards. `rec` is not null here, as slot 0 has refused both null and foreign
    // surfaces above.
    if (index == 0) m_Mirror.viewport = {0, 0, rec->GetDesc().width, rec->GetDesc().height, 0.0f, 1.0f};
    return answer(kOk);
}

// An empty slot and one that does not exist give the same answer.
Result RecordingDevice::GetRenderTarget(uint32_t index, Ref<Surface>& out) {
    out = nullptr;
    const Result r = (index >= std::size(m_Targets) || !m_Targets[index]) ? kErrNotAvailable : kOk;
    if (r == kOk) out = m_Targets[index];
    if (Logging()) m_Log->Add(WithResult("GetRenderTarget " + std::to_string(index), r));
    return r;
}

// The surface is made without usage flags and so can be locked. A pitch of 0 marks a format
// without a known size. Only default-pool surfaces are counted and can hold up a reset.
Result RecordingDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                                    Ref<Surface>& out) {
    out = nullptr;
    Result r = kOk;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || RowPitch(format, width) == 0 ||
        pool == kPoolManaged)
        r = kErrInvalidCall;
    else if (CreationFails())
        r = kErrOutOfVideoMemory;
    else
        out = Ref<Surface>(new RecSurface(m_State, {format, kRTypeSurface, 0, pool, width, height}, pool == kPoolDefault));
    if (Logging())
        m_Log->Add(WithResult("CreateOffscreenPlainSurface " + std::to_string(width) + "x" + std::to_string(height) +
                                  " " + FormatName(format) + " " + std::to_string(pool),
                              r));
    return r;
}

// Copies a render target to system memory, where it can be locked and read. Equal size and format
// are required because CopyFrom takes over the stored form as it is; the pixels themselves are
// worked out only when the copy is locked or read. On a device that is not ready this reports the
// loss, unlike Clear and StretchRect.
Result RecordingDevice::GetRenderTargetData(Surface* target, Surface* dest) {
    auto* src = AsRec(target);
    auto* dst = AsRec(dest);
    Result r = kOk;
    if (!src || !dst || !src->IsRenderTarget() || dst->GetDesc().pool != kPoolSystemMem ||
        src->GetDesc().width != dst->GetDesc().width || src->GetDesc().height != dst->GetDesc().height ||
        src->GetDesc().format != dst->GetDesc().format)
        r = kErrInvalidCall;
    else if (m_Status != Status::Ok)
        r = kErrDeviceLost;
    else
        dst->CopyFrom(*src);
    if (Logging()) m_Log->Add(WithResult("GetRenderTargetData", r));
    return r;
}

// Checks everything StretchFrom takes for granted. Source and target must differ, since a copy
// within one image could overlap itself. Formats must match because pixels are moved as bytes, and
// must have a size per pixel, which rules out block formats.
Result RecordingDevice::StretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect) {
    auto* src = AsRec(source);
    auto* dst = AsRec(dest);
    auto answer = [&](Result r) {
        if (Logging()) m_Log->Add(WithResult("StretchRect", r));
        return r;
    };
    if (!src || !dst || src == dst || src->GetDesc().pool != kPoolDefault || dst->GetDesc().pool != kPoolDefault ||
        !dst->IsRenderTarget() || src->GetDesc().format != dst->GetDesc().format ||
        BytesPerPixel(src->GetDesc().format) == 0)
        return answer(kErrInvalidCall);
    const SurfaceDesc sd = src->GetDesc(), dd = dst->GetDesc();
    Rect s = sourceRect ? *sourceRect : Rect{0, 0, static_cast<int32_t>(sd.width), static_cast<int32_t>(sd.height)};
    Rect d = destRect ? *destRect : Rect{0, 0, static_cast<int32_t>(dd.width), static_cast<int32_t>(dd.height)};
    // Clip serves as a test here and not to trim: if it changes any edge the call is refused. For
    // a 64-wide image, right 65 is cut to 64, differs from the original and fails.
    const Rect s0 = s, d0 = d;
    if (!Clip(s, sd.width, sd.height) || !Clip(d, dd.width, dd.height) || s.left != s0.left || s.top != s0.top ||
        s.right != s0.right || s.bottom != s0.bottom || d.left != d0.left || d.top != d0.top || d.right != d0.right ||
        d.bottom != d0.bottom)
        return answer(kErrInvalidCall);
    if (m_Status != Status::Ok) return answer(kOk);
    dst->StretchFrom(*src, s, d);
    return answer(kOk);
}

// ---- Objects ------------------------------------------------------------------------------------

bool RecordingDevice::CreationFails() {
    // Uses up one requested failure per call. The create methods ask only after their arguments
    // have passed, so an invalid request does not spend one.
    if (m_FailCreations <= 0) return false;
    --m_FailCreations;
    return true;
}

namespace {
// Whether a texture of the format, usage and pool can be made; depth formats only as depth
// targets, render targets only in the default pool and in a colour format.
bool TextureAllowed(uint32_t format, uint32_t usage, uint32_t pool, bool floatTargets) {
    // A row of one pixel with no bytes means the format has no known size.
    if (RowPitch(format, 1) == 0 || pool == kPoolScratch || format == kFmtIndex16 || format == kFmtIndex32)
        return false;
    if ((usage & kUsageRenderTarget) && (pool != kPoolDefault || !IsColourFormat(format, floatTargets))) return false;
    if ((usage & kUsageDepthStencil) && (pool != kPoolDefault || !IsDepthFormat(format))) return false;
    if (IsDepthFormat(format) && !(usage & kUsageDepthStencil)) return false;
    if ((usage & kUsageDynamic) && pool == kPoolManaged) return false;
    return true;
}
}  // namespace

// Arguments are checked first, then a requested failure, then the texture is made. `levels` is
// replaced by the real count before anything else, so the log shows what was made: 256 by 64 with
// 0 levels is logged with 9.
Result RecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                      uint32_t pool, Ref<Texture>& out) {
    out = nullptr;
    Result r = kOk;
    levels = ChainLength(std::max(width, height), levels);
    if (width == 0 || height == 0 || width > m_AdapterConfig.caps.maxTextureWidth ||
        height > m_AdapterConfig.caps.maxTextureHeight ||
        !TextureAllowed(format, usage, pool, m_AdapterConfig.floatTargets))
        r = kErrInvalidCall;
    else if (CreationFails())
        r = kErrOutOfVideoMemory;
    else
        out = Ref<Texture>(new RecTexture(m_State, width, height, levels, usage, format, pool));
    if (Logging()) {
        std::ostringstream entry;
        entry << "CreateTexture " << width << 'x' << height << ' ' << levels << ' ' << Hex(usage) << ' '
              << FormatName(format) << ' ' << pool;
        m_Log->Add(WithResult(entry.str(), r));
    }
    return r;
}

Result RecordingDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format,
                                          uint32_t pool, Ref<CubeTexture>& out) {
    out = nullptr;
    Result r = kOk;
    levels = ChainLength(edge, levels);
    const Caps& caps = m_AdapterConfig.caps;
    // Works as CreateTexture does, with one edge for both sides, and needs the adapter to offer
    // cube maps.
    if (edge == 0 || edge > caps.maxTextureWidth || !(caps.textureCaps & kTextureCapsCubeMap) ||
        !TextureAllowed(format, usage, pool, m_AdapterConfig.floatTargets))
        r = kErrInvalidCall;
    else if (CreationFails())
        r = kErrOutOfVideoMemory;
    else
        out = Ref<CubeTexture>(new RecCubeTexture(m_State, edge, levels, usage, format, pool));
    if (Logging())
        m_Log->Add(WithResult("CreateCubeTexture " + std::to_string(edge) + " " + std::to_string(levels) + " " +
                                  Hex(usage) + " " + FormatName(format) + " " + std::to_string(pool),
                              r));
    return r;
}

Result RecordingDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                            uint32_t usage, uint32_t format, uint32_t pool, Ref<VolumeTexture>& out) {
    out = nullptr;
    Result r = kOk;
    // The deepest side counts too: 16 by 16 by 64 has 7 levels, the last of them 1 by 1 by 1.
    levels = ChainLength(std::max({width, height, depth}), levels);
    const Caps& caps = m_AdapterConfig.caps;
    const uint32_t extent = caps.maxVolumeExtent;
    // Volumes cannot be render or depth targets. As such usage is refused before TextureAllowed is
    // asked, the float setting passed to it makes no difference.
    if (width == 0 || height == 0 || depth == 0 || width > extent || height > extent || depth > extent ||
        !(caps.textureCaps & kTextureCapsVolumeMap) || (usage & (kUsageRenderTarget | kUsageDepthStencil)) ||
        !TextureAllowed(format, usage, pool, false))
        r = kErrInvalidCall;
    else if (CreationFails())
        r = kErrOutOfVideoMemory;
    else
        out = Ref<VolumeTexture>(new RecVolumeTexture(m_State, width, height, depth, levels, usage, format, pool));
    if (Logging())
        m_Log->Add(WithResult("CreateVolumeTexture " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                                  std::to_string(depth) + " " + std::to_string(levels) + " " + Hex(usage) + " " +
                                  FormatName(format) + " " + std::to_string(pool),
                              r));
    return r;
}

Result RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                           Ref<VertexBuffer>& out) {
    out = nullptr;
    // `&` binds tighter than `&&`, so the last part reads as dynamic usage together with the
    // managed pool, the same pair TextureAllowed refuses.
    Result r = (length == 0 || pool == kPoolScratch || (usage & kUsageDynamic && pool == kPoolManaged))
                   ? kErrInvalidCall
                   : kOk;
    if (r == kOk && CreationFails()) r = kErrOutOfVideoMemory;
    if (r == kOk) out = Ref<VertexBuffer>(new RecVertexBuffer(m_State, length, usage, fvf, pool));
    if (Logging())
        m_Log->Add(WithResult("CreateVertexBuffer " + std::to_string(length) + " " + Hex(usage) + " " +
                                  std::to_string(pool),
                              r));
    return r;
}

Result RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                          Ref<IndexBuffer>& out) {
    out = nullptr;
    // The vertex buffer's rules, and the format must be one of the two index formats.
    Result r = (length == 0 || pool == kPoolScratch || (format != kFmtIndex16 && format != kFmtIndex32) ||
                (usage & kUsageDynamic && pool == kPoolManaged))
                   ? kErrInvalidCall
                   : kOk;
    if (r == kOk && CreationFails()) r = kErrOutOfVideoMemory;
    if (r == kOk) out = Ref<IndexBuffer>(new RecIndexBuffer(m_State, length, usage, format, pool));
    if (Logging())
        m_Log->Add(WithResult("CreateIndexBuffer " + std::to_string(length) + " " + Hex(usage) + " " +
                                  FormatName(format) + " " + std::to_string(pool),
                              r));
    return r;
}

Result RecordingDevice::CreateVertexDeclaration(const VertexElement* elements, Ref<VertexDeclaration>& out) {
    out = nullptr;
    std::vector<VertexElement> list;
    // A table without its end marker within a sane length, or with a malformed element, is
    // refused rather than overrun.
    const Result r = ReadVertexElements(elements, list) ? kOk : kErrInvalidCall;
    // The list was checked and copied by ReadVertexElements, so the caller's table is not needed
    // after the call.
    if (r == kOk) out = Ref<VertexDeclaration>(new RecVertexDeclaration(*m_State, std::move(list)));
    if (Logging()) m_Log->Add(WithResult("CreateVertexDeclaration", r));
    return r;
}

namespace {

// Programs survive a reset and are only kept, not run: a text builds when it holds its entry
// point and its profile (if any) names the right stage within the adapter's shader version.
template <class Made, class Interface>
Result MakeProgram(State& state, const char* call, ProgramStage stage, uint32_t capsVersion,
                   const ProgramSource& source, Ref<Interface>& out) {
    out = nullptr;
    // Without an entry point the name "main" is used, both for the search in the text and in the
    // log.
    const std::string_view entry = source.entryPoint.empty() ? std::string_view("main") : source.entryPoint;
    Result r = kOk;
    ProgramStage profileStage = stage;
    uint32_t version = 0;
    // The entry point is looked for as plain text, so it counts even inside a comment or a longer
    // name. With a profile, ParseProfile must know it, its stage must be the one being made, and
    // its version may not exceed the low 16 bits of the adapter's version. Without a profile no
    // version is compared.
    if (source.text.empty() || source.text.find(entry) == std::string_view::npos)
        r = kErrInvalidCall;
    else if (!source.profile.empty() &&
             (!ParseProfile(source.profile, profileStage, version) || profileStage != stage ||
              version > (capsVersion & 0xFFFF)))
        r = kErrInvalidCall;
    if (r == kOk) out = Ref<Interface>(new Made(state, source));
    // Logged after the program exists, so the entry holds its serial number; a refused one appears
    // as "null".
    if (state.log->On())
        state.log->Add(WithResult(std::string(call) + " " + NameOf(out.Get()) + " " + std::string(source.name) + " " +
                                      std::string(entry) + " " + std::string(source.profile),
                                  r));
    return r;
}

}  // namespace

Result RecordingDevice::CreateVertexShader(const ProgramSource& source, Ref<VertexShader>& out) {
    return MakeProgram<RecVertexShader>(*m_State, "CreateVertexShader", ProgramStage::Vertex,
                                        m_AdapterConfig.caps.vertexShaderVersion, source, out);
}

Result RecordingDevice::CreatePixelShader(const ProgramSource& source, Ref<PixelShader>& out) {
    return MakeProgram<RecPixelShader>(*m_State, "CreatePixelShader", ProgramStage::Pixel,
                                       m_AdapterConfig.caps.pixelShaderVersion, source, out);
}

// Tries both program classes and gives null for any other resource or for none. The pointer refers
// to the program's text and is not a copy, so the program must be kept alive while it is used.
const std::string* RecordingProgramText(const Resource* program) {
    if (const auto* vs = dynamic_cast<const RecVertexShader*>(program)) return &vs->Text();
    if (const auto* ps = dynamic_cast<const RecPixelShader*>(program)) return &ps->Text();
    return nullptr;
}

// A height of 0 and a face name longer than 31 characters are refused. The height matters later,
// since DrawText gives it as its answer.
Result RecordingDevice::CreateFont(const FontDesc& desc, Ref<Font>& out) {
    out = nullptr;
    const Result r = (desc.height == 0 || desc.faceName.size() > 31) ? kErrInvalidCall : kOk;
    if (r == kOk) out = Ref<Font>(new RecFont(m_State, desc));
    if (Logging())
        m_Log->Add(WithResult("CreateFont " + std::to_string(desc.height) + " " + std::to_string(desc.width) + " " +
                                  std::to_string(desc.weight) + " " + desc.faceName,
                              r));
    return r;
}

}  // namespace gfx
