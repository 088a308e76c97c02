// The objects a GL device makes, shared by the GL backend's source files only.
#pragma once

#include <epoxy/gl.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/DrawChecks.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlGfx.h"

namespace gfx::gl {

class GlDevice;

// What the driver offers, as the device uses it.
struct Features {
    std::string renderer;
    bool clipControl = false;
    bool compressedTextures = false;
    bool floatTargets = false;
    bool mirrorOnce = false;
    float maxAnisotropy = 1.0f;
    int maxTextureSize = 2048;
    int max3dTextureSize = 256;
};

// An object that keeps in memory what it needs to make its GL names again in a fresh context,
// after a reset took the old one with every name in it.
class Restorable {
public:
    virtual void Restore() = 0;

protected:
    ~Restorable() = default;
};

// What a device's objects share with it: the context their GL names live in, the count of
// default-pool objects that hold back a Reset, and the device while it lives. Objects may
// outlive their device; this outlives both.
struct Shared {
    std::shared_ptr<Context> context;
    Features features;
    int liveDefault = 0;
    GlDevice* device = nullptr;
    uint64_t nextSerial = 1;
    std::set<Restorable*> restorables;  // every object that lives through a context reset
    void Current() { context->MakeCurrent(); }
};

// Counts itself among the default-pool objects while it lives, when it is one.
class Counted {
public:
    Counted(std::shared_ptr<Shared> shared, bool counts) : m_Shared(std::move(shared)), m_Counts(counts) {
        if (m_Counts) ++m_Shared->liveDefault;
    }
    ~Counted() {
        if (m_Counts) --m_Shared->liveDefault;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    Shared& S() const { return *m_Shared; }
    const std::shared_ptr<Shared>& Ptr() const { return m_Shared; }

private:
    std::shared_ptr<Shared> m_Shared;
    bool m_Counts;
};

// How a format lives in GL.
struct FormatInfo {
    GLenum internal = 0, format = 0, type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;  // uploaded as DXT blocks
    bool decoded = false;     // decoded on the CPU to B, G, R, A bytes
    bool renderable = false;  // may be a render target
    bool floating = false;
};
// False for a format GL cannot hold.
bool LookupFormat(uint32_t format, const Features& features, FormatInfo& out);

// One image on the GPU: a level of a texture (or of a cube face), which a framebuffer can hold.
struct GpuImage {
    GLuint texture = 0;
    GLenum target = GL_TEXTURE_2D;  // GL_TEXTURE_2D or a cube face
    GLint level = 0;
};

class TexStore;

// Any surface: a level of a texture, the back buffer, or an offscreen plain surface.
class GlSurface : public Surface {
public:
    // A level of a texture, sharing its count.
    GlSurface(TexStore& owner, Resource* container, uint32_t face, uint32_t level, const SurfaceDesc& desc);
    // A surface of its own: on the GPU (back buffer, default pool) or in memory (system pool).
    GlSurface(std::shared_ptr<Shared> shared, const SurfaceDesc& desc, bool counts);
    ~GlSurface() override;

    SurfaceDesc GetDesc() const override { return m_Desc; }
    Result LockRect(LockedRect& out, const Rect* rect, uint32_t flags) override;
    Result UnlockRect() override;

    bool OnGpu() const { return m_Image.texture != 0; }
    // A level of a texture, whose pixels its texture keeps (LockRect reaches them).
    bool IsTextureLevel() const { return m_Owner != nullptr; }
    const GpuImage& Image() const { return m_Image; }
    std::vector<uint8_t>& Pixels() { return m_Pixels; }
    uint32_t Pitch() const { return RowPitch(m_Desc.format, m_Desc.width); }
    uint64_t Serial() const { return m_Serial; }
    bool IsRenderTarget() const { return (m_Desc.usage & kUsageRenderTarget) != 0; }
    // Sends the pixels in memory to the GPU image.
    void Upload();
    // A texture's level takes its texture's new GL name.
    void SetImage(const GpuImage& image) { m_Image = image; }

private:
    std::shared_ptr<Shared> m_Shared;
    std::unique_ptr<Counted> m_Counted;
    TexStore* m_Owner = nullptr;
    uint32_t m_Face = 0, m_Level = 0;
    SurfaceDesc m_Desc;
    GpuImage m_Image;
    bool m_OwnsTexture = false;
    std::vector<uint8_t> m_Pixels;
    bool m_Locked = false;
    uint32_t m_LockFlags = 0;
    uint64_t m_Serial = 0;
};
GlSurface* AsGl(Surface* surface);

// The storage of a texture of any kind: the GL texture, a copy in memory of every level (for
// textures outside the default pool and dynamic ones), and the locks.
class TexStore : public Restorable {
public:
    TexStore(std::shared_ptr<Shared> shared, uint32_t type, uint32_t width, uint32_t height, uint32_t depth,
             uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool);
    ~TexStore();
    bool Valid() const { return m_Texture != 0; }

