// Polygon collision geometry of terrain: a vertex array, an indexed triangle array and one
// material per triangle, with a collision-kit model built over them or read back from the
// cell's stored form (inside compiled terrain records).
//
// Cells have no placement of their own: terrain cells hold world coordinates.
//
// A cell can also hold self-contained triangle records (the bone cells of a moving model, in
// the bone's frame), split into a grid of child cells and tested hierarchically
// (PQColCellTriangles.cpp).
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

// One triangle of a record-holding cell: its points, plane normal, box and bounding sphere,
// so that most triangles are rejected by box and sphere tests before any plane work.
struct ColTriangle {
    Vec3 p0, p1, p2;
    Vec3 normal;
    Vec3 centre;
    Vec3 min, max;
    float radius = 0;
    const ResourceMaterial* material = nullptr;  // not owned, may be null
};

class PQColCell {
public:
    // A cell holding more records than this is split into a grid.
    static constexpr uint32_t kMaxTrianglesUnsplit = 16;
    // Grid levels below a cell; identical triangles would otherwise split forever.
    static constexpr int kMaxGridDepth = 12;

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
    // A ray may begin its walk at a start found in this cell's model (GetModel) for a box.
    bool Test(CollisionQuery& query, bool decalMode, const CellQueries& kit,
              const ckit::RayStart* start = nullptr) const;

    // The stored form. A damaged record is refused: false, the cell left without mesh, and
    // GetLastError says why. The stored material indices are kept but name no material.
    virtual bool Read(FileReader& reader);
    virtual bool Write(FileWriteHandle& handle);
    // Read, then stored material index i becomes entry i of the list; an index outside the
    // list refuses the cell, or with `outsideIsNone` gives its triangle no material.
    bool ReadWithMaterials(FileReader& reader, const std::vector<const ResourceMaterial*>& list,
                           bool outsideIsNone = false);
    // Each triangle's material is stored as the position of its first entry in the list, 0
    // when the list does not hold it.
    bool WriteWithMaterials(FileWriteHandle& handle,
                            const std::vector<const ResourceMaterial*>& list);

    // The stored form as bytes, for the writers above.
    void SaveBytes(std::vector<uint8_t>& out, const std::vector<uint32_t>& materialIndices) const;

    // ---- Triangle records
    // Fills a record and grows the bounds over it; a triangle whose three points are equal is
    // dropped (false).
    bool AddTriangle(const Vec3& p0, const Vec3& p1, const Vec3& p2, const ResourceMaterial* material);
    // Splits a cell of more than 16 records into about count / 16 (at most 8) cubic children,
    // moving each record that lies inside one grid cell into that child, recursively down to
    // kMaxGridDepth levels. True when this cell got a grid.
    bool BuildGrid(int depth = 0);
    // The grid cell of a point, clamped into the grid; (-1, -1, -1) without a grid.
    void GridCoords(const Vec3& point, int& ix, int& iy, int& iz) const;
    // The query carried into the frame of a bone whose world matrix is given, tested against
    // the cell and its children, and a hit carried back into the query. `culled`: the caller
    // has already turned away a ray whose swept box misses the cell's PosedBounds.
    bool TestInFrame(CollisionQuery& query, const Matrix44& boneMatrix, bool culled = false) const;
    // Whether the cell holds anything a query could strike.
    bool HoldsRecords() const { return !m_Records.empty() || !m_Children.empty(); }
    // The world box round the cell's box carried by a bone's matrix, widened by a margin far
    // above the rounding of the transform: a ray whose swept box misses it (RayMayMeet) cannot
    // strike the cell. Where the matrix or the box is not finite, the box turns no ray away.
    void PosedBounds(const Matrix44& boneMatrix, float low[3], float high[3]) const;
    // Whether a ray's swept box may meet posed bounds; written so that a bound that is not a
    // number never turns the ray away.
    static bool RayMayMeet(const Vec3& sweptMin, const Vec3& sweptMax, const float low[3], const float high[3]) {
        return !(low[0] > sweptMax.x || high[0] < sweptMin.x || low[1] > sweptMax.y || high[1] < sweptMin.y ||
                 low[2] > sweptMax.z || high[2] < sweptMin.z);
    }
    bool TestHierarchy(CollisionQuery& query) const;
    // Appends the records of the cell and its children whose boxes meet a box in the cell's
    // frame (bounds included): a query whose swept box that box holds can strike no other.
    // False, with what was appended left, once more than `most` were found or when a bound is
    // not a finite number.
    bool GatherRecordsMeeting(const Vec3& low, const Vec3& high, std::vector<const ColTriangle*>& out,
                              size_t most) const;
    // Whether the swept box of a ray from start to end (in the cell's frame) strictly overlaps
    // the cell's box, as OverlapsQuery's first test would answer for that ray's query.
    bool SweptBoxOverlaps(const Vec3& start, const Vec3& end) const;
    bool TestTriangles(CollisionQuery& query) const;
    bool OverlapsQuery(const CollisionQuery& query) const;
    static bool TriangleOverlapsQuery(const CollisionQuery& query, const ColTriangle& record);
    // Moves a point of the record's plane onto the triangle; true when it was inside already.
    static bool ClosestPointOnTriangle(const ColTriangle& record, Vec3& point);

    const std::vector<ColTriangle>& GetTriangleRecords() const { return m_Records; }
    size_t GetTriangleRecordCount() const { return m_Records.size(); }
    int GetGridX() const { return m_GridX; }
    int GetGridY() const { return m_GridY; }
    int GetGridZ() const { return m_GridZ; }
    bool HasGrid() const { return m_GridX * m_GridY * m_GridZ > 1; }
    // The child of a grid index (iz + nz x (iy + ny x ix)); null when empty or out of range.
    const PQColCell* GetChild(int index) const;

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
    std::vector<ColTriangle> m_Records;
    int m_GridX = 0, m_GridY = 0, m_GridZ = 0;
    std::vector<std::unique_ptr<PQColCell>> m_Children;
};
