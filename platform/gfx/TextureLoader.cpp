/*
 * Turns a picture read from memory into a device texture with its mip levels, and fills textures
 * from a function of the texel's position. For a picture, the texture is created first, in a
 * 32-bit format if the picture's own one is refused. Then each face's levels are made from the top
 * down, each taken as stored, averaged byte by byte, or filtered as float colours, whichever
 * applies first. Each level goes as packed bytes to a callback, which locks the texture's level
 * and copies them in. The fill functions share that writing step but compute every level from the
 * caller's function.
 */
#include "platform/gfx/TextureLoader.h"

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

// The message is optional: callers may pass null for it, so messages go through here instead of
// being assigned directly.
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// ---- Box filter -------------------------------------------------------------------------------

// For each source texel along one axis, the destination texels it falls in and how much it
// counts in each (the share of the destination texel's span it covers).
struct Share {
    uint32_t dest;
    float weight;
};

std::vector<std::vector<Share>> AxisShares(uint32_t from, uint32_t to) {
    std::vector<std::vector<Share>> shares(from);
    const double scale = static_cast<double>(from) / to;  // source texels per destination texel
    for (uint32_t d = 0; d < to; ++d) {
        const double begin = d * scale, end = (d + 1) * scale;
        const auto first = static_cast<uint32_t>(begin);
        // The test against `from` keeps the index inside `shares` should rounding put the last
        // span's end slightly past the source's edge.
        for (uint32_t s = first; s < from && s < end; ++s) {
            const double overlap = std::min<double>(end, s + 1.0) - std::max<double>(begin, s);
            if (overlap > 0) shares[s].push_back({d, static_cast<float>(overlap / scale)});
        }
    }
    return shares;
}

// Gives the rows of a source level one at a time, as colours.
using RowSource = std::function<const Colour4*(uint32_t z, uint32_t y)>;

// The source rows are read once each, in order, so a source that decodes on demand is never
// held whole: only the result is.
std::vector<Colour4> Resample(const RowSource& row, uint32_t width, uint32_t height, uint32_t depth,
                              uint32_t newWidth, uint32_t newHeight, uint32_t newDepth) {
    // Starts as zeros, because every source row adds its part to the destination rows it falls in.
    std::vector<Colour4> out(size_t{newWidth} * newHeight * newDepth);
    // The filter is separable: a texel's weight is the product of its shares along the three axes,
    // so three short tables serve for the whole level.
    const auto xs = AxisShares(width, newWidth), ys = AxisShares(height, newHeight), zs = AxisShares(depth, newDepth);
    std::vector<Colour4> line(newWidth);
    for (uint32_t z = 0; z < depth; ++z) {
        for (uint32_t y = 0; y < height; ++y) {
            // This pointer need only stay valid until the next call of `row`, which lets LevelRows
            // reuse one buffer.
            const Colour4* src = row(z, y);
            // Each source row is first narrowed or widened to `newWidth` here, then added with one
            // weight to each destination row it touches. The per-texel shares along x are thus
            // applied once, however many rows it lands in.
            std::fill(line.begin(), line.end(), Colour4{});
            for (uint32_t x = 0; x < width; ++x)
                for (const Share& s : xs[x]) {
                    Colour4& c = line[s.dest];
                    c.r += src[x].r * s.weight;
                    c.g += src[x].g * s.weight;
                    c.b += src[x].b * s.weight;
                    c.a += src[x].a * s.weight;
                }
            for (const Share& sz : zs[z])
                for (const Share& sy : ys[y]) {
                    const float w = sz.weight * sy.weight;
                    Colour4* dst = out.data() + (size_t{sz.dest} * newHeight + sy.dest) * newWidth;
                    for (uint32_t x = 0; x < newWidth; ++x) {
                        dst[x].r += line[x].r * w;
                        dst[x].g += line[x].g * w;
                        dst[x].b += line[x].b * w;
                        dst[x].a += line[x].a * w;
                    }
                }
        }
    }
    return out;
}