    uint32_t Type() const { return m_Type; }
    uint32_t Levels() const { return m_Levels; }
    uint32_t Pool() const { return m_Pool; }
    uint32_t Usage() const { return m_Usage; }
    uint32_t Format() const { return m_Format; }
    uint32_t Faces() const { return m_Type == kRTypeCubeTexture ? 6 : 1; }
    uint32_t Width(uint32_t level) const { return std::max(1u, m_Width >> level); }
    uint32_t Height(uint32_t level) const { return std::max(1u, m_Height >> level); }
    uint32_t Depth(uint32_t level) const { return std::max(1u, m_Depth >> level); }
    GLuint Texture() const { return m_Texture; }
    GLenum Target() const { return m_Target; }
    GpuImage Image(uint32_t face, uint32_t level) const;
    SurfaceDesc LevelDesc(uint32_t level) const;
    Shared& S() const { return m_Counted.S(); }
    const std::shared_ptr<Shared>& SharedPtr() const { return m_Counted.Ptr(); }

    // Locks a box of a level; rects and boxes of compressed formats start on whole blocks.
    Result Lock(uint32_t face, uint32_t level, const Box* box, uint32_t flags, int32_t& pitch, int32_t& slicePitch,
                void** bits);
    Result Unlock(uint32_t face, uint32_t level);
    // The surface of a face's level, made on first use.
    GlSurface* Surface(Resource* container, uint32_t face, uint32_t level);
    // A new GL texture holding the copies in memory.
    void Restore() override;

private:
    // Makes the GL texture with every level; false (and no texture) when GL refuses it.
    bool MakeTexture();
    void Upload(uint32_t face, uint32_t level);
    size_t Index(uint32_t face, uint32_t level) const { return face * m_Levels + level; }

