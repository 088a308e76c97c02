// Where game objects live. A level makes its objects by the thousand and the session walks the
// processables among them every frame: blocks taken from a few large regions backed by huge
// pages, so that a frame over 100,000 objects is not a page-table walk every few objects, as
// it is over the scattered small pages of the general heap.
//
// Blocks are carved in order from a reserved address range (a gigabyte, the next one asked for
// right above it), so objects made one after the other lie one after the other, at rising
// addresses, as on a fresh heap. A freed block goes on the list of its size and alignment for
// the next object of that size. The memory is kept for the life of the program: what one level
// needs, the next needs again.
//
// Objects larger than kLargest bytes, and every object under AddressSanitizer (so that misuse
// of a freed object is still caught), come from the system allocator. The engine makes and
// destroys game objects on its one thread only; the pool has no locks.
#pragma once

#include <cstddef>

namespace objectpool {

constexpr size_t kLargest = 4096;

// `alignment` is a power of two; the block is aligned to at least 16 bytes.
void* Allocate(size_t size, size_t alignment);
// `size` and `alignment` are those the block was allocated with.
void Release(void* block, size_t size, size_t alignment);

}  // namespace objectpool
