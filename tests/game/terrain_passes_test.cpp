// The session's terrain passes: terrain outside its context's box is cut from the root, an
// unchanged level loads its compiled terrain instead of cutting again, and the level's
// collision data joins every terrain object's triangles at its vertex base.
#include <algorithm>
#include <cstdio>

#include "core/Hash.h"
#include "level_support.h"
#include "models/ModelTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "platform/os/Os.h"
#include "world/CollisionCellStore.h"
#include "world/WorldObjectContext.h"

namespace {

using level_test::g_Progress;
using level_test::LevelTest;
using level_test::Progress;

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

// Terrain of a derived class survives the load of the compiled terrain, which deletes only
// objects of class ModelTerrain itself.
class DetailTerrain : public ModelTerrain {
    PQ_DECLARE_CLASS(DetailTerrain)
};

class TerrainPassesTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        GameSession& session = Start();
        session.SetLevelName("Level_Quarry");
        m_Root = session.CreateRootContext(true);
        m_Zone = new WorldObjectContext;
        m_Zone->SetName("Zone");
        m_Zone->GetWorldBox() = Box({0, 0, 0}, {10, 10, 10});
        m_Root->AddChild(m_Zone);
    }
    template <class T = ModelTerrain>
    T* Terrain(const std::string& name, WorldObjectContext* context, AABoundingBox box) {
        auto* terrain = new T;
        terrain->SetName(name);
        terrain->GetWorldBox() = box;
        terrain->AddToContext(context);
        return terrain;
    }
    // A flat strip of vertexCount vertices and its triangles.
    static void Strip(ModelTerrain* terrain, uint32_t vertexCount, float offset) {
        std::vector<float> vertices;
        std::vector<uint32_t> triangles;
        for (uint32_t i = 0; i < vertexCount; ++i) {
            vertices.insert(vertices.end(), {offset + float(i / 2), 0.0f, float(i % 2)});
            if (i >= 2) triangles.insert(triangles.end(), {i - 2, i - 1, i});
        }
        terrain->SetCollisionMesh(vertices, triangles);
    }
    static size_t CuttingReports() {
        size_t count = 0;
        for (const Progress& p : g_Progress) count += p.text == "Cutting terrain...";
        return count;
    }

    WorldObjectContext* m_Root = nullptr;
    WorldObjectContext* m_Zone = nullptr;
};

TEST_F(TerrainPassesTest, TerrainOutsideItsContextIsCutFromTheRoot) {
    auto* onFaces = Terrain<DetailTerrain>("OnFaces", m_Zone, Box({0, 0, 0}, {10, 10, 10}));
    auto* sticksOut =
        Terrain<DetailTerrain>("SticksOut", m_Zone, Box({0, 0, 0}, {10, 10, 10.001f}));
    Terrain("Plain", m_Zone, Box({1, 1, 1}, {2, 2, 2}));

    Session().PrepareCompiledTerrain();
    EXPECT_EQ(onFaces->GetContext(), m_Zone);
    EXPECT_EQ(sticksOut->GetContext(), m_Root);
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Plain"), nullptr);  // carried compiled
    EXPECT_GE(CuttingReports(), 2u);
    EXPECT_EQ(g_Progress.front(), (Progress{"Cutting terrain...", 0, 0}));
}