// The rows of a packed level in its format, decoded as they are asked for (a band of four
// rows at a time for a block format).
class LevelRows {
public:
    // Keeps a reference to the level, not a copy, so the level and its bytes must outlive this
    // object.
    LevelRows(uint32_t format, const ImageLevel& level) : m_Format(format), m_Level(level) {
        m_Band = BytesPerBlock(format) ? 4 : 1;
        m_Rows.resize(size_t{level.width} * m_Band);
    }
    // The returned row lies in the shared buffer and is overwritten when another band is decoded.
    // Going through y in order decodes each band once, while jumping between bands decodes again
    // each time.
    const Colour4* Row(uint32_t z, uint32_t y) {
        const uint32_t band = y / m_Band;
        if (z != m_Z || band != m_BandIndex) {
            // For a block format RowPitch is the size of a row of blocks, so `pitch * band`
            // reaches the right blocks: row 6 has band 1 and is row 2 of the decoded buffer. For
            // other formats a band is a single row.
            const size_t pitch = RowPitch(m_Format, m_Level.width);
            const size_t slice = pitch * RowCount(m_Format, m_Level.height);
            // The last band may be short: a level 6 high has bands of 4 and 2 rows.
            const uint32_t rows = std::min(m_Band, m_Level.height - band * m_Band);
            DecodeLevel(m_Format, m_Level.data + slice * z + pitch * band, pitch, m_Level.width, rows, m_Rows.data());
            m_Z = z;
            m_BandIndex = band;
        }
        return m_Rows.data() + size_t{y % m_Band} * m_Level.width;
    }
    // The function captures `this`, so it must not be used after the LevelRows is gone.
    RowSource Source() {
        return [this](uint32_t z, uint32_t y) { return Row(z, y); };
    }

private:
    uint32_t m_Format;
    const ImageLevel& m_Level;
    uint32_t m_Band = 1;
    // Neither start value matches a real slice or band, so the first Row call decodes.
    uint32_t m_Z = UINT32_MAX;
    uint32_t m_BandIndex = UINT32_MAX;
    std::vector<Colour4> m_Rows;
};

// Copies each row out at once, because the next Row call may overwrite it. The result is ordered x
// fastest, then y, then z, the order Encode and BoxResample expect.
std::vector<Colour4> DecodeWhole(uint32_t format, const ImageLevel& level) {
    LevelRows rows(format, level);
    std::vector<Colour4> out(size_t{level.width} * level.height * level.depth);
    for (uint32_t z = 0; z < level.depth; ++z)
        for (uint32_t y = 0; y < level.height; ++y) {
            const Colour4* row = rows.Row(z, y);
            std::copy(row, row + level.width, out.begin() + (size_t{z} * level.height + y) * level.width);
        }
    return out;
}

std::vector<uint8_t> Encode(uint32_t format, const std::vector<Colour4>& colours, uint32_t width, uint32_t height,
                            uint32_t depth) {
    std::vector<uint8_t> out(static_cast<size_t>(LevelSize(format, width, height, depth)));
    const size_t pitch = RowPitch(format, width);
    // EncodeLevel handles one slice at a time, so the slices of a volume are encoded separately
    // and placed one after another.
    const size_t slice = pitch * RowCount(format, height);
    for (uint32_t z = 0; z < depth; ++z)
        EncodeLevel(format, colours.data() + size_t{z} * width * height, width, height, out.data() + slice * z, pitch);
    return out;
}

// The side of a given level counted from the top, never below 1: 64 x 16 at level 5 is 2 x 1. The
// shift needs `level` below 32.
uint32_t Half(uint32_t side, uint32_t level) { return std::max(1u, side >> level); }

