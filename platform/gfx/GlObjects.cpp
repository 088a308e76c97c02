/*
 * Turns format codes, locks and program texts into GL textures, buffers and shaders that can
 * outlive a context reset. A caller locks memory, writes, and unlocks; the unlock then sends the
 * bytes to GL, straight from the memory copy, decoded to B, G, R, A bytes first, or through a
 * mapped buffer when no copy is kept. Texture stores, buffer stores and shader objects enter
 * themselves in the shared restorables set, and their Restore makes new GL names from what they
 * hold in memory. Destructors tell the device to forget an object before its name is deleted, and
 * skip that when the device is already gone.
 */
#include "platform/gfx/GlObjects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PixelDecode.h"
#include "platform/gfx/ProgramContract.h"

namespace gfx::gl {

namespace {

// The unit uploads bind their textures on, which no draw uses.
constexpr GLenum kUploadUnit = GL_TEXTURE0 + 15;

// Describes a format whose bytes GL takes as they are. The swizzle defaults to the identity, and
// the compressed, decoded and floating flags stay false, so callers set those afterwards when they
// apply.
FormatInfo Plain(GLenum internal, GLenum format, GLenum type, bool renderable,
                 GLint r = GL_RED, GLint g = GL_GREEN, GLint b = GL_BLUE, GLint a = GL_ALPHA) {
    FormatInfo info;
    info.internal = internal;
    info.format = format;
    info.type = type;
    info.renderable = renderable;
    info.swizzle[0] = r;
    info.swizzle[1] = g;
    info.swizzle[2] = b;
    info.swizzle[3] = a;
    return info;
}

}  // namespace

// Picks the GL storage, the layout of the bytes in memory and the swizzle that sampling applies.
// The swizzle fills in channels the format lacks, so the bytes need no change on upload. On
// failure `out` is left untouched.
bool LookupFormat(uint32_t format, const Features& features, FormatInfo& out) {
    switch (format) {
        case kFmtA8R8G8B8: out = Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true); return true;
        // The fourth byte is stored like any alpha, but the swizzle makes it read as one, so
        // whatever callers leave in it has no effect on sampling.
        case kFmtX8R8G8B8: out = Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true, GL_RED, GL_GREEN, GL_BLUE, GL_ONE); return true;
        case kFmtA8B8G8R8: out = Plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true); return true;
        case kFmtX8B8G8R8: out = Plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true, GL_RED, GL_GREEN, GL_BLUE, GL_ONE); return true;
        case kFmtR8G8B8: out = Plain(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false); return true;
        case kFmtR5G6B5: out = Plain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true); return true;
        // With the _REV types the first component takes the lowest bits, so GL_BGRA puts blue at
        // the bottom and alpha in the top bit: 0xFC00 is full red with the alpha bit set.
        case kFmtX1R5G5B5:
            out = Plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true, GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
            return true;
        case kFmtA1R5G5B5: out = Plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true); return true;
        case kFmtA4R4G4B4: out = Plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true); return true;
        case kFmtA2B10G10R10: out = Plain(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, true); return true;
        case kFmtA2R10G10B10: out = Plain(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, true); return true;
        case kFmtG16R16: out = Plain(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, true, GL_RED, GL_GREEN, GL_ONE, GL_ONE); return true;
        case kFmtA16B16G16R16: out = Plain(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, true); return true;
        // The single channel lives in GL's red; the swizzle moves it to alpha and makes the colour
        // read as zero.
        case kFmtA8: out = Plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, GL_ZERO, GL_ZERO, GL_ZERO, GL_RED); return true;
        case kFmtL8: out = Plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, GL_RED, GL_RED, GL_RED, GL_ONE); return true;
        case kFmtL16: out = Plain(GL_R16, GL_RED, GL_UNSIGNED_SHORT, false, GL_RED, GL_RED, GL_RED, GL_ONE); return true;
        // The low byte becomes red and the high byte green, so luminance is read from red for all
        // three colours and alpha from green.
        case kFmtA8L8: out = Plain(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, false, GL_RED, GL_RED, GL_RED, GL_GREEN); return true;
        case kFmtV8U8: out = Plain(GL_RG8_SNORM, GL_RG, GL_BYTE, false, GL_RED, GL_GREEN, GL_ONE, GL_ONE); return true;
        case kFmtQ8W8V8U8: out = Plain(GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, false); return true;
        case kFmtV16U16: out = Plain(GL_RG16_SNORM, GL_RG, GL_SHORT, false, GL_RED, GL_GREEN, GL_ONE, GL_ONE); return true;
        case kFmtR16F:
        case kFmtG16R16F:
        case kFmtA16B16G16R16F:
        case kFmtR32F:
        case kFmtG32R32F:
        case kFmtA32B32G32R32F: {
            const bool half = format == kFmtR16F || format == kFmtG16R16F || format == kFmtA16B16G16R16F;
            const GLenum type = half ? GL_HALF_FLOAT : GL_FLOAT;
            if (format == kFmtR16F || format == kFmtR32F)
                out = Plain(half ? GL_R16F : GL_R32F, GL_RED, type, true, GL_RED, GL_ONE, GL_ONE, GL_ONE);
            else if (format == kFmtG16R16F || format == kFmtG32R32F)
                out = Plain(half ? GL_RG16F : GL_RG32F, GL_RG, type, true, GL_RED, GL_GREEN, GL_ONE, GL_ONE);
            else
                out = Plain(half ? GL_RGBA16F : GL_RGBA32F, GL_RGBA, type, true);
            // Plain leaves floating false and was given a fixed renderable, so both are set here.
            // Without float targets the format can still be sampled, but not drawn into.
            out.floating = true;
            out.renderable = features.floatTargets;
            return true;
        }
        case kFmtDxt1:
        case kFmtDxt2:
        case kFmtDxt3:
        case kFmtDxt4:
        case kFmtDxt5:
            // DXT2 shares the block layout of DXT3, and DXT4 that of DXT5; each pair differs in
            // whether colour is premultiplied by alpha, which does not change how GL decodes the
            // blocks.
            if (features.compressedTextures) {
                out = FormatInfo{};
                out.internal = format == kFmtDxt1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                               : (format == kFmtDxt2 || format == kFmtDxt3) ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                                             : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
                out.compressed = true;
                return true;
            }
            // Without driver support the DXT formats join the small packed ones below: they are
            // stored as RGBA8 and decoded on the CPU at each upload.
            [[fallthrough]];
        case kFmtR3G3B2:
        case kFmtA8R3G3B2:
        case kFmtX4R4G4B4:
        case kFmtA4L4:
            out = Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false);
            out.decoded = true;
            return true;
        default: return false;
    }
}

