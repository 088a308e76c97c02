// Index and vertex buffers as render resources, so that their contents survive a device reset.
// A buffer either owns its device buffer or is a sub-buffer: a byte range of a larger device
// buffer (a chunk) that a pool hands out (RenBufferPools.h). A drawer addresses a sub-buffer's
// data through its first index or first vertex, since binding always uses offset 0 of the shared
// device buffer.
//
// Binding goes through Set, which skips the device call when the same device buffer is bound
// already (the index buffer, and the vertex buffer of stream 0); the game session forgets both
// at the start of every frame (ForgetCurrent), so that the first Set of a frame reaches the
// device.
//
// Around a reset a buffer saves its contents and gives its device buffer back, then makes it
// again from the saved copy: persistent buffers (any pool but the default pool) when the device
// objects are deleted and made again, default-pool buffers around every reset. A copy that cannot
// be made throws the text "Error copying index buffer\n" or "Error copying vertex buffer\n",
// which the render device catches.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "platform/gfx/Gfx.h"
#include "render/device/RenResource.h"

template <class Buffer>
class RenBufferPool;

class RenIndexBuffer : public RenResource {
public:
    // An own buffer of `indexCount` 16-bit indices. Made at once on a usable device, else with
    // the device's objects. A count whose bytes do not fit 32 bits, or a failed creation, leaves
    // it without storage: it locks to null and binds nothing.
    RenIndexBuffer(uint32_t indexCount, uint32_t usage, uint32_t pool);
    ~RenIndexBuffer() override;

    // Binds the device buffer as the device's indices, unless it is bound already.
    void Set();
    // Locks exactly this buffer's range (or the indices [first, first + count) of it) and answers
    // the pointer; null when there is no storage, the range leaves the buffer or the lock fails.
    // The caller unlocks.
    void* Lock(uint32_t flags);
    void* LockRange(uint32_t firstIndex, uint32_t count, uint32_t flags);
    void Unlock();

    // The device buffer (the chunk's for a sub-buffer); null without storage.
    gfx::IndexBuffer* GetBuffer() const;
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetOffset() const { return m_Offset; }
    uint32_t GetFirstIndex() const { return m_FirstIndex; }
    uint32_t GetIndexCount() const { return m_Size / 2; }
    uint32_t GetPool() const { return m_D3DPool; }
    uint32_t GetUsage() const { return m_Usage; }
    // The pool that handed the sub-buffer out; null for an own buffer.
    RenBufferPool<RenIndexBuffer>* GetOwnerPool() const { return m_OwnerPool; }
    bool IsSubBuffer() const { return m_Root != this; }
    bool HasSavedCopy() const { return m_Saved != nullptr; }
    // A device buffer, or a copy from which the device objects will make one.
    bool HasStorage() const { return m_Root->m_Buffer || m_Root->m_Saved; }

    // Changes whenever the indices in the device buffer (the chunk's, for a sub-buffer) may have
    // changed: a lock that may write, a device buffer made or given back. No two buffers ever
    // share a value, so a measurement of the indices taken at one value holds while it stays.
    uint64_t GetContentVersion() const { return m_Root->m_ContentVersion; }

    // The device buffer bound by the last Set that reached the device; compared, never used.
    static const gfx::IndexBuffer* Current();
    static void ForgetCurrent();

    void InitDeviceObjects() override;
    void RestoreDeviceObjects() override;
    void DeleteDeviceObjects() override;
    void InvalidateDeviceObjects() override;

private:
    friend class RenBufferPool<RenIndexBuffer>;
    friend class RenIndexBufferPool;
    // A sub-buffer: `size` bytes at `offset` of the chunk `root`.
    RenIndexBuffer(RenBufferPool<RenIndexBuffer>* pool, RenIndexBuffer* root, uint32_t size, uint32_t offset);
    bool Persistent() const { return m_D3DPool != gfx::kPoolDefault; }
    void Create();
    void SaveAndRelease();
    void Recreate();

    RenBufferPool<RenIndexBuffer>* m_OwnerPool = nullptr;
    RenIndexBuffer* m_Root;
    gfx::Ref<gfx::IndexBuffer> m_Buffer;  // own buffers only; sub-buffers read their root's
    uint32_t m_Size = 0;
    uint32_t m_Offset = 0;
    uint32_t m_FirstIndex = 0;
    uint32_t m_D3DPool = gfx::kPoolManaged;
    uint32_t m_Usage = 0;
    uint64_t m_ContentVersion;  // the root's counts
    bool m_WriteLocked = false;
    std::unique_ptr<uint8_t[]> m_Saved;
    // Where the pool lists this sub-buffer among those it handed out.
    std::list<RenIndexBuffer*>::iterator m_PoolSlot;
    bool m_InPool = false;
};

class RenVertexBuffer : public RenResource {
public:
    // An own buffer of `count` vertices of `stride` bytes; as for index buffers.
    RenVertexBuffer(uint32_t stride, uint32_t count, uint32_t usage, uint32_t fvf, uint32_t pool);
    ~RenVertexBuffer() override;

    // Binds the buffer to the stream with offset 0 and its stride; on stream 0 only when it is not
    // bound there already, on the other streams every time.
    void Set(uint32_t stream);
    void* Lock(uint32_t flags);
    void* LockRange(uint32_t firstVertex, uint32_t count, uint32_t flags);
    void Unlock();

    gfx::VertexBuffer* GetBuffer() const;
    uint32_t GetStride() const { return m_Stride; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetOffset() const { return m_Offset; }
    uint32_t GetFirstVertex() const { return m_FirstVertex; }
    uint32_t GetVertexCount() const { return m_Stride ? m_Size / m_Stride : 0; }
    // The root's device buffer as it was made: format, type, usage, pool, size, layout code.
    const gfx::VertexBufferDesc& GetDesc() const { return m_Root->m_Desc; }
    uint64_t GetSerial() const { return m_Serial; }
    RenBufferPool<RenVertexBuffer>* GetOwnerPool() const { return m_OwnerPool; }
    bool IsSubBuffer() const { return m_Root != this; }
    bool HasSavedCopy() const { return m_Saved != nullptr; }
    bool HasStorage() const { return m_Root->m_Buffer || m_Root->m_Saved; }

    static const gfx::VertexBuffer* CurrentStream0();
    static void ForgetCurrent();

    void InitDeviceObjects() override;
    void RestoreDeviceObjects() override;
    void DeleteDeviceObjects() override;
    void InvalidateDeviceObjects() override;

private:
    friend class RenBufferPool<RenVertexBuffer>;
    friend class RenVertexBufferPool;
    RenVertexBuffer(RenBufferPool<RenVertexBuffer>* pool, RenVertexBuffer* root, uint32_t stride, uint32_t count,
                    uint32_t offset);
    bool Persistent() const { return m_Desc.pool != gfx::kPoolDefault; }
    void Create();
    void SaveAndRelease();
    void Recreate();

    RenBufferPool<RenVertexBuffer>* m_OwnerPool = nullptr;
    RenVertexBuffer* m_Root;
    gfx::Ref<gfx::VertexBuffer> m_Buffer;
    uint32_t m_Stride = 0;
    uint32_t m_Size = 0;
    uint32_t m_Offset = 0;
    uint32_t m_FirstVertex = 0;
    gfx::VertexBufferDesc m_Desc;
    std::unique_ptr<uint8_t[]> m_Saved;
    uint64_t m_Serial;
    std::list<RenVertexBuffer*>::iterator m_PoolSlot;
    bool m_InPool = false;
};
