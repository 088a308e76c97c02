// The objects a recording device makes, shared by the backend's source files only.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DrawChecks.h"
#include "platform/gfx/RecordingGfx.h"

namespace gfx {

// What the objects of one device share with it: the count of default-pool objects that would
// hold back a Reset, the log, the device while it lives (state blocks apply through it) and the
// serial numbers that name objects in the log. Objects may outlive their device; the state
// outlives both.
struct RecordingDevice::State {
    int liveDefault = 0;
    std::shared_ptr<CallLog> log;
    RecordingDevice* device = nullptr;
    uint64_t nextSerial = 1;
};

// One setting of a state block. Constants, planes, lights, the material, matrices and the
// viewport keep their floats in the block's float store from `payload` on.
struct RecordingDevice::Setting {
    enum Kind : uint8_t {
        kRender,          // a: state, value
        kSampler,         // a: sampler, b: state, value
        kStage,           // a: stage, b: state, value
        kTexture,         // a: stage, object
        kStream,          // a: stream, b: offset, value: stride, object
        kIndices,         // object
        kDeclaration,     // object
        kFvf,             // value
        kVertexShader,    // object
        kPixelShader,     // object
        kVertexConstants, // a: start, b: count
        kPixelConstants,  // a: start, b: count
        kClipPlane,       // a: index
        kLight,           // a: index
        kLightEnable,     // a: index, value
        kMaterial,
        kTransform,       // a: state
        kViewport,
    };
    Kind kind = kRender;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t value = 0;
    uint32_t payload = 0;
    Ref<Resource> object = nullptr;
};

struct RecordingDevice::Block {
    std::vector<Setting> settings;
    std::vector<float> floats;
    // Appends `count` floats to the store and answers where they start.
    uint32_t Store(const float* data, size_t count) {
        const uint32_t at = static_cast<uint32_t>(floats.size());
        floats.insert(floats.end(), data, data + count);
        return at;
    }
};

namespace rec {

using State = RecordingDevice::State;

std::string Hex(uint32_t value);
// The entry with " = <result>" after it when the result is not kOk.
std::string WithResult(std::string entry, Result r);
// Formats whose pixels a clear can write.
bool IsColourFormat(uint32_t format, bool floatTargets = true);
// Clips a rectangle to 0..width x 0..height; false when nothing is left.
bool Clip(Rect& rect, uint32_t width, uint32_t height);
// One pixel of the colour in the format, little-endian as the image keeps it.
void PackColour(uint32_t format, uint32_t colour, uint8_t* out);

// Every recording object has a number of its own, which the log names it by ("#12").
class Named {
public:
    explicit Named(State& state) : m_Serial(state.nextSerial++) {}
    virtual ~Named() = default;
    uint64_t Serial() const { return m_Serial; }

private:
    uint64_t m_Serial;
};
// "#<serial>" of a recording object, "null" for none.
std::string NameOf(const Resource* object);

// Counts itself among the default-pool objects while it lives, when it is one.
class Counted {
public:
    Counted(std::shared_ptr<State> state, bool counts) : m_State(std::move(state)), m_Counts(counts) {
        if (m_Counts) ++m_State->liveDefault;
    }
    ~Counted() {
        if (m_Counts) --m_State->liveDefault;
    }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    State& GetState() const { return *m_State; }
    const std::shared_ptr<State>& Shared() const { return m_State; }

private:
    std::shared_ptr<State> m_State;
    bool m_Counts;
};

// An image in memory. Its pixels are worked out only when something reads or partly writes
// them: until then a new image is known to hold zero bytes, a fill of the whole image is kept
// as the packed colour, a copy shares the pixels of its source (until either image is written)
// and a stretch onto the whole image is kept as the stretches to take from the first image's
// pixels. So clearing and copying large targets every frame costs nothing until a test looks.
class RecSurface : public Surface, public Named {
public:
    RecSurface(std::shared_ptr<State> state, const SurfaceDesc& desc, bool counts, Resource* container = nullptr);

    SurfaceDesc GetDesc() const override { return m_Desc; }
    Result LockRect(LockedRect& out, const Rect* rect, uint32_t flags) override;
    Result UnlockRect() override;