// Leaves the upload unit active and the texture bound on it. Bindings on the other units stay as
// they were, but code that binds textures afterwards must choose its own unit first.
void BindForUpload(GLenum target, GLuint texture) {
    glActiveTexture(kUploadUnit);
    glBindTexture(target, texture);
}

// ---- Surfaces -----------------------------------------------------------------------------------

GlSurface::GlSurface(TexStore& owner, Resource* container, uint32_t face, uint32_t level, const SurfaceDesc& desc)
    : m_Shared(owner.SharedPtr()), m_Owner(&owner), m_Face(face), m_Level(level), m_Desc(desc),
      m_Image(owner.Image(face, level)), m_Serial(owner.S().nextSerial++) {
    SetContainer(container);
}

GlSurface::GlSurface(std::shared_ptr<Shared> shared, const SurfaceDesc& desc, bool counts)
    : m_Shared(shared), m_Counted(std::make_unique<Counted>(shared, counts)), m_Desc(desc),
      m_Serial(shared->nextSerial++) {
    // The default pool gets a GL texture of one level. An unknown or compressed format returns
    // early with neither a texture nor pixels in memory, so OnGpu is false and LockRect refuses.
    if (desc.pool == kPoolDefault) {
        FormatInfo info;
        if (!LookupFormat(desc.format, shared->features, info) || info.compressed) return;
        shared->Current();
        glGenTextures(1, &m_Image.texture);
        BindForUpload(GL_TEXTURE_2D, m_Image.texture);
        // GL's default minifying filter expects a full chain of mipmaps. Limiting the texture to
        // level 0 and filtering with GL_NEAREST keeps it complete with its single image.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internal), static_cast<GLsizei>(desc.width),
                     static_cast<GLsizei>(desc.height), 0, info.decoded ? GL_BGRA : info.format,
                     info.decoded ? GL_UNSIGNED_BYTE : info.type, nullptr);
        m_OwnsTexture = true;
    }
    // Plain surfaces can be locked: they keep their pixels in memory too.
    if (!IsRenderTarget()) m_Pixels.assign(static_cast<size_t>(Pitch()) * RowCount(desc.format, desc.height), 0);
}

