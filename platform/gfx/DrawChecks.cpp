/*
 * Decides whether a draw's vertex and index reads stay inside the bound buffers, answering null
 * for yes and a constant text for no. A vertex layout is first reduced to the bytes it reads per
 * stream, and the draw to its first and last vertex, which are then compared with each stream's
 * length. For indexed draws that range comes from IndexBounds, which caches a minimum and maximum
 * per block and measures a block again only when a draw asks for it after Invalidate. A writer of
 * index memory must therefore call Invalidate before the next check.
 */
#include "platform/gfx/DrawChecks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace gfx {

namespace {

// Copies the bytes because the index memory need not be aligned. Any size other than 2 is read as
// four bytes.
uint32_t IndexAt(const void* indices, uint32_t indexSize, uint64_t i) {
    if (indexSize == 2) {
        uint16_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(indices) + i * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(indices) + i * 4, 4);
    return v;
}

// Whether vertices first to last (inclusive) can be read whole from every stream the layout reads.
const char* CheckVertices(const LayoutNeeds& layout, const StreamBinding* streams, int64_t first, int64_t last) {
    // Reached by indexed draws whose negative base vertex outweighs their smallest index.
    if (first < 0) return "vertex before the start of its buffer";
    for (uint32_t s = 0; s < kMaxStreams; ++s) {
        if (!(layout.streams & (1u << s))) continue;
        const StreamBinding& b = streams[s];
        if (b.length == 0) return "stream not bound";
        // Unsigned 64-bit arithmetic cannot overflow here: every factor is below 2^32.
        const uint64_t end = b.offset + static_cast<uint64_t>(last) * b.stride + layout.vertexBytes[s];
        // Testing the last vertex is enough, since the end grows with the vertex number. It needs
        // only the bytes the layout reads, not a full stride: offset 64, stride 32, 24 bytes read
        // and last vertex 9 end at 64 + 288 + 24 = 376, so a 376-byte buffer passes.
        if (end > b.length) return "vertex past the end of its buffer";
    }
    return nullptr;
}

}  // namespace

// Rounds up so that a partial last block is kept: 600 indices make three blocks, the last holding
// 88. The blocks start as measured with range 0 to 0, which is true only while the buffer holds
// zeros.
void IndexBounds::Reset(uint64_t count) {
    m_Count = count;
    const size_t blocks = static_cast<size_t>((count + kBlockIndices - 1) / kBlockIndices);
    m_Min.assign(blocks, 0);
    m_Max.assign(blocks, 0);
    m_Changed.assign(blocks, 0);
}

void IndexBounds::Invalidate(uint64_t first, uint64_t count) {
    if (first >= m_Count) return;
    // Clipping keeps the loop inside m_Changed. Indices 250 to 259 mark blocks 0 and 1, since the
    // range crosses 256.
    count = std::min(count, m_Count - first);
    for (uint64_t block = first / kBlockIndices; block * kBlockIndices < first + count; ++block)
        m_Changed[block] = 1;
}

bool IndexBounds::Bound(uint64_t first, uint64_t count, uint32_t& min, uint32_t& max, const void* indices,
                        uint32_t indexSize) const {
    // Compared by subtraction so that a huge count cannot overflow the sum. On false, min and max
    // are left unset.
    if (count == 0 || first >= m_Count || count > m_Count - first) return false;
    const bool readable = indices && (indexSize == 2 || indexSize == 4);
    min = std::numeric_limits<uint32_t>::max();
    max = 0;
    for (uint64_t block = first / kBlockIndices; block * kBlockIndices < first + count; ++block) {
        if (m_Changed[block]) {
            // The block stays marked, so a later call that does pass the memory can still measure
            // it.
            if (!readable) {
                min = 0;
                max = std::numeric_limits<uint32_t>::max();
                continue;
            }
            const uint64_t begin = block * kBlockIndices;
            // The last block may be short, so its length is cut to the indices that exist.
            MeasureIndices(static_cast<const uint8_t*>(indices) + begin * indexSize, indexSize,
                           std::min<uint64_t>(kBlockIndices, m_Count - begin), m_Min[block], m_Max[block]);
            m_Changed[block] = 0;
        }
        min = std::min(min, m_Min[block]);
        max = std::max(max, m_Max[block]);
    }
    return true;
}

