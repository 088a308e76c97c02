// The checks every backend makes before a draw reads its buffers: each vertex and index a draw
// would read must lie inside the bound buffers, so that no draw, whatever numbers data gives it,
// reads outside memory. One implementation for all backends.
//
// Index buffers keep, per block of kBlockIndices indices, the smallest and largest index stored
// (measured when a draw first reads a block changed since), so that an indexed draw is bounded
// without reading all its indices; only a draw the block bounds cannot clear is looked at index
// by index, where the backend still has the indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace gfx {

class IndexBounds {
public:
    static constexpr uint32_t kBlockIndices = 256;

    // A buffer of `count` indices, every one 0 (what a new buffer holds).
    void Reset(uint64_t count);
    uint64_t Count() const { return m_Count; }
    // Indices [first, first + count) may have changed in the buffer's memory: the blocks around
    // them are measured again from that memory when a draw first asks for them. A fill that locks
    // a whole buffer and writes a little of it (the particles' every pass) then costs only the
    // blocks that are drawn, not the whole buffer at each unlock.
    void Invalidate(uint64_t first, uint64_t count);
    // The smallest and largest index stored among [first, first + count), bounded by whole
    // blocks (the true values may lie inside). False for an empty range or one past the end.
    // `indices` is the buffer's memory (each `indexSize` bytes, 2 or 4), read for the blocks that
    // changed since they were measured; without it such a block bounds nothing (0 to the largest
    // index there can be).
    bool Bound(uint64_t first, uint64_t count, uint32_t& min, uint32_t& max, const void* indices = nullptr,
               uint32_t indexSize = 0) const;

private:
    uint64_t m_Count = 0;
    // Measured when asked: a draw's check reads through a const binding.
    mutable std::vector<uint32_t> m_Min;
    mutable std::vector<uint32_t> m_Max;
    mutable std::vector<uint8_t> m_Changed;
};

// The exact smallest and largest of `count` indices.
void MeasureIndices(const void* indices, uint32_t indexSize, uint64_t count, uint32_t& min, uint32_t& max);

// What a vertex layout reads: for each stream it uses, the bytes of a vertex it reads (the end
// of the stream's furthest element).
struct LayoutNeeds {
    uint32_t streams = 0;  // bit s: stream s is read
    uint32_t vertexBytes[kMaxStreams] = {};
    bool valid = false;  // false: no layout is set, or it reads nothing
};
LayoutNeeds NeedsOfDeclaration(const std::vector<VertexElement>& elements);
LayoutNeeds NeedsOfFvf(uint32_t fvf);

// One stream as bound: the buffer's length in bytes (0: nothing bound), offset and stride.
struct StreamBinding {
    uint64_t length = 0;
    uint32_t offset = 0;
    uint32_t stride = 0;
};

// The index buffer as bound, for an indexed draw. `indices` is the buffer's memory when the
// backend has it, else null (the block bounds then decide alone).
struct IndexBinding {
    const IndexBounds* bounds = nullptr;
    uint32_t indexSize = 0;  // 0: nothing bound
    const void* indices = nullptr;
};

// Why the draw would read outside its buffers, or null when it would not. The reasons are
// constant texts for logs.
const char* CheckDraw(const LayoutNeeds& layout, const StreamBinding* streams, uint32_t type, uint32_t startVertex,
                      uint32_t primitiveCount);
const char* CheckIndexedDraw(const LayoutNeeds& layout, const StreamBinding* streams, const IndexBinding& indices,
                             uint32_t type, int32_t baseVertexIndex, uint32_t startIndex, uint32_t primitiveCount);
// A draw from the caller's memory: the type, count and stride must make sense.
const char* CheckDrawUP(const LayoutNeeds& layout, uint32_t type, uint32_t primitiveCount, const void* vertices,
                        uint32_t stride);

// Refused draws are reported on the error output: the first few of a device in full, then every
// thousandth, so that a frame loop drawing badly does not flood it.
class DrawRefusals {
public:
    // Counts one refusal; true when this one is to be written out.
    bool Count();
    uint64_t Total() const { return m_Total; }
    // Writes the line "Draw refused: " + text.
    static void Write(const std::string& text);

private:
    uint64_t m_Total = 0;
};

}  // namespace gfx
