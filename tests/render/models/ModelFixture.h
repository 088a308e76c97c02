// A started recording device for the model tests, with helpers that build meshes, shaders and
// items in memory. Every model kind's shared buffers go before the device does.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/RenShader.h"
#include "tests/render/DeviceFixture.h"

// Builds model parts from plain vectors and reads them back as bytes. MakeMesh makes the geometry,
// MakeItem ties a range of it to a shader from MakeShader, and BufferBytes and MeshIndices copy
// buffer contents out for comparison. Record assembles binary input that ReaderOf turns into a
// reader.
class ModelFixture : public DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        Start();
    }
    void TearDown() override {
        // These buffers are static to each model kind and outlive single models, so a new kind
        // with shared buffers needs its own line here, ahead of the base TearDown.
        RenModelBlended::ReleaseSharedBuffers();
        RenModelRigid::ReleaseSharedBuffers();
        RenModelRigidPreLit::ReleaseSharedBuffers();
        DeviceFixture::TearDown();
    }
};

// A system-memory mesh of `vertexCount` vertices of `stride` bytes (byte i of the vertex data is
// i mod 251 unless given) and the indices.
inline std::unique_ptr<RenMesh> MakeMesh(uint32_t stride, uint32_t vertexCount, const std::vector<uint16_t>& indices,
                                         std::vector<uint8_t> vertices = {}) {
    // Vertices passed in must hold at least stride * vertexCount bytes; the size is not checked.
    if (vertices.empty()) {
        vertices.resize(size_t(stride) * vertexCount);
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = uint8_t(i % 251);
    }
    RenMeshSource source;
    source.bytesPerVertex = stride;
    source.vertexCount = vertexCount;
    // The source only borrows these pointers, and vertices ends with this function, so the mesh
    // must take the bytes during CreateFromMesh.
    source.vertices = vertices.data();
    source.faceCount = uint32_t(indices.size() / 3);
    source.indices = indices.data();
    auto mesh = std::make_unique<RenMesh>();
    mesh->CreateFromMesh(&source);
    return mesh;
}

// A null buffer and a failed lock both give an empty vector, so compare with expected bytes, not
// just with another result.
template <class Buffer>
std::vector<uint8_t> BufferBytes(Buffer* buffer) {
    std::vector<uint8_t> bytes;
    if (!buffer) return bytes;
    const void* data = buffer->Lock(gfx::kLockReadOnly);
    if (!data) return bytes;
    bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + buffer->GetSize());
    buffer->Unlock();
    return bytes;
}

inline std::vector<uint16_t> MeshIndices(const RenMesh& mesh) {
    const std::vector<uint8_t> bytes = BufferBytes(mesh.GetIndexBuffer());
    std::vector<uint16_t> out(bytes.size() / 2);
    // The guard keeps memcpy from being handed the null pointers that empty vectors may return.
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

inline FileReader ReaderOf(const std::vector<uint8_t>& bytes) { return FileReader::FromBytes(bytes); }

// Little-endian words and bytes into a record.
struct Record {
    std::vector<uint8_t> bytes;
    Record& U32(uint32_t v) {
        // Shifting fixes the byte order whatever the host: 0x11223344 is stored as 44 33 22 11.
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Record& F32(float f) {
        uint32_t v;
        // Copies the bit pattern, not the value: 1.0f becomes 0x3F800000 and is stored as 00 00 80
        // 3F.
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    Record& Bytes(std::initializer_list<uint8_t> b) {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    // Adds the closing zero byte, so "ab" takes three bytes; use Bytes for a name that must lack
    // it.
    Record& Text(const std::string& t) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
        return *this;
    }
};

inline std::unique_ptr<RenShader> MakeShader(const char* name, uint32_t pass) {
    return std::make_unique<RenShader>(InternedName("TestShader"), InternedName(name), pass);
}

// Returns a new item that the caller must hand on or delete. The shader stays with its own owner,
// which has to outlive the item's use.
inline RenModelComponentRef* MakeItem(RenShader* shader, RenMesh* mesh, uint32_t firstMatrix, uint32_t matrixCount,
                                      uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                      uint32_t primitiveCount) {
    auto* ref = new RenModelComponentRef;
    ref->shader = shader;
    ref->component = new RenModelComponent(nullptr, firstMatrix, matrixCount, RENPT_TRIANGLELIST, 0, minIndex,
                                           numVertices, startIndex, primitiveCount, mesh);
    return ref;
}
