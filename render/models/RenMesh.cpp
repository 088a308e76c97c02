#include "render/models/RenMesh.h"

#include <cstring>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/mesh/Mesh.h"
#include "render/device/RenBufferPools.h"
#include "render/device/RenBuffers.h"

namespace {

// Four bytes as a little-endian value at `at`, when they are there.
bool PeekU32(const FileReader& reader, uint64_t at, uint32_t& out) {
    if (at + 4 > reader.Size()) return false;
    const uint8_t* p = reader.Data() + at;
    out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}

// Copies `size` bytes into the whole of a freshly made buffer; false when it cannot be locked.
// A copy that covers every byte says so with a discarding lock: the device need not clear or
// keep what the buffer held before.
template <class Buffer>
bool Fill(Buffer& buffer, const uint8_t* data, uint32_t size) {
    if (size == 0) return true;
    void* out = buffer.Lock(size == buffer.GetSize() ? gfx::kLockDiscard : 0);
    if (!out) return false;
    std::memcpy(out, data, size);
    buffer.Unlock();
    return true;
}

// Copies `size` bytes into the whole of a pool's sub-buffer, locking its range as a pool copy
// does: without discarding, since its device buffer holds its neighbours too. False when the
// range is not exactly that size or cannot be locked.
template <class Buffer>
bool FillPart(Buffer& buffer, const uint8_t* data, uint64_t size) {
    if (size != buffer.GetSize()) return false;
    if (size == 0) return true;
    void* out = buffer.Lock(0);
    if (!out) return false;
    std::memcpy(out, data, size_t(size));
    buffer.Unlock();
    return true;
}

// The buffer's bytes (zeros when it cannot be locked).
template <class Buffer>
std::vector<uint8_t> Contents(Buffer* buffer, uint32_t size) {
    std::vector<uint8_t> bytes(size, 0);
    if (!buffer || size == 0) return bytes;
    if (const void* in = buffer->Lock(gfx::kLockReadOnly)) {
        std::memcpy(bytes.data(), in, size);
        buffer->Unlock();
    }
    return bytes;
}

}  // namespace

RenMesh::RenMesh() = default;
RenMesh::~RenMesh() = default;

void RenMesh::SetBuffers(std::unique_ptr<RenVertexBuffer> vertices, std::unique_ptr<RenIndexBuffer> indices) {
    m_VertexBuffer = std::move(vertices);
    m_IndexBuffer = std::move(indices);
}

uint32_t RenMesh::GetVertexCount() const { return m_VertexBuffer ? m_VertexBuffer->GetVertexCount() : 0; }
uint32_t RenMesh::GetStride() const { return m_VertexBuffer ? m_VertexBuffer->GetStride() : 0; }
uint32_t RenMesh::GetIndexCount() const { return m_IndexBuffer ? m_IndexBuffer->GetIndexCount() : 0; }

void RenMesh::MoveBuffersTo(RenMesh& target) {
    if (&target == this) return;
    target.m_VertexBuffer = std::move(m_VertexBuffer);
    target.m_IndexBuffer = std::move(m_IndexBuffer);
}

bool RenMesh::Read(FileReader& reader) { return Read(reader, nullptr, nullptr); }