GlSurface::~GlSurface() {
    // The device is told by serial while the GL name still exists. A surface that is a level of a
    // texture stops there, since its name belongs to the TexStore.
    if (m_Shared->device) m_Shared->device->ForgetImage(m_Serial);
    if (m_OwnsTexture) {
        m_Shared->Current();
        glDeleteTextures(1, &m_Image.texture);
    }
}

// Null for a null surface and for one that is not a GlSurface.
GlSurface* AsGl(Surface* surface) { return dynamic_cast<GlSurface*>(surface); }

// A texture's level passes the lock on to its store, which holds the pixels and the lock state; a
// surface of its own locks m_Pixels directly. Either way the pointer reaches memory, not the GPU.
Result GlSurface::LockRect(LockedRect& out, const Rect* rect, uint32_t flags) {
    out = {};
    if (m_Owner) {
        Box box;
        Box* boxPtr = nullptr;
        if (rect) {
            // The rect is signed and the box unsigned, so a negative edge must be refused before
            // the casts turn it into a huge number. The upper bounds are left to TexStore::Lock,
            // which knows the level's size.
            if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top)
                return kErrInvalidCall;
            box = {static_cast<uint32_t>(rect->left), static_cast<uint32_t>(rect->top),
                   static_cast<uint32_t>(rect->right), static_cast<uint32_t>(rect->bottom), 0, 1};
            boxPtr = &box;
        }
        int32_t slice = 0;
        return m_Owner->Lock(m_Face, m_Level, boxPtr, flags, out.pitch, slice, &out.bits);
    }
    // Render targets keep no pixels in memory and are refused here, as is a second lock before the
    // first is released.
    if (m_Pixels.empty() || m_Locked) return kErrInvalidCall;
    Rect r = rect ? *rect
                  : Rect{0, 0, static_cast<int32_t>(m_Desc.width), static_cast<int32_t>(m_Desc.height)};
    if (r.left < 0 || r.top < 0 || r.right > static_cast<int32_t>(m_Desc.width) ||
        r.bottom > static_cast<int32_t>(m_Desc.height) || r.right <= r.left || r.bottom <= r.top)
        return kErrInvalidCall;
    const uint32_t block = BytesPerBlock(m_Desc.format);
    // Block formats count in rows and columns of 4 by 4 blocks, the others in pixels. In a 64
    // pixel wide A8R8G8B8 surface the pitch is 256, so left 10 and top 2 give 2 * 256 + 10 * 4 =
    // 552.
    const size_t offset = block ? static_cast<size_t>(r.top / 4) * Pitch() + static_cast<size_t>(r.left / 4) * block
                                : static_cast<size_t>(r.top) * Pitch() + static_cast<size_t>(r.left) * BytesPerPixel(m_Desc.format);
    m_Locked = true;
    m_LockFlags = flags;
    out.pitch = static_cast<int32_t>(Pitch());
    out.bits = m_Pixels.data() + offset;
    return kOk;
}

Result GlSurface::UnlockRect() {
    if (m_Owner) return m_Owner->Unlock(m_Face, m_Level);
    if (!m_Locked) return kErrInvalidCall;
    m_Locked = false;
    // The whole surface is sent, whatever rect was locked. A read-only lock skips this, so changes
    // made under one do not reach the GPU.
    if (!(m_LockFlags & kLockReadOnly)) Upload();
    return kOk;
}

void GlSurface::Upload() {
    // Surfaces without a texture of their own, such as those in system memory, have nothing to
    // update, which lets UnlockRect call this without asking.
    if (!m_OwnsTexture || m_Pixels.empty()) return;
    FormatInfo info;
    if (!LookupFormat(m_Desc.format, m_Shared->features, info)) return;
    m_Shared->Current();
    BindForUpload(GL_TEXTURE_2D, m_Image.texture);
    if (info.decoded) {
        std::vector<uint8_t> bgra(static_cast<size_t>(m_Desc.width) * m_Desc.height * 4);
        DecodeToBgra8(m_Desc.format, m_Pixels.data(), Pitch(), m_Desc.width, m_Desc.height, bgra.data(), m_Desc.width * 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(m_Desc.width), static_cast<GLsizei>(m_Desc.height),
                        GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        return;
    }
    // A row length of 0 makes GL take the image's width as the row length. A value left over from
    // another upload would make it read rows from the wrong places.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(m_Desc.width), static_cast<GLsizei>(m_Desc.height),
                    info.format, info.type, m_Pixels.data());
}

// ---- Textures -----------------------------------------------------------------------------------