TEST_F(TerrainPassesTest, UnchangedLevelLoadsItsCompiledTerrainWithoutCutting) {
    Terrain("Ridge", m_Zone, Box({1, 1, 1}, {2, 2, 2}));
    Terrain("Valley", m_Zone, Box({3, 1, 1}, {4, 2, 2}));
    Session().PrepareCompiledTerrain();
    EXPECT_GT(CuttingReports(), 0u);
    // The compiled terrain now carries the terrain: the plain terrain objects are gone.
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Ridge"), nullptr);
    EXPECT_EQ(CompiledTerrain::Instance().GetLoadedPieceCount(), 1u);

    // The same level started again from unchanged data.
    GameSession::DestroyCurrent();
    g_Progress.clear();
    SetUp();
    Terrain("Ridge", m_Zone, Box({1, 1, 1}, {2, 2, 2}));
    Terrain("Valley", m_Zone, Box({3, 1, 1}, {4, 2, 2}));
    Session().PrepareCompiledTerrain();
    EXPECT_EQ(CuttingReports(), 0u);
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Valley"), nullptr);

    // Changed data is cut again.
    GameSession::DestroyCurrent();
    g_Progress.clear();
    SetUp();
    Terrain("Ridge", m_Zone, Box({1, 1, 1}, {2, 2, 5}));
    Session().PrepareCompiledTerrain();
    EXPECT_GT(CuttingReports(), 0u);
}

// The source signature, worked out as the compiled files in players' folders were made: every
// plain terrain object's name and box ("|%g" six times) in name order, one text hashed.
uint32_t SignatureOf(const std::vector<std::pair<std::string, AABoundingBox>>& pieces) {
    std::vector<std::string> parts;
    for (const auto& [name, box] : pieces) {
        char text[160];
        std::snprintf(text, sizeof text, "|%g %g %g %g %g %g", box.GetMin().x, box.GetMin().y,
                      box.GetMin().z, box.GetMax().x, box.GetMax().y, box.GetMax().z);
        parts.push_back(name + text);
    }
    std::sort(parts.begin(), parts.end());
    Hash hash;
    for (const std::string& part : parts)
        for (unsigned char c : part) hash.Add(c);
    return hash.GetValue();
}

// A level start takes the signature twice, before the cut and after it: a box changed between
// two takings changes it, and the order the pieces come in never does.
TEST_F(TerrainPassesTest, TheSourceSignatureIsTheNamesAndBoxesInNameOrder) {
    std::vector<std::pair<std::string, AABoundingBox>> pieces = {
        {"Ridge", Box({-0.0f, 1.5f, -2.25f}, {1e7f, 2.0f, 3.0f})},
        {"Moor", Box({1e-5f, -1.0f, 0.1f}, {0.2f, 123456.7f, 0.3f})},
        {"Causeway", Box({-5, -5, -5}, {5, 5, 5})},
        {"Shoal", Box({-5, -5, -5}, {5, 5, 5})},  // the same box as another
    };
    std::vector<ModelTerrain*> terrain;
    for (const auto& [name, box] : pieces) terrain.push_back(Terrain(name, m_Zone, box));
    // Not plain terrain: left out.
    terrain.push_back(Terrain<DetailTerrain>("Detail", m_Zone, Box({0, 0, 0}, {1, 1, 1})));
    CompiledTerrain& compiled = CompiledTerrain::Instance();

    compiled.SetSource(terrain);
    const uint32_t first = SignatureOf(pieces);
    EXPECT_EQ(compiled.GetSourceSignature(), first);
    std::reverse(terrain.begin(), terrain.end());
    compiled.SetSource(terrain);
    EXPECT_EQ(compiled.GetSourceSignature(), first);

    const AABoundingBox moved = Box({-0.0f, 1.5f, -2.25f}, {1e7f, 2.0f, 3.5f});
    terrain.back()->GetWorldBox() = moved;  // "Ridge"
    pieces[0].second = moved;
    compiled.SetSource(terrain);
    EXPECT_EQ(compiled.GetSourceSignature(), SignatureOf(pieces));
    EXPECT_NE(compiled.GetSourceSignature(), first);
    // Plus zero where minus zero was is another text.
    terrain.back()->GetWorldBox() = Box({0.0f, 1.5f, -2.25f}, {1e7f, 2.0f, 3.5f});
    pieces[0].second = terrain.back()->GetWorldBox();
    compiled.SetSource(terrain);
    EXPECT_EQ(compiled.GetSourceSignature(), SignatureOf(pieces));

    // The file the level start writes: the signature and the pieces' count on one line.
    std::vector<ModelTerrain*> none;
    compiled.SetSource(none);
    Session().PrepareCompiledTerrain();
    std::ifstream file(plat::ResolvePath(compiled.GetFile()), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "CompiledTerrain " + std::to_string(SignatureOf(pieces)) + " " +
                              std::to_string(compiled.GetLoadedPieceCount()) + "\n");
    EXPECT_GT(compiled.GetLoadedPieceCount(), 0u);
}