bool RenMesh::Read(FileReader& reader, RenVertexBufferPool* vertexPool, RenIndexBufferPool* indexPool) {
    const uint64_t start = reader.Tell();
    uint32_t vertexCount = 0, stride = 0, indexCount = 0, indexBytes = 0;
    if (!PeekU32(reader, start, vertexCount) || !PeekU32(reader, start + 4, stride)) return false;
    const uint64_t vertexBytes = uint64_t{vertexCount} * stride;
    const uint64_t indexAt = start + 8 + vertexBytes;
    if (indexAt > reader.Size()) return false;
    // The vertices are copied before the index count is looked at: the copy runs through the
    // record in order and brings the index header in with it, where reading it first would wait
    // on memory a vertex block away. A record refused after the copy leaves the mesh as it was.
    const uint8_t* data = reader.Data();
    const uint8_t* vertexData = data + start + 8;
    // The vertices in system memory, where a record that is not pooled lives.
    auto verticesInSystemMemory = [&]() -> std::unique_ptr<RenVertexBuffer> {
        auto made = std::make_unique<RenVertexBuffer>(stride, vertexCount, 0, 0, gfx::kPoolSystemMem);
        if (!Fill(*made, vertexData, uint32_t(vertexBytes))) return nullptr;
        return made;
    };
    std::unique_ptr<RenVertexBuffer> vertices;
    if (vertexPool && indexPool && stride == vertexPool->GetStride()) {
        vertices.reset(vertexPool->Allocate(vertexCount));
        if (vertices && !FillPart(*vertices, vertexData, vertexBytes)) vertices.reset();
    }
    const bool pooled = vertices != nullptr;
    if (!pooled && !(vertices = verticesInSystemMemory())) return false;
    if (!PeekU32(reader, indexAt, indexCount) || !PeekU32(reader, indexAt + 4, indexBytes)) return false;
    if (uint64_t{indexCount} * 2 != indexBytes) return false;
    if (indexAt + 8 + indexBytes > reader.Size()) return false;
    const uint8_t* indexData = data + indexAt + 8;
    std::unique_ptr<RenIndexBuffer> indices;
    if (pooled) {
        indices.reset(indexPool->Allocate(indexCount));
        if (indices && !FillPart(*indices, indexData, indexBytes)) indices.reset();
        if (!indices) {
            // Both buffers or neither in the pools: the vertices go back to system memory, where
            // the pool copy that follows meets what it met before.
            if (!(vertices = verticesInSystemMemory())) return false;
        }
    }
    if (!indices) {
        indices = std::make_unique<RenIndexBuffer>(indexCount, 0, gfx::kPoolSystemMem);
        if (!Fill(*indices, indexData, indexBytes)) return false;
    }
    // A stride of 0 keeps no vertices and would write a count of 0: only a count of 0 goes with it.
    if (stride == 0 && vertexCount != 0) return false;
    m_VertexBuffer = std::move(vertices);
    m_IndexBuffer = std::move(indices);
    reader.Seek(uint32_t(indexAt + 8 + indexBytes));
    return true;
}

bool RenMesh::Write(FileWriter& writer) {
    const uint32_t stride = GetStride();
    const uint32_t vertexCount = GetVertexCount();
    writer.WriteU32(vertexCount);
    writer.WriteU32(stride);
    const std::vector<uint8_t> vertices = Contents(m_VertexBuffer.get(), vertexCount * stride);
    writer.WriteBytes(vertices.data(), vertices.size());
    const uint32_t indexBytes = m_IndexBuffer ? m_IndexBuffer->GetSize() & ~1u : 0;
    writer.WriteU32(indexBytes / 2);
    writer.WriteU32(indexBytes);
    const std::vector<uint8_t> indices = Contents(m_IndexBuffer.get(), indexBytes);
    writer.WriteBytes(indices.data(), indices.size());
    return true;
}

void RenMesh::CreateFromMesh(const RenMeshSource* source) {
    if (!source || source->indices32 || !source->vertices || !source->indices) return;
    const uint64_t vertexBytes = uint64_t{source->bytesPerVertex} * source->vertexCount;
    const uint64_t indexCount = uint64_t{source->faceCount} * 3;
    if (vertexBytes > UINT32_MAX || indexCount * 2 > UINT32_MAX) return;
    auto vertices = std::make_unique<RenVertexBuffer>(source->bytesPerVertex, source->vertexCount, 0, 0,
                                                      gfx::kPoolSystemMem);
    auto indices = std::make_unique<RenIndexBuffer>(uint32_t(indexCount), 0, gfx::kPoolSystemMem);
    if (!Fill(*vertices, source->vertices, uint32_t(vertexBytes))) return;
    if (!Fill(*indices, static_cast<const uint8_t*>(source->indices), uint32_t(indexCount * 2))) return;
    m_VertexBuffer = std::move(vertices);
    m_IndexBuffer = std::move(indices);
}