TexStore::TexStore(std::shared_ptr<Shared> shared, uint32_t type, uint32_t width, uint32_t height, uint32_t depth,
                   uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool)
    : m_Counted(shared, pool == kPoolDefault),
      m_Type(type), m_Width(width), m_Height(height), m_Depth(depth), m_Levels(levels), m_Usage(usage),
      m_Format(format), m_Pool(pool) {
    // Both early returns leave m_Texture at 0, which Valid reports, and the store unregistered;
    // the erase in the destructor does no harm then.
    if (!LookupFormat(format, shared->features, m_Info)) return;
    m_Target = type == kRTypeCubeTexture ? GL_TEXTURE_CUBE_MAP : type == kRTypeVolumeTexture ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    if (!MakeTexture()) return;
    S().restorables.insert(this);
    // The three lists run in parallel, one entry per face and level, with a face's levels side by
    // side: in a cube of 3 levels, face 2 level 1 is entry 2 * 3 + 1 = 7.
    m_LockFlags.assign(static_cast<size_t>(Faces()) * levels, 0);
    m_Copies.resize(m_LockFlags.size());
    m_Surfaces.resize(m_LockFlags.size());
    // Render targets are never locked; the other textures keep every level in memory, as a
    // lock reads and writes it.
    if (!(usage & kUsageRenderTarget))
        for (uint32_t face = 0; face < Faces(); ++face)
            for (uint32_t level = 0; level < levels; ++level)
                m_Copies[Index(face, level)].assign(static_cast<size_t>(RowPitch(format, Width(level))) *
                                                        RowCount(format, Height(level)) *
                                                        (m_Type == kRTypeVolumeTexture ? Depth(level) : 1),
                                                    0);
}

TexStore::~TexStore() {
    S().restorables.erase(this);
    // The surfaces go first, so that the device forgets each level's image while the texture they
    // point into still exists.
    m_Surfaces.clear();
    if (m_Texture) {
        S().Current();
        // GL may give a deleted name to the next texture, so the device must drop what it
        // remembers under this name before the delete.
        if (S().device) S().device->ForgetTexture(m_Texture);
        glDeleteTextures(1, &m_Texture);
    }
}

bool TexStore::MakeTexture() {
    S().Current();
    // Errors left by earlier calls are read off first; otherwise the check at the end would blame
    // them on this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &m_Texture);
    BindForUpload(m_Target, m_Texture);
    glTexParameteri(m_Target, GL_TEXTURE_BASE_LEVEL, 0);
    // Sampling stays within the levels made here, so a short mipmap chain still counts as
    // complete. There must be at least one level: 0 would wrap around to a maximum level of -1.
    glTexParameteri(m_Target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_Levels - 1));
    glTexParameteriv(m_Target, GL_TEXTURE_SWIZZLE_RGBA, m_Info.swizzle);
    const GLenum format2 = m_Info.decoded ? GL_BGRA : m_Info.format;
    const GLenum type2 = m_Info.decoded ? GL_UNSIGNED_BYTE : m_Info.type;
    for (uint32_t face = 0; face < Faces(); ++face)
        for (uint32_t level = 0; level < m_Levels; ++level) {
            const auto w = static_cast<GLsizei>(Width(level)), h = static_cast<GLsizei>(Height(level));
            // GL numbers the six cube faces in a row from positive X, so the face index can be
            // added to the first one. The parameters above belong to the whole cube and use
            // m_Target instead.
            const GLenum target = m_Type == kRTypeCubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : m_Target;
            const auto level2 = static_cast<GLint>(level);
            if (m_Info.compressed) {
                // Compressed images need their exact size in bytes: a 16 by 16 DXT1 level has 4
                // rows of 4 blocks of 8 bytes, 128 in all. They start as zero bytes, while the
                // other formats pass null and start undefined.
                const auto bytes = static_cast<GLsizei>(RowPitch(m_Format, Width(level)) * RowCount(m_Format, Height(level)) *
                                                        (m_Type == kRTypeVolumeTexture ? Depth(level) : 1));
                std::vector<uint8_t> zeros(static_cast<size_t>(bytes), 0);
                if (m_Type == kRTypeVolumeTexture)
                    glCompressedTexImage3D(target, level2, m_Info.internal, w, h, static_cast<GLsizei>(Depth(level)), 0,
                                           bytes, zeros.data());
                else
                    glCompressedTexImage2D(target, level2, m_Info.internal, w, h, 0, bytes, zeros.data());
            } else if (m_Type == kRTypeVolumeTexture) {
                glTexImage3D(target, level2, static_cast<GLint>(m_Info.internal), w, h,
                             static_cast<GLsizei>(Depth(level)), 0, format2, type2, nullptr);
            } else {
                glTexImage2D(target, level2, static_cast<GLint>(m_Info.internal), w, h, 0, format2, type2, nullptr);
            }
        }
    // One check covers all levels. If GL refused any of them, for lack of memory or an unsupported
    // size, the whole texture is dropped rather than kept half made.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &m_Texture);
        m_Texture = 0;
        return false;
    }
    return true;
}

