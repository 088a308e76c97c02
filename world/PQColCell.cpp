/*
 * Holds a triangle mesh with its collision model, tests queries against it and stores both as
 * bytes. A cell is filled either by SetMesh followed by BuildMeshModel, or by Read, which loads a
 * stored model and attaches it to the mesh read after it. m_Mesh is only a view of the arrays that
 * m_Triangles and m_Vertices own, so the view, the arrays and the model have to be replaced
 * together. Test then picks the sphere, ray or capsule routine by the query's length and radius.
 */
#include "world/PQColCell.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <ostream>

#include "core/FileManager.h"
#include "core/FileReader.h"
#include "platform/math/LittleEndian.h"
#include "platform/math/Math.h"
#include "world/CollisionQuery.h"

namespace {

// One sink for the whole program, not owned here. It may be null, and Test then drops the
// candidates.
DecalTriangleSink* g_DecalSink = nullptr;

// Below this length a query is a static sphere, and below this radius a ray.
constexpr float kStaticLength = 0.0001f;
constexpr float kRayRadius = 0.0001f;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // The low byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03 02
    // 01.
    for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b)));
}
void PutF32(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}
void PutVec(std::vector<uint8_t>& out, const Vec3& v) {
    PutF32(out, v.x);
    PutF32(out, v.y);
    PutF32(out, v.z);
}

struct In {
    const uint8_t* data;
    size_t size;
    size_t pos;

