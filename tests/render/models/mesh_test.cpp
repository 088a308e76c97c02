// Meshes: their record written and read back, refused records, appending with and without
// rebasing, and joined buffers taken from the sources' pools.
#include <gtest/gtest.h>

#include "platform/mesh/Mesh.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenBufferPools.h"
#include "tests/render/models/ModelFixture.h"

namespace {

using MeshTest = ModelFixture;

// The written bytes are compared with a hand-built record before anything is read back, so a Write
// and a Read that share one mistake cannot pass by agreeing with each other.
TEST_F(MeshTest, WriteThenReadGivesTheSameCountsAndBytes) {
    auto mesh = MakeMesh(12, 3, {0, 1, 2, 2, 1, 0});
    FileWriter writer;
    ASSERT_TRUE(mesh->Write(writer));
    // The record as the format lays it out, built here byte by byte.
    Record expected;
    expected.U32(3).U32(12);
    // MakeMesh was given no vertex bytes, so this pattern has to match the one the fixture fills
    // in: 3 vertices x 12 bytes = 36 bytes, too few for i % 251 to wrap.
    for (uint32_t i = 0; i < 36; ++i) expected.bytes.push_back(uint8_t(i % 251));
    expected.U32(6).U32(12);
    // Six indices of two bytes give the 12 in the byte size field. The low byte comes first, and
    // the fixed high byte of 0 holds only for indices below 256.
    for (uint16_t index : {0, 1, 2, 2, 1, 0}) expected.bytes.insert(expected.bytes.end(), {uint8_t(index), 0});
    EXPECT_EQ(writer.GetBytes(), expected.bytes);

    RenMesh read;
    FileReader reader = ReaderOf(expected.bytes);
    ASSERT_TRUE(read.Read(reader));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(read.GetVertexCount(), 3u);
    EXPECT_EQ(read.GetStride(), 12u);
    EXPECT_EQ(read.GetIndexCount(), 6u);
    EXPECT_EQ(read.GetVertexBuffer()->GetDesc().pool, uint32_t(gfx::kPoolSystemMem));
    FileWriter again;
    read.Write(again);
    EXPECT_EQ(again.GetBytes(), expected.bytes);

    // Read into pools: straight into them when the vertex pool's stride is the record's, else
    // into system memory as above; the same bytes either way.
    for (const uint32_t poolStride : {12u, 8u}) {
        // The record's stride is 12, which a pool of stride 8 cannot hold. The index buffer then
        // stays out of its pool as well, though indices have no stride to disagree about: both
        // buffers go the same way. The pools are declared before the mesh, so the mesh is
        // destroyed while they still exist.
        SCOPED_TRACE(poolStride);
        RenVertexBufferPool vertexPool(poolStride, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged);
        RenIndexBufferPool indexPool(gfx::kUsageWriteOnly, gfx::kPoolManaged);
        RenMesh pooled;
        FileReader from = ReaderOf(expected.bytes);
        ASSERT_TRUE(pooled.Read(from, &vertexPool, &indexPool));
        EXPECT_TRUE(from.AtEnd());
        const bool into = poolStride == 12;
        EXPECT_EQ(pooled.GetVertexBuffer()->GetOwnerPool() == &vertexPool, into);
        EXPECT_EQ(pooled.GetIndexBuffer()->GetOwnerPool() == &indexPool, into);
        EXPECT_EQ(vertexPool.GetAllocatedCount(), into ? 1u : 0u);
        FileWriter back;
        pooled.Write(back);
        EXPECT_EQ(back.GetBytes(), expected.bytes);
    }
}

// Each record is read into a mesh that already holds two vertices. A refused Read has to leave
// that mesh, both pools, the device's resource count and the reader's position as they were.
TEST_F(MeshTest, RefusedRecordsChangeNothing) {
    struct Case {
        const char* why;
        Record record;
    };
    // The overflow case multiplies 65536 by 65537 = 4295032832, which cut to 32 bits is only
    // 65536, a believable size. In the sixth case the sizes agree (2 indices, 4 bytes) but only 2
    // bytes follow. With a stride of 0 the three vertices take no bytes at all, so running out of
    // data cannot be what refuses that record.
    const Case cases[] = {
        {"no stride", Record().U32(1)},
        {"vertex bytes beyond the data", Record().U32(4).U32(12).Bytes({1, 2, 3})},
        {"a count times stride past 32 bits", Record().U32(0x10000).U32(0x10001).U32(0).U32(0)},
        {"no index byte size", Record().U32(1).U32(1).Bytes({9}).U32(1)},
        {"byte size not twice the count", Record().U32(1).U32(1).Bytes({9}).U32(2).U32(2).Bytes({0, 0})},
        {"index bytes beyond the data", Record().U32(1).U32(1).Bytes({9}).U32(2).U32(4).Bytes({0, 0})},
        {"a stride of 0 with vertices", Record().U32(3).U32(0).U32(0).U32(0)},
    };
    // Read into system memory, and into pools of the stride of most cases (which take the
    // vertices before the index header is found wrong).
    RenVertexBufferPool vertexPool(1, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged);
    RenIndexBufferPool indexPool(gfx::kUsageWriteOnly, gfx::kPoolManaged);
    for (const bool pooled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            SCOPED_TRACE(pooled ? "pooled" : "system memory");
            auto mesh = MakeMesh(8, 2, {0, 1, 1});
            RenVertexBuffer* before = mesh->GetVertexBuffer();
            // Counted once the mesh exists, so its own buffers are in the figure and only
            // something left behind by Read could change it.
            const size_t resources = RenderDevice::Instance().GetResourceCount();
            FileReader reader = ReaderOf(c.record.bytes);
            EXPECT_FALSE(pooled ? mesh->Read(reader, &vertexPool, &indexPool) : mesh->Read(reader));
            // Buffers made for a record found wrong further on are gone with it.
            EXPECT_EQ(RenderDevice::Instance().GetResourceCount(), resources);
            EXPECT_EQ(vertexPool.GetAllocatedCount(), 0u);
            EXPECT_EQ(indexPool.GetAllocatedCount(), 0u);
            // The reader stands at the start of the record again, even where the vertices had been
            // read before the index header failed.
            EXPECT_EQ(reader.Tell(), 0u);
            EXPECT_EQ(mesh->GetVertexBuffer(), before);
            EXPECT_EQ(mesh->GetVertexCount(), 2u);
        }
    }
}