void MeasureIndices(const void* indices, uint32_t indexSize, uint64_t count, uint32_t& min, uint32_t& max) {
    // Every index a draw reads since its buffer was written passes through here (a particle
    // pass rewrites and draws tens of thousands a frame), so the smallest and largest are kept in
    // locals: through the references the compiler must store them at each index (the index
    // bytes may alias them), and under the sanitizers every such store is checked.
    if (count == 0) {
        // Without this case an empty range would give a minimum above its maximum.
        min = 0;
        max = 0;
        return;
    }
    uint32_t lo = std::numeric_limits<uint32_t>::max();
    uint32_t hi = 0;
    if (indexSize == 2) {
        const auto* p = static_cast<const uint8_t*>(indices);
        for (uint64_t i = 0; i < count; ++i) {
            uint16_t v;
            std::memcpy(&v, p + i * 2, 2);
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
    } else {
        for (uint64_t i = 0; i < count; ++i) {
            const uint32_t v = IndexAt(indices, 4, i);
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
    }
    min = lo;
    max = hi;
}

LayoutNeeds NeedsOfDeclaration(const std::vector<VertexElement>& elements) {
    LayoutNeeds needs;
    for (const VertexElement& e : elements) {
        // One bad stream number voids the whole layout. It must be caught before the shift and the
        // array access below, which both use it.
        if (e.stream >= kMaxStreams) return LayoutNeeds{};
        const uint32_t size = DeclTypeSize(e.type);
        if (size == 0) continue;
        needs.streams |= 1u << e.stream;
        // Keeps the furthest end, so element order does not matter: 12 bytes at offset 0 and 4 at
        // offset 12 need 16.
        needs.vertexBytes[e.stream] = std::max<uint32_t>(needs.vertexBytes[e.stream], e.offset + size);
    }
    needs.valid = needs.streams != 0;
    return needs;
}

// All the data of such a layout comes from stream 0, hence the single bit. A size of 0 leaves the
// layout invalid.
LayoutNeeds NeedsOfFvf(uint32_t fvf) {
    LayoutNeeds needs;
    const uint32_t size = FvfVertexSize(fvf);
    if (size == 0) return needs;
    needs.streams = 1;
    needs.vertexBytes[0] = size;
    needs.valid = true;
    return needs;
}

const char* CheckDraw(const LayoutNeeds& layout, const StreamBinding* streams, uint32_t type, uint32_t startVertex,
                      uint32_t primitiveCount) {
    if (!layout.valid) return "no vertex layout";
    const uint64_t vertices = PrimitiveVertexCount(type, primitiveCount);
    if (vertices == 0) return "no primitives";
    // The sum is made in 64 bits, and the 1 is taken off because CheckVertices wants the last
    // vertex inclusive: start 10 with 6 vertices checks 10 to 15.
    return CheckVertices(layout, streams, startVertex, static_cast<int64_t>(startVertex + vertices - 1));
}

const char* CheckIndexedDraw(const LayoutNeeds& layout, const StreamBinding* streams, const IndexBinding& indices,
                             uint32_t type, int32_t baseVertexIndex, uint32_t startIndex, uint32_t primitiveCount) {
    if (!layout.valid) return "no vertex layout";
    const uint64_t count = PrimitiveVertexCount(type, primitiveCount);
    if (count == 0) return "no primitives";
    if (indices.indexSize == 0 || !indices.bounds) return "no indices bound";
    uint32_t lo, hi;
    if (!indices.bounds->Bound(startIndex, count, lo, hi, indices.indices, indices.indexSize))
        return "index past the end of its buffer";
    // Null here means the loose range fits, so the exact one does too and the indices need not be
    // read. The base is added in signed 64 bits: base -4 with smallest index 4 gives vertex 0.
    if (!CheckVertices(layout, streams, int64_t{baseVertexIndex} + lo, int64_t{baseVertexIndex} + hi)) return nullptr;
    // The blocks bound the range loosely; the indices themselves decide where the backend has them.
    if (!indices.indices) return "index names a vertex outside its buffer";
    // If a block holds 0 to 255 but the draw uses only 0, 1 and 2, a 100-vertex buffer fails the
    // loose test and passes this one. Bound has already shown that the range lies within the index
    // count.
    MeasureIndices(static_cast<const uint8_t*>(indices.indices) + uint64_t{startIndex} * indices.indexSize,
                   indices.indexSize, count, lo, hi);
    if (CheckVertices(layout, streams, int64_t{baseVertexIndex} + lo, int64_t{baseVertexIndex} + hi))
        return "index names a vertex outside its buffer";
    return nullptr;
}

const char* CheckDrawUP(const LayoutNeeds& layout, uint32_t type, uint32_t primitiveCount, const void* vertices,
                        uint32_t stride) {
    if (!layout.valid) return "no vertex layout";
    // A bit mask, not a count: 1 means stream 0 alone, the only one the caller's memory can
    // supply.
    if (layout.streams != 1) return "layout reads streams other than 0";
    if (PrimitiveVertexCount(type, primitiveCount) == 0) return "no primitives";
    if (!vertices) return "no vertices";
    if (stride < layout.vertexBytes[0]) return "stride shorter than a vertex";
    return nullptr;
}

// Refusals 1 to 8 return true, then 1000, 2000 and so on. Each call counts, so it should be made
// once per refused draw.
bool DrawRefusals::Count() {
    ++m_Total;
    return m_Total <= 8 || m_Total % 1000 == 0;
}

void DrawRefusals::Write(const std::string& text) { std::fprintf(stderr, "Draw refused: %s\n", text.c_str()); }

}  // namespace gfx
