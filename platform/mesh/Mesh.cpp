/*
 * Builds meshes in system memory and copies them from one vertex layout to another. Create checks
 * the layout and the counts, then sizes the zero-filled byte buffers that the other methods
 * address through the stride and the index width. Clone makes its target with Create, pairs old
 * and new elements through FindElement, and moves the data by plain copy or through ReadElement
 * and WriteElement. Those two must stay mirror images, with the same component order and scale
 * factors for each type.
 */
#include "platform/mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mesh {

std::unique_ptr<Mesh> Mesh::Create(uint32_t faces, uint32_t vertices, uint32_t options,
                                   const VertexElement* layout) {
    if (!layout) return nullptr;
    std::vector<VertexElement> elements;
    if (!gfx::ReadVertexElements(layout, elements) || elements.empty()) return nullptr;
    for (const VertexElement& e : elements) {
        // A type of size 0 is refused here because Clone uses that same size as its copy length.
        if (e.stream != 0 || gfx::DeclTypeSize(e.type) == 0) return nullptr;
    }
    const bool wide = (options & kMesh32Bit) != 0;
    if (faces > kMaxMeshFaces || vertices > kMaxMeshVertices) return nullptr;
    // A full 16-bit mesh has 65535 vertices numbered 0 to 65534, so index 0xFFFF names none of
    // them. One vertex more needs kMesh32Bit.
    if (!wide && vertices > kMax16BitVertices) return nullptr;
    const uint32_t stride = gfx::DeclVertexSize(layout, 0);
    if (stride == 0) return nullptr;

    std::unique_ptr<Mesh> m(new Mesh());
    m->m_Elements = elements;
    // Both lists hold the same elements; only this one gets the end marker. Whoever changes one
    // must change the other.
    m->m_Layout = elements;
    m->m_Layout.push_back(gfx::kVertexElementEnd);
    m->m_Stride = stride;
    m->m_NumVertices = vertices;
    m->m_NumFaces = faces;
    m->m_Options = options;
    m->m_Vertices.assign(size_t(vertices) * stride, 0);
    // Three indices a face at two or four bytes each: 100 faces take 600 bytes, or 1200 with
    // kMesh32Bit. GetIndex and SetIndex take the width from m_Options, so that bit must not change
    // once the buffer is sized.
    m->m_Indices.assign(size_t(faces) * 3 * (wide ? 4 : 2), 0);
    m->m_Attributes.assign(faces, 0);
    return m;
}

const VertexElement* Mesh::FindElement(uint8_t usage, uint8_t usageIndex) const {
    for (const VertexElement& e : m_Elements) {
        if (e.usage == usage && e.usageIndex == usageIndex) return &e;
    }
    return nullptr;
}

