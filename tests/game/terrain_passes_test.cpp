// The session's terrain passes over terrain models made in memory: the level's terrain is cut by
// zone, compiled and written as its two files, then read back in its place; an unchanged level
// loads the file without cutting, and every change the signature records cuts again; the files'
// records against fixtures made here; failures that must not lose the ground; the level's
// collision data joining every terrain object at its vertex base.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <tuple>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "level_support.h"
#include "models/CompiledModelRecords.h"
#include "models/CompiledTerrain.h"
#include "models/ModelTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "particles/MaterialManager.h"
#include "particles/ResourceMaterial.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenModelKinds.h"
#include "tests/game/PackWriter.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TerrainModels.h"
#include "world/CollisionCellStore.h"
#include "core/PQVariableAbstractRef.h"
#include "world/CollisionInfo.h"
#include "world/MaterialAccess.h"
#include "world/MaterialServices.h"
#include "world/PQColCell.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"

namespace {

namespace fs = std::filesystem;
using level_test::g_Progress;
using level_test::LevelTest;
using level_test::Progress;
using terrain_test::Group;
using terrain_test::Triangle;

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

// Terrain of a derived class is not cut: the load deletes only objects of class ModelTerrain.
class DetailTerrain : public ModelTerrain {
    PQ_DECLARE_CLASS(DetailTerrain)
};

class TerrainPassesTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(new gfx::RecordingSystem()); });
        RenderDevice& device = RenderDevice::Instance();
        if (device.CreateD3D()) device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        SetMaterialServices(&MaterialManager::GetServices());
        SetMaterialAccess(MaterialManager::GetAccess());
        m_Rock = terrain_test::Shader("Shader_Quarry_Rock");
        m_Ash = terrain_test::Shader("Shader_Quarry_Ash");
        m_Stone = Material("QuarryStone");
        m_Cinder = Material("QuarryCinder");
        NewLevel();
    }
    void TearDown() override {
        GameSession::DestroyCurrent();
        SetMaterialServices(nullptr);
        SetMaterialAccess({});
        RenModelRigid::ReleaseSharedBuffers();
        RenModelRigidPreLit::ReleaseSharedBuffers();
        LevelTest::TearDown();
        RenderDevice::DestroyInstance();
        gfx::SetSystemFactory(nullptr);
    }
    // A level of a root zone and a zone from (0, 0, 0) to (10, 10, 10) in it.
    void NewLevel() {
        GameSession::DestroyCurrent();
        CompiledTerrain::DestroyInstance();
        GameSession& session = Start();
        session.SetLevelName("Level_Quarry");
        m_Root = session.CreateRootContext(true);
        m_Root->SetName("Quarry_Root");
        m_Root->GetWorldBox() = Box({-100, -100, -100}, {100, 100, 100});
        m_Zone = new WorldObjectContext;
        m_Zone->SetName("Zone");
        m_Zone->GetWorldBox() = Box({0, 0, 0}, {10, 10, 10});
        m_Root->AddChild(m_Zone);
    }
    // A terrain model of a height field from (x0, z0), rock on the left half, ash on the right.
    template <class T = ModelTerrain>
    T* Ground(const std::string& name, WorldObjectContext* context, float x0 = 2, float z0 = 2, int cells = 3,
              float height = 5) {
        std::vector<TerrainTriangle> all = terrain_test::Grid(x0, z0, cells, 1.0f, [=](float, float) { return height; });
        Group rock{m_Rock->GetShader(), {}}, ash{m_Ash->GetShader(), {}};
        for (size_t i = 0; i < all.size(); ++i) (i < all.size() / 2 ? rock : ash).triangles.push_back(all[i]);
        ResourceObjectModel* resource = terrain_test::ModelResource("Model_" + name, terrain_test::BuildModel({rock, ash}));
        // Its shaders and materials by material name, as a compiled model's resource has them
        // (read before a terrain model shows it, as a level's resources are).
        PQVariableSet* set = resource->GetVariableSet();
        for (const auto& [group, shader, material] :
             {std::tuple{"Materials", "ash", m_Ash->GetName()}, std::tuple{"Materials", "rock", m_Rock->GetName()},
              std::tuple{"PhysicalMaterials", "ash", m_Cinder->GetName()},
              std::tuple{"PhysicalMaterials", "rock", m_Stone->GetName()}}) {
            auto* member = new PQVariableAbstractRef(shader);
            member->FromString(material, true);
            set->FindAs<PQVariableSet>(group)->Add(member);
        }
        resource->ReadVariables();
        auto* terrain = new T;
        terrain->SetName(name);
        terrain->SetModel(resource);
        terrain->GetRenderInstance()->SetVisible(true);
        terrain->UpdateBounds();
        terrain->AddToContext(context);
        // Named after its file once it is held: the model in memory stays as it is (a model
        // not yet loaded would be read from the file at its next hold).
        set->Find("FileName")->FromString("Models\\" + name + ".x", true);
        resource->ReadVariables();
        g_Progress.clear();
        return terrain;
    }
    std::vector<ModelTerrainCompiled*> Compiled() const {
        std::vector<WorldObject*> objects;
        Session().CollectWorldObjects(objects, false);
        std::vector<ModelTerrainCompiled*> out;
        for (WorldObject* object : objects)
            if (auto* compiled = dynamic_cast<ModelTerrainCompiled*>(object)) out.push_back(compiled);
        return out;
    }
    static size_t Reports(const std::string& text) {
        return size_t(std::count_if(g_Progress.begin(), g_Progress.end(),
                                    [&](const Progress& p) { return p.text == text; }));
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(plat::ResolvePath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static ResourceMaterial* Material(const std::string& name) {
        auto* material = new ResourceMaterial;
        material->GetVariableSet()->Find("MaterialName")->FromString(name, true);
        material->ReadVariables();
        return material;
    }

    ResourceMaterial* m_Stone = nullptr;
    ResourceMaterial* m_Cinder = nullptr;
    ResourceShader* m_Rock = nullptr;
    ResourceShader* m_Ash = nullptr;
    WorldObjectContext* m_Root = nullptr;
    WorldObjectContext* m_Zone = nullptr;
};

TEST_F(TerrainPassesTest, TerrainOutsideItsContextIsCutFromTheRoot) {
    auto* onFaces = Ground<DetailTerrain>("OnFaces", m_Zone, 0, 0, 10, 0);
    auto* sticksOut = Ground<DetailTerrain>("SticksOut", m_Zone, 5, 5, 6, 5);
    Ground("Plain", m_Zone);
    g_Progress.clear();
    Session().PrepareCompiledTerrain();
    EXPECT_EQ(onFaces->GetContext(), m_Zone);
    EXPECT_EQ(sticksOut->GetContext(), m_Root);
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Plain"), nullptr);  // carried compiled
    EXPECT_EQ(g_Progress.front(), (Progress{"Cutting terrain...", 0, 0}));
    EXPECT_EQ(g_Progress[1], (Progress{"Cutting terrain...", 1, 0}));
}

// The first start cuts, compiles and writes both files; an unchanged start reads them without
// cutting; the terrain models go and one compiled object per zone with terrain takes their
// place, its triangles those inside its zone's box.
TEST_F(TerrainPassesTest, AnUnchangedLevelLoadsItsCompiledTerrainWithoutCutting) {
    Ground("Ridge", m_Root, -4, 2, 10, 5);  // from x = -4 to 6: across the zone's face x = 0
    Session().PrepareCompiledTerrain();
    EXPECT_GT(Reports("Cutting terrain..."), 0u);
    EXPECT_TRUE(Exists("OV/Level_Quarry/CompiledAssets/Level_Quarry_CompiledTerrain.qmt"));
    EXPECT_TRUE(Exists("OV/Level_Quarry/CompiledAssets/Level_Quarry_CompiledTerrain_Signature.qmt"));
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Ridge"), nullptr);
    std::vector<ModelTerrainCompiled*> compiled = Compiled();
    ASSERT_EQ(compiled.size(), 2u);
    for (ModelTerrainCompiled* object : compiled) {
        ASSERT_NE(object->GetCompiledModel(), nullptr);
        EXPECT_TRUE(object->GetRenderInstance()->IsVisible());
        const bool inZone = object->GetName() == "TerrainCompiled_For_Zone";
        EXPECT_EQ(object->GetContext(), inZone ? m_Zone : m_Root) << object->GetName();
        // The ground is at y = 5 everywhere: a ray down meets the object's own cell there.
        const PQColCell* cell = object->GetCollisionInfo().GetCollisionCell();
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->HasMesh());
        for (uint32_t v = 0; v < cell->GetMesh().vertexCount; ++v) {
            EXPECT_FLOAT_EQ(cell->GetMesh().vertices[v * 3 + 1], 5.0f);
            if (inZone) {
                EXPECT_GE(cell->GetMesh().vertices[v * 3], -1e-4f);
            }
        }
    }
    const std::string file = Bytes("OV/Level_Quarry/CompiledAssets/Level_Quarry_CompiledTerrain.qmt");

    NewLevel();
    g_Progress.clear();
    Ground("Ridge", m_Root, -4, 2, 10, 5);
    Session().PrepareCompiledTerrain();
    EXPECT_EQ(Reports("Cutting terrain..."), 0u);
    EXPECT_EQ(g_Progress.front(), (Progress{"Loading compiled terrain...", 0, 0}));
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Ridge"), nullptr);
    EXPECT_EQ(Compiled().size(), 2u);
    EXPECT_EQ(Bytes("OV/Level_Quarry/CompiledAssets/Level_Quarry_CompiledTerrain.qmt"), file);

    // The ridge moved: cut again.
    NewLevel();
    ModelTerrain* moved = Ground("Ridge", m_Root, -4, 2, 10, 5);
    moved->GetMatrix() = MatrixTranslation(0, 0, 0.5f);
    moved->OnMatrixChanged();
    g_Progress.clear();
    Session().PrepareCompiledTerrain();
    EXPECT_GT(Reports("Cutting terrain..."), 0u);
    EXPECT_EQ(Compiled().size(), 2u);
}

