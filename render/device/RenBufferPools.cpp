/*
 * Hands out pieces of large device buffers and takes them back, for index and vertex data alike.
 * Free blocks are held in two structures at once: a tree in list order with random priorities,
 * which finds the first block large enough, and a map by offset in each chunk, which finds
 * neighbours. Allocate cuts from the front of a block and makes a chunk when none fits; Free
 * returns the range, drops a chunk with nothing left in use and runs one pass of Coalesce. A
 * block's size or place in the order may change only while it is out of the tree.
 */
#include "render/device/RenBufferPools.h"

#include <algorithm>

// ---- The ordered tree of free blocks ------------------------------------------------------------

// List order: the blocks grouped chunk by chunk (chunks in the order they were made), each chunk's
// blocks in the order they joined the list, then the blocks of chunks made since the last
// release, in the order they joined.
template <class Buffer>
bool RenBufferPool<Buffer>::Before(const Block* a, const Block* b) {
    // An ungrouped block of chunk 0 with seq 9 comes after a grouped one of chunk 1 with seq 3;
    // once it is grouped too, it moves ahead of it.
    if (a->grouped != b->grouped) return a->grouped;
    if (a->grouped && a->chunk->order != b->chunk->order) return a->chunk->order < b->chunk->order;
    return a->seq < b->seq;
}

// Reads only the direct children, so they must be up to date first: changes are carried from the
// bottom of the tree upwards.
template <class Buffer>
void RenBufferPool<Buffer>::Update(Block* node) {
    node->maxSize = node->size;
    if (node->left) node->maxSize = std::max(node->maxSize, node->left->maxSize);
    if (node->right) node->maxSize = std::max(node->maxSize, node->right->maxSize);
}

// Puts the blocks before the key in less and the others in rest. A node keeps the subtree that
// lies wholly on its side, and the recursion writes what remains of the other one back into the
// same child pointer.
template <class Buffer>
void RenBufferPool<Buffer>::Split(Block* node, const Block* key, Block*& less, Block*& rest) {
    if (!node) {
        less = rest = nullptr;
        return;
    }
    if (Before(node, key)) {
        Split(node->right, key, node->right, rest);
        less = node;
    } else {
        Split(node->left, key, less, node->left);
        rest = node;
    }
    Update(node);
}

// Every block of a must come before every block of b. The higher priority becomes the root, which
// keeps the tree shallow on average whatever order the blocks arrive in.
template <class Buffer>
typename RenBufferPool<Buffer>::Block* RenBufferPool<Buffer>::Merge(Block* a, Block* b) {
    if (!a) return b;
    if (!b) return a;
    if (a->priority > b->priority) {
        a->right = Merge(a->right, b);
        Update(a);
        return a;
    }
    b->left = Merge(a, b->left);
    Update(b);
    return b;
}

template <class Buffer>
void RenBufferPool<Buffer>::TreeInsert(Block* block) {
    // A xorshift step: a state of zero would stay zero and make all priorities equal, so it has to
    // start from another value.
    m_Random ^= m_Random << 13;
    m_Random ^= m_Random >> 17;
    m_Random ^= m_Random << 5;
    block->priority = m_Random;
    block->left = block->right = nullptr;
    Update(block);
    Block *less, *rest;
    Split(m_Root, block, less, rest);
    m_Root = Merge(Merge(less, block), rest);
}

// The block must be in the tree, as the descent has no null check. It is found through Before, so
// its chunk, group flag and seq must still be those it was inserted with.
template <class Buffer>
typename RenBufferPool<Buffer>::Block* RenBufferPool<Buffer>::EraseFrom(Block* node, const Block* block) {
    if (node == block) return Merge(node->left, node->right);
    if (Before(block, node))
        node->left = EraseFrom(node->left, block);
    else
        node->right = EraseFrom(node->right, block);
    Update(node);
    return node;
}

template <class Buffer>
void RenBufferPool<Buffer>::TreeErase(Block* block) {
    m_Root = EraseFrom(m_Root, block);
    block->left = block->right = nullptr;
}

template <class Buffer>
typename RenBufferPool<Buffer>::Block* RenBufferPool<Buffer>::FirstFit(uint32_t bytes) const {
    // A subtree whose maxSize is too small is skipped whole, and the left side is tried first, so
    // the earliest fitting block wins. For 100 bytes, a node of 64 with a maximum of 32 on its
    // left and 256 on its right sends the search right. A request of 0 bytes gets the first block
    // of the list.
    Block* node = m_Root;
    while (node && node->maxSize >= bytes) {
        if (node->left && node->left->maxSize >= bytes)
            node = node->left;
        else if (node->size >= bytes)
            return node;
        else
            node = node->right;
    }
    return nullptr;
}

