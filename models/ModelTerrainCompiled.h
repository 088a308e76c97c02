// ModelTerrainCompiled: the terrain of one zone, cut out of the level's terrain models and
// compiled into one pre-lit model with a collision cell.
//
// The cutting constructor gathers, for its zone, the triangles its parent's object hands on (those
// inside the zone's box, cut along its faces), then the triangles of the terrain models standing
// directly in the zone, and constructs the objects of the child zones, which take their share in
// turn: every triangle ends in the deepest zone whose box holds it. Compile turns the triangles,
// grouped by shader, into one mesh: per shader welded and ordered for the vertex cache, with one
// part per shader (groups too large for 16-bit indices are split into several) and the raw
// geometry of each, lit at its vertices by the lights that reach the zone.
//
// Triangles are world-space terrain vertices (TerrainVertex, the 48-byte layout of the terrain
// meshes), kept with the winding of their source. The compiled terrain file holds each object as
// a record (WriteRecord / ReadRecord):
//   name (string), box (6 floats: min, max), has sub-zones (u8), use static volume (u8),
//   extrusion depth (f32), the model (a RenModel record of a pre-lit model), the collision cell
//   (its record, each triangle's material as its position in the compiled terrain's material
//   map), has depth map (u8) and the depth map's record when it is 1.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "models/ModelTerrain.h"
#include "platform/math/MathTypes.h"
#include "render/shaders/ResourceShader.h"
#include "world/MaterialAccess.h"

class FileReader;
class FileWriter;
namespace mesh {
class Mesh;
}
class RenModelRigidPreLit;
class RenShader;
class TerrainDepthMap;
class WorldObjectContext;

// One vertex of terrain, as the terrain meshes and the compiled mesh lay it out.
#pragma pack(push, 1)
struct TerrainVertex {
    Vec3 position;
    Vec3 normal;
    uint32_t colour = 0xFFFFFFFF;  // ARGB, blue in the low byte
    float u = 0.0f, v = 0.0f;
    Vec3 tangent;
};
#pragma pack(pop)
static_assert(sizeof(TerrainVertex) == 48, "the terrain vertex is the 48-byte layout of the terrain meshes");

// Three vertices in world space, in the winding of the source mesh.
struct TerrainTriangle {
    TerrainVertex v[3];
};
static_assert(sizeof(TerrainTriangle) == 144, "a terrain triangle is three terrain vertices");

using TerrainTriangleList = std::vector<TerrainTriangle>;

class ModelTerrainCompiled : public ModelTerrain {
    PQ_DECLARE_CLASS(ModelTerrainCompiled)
public:
    // The material map of the compiled terrain: the collision cells name materials by their
    // position in it.
    using MaterialMap = std::map<std::string, MaterialRef>;
    // Largest triangle count of one part: its 3 x n vertices must take 16-bit indices.
    static constexpr uint32_t kMaxPartTriangles = 21845;
    // Most pieces one source triangle may be cut into; a triangle whose pieces reach it is left
    // with the parent as it stands.
    static constexpr uint32_t kMaxPiecesPerTriangle = 4096;

    // An empty object, as the reader makes it.
    ModelTerrainCompiled();
    // Cuts the terrain of the zone (and, recursively, of its children); parent is the object of
    // the parent zone, none for the root zone.
    ModelTerrainCompiled(WorldObjectContext* zone, ModelTerrainCompiled* parent);
    ~ModelTerrainCompiled() override;

    // Only "Debug_Context": none of the terrain model's properties.
    void DeclareVariables() override;
    void ReadVariables() override {}
    void WriteVariables() override {}
    // The model's own step, then the context's scene takes (or gives up) the depth map.
    void OnEnterContext() override;
    void OnLeaveContext() override;

    // Turns the triangle groups into the compiled model (none without triangles).
    void Compile();
    // The record; false on a failing part (an object without a compiled model among them).
    bool WriteRecord(FileWriter& writer, const ResourceShaderMap& map, const MaterialMap& materials);
    // Reads the record onto this object: the model must be a pre-lit one. False on a model of
    // another kind, a failing model record, cell or depth map. keepSource keeps the model's
    // source data, so that the object can be written again (tools).
    bool ReadRecord(FileReader& reader, ResourceShaderMap& map, const MaterialMap& materials,
                    bool keepSource = false);