// The next level of a chain straight from the bytes of the last one, when every side halves
// exactly (or stays 1) and every channel is a byte: each byte the rounded mean of the bytes it
// covers, as the box filter gives it. False when the level is not such a one.
bool HalveBytes(uint32_t format, const uint8_t* source, uint32_t w, uint32_t h, uint32_t d, std::vector<uint8_t>& out) {
    // An odd side above 1 is turned down, since each destination texel would then cover fractions
    // of source texels: 5 to 2 has spans of 2.5.
    auto halves = [](uint32_t side) { return side == 1 || side % 2 == 0; };
    if (!IsByteTexelFormat(format) || !halves(w) || !halves(h) || !halves(d)) return false;
    const uint32_t bytes = BytesPerPixel(format);
    // A side of 1 is not halved, so its factor is 1 and `n`, the number of texels averaged, is 1,
    // 2, 4 or 8.
    const uint32_t fx = w > 1 ? 2 : 1, fy = h > 1 ? 2 : 1, fz = d > 1 ? 2 : 1;
    const uint32_t nw = w / fx, nh = h / fy, nd = d / fz, n = fx * fy * fz;
    const size_t row = size_t{w} * bytes, slice = row * h;
    // This resizes and clears `out` before `source` is read, so the two must not share memory.
    out.assign(size_t{nw} * nh * nd * bytes, 0);
    uint8_t* dst = out.data();
    if (fx == 2 && fy == 2 && fz == 1) {
        // The common case, a 2-D level halving both ways: four bytes to a byte.
        for (uint32_t y = 0; y < nh; ++y) {
            // Adding 2 before dividing by 4 rounds to nearest with halves up: 10, 11, 11 and 12
            // give 46 / 4 = 11, and 1, 1, 0 and 0 give 4 / 4 = 1.
            const uint8_t* top = source + size_t{y} * 2 * row;
            const uint8_t* bottom = top + row;
            for (uint32_t x = 0; x < nw; ++x, top += 2 * bytes, bottom += 2 * bytes)
                for (uint32_t c = 0; c < bytes; ++c)
                    *dst++ = static_cast<uint8_t>((top[c] + top[bytes + c] + bottom[c] + bottom[bytes + c] + 2) / 4);
        }
        return true;
    }
    for (uint32_t z = 0; z < nd; ++z)
        for (uint32_t y = 0; y < nh; ++y)
            for (uint32_t x = 0; x < nw; ++x)
                for (uint32_t c = 0; c < bytes; ++c) {
                    // The sum fits easily, being at most 8 x 255, and adding `n / 2` rounds as in
                    // the 2-D case above.
                    uint32_t sum = 0;
                    for (uint32_t dz = 0; dz < fz; ++dz)
                        for (uint32_t dy = 0; dy < fy; ++dy)
                            for (uint32_t dx = 0; dx < fx; ++dx)
                                sum += source[(z * fz + dz) * slice + (y * fy + dy) * row + (size_t{x} * fx + dx) * bytes + c];
                    *dst++ = static_cast<uint8_t>((sum + n / 2) / n);
                }
    return true;
}

// ---- Writing levels into textures ---------------------------------------------------------------

// Copies a packed level into locked memory of its own pitches.
void CopyIn(uint32_t format, const uint8_t* packed, uint32_t width, uint32_t height, uint32_t depth, uint8_t* bits,
            size_t rowPitch, size_t slicePitch) {
    // Rows here are rows of blocks for a compressed format. Only the packed row's bytes are
    // copied, so any padding the lock's pitches leave between rows or slices is untouched.
    const size_t rowBytes = RowPitch(format, width);
    const uint32_t rows = RowCount(format, height);
    for (uint32_t z = 0; z < depth; ++z)
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(bits + z * slicePitch + y * rowPitch, packed + (size_t{z} * rows + y) * rowBytes, rowBytes);
}

// One face's levels of a texture of any kind: their sizes, and a way to write each.
struct FaceWriter {
    uint32_t width = 0, height = 0, depth = 1, levels = 0, format = kFmtUnknown;
    // Left empty when the texture could not be described, so callers test it before use. The
    // function refers to the texture without holding it, so the texture must outlive the writer.
    std::function<Result(uint32_t level, const uint8_t* packed)> write;
};

// The levels of a 2-D texture or of one face of a cube: `lock` and `unlock` reach a level.
template <class Rects>
FaceWriter RectWriter(Rects& texture, std::function<Result(uint32_t, LockedRect&)> lock,
                      std::function<Result(uint32_t)> unlock) {
    FaceWriter w;
    SurfaceDesc desc;
    if (Failed(texture.GetLevelDesc(0, desc))) return w;
    w = {desc.width, desc.height, 1, texture.GetLevelCount(), desc.format, nullptr};
    // `lock` and `unlock` are captured by copy because they are parameters of RectWriter, which
    // has returned by the time this runs. The texture is captured by reference.
    w.write = [&texture, lock, unlock, format = desc.format](uint32_t level, const uint8_t* packed) {
        SurfaceDesc d;
        LockedRect locked;
        if (Failed(texture.GetLevelDesc(level, d))) return kErrInvalidCall;
        const Result r = lock(level, locked);
        // A failed lock returns before any copy or unlock; after a successful one the unlock's
        // result is the result of the write.
        if (Failed(r)) return r;
        CopyIn(format, packed, d.width, d.height, 1, static_cast<uint8_t*>(locked.bits), locked.pitch, 0);
        return unlock(level);
    };
    return w;
}