TEST_F(TerrainPassesTest, ALevelWithoutTerrainGivesAnEmptyCellAndNoCompiledObject) {
    Session().GenerateCollisionData();
    EXPECT_EQ(Session().GetTerrainCollisionData().GetTriangleCount(), 0u);
    Session().PrepareCompiledTerrain();
    EXPECT_TRUE(Compiled().empty());
}

// Objects of 10 and 20 vertices: the second one's triangle indices start at 10.
TEST_F(TerrainPassesTest, CollisionDataJoinsTheTerrainAtEachVertexBase) {
    for (const auto& [name, count] : {std::pair<const char*, uint32_t>{"First", 10}, {"Second", 20}}) {
        RenModelRigid* model = terrain_test::BuildStripModel(m_Rock->GetShader(), count, {0, 0, 0});
        terrain_test::Terrain(name, terrain_test::ModelResource(std::string("Model_") + name, model),
                              MatrixTranslation(std::string(name) == "First" ? 0.0f : 5.0f, 0, 0), m_Zone);
    }
    const CollisionCellStore* store = Session().GetCollisionCellStore();
    const size_t cellsBefore = store ? store->GetCells().size() : 0;
    g_Progress.clear();
    Session().GenerateCollisionData();
    const TerrainCollisionData& data = Session().GetTerrainCollisionData();
    EXPECT_EQ(data.GetVertexCount(), 30u);
    EXPECT_EQ(data.GetTriangleCount(), 8u + 18u);
    EXPECT_EQ(data.materials.size(), 26u);
    EXPECT_EQ(data.triangles[8 * 3], 10u);
    EXPECT_EQ(data.triangles[8 * 3 + 1], 11u);
    EXPECT_FLOAT_EQ(data.vertices[10 * 3], 5.0f);
    ASSERT_NE(Session().GetCollisionCellStore(), nullptr);
    ASSERT_EQ(Session().GetCollisionCellStore()->GetCells().size(), cellsBefore + 1);
    EXPECT_TRUE(Session().GetCollisionCellStore()->GetCells().back()->HasMesh());
    EXPECT_EQ(g_Progress.front(), (Progress{"Generating Collision Data...", 0, 0}));
    EXPECT_EQ(g_Progress.back(), (Progress{"Finished Collision Generation...", 1, 0}));
    // Rebuilding the objects' own cells tells compiled terrain apart by its materials.
    Session().RebuildTerrainCollision();
    for (WorldObject* object : m_Zone->GetObjects()) {
        if (auto* terrain = dynamic_cast<ModelTerrain*>(object)) {
            EXPECT_EQ(terrain->GetCollisionBuildCount(), 1u);
        }
    }
}

}  // namespace