TEST_F(MeshTest, AppendingToAnEmptyMeshCopiesTheOtherWithItsUsageAndPool) {
    auto other = std::make_unique<RenMesh>();
    // Built by hand to choose the usage and pool that the empty mesh must take over. The index
    // buffer is never written, so only its count and pool are checked below.
    auto vertices = std::make_unique<RenVertexBuffer>(8, 2, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged);
    void* data = vertices->Lock(0);
    std::memset(data, 5, 16);
    vertices->Unlock();
    other->SetBuffers(std::move(vertices), std::make_unique<RenIndexBuffer>(3, gfx::kUsageWriteOnly, gfx::kPoolManaged));
    RenMesh empty;
    empty.Append(*other, true);
    ASSERT_NE(empty.GetVertexBuffer(), nullptr);
    EXPECT_EQ(BufferBytes(empty.GetVertexBuffer()), std::vector<uint8_t>(16, 5));
    EXPECT_EQ(empty.GetVertexBuffer()->GetDesc().usage, gfx::kUsageWriteOnly);
    EXPECT_EQ(empty.GetVertexBuffer()->GetDesc().pool, uint32_t(gfx::kPoolManaged));
    EXPECT_EQ(empty.GetIndexBuffer()->GetPool(), uint32_t(gfx::kPoolManaged));
    EXPECT_EQ(empty.GetIndexCount(), 3u);
}

TEST_F(MeshTest, RebasingRaisesTheAppendedIndicesByTheOldVertexCount) {
    for (bool rebase : {true, false}) {
        SCOPED_TRACE(rebase);
        // Three zero indices, despite the name: the hundred is the vertex count on the next line.
        std::vector<uint16_t> hundred(3, 0);
        auto mesh = MakeMesh(4, 100, hundred);
        auto other = MakeMesh(4, 6, {5, 0, 1});
        mesh->Append(*other, rebase);
        EXPECT_EQ(mesh->GetVertexCount(), 106u);
        const std::vector<uint16_t> indices = MeshIndices(*mesh);
        ASSERT_EQ(indices.size(), 6u);
        // Entries 0 to 2 are the receiver's own, and entry 3 is the first appended one, 5 in its
        // source. Rebased it is 100 + 5 = 105, the last of the 106 joined vertices; otherwise it
        // stays 5 and names one of the receiver's vertices.
        EXPECT_EQ(indices[3], rebase ? 105 : 5);
    }
}