void TexStore::Restore() {
    // The old name went with its context. It is dropped without a delete, because the same number
    // may name another object in the new context.
    m_Texture = 0;
    if (!MakeTexture()) return;
    // The smallest levels first: the largest one's upload makes the others again when they are
    // made from it.
    for (uint32_t face = 0; face < Faces(); ++face)
        for (uint32_t level = m_Levels; level-- > 0;) {
            // Render targets have no copy, so they return with undefined contents. Surfaces
            // already handed out stay the same objects and only take the new texture name, so
            // callers' pointers remain good.
            const size_t i = Index(face, level);
            if (!m_Copies[i].empty()) Upload(face, level);
            if (m_Surfaces[i]) m_Surfaces[i]->SetImage(Image(face, level));
        }
}

GpuImage TexStore::Image(uint32_t face, uint32_t level) const {
    GpuImage image;
    image.texture = m_Texture;
    image.target = m_Type == kRTypeCubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    image.level = static_cast<GLint>(level);
    return image;
}

SurfaceDesc TexStore::LevelDesc(uint32_t level) const {
    return {m_Format, kRTypeSurface, m_Usage, m_Pool, Width(level), Height(level)};
}

// Each surface is made once and owned by the store, so repeated calls return the same pointer. The
// container counts at that first call alone. Volume textures have no surfaces and give null.
GlSurface* TexStore::Surface(Resource* container, uint32_t face, uint32_t level) {
    if (face >= Faces() || level >= m_Levels || m_Type == kRTypeVolumeTexture) return nullptr;
    auto& slot = m_Surfaces[Index(face, level)];
    if (!slot) slot = std::make_unique<GlSurface>(*this, container, face, level, LevelDesc(level));
    return slot.get();
}

// Hands out a pointer into the memory copy without touching GL; the data travels at Unlock. Each
// face and level has its own lock, so different levels may be locked at once.
Result TexStore::Lock(uint32_t face, uint32_t level, const Box* box, uint32_t flags, int32_t& pitch,
                      int32_t& slicePitch, void** bits) {
    *bits = nullptr;
    if (face >= Faces() || level >= m_Levels) return kErrInvalidCall;
    const size_t i = Index(face, level);
    if (m_Copies[i].empty() || m_LockFlags[i]) return kErrInvalidCall;
    const uint32_t w = Width(level), h = Height(level), d = m_Type == kRTypeVolumeTexture ? Depth(level) : 1;
    Box b = box ? *box : Box{0, 0, w, h, 0, d};
    // Empty and inverted boxes are refused along with those that reach outside. Since left must be
    // below right and right within the width, left needs no bound of its own.
    if (b.right > w || b.bottom > h || b.back > d || b.left >= b.right || b.top >= b.bottom || b.front >= b.back)
        return kErrInvalidCall;
    const uint32_t block = BytesPerBlock(m_Format);
    if (block && ((b.left % 4) || (b.top % 4))) return kErrInvalidCall;
    const uint32_t rowPitch = RowPitch(m_Format, w);
    const uint32_t slice = rowPitch * RowCount(m_Format, h);
    // Slices, then rows, then columns. In an A8R8G8B8 volume 8 wide and 8 high, a row is 32 bytes
    // and a slice 256, so front 1, top 2, left 3 gives 256 + 64 + 12 = 332.
    const size_t offset = static_cast<size_t>(b.front) * slice +
                          (block ? static_cast<size_t>(b.top / 4) * rowPitch + static_cast<size_t>(b.left / 4) * block
                                 : static_cast<size_t>(b.top) * rowPitch + static_cast<size_t>(b.left) * BytesPerPixel(m_Format));
    // The top bit marks the lock itself: with flags of 0 the entry would otherwise read as
    // unlocked, and Unlock would refuse it.
    m_LockFlags[i] = flags | 0x80000000u;
    pitch = static_cast<int32_t>(rowPitch);
    slicePitch = static_cast<int32_t>(slice);
    *bits = m_Copies[i].data() + offset;
    return kOk;
}

