#include "game/objects/GameObjectPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_OBJECT_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_OBJECT_POOL_OFF 1
#endif
#endif

namespace objectpool {

namespace {

void* SystemAllocate(size_t size, size_t alignment) {
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(size);
    return ::operator new(size, std::align_val_t(alignment));
}

void SystemRelease(void* block, size_t alignment) {
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(block);
    else
        ::operator delete(block, std::align_val_t(alignment));
}

#ifndef ENGINE_OBJECT_POOL_OFF

constexpr size_t kStep = 16;
constexpr size_t kClasses = kLargest / kStep;
// Alignments kept apart: 16, 32 and 64 bytes. A block is reused only for its own alignment.
constexpr size_t kAlignments = 3;
constexpr size_t kMostAligned = 64;
constexpr size_t kHugePage = size_t(2) << 20;
// Address room reserved at once (not memory: it is taken a huge page at a time), so that the
// blocks rise in address as they are made.
constexpr size_t kReserveBytes = size_t(1) << 30;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    FreeBlock* free[kAlignments][kClasses] = {};
    char* next = nullptr;  // the unused rest of the region made usable so far
    char* usableEnd = nullptr;
    char* reserveEnd = nullptr;
};

Pool& ThePool() {
    // Never destroyed: objects destroyed during exit still give their blocks back.
    static Pool* pool = new Pool;
    return *pool;
}

size_t ClassOf(size_t size) {
    return (size + kStep - 1) / kStep - 1;
}

size_t AlignmentIndex(size_t alignment) {
    return alignment <= 16 ? 0 : alignment <= 32 ? 1 : 2;
}

void GiveBack(char* block, size_t bytes) {
    // A leftover piece (a whole number of steps) serves later small objects.
    while (bytes >= kStep) {
        const size_t piece = bytes < kLargest ? bytes : kLargest;
        auto* freed = reinterpret_cast<FreeBlock*>(block);
        const size_t index = ClassOf(piece);
        freed->next = ThePool().free[0][index];
        ThePool().free[0][index] = freed;
        block += piece;
        bytes -= piece;
    }
}

// Makes the next huge page of the reserved range usable; false when there is none.
bool Grow(Pool& pool) {
    if (pool.usableEnd == pool.reserveEnd) {
        // The first range, or the last one is used up: reserve another, asked for right
        // above the last so that addresses go on rising. What is left of the old one serves
        // later small objects.
        GiveBack(pool.next, size_t(pool.usableEnd - pool.next));
        pool.next = pool.usableEnd;
        void* range = mmap(pool.reserveEnd, kReserveBytes + kHugePage, PROT_NONE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED) return false;
        auto start = reinterpret_cast<uintptr_t>(range);
        const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
        pool.next = pool.usableEnd = reinterpret_cast<char*>(aligned);
        pool.reserveEnd = pool.next + kReserveBytes;
    }
    if (mprotect(pool.usableEnd, kHugePage, PROT_READ | PROT_WRITE) != 0) return false;
    // Only a wish: without huge pages the pool works the same, on small pages.
    madvise(pool.usableEnd, kHugePage, MADV_HUGEPAGE);
    pool.usableEnd += kHugePage;
    return true;
}

#endif

bool FromSystem(size_t size, size_t alignment) {
#ifdef ENGINE_OBJECT_POOL_OFF
    (void)size;
    (void)alignment;
    return true;
#else
    return size == 0 || size > kLargest || alignment > kMostAligned;
#endif
}

}  // namespace

void* Allocate(size_t size, size_t alignment) {
    if (FromSystem(size, alignment)) return SystemAllocate(size, alignment);
#ifdef ENGINE_OBJECT_POOL_OFF
    return nullptr;
#else
    Pool& pool = ThePool();
    if (alignment < kStep) alignment = kStep;
    const size_t index = ClassOf(size);
    FreeBlock*& free = pool.free[AlignmentIndex(alignment)][index];
    if (FreeBlock* block = free) {
        free = block->next;
        return block;
    }
    const size_t bytes = (index + 1) * kStep;
    while (true) {
        const auto at = reinterpret_cast<uintptr_t>(pool.next);
        char* start = reinterpret_cast<char*>((at + alignment - 1) & ~uintptr_t(alignment - 1));
        if (pool.next && start + bytes <= pool.usableEnd) {
            GiveBack(pool.next, size_t(start - pool.next));
            pool.next = start + bytes;
            return start;
        }
        if (!Grow(pool)) throw std::bad_alloc();
    }
#endif
}

void Release(void* block, size_t size, size_t alignment) {
    if (!block) return;
    if (FromSystem(size, alignment)) {
        SystemRelease(block, alignment);
        return;
    }
#ifndef ENGINE_OBJECT_POOL_OFF
    if (alignment < kStep) alignment = kStep;
    FreeBlock*& free = ThePool().free[AlignmentIndex(alignment)][ClassOf(size)];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free;
    free = freed;
#endif
}

}  // namespace objectpool