// ---- Free blocks --------------------------------------------------------------------------------

template <class Buffer>
typename RenBufferPool<Buffer>::Block* RenBufferPool<Buffer>::AddBlock(Chunk* chunk, uint32_t offset, uint32_t size) {
    auto* block = new Block;
    block->chunk = chunk;
    block->offset = offset;
    block->size = size;
    block->seq = m_NextSeq++;
    // Entered before MarkNeighbours runs, which looks the block up here to reach the one before
    // it.
    chunk->byOffset[offset] = block;
    TreeInsert(block);
    m_Ungrouped.push_back(block);
    ++m_FreeCount;
    MarkNeighbours(block);
    return block;
}

// The chunk must still exist, and the block must leave both waiting lists too, or the next
// Coalesce would read freed memory.
template <class Buffer>
void RenBufferPool<Buffer>::DeleteBlock(Block* block) {
    TreeErase(block);
    block->chunk->byOffset.erase(block->offset);
    if (block->pending) std::erase(m_Pending, block);
    if (!block->grouped) std::erase(m_Ungrouped, block);
    --m_FreeCount;
    delete block;
}

// A block that begins where another ends makes the other one pending; one that ends where another
// begins is pending itself.
template <class Buffer>
void RenBufferPool<Buffer>::MarkNeighbours(Block* block) {
    auto mark = [this](Block* b) {
        if (b->pending) return;
        b->pending = true;
        m_Pending.push_back(b);
    };
    auto& blocks = block->chunk->byOffset;
    auto it = blocks.find(block->offset);
    if (it != blocks.begin()) {
        Block* before = std::prev(it)->second;
        if (before->offset + before->size == block->offset) mark(before);
    }
    if (blocks.count(block->offset + block->size)) mark(block);
}

// One pass over the list in its order: a block takes in the free block that begins where it
// ended before the pass (only that one: its end does not move on), then the blocks are grouped
// chunk by chunk. Only blocks that touch a neighbour can take one in, so only those are visited.
template <class Buffer>
void RenBufferPool<Buffer>::Coalesce() {
    // Take A at 0, B at 64 and C at 128, each 64 long and in that list order: A takes in B and is
    // marked again, B is skipped, and A reaches 192 only in the next pass.
    std::vector<Block*> pass;
    pass.swap(m_Pending);
    for (Block* b : pass) b->pending = false;
    std::sort(pass.begin(), pass.end(), Before);
    std::vector<Block*> joined;
    for (Block* b : pass) {
        if (!b->chunk) continue;  // taken in by a block before it in this pass
        auto& blocks = b->chunk->byOffset;
        auto it = blocks.find(b->offset + b->size);
        // A mark can outlive its neighbour: Allocate may have cut the front off that block since.
        if (it == blocks.end()) continue;
        Block* next = it->second;
        // Done while next still has its chunk, which Before may read.
        TreeErase(next);
        blocks.erase(it);
        if (next->pending) std::erase(m_Pending, next);
        if (!next->grouped) std::erase(m_Ungrouped, next);
        --m_FreeCount;
        // The pass may still hold this pointer further on, so the block is only flagged here and
        // deleted after the loop.
        next->chunk = nullptr;
        joined.push_back(next);
        TreeErase(b);
        b->size += next->size;
        TreeInsert(b);
        // Its new end may touch another block: the next pass joins that one.
        if (blocks.count(b->offset + b->size) && !b->pending) {
            b->pending = true;
            m_Pending.push_back(b);
        }
    }
    for (Block* b : joined) delete b;
    // Grouping changes a block's place in the order, so each one leaves the tree under its old key
    // and returns under the new one.
    for (Block* b : m_Ungrouped) {
        TreeErase(b);
        b->grouped = true;
        TreeInsert(b);
    }
    m_Ungrouped.clear();
}

// ---- Allocation ---------------------------------------------------------------------------------

