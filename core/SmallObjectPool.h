// A pool for small objects that are made and destroyed by the thousand in bursts: the
// variables every loaded object declares, fills, reads twice and frees again. Blocks are
// handed out from free lists by size (16-byte steps up to 256 bytes) carved from large chunks;
// a freed block goes back to its list for the next object of its size. The chunks are kept for
// the life of the program (what a level load needs once, it needs again at the next).
//
// The engine makes and destroys these objects on its one thread only; the pool has no locks.
// Under AddressSanitizer every block comes from the system allocator instead, so that misuse of
// a freed object is still caught.
#pragma once

#include <cstddef>

namespace smallpool {

void* Allocate(size_t size);
// `size` is the size the block was allocated with.
void Release(void* block, size_t size);

}  // namespace smallpool

// Gives a class (and every class derived from it) pool-allocated objects. The class needs a
// virtual destructor when objects are deleted through a base pointer, so that the size that
// comes back is the real object's.
#define PQ_SMALL_OBJECT_POOL                                                     \
    static void* operator new(size_t size) { return smallpool::Allocate(size); } \
    static void operator delete(void* block, size_t size) { smallpool::Release(block, size); }
