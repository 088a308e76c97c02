/*
 * Binds, locks and carries across device resets the storage of index and vertex buffers. Each
 * object reaches its device buffer through its root, which is itself for an own buffer and the
 * chunk for a sub-buffer, so a remade chunk serves its sub-buffers without touching them. An own
 * buffer's bytes move between the device buffer and a saved copy: SaveAndRelease fills the copy,
 * Recreate empties it again, and the pool decides which pair of device-object calls does so. The
 * records of the last bound buffers are shared by all objects and must be cleared whenever a
 * binding is undone, or Set would skip a call the device needs.
 */
#include "render/device/RenBuffers.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "render/device/RenBufferPools.h"
#include "render/device/RenderDevice.h"

namespace {

// The device buffers the last Set calls bound; compared only, never used.
const gfx::IndexBuffer* g_CurrentIndices = nullptr;
const gfx::VertexBuffer* g_CurrentStream0 = nullptr;
// Taken by own buffers and sub-buffers alike when constructed; remaking the device buffer leaves
// an object's serial as it was.
uint64_t g_NextVertexBufferSerial = 1;
std::atomic<uint64_t> g_NextIndexContentVersion{1};

// Starts at 1, so no root ever holds the 0 that sub-buffers are built with. Relaxed order is
// enough, because the values only have to differ and publish no other data.
uint64_t NewIndexContentVersion() { return g_NextIndexContentVersion.fetch_add(1, std::memory_order_relaxed); }

const char kIndexCopyError[] = "Error copying index buffer\n";
const char kVertexCopyError[] = "Error copying vertex buffer\n";

// Null without a render device or before it has its gfx device; buffers may be built and destroyed
// in that state, so callers test the result.
gfx::Device* Device() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// A buffer made now can be made on the device at once: the device exists and, for the default
// pool, its resources are not released for a reset.
bool CanCreateNow(uint32_t pool) {
    RenderDevice* device = RenderDevice::Existing();
    if (!device || !device->GetDevice()) return false;
    return pool != gfx::kPoolDefault || device->CanRestoreResourcesNow();
}

// A zeroed copy of `size` bytes, or a thrown text when the memory is not there.
std::unique_ptr<uint8_t[]> ZeroedCopy(uint32_t size, const char* error) {
    // The trailing parentheses zero the array. An allocation failure arrives as null here and
    // leaves as the text callers expect, not as std::bad_alloc.
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size == 0 ? 1 : size]());
    if (!copy) throw std::string(error);
    return copy;
}

// A zeroed copy of a device buffer's `size` bytes (what the lock gives of them).
template <class DeviceBuffer>
std::unique_ptr<uint8_t[]> CopyOut(DeviceBuffer& buffer, uint32_t size, const char* error) {
    std::unique_ptr<uint8_t[]> copy = ZeroedCopy(size, error);
    void* data = nullptr;
    // A failed lock is not an error here: the copy then stays all zeros and is returned as it is.
    if (buffer.Lock(0, 0, &data, 0) == gfx::kOk && data) {
        std::memcpy(copy.get(), data, size);
        buffer.Unlock();
    }
    return copy;
}

// Writes the copy into a newly made device buffer; false when there is none or it does not lock.
template <class DeviceBuffer>
bool CopyIn(DeviceBuffer* buffer, const uint8_t* copy, uint32_t size) {
    void* data = nullptr;
    if (!buffer || buffer->Lock(0, 0, &data, 0) != gfx::kOk || !data) return false;
    std::memcpy(data, copy, size);
    buffer->Unlock();
    return true;
}

