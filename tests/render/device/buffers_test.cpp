// Index and vertex buffers, their bind caches, their pools and their way through a reset.
#include <cstring>
#include <memory>
#include <vector>

#include "render/device/RenBufferPools.h"
#include "tests/render/DeviceFixture.h"

using Strings = std::vector<std::string>;

namespace {

// Runs each test against a started device with nothing remembered as bound and an empty call log,
// so the counts in a test cover its own calls alone. The tests then compare what the buffers and
// pools report with what the log shows reaching the device.
class BufferTest : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        Start();
        // The remembered buffers belong to the classes, not to an object, so they outlast a test.
        // One left over from an earlier test could swallow this test's first bind.
        RenIndexBuffer::ForgetCurrent();
        RenVertexBuffer::ForgetCurrent();
        // Cleared last, because starting the device logs calls of its own.
        system->Log().Clear();
    }
    // Counts the logged device calls of one name since the log was last cleared. The log keeps
    // growing within a test, so later expectations are running totals.
    size_t Count(const std::string& word) { return system->Log().Only({word}).size(); }
    gfx::Device& Gfx() { return *RenderDevice::Instance().GetDevice(); }

    // The free list as (offset, size) pairs in list order.
    template <class Pool>
    static std::vector<std::pair<uint32_t, uint32_t>> Free(const Pool& pool) {
        std::vector<std::pair<uint32_t, uint32_t>> list;
        for (const auto& range : pool.GetFreeList()) list.emplace_back(range.offset, range.size);
        return list;
    }
};

// The usual chunk size in bytes. An index takes 2 bytes here, so one such chunk holds 1048576
// indices.
constexpr uint32_t kChunk = 2 * 1024 * 1024;

TEST_F(BufferTest, SubBuffersOfOneChunkBindOnceAndOtherStreamsEveryTime) {
    RenIndexBufferPool indexPool(gfx::kUsageWriteOnly, gfx::kPoolManaged);
    RenVertexBufferPool vertexPool(32, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged);
    // Allocate() hands ownership to the caller. The pools are declared first and so destroyed
    // last, which matters because a released sub-buffer gives its range back to its pool.
    std::unique_ptr<RenIndexBuffer> i1(indexPool.Allocate(30)), i2(indexPool.Allocate(60));
    std::unique_ptr<RenVertexBuffer> v1(vertexPool.Allocate(10)), v2(vertexPool.Allocate(20));
    EXPECT_EQ(i2->GetFirstIndex(), 30u);
    EXPECT_EQ(v2->GetFirstVertex(), 10u);
    EXPECT_EQ(i1->GetBuffer(), i2->GetBuffer());
    // i1 and i2 lie in one device buffer and differ only in their first index, so the second Set()
    // finds the right buffer already bound. The same holds for v1 and v2 on stream 0.
    i1->Set();
    i2->Set();
    v1->Set(0);
    v2->Set(0);
    EXPECT_EQ(Count("SetIndices"), 1u);
    EXPECT_EQ(Count("SetStreamSource"), 1u);
    // Only stream 0 is remembered. Both binds to stream 1 go out although they are identical,
    // which takes the total from 1 to 3.
    v1->Set(1);
    v1->Set(1);
    EXPECT_EQ(system->Log().Only({"SetStreamSource"}).size(), 3u);
    // The frame's start forgets both, so that its first binds reach the device.
    RenIndexBuffer::ForgetCurrent();
    RenVertexBuffer::ForgetCurrent();
    // The device still has these buffers bound, yet both binds go out again: 1 + 1 index binds and
    // 3 + 1 stream binds.
    i2->Set();
    v2->Set(0);
    EXPECT_EQ(Count("SetIndices"), 2u);
    EXPECT_EQ(Count("SetStreamSource"), 4u);
}

