// Terrain models handing their triangles to collision cells: the world matrix as it stands
// (sheared too) for the vertices, each part's indices from the part's first vertex (two shaders
// in one mesh), materials from the parts' shaders or none, the shared arrays of several objects
// at their vertex bases, and a cell built again holding only the new triangles.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "models/ModelTerrain.h"
#include "tests/models/model_import_support.h"
#include "tests/support/TerrainModels.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/MaterialServices.h"
#include "world/PQColCell.h"

namespace {

using terrain_test::BuildModel;
using terrain_test::Group;
using terrain_test::Triangle;

// Materials by shader, as the compiled terrain tells them to the materials.
class ShaderMaterials : public MaterialServices {
public:
    ResourceMaterial* FindMaterial(const RenShader* shader) override {
        const auto found = byShader.find(shader);
        return found == byShader.end() ? nullptr : found->second;
    }
    std::map<const RenShader*, ResourceMaterial*> byShader;
};

class TerrainModelTest : public modeltest::ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        CollisionCellStore::SetCurrent(&m_Store);
        SetMaterialServices(&m_Materials);
        m_Rock = terrain_test::Shader("Shader_Ridge_Rock");
        m_Ash = terrain_test::Shader("Shader_Ridge_Ash");
    }
    void TearDown() override {
        SetMaterialServices(nullptr);
        CollisionCellStore::SetCurrent(nullptr);
        ModelFixture::TearDown();
    }
    ModelTerrain* Terrain(const std::string& name, const std::vector<Group>& groups, const Matrix44& world,
                          bool rawFirst = false) {
        ResourceObjectModel* resource = terrain_test::ModelResource("Model_" + name, BuildModel(groups, rawFirst));
        return terrain_test::Terrain(name, resource, world, nullptr);
    }
    // A strip of n triangles along x, each of its own three vertices.
    static std::vector<TerrainTriangle> Strip(int n, float y) {
        std::vector<TerrainTriangle> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Triangle({float(i), y, 0}, {float(i), y, 1}, {float(i) + 1, y, 0}));
        return out;
    }
    static Vec3 CellVertex(const PQColCell& cell, uint32_t triangle, int corner) {
        const ckit::Mesh& mesh = cell.GetMesh();
        const uint32_t v = mesh.triangles[triangle * 3 + uint32_t(corner)];
        return {mesh.vertices[v * 3], mesh.vertices[v * 3 + 1], mesh.vertices[v * 3 + 2]};
    }

    CollisionCellStore m_Store;
    ShaderMaterials m_Materials;
    ResourceShader* m_Rock = nullptr;
    ResourceShader* m_Ash = nullptr;
};

// Two shaders in one mesh: the second part's indices start again at 0 at its first vertex, and
// its triangles are its own, at the place the world matrix (sheared) puts them.
TEST_F(TerrainModelTest, EachPartsIndicesCountFromItsFirstVertexThroughTheMatrixAsItStands) {
    Matrix44 world = MatrixTranslation(7, 8, 9);
    world.m[0][0] = 2.0f;
    world.m[0][1] = 0.5f;  // a shear: x leans into y
    world.m[2][2] = 3.0f;
    ModelTerrain* terrain = Terrain("Ground", {{m_Rock->GetShader(), Strip(2, 0.0f)}, {m_Ash->GetShader(), Strip(3, 1.0f)}},
                                    world);
    uint32_t vertices = 0, triangles = 0;
    terrain->GetCollisionSizes(vertices, triangles);
    EXPECT_EQ(vertices, 15u);
    EXPECT_EQ(triangles, 5u);
    terrain->BuildCollisionCell(false);
    const PQColCell* cell = terrain->GetCollisionInfo().GetCollisionCell();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->GetMesh().triangleCount, 5u);
    for (uint32_t t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        // The ash strip lies at y = 1 in the model; its first corner at x = t - 2.
        const bool ash = t >= 2;
        const Vec3 model{float(ash ? t - 2 : t), ash ? 1.0f : 0.0f, 0.0f};
        const Vec3 placed = Vec3TransformCoord(model, world);
        const Vec3 corner = CellVertex(*cell, t, 0);
        EXPECT_FLOAT_EQ(corner.x, placed.x);
        EXPECT_FLOAT_EQ(corner.y, placed.y);
        EXPECT_FLOAT_EQ(corner.z, placed.z);
        EXPECT_EQ(cell->GetMaterial(t), nullptr);  // without materials
    }
    delete terrain;
}

