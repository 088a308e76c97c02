// The game-object pool: blocks aligned as asked, never shared by two live objects, handed out
// again for the same size and alignment once freed, and made one after the other at rising
// addresses (the engine walks some sets of objects in address order).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "game/objects/GameObjectPool.h"
#include "game/objects/Processable.h"
#include "game_objects_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_OFF 1
#endif
#endif

namespace {

uintptr_t Address(const void* block) {
    return reinterpret_cast<uintptr_t>(block);
}

struct Block {
    void* at;
    size_t size;
    size_t alignment;
};

// Every size in steps of 16, odd sizes, the largest pooled size and one past it, each with
// each alignment the engine's objects use.
TEST(GameObjectPool, BlocksAreAlignedAndNeverShared) {
    std::vector<Block> blocks;
    constexpr size_t kLargest = objectpool::kLargest;
    const size_t sizes[] = {1, 8, 16, 17, 24, 100, 160, 1000, 4095, kLargest, kLargest + 1, 20000};
    for (int round = 0; round < 3; ++round) {
        std::vector<Block> made;
        for (size_t size : sizes) {
            for (size_t alignment : {size_t(8), size_t(16), size_t(32), size_t(64), size_t(128)}) {
                void* at = objectpool::Allocate(size, alignment);
                ASSERT_NE(at, nullptr);
                EXPECT_EQ(Address(at) % std::max<size_t>(alignment, 16), 0u)
                    << size << " bytes, " << alignment;
                made.push_back({at, size, alignment});
            }
        }
        // Every other block goes again, so that the later rounds reuse some.
        for (size_t i = 0; i < made.size(); ++i) {
            if (i % 2 == 0)
                objectpool::Release(made[i].at, made[i].size, made[i].alignment);
            else
                blocks.push_back(made[i]);
        }
    }
    // Each live block is filled with its own byte; none overwrote another.
    for (size_t i = 0; i < blocks.size(); ++i)
        std::memset(blocks[i].at, int(i & 0xFF), blocks[i].size);
    std::map<uintptr_t, size_t> byAddress;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i].at);
        for (size_t b = 0; b < blocks[i].size; ++b) ASSERT_EQ(bytes[b], i & 0xFF) << i;
        byAddress[Address(blocks[i].at)] = blocks[i].size;
    }
    uintptr_t end = 0;
    for (const auto& [at, size] : byAddress) {
        EXPECT_GE(at, end);
        end = at + size;
    }
    for (const Block& block : blocks) objectpool::Release(block.at, block.size, block.alignment);
}

#ifndef POOL_OFF

TEST(GameObjectPool, AFreedBlockServesTheNextOfItsSizeAndAlignment) {
    void* first = objectpool::Allocate(200, 16);
    objectpool::Release(first, 200, 16);
    void* aligned = objectpool::Allocate(200, 32);  // another alignment: another block
    EXPECT_NE(aligned, first);
    void* again = objectpool::Allocate(193, 16);  // the same step of 16 bytes
    EXPECT_EQ(again, first);
    objectpool::Release(again, 193, 16);
    objectpool::Release(aligned, 200, 32);
}

// Across the end of the first huge page, and of any page after it: each new block lies above
// the last, as on a fresh heap.
TEST(GameObjectPool, NewBlocksRiseInAddress) {
    std::vector<Block> blocks;
    uintptr_t last = 0;
    size_t taken = 0;
    for (size_t i = 0; taken < (size_t(5) << 20); ++i) {
        const size_t size = 2000 + (i % 9) * 16;  // sizes no freed block of these tests holds
        const size_t alignment = i % 3 == 0 ? 32 : 16;
        void* at = objectpool::Allocate(size + 3, alignment);
        ASSERT_GT(Address(at), last) << i;
        last = Address(at);
        taken += size;
        blocks.push_back({at, size + 3, alignment});
    }
    for (const Block& block : blocks) objectpool::Release(block.at, block.size, block.alignment);
}

#endif

// A per-frame object: the pass reads its table pointer and lists, and its Process the first
// field after its Processable part.
class Counter : public GameObject, public Processable {
    PQ_DECLARE_CLASS(Counter)
public:
    void Process() override { m_Count += 1.0f; }
    float m_Count = 0.0f;
};

using GameObjectPoolTest = GameObjectsTest;

// What the pass touches of each object lies in one cache line, for every object made, and a
// deleted one gives its block back through its base.
TEST_F(GameObjectPoolTest, WhatThePassReadsOfAnObjectIsOneCacheLine) {
    std::vector<Counter*> counters;
    for (int i = 0; i < 1000; ++i) {
        counters.push_back(new Counter);
        const auto start = Address(static_cast<Processable*>(counters.back()));
        const auto last = Address(&counters.back()->m_Count) + sizeof(float) - 1;
        ASSERT_EQ(start / 64, last / 64) << i;
    }
    Counter* middle = counters[500];
    GameObject* asBase = middle;
    delete asBase;
#ifndef POOL_OFF
    auto* next = new Counter;
    EXPECT_EQ(next, middle);
    counters[500] = next;
#else
    counters.erase(counters.begin() + 500);
#endif
    for (Counter* counter : counters) delete counter;
}

}  // namespace