TEST_F(TerrainPassesTest, CollisionDataJoinsTheTerrainAtEachVertexBase) {
    Strip(Terrain("First", m_Zone, Box({0, 0, 0}, {5, 1, 1})), 10, 0.0f);
    Strip(Terrain("Second", m_Zone, Box({5, 0, 0}, {10, 1, 1})), 20, 5.0f);

    // Each terrain object keeps a cell of its own; the level-wide cell comes on top.
    const CollisionCellStore* store = Session().GetCollisionCellStore();
    const size_t cellsBefore = store ? store->GetCells().size() : 0;
    Session().GenerateCollisionData();
    const TerrainCollisionData& data = Session().GetTerrainCollisionData();
    EXPECT_EQ(data.GetVertexCount(), 30u);
    EXPECT_EQ(data.GetTriangleCount(), 8u + 18u);
    EXPECT_EQ(data.materials.size(), 26u);
    // The second object's first triangle: its vertices 0, 1, 2 after the first's 10.
    EXPECT_EQ(data.triangles[8 * 3], 10u);
    EXPECT_EQ(data.triangles[8 * 3 + 2], 12u);
    EXPECT_FLOAT_EQ(data.vertices[10 * 3], 5.0f);
    // One new cell in the session's store, with the whole mesh.
    ASSERT_NE(Session().GetCollisionCellStore(), nullptr);
    ASSERT_EQ(Session().GetCollisionCellStore()->GetCells().size(), cellsBefore + 1);
    EXPECT_TRUE(Session().GetCollisionCellStore()->GetCells().back()->HasMesh());
    EXPECT_EQ(g_Progress.front(), (Progress{"Generating Collision Data...", 0, 0}));
    EXPECT_EQ(g_Progress.back(), (Progress{"Finished Collision Generation...", 1, 0}));
}

TEST_F(TerrainPassesTest, LevelWithoutTerrainGivesAnEmptyCell) {
    Session().GenerateCollisionData();
    EXPECT_EQ(Session().GetTerrainCollisionData().GetTriangleCount(), 0u);
    Session().PrepareCompiledTerrain();
    EXPECT_EQ(CompiledTerrain::Instance().GetLoadedPieceCount(), 0u);
}

TEST_F(TerrainPassesTest, MeshIndicesPastTheVerticesAreRefused) {
    ModelTerrain* terrain = Terrain("Broken", m_Zone, Box({0, 0, 0}, {1, 1, 1}));
    terrain->SetCollisionMesh({0, 0, 0, 1, 0, 0, 0, 0, 1, 7}, {0, 1, 2, 0, 1, 99, 5});
    EXPECT_EQ(terrain->GetCollisionVertexCount(), 3u);
    EXPECT_EQ(terrain->GetCollisionTriangleCount(), 2u);
    Session().GenerateCollisionData();
    for (uint32_t index : Session().GetTerrainCollisionData().triangles) EXPECT_LT(index, 3u);
}

TEST_F(TerrainPassesTest, RebuildTellsCompiledTerrainApart) {
    ModelTerrain* plain = Terrain("Plain", m_Zone, Box({1, 1, 1}, {2, 2, 2}));
    auto* compiled = new ModelTerrainCompiled(m_Root);
    Session().RebuildTerrainCollision();
    EXPECT_EQ(plain->GetCollisionRebuildCount(), 1u);
    EXPECT_EQ(compiled->GetCollisionRebuildCount(), 1u);
    EXPECT_EQ(compiled->GetPieces().size(), 1u);
}

}  // namespace
