// Pools of index and vertex sub-buffers: many small meshes share a few large device buffers
// (chunks of at least 2 MiB). Allocation is first fit over the list of free blocks, with a new
// chunk when nothing fits; a freed range joins the free list, and each release runs one pass that
// joins every free block with the one that begins where it ends (one neighbour per block and
// pass) and groups the free blocks chunk by chunk. A chunk goes with its last sub-buffer.
//
// The free list keeps the order first fit walks, but is indexed so that a request finds its block
// in logarithmic time and a release looks only at blocks that touch a neighbour, however long
// the list grows.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "render/device/RenBuffers.h"

template <class Buffer>
class RenBufferPool {
public:
    static constexpr uint32_t kChunkBytes = 2 * 1024 * 1024;

    RenBufferPool(const RenBufferPool&) = delete;
    RenBufferPool& operator=(const RenBufferPool&) = delete;
    // Deletes the sub-buffers still handed out, then the free blocks and the chunks.
    virtual ~RenBufferPool();

    // A sub-buffer of `count` elements (indices, or vertices of the pool's stride) from the first
    // free block that holds it, else from a new chunk of the request's size but at least 2 MiB
    // (whole elements). Null when the bytes do not fit 32 bits or no chunk can be made.
    Buffer* Allocate(uint32_t count);
    // Called by a sub-buffer's destructor; a sub-buffer the pool does not list changes nothing.
    void Free(Buffer* subBuffer);

    struct FreeRange {
        const Buffer* chunk;
        uint32_t offset;
        uint32_t size;
    };
    // The free blocks in list order.
    std::vector<FreeRange> GetFreeList() const;
    size_t GetFreeBlockCount() const { return m_FreeCount; }
    size_t GetChunkCount() const { return m_Chunks.size(); }
    size_t GetAllocatedCount() const { return m_Allocated.size(); }
    uint32_t GetElementSize() const { return m_ElementSize; }
    uint32_t GetUsage() const { return m_Usage; }
    uint32_t GetD3DPool() const { return m_D3DPool; }

protected:
    RenBufferPool(uint32_t elementSize, uint32_t usage, uint32_t pool)
        : m_ElementSize(elementSize), m_Usage(usage), m_D3DPool(pool) {}
    // An own buffer of `elements` elements with the pool's usage and pool.
    virtual Buffer* MakeChunk(uint32_t elements) = 0;
    // A sub-buffer of `bytes` bytes at `offset` of the chunk.
    virtual Buffer* MakeSubBuffer(Buffer* chunk, uint32_t bytes, uint32_t offset) = 0;

private:
    struct Block;
    struct Chunk {
        std::unique_ptr<Buffer> buffer;
        uint32_t inUse = 0;
        uint64_t order = 0;                  // chunks group in the order they were made
        std::map<uint32_t, Block*> byOffset;  // the chunk's free blocks
    };
    // A free block, and its node in the tree that orders the free list.
    struct Block {
        Chunk* chunk = nullptr;
        uint32_t offset = 0;
        uint32_t size = 0;
        uint64_t seq = 0;       // when it joined the list
        bool grouped = false;   // placed among its chunk's blocks (false: at the end of the list)
        bool pending = false;   // may begin where another block ends: the next pass looks at it
        Block* left = nullptr;
        Block* right = nullptr;
        uint32_t priority = 0;
        uint32_t maxSize = 0;   // the largest size in its subtree
    };
    static bool Before(const Block* a, const Block* b);

    // The tree of free blocks in list order (a treap), with the largest size of each subtree.
    static void Update(Block* node);
    static void Split(Block* node, const Block* key, Block*& less, Block*& rest);
    static Block* Merge(Block* a, Block* b);
    // The subtree without `block`, whose place in the order has not changed since it went in.
    static Block* EraseFrom(Block* node, const Block* block);
    void TreeInsert(Block* block);
    void TreeErase(Block* block);
    Block* FirstFit(uint32_t bytes) const;

    Block* AddBlock(Chunk* chunk, uint32_t offset, uint32_t size);
    void DeleteBlock(Block* block);
    void MarkNeighbours(Block* block);
    void Coalesce();

    uint32_t m_ElementSize;
    uint32_t m_Usage;
    uint32_t m_D3DPool;
    std::list<Buffer*> m_Allocated;
    std::map<const Buffer*, std::unique_ptr<Chunk>> m_Chunks;
    Block* m_Root = nullptr;
    size_t m_FreeCount = 0;
    std::vector<Block*> m_Ungrouped;
    std::vector<Block*> m_Pending;
    uint64_t m_NextSeq = 1;
    uint64_t m_NextChunkOrder = 1;
    uint32_t m_Random = 0x9E3779B9u;
};

class RenIndexBufferPool : public RenBufferPool<RenIndexBuffer> {
public:
    RenIndexBufferPool(uint32_t usage, uint32_t pool) : RenBufferPool(2, usage, pool) {}

private:
    RenIndexBuffer* MakeChunk(uint32_t elements) override;
    RenIndexBuffer* MakeSubBuffer(RenIndexBuffer* chunk, uint32_t bytes, uint32_t offset) override;
};

class RenVertexBufferPool : public RenBufferPool<RenVertexBuffer> {
public:
    RenVertexBufferPool(uint32_t stride, uint32_t usage, uint32_t fvf, uint32_t pool)
        : RenBufferPool(stride, usage, pool), m_Fvf(fvf) {}
    uint32_t GetStride() const { return GetElementSize(); }

private:
    RenVertexBuffer* MakeChunk(uint32_t elements) override;
    RenVertexBuffer* MakeSubBuffer(RenVertexBuffer* chunk, uint32_t bytes, uint32_t offset) override;
    uint32_t m_Fvf;
};