Result TexStore::Unlock(uint32_t face, uint32_t level) {
    if (face >= Faces() || level >= m_Levels) return kErrInvalidCall;
    const size_t i = Index(face, level);
    if (!m_LockFlags[i]) return kErrInvalidCall;
    const uint32_t flags = m_LockFlags[i];
    m_LockFlags[i] = 0;
    // The box is not remembered, so the whole level goes to GL however small the locked part was.
    if (!(flags & kLockReadOnly)) Upload(face, level);
    return kOk;
}

// Sends one full level from its memory copy. The copy must not be empty: Unlock has that from the
// lock before it, and Restore tests for it.
void TexStore::Upload(uint32_t face, uint32_t level) {
    const std::vector<uint8_t>& copy = m_Copies[Index(face, level)];
    S().Current();
    BindForUpload(m_Target, m_Texture);
    const GLenum target = m_Type == kRTypeCubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : m_Target;
    const auto w = static_cast<GLsizei>(Width(level)), h = static_cast<GLsizei>(Height(level));
    const uint32_t d = m_Type == kRTypeVolumeTexture ? Depth(level) : 1;
    const auto level2 = static_cast<GLint>(level);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    if (m_Info.compressed) {
        const auto bytes = static_cast<GLsizei>(copy.size());
        if (m_Type == kRTypeVolumeTexture)
            glCompressedTexSubImage3D(target, level2, 0, 0, 0, w, h, static_cast<GLsizei>(d), m_Info.internal, bytes,
                                      copy.data());
        else
            glCompressedTexSubImage2D(target, level2, 0, 0, w, h, m_Info.internal, bytes, copy.data());
    } else if (m_Info.decoded) {
        // The decoder takes one flat picture, so a volume is decoded slice by slice into a buffer
        // holding all of them; 8 by 8 by 4 pixels need 1024 bytes.
        const uint32_t rowPitch = RowPitch(m_Format, Width(level));
        const uint32_t slice = rowPitch * RowCount(m_Format, Height(level));
        std::vector<uint8_t> bgra(static_cast<size_t>(Width(level)) * Height(level) * 4 * d);
        for (uint32_t z = 0; z < d; ++z)
            DecodeToBgra8(m_Format, copy.data() + static_cast<size_t>(z) * slice, rowPitch, Width(level), Height(level),
                          bgra.data() + static_cast<size_t>(z) * Width(level) * Height(level) * 4, Width(level) * 4);
        if (m_Type == kRTypeVolumeTexture)
            glTexSubImage3D(target, level2, 0, 0, 0, w, h, static_cast<GLsizei>(d), GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        else
            glTexSubImage2D(target, level2, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    } else if (m_Type == kRTypeVolumeTexture) {
        glTexSubImage3D(target, level2, 0, 0, 0, w, h, static_cast<GLsizei>(d), m_Info.format, m_Info.type, copy.data());
    } else {
        glTexSubImage2D(target, level2, 0, 0, w, h, m_Info.format, m_Info.type, copy.data());
    }
    // The generated levels exist in GL alone: the copies of the smaller levels keep what was last
    // written to them, and that is what a lock of those levels reads.
    if (level == 0 && (m_Usage & kUsageAutoGenMipMap) && m_Levels > 1 && !m_Info.compressed) glGenerateMipmap(m_Target);
}

// ---- Buffers ------------------------------------------------------------------------------------

BufferStore::BufferStore(std::shared_ptr<Shared> shared, uint32_t length, uint32_t usage, uint32_t pool, bool keepCopy)
    : m_Counted(shared, pool == kPoolDefault), m_Length(length), m_Usage(usage), m_Pool(pool) {
    // The copy is still empty here, so the GL buffer is made without data. A refusal by GL leaves
    // the store invalid and out of the restorables.
    if (!MakeBuffer()) return;
    if (keepCopy) m_Copy.assign(length, 0);
    m_Counted.S().restorables.insert(this);
}

bool BufferStore::MakeBuffer() {
    m_Counted.S().Current();
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenBuffers(1, &m_Buffer);
    // This binding point is not part of a vertex array's state, so making or filling a buffer
    // leaves the index buffer bound for drawing alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_Buffer);
    // At construction there is no copy and the contents start undefined; on a restore a kept copy
    // fills the new buffer in the same call.
    glBufferData(GL_COPY_WRITE_BUFFER, m_Length, m_Copy.empty() ? nullptr : m_Copy.data(),
                 (m_Usage & kUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &m_Buffer);
        m_Buffer = 0;
        return false;
    }
    return true;
}

void BufferStore::Restore() {
    // As with textures, the old name is abandoned and not deleted, since its context is gone. If
    // the new buffer cannot be made, the 0 stays and Lock refuses.
    m_Buffer = 0;
    m_Mapped = false;
    MakeBuffer();
}

BufferStore::~BufferStore() {
    m_Counted.S().restorables.erase(this);
    if (!m_Buffer) return;
    m_Counted.S().Current();
    if (m_Mapped) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_Buffer);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
    if (m_Counted.S().device) m_Counted.S().device->ForgetBuffer(m_Buffer);
    glDeleteBuffers(1, &m_Buffer);
}

Result BufferStore::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    if (!data) return kErrInvalidCall;
    *data = nullptr;
    if (!m_Buffer || m_Locked) return kErrInvalidCall;
    // An offset and size both 0 mean the whole buffer. A size of 0 at another offset is refused
    // below.
    if (offset == 0 && size == 0) size = m_Length;
    // Comparing with the room left avoids the overflow of offset + size: with length 100, offset
    // 60 and size 0xFFFFFFF0 the sum would wrap to 44 and pass. The test of offset must come
    // first, so that the subtraction cannot wrap.
    if (offset > m_Length || size > m_Length - offset || size == 0) return kErrInvalidCall;
    m_LockOffset = offset;
    m_LockSize = size;
    m_LockFlags = flags;
    // With a copy the caller works in memory and the discard and no-overwrite flags make no
    // difference; without one the GL buffer itself is mapped.
    if (!m_Copy.empty()) {
        *data = m_Copy.data() + offset;
    } else {
        m_Counted.S().Current();
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_Buffer);
        GLbitfield access = (flags & kLockReadOnly) ? GL_MAP_READ_BIT : GL_MAP_WRITE_BIT;
        // Discard lets the driver supply fresh storage, and no-overwrite skips waiting for draws
        // still reading the buffer, so the caller must keep off the ranges in use. GL rejects
        // either bit together with read access, hence the read-only tests.
        if ((flags & kLockDiscard) && !(flags & kLockReadOnly)) access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        if ((flags & kLockNoOverwrite) && !(flags & kLockReadOnly)) access |= GL_MAP_UNSYNCHRONIZED_BIT;
        *data = glMapBufferRange(GL_COPY_WRITE_BUFFER, offset, size, access);
        // A failed map returns before m_Locked is set, so the buffer can be locked again.
        if (!*data) return kErrInvalidCall;
        m_Mapped = true;
    }
    m_Locked = true;
    return kOk;
}

