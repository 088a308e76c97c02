// Polygon collision geometry of terrain: a vertex array, an indexed triangle array and one
// material per triangle, with a collision-kit model built over them or read back from the
// cell's stored form (inside compiled terrain records).
//
// Cells have no placement of their own: terrain cells hold world coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/collision/CollisionKit.h"
#include "platform/math/MathTypes.h"

class CollisionQuery;
class FileReader;
class FileWriteHandle;
class ResourceMaterial;

// The kit's query objects, made and configured once by the cell store and lent to each test.
struct CellQueries {
    ckit::SphereQuery sphere;
    ckit::RayQuery ray;
    ckit::CapsuleQuery capsule;
};

// Takes the triangles that a static sphere touches while a decal is built. The decal builder
// installs itself as the current sink for the length of its build.
class DecalTriangleSink {
public:
    virtual ~DecalTriangleSink() = default;
    virtual void AddCandidateTriangles(const uint32_t* triangles, uint32_t count,
                                       const ckit::Mesh& mesh, const Matrix44* matrix) = 0;
};
void SetCurrentDecalSink(DecalTriangleSink* sink);
DecalTriangleSink* GetCurrentDecalSink();

class PQColCell {
public:
    // Bounds from the arguments, or an inverted box (min 1,000,000, max -1,000,000) that the
    // first vertex corrects.
    PQColCell(const Vec3* minimum = nullptr, const Vec3* maximum = nullptr);
    virtual ~PQColCell();
    PQColCell(const PQColCell&) = delete;
    PQColCell& operator=(const PQColCell&) = delete;

    // Frees the mesh arrays and the model; the cell is left without mesh.
    void Clear();
    // Takes the three arrays (the caller may fill them before or after), then BuildMeshModel.
    void SetMesh(std::unique_ptr<uint32_t[]> triangles, uint32_t triangleCount,
                 std::unique_ptr<float[]> vertices, uint32_t vertexCount,
                 std::unique_ptr<const ResourceMaterial*[]> materials);
    // Builds the kit model over the mesh and grows the bounds over every vertex. A mesh whose
    // vertex indices run past its vertices gets no model and never reports a hit.
    void BuildMeshModel();

    // Static sphere, ray or swept sphere against the mesh, chosen by the query's length and
    // radius. In decal mode a static sphere hands its touched triangles to the current decal
    // sink and reports no hit.
    bool Test(CollisionQuery& query, bool decalMode, const CellQueries& kit) const;

    // The stored form. A damaged record is refused: false, the cell left without mesh, and
    // GetLastError says why. The stored material indices are kept but name no material.
    virtual bool Read(FileReader& reader);
    virtual bool Write(FileWriteHandle& handle);
    // Read, then stored material index i becomes entry i of the list; an index outside the
    // list refuses the cell.
    bool ReadWithMaterials(FileReader& reader, const std::vector<const ResourceMaterial*>& list);
    // Each triangle's material is stored as the position of its first entry in the list, 0
    // when the list does not hold it.
    bool WriteWithMaterials(FileWriteHandle& handle,
                            const std::vector<const ResourceMaterial*>& list);

    // The stored form as bytes, for the writers above.
    void SaveBytes(std::vector<uint8_t>& out, const std::vector<uint32_t>& materialIndices) const;

    bool HasMesh() const { return m_Model.HasMesh(); }
    const ckit::Mesh& GetMesh() const { return m_Mesh; }
    const ckit::HybridModel& GetModel() const { return m_Model; }
    const ResourceMaterial* GetMaterial(uint32_t triangle) const {
        return m_Materials ? m_Materials[triangle] : nullptr;
    }
    const std::vector<uint32_t>& GetStoredMaterialIndices() const { return m_StoredMaterials; }
    const Vec3& GetMin() const { return m_Min; }
    const Vec3& GetMax() const { return m_Max; }
    const Vec3& GetCentre() const { return m_Centre; }
    float GetRadius() const { return m_Radius; }
    const std::string& GetLastError() const { return m_LastError; }

private:
    bool Refuse(const std::string& why);

    Vec3 m_Min;
    Vec3 m_Max;
    Vec3 m_Centre;
    float m_Radius = 0;
    ckit::Mesh m_Mesh;
    ckit::HybridModel m_Model;
    std::unique_ptr<float[]> m_Vertices;
    std::unique_ptr<uint32_t[]> m_Triangles;
    std::unique_ptr<const ResourceMaterial*[]> m_Materials;
    std::vector<uint32_t> m_StoredMaterials;  // as read, for a Write without a list
    std::string m_LastError;
};
