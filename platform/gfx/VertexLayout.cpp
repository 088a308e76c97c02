// Vertex layouts: element sizes, declarations, flexible vertex format codes, primitive counts.
#include <algorithm>

#include "platform/gfx/GfxTypes.h"

namespace gfx {

// Works out how many vertices a draw needs and how many bytes a vertex takes. A layout comes
// either as an element list closed by an end marker, which ReadVertexElements checks and
// DeclVertexSize measures, or as a packed code, which FvfVertexSize measures and
// DeclarationFromFvf turns into such a list. The two functions for codes share PositionPart and
// TexCoordFloats and must agree on every size. Input that is not recognised gives 0 or false.
uint64_t PrimitiveVertexCount(uint32_t type, uint32_t count) {
    if (count == 0) return 0;
    switch (type) {
        case kPtPointList: return count;
        // Widened before multiplying, so a large count cannot wrap in 32 bits.
        case kPtLineList: return uint64_t{count} * 2;
        // Each line after the first reuses a vertex, so 3 lines take 4. A count of 0 has returned
        // already, else it would give 1 here.
        case kPtLineStrip: return uint64_t{count} + 1;
        case kPtTriangleList: return uint64_t{count} * 3;
        case kPtTriangleStrip:
        case kPtTriangleFan: return uint64_t{count} + 2;
        default: return 0;
    }
}

// The 0 for an unknown type doubles as the validity test in ReadVertexElements.
uint32_t DeclTypeSize(uint32_t type) {
    switch (type) {
        case kDeclTypeFloat1: return 4;
        case kDeclTypeFloat2: return 8;
        case kDeclTypeFloat3: return 12;
        case kDeclTypeFloat4: return 16;
        case kDeclTypeD3dColor:
        case kDeclTypeUByte4:
        case kDeclTypeShort2:
        case kDeclTypeUByte4N:
        case kDeclTypeShort2N:
        case kDeclTypeUShort2N:
        case kDeclTypeUDec3:
        case kDeclTypeDec3N:
        case kDeclTypeFloat16_2: return 4;
        case kDeclTypeShort4:
        case kDeclTypeShort4N:
        case kDeclTypeUShort4N:
        case kDeclTypeFloat16_4: return 8;
        default: return 0;
    }
}

// Copies the elements before the end marker, which must be among the first kMaxVertexElements
// entries. One bad element, or no marker in that range, empties out again; a list that is only the
// marker succeeds with no elements.
bool ReadVertexElements(const VertexElement* elements, std::vector<VertexElement>& out) {
    out.clear();
    if (!elements) return false;
    for (uint32_t i = 0; i < kMaxVertexElements; ++i) {
        const VertexElement& e = elements[i];
        if (IsVertexElementEnd(e)) return true;
        // Methods go up to 6 (the presampled lookup); usages to kDeclUsageSample.
        if (DeclTypeSize(e.type) == 0 || e.usage > kDeclUsageSample || e.method > 6 || e.stream >= kMaxStreams) break;
        out.push_back(e);
    }
    out.clear();
    return false;
}

// The size is where the furthest element of the stream ends, so order does not matter and gaps
// count: 12 bytes at offset 0 and 4 at offset 16 give 20. A stream without elements gives 0, as a
// bad list does.
uint32_t DeclVertexSize(const VertexElement* elements, uint32_t stream) {
    std::vector<VertexElement> list;
    if (!ReadVertexElements(elements, list)) return 0;
    uint32_t size = 0;
    for (const VertexElement& e : list)
        if (e.stream == stream) size = std::max<uint32_t>(size, e.offset + DeclTypeSize(e.type));
    return size;
}

namespace {

// The floats of texture coordinate set `index` of the code.
uint32_t TexCoordFloats(uint32_t fvf, uint32_t index) {
    // Each set has two bits from bit 16 up, so set 3 uses bits 22 and 23.
    switch ((fvf >> (index * 2 + 16)) & 3) {
        case kFvfTexFormat1: return 1;
        case kFvfTexFormat3: return 3;
        case kFvfTexFormat4: return 4;
        default: return 2;
    }
}

// Bytes of the position part and the number of blend values after it; false for an unknown code.
bool PositionPart(uint32_t fvf, uint32_t& bytes, uint32_t& betas) {
    betas = 0;
    switch (fvf & kFvfPositionMask) {
        case kFvfXyz: bytes = 12; return true;
        case kFvfXyzRhw:
        case kFvfXyzW: bytes = 16; return true;
        case kFvfXyzB1:
        case kFvfXyzB2:
        case kFvfXyzB3:
        case kFvfXyzB4:
        case kFvfXyzB5:
            // Relies on the blend codes following kFvfXyzRhw in steps of 2: kFvfXyzB3 lies 6 above
            // it, which gives 3 values and 12 + 12 = 24 bytes.
            betas = ((fvf & kFvfPositionMask) - kFvfXyzRhw) / 2;
            bytes = 12 + 4 * betas;
            return true;
        default: return false;
    }
}

}  // namespace

uint32_t FvfVertexSize(uint32_t fvf) {
    constexpr uint32_t kKnownLow = kFvfPositionMask | kFvfNormal | kFvfPSize | kFvfDiffuse | kFvfSpecular |
                                   kFvfTexCountMask | kFvfLastBetaUByte4 | kFvfLastBetaD3dColor;
    // Only the low half is tested, since the high half holds the texture coordinate sizes.
    if ((fvf & 0xFFFF) & ~kKnownLow) return 0;
    uint32_t size, betas;
    if (!PositionPart(fvf, size, betas)) return 0;
    const uint32_t texCount = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
    // Eight sets of two bits fill the high half; a ninth would have no size bits.
    if (texCount > 8) return 0;
    if (fvf & kFvfNormal) size += 12;
    if (fvf & kFvfPSize) size += 4;
    if (fvf & kFvfDiffuse) size += 4;
    if (fvf & kFvfSpecular) size += 4;
    for (uint32_t i = 0; i < texCount; ++i) size += 4 * TexCoordFloats(fvf, i);
    return size;
}

bool DeclarationFromFvf(uint32_t fvf, std::vector<VertexElement>& out) {
    out.clear();
    // Past this check PositionPart cannot fail, so its result is not tested below.
    if (FvfVertexSize(fvf) == 0) return false;
    uint32_t bytes, betas;
    PositionPart(fvf, bytes, betas);
    uint16_t offset = 0;
    // Each call places its element right after the one before, so the order of the calls is the
    // order in memory.
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index) {
        out.push_back({0, offset, type, kDeclMethodDefault, usage, index});
        offset = static_cast<uint16_t>(offset + DeclTypeSize(type));
    };
    const uint32_t position = fvf & kFvfPositionMask;
    if (position == kFvfXyzRhw)
        add(kDeclTypeFloat4, kDeclUsagePositionT, 0);
    else if (position == kFvfXyzW)
        add(kDeclTypeFloat4, kDeclUsagePosition, 0);
    else
        add(kDeclTypeFloat3, kDeclUsagePosition, 0);
    if (betas > 0) {
        // The last blend value may hold the blend indices instead of a weight.
        const bool lastIsIndices = (fvf & (kFvfLastBetaUByte4 | kFvfLastBetaD3dColor)) != 0;
        // With kFvfXyzB3 and indices last, two weights go at offset 12 and the indices at 20.
        const uint32_t weights = lastIsIndices ? betas - 1 : betas;
        // Counts on the four float types having consecutive values; one element holds four floats
        // at most.
        if (weights > 0) add(static_cast<uint8_t>(kDeclTypeFloat1 + std::min(weights, 4u) - 1), kDeclUsageBlendWeight, 0);
        // A fifth weight gets no element, but its 4 bytes are skipped so that later offsets still
        // match FvfVertexSize.
        if (weights > 4) offset = static_cast<uint16_t>(offset + 4 * (weights - 4));
        if (lastIsIndices)
            add((fvf & kFvfLastBetaD3dColor) ? kDeclTypeD3dColor : kDeclTypeUByte4, kDeclUsageBlendIndices, 0);
    }
    if (fvf & kFvfNormal) add(kDeclTypeFloat3, kDeclUsageNormal, 0);
    if (fvf & kFvfPSize) add(kDeclTypeFloat1, kDeclUsagePSize, 0);
    if (fvf & kFvfDiffuse) add(kDeclTypeD3dColor, kDeclUsageColor, 0);
    if (fvf & kFvfSpecular) add(kDeclTypeD3dColor, kDeclUsageColor, 1);
    const uint32_t texCount = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
    for (uint32_t i = 0; i < texCount; ++i)
        add(static_cast<uint8_t>(kDeclTypeFloat1 + TexCoordFloats(fvf, i) - 1), kDeclUsageTexCoord,
            static_cast<uint8_t>(i));
    out.push_back(kVertexElementEnd);
    return true;
}

}  // namespace gfx