Result BufferStore::Unlock(uint32_t& offset, uint32_t& size, bool& written) {
    // The range is filled in even when the call fails, so callers must look at the result and
    // `written` before using it.
    offset = m_LockOffset;
    size = m_LockSize;
    written = false;
    if (!m_Locked) return kErrInvalidCall;
    m_Locked = false;
    written = !(m_LockFlags & kLockReadOnly);
    m_Counted.S().Current();
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_Buffer);
    if (m_Mapped) {
        m_Mapped = false;
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else if (written) {
        // Only the locked range is sent, unlike textures, which send a whole level.
        glBufferSubData(GL_COPY_WRITE_BUFFER, m_LockOffset, m_LockSize, m_Copy.data() + m_LockOffset);
    }
    return kOk;
}

Result GlIndexBuffer::Unlock() {
    uint32_t offset, size;
    bool written;
    const Result r = m_Store.Unlock(offset, size, written);
    if (r == kOk && written) {
        const uint32_t isz = IndexSize();
        // Widens the written bytes to whole indices, so that a partly written one counts too. With
        // 2-byte indices, offset 3 and size 4 touch bytes 3 to 6: first is 1, last is (3 + 4 + 1)
        // / 2 = 4, so indices 1 to 3 lose their cached bounds. The 64-bit sum cannot overflow.
        const uint64_t first = offset / isz;
        const uint64_t last = (uint64_t{offset} + size + isz - 1) / isz;  // one past
        m_Bounds.Invalidate(first, last - first);
    }
    return r;
}

// ---- Layouts ------------------------------------------------------------------------------------