    // Fills a rectangle (already clipped) with the colour.
    void Fill(const Rect& rect, uint32_t colour);
    void FillAll(uint32_t colour);
    // The source's pixels, whole (same size and format).
    void CopyFrom(RecSurface& source);
    // The pixels of the source's rectangle `from`, scaled to the nearest pixel into the
    // rectangle `to` of this image (both inside their images; same format, with whole pixels).
    void StretchFrom(RecSurface& source, const Rect& from, const Rect& to);
    bool IsRenderTarget() const { return (m_Desc.usage & kUsageRenderTarget) != 0; }

private:
    // Stretches onto whole images, each taking the image before it: the rectangle taken and
    // the rectangle filled, first stretch first.
    struct Step {
        Rect from, to;
    };
    using Bytes = std::vector<uint8_t>;
    enum class Content : uint8_t {
        kZero,       // every byte 0
        kColour,     // every pixel m_Colour
        kPixels,     // m_Pixels
        kStretched,  // m_Steps taken from m_Pixels, an image of m_SourcePitch bytes a row
    };
    // The pixels made (perhaps still shared), for reading.
    const Bytes& Materialise();
    // The pixels made and this image's alone, for writing.
    Bytes& OwnPixels();
    size_t ByteCount() const;
    Counted m_Counted;
    SurfaceDesc m_Desc;
    uint32_t m_Pitch = 0;
    Content m_Content = Content::kZero;
    uint32_t m_Colour = 0;
    uint32_t m_SourcePitch = 0;
    std::shared_ptr<Bytes> m_Pixels;  // shared with copies, never written while shared
    std::vector<Step> m_Steps;
    bool m_Locked = false;
};

RecSurface* AsRec(Surface* surface);

// The number of levels of a chain from the largest side down to 1, or `levels` when it is
// smaller and not 0.
uint32_t ChainLength(uint32_t largestSide, uint32_t levels);

class RecTexture : public Texture, public Named {
public:
    RecTexture(std::shared_ptr<State> state, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
               uint32_t format, uint32_t pool);
    uint32_t GetLevelCount() const override { return static_cast<uint32_t>(m_Levels.size()); }
    uint32_t GetPool() const override { return m_Pool; }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& out) const override;
    Result GetSurfaceLevel(uint32_t level, Ref<Surface>& out) override;
    Result LockRect(uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) override;
    Result UnlockRect(uint32_t level) override;

private:
    Counted m_Counted;
    uint32_t m_Pool;
    std::vector<std::unique_ptr<RecSurface>> m_Levels;
};

class RecCubeTexture : public CubeTexture, public Named {
public:
    RecCubeTexture(std::shared_ptr<State> state, uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format,
                   uint32_t pool);
    uint32_t GetLevelCount() const override { return m_LevelCount; }
    uint32_t GetPool() const override { return m_Pool; }
    Result GetLevelDesc(uint32_t level, SurfaceDesc& out) const override;
    Result GetCubeMapSurface(uint32_t face, uint32_t level, Ref<Surface>& out) override;
    Result LockRect(uint32_t face, uint32_t level, LockedRect& out, const Rect* rect, uint32_t flags) override;
    Result UnlockRect(uint32_t face, uint32_t level) override;

private:
    RecSurface* Face(uint32_t face, uint32_t level) const;
    Counted m_Counted;
    uint32_t m_Pool;
    uint32_t m_LevelCount;
    std::vector<std::unique_ptr<RecSurface>> m_Surfaces;  // face by face, each face's levels in order
};

class RecVolumeTexture : public VolumeTexture, public Named {
public:
    RecVolumeTexture(std::shared_ptr<State> state, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                     uint32_t usage, uint32_t format, uint32_t pool);
    uint32_t GetLevelCount() const override { return static_cast<uint32_t>(m_Levels.size()); }
    uint32_t GetPool() const override { return m_Pool; }
    Result GetLevelDesc(uint32_t level, VolumeDesc& out) const override;
    Result LockBox(uint32_t level, LockedBox& out, const Box* box, uint32_t flags) override;
    Result UnlockBox(uint32_t level) override;

private:
    struct Level {
        VolumeDesc desc;
        uint32_t rowPitch = 0, slicePitch = 0;
        std::vector<uint8_t> bytes;
        bool locked = false;
    };
    Counted m_Counted;
    uint32_t m_Pool;
    std::vector<Level> m_Levels;
};

// Vertex and index buffers: bytes in memory. A new buffer reads as zeros, as a device's fresh
// memory would; the zeros are written only when something looks at the bytes first, so that a
// buffer whose first lock discards the whole of it (a copy of a file's mesh, written in full at
// once) is not cleared only to be written over.
template <class Base>
class RecBuffer : public Base, public Named {
public:
    RecBuffer(std::shared_ptr<State> state, uint32_t length, uint32_t usage, uint32_t pool)
        : Named(*state), m_Counted(std::move(state), pool == kPoolDefault),
          m_Bytes(std::make_unique_for_overwrite<uint8_t[]>(length)), m_Length(length), m_Usage(usage),
          m_Pool(pool) {}
    uint32_t GetLength() const override { return m_Length; }
    uint32_t GetPool() const override { return m_Pool; }
    uint32_t GetUsage() const { return m_Usage; }
    Result Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
        if (!data) return kErrInvalidCall;
        *data = nullptr;
        if (m_Locked) return kErrInvalidCall;
        if (offset == 0 && size == 0) size = GetLength();
        if (static_cast<uint64_t>(offset) + size > m_Length) return kErrInvalidCall;
        // Only a lock that may write, discards what was there and spans every byte leaves the
        // bytes unread until they are written; any other first lock sees the zeros. A dynamic
        // buffer is the exception: it is filled a little at a time (decals, particles), and the
        // draws' checks measure its indices block by block past what was written, which would
        // read memory no one had set.
        const bool discardsAll = (flags & kLockDiscard) && !(flags & kLockReadOnly) && offset == 0 &&
                                 size == m_Length && !(m_Usage & kUsageDynamic);
        if (!discardsAll) Zeroed();
        m_Cleared = true;
        m_Locked = true;
        m_LockOffset = offset;
        m_LockSize = size;
        m_LockReadOnly = (flags & kLockReadOnly) != 0;
        *data = m_Bytes.get() + offset;
        return kOk;
    }
    Result Unlock() override {
        if (!m_Locked) return kErrInvalidCall;
        m_Locked = false;
        // A lock for reading promised to change nothing: there is nothing to measure again.
        if (!m_LockReadOnly) Unlocked(m_LockOffset, m_LockSize);
        return kOk;
    }
    const uint8_t* Bytes() const {
        Zeroed();
        return m_Bytes.get();
    }

protected:
    // The range [offset, offset + size) may have changed.
    virtual void Unlocked(uint32_t, uint32_t) {}

private:
    // The zeros of a buffer nothing has looked at or written yet.
    void Zeroed() const {
        if (m_Cleared) return;
        if (m_Length) std::memset(m_Bytes.get(), 0, m_Length);
        m_Cleared = true;
    }
    Counted m_Counted;
    std::unique_ptr<uint8_t[]> m_Bytes;
    uint32_t m_Length;
    uint32_t m_Usage;
    uint32_t m_Pool;
    uint32_t m_LockOffset = 0, m_LockSize = 0;
    mutable bool m_Cleared = false;
    bool m_Locked = false;
    bool m_LockReadOnly = false;
};