TEST_F(MeshTest, AppendingFromAnotherStrideOrAnIncompleteMeshChangesNothing) {
    auto mesh = MakeMesh(4, 2, {0, 1, 0});
    RenVertexBuffer* before = mesh->GetVertexBuffer();
    // The temporary mesh lives to the end of this statement, long enough for Append to look at it.
    mesh->Append(*MakeMesh(8, 2, {0, 1, 0}), true);
    EXPECT_EQ(mesh->GetVertexBuffer(), before);
    RenMesh noIndices;
    noIndices.SetBuffers(std::make_unique<RenVertexBuffer>(4, 1, 0, 0, gfx::kPoolSystemMem), nullptr);
    mesh->Append(noIndices, true);
    EXPECT_EQ(mesh->GetVertexBuffer(), before);
}

TEST_F(MeshTest, PooledSourcesAllocateTheJoinedBuffersFromTheirPools) {
    RenVertexBufferPool vertexPool(4, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged);
    RenIndexBufferPool indexPool(gfx::kUsageWriteOnly, gfx::kPoolManaged);
    auto pooled = std::make_unique<RenMesh>();
    pooled->SetBuffers(std::unique_ptr<RenVertexBuffer>(vertexPool.Allocate(3)),
                       std::unique_ptr<RenIndexBuffer>(indexPool.Allocate(3)));
    auto mesh = MakeMesh(4, 2, {0, 1, 0});  // a system-memory receiver
    mesh->Append(*pooled, true);
    // The appended mesh decides where the joined buffers live: its pools are used although the
    // receiver was in system memory. Both strides are 4, and 2 + 3 vertices give the 5 below.
    EXPECT_EQ(mesh->GetVertexBuffer()->GetOwnerPool(), &vertexPool);
    EXPECT_EQ(mesh->GetIndexBuffer()->GetOwnerPool(), &indexPool);
    EXPECT_EQ(mesh->GetVertexCount(), 5u);
    mesh.reset();
    pooled.reset();
}

TEST_F(MeshTest, ImportedMeshesWith32BitIndicesAreIgnored) {
    const std::vector<uint8_t> vertices(12, 1);
    // Every index would fit in 16 bits, so it is the width flag that gets the source refused, not
    // the values.
    const uint32_t indices[3] = {0, 0, 0};
    RenMeshSource source{4, 3, vertices.data(), 1, indices, true};
    RenMesh mesh;
    mesh.CreateFromMesh(&source);
    EXPECT_EQ(mesh.GetVertexBuffer(), nullptr);
    mesh.CreateFromMesh(nullptr);
    EXPECT_EQ(mesh.GetVertexBuffer(), nullptr);
}

TEST_F(MeshTest, ToolMeshesGiveTheirBytesAndSixteenBitIndices) {
    const gfx::VertexElement layout[] = {{0, 0, gfx::kDeclTypeFloat3, 0, gfx::kDeclUsagePosition, 0},
                                         gfx::kVertexElementEnd};
    for (const bool wide : {false, true}) {
        auto source = mesh::Mesh::Create(1, 3, wide ? uint32_t(mesh::kMesh32Bit) : 0u, layout);
        ASSERT_NE(source, nullptr);
        for (uint32_t v = 0; v < 3; ++v) {
            const float p[3] = {float(v), 2.0f, 3.0f};
            std::memcpy(source->GetVertex(v), p, 12);
            // Stored as 2, 1, 0, so that indices copied in the wrong order or made up from the
            // vertex order would show.
            source->SetIndex(v, 2 - v);
        }
        RenMesh mesh;
        mesh.CreateFromMesh(*source);
        if (wide) {
            // 32-bit meshes are cut into 16-bit ones before they get here.
            EXPECT_EQ(mesh.GetVertexBuffer(), nullptr);
            continue;
        }
        ASSERT_NE(mesh.GetVertexBuffer(), nullptr);
        EXPECT_EQ(mesh.GetStride(), 12u);
        EXPECT_EQ(mesh.GetVertexCount(), 3u);
        EXPECT_EQ(mesh.GetIndexCount(), 3u);
        FileWriter writer;
        ASSERT_TRUE(mesh.Write(writer));
        const std::vector<uint8_t> bytes = writer.TakeBytes();
        // Vertex count, stride, the vertices, index count, index bytes, the indices.
        ASSERT_EQ(bytes.size(), 8u + 36u + 8u + 6u);
        // The vertices start after two 4-byte fields. The indices start at 8 + 36 + 8 = 52, and
        // each has been narrowed to two bytes whatever width the tool mesh's SetIndex takes.
        EXPECT_EQ(std::memcmp(bytes.data() + 8, source->GetVertices(), 36), 0);
        const uint16_t expected[3] = {2, 1, 0};
        EXPECT_EQ(std::memcmp(bytes.data() + 52, expected, 6), 0);
    }
}

}  // namespace