FaceWriter Writer(Texture& texture) {
    return RectWriter(
        texture, [&texture](uint32_t level, LockedRect& out) { return texture.LockRect(level, out, nullptr, 0); },
        [&texture](uint32_t level) { return texture.UnlockRect(level); });
}

FaceWriter Writer(CubeTexture& texture, uint32_t face) {
    return RectWriter(
        texture,
        [&texture, face](uint32_t level, LockedRect& out) { return texture.LockRect(face, level, out, nullptr, 0); },
        [&texture, face](uint32_t level) { return texture.UnlockRect(face, level); });
}

FaceWriter Writer(VolumeTexture& texture) {
    FaceWriter w;
    VolumeDesc desc;
    if (Failed(texture.GetLevelDesc(0, desc))) return w;
    w = {desc.width, desc.height, desc.depth, texture.GetLevelCount(), desc.format, nullptr};
    w.write = [&texture, format = desc.format](uint32_t level, const uint8_t* packed) {
        VolumeDesc d;
        LockedBox locked;
        if (Failed(texture.GetLevelDesc(level, d))) return kErrInvalidCall;
        const Result r = texture.LockBox(level, locked, nullptr, 0);
        if (Failed(r)) return r;
        // The size comes from this level's own description, while both pitches come from the lock,
        // as slices may be spaced further apart than their rows need.
        CopyIn(format, packed, d.width, d.height, d.depth, static_cast<uint8_t*>(locked.bits), locked.rowPitch,
               locked.slicePitch);
        return texture.UnlockBox(level);
    };
    return w;
}

// Every level of one face from a function of the texel's position.
Result FillFace(const FaceWriter& w, const std::function<Colour4(uint32_t x, uint32_t y, uint32_t z, uint32_t width,
                                                                 uint32_t height, uint32_t depth)>& texel) {
    // Also catches a writer whose texture could not be described.
    if (!w.write || !IsTexelFormat(w.format)) return kErrInvalidCall;
    for (uint32_t level = 0; level < w.levels; ++level) {
        const uint32_t width = Half(w.width, level), height = Half(w.height, level), depth = Half(w.depth, level);
        // Each level is computed afresh from the function with its own size, not filtered from the
        // level above, so the function can adapt its detail to the size it is given.
        std::vector<Colour4> colours(size_t{width} * height * depth);
        size_t i = 0;
        for (uint32_t z = 0; z < depth; ++z)
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x) colours[i++] = texel(x, y, z, width, height, depth);
        const std::vector<uint8_t> packed = Encode(w.format, colours, width, height, depth);
        // Stops at the first failed write; levels already written stay in the texture.
        if (const Result r = w.write(level, packed.data()); Failed(r)) return r;
    }
    return kOk;
}

}  // namespace

std::vector<Colour4> BoxResample(const Colour4* source, uint32_t width, uint32_t height, uint32_t depth,
                                 uint32_t newWidth, uint32_t newHeight, uint32_t newDepth) {
    // Zero sizes must stop here: AxisShares divides by the destination size, and an empty source
    // has no texels to share out.
    if (!source || !width || !height || !depth || !newWidth || !newHeight || !newDepth) return {};
    return Resample([&](uint32_t z, uint32_t y) { return source + (size_t{z} * height + y) * width; }, width, height,
                    depth, newWidth, newHeight, newDepth);
}