// The byte range of elements [first, first + count) of a range of `size` bytes at `offset`;
// false when it leaves the range.
bool SubRange(uint32_t offset, uint32_t size, uint32_t elementSize, uint32_t first, uint32_t count,
              uint32_t& rangeOffset, uint32_t& rangeSize) {
    // Worked out in 64 bits so that a large index cannot wrap and pass the test. With offset 96,
    // size 64 and 2-byte elements, first 10 and count 22 give start 20 and 44 bytes, which just
    // fits: the range is 116, length 44. Count 23 would need 66 bytes and is refused.
    const uint64_t start = uint64_t{first} * elementSize, bytes = uint64_t{count} * elementSize;
    if (count == 0 || start + bytes > size) return false;
    rangeOffset = offset + static_cast<uint32_t>(start);
    rangeSize = static_cast<uint32_t>(bytes);
    return true;
}

}  // namespace

// ---- Index buffers ------------------------------------------------------------------------------

RenIndexBuffer::RenIndexBuffer(uint32_t indexCount, uint32_t usage, uint32_t pool)
    : m_Root(this), m_D3DPool(pool), m_Usage(usage), m_ContentVersion(NewIndexContentVersion()) {
    // 2147483648 indices need 4294967296 bytes, which 32 bits would wrap to 0; the wide product
    // lets the next line turn them away.
    const uint64_t size = uint64_t{indexCount} * 2;
    if (size == 0 || size > UINT32_MAX) return;  // no storage
    m_Size = static_cast<uint32_t>(size);
    if (CanCreateNow(pool))
        Create();
    else
        m_Saved = ZeroedCopy(m_Size, kIndexCopyError);  // made with the device's objects
}

// The offset is in bytes and must be even for the first index to be exact: offset 96 gives index
// 48. The version stays 0 because GetContentVersion reads the root's.
RenIndexBuffer::RenIndexBuffer(RenBufferPool<RenIndexBuffer>* pool, RenIndexBuffer* root, uint32_t size,
                               uint32_t offset)
    : m_OwnerPool(pool),
      m_Root(root),
      m_Size(size),
      m_Offset(offset),
      m_FirstIndex(offset / 2),
      m_D3DPool(root->m_D3DPool),
      m_Usage(root->m_Usage),
      m_ContentVersion(0) {}

// A sub-buffer has no device buffer of its own, so it only goes back to its pool. An own buffer
// clears the record along with the binding; a later device buffer at the same address would
// otherwise look bound already.
RenIndexBuffer::~RenIndexBuffer() {
    if (m_OwnerPool) m_OwnerPool->Free(this);
    if (m_Buffer) {
        g_CurrentIndices = nullptr;
        if (gfx::Device* device = Device()) device->SetIndices(nullptr);
        m_Buffer = nullptr;
    }
}

void RenIndexBuffer::Create() {
    m_ContentVersion = NewIndexContentVersion();
    gfx::Device* device = Device();
    if (!device || device->CreateIndexBuffer(m_Size, m_Usage, gfx::kFmtIndex16, m_D3DPool, m_Buffer) != gfx::kOk)
        m_Buffer = nullptr;
}

gfx::IndexBuffer* RenIndexBuffer::GetBuffer() const { return m_Root->m_Buffer.Get(); }
const gfx::IndexBuffer* RenIndexBuffer::Current() { return g_CurrentIndices; }
void RenIndexBuffer::ForgetCurrent() { g_CurrentIndices = nullptr; }

// Compares device buffers, not objects, so sub-buffers of one chunk follow each other without a
// new binding. The record changes only once a device is there to receive the call.
void RenIndexBuffer::Set() {
    gfx::IndexBuffer* buffer = GetBuffer();
    if (!buffer || buffer == g_CurrentIndices) return;
    gfx::Device* device = Device();
    if (!device) return;
    g_CurrentIndices = buffer;
    device->SetIndices(buffer);
}

void* RenIndexBuffer::Lock(uint32_t flags) { return LockRange(0, GetIndexCount(), flags); }