template <class Buffer>
Buffer* RenBufferPool<Buffer>::Allocate(uint32_t count) {
    // Multiplied in 64 bits: 1073741824 elements of 4 bytes would wrap to 0 in 32 bits and pass as
    // an empty request.
    const uint64_t wanted = uint64_t{count} * m_ElementSize;
    if (wanted > UINT32_MAX || m_ElementSize == 0) return nullptr;
    const auto bytes = static_cast<uint32_t>(wanted);
    Block* block = FirstFit(bytes);
    if (!block) {
        // Rounding down to whole elements still leaves room for the request, itself a whole number
        // of them; the result is 0 only for a count of 0.
        const uint32_t elements = std::max(bytes, kChunkBytes) / m_ElementSize;
        if (elements == 0) return nullptr;
        std::unique_ptr<Buffer> buffer(MakeChunk(elements));
        // A chunk the device could not make serves no request.
        if (!buffer || !buffer->HasStorage()) return nullptr;
        auto chunk = std::make_unique<Chunk>();
        chunk->order = m_NextChunkOrder++;
        chunk->buffer = std::move(buffer);
        Chunk* made = chunk.get();
        m_Chunks[made->buffer.get()] = std::move(chunk);
        block = AddBlock(made, 0, elements * m_ElementSize);
    }
    // Kept aside, since DeleteBlock may free the block before the chunk is last used.
    Chunk* chunk = block->chunk;
    Buffer* sub = MakeSubBuffer(chunk->buffer.get(), bytes, block->offset);
    ++chunk->inUse;
    if (block->size == bytes) {
        DeleteBlock(block);
    } else {
        // Cutting 240 bytes from a block of 1000 at offset 0 leaves 760 at 240. The map is keyed
        // by offset, so the entry moves, while seq and group stay and the block keeps its place in
        // the list.
        TreeErase(block);
        chunk->byOffset.erase(block->offset);
        block->offset += bytes;
        block->size -= bytes;
        chunk->byOffset[block->offset] = block;
        TreeInsert(block);
    }
    sub->m_PoolSlot = m_Allocated.insert(m_Allocated.end(), sub);
    sub->m_InPool = true;
    return sub;
}

template <class Buffer>
void RenBufferPool<Buffer>::Free(Buffer* sub) {
    if (!sub || !sub->m_InPool || sub->m_OwnerPool != this) return;
    m_Allocated.erase(sub->m_PoolSlot);
    // A second Free of the same piece now stops at the first check.
    sub->m_InPool = false;
    auto found = m_Chunks.find(sub->m_Root);
    if (found == m_Chunks.end()) return;
    Chunk* chunk = found->second.get();
    if (--chunk->inUse == 0) {
        // The chunk goes, and its free blocks with it.
        while (!chunk->byOffset.empty()) DeleteBlock(chunk->byOffset.begin()->second);
        m_Chunks.erase(found);
    } else if (sub->GetSize() != 0) {
        // An empty piece counts as in use but returns no block: a free block may already begin at
        // its offset, and its map entry would be overwritten.
        AddBlock(chunk, sub->GetOffset(), sub->GetSize());
    }
    Coalesce();
}

template <class Buffer>
std::vector<typename RenBufferPool<Buffer>::FreeRange> RenBufferPool<Buffer>::GetFreeList() const {
    std::vector<FreeRange> list;
    std::vector<const Block*> stack;
    // An in-order walk with its own stack, so the ranges come out in the order FirstFit prefers
    // them.
    for (const Block* node = m_Root; node || !stack.empty();) {
        while (node) {
            stack.push_back(node);
            node = node->left;
        }
        node = stack.back();
        stack.pop_back();
        list.push_back({node->chunk->buffer.get(), node->offset, node->size});
        node = node->right;
    }
    return list;
}

// The first loop ends only if deleting a piece also takes it out of m_Allocated. Blocks are plain
// pointers, so those left are deleted before their chunks go.
template <class Buffer>
RenBufferPool<Buffer>::~RenBufferPool() {
    while (!m_Allocated.empty()) delete m_Allocated.front();
    for (auto& [buffer, chunk] : m_Chunks)
        while (!chunk->byOffset.empty()) DeleteBlock(chunk->byOffset.begin()->second);
    m_Chunks.clear();
}

// The member templates are defined in this source file, so both pools' versions are instantiated
// here for other files to link against.
template class RenBufferPool<RenIndexBuffer>;
template class RenBufferPool<RenVertexBuffer>;

// ---- The two pools ------------------------------------------------------------------------------

RenIndexBuffer* RenIndexBufferPool::MakeChunk(uint32_t elements) {
    return new RenIndexBuffer(elements, GetUsage(), GetD3DPool());
}

RenIndexBuffer* RenIndexBufferPool::MakeSubBuffer(RenIndexBuffer* chunk, uint32_t bytes, uint32_t offset) {
    return new RenIndexBuffer(this, chunk, bytes, offset);
}

RenVertexBuffer* RenVertexBufferPool::MakeChunk(uint32_t elements) {
    return new RenVertexBuffer(GetStride(), elements, GetUsage(), m_Fvf, GetD3DPool());
}

RenVertexBuffer* RenVertexBufferPool::MakeSubBuffer(RenVertexBuffer* chunk, uint32_t bytes, uint32_t offset) {
    // Bytes are turned back into vertices for this constructor, while the index one takes them as
    // they are; the offset stays in bytes.
    return new RenVertexBuffer(this, chunk, GetStride(), bytes / GetStride(), offset);
}