namespace {

// Makes each level of one face in turn and hands it to `sink` (packed, in `format`); stops with
// false when the sink does.
using LevelSink = std::function<bool(uint32_t level, const uint8_t* packed)>;

bool ProduceLevels(const ImageFile& image, uint32_t face, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t depth, uint32_t levels, const LevelSink& sink) {
    const uint32_t fileFormat = image.info.format;
    const uint32_t fileLevels = image.info.mipLevels;
    // The file's level that has the new top level's size: from there on its levels match ours.
    uint32_t first = fileLevels;
    // Stops at the first level that fits. With a 256 x 256 file and 64 x 64 wanted, `first` is 2,
    // so our level 1 is the file's level 3. If none fits, `first` stays at `fileLevels` and no
    // level matches below.
    for (uint32_t k = 0; k < fileLevels && first == fileLevels; ++k) {
        const ImageLevel& l = image.Level(face, k);
        if (l.width == width && l.height == height && l.depth == depth) first = k;
    }
    std::vector<Colour4> previous;             // the colours of the last level made, when decoded
    const ImageLevel* previousFile = nullptr;  // else the file's level it took as it is
    const uint8_t* previousBytes = nullptr;    // the last level as handed on, in `format`
    std::vector<uint8_t> made, halved;
    for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t w = Half(width, level), h = Half(height, level), d = Half(depth, level);
        const ImageLevel* match = first + level < fileLevels ? &image.Level(face, first + level) : nullptr;
        // Same size and same format: the file's bytes are handed on as they are, so compressed
        // blocks are not decoded and encoded again.
        if (match && format == fileFormat) {
            if (!sink(level, match->data)) return false;
            previousFile = match;
            previousBytes = match->data;
            previous.clear();
            continue;
        }
        // Tried next, for levels the file lacks. HalveBytes writes to `halved`, not `made`,
        // because `previousBytes` may point into `made`; the swap then keeps both buffers for
        // reuse. Clearing `previous` matters, or a later filtered level would start from colours
        // of an older level.
        if (!match && level > 0 && previousBytes &&
            HalveBytes(format, previousBytes, Half(width, level - 1), Half(height, level - 1), Half(depth, level - 1),
                       halved)) {
            made.swap(halved);
            if (!sink(level, made.data())) return false;
            previousBytes = made.data();
            previousFile = nullptr;
            previous.clear();
            continue;
        }
        std::vector<Colour4> colours;
        if (match) {
            colours = DecodeWhole(fileFormat, *match);
        } else if (level == 0) {
            // The smallest level of the file that is still at least as large as the picture
            // wanted, so that no more is decoded than the filter needs.
            uint32_t k = 0;
            // For a file of 1024, 512, 256 and so on with 300 wanted, 512 is still large enough
            // and 256 is not, so `k` ends at 1. When the picture is to be enlarged, the largest
            // level is used.
            while (k + 1 < fileLevels) {
                const ImageLevel& next = image.Level(face, k + 1);
                if (next.width < w || next.height < h || next.depth < d) break;
                ++k;
            }
            const ImageLevel& source = image.Level(face, k);
            LevelRows rows(fileFormat, source);
            colours = Resample(rows.Source(), source.width, source.height, source.depth, w, h, d);
        } else {
            const uint32_t pw = Half(width, level - 1), ph = Half(height, level - 1), pd = Half(depth, level - 1);
            // The last level's colours come from the cheapest source: still held from filtering,
            // else decoded from the file's level, else read back from the bytes just made.
            // `previousFile` is set only when the formats are equal, so its data is also
            // `previousBytes`.
            if (previous.empty() && previousFile) previous = DecodeWhole(fileFormat, *previousFile);
            if (previous.empty()) {
                // Made from bytes: read them back.
                const ImageLevel last{pw, ph, pd, previousBytes, static_cast<size_t>(LevelSize(format, pw, ph, pd))};
                previous = DecodeWhole(format, last);
            }
            colours = BoxResample(previous.data(), pw, ph, pd, w, h, d);
        }
        made = Encode(format, colours, w, h, d);
        if (!sink(level, made.data())) return false;
        previousBytes = made.data();
        // Keeps the colours from before encoding, so when the next level is filtered it does not
        // add up the rounding or compression loss of this one.
        previous = std::move(colours);
        previousFile = nullptr;
    }
    return true;
}

}  // namespace