void* RenIndexBuffer::LockRange(uint32_t firstIndex, uint32_t count, uint32_t flags) {
    gfx::IndexBuffer* buffer = GetBuffer();
    uint32_t offset, size;
    if (!buffer || !SubRange(m_Offset, m_Size, 2, firstIndex, count, offset, size)) return nullptr;
    void* data = nullptr;
    if (buffer->Lock(offset, size, &data, flags) != gfx::kOk) return nullptr;
    // Version and flag live in the root, since a write through one sub-buffer changes the chunk
    // they all share. A read-only lock leaves both alone.
    if (!(flags & gfx::kLockReadOnly)) {
        m_Root->m_ContentVersion = NewIndexContentVersion();
        m_Root->m_WriteLocked = true;
    }
    return data;
}

void RenIndexBuffer::Unlock() {
    if (gfx::IndexBuffer* buffer = GetBuffer()) buffer->Unlock();
    // Seen again at the unlock, so that nothing measured while the lock was open is kept.
    if (m_Root->m_WriteLocked) m_Root->m_ContentVersion = NewIndexContentVersion();
    m_Root->m_WriteLocked = false;
}

void RenIndexBuffer::SaveAndRelease() {
    if (!m_Buffer) return;
    // Copied first: if this throws, the device buffer is still held and bound as before.
    m_Saved = CopyOut(*m_Buffer, m_Size, kIndexCopyError);
    m_ContentVersion = NewIndexContentVersion();
    g_CurrentIndices = nullptr;
    if (gfx::Device* device = Device()) device->SetIndices(nullptr);
    m_Buffer = nullptr;
}

void RenIndexBuffer::Recreate() {
    // No copy means either that the device buffer already exists or that there was never any
    // storage; both need nothing.
    if (!m_Saved) return;
    Create();
    if (!CopyIn(m_Buffer.Get(), m_Saved.get(), m_Size)) {
        // The copy stays, so that the next restore tries again.
        m_Buffer = nullptr;
        throw std::string(kIndexCopyError);
    }
    m_Saved.reset();
}

// A sub-buffer reads its chunk's device buffer whenever it uses it: nothing to take or give.
void RenIndexBuffer::InitDeviceObjects() {
    if (!IsSubBuffer() && Persistent()) Recreate();
}
void RenIndexBuffer::RestoreDeviceObjects() {
    if (!IsSubBuffer() && !Persistent()) Recreate();
}
void RenIndexBuffer::DeleteDeviceObjects() {
    if (!IsSubBuffer() && Persistent()) SaveAndRelease();
}
void RenIndexBuffer::InvalidateDeviceObjects() {
    if (!IsSubBuffer() && !Persistent()) SaveAndRelease();
}

// ---- Vertex buffers -----------------------------------------------------------------------------

RenVertexBuffer::RenVertexBuffer(uint32_t stride, uint32_t count, uint32_t usage, uint32_t fvf, uint32_t pool)
    : m_Root(this), m_Stride(stride), m_Serial(g_NextVertexBufferSerial++) {
    // Filled before the early return because Persistent reads the pool from here, and Create takes
    // its arguments from here, at first and after a reset.
    m_Desc.usage = usage;
    m_Desc.pool = pool;
    m_Desc.fvf = fvf;
    const uint64_t size = uint64_t{stride} * count;
    if (size == 0 || size > UINT32_MAX) return;  // no storage
    m_Size = static_cast<uint32_t>(size);
    m_Desc.size = m_Size;
    if (CanCreateNow(pool))
        Create();
    else
        m_Saved = ZeroedCopy(m_Size, kVertexCopyError);
}

// With stride 32, count 24 and offset 960 the size is 768 and the first vertex 30. The offset must
// be a multiple of the stride, as Set binds at offset 0 and drawing relies on that vertex number.
RenVertexBuffer::RenVertexBuffer(RenBufferPool<RenVertexBuffer>* pool, RenVertexBuffer* root, uint32_t stride,
                                 uint32_t count, uint32_t offset)
    : m_OwnerPool(pool),
      m_Root(root),
      m_Stride(stride),
      m_Size(stride * count),
      m_Offset(offset),
      m_FirstVertex(stride ? offset / stride : 0),
      m_Serial(g_NextVertexBufferSerial++) {}

