// Meshes in system memory for the model tools: vertices of one layout (stream 0), 16- or 32-bit
// indices, one attribute (material or bone-combination number) per face and an attribute table.
// The operations the import and the shadow-volume builder need live beside them: clone to
// another layout, welding, adjacency, optimising for the vertex cache, splitting into 16-bit
// pieces (MeshOps.h) and skinning (SkinInfo.h). Nothing here touches the graphics device: a
// finished mesh is handed to the renderer, which copies it into its buffers.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace mesh {

using gfx::VertexElement;

// Creation options. Only the index width changes what a mesh holds; the others are kept and
// given back by GetOptions so that a clone or an optimised copy keeps them.
enum MeshOption : uint32_t {
    kMesh32Bit = 0x001,
    kMeshSystemMem = 0x110,
    kMeshManaged = 0x220,
};

// The largest vertex count a 16-bit mesh may hold: index 0xFFFF stays free.
inline constexpr uint32_t kMax16BitVertices = 0xFFFF;
// Nothing larger is made: sizes are bounded so that byte counts never overflow.
inline constexpr uint32_t kMaxMeshVertices = 1u << 24;
inline constexpr uint32_t kMaxMeshFaces = 1u << 24;
// "No neighbour" in an adjacency array.
inline constexpr uint32_t kNoFace = 0xFFFFFFFFu;

// One run of faces sharing an attribute, and the vertices they use.
struct AttributeRange {
    uint32_t attribId = 0;
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
    uint32_t vertexStart = 0;
    uint32_t vertexCount = 0;
    bool operator==(const AttributeRange&) const = default;
};

class Mesh {
public:
    // Null when the layout is malformed or empty, holds anything in a stream other than 0, or
    // the counts are over the limits (a 16-bit mesh over kMax16BitVertices). All bytes zero.
    static std::unique_ptr<Mesh> Create(uint32_t faces, uint32_t vertices, uint32_t options,
                                        const VertexElement* layout);

    // The layout with its end marker, so it can be handed on as a table.
    const VertexElement* GetDeclaration() const { return m_Layout.data(); }
    const std::vector<VertexElement>& GetElements() const { return m_Elements; }
    uint32_t GetStride() const { return m_Stride; }
    uint32_t GetNumVertices() const { return m_NumVertices; }
    uint32_t GetNumFaces() const { return m_NumFaces; }
    uint32_t GetOptions() const { return m_Options; }
    bool Is32Bit() const { return (m_Options & kMesh32Bit) != 0; }
    // The element of a usage and usage index; null when the layout has none.
    const VertexElement* FindElement(uint8_t usage, uint8_t usageIndex = 0) const;

    // Locks hand out the memory; the counts say how far a caller may go. A lock must be
    // matched by its unlock; locking twice is allowed (the memory does not move).
    uint8_t* LockVertexBuffer() { ++m_Locks; return m_Vertices.data(); }
    void* LockIndexBuffer() { ++m_Locks; return m_Indices.data(); }
    uint32_t* LockAttributeBuffer() { ++m_Locks; return m_Attributes.data(); }
    void Unlock() { if (m_Locks > 0) --m_Locks; }
    uint32_t GetLockCount() const { return m_Locks; }

    const uint8_t* GetVertices() const { return m_Vertices.data(); }
    // The index buffer's bytes (16- or 32-bit indices, three per face).
    const void* GetIndices() const { return m_Indices.data(); }
    uint8_t* GetVertex(uint32_t i) { return m_Vertices.data() + size_t(i) * m_Stride; }
    const uint8_t* GetVertex(uint32_t i) const { return m_Vertices.data() + size_t(i) * m_Stride; }
    // Index `i` of the index buffer (three per face), whatever its width.
    uint32_t GetIndex(size_t i) const;
    void SetIndex(size_t i, uint32_t value);
    const uint32_t* GetAttributes() const { return m_Attributes.data(); }
    uint32_t* GetAttributes() { return m_Attributes.data(); }

    const std::vector<AttributeRange>& GetAttributeTable() const { return m_Table; }
    void SetAttributeTable(std::vector<AttributeRange> table) { m_Table = std::move(table); }

    // A copy in another layout: elements matched by usage and usage index; one of the same
    // type keeps its bytes, one of another type is converted through four floats, one the old
    // layout lacks is zero. Null when the new layout is refused.
    std::unique_ptr<Mesh> Clone(uint32_t options, const VertexElement* layout) const;

private:
    Mesh() = default;

    std::vector<VertexElement> m_Layout;    // with the end marker
    std::vector<VertexElement> m_Elements;  // without it
    uint32_t m_Stride = 0;
    uint32_t m_NumVertices = 0;
    uint32_t m_NumFaces = 0;
    uint32_t m_Options = 0;
    uint32_t m_Locks = 0;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint8_t> m_Indices;
    std::vector<uint32_t> m_Attributes;
    std::vector<AttributeRange> m_Table;
};

// Reads an element of a vertex as four floats (missing components 0, w 1 for positions is not
// implied); false for a type this layer cannot convert.
bool ReadElement(const uint8_t* vertex, const VertexElement& e, float out[4]);
// Writes four floats into an element of the given type; false for a type it cannot convert.
bool WriteElement(uint8_t* vertex, const VertexElement& e, const float in[4]);

}  // namespace mesh
