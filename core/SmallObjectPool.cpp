#include "core/SmallObjectPool.h"

#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POOL_OFF 1
#endif
#endif

namespace smallpool {

#ifndef ENGINE_POOL_OFF
namespace {

constexpr size_t kStep = 16;
constexpr size_t kLargest = 256;
constexpr size_t kClasses = kLargest / kStep;
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    FreeBlock* free[kClasses] = {};
    char* chunk = nullptr;  // the unused rest of the newest chunk
    size_t left = 0;
    std::vector<void*> chunks;  // kept for the life of the program
};

Pool& ThePool() {
    // Never destroyed: objects destroyed during exit still give their blocks back.
    static Pool* pool = new Pool;
    return *pool;
}

size_t ClassOf(size_t size) {
    return (size + kStep - 1) / kStep - 1;
}

}  // namespace
#endif

void* Allocate(size_t size) {
#ifdef ENGINE_POOL_OFF
    return ::operator new(size);
#else
    if (size == 0 || size > kLargest) return ::operator new(size);
    Pool& pool = ThePool();
    const size_t index = ClassOf(size);
    if (FreeBlock* block = pool.free[index]) {
        pool.free[index] = block->next;
        // Freed blocks lie scattered and cold; the next one of this size is reached through
        // this link, so it is fetched now and the next allocation finds it at hand.
        if (block->next) __builtin_prefetch(block->next, 1);
        return block;
    }
    const size_t bytes = (index + 1) * kStep;
    if (pool.left < bytes) {
        // The tail of the old chunk (a whole number of steps, smaller than this size) becomes
        // a free block of its own size, so nothing is lost.
        if (pool.left >= kStep) {
            const size_t tail = ClassOf(pool.left);
            auto* rest = reinterpret_cast<FreeBlock*>(pool.chunk);
            rest->next = pool.free[tail];
            pool.free[tail] = rest;
        }
        pool.chunk = static_cast<char*>(::operator new(kChunkBytes));
        pool.chunks.push_back(pool.chunk);
        pool.left = kChunkBytes;
    }
    void* block = pool.chunk;
    pool.chunk += bytes;
    pool.left -= bytes;
    return block;
#endif
}

void Release(void* block, size_t size) {
    if (!block) return;
    // The plain delete: the sized one needs a compiler switch some compilers leave off.
#ifdef ENGINE_POOL_OFF
    (void)size;
    ::operator delete(block);
#else
    if (size == 0 || size > kLargest) {
        ::operator delete(block);
        return;
    }
    Pool& pool = ThePool();
    const size_t index = ClassOf(size);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.free[index];
    pool.free[index] = freed;
#endif
}

}  // namespace smallpool