bool AttributeFormatOf(uint32_t declType, AttributeFormat& out) {
    // GL_FALSE converts integers to floats of the same value, so a short of 100 arrives as 100.0;
    // GL_TRUE scales them to the unit range, so an unsigned byte of 255 arrives as 1.0.
    switch (declType) {
        case kDeclTypeFloat1: out = {1, GL_FLOAT, GL_FALSE}; return true;
        case kDeclTypeFloat2: out = {2, GL_FLOAT, GL_FALSE}; return true;
        case kDeclTypeFloat3: out = {3, GL_FLOAT, GL_FALSE}; return true;
        case kDeclTypeFloat4: out = {4, GL_FLOAT, GL_FALSE}; return true;
        // GL_BGRA in place of a count means four components with red and blue exchanged, matching
        // a colour stored as B, G, R, A bytes. GL accepts it for normalised data only.
        case kDeclTypeD3dColor: out = {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
        case kDeclTypeUByte4: out = {4, GL_UNSIGNED_BYTE, GL_FALSE}; return true;
        case kDeclTypeShort2: out = {2, GL_SHORT, GL_FALSE}; return true;
        case kDeclTypeShort4: out = {4, GL_SHORT, GL_FALSE}; return true;
        case kDeclTypeUByte4N: out = {4, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
        case kDeclTypeShort2N: out = {2, GL_SHORT, GL_TRUE}; return true;
        case kDeclTypeShort4N: out = {4, GL_SHORT, GL_TRUE}; return true;
        case kDeclTypeUShort2N: out = {2, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
        case kDeclTypeUShort4N: out = {4, GL_UNSIGNED_SHORT, GL_TRUE}; return true;
        // GL wants all four components for packed 10-10-10-2 data, so the top two bits arrive as
        // the fourth.
        case kDeclTypeUDec3: out = {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE}; return true;
        case kDeclTypeDec3N: out = {4, GL_INT_2_10_10_10_REV, GL_TRUE}; return true;
        case kDeclTypeFloat16_2: out = {2, GL_HALF_FLOAT, GL_FALSE}; return true;
        case kDeclTypeFloat16_4: out = {4, GL_HALF_FLOAT, GL_FALSE}; return true;
        default: return false;
    }
}

// ---- Programs -----------------------------------------------------------------------------------

GlShaderObject::GlShaderObject(std::shared_ptr<Shared> shared, GLuint shader, uint64_t serial, std::string name,
                               GLenum stage, std::string text)
    : m_Shared(std::move(shared)), m_Shader(shader), m_Serial(serial), m_Name(std::move(name)), m_Stage(stage),
      m_Text(std::move(text)) {
    m_Shared->restorables.insert(this);
}

// Compiles in whichever context is current, so the new one must be current already. The log is
// dropped, and a failure leaves m_Shader at 0.
void GlShaderObject::Restore() {
    std::string log;
    m_Shader = CompileShader(m_Stage, m_Text, log);
    m_AlphaTestedShader = 0;  // compiled again at its next use
}

GLuint GlShaderObject::AlphaTestedShader() {
    // Only success is remembered: after a failure the next call compiles and reports again, and
    // the caller gets 0.
    if (!m_AlphaTestedShader) {
        std::string log;
        m_AlphaTestedShader = CompileShader(m_Stage, WithAlphaTest(m_Text), log);
        if (!m_AlphaTestedShader)
            std::fprintf(stderr, "Graphics: %s: the alpha-tested program does not compile:\n%s\n", m_Name.c_str(),
                         log.c_str());
    }
    return m_AlphaTestedShader;
}

GlShaderObject::~GlShaderObject() {
    m_Shared->restorables.erase(this);
    m_Shared->Current();
    if (m_Shared->device) m_Shared->device->ForgetProgram(m_Serial);
    // GL ignores a delete of 0, so a shader that failed to compile in Restore needs no test.
    glDeleteShader(m_Shader);
    if (m_AlphaTestedShader) glDeleteShader(m_AlphaTestedShader);
}

// Needs a current context. The caller owns the returned shader; a failed one is deleted here, and
// `log` is written on failure only.
GLuint CompileShader(GLenum stage, const std::string& text, std::string& log) {
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    const auto length = static_cast<GLint>(text.size());
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint size = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
    // The driver may report a length of 0 when it has no log; one byte at least keeps a terminator
    // for the strlen below.
    log.assign(static_cast<size_t>(std::max(size, 1)), '\0');
    glGetShaderInfoLog(shader, size, nullptr, log.data());
    // The reported length includes the closing null, which is cut off so that it does not end up
    // inside the string.
    log.resize(std::strlen(log.c_str()));
    glDeleteShader(shader);
    return 0;
}

}  // namespace gfx::gl