std::vector<std::vector<uint8_t>> MakeLevels(const ImageFile& image, uint32_t face, uint32_t format, uint32_t width,
                                             uint32_t height, uint32_t depth, uint32_t levels) {
    if (!IsTexelFormat(format) || face >= image.faces || image.info.mipLevels == 0) return {};
    std::vector<std::vector<uint8_t>> out;
    // The bytes passed to the sink may be reused for the next level, so each level is copied out
    // before returning.
    ProduceLevels(image, face, format, width, height, depth, levels, [&](uint32_t level, const uint8_t* packed) {
        const size_t size = static_cast<size_t>(
            LevelSize(format, Half(width, level), Half(height, level), Half(depth, level)));
        out.emplace_back(packed, packed + size);
        return true;
    });
    return out;
}

Result CreateTextureFromImage(Device& device, const ImageFile& image, const TextureLoad& load, Ref<BaseTexture>& out,
                              std::string* error) {
    out = nullptr;
    const ImageInfo& info = image.info;
    const uint32_t type = info.resourceType;
    uint32_t width = load.width ? load.width : info.width;
    uint32_t height = load.height ? load.height : info.height;
    const uint32_t depth = type == kRTypeVolumeTexture ? info.depth : 1;
    // A cube's faces are square, so the width decides and any height asked for is ignored. A
    // volume's depth is taken from the file, as the load options here set just width and height.
    if (type == kRTypeCubeTexture) height = width;
    width = std::max(width, 1u);
    height = std::max(height, 1u);

    Caps caps;
    device.GetDeviceCaps(caps);
    const bool tooLarge = type == kRTypeVolumeTexture
                              ? (width > caps.maxVolumeExtent || height > caps.maxVolumeExtent || depth > caps.maxVolumeExtent)
                              : (width > caps.maxTextureWidth || height > caps.maxTextureHeight);
    if (tooLarge) {
        SetError(error, "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                            ", larger than the device allows");
        return kErrInvalidCall;
    }
    const uint32_t chain = FullMipChain(width, height, depth);
    // Zero asks for the full chain, and a larger count is cut to it: 64 x 16 has 7 levels, so
    // asking for 10 gives 7 and asking for 3 gives 3.
    const uint32_t levels = load.mipLevels == 0 ? chain : std::min(load.mipLevels, chain);

    // The picture's own format when the device takes it, else 32-bit colours.
    uint32_t format = load.format != kFmtUnknown ? load.format : info.format;
    // Sets `out` along with the result, so the second attempt below replaces whatever the first
    // one left.
    auto make = [&](uint32_t f) -> Result {
        switch (type) {
            case kRTypeCubeTexture: {
                Ref<CubeTexture> t;
                const Result r = device.CreateCubeTexture(width, levels, load.usage, f, load.pool, t);
                out = t;
                return r;
            }
            case kRTypeVolumeTexture: {
                Ref<VolumeTexture> t;
                const Result r = device.CreateVolumeTexture(width, height, depth, levels, load.usage, f, load.pool, t);
                out = t;
                return r;
            }
            default: {
                Ref<Texture> t;
                const Result r = device.CreateTexture(width, height, levels, load.usage, f, load.pool, t);
                out = t;
                return r;
            }
        }
    };
    Result r = make(format);
    // The fallback applies only when the caller named no format; a format asked for explicitly
    // fails rather than being replaced.
    if (Failed(r) && load.format == kFmtUnknown) {
        const uint32_t fallback = FormatHasAlpha(format) ? kFmtA8R8G8B8 : kFmtX8R8G8B8;
        if (fallback != format) {
            format = fallback;
            r = make(format);
        }
    }
    if (Failed(r) || !out) {
        out = nullptr;
        SetError(error, std::string("the device made no texture of format ") + FormatName(format));
        return Failed(r) ? r : kErrInvalidCall;
    }

    // The casts rely on the same `type` that chose the kind of texture in `make`, with anything
    // but a cube or volume treated as 2-D.
    for (uint32_t face = 0; face < image.faces; ++face) {
        FaceWriter writer;
        if (type == kRTypeCubeTexture)
            writer = Writer(static_cast<CubeTexture&>(*out), face);
        else if (type == kRTypeVolumeTexture)
            writer = Writer(static_cast<VolumeTexture&>(*out));
        else
            writer = Writer(static_cast<Texture&>(*out));
        if (!writer.write) r = kErrInvalidCall;
        // The count is the texture's own, from the writer, not the one requested. The sink stores
        // its result in `r`, which is why the return value of ProduceLevels is not needed: a
        // failed write both ends the chain and shows up in the check below.
        if (!Failed(r))
            ProduceLevels(image, face, format, width, height, depth, writer.levels,
                          [&](uint32_t level, const uint8_t* packed) { return !Failed(r = writer.write(level, packed)); });
        if (Failed(r)) {
            // Drops the texture, so the caller never receives one that is partly filled.
            out = nullptr;
            SetError(error, "the texture's levels could not be written");
            return r;
        }
    }
    return kOk;
}

Result CreateTextureFromFileInMemory(Device& device, const uint8_t* data, size_t size, const TextureLoad& load,
                                     Ref<BaseTexture>& out, ImageInfo* info, std::string* error) {
    out = nullptr;
    ImageFile image;
    std::string why;
    if (!ReadImageFile(data, size, image, why)) {
        if (info) *info = ImageInfo{};
        SetError(error, why);
        return kErrInvalidCall;
    }
    // Filled in before the texture is made, so the caller learns what the file holds even if
    // creation then fails. `image` may point into `data`, which must therefore stay valid for the
    // length of this call.
    if (info) *info = image.info;
    return CreateTextureFromImage(device, image, load, out, error);
}

// ---- Fill functions ---------------------------------------------------------------------------

Vec3 CubeFaceDirection(uint32_t face, float u, float v) {
    // Maps 0..1 across the face to -1..1, with v running downwards. On the positive X face, u =
    // 0.75 and v = 0.25 give s = 0.5 and t = -0.5, so the direction is (1, 0.5, -0.5). The result
    // is not normalised: the face's own axis stays at 1 or -1.
    const float s = 2.0f * u - 1.0f, t = 2.0f * v - 1.0f;
    switch (face) {
        case kCubeFacePositiveX: return {1, -t, -s};
        case kCubeFaceNegativeX: return {-1, -t, s};
        case kCubeFacePositiveY: return {s, 1, t};
        case kCubeFaceNegativeY: return {s, -1, -t};
        case kCubeFacePositiveZ: return {s, -t, 1};
        default: return {-s, -t, -1};
    }
}

Result FillTexture(Texture& texture, const TexelFunction2D& function) {
    return FillFace(Writer(texture), [&](uint32_t x, uint32_t y, uint32_t, uint32_t w, uint32_t h, uint32_t) {
        // The half moves the position to the texel's centre: in a level 4 wide the columns lie at
        // 0.125, 0.375, 0.625 and 0.875. The second argument is the size of one texel, 0.25 here.
        return function({(x + 0.5f) / w, (y + 0.5f) / h}, {1.0f / w, 1.0f / h});
    });
}

Result FillCubeTexture(CubeTexture& texture, const TexelFunction3D& function) {
    for (uint32_t face = 0; face < 6; ++face) {
        const Result r = FillFace(Writer(texture, face), [&](uint32_t x, uint32_t y, uint32_t, uint32_t w, uint32_t h,
                                                             uint32_t) {
            // The texel size is 2 / w because a face spans -1 to 1 in direction space: 4 texels
            // across are 0.5 apart.
            return function(CubeFaceDirection(face, (x + 0.5f) / w, (y + 0.5f) / h), {2.0f / w, 2.0f / h, 0.0f});
        });
        if (Failed(r)) return r;
    }
    return kOk;
}

Result FillVolumeTexture(VolumeTexture& texture, const TexelFunction3D& function) {
    return FillFace(Writer(texture), [&](uint32_t x, uint32_t y, uint32_t z, uint32_t w, uint32_t h, uint32_t d) {
        // Positions are texel centres along all three axes, and the depth halves with the level
        // too, so the step in z grows as the levels shrink.
        return function({(x + 0.5f) / w, (y + 0.5f) / h, (z + 0.5f) / d}, {1.0f / w, 1.0f / h, 1.0f / d});
    });
}

}  // namespace gfx
