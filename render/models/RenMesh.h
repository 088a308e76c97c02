// RenMesh: the unit of model geometry, one vertex buffer and one buffer of 16-bit indices owned
// together. A mesh knows its vertices only by their stride; the layout comes from the drawing
// code, and the ranges drawn from the model's components.
//
// Its record (little-endian, no padding): vertex count V (u32), stride S (u32), V x S vertex
// bytes, index count I (u32), index byte size B (u32, always 2 x I), B index bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Serializable.h"

class RenIndexBuffer;
class RenIndexBufferPool;
class RenVertexBuffer;
class RenVertexBufferPool;
namespace mesh {
class Mesh;
}

// An imported mesh as the model import holds it in memory: its vertices back to back and its
// faces as three indices each, 16-bit unless `indices32` is set.
struct RenMeshSource {
    uint32_t bytesPerVertex = 0;
    uint32_t vertexCount = 0;
    const uint8_t* vertices = nullptr;
    uint32_t faceCount = 0;
    const void* indices = nullptr;
    bool indices32 = false;
};

class RenMesh : public Serializable {
public:
    RenMesh();
    ~RenMesh() override;
    RenMesh(const RenMesh&) = delete;
    RenMesh& operator=(const RenMesh&) = delete;

    // One record at the reader's position. Every count is checked against the data before
    // anything is made: a record cut short, whose bytes are fewer than its counts state, whose
    // index byte size is not twice its index count, or whose buffers cannot be made is refused
    // (false) and leaves the mesh and the reader as they were. On success the old buffers go and
    // the new ones live in system memory.
    bool Read(FileReader& reader) override;
    // The same record read straight into sub-buffers of the pools, for a mesh whose drawn copy
    // would be made there: the bytes are copied once, from the file to their drawn place. A
    // record of another stride than the vertex pool's, or one the pools cannot hold, is read into
    // system memory as above, so that whoever copies it meets the same answer as before.
    bool Read(FileReader& reader, RenVertexBufferPool* vertexPool, RenIndexBufferPool* indexPool);
    // Appends the record: whole vertices only, then the indices.
    bool Write(FileWriter& writer) override;

    // Fills an empty mesh from an imported one; a null mesh or one with 32-bit indices leaves it
    // empty, and so does one whose data is missing.
    void CreateFromMesh(const RenMeshSource* source);
    // The same from a tool mesh of 16-bit indices; a 32-bit mesh leaves the buffers as they are.
    void CreateFromMesh(const mesh::Mesh& source);
    // Replaces the buffers by ones holding this mesh's data followed by the other's. From a mesh
    // without both buffers, or of another stride, nothing changes. Pooled sources allocate the
    // joined buffers from their own pools. With `rebaseIndices` the other's indices are raised by
    // this mesh's old vertex count, so that the joined indices stand alone.
    void Append(const RenMesh& other, bool rebaseIndices);

    RenVertexBuffer* GetVertexBuffer() const { return m_VertexBuffer.get(); }
    RenIndexBuffer* GetIndexBuffer() const { return m_IndexBuffer.get(); }
    // Takes ownership of the buffers (either may be null).
    void SetBuffers(std::unique_ptr<RenVertexBuffer> vertices, std::unique_ptr<RenIndexBuffer> indices);
    // Hands both buffers over to `target` (its own go), leaving this mesh empty.
    void MoveBuffersTo(RenMesh& target);
    uint32_t GetVertexCount() const;
    uint32_t GetStride() const;
    uint32_t GetIndexCount() const;

private:
    std::unique_ptr<RenVertexBuffer> m_VertexBuffer;
    std::unique_ptr<RenIndexBuffer> m_IndexBuffer;
};