    // Comparing with the bytes left, instead of adding to pos, keeps a huge count from wrapping
    // round. It relies on pos never passing size.
    bool Has(uint64_t bytes) const { return size - pos >= bytes; }
    // Does not check the length itself, so the caller must have asked Has for the bytes.
    uint32_t U32() {
        uint32_t v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 |
                     uint32_t(data[pos + 2]) << 16 | uint32_t(data[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    float F32() {
        uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // count little-endian words into out, which Has(count * 4) has found there.
    void Words(void* out, size_t count) {
        plat::CopyLittleEndianWords(out, data + pos, count);
        pos += count * 4;
    }
    // A trailing field: taken only when all of it remains.
    void OptionalVec(Vec3& v) {
        if (!Has(12)) return;
        v.x = F32();
        v.y = F32();
        v.z = F32();
    }
};

}  // namespace

void SetCurrentDecalSink(DecalTriangleSink* sink) {
    g_DecalSink = sink;
}

DecalTriangleSink* GetCurrentDecalSink() {
    return g_DecalSink;
}

// Without given bounds the box starts inside out, so that the first vertex taken in by
// BuildMeshModel sets both corners: (2, 3, 4) becomes the minimum and the maximum.
PQColCell::PQColCell(const Vec3* minimum, const Vec3* maximum)
    : m_Min(minimum ? *minimum : Vec3{1000000, 1000000, 1000000}),
      m_Max(maximum ? *maximum : Vec3{-1000000, -1000000, -1000000}) {}

PQColCell::~PQColCell() {
    Clear();
}

// The model and the view go before the arrays they refer to. The bounds and m_LastError are left
// as they are.
void PQColCell::Clear() {
    m_Model.Clear();
    m_Mesh = {};
    m_Vertices.reset();
    m_Triangles.reset();
    m_Materials.reset();
    m_StoredMaterials.clear();
}

void PQColCell::SetMesh(std::unique_ptr<uint32_t[]> triangles, uint32_t triangleCount,
                        std::unique_ptr<float[]> vertices, uint32_t vertexCount,
                        std::unique_ptr<const ResourceMaterial*[]> materials) {
    Clear();
    m_Triangles = std::move(triangles);
    m_Vertices = std::move(vertices);
    m_Materials = std::move(materials);
    // The view is taken after Clear and the moves, from the arrays the cell now owns. The model is
    // still empty at this point, so BuildMeshModel has to follow before Test can find anything.
    m_Mesh = {triangleCount, vertexCount, m_Triangles.get(), m_Vertices.get()};
}

void PQColCell::BuildMeshModel() {
    m_Model.Clear();
    // With a bad index the model stays empty, the bounds stay unchanged and m_LastError receives
    // the reason.
    if (!m_Mesh.CheckIndices(m_LastError)) return;
    m_Model.Build(m_Mesh);
    (void)m_Model.GetUsedBytes();
    for (uint32_t v = 0; v < m_Mesh.vertexCount && m_Mesh.vertices; ++v) {
        const Vec3 p = m_Mesh.Vertex(v);
        // The box only grows from what it held before, so bounds given to the constructor are
        // widened and not replaced.
        m_Min = Vec3Minimize(m_Min, p);
        m_Max = Vec3Maximize(m_Max, p);
    }
    m_Centre = (m_Min + m_Max) * 0.5f;
    // Half the diagonal, so the sphere round the centre encloses the box. Corners (0, 0, 0) and
    // (2, 4, 4) have a diagonal of 6, which gives the centre (1, 2, 2) and the radius 3.
    m_Radius = Vec3Length(m_Max - m_Min) * 0.5f;
}

bool PQColCell::Test(CollisionQuery& query, bool decalMode, const CellQueries& kit,
                     const ckit::RayStart* start) const {
    if (!m_Triangles || !m_Model.HasMesh()) return false;
    const void* const* materials = reinterpret_cast<const void* const*>(m_Materials.get());

    // Length is tested before radius, so a query with neither counts as a static sphere: without a
    // length there is no path to follow.
    if (query.m_Length <= kStaticLength) {
        ckit::SphereCache cache;
        const ckit::SphereResult hit = kit.sphere.Collide(cache, query.m_Start, query.m_Radius,
                                                          m_Model, materials, query.m_TypeMask);
        if (!hit.contact) return false;
        // Decal mode only collects: the touched triangles go to the sink and the answer is false
        // even though there was contact, leaving the query without a hit.
        if (decalMode) {
            if (g_DecalSink)
                g_DecalSink->AddCandidateTriangles(cache.touched.data(),
                                                   uint32_t(cache.touched.size()), m_Mesh, nullptr);
            return false;
        }
        query.SetContact(hit.point, hit.normal);
        query.m_HitMaterial = GetMaterial(hit.triangle);
        return true;
    }
    if (query.m_Radius <= kRayRadius) {
        ckit::StabbedFaces faces;
        if (!kit.ray.Collide(faces, query.m_Start, query.m_Direction, query.m_Length, m_Model,
                             materials, query.m_TypeMask, start))
            return false;
        const ckit::StabbedFace& first = faces.front();
        query.SetContact(query.m_Start + query.m_Direction * first.distance,
                         ckit::FaceNormal(m_Mesh, first.triangle));
        // The query now ends at this hit instead of at its full length.
        query.SetEnd(query.m_Contact);
        query.m_HitMaterial = GetMaterial(first.triangle);
        return true;
    }
    // A swept sphere only says whether it touches: every triangle counts, nothing is kept.
    ckit::CapsuleCache cache;
    return kit.capsule.Collide(cache, query.m_Start, query.m_End, query.m_Radius, m_Model);
}

// --- stored form -----------------------------------------------------------------------------

void PQColCell::SaveBytes(std::vector<uint8_t>& out,
                          const std::vector<uint32_t>& materialIndices) const {
    // Read takes the fields in this same order, so the two must change together. After the model,
    // a mesh of 4 vertices and 2 triangles takes 8 bytes of counts, 48 of vertices, 24 of indices,
    // 8 of material numbers and 40 of bounds: 128 in all.
    m_Model.Save(out);
    PutU32(out, m_Mesh.vertexCount);
    PutU32(out, m_Mesh.triangleCount);
    for (size_t i = 0; i < size_t(m_Mesh.vertexCount) * 3; ++i) PutF32(out, m_Mesh.vertices[i]);
    for (size_t i = 0; i < size_t(m_Mesh.triangleCount) * 3; ++i) PutU32(out, m_Mesh.triangles[i]);
    for (uint32_t t = 0; t < m_Mesh.triangleCount; ++t)
        PutU32(out, t < materialIndices.size() ? materialIndices[t] : 0);
    PutVec(out, m_Min);
    PutVec(out, m_Max);
    PutVec(out, m_Centre);
    PutF32(out, m_Radius);
}

bool PQColCell::Write(FileWriteHandle& handle) {
    std::vector<uint8_t> bytes;
    // The material numbers are those the last Read kept. After SetMesh there are none, and
    // SaveBytes then writes 0 for each triangle.
    SaveBytes(bytes, m_StoredMaterials);
    handle.GetStream().write(reinterpret_cast<const char*>(bytes.data()),
                             std::streamsize(bytes.size()));
    return true;
}

bool PQColCell::WriteWithMaterials(FileWriteHandle& handle,
                                   const std::vector<const ResourceMaterial*>& list) {
    // Index 0 also stands for a triangle that has no material or one not in the list. If the list
    // names a material twice, the first place counts.
    std::vector<uint32_t> indices(m_Mesh.triangleCount, 0);
    for (uint32_t t = 0; t < m_Mesh.triangleCount; ++t) {
        const ResourceMaterial* material = GetMaterial(t);
        for (size_t i = 0; i < list.size(); ++i) {
            if (material && list[i] == material) {
                indices[t] = uint32_t(i);
                break;
            }
        }
    }
    std::vector<uint8_t> bytes;
    SaveBytes(bytes, indices);
    handle.GetStream().write(reinterpret_cast<const char*>(bytes.data()),
                             std::streamsize(bytes.size()));
    return true;
}

bool PQColCell::Refuse(const std::string& why) {
    // Clear comes first so that no half-read mesh remains. The fixed false lets a caller refuse
    // and return in one statement.
    Clear();
    m_LastError = "collision cell refused: " + why;
    return false;
}

bool PQColCell::Read(FileReader& reader) {
    // The old mesh is gone even if the read then fails. The reader itself does not move until
    // everything has been accepted.
    Clear();
    m_LastError.clear();
    In in{reader.Data() + reader.Tell(), size_t(reader.Size() - reader.Tell()), 0};
    size_t used = 0;
    std::string error;
    if (!m_Model.Load(in.data, in.size, used, error)) return Refuse(error);
    in.pos = used;
    if (!in.Has(8)) return Refuse("vertex and triangle counts missing");
    const uint32_t vertexCount = in.U32();
    const uint32_t triangleCount = in.U32();
    // Every array must be there in full before anything is allocated.
    const uint64_t arrays = uint64_t(vertexCount) * 12 + uint64_t(triangleCount) * 16;
    // A vertex takes 12 bytes, a triangle 12 of indices and 4 of material number. The sum is made
    // in 64 bits because in 32 bits 268435456 triangles * 16 would wrap to 0 and pass.
    if (!in.Has(arrays)) return Refuse("mesh arrays run past the end of the record");
    if (triangleCount == 0 || vertexCount == 0) return Refuse("empty mesh");
    // Each array is written over in full, so none is cleared first.
    auto vertices = std::make_unique_for_overwrite<float[]>(size_t(vertexCount) * 3);
    in.Words(vertices.get(), size_t(vertexCount) * 3);
    auto triangles = std::make_unique_for_overwrite<uint32_t[]>(size_t(triangleCount) * 3);
    in.Words(triangles.get(), size_t(triangleCount) * 3);
    std::vector<uint32_t> stored(triangleCount);
    in.Words(stored.data(), triangleCount);
    in.OptionalVec(m_Min);
    in.OptionalVec(m_Max);
    in.OptionalVec(m_Centre);
    if (in.Has(4)) m_Radius = in.F32();

    const ckit::Mesh mesh{triangleCount, vertexCount, triangles.get(), vertices.get()};
    // The model is attached while the arrays are still local, so a refusal leaves the members
    // empty. Moving a unique_ptr does not move its array, and the pointers in mesh stay valid
    // afterwards.
    if (!m_Model.Attach(mesh, error)) return Refuse(error);
    m_Triangles = std::move(triangles);
    m_Vertices = std::move(vertices);
    m_Mesh = mesh;
    m_StoredMaterials = std::move(stored);
    reader.Seek(reader.Tell() + uint32_t(in.pos));
    return true;
}

// Reads the cell, then turns each stored number into a pointer from the list. With a list of 3,
// number 5 becomes no material if outsideIsNone is set, and otherwise refuses the cell.
bool PQColCell::ReadWithMaterials(FileReader& reader,
                                  const std::vector<const ResourceMaterial*>& list, bool outsideIsNone) {
    // Read moves the reader on when it succeeds, so the old place is kept for a refusal further
    // down.
    const auto start = reader.Tell();
    if (!Read(reader)) return false;
    auto materials = std::make_unique<const ResourceMaterial*[]>(m_Mesh.triangleCount);
    for (uint32_t t = 0; t < m_Mesh.triangleCount; ++t) {
        const uint32_t index = m_StoredMaterials[t];
        if (index >= list.size() && outsideIsNone) {
            materials[t] = nullptr;
            continue;
        }
        if (index >= list.size()) {
            // Refused as a whole, like any other damage: the reader stays where it was.
            reader.Seek(start);
            return Refuse("triangle " + std::to_string(t) + " names material " +
                          std::to_string(index) + " of " + std::to_string(list.size()));
        }
        materials[t] = list[index];
    }
    // Handed over only after each number has been resolved. m_StoredMaterials stays as well, so
    // Write can put the same numbers out again.
    m_Materials = std::move(materials);
    return true;
}