TEST_F(BufferTest, ARequestOfABlocksSizeTakesTheBlockAway) {
    RenIndexBufferPool pool(0, gfx::kPoolManaged);
    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
    // 10 indices take 20 bytes and the second request takes 2097152 - 20 = 2097132, so together
    // they fill the chunk to the last byte.
    std::unique_ptr<RenIndexBuffer> a(pool.Allocate(10)), rest(pool.Allocate(kChunk / 2 - 10));
    EXPECT_TRUE(pool.GetFreeList().empty());  // the chunk's block was exactly the second request
    a.reset();
    // The chunk stays because the other sub-buffer still lives in it; only the 20 bytes at its
    // start are free.
    EXPECT_EQ(Free(pool), (Ranges{{0, 20}}));
    std::unique_ptr<RenIndexBuffer> c(pool.Allocate(4));
    EXPECT_EQ(c->GetOffset(), 0u);
    // 4 indices cut 8 bytes off the front of the block, so {0, 20} becomes {8, 12}.
    EXPECT_EQ(Free(pool), (Ranges{{8, 12}}));
    std::unique_ptr<RenIndexBuffer> d(pool.Allocate(6));
    // 6 indices need exactly the 12 bytes left. The block is taken off the list instead of staying
    // with size 0, and byte offset 8 gives first index 8 / 2 = 4.
    EXPECT_EQ(d->GetOffset(), 8u);
    EXPECT_EQ(d->GetFirstIndex(), 4u);
    EXPECT_TRUE(pool.GetFreeList().empty());
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}

TEST_F(BufferTest, ALargeRequestMakesAChunkOfExactlyItsWholeVertices) {
    RenVertexBufferPool pool(48, 0, 0, gfx::kPoolManaged);
    // 50000 vertices of 48 bytes are 2400000 bytes, more than the usual 2097152. The chunk is made
    // to that size, so no free block remains beside it.
    std::unique_ptr<RenVertexBuffer> big(pool.Allocate(50000));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->GetBuffer()->GetLength(), 2400000u);
    EXPECT_TRUE(pool.GetFreeList().empty());
    // With nothing free in the first chunk, even one vertex needs a second one. 2097152 / 48 is
    // 43690 whole vertices, so its length is 2097120 and the odd 32 bytes are left out.
    std::unique_ptr<RenVertexBuffer> small(pool.Allocate(1));
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    EXPECT_EQ(small->GetBuffer()->GetLength(), kChunk / 48 * 48);  // whole vertices of 2 MiB
    EXPECT_EQ(big->GetDesc().size, 2400000u);
}

TEST_F(BufferTest, TheLastSubBufferTakesItsChunkAndFreeBlocksWithIt) {
    RenVertexBufferPool pool(16, 0, 0, gfx::kPoolDefault);
    std::unique_ptr<RenVertexBuffer> a(pool.Allocate(4)), b(pool.Allocate(4)), c(pool.Allocate(4));
    EXPECT_EQ(Rec().LiveDefaultPoolObjects(), 1);
    a.reset();
    c.reset();
    // The three sub-buffers lie at 0, 64 and 128, with the unused tail from 192. The range of c
    // joins that tail, while the range of a stays apart because b lies between them: two blocks.
    EXPECT_EQ(pool.GetFreeBlockCount(), 2u);
    // No sub-buffer is left in the chunk, so the chunk goes at once, while the pool itself lives
    // on. Its free blocks must go too, or a later request could be given a range in a buffer that
    // no longer exists.
    b.reset();
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    EXPECT_EQ(pool.GetFreeBlockCount(), 0u);
    EXPECT_EQ(Rec().LiveDefaultPoolObjects(), 0);
}