class RecVertexBuffer : public RecBuffer<VertexBuffer> {
public:
    RecVertexBuffer(std::shared_ptr<State> state, uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool)
        : RecBuffer(std::move(state), length, usage, pool), m_Fvf(fvf) {}
    VertexBufferDesc GetDesc() const override {
        return {kFmtVertexData, kRTypeVertexBuffer, GetUsage(), GetPool(), GetLength(), m_Fvf};
    }

private:
    uint32_t m_Fvf;
};

class RecIndexBuffer : public RecBuffer<IndexBuffer> {
public:
    RecIndexBuffer(std::shared_ptr<State> state, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool)
        : RecBuffer(std::move(state), length, usage, pool), m_Format(format) {
        m_Bounds.Reset(length / IndexSize());
    }
    uint32_t GetFormat() const override { return m_Format; }
    IndexBufferDesc GetDesc() const override {
        return {m_Format, kRTypeIndexBuffer, GetUsage(), GetPool(), GetLength()};
    }
    uint32_t IndexSize() const { return m_Format == kFmtIndex32 ? 4 : 2; }
    const IndexBounds& Bounds() const { return m_Bounds; }

protected:
    void Unlocked(uint32_t offset, uint32_t size) override {
        // The blocks around the range are measured again from the bytes, exactly, when drawn.
        const uint64_t first = offset / IndexSize();
        const uint64_t end = (uint64_t{offset} + size + IndexSize() - 1) / IndexSize();
        if (end > first) m_Bounds.Invalidate(first, end - first);
    }

private:
    uint32_t m_Format;
    IndexBounds m_Bounds;
};

class RecVertexDeclaration : public VertexDeclaration, public Named {
public:
    RecVertexDeclaration(State& state, std::vector<VertexElement> elements)
        : Named(state), m_Elements(std::move(elements)), m_Needs(NeedsOfDeclaration(m_Elements)) {}
    std::vector<VertexElement> GetElements() const override { return m_Elements; }
    const LayoutNeeds& Needs() const { return m_Needs; }

private:
    std::vector<VertexElement> m_Elements;
    LayoutNeeds m_Needs;
};

template <class Base>
class RecProgram : public Base, public Named {
public:
    RecProgram(State& state, const ProgramSource& source)
        : Named(state), m_Text(source.text), m_Entry(source.entryPoint), m_Profile(source.profile) {}
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text, m_Entry, m_Profile;
};
using RecVertexShader = RecProgram<VertexShader>;
using RecPixelShader = RecProgram<PixelShader>;

class RecFont : public Font, public Named {
public:
    RecFont(std::shared_ptr<State> state, const FontDesc& desc)
        : Named(*state), m_Counted(std::move(state), true), m_Desc(desc) {}
    FontDesc GetDesc() const override { return m_Desc; }
    int DrawText(const std::wstring& text, const Rect& rect, uint32_t format, uint32_t colour) override;

private:
    Counted m_Counted;
    FontDesc m_Desc;
};

}  // namespace rec

// A state block: its settings, applied and captured through the device that made it while that
// device lives.
class RecStateBlock : public StateBlock, public rec::Named {
public:
    RecStateBlock(std::shared_ptr<RecordingDevice::State> state, std::unique_ptr<RecordingDevice::Block> block,
                  uint32_t type)
        : Named(*state), m_Counted(std::move(state), true), m_Block(std::move(block)), m_Type(type) {}
    Result Capture() override;
    Result Apply() override;
    size_t Size() const { return m_Block->settings.size(); }

private:
    rec::Counted m_Counted;
    std::unique_ptr<RecordingDevice::Block> m_Block;
    uint32_t m_Type;  // 0 for a recorded block
};

}  // namespace gfx