RenVertexBuffer::~RenVertexBuffer() {
    if (m_OwnerPool) m_OwnerPool->Free(this);
    if (m_Buffer) {
        g_CurrentStream0 = nullptr;
        if (gfx::Device* device = Device()) device->SetStreamSource(0, nullptr, 0, 0);
        m_Buffer = nullptr;
    }
}

void RenVertexBuffer::Create() {
    gfx::Device* device = Device();
    if (!device || device->CreateVertexBuffer(m_Desc.size, m_Desc.usage, m_Desc.fvf, m_Desc.pool, m_Buffer) != gfx::kOk)
        m_Buffer = nullptr;
    // Replaced only on success, so after a failure the requested values remain for the next try.
    if (m_Buffer) m_Desc = m_Buffer->GetDesc();
}

gfx::VertexBuffer* RenVertexBuffer::GetBuffer() const { return m_Root->m_Buffer.Get(); }
const gfx::VertexBuffer* RenVertexBuffer::CurrentStream0() { return g_CurrentStream0; }
void RenVertexBuffer::ForgetCurrent() { g_CurrentStream0 = nullptr; }

void RenVertexBuffer::Set(uint32_t stream) {
    gfx::VertexBuffer* buffer = GetBuffer();
    gfx::Device* device = Device();
    if (!buffer || !device) return;
    // Only stream 0 has a record. Its test can ignore the stride because sub-buffers sharing a
    // chunk come from a pool with a single stride.
    if (stream == 0) {
        if (buffer == g_CurrentStream0) return;
        g_CurrentStream0 = buffer;
    }
    device->SetStreamSource(stream, buffer, 0, m_Stride);
}

void* RenVertexBuffer::Lock(uint32_t flags) { return LockRange(0, GetVertexCount(), flags); }

// A stride of 0 makes the vertex count 0, and SubRange refuses empty ranges, so Lock then answers
// null. Unlike the index version, this keeps no record of writes.
void* RenVertexBuffer::LockRange(uint32_t firstVertex, uint32_t count, uint32_t flags) {
    gfx::VertexBuffer* buffer = GetBuffer();
    uint32_t offset, size;
    if (!buffer || !SubRange(m_Offset, m_Size, m_Stride, firstVertex, count, offset, size)) return nullptr;
    void* data = nullptr;
    if (buffer->Lock(offset, size, &data, flags) != gfx::kOk) return nullptr;
    return data;
}

void RenVertexBuffer::Unlock() {
    if (gfx::VertexBuffer* buffer = GetBuffer()) buffer->Unlock();
}

void RenVertexBuffer::SaveAndRelease() {
    if (!m_Buffer) return;
    m_Saved = CopyOut(*m_Buffer, m_Desc.size, kVertexCopyError);
    g_CurrentStream0 = nullptr;
    if (gfx::Device* device = Device()) device->SetStreamSource(0, nullptr, 0, 0);
    m_Buffer = nullptr;
}

void RenVertexBuffer::Recreate() {
    if (!m_Saved) return;
    Create();
    if (!CopyIn(m_Buffer.Get(), m_Saved.get(), m_Desc.size)) {
        m_Buffer = nullptr;
        throw std::string(kVertexCopyError);
    }
    // Dropped only after the bytes are in the device buffer; until then it is their only holder.
    m_Saved.reset();
}

void RenVertexBuffer::InitDeviceObjects() {
    if (!IsSubBuffer() && Persistent()) Recreate();
}
void RenVertexBuffer::RestoreDeviceObjects() {
    if (!IsSubBuffer() && !Persistent()) Recreate();
}
void RenVertexBuffer::DeleteDeviceObjects() {
    if (!IsSubBuffer() && Persistent()) SaveAndRelease();
}
// Sub-buffers are ruled out first, as their own description is never filled in and Persistent
// would say nothing about the chunk.
void RenVertexBuffer::InvalidateDeviceObjects() {
    if (!IsSubBuffer() && !Persistent()) SaveAndRelease();
}