    Counted m_Counted;
    uint32_t m_Type, m_Width, m_Height, m_Depth, m_Levels, m_Usage, m_Format, m_Pool;
    GLenum m_Target = GL_TEXTURE_2D;
    GLuint m_Texture = 0;
    FormatInfo m_Info;
    // Per face and level: the copy in memory (empty when the texture keeps none) and the lock.
    std::vector<std::vector<uint8_t>> m_Copies;
    std::vector<uint32_t> m_LockFlags;  // 0: unlocked, else flags | 0x80000000
    std::vector<std::unique_ptr<GlSurface>> m_Surfaces;
};

// Binds a texture on the unit the device keeps for its own uploads.
void BindForUpload(GLenum target, GLuint texture);

// A buffer of vertices or indices: the GL buffer, a copy in memory (outside the default pool,
// and for every index buffer, whose indices the draw checks read), and the lock.
class BufferStore : public Restorable {
public:
    BufferStore(std::shared_ptr<Shared> shared, uint32_t length, uint32_t usage, uint32_t pool, bool keepCopy);
    ~BufferStore();
    bool Valid() const { return m_Buffer != 0; }
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    // The range written (offset and size), for the caller's own bookkeeping.
    Result Unlock(uint32_t& offset, uint32_t& size, bool& written);
    GLuint Buffer() const { return m_Buffer; }
    uint32_t Length() const { return m_Length; }
    uint32_t Pool() const { return m_Pool; }
    uint32_t Usage() const { return m_Usage; }
    const uint8_t* Copy() const { return m_Copy.empty() ? nullptr : m_Copy.data(); }
    // A new GL buffer holding the copy in memory.
    void Restore() override;

private:
    bool MakeBuffer();
    Counted m_Counted;
    uint32_t m_Length, m_Usage, m_Pool;
    GLuint m_Buffer = 0;
    std::vector<uint8_t> m_Copy;
    bool m_Locked = false;
    bool m_Mapped = false;
    uint32_t m_LockOffset = 0, m_LockSize = 0, m_LockFlags = 0;
};

class GlVertexBuffer : public VertexBuffer {
public:
    GlVertexBuffer(std::shared_ptr<Shared> shared, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool)
        : m_Store(std::move(shared), length, usage, pool, pool != kPoolDefault), m_Fvf(fvf) {}
    uint32_t GetLength() const override { return m_Store.Length(); }
    uint32_t GetPool() const override { return m_Store.Pool(); }
    VertexBufferDesc GetDesc() const override {
        return {kFmtVertexData, kRTypeVertexBuffer, m_Store.Usage(), m_Store.Pool(), m_Store.Length(), m_Fvf};
    }
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
        return m_Store.Lock(offset, size, data, flags);
    }
    Result Unlock() override {
        uint32_t offset, size;
        bool written;
        return m_Store.Unlock(offset, size, written);
    }
    BufferStore& Store() { return m_Store; }

private:
    BufferStore m_Store;
    uint32_t m_Fvf;
};

class GlIndexBuffer : public IndexBuffer {
public:
    GlIndexBuffer(std::shared_ptr<Shared> shared, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
        : m_Store(std::move(shared), length, usage, pool, true), m_Format(format) {
        m_Bounds.Reset(length / IndexSize());
    }
    uint32_t GetLength() const override { return m_Store.Length(); }
    uint32_t GetPool() const override { return m_Store.Pool(); }
    uint32_t GetFormat() const override { return m_Format; }
    IndexBufferDesc GetDesc() const override {
        return {m_Format, kRTypeIndexBuffer, m_Store.Usage(), m_Store.Pool(), m_Store.Length()};
    }
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
        return m_Store.Lock(offset, size, data, flags);
    }
    Result Unlock() override;
    uint32_t IndexSize() const { return m_Format == kFmtIndex32 ? 4 : 2; }
    BufferStore& Store() { return m_Store; }
    const IndexBounds& Bounds() const { return m_Bounds; }

private:
    BufferStore m_Store;
    uint32_t m_Format;
    IndexBounds m_Bounds;
};

// A vertex element as GL reads it.
struct AttributeFormat {
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLboolean normalised = GL_FALSE;
};
// False for an element type GL has no layout for.
bool AttributeFormatOf(uint32_t declType, AttributeFormat& out);

class GlDeclaration : public VertexDeclaration {
public:
    explicit GlDeclaration(std::vector<VertexElement> elements) : m_Elements(std::move(elements)) {}
    std::vector<VertexElement> GetElements() const override { return m_Elements; }
    const std::vector<VertexElement>& Elements() const { return m_Elements; }

private:
    std::vector<VertexElement> m_Elements;
};

// A compiled program of one stage; its serial names it in the device's cache of linked pairs.
class GlShaderObject : public Restorable {
public:
    // `text` is the composed program `shader` was compiled from, kept to compile it again.
    GlShaderObject(std::shared_ptr<Shared> shared, GLuint shader, uint64_t serial, std::string name, GLenum stage,
                   std::string text);
    ~GlShaderObject();
    void Restore() override;
    GLuint Shader() const { return m_Shader; }
    uint64_t Serial() const { return m_Serial; }
    const std::string& Name() const { return m_Name; }
    // A pixel program's text with the alpha test compiled in (WithAlphaTest), compiled at its
    // first use; its serial is the program's with kAlphaTestedSerial set.
    GLuint AlphaTestedShader();
    static constexpr uint64_t kAlphaTestedSerial = uint64_t{1} << 63;

private:
    std::shared_ptr<Shared> m_Shared;
    GLuint m_Shader;
    GLuint m_AlphaTestedShader = 0;
    uint64_t m_Serial;
    std::string m_Name;
    GLenum m_Stage;
    std::string m_Text;
};

class GlVertexShader : public VertexShader, public GlShaderObject {
    using GlShaderObject::GlShaderObject;
};
class GlPixelShader : public PixelShader, public GlShaderObject {
    using GlShaderObject::GlShaderObject;
};

// Compiles a composed program text; 0 with the log in `log` when it does not compile.
GLuint CompileShader(GLenum stage, const std::string& text, std::string& log);

}  // namespace gfx::gl