TEST_F(BufferTest, ThreeAdjacentFreeRangesJoinIntoTwoThenOne) {
    RenIndexBufferPool pool(0, gfx::kPoolManaged);
    // Six pieces of 10 bytes at 0, 10, 20, 30, 40 and 50, with the tail from 60. The piece at 30
    // keeps c and far apart, and the one at 50 keeps far off the tail.
    std::unique_ptr<RenIndexBuffer> a(pool.Allocate(5)), b(pool.Allocate(5)), c(pool.Allocate(5)),
        keep(pool.Allocate(5)), far(pool.Allocate(5)), last(pool.Allocate(5));
    using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
    a.reset();
    c.reset();
    b.reset();  // a, b and c are free and adjacent: one pass joins a with b only
    EXPECT_EQ(Free(pool), (Ranges{{60, kChunk - 60}, {0, 20}, {20, 10}}));
    // Its own range {40, 10} touches no free neighbour, but the pass it starts joins {0, 20} with
    // {20, 10}.
    far.reset();  // the next release joins the rest
    EXPECT_EQ(Free(pool), (Ranges{{60, kChunk - 60}, {0, 30}, {40, 10}}));
    // A sub-buffer of no size gives nothing back.
    std::unique_ptr<RenIndexBuffer> empty(pool.Allocate(0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetSize(), 0u);
    // Counted after the allocation, so that the comparison covers the release alone.
    const size_t blocks = pool.GetFreeBlockCount();
    empty.reset();
    EXPECT_EQ(pool.GetFreeBlockCount(), blocks);
}

TEST_F(BufferTest, RequestsThatCannotBeMetGiveNothing) {
    RenVertexBufferPool pool(48, 0, 0, gfx::kPoolManaged);
    // The product is 3 x 2^32, which wraps to exactly 0 in 32 bits. Without the overflow check it
    // would look like a request of no size, and such a request succeeds.
    EXPECT_EQ(pool.Allocate(0x10000000), nullptr);  // 48 x 2^28 bytes do not fit 32 bits
    Rec().FailNextCreations(1);
    EXPECT_EQ(pool.Allocate(10), nullptr);  // the device could not make the chunk
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    // The one failure asked for is used up, and the pool works as before: a failed chunk leaves
    // nothing behind in it.
    std::unique_ptr<RenVertexBuffer> made(pool.Allocate(10));
    EXPECT_TRUE(made);
    // An own buffer whose bytes overflow, or whose creation fails, has no storage: it locks to
    // null and binds nothing.
    RenVertexBuffer huge(0x10000, 0x10000, 0, 0, gfx::kPoolManaged);
    // Asked for only after the huge buffer was constructed, so that one has no storage because of
    // its size and the failure falls on the index buffer.
    Rec().FailNextCreations(1);
    RenIndexBuffer failed(16, 0, gfx::kPoolManaged);
    EXPECT_FALSE(huge.HasStorage());
    EXPECT_FALSE(failed.HasStorage());
    EXPECT_EQ(huge.Lock(0), nullptr);
    EXPECT_EQ(failed.Lock(0), nullptr);
    system->Log().Clear();
    huge.Set(0);
    failed.Set();
    EXPECT_TRUE(system->Log().Only({"SetIndices", "SetStreamSource"}).empty());
    // Ranges outside the buffer lock to nothing.
    RenIndexBuffer indices(16, 0, gfx::kPoolManaged);
    // 10 + 7 = 17 goes one index past the end of 16, while 10 + 6 below ends exactly on it and is
    // allowed.
    EXPECT_EQ(indices.LockRange(10, 7, 0), nullptr);
    // The sum wraps to 1 in 32 bits, so a check of start plus count alone would let this range
    // through.
    EXPECT_EQ(indices.LockRange(0xFFFFFFFF, 2, 0), nullptr);
    ASSERT_NE(indices.LockRange(10, 6, 0), nullptr);
    indices.Unlock();
}

TEST_F(BufferTest, DefaultPoolContentsSurviveALossByteForByte) {
    RenVertexBuffer own(16, 8, gfx::kUsageWriteOnly, 0, gfx::kPoolDefault);
    RenIndexBufferPool pool(0, gfx::kPoolDefault);
    std::unique_ptr<RenIndexBuffer> first(pool.Allocate(6)), second(pool.Allocate(6));
    // Byte i is seed + 7i modulo 256. Over 128 bytes no value repeats, so contents that come back
    // shifted or cut short do not compare equal.
    auto fill = [](void* data, uint32_t bytes, uint8_t seed) {
        for (uint32_t i = 0; i < bytes; ++i) static_cast<uint8_t*>(data)[i] = static_cast<uint8_t>(seed + i * 7);
    };
    fill(own.Lock(0), 128, 3);
    own.Unlock();
    // The second sub-buffer starts 12 bytes into the chunk, so the later comparison also depends
    // on its offset being kept through the reset.
    fill(second->Lock(0), 12, 91);
    second->Unlock();

    Rec().InjectLoss(0);
    RenderDevice& device = RenderDevice::Instance();
    system->Log().Clear();
    // The first Present() meets the loss and reports failure; the second one recovers the device
    // and remakes the buffers.
    EXPECT_FALSE(device.Present());
    EXPECT_TRUE(device.Present());
    // The copy in memory is needed only while the device buffer is gone and is dropped once its
    // contents are back.
    EXPECT_FALSE(own.HasSavedCopy());
    EXPECT_EQ(Count("CreateIndexBuffer"), 1u);  // the chunk, made again

    std::vector<uint8_t> expected(128);
    fill(expected.data(), 128, 3);
    EXPECT_EQ(std::memcmp(own.Lock(gfx::kLockReadOnly), expected.data(), 128), 0);
    own.Unlock();
    // The sub-buffers read their chunk's new device buffer.
    EXPECT_EQ(first->GetBuffer(), second->GetBuffer());
    fill(expected.data(), 12, 91);
    EXPECT_EQ(std::memcmp(second->Lock(gfx::kLockReadOnly), expected.data(), 12), 0);
    second->Unlock();
}

TEST_F(BufferTest, AFailedCopyNeverLeavesPresentAndTheNextPresentTriesAgain) {
    RenVertexBuffer own(16, 8, 0, 0, gfx::kPoolDefault);
    // The other bytes are never written, so this marked one is the only byte compared later.
    static_cast<uint8_t*>(own.Lock(0))[5] = 77;
    own.Unlock();
    RenderDevice& device = RenderDevice::Instance();
    Rec().InjectLoss(0);
    EXPECT_FALSE(device.Present());
    // The buffer cannot be made again: the recovery fails without a throw and stays pending.
    Rec().FailNextCreations(1);
    // Starts as true, so the check below passes only if Present() really returned false.
    bool recovered = true;
    EXPECT_NO_THROW(recovered = device.Present());
    EXPECT_FALSE(recovered);
    EXPECT_TRUE(device.IsRecoveryPending());
    EXPECT_TRUE(gamePaused);
    // The copy must outlive the failed attempt, or the next Present() would have no contents to
    // put back.
    EXPECT_TRUE(own.HasSavedCopy());
    // The next frame recovers, the contents intact.
    EXPECT_TRUE(device.Present());
    EXPECT_FALSE(device.IsRecoveryPending());
    EXPECT_FALSE(gamePaused);
    EXPECT_EQ(static_cast<uint8_t*>(own.Lock(gfx::kLockReadOnly))[5], 77);
    own.Unlock();
}

TEST_F(BufferTest, BuffersMadeBeforeTheDeviceAreMadeWithIt) {
    // Removes the device the fixture started, so both buffers below are constructed while there is
    // none.
    RenderDevice::DestroyInstance();
    RenIndexBuffer early(12, 0, gfx::kPoolManaged);
    RenVertexBuffer earlyDefault(24, 3, 0, 0, gfx::kPoolDefault);
    EXPECT_EQ(early.GetBuffer(), nullptr);
    // A buffer still waiting for its device counts as having storage, which sets it apart from one
    // that overflowed or failed to be made.
    EXPECT_TRUE(early.HasStorage());
    Start();
    // Starting the device is enough: nothing is called on either buffer in between.
    EXPECT_NE(early.GetBuffer(), nullptr);
    EXPECT_NE(earlyDefault.GetBuffer(), nullptr);
    EXPECT_EQ(earlyDefault.GetDesc().size, 72u);
}

}  // namespace