    // The map becomes the context's (at once when the object stands in one); none clears it.
    void SetDepthMap(std::unique_ptr<TerrainDepthMap> map);
    TerrainDepthMap* GetDepthMap() const { return m_DepthMap.get(); }

    // ---- The steps of the cut, for the cutting constructor and its tests ----------------------
    // Takes the parent's triangles that lie in this object's box (cutting those across it).
    void CutFromParent(ModelTerrainCompiled& parent);
    // The triangles of the terrain model's parts, in world space, by shader; raw-geometry,
    // shadow-volume and caster parts are passed over. Each shader joins the model's material.
    void AddTerrainModel(const ModelTerrain& terrain);
    // The part's triangles through the world matrix (normals and tangents through its inverse
    // transposed, not normalised) into the group of its shader.
    void AddComponentTriangles(const MeshView& mesh, const MeshView::Part& part, const Matrix44& world);
    // Welds the mesh's vertices (positions, normals, texture coordinates and tangents within
    // 0.0001, colours exactly) and orders its triangles for the vertex cache.
    static void WeldAndOptimise(std::unique_ptr<mesh::Mesh>& mesh);

    // Moves the triangles of `from` that lie in the box to `to`, cutting those that cross its
    // faces: the outside pieces stay in `from` (at its end), the inside ones go to `to`.
    static void CutTriangles(TerrainTriangleList& from, TerrainTriangleList& to, const AABoundingBox& box);
    // Up to two points where the edge from a to b crosses the box's faces, by the edge's
    // parameter (smaller first); the count.
    static int ClipEdgeToBox(const TerrainVertex& a, const TerrainVertex& b, const AABoundingBox& box,
                             TerrainVertex out[2]);
    static TerrainVertex LerpTerrainVertex(float t, const TerrainVertex& a, const TerrainVertex& b);
    // Positions within 0.001 on each axis.
    static bool TerrainVerticesEqual(const TerrainVertex& a, const TerrainVertex& b);
    static bool IsDegenerateTerrainTriangle(const TerrainTriangle& t);
    // A polygon vertex, flagged when it lies outside the box.
    struct PolygonVertex {
        TerrainVertex vertex;
        bool outside = false;
    };
    // Cuts the flagged corners off into `outside`, then fans the rest into `inside`, each
    // triangle (vertex, successor, predecessor) in the polygon's order; degenerate ones are not
    // kept.
    static void TriangulateClippedPolygon(std::vector<PolygonVertex> polygon, TerrainTriangleList& outside,
                                          TerrainTriangleList& inside);
    // Splits the triangle in three at the point where the ray meets it (barycentric u and v
    // both within 0.001 of neither 0 nor 1), appending the pieces to the list.
    static bool SplitTriangleAtRayHit(TerrainTriangleList& list, const TerrainTriangle& t, const Vec3& origin,
                                      const Vec3& direction);
    // The first of the box's twelve edges that pierces the triangle splits it.
    static bool SplitTriangleByBoxEdges(const TerrainTriangle& t, const AABoundingBox& box, TerrainTriangleList& list);

    // ---- State ----------------------------------------------------------------------------
    const std::map<RenShader*, TerrainTriangleList>& GetTriangleGroups() const { return m_Groups; }
    std::map<RenShader*, TerrainTriangleList>& GetTriangleGroups() { return m_Groups; }
    size_t GetTriangleCount() const;
    RenModelRigidPreLit* GetCompiledModel() const { return m_CompiledModel.get(); }
    WorldObjectContext* GetZone() const { return m_Zone; }
    bool HasSubZones() const { return m_HasSubZones != 0; }
    bool GetUseStaticVolume() const { return m_UseStaticVolume != 0; }
    float GetExtrusionDepth() const { return m_ExtrusionDepth; }

    // The name of the object cut for a zone.
    static std::string NameFor(WorldObjectContext& zone);

private:
    // Attaches the compiled model to the render instance and places the object.
    void AttachModel();

    std::map<RenShader*, TerrainTriangleList> m_Groups;
    std::unique_ptr<RenModelRigidPreLit> m_CompiledModel;
    uint8_t m_UseStaticVolume = 0;
    float m_ExtrusionDepth = 0.0f;
    uint8_t m_HasSubZones = 0;
    std::unique_ptr<TerrainDepthMap> m_DepthMap;
    WorldObjectContext* m_Zone = nullptr;
};