// Materials come from the material parts' shaders; a list that begins with the raw geometry
// gives the first materials to the first material part all the same.
TEST_F(TerrainModelTest, MaterialsFollowTheMaterialPartsWhateverLeadsTheList) {
    int rockMarker = 0, ashMarker = 0;
    auto* rock = reinterpret_cast<ResourceMaterial*>(&rockMarker);
    auto* ash = reinterpret_cast<ResourceMaterial*>(&ashMarker);
    m_Materials.byShader = {{m_Rock->GetShader(), rock}, {m_Ash->GetShader(), ash}};
    for (const bool rawFirst : {false, true}) {
        SCOPED_TRACE(rawFirst);
        ModelTerrain* terrain =
            Terrain(rawFirst ? "Led" : "Plain", {{m_Rock->GetShader(), Strip(2, 0)}, {m_Ash->GetShader(), Strip(1, 1)}},
                    MatrixIdentity(), rawFirst);
        terrain->BuildCollisionCell(true);
        const PQColCell* cell = terrain->GetCollisionInfo().GetCollisionCell();
        ASSERT_EQ(cell->GetMesh().triangleCount, 3u);
        EXPECT_EQ(cell->GetMaterial(0), rock);
        EXPECT_EQ(cell->GetMaterial(1), rock);
        EXPECT_EQ(cell->GetMaterial(2), ash);
        delete terrain;
    }
}

// Objects of 100 and 50 vertices: the second one's triangles start at vertex 100.
TEST_F(TerrainModelTest, SharedArraysTakeEachObjectAtItsVertexBase) {
    auto place = [](const std::string& name, RenModelRigid* model, const Matrix44& world) {
        return terrain_test::Terrain(name, terrain_test::ModelResource("Model_" + name, model), world, nullptr);
    };
    ModelTerrain* first = place("First", terrain_test::BuildStripModel(m_Rock->GetShader(), 100, {0, 0, 0}),
                                MatrixIdentity());
    ModelTerrain* second = place("Second", terrain_test::BuildStripModel(m_Ash->GetShader(), 50, {0, 0, 0}),
                                 MatrixTranslation(0, 0, 10));
    uint32_t v1 = 0, t1 = 0, v2 = 0, t2 = 0;
    first->GetCollisionSizes(v1, t1);
    second->GetCollisionSizes(v2, t2);
    ASSERT_EQ(v1, 100u);
    ASSERT_EQ(v2, 50u);
    EXPECT_EQ(t1, 98u);
    std::vector<uint32_t> triangles(size_t(t1 + t2) * 3);
    std::vector<float> vertices(size_t(v1 + v2) * 3);
    std::vector<const ResourceMaterial*> materials(t1 + t2, reinterpret_cast<const ResourceMaterial*>(1));
    ModelTerrain::CollisionCursor cursor{0, triangles.data(), vertices.data(), materials.data()};
    first->AppendCollisionMesh(cursor);
    EXPECT_EQ(cursor.vertexBase, 100u);
    second->AppendCollisionMesh(cursor);
    EXPECT_EQ(cursor.vertexBase, 150u);
    EXPECT_EQ(cursor.triangles, triangles.data() + triangles.size());
    EXPECT_EQ(cursor.vertices, vertices.data() + vertices.size());
    // The second object's first triangle: its vertices 0, 1 and 2 after the first's 100.
    EXPECT_EQ(triangles[size_t(t1) * 3], 100u);
    EXPECT_EQ(triangles[size_t(t1) * 3 + 1], 101u);
    EXPECT_EQ(triangles[size_t(t1) * 3 + 2], 102u);
    EXPECT_FLOAT_EQ(vertices[100 * 3 + 2], 10.0f);
    EXPECT_EQ(materials.back(), nullptr);  // no material service knows the shader
    delete first;
    delete second;
}

// A cell built again holds the new triangles alone; the old arrays are freed (the sanitizer
// watches) and nothing is doubled.
TEST_F(TerrainModelTest, ABuildReplacesTheCellsArrays) {
    ModelTerrain* terrain = Terrain("Twice", {{m_Rock->GetShader(), Strip(4, 0)}}, MatrixIdentity());
    terrain->BuildCollisionCell(false);
    terrain->GetMatrix() = MatrixTranslation(0, 3, 0);
    terrain->OnMatrixChanged();
    terrain->BuildCollisionCell(false);
    const PQColCell* cell = terrain->GetCollisionInfo().GetCollisionCell();
    EXPECT_EQ(cell->GetMesh().triangleCount, 4u);
    EXPECT_EQ(cell->GetMesh().vertexCount, 12u);
    EXPECT_FLOAT_EQ(CellVertex(*cell, 0, 0).y, 3.0f);
    EXPECT_EQ(terrain->GetCollisionBuildCount(), 2u);
    // Without a rigid model there is nothing to give.
    auto* bare = new ModelTerrain;
    uint32_t vertices = 7, triangles = 7;
    bare->GetCollisionSizes(vertices, triangles);
    EXPECT_EQ(vertices + triangles, 0u);
    bare->BuildCollisionCell(true);
    EXPECT_FALSE(bare->GetCollisionInfo().GetCollisionCell()->HasMesh());
    delete bare;
    delete terrain;
}

}  // namespace