void RenMesh::CreateFromMesh(const mesh::Mesh& source) {
    RenMeshSource view;
    view.bytesPerVertex = source.GetStride();
    view.vertexCount = source.GetNumVertices();
    view.vertices = source.GetVertices();
    view.faceCount = source.GetNumFaces();
    view.indices = source.GetIndices();
    view.indices32 = source.Is32Bit();
    CreateFromMesh(&view);
}

void RenMesh::Append(const RenMesh& other, bool rebaseIndices) {
    RenVertexBuffer* otherVertices = other.m_VertexBuffer.get();
    RenIndexBuffer* otherIndices = other.m_IndexBuffer.get();
    if (!otherVertices || !otherIndices || &other == this) return;
    if (m_VertexBuffer && m_VertexBuffer->GetStride() != otherVertices->GetStride()) return;

    const uint32_t stride = otherVertices->GetStride();
    const uint32_t ownVertices = GetVertexCount();
    const uint64_t vertexCount = uint64_t{otherVertices->GetVertexCount()} + ownVertices;
    const uint64_t indexCount = uint64_t{otherIndices->GetIndexCount()} + GetIndexCount();
    if (vertexCount * stride > UINT32_MAX || indexCount * 2 > UINT32_MAX) return;

    std::unique_ptr<RenVertexBuffer> vertices;
    if (RenBufferPool<RenVertexBuffer>* pool = otherVertices->GetOwnerPool())
        vertices.reset(pool->Allocate(uint32_t(vertexCount)));
    else
        vertices = std::make_unique<RenVertexBuffer>(stride, uint32_t(vertexCount), otherVertices->GetDesc().usage,
                                                     otherVertices->GetDesc().fvf, otherVertices->GetDesc().pool);
    std::unique_ptr<RenIndexBuffer> indices;
    if (RenBufferPool<RenIndexBuffer>* pool = otherIndices->GetOwnerPool())
        indices.reset(pool->Allocate(uint32_t(indexCount)));
    else
        indices = std::make_unique<RenIndexBuffer>(uint32_t(indexCount), otherIndices->GetUsage(),
                                                   otherIndices->GetPool());
    if (!vertices || !indices) return;

    std::vector<uint8_t> vertexBytes = Contents(m_VertexBuffer.get(), ownVertices * stride);
    const std::vector<uint8_t> otherVertexBytes =
        Contents(otherVertices, otherVertices->GetVertexCount() * stride);
    vertexBytes.insert(vertexBytes.end(), otherVertexBytes.begin(), otherVertexBytes.end());

    const uint32_t ownIndexCount = GetIndexCount();
    std::vector<uint16_t> indexValues(size_t(indexCount), 0);
    const std::vector<uint8_t> ownIndexBytes = Contents(m_IndexBuffer.get(), ownIndexCount * 2);
    if (!ownIndexBytes.empty()) std::memcpy(indexValues.data(), ownIndexBytes.data(), ownIndexBytes.size());
    const std::vector<uint8_t> otherIndexBytes = Contents(otherIndices, otherIndices->GetIndexCount() * 2);
    const bool rebase = m_IndexBuffer && rebaseIndices;
    for (uint32_t i = 0; i < otherIndices->GetIndexCount(); ++i) {
        uint16_t value = 0;
        std::memcpy(&value, otherIndexBytes.data() + i * 2, 2);
        if (rebase) value = uint16_t(value + ownVertices);
        indexValues[ownIndexCount + i] = value;
    }

    if (!Fill(*vertices, vertexBytes.data(), uint32_t(vertexBytes.size()))) return;
    if (!Fill(*indices, reinterpret_cast<const uint8_t*>(indexValues.data()), uint32_t(indexValues.size() * 2))) return;
    m_VertexBuffer = std::move(vertices);
    m_IndexBuffer = std::move(indices);
}