// The position i is not checked and must be below three times the face count. memcpy is used
// because the buffer is plain bytes.
uint32_t Mesh::GetIndex(size_t i) const {
    if (Is32Bit()) {
        uint32_t v;
        std::memcpy(&v, m_Indices.data() + i * 4, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, m_Indices.data() + i * 2, 2);
    return v;
}

void Mesh::SetIndex(size_t i, uint32_t value) {
    if (Is32Bit()) {
        std::memcpy(m_Indices.data() + i * 4, &value, 4);
    } else {
        // Keeps the low 16 bits. Vertex numbers fit because Create limits such a mesh to 65535
        // vertices; a value of 65536 would be stored as 0.
        const uint16_t v = uint16_t(value);
        std::memcpy(m_Indices.data() + i * 2, &v, 2);
    }
}

namespace {

float ReadF(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
int16_t ReadS(const uint8_t* p) {
    int16_t s;
    std::memcpy(&s, p, 2);
    return s;
}
uint16_t ReadU16(const uint8_t* p) {
    uint16_t s;
    std::memcpy(&s, p, 2);
    return s;
}
uint8_t ToByte(float f) {
    // The negated test also catches NaN, for which every comparison is false, so lround only sees
    // values between 0 and 255.
    if (!(f > 0.0f)) return 0;
    if (f >= 255.0f) return 255;
    return uint8_t(std::lround(f));
}
int16_t ToShort(float f) {
    // NaN fails this comparison too and becomes -32768. Both limits are dealt with before lround,
    // so the cast cannot overflow.
    if (!(f > -32768.0f)) return -32768;
    if (f >= 32767.0f) return 32767;
    return int16_t(std::lround(f));
}
uint16_t ToUShort(float f) {
    if (!(f > 0.0f)) return 0;
    if (f >= 65535.0f) return 65535;
    return uint16_t(std::lround(f));
}

}  // namespace

bool ReadElement(const uint8_t* v, const VertexElement& e, float out[4]) {
    const uint8_t* p = v + e.offset;
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    switch (e.type) {
    // Each case reads its last components and falls through to the shorter types, so the order of
    // the labels matters. A Float2 comes out as (x, y, 0, 0).
    case gfx::kDeclTypeFloat4: out[3] = ReadF(p + 12); [[fallthrough]];
    case gfx::kDeclTypeFloat3: out[2] = ReadF(p + 8); [[fallthrough]];
    case gfx::kDeclTypeFloat2: out[1] = ReadF(p + 4); [[fallthrough]];
    case gfx::kDeclTypeFloat1: out[0] = ReadF(p); return true;
    case gfx::kDeclTypeD3dColor:  // B, G, R, A in memory
        // Reordered to R, G, B, A so that a colour converts component by component to and from the
        // float types.
        out[0] = p[2] / 255.0f; out[1] = p[1] / 255.0f; out[2] = p[0] / 255.0f; out[3] = p[3] / 255.0f;
        return true;
    case gfx::kDeclTypeUByte4:
        for (int i = 0; i < 4; ++i) out[i] = p[i];
        return true;
    case gfx::kDeclTypeUByte4N:
        for (int i = 0; i < 4; ++i) out[i] = p[i] / 255.0f;
        return true;
    case gfx::kDeclTypeShort4: out[2] = ReadS(p + 4); out[3] = ReadS(p + 6); [[fallthrough]];
    case gfx::kDeclTypeShort2: out[0] = ReadS(p); out[1] = ReadS(p + 2); return true;
    // A stored -32768 comes out just below -1, at about -1.00003, and is written back as -32768.
    case gfx::kDeclTypeShort4N: out[2] = ReadS(p + 4) / 32767.0f; out[3] = ReadS(p + 6) / 32767.0f; [[fallthrough]];
    case gfx::kDeclTypeShort2N: out[0] = ReadS(p) / 32767.0f; out[1] = ReadS(p + 2) / 32767.0f; return true;
    case gfx::kDeclTypeUShort4N: out[2] = ReadU16(p + 4) / 65535.0f; out[3] = ReadU16(p + 6) / 65535.0f; [[fallthrough]];
    case gfx::kDeclTypeUShort2N: out[0] = ReadU16(p) / 65535.0f; out[1] = ReadU16(p + 2) / 65535.0f; return true;
    default: return false;
    }
}

bool WriteElement(uint8_t* v, const VertexElement& e, const float in[4]) {
    uint8_t* p = v + e.offset;
    auto wf = [&](int i) { std::memcpy(p + i * 4, &in[i], 4); };
    auto ws = [&](int i, int16_t s) { std::memcpy(p + i * 2, &s, 2); };
    auto wu = [&](int i, uint16_t s) { std::memcpy(p + i * 2, &s, 2); };
    switch (e.type) {
    case gfx::kDeclTypeFloat4: wf(3); [[fallthrough]];
    case gfx::kDeclTypeFloat3: wf(2); [[fallthrough]];
    case gfx::kDeclTypeFloat2: wf(1); [[fallthrough]];
    case gfx::kDeclTypeFloat1: wf(0); return true;
    case gfx::kDeclTypeD3dColor:
        // Values outside 0 to 1 are clamped by ToByte. 0.5 gives 127.5, which lround takes to 128,
        // so it reads back as about 0.502.
        p[2] = ToByte(in[0] * 255.0f); p[1] = ToByte(in[1] * 255.0f);
        p[0] = ToByte(in[2] * 255.0f); p[3] = ToByte(in[3] * 255.0f);
        return true;
    case gfx::kDeclTypeUByte4:
        for (int i = 0; i < 4; ++i) p[i] = ToByte(in[i]);
        return true;
    case gfx::kDeclTypeUByte4N:
        for (int i = 0; i < 4; ++i) p[i] = ToByte(in[i] * 255.0f);
        return true;
    case gfx::kDeclTypeShort4: ws(2, ToShort(in[2])); ws(3, ToShort(in[3])); [[fallthrough]];
    case gfx::kDeclTypeShort2: ws(0, ToShort(in[0])); ws(1, ToShort(in[1])); return true;
    case gfx::kDeclTypeShort4N: ws(2, ToShort(in[2] * 32767.0f)); ws(3, ToShort(in[3] * 32767.0f)); [[fallthrough]];
    case gfx::kDeclTypeShort2N: ws(0, ToShort(in[0] * 32767.0f)); ws(1, ToShort(in[1] * 32767.0f)); return true;
    case gfx::kDeclTypeUShort4N: wu(2, ToUShort(in[2] * 65535.0f)); wu(3, ToUShort(in[3] * 65535.0f)); [[fallthrough]];
    case gfx::kDeclTypeUShort2N: wu(0, ToUShort(in[0] * 65535.0f)); wu(1, ToUShort(in[1] * 65535.0f)); return true;
    default: return false;
    }
}

std::unique_ptr<Mesh> Mesh::Clone(uint32_t options, const VertexElement* layout) const {
    std::unique_ptr<Mesh> out = Create(m_NumFaces, m_NumVertices, options, layout);
    if (!out) return nullptr;
    // Per new element, the old element it comes from (or none).
    struct Pair { const VertexElement* from; const VertexElement* to; };
    std::vector<Pair> pairs;
    for (const VertexElement& e : out->m_Elements) {
        // Looked up once per element instead of once per vertex. The pointers lead into the
        // element lists of both meshes, which must not change while pairs is in use.
        pairs.push_back({FindElement(e.usage, e.usageIndex), &e});
    }
    for (uint32_t v = 0; v < m_NumVertices; ++v) {
        const uint8_t* src = GetVertex(v);
        uint8_t* dst = out->GetVertex(v);
        for (const Pair& p : pairs) {
            if (!p.from) continue;
            if (p.from->type == p.to->type) {
                std::memcpy(dst + p.to->offset, src + p.from->offset, gfx::DeclTypeSize(p.to->type));
            } else {
                float f[4];
                // A Float3 turned into a Float4 gets w 0, since missing components read as 0. When
                // the old type cannot be read, the element keeps the zeros from Create.
                if (ReadElement(src, *p.from, f)) WriteElement(dst, *p.to, f);
            }
        }
    }
    // Copied through the accessors because the two meshes may differ in index width. Narrowing
    // loses nothing: Create has already refused a 16-bit copy with too many vertices.
    for (size_t i = 0; i < size_t(m_NumFaces) * 3; ++i) out->SetIndex(i, GetIndex(i));
    out->m_Attributes = m_Attributes;
    // Faces and vertices keep their order and numbers, so the old ranges hold for the copy as
    // well.
    out->m_Table = m_Table;
    return out;
}

}  // namespace mesh
