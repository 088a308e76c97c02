// The session's terrain passes over terrain models made in memory: the level's terrain is cut by
// zone, compiled and written as its two files, then read back in its place; an unchanged level
// loads the file without cutting, and every change the signature records cuts again; the files'
// records against fixtures made here; failures that must not lose the ground; the level's
// collision data joining every terrain object at its vertex base.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <functional>
#include <sstream>
#include <tuple>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "level_support.h"
#include "models/CompiledModelRecords.h"
#include "models/CompiledTerrain.h"
#include "models/ModelTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "particles/materials/MaterialManager.h"
#include "particles/materials/ResourceMaterial.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenModelKinds.h"
#include "packages/CompiledFiles.h"
#include "packages/FileSystem.h"
#include "packages/PackFile.h"
#include "render/shaders/RenShaderKinds.h"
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

AABoundingBox WorldBox(Vec3 minimum, Vec3 maximum) {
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
        CompiledTerrain::SetLevel("Level_Quarry", GameSession::GetHost().GetLevelFolder("Level_Quarry"));
        m_RootZone = session.CreateRootContext(true);
        m_RootZone->SetName("Quarry_Root");
        m_RootZone->GetWorldBox() = WorldBox({-100, -100, -100}, {100, 100, 100});
        m_Zone = new WorldObjectContext;
        m_Zone->SetName("Zone");
        m_Zone->GetWorldBox() = WorldBox({0, 0, 0}, {10, 10, 10});
        m_RootZone->AddChild(m_Zone);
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

public:
    // A level for the signature: the ridge in the zone, a vertex-lit lamp lighting terrain only,
    // and a zone without terrain.
    void BuildSignatureLevel() {
        NewLevel();
        Ground("Ridge", m_Zone);
        Lamp("Lamp", {5, 5, 5});
        auto* empty = new WorldObjectContext;
        empty->SetName("Empty");
        empty->GetWorldBox() = WorldBox({-50, -50, -50}, {-40, -40, -40});
        m_RootZone->AddChild(empty);
    }
    WorldObjectLight* Lamp(const std::string& name, const Vec3& at) {
        auto* light = new WorldObjectLight;
        light->SetName(name);
        light->SetType(LIGHT_POINT);
        light->SetInfluence(LIGHTINFLUENCE_TERRAIN);
        light->SetPriority(LIGHTPRIORITY_LOWEST);
        light->SetPosition(at);
        light->UpdateContext();
        return light;
    }
    template <class T>
    T* Find(const std::string& name) {
        return ObjectRegistry::Instance().FindLiveAs<T>(ObjectRegistry::Instance().FindByName(name));
    }
    void Move(const std::string& name, float by) {
        auto* terrain = Find<ModelTerrain>(name);
        terrain->GetMatrix().m[3][0] += by;
        terrain->OnMatrixChanged();
    }
    void Resize(float by) {
        AABoundingBox box = m_Zone->GetWorldBox();
        box.Set(box.GetMin(), box.GetMax() + Vec3{by, 0, 0});
        m_Zone->GetWorldBox() = box;
    }
    static void SetZoneProperty(WorldObjectContext* zone, const std::string& name, const std::string& value) {
        zone->GetVariableSet()->Find(name)->FromString(value, true);
        zone->ReadVariables();
    }
    void TouchModel(int seconds) {
        const fs::path model = fs::path(DataFolder()) / "Models/Ridge.x";
        fs::create_directories(model.parent_path());
        std::ofstream(model) << "xof 0303txt 0032\n";
        fs::last_write_time(model, fs::last_write_time(SignatureFile()) + std::chrono::seconds(seconds));
    }
    fs::path SignatureFile() const {
        return fs::path(DataFolder()) / "OV/Level_Quarry/CompiledAssets/Level_Quarry_CompiledTerrain_Signature.qmt";
    }
    // The signature built a second ago, so that files touched around it are older or newer.
    void BuildSignatureASecondAgo() {
        CompiledTerrain::Instance().BuildSignature();
        fs::last_write_time(SignatureFile(), fs::file_time_type::clock::now() - std::chrono::seconds(1));
    }
    static size_t CountLines(const std::string& text, const std::string& part) {
        size_t count = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) count += line.find(part) != std::string::npos;
        return count;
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
    WorldObjectContext* m_RootZone = nullptr;
    WorldObjectContext* m_Zone = nullptr;
    std::string DataFolder() const { return LevelTest::m_Root.Path(); }
};

TEST_F(TerrainPassesTest, TerrainOutsideItsContextIsCutFromTheRoot) {
    auto* onFaces = Ground<DetailTerrain>("OnFaces", m_Zone, 0, 0, 10, 0);
    auto* sticksOut = Ground<DetailTerrain>("SticksOut", m_Zone, 5, 5, 6, 5);
    Ground("Plain", m_Zone);
    g_Progress.clear();
    Session().PrepareCompiledTerrain();
    EXPECT_EQ(onFaces->GetContext(), m_Zone);
    EXPECT_EQ(sticksOut->GetContext(), m_RootZone);
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Plain"), nullptr);  // carried compiled
    EXPECT_EQ(g_Progress.front(), (Progress{"Cutting terrain...", 0, 0}));
    EXPECT_EQ(g_Progress[1], (Progress{"Cutting terrain...", 1, 0}));
}

// The first start cuts, compiles and writes both files; an unchanged start reads them without
// cutting; the terrain models go and one compiled object per zone with terrain takes their
// place, its triangles those inside its zone's box.
TEST_F(TerrainPassesTest, AnUnchangedLevelLoadsItsCompiledTerrainWithoutCutting) {
    Ground("Ridge", m_RootZone, -4, 2, 10, 5);  // from x = -4 to 6: across the zone's face x = 0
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
        EXPECT_EQ(object->GetContext(), inZone ? m_Zone : m_RootZone) << object->GetName();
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
    // The materials know the ground by the one shader each is drawn with now, the file's: the
    // shaders the cut gave them went with the ridge's model.
    auto readShaderOnly = [this] {
        for (ResourceMaterial* material : {m_Stone, m_Cinder}) {
            ASSERT_EQ(material->GetShaders().size(), 1u) << material->GetMaterialName();
            bool read = false;
            for (auto& entry : CompiledTerrain::Instance().GetReferenceMap())
                read |= entry.second.Get() && entry.second.Get()->GetShader() == material->GetShaders()[0];
            EXPECT_TRUE(read) << material->GetMaterialName();
        }
    };
    readShaderOnly();
    const std::string file = Bytes("OV/Level_Quarry/CompiledAssets/Level_Quarry_CompiledTerrain.qmt");

    NewLevel();
    g_Progress.clear();
    Ground("Ridge", m_RootZone, -4, 2, 10, 5);
    Session().PrepareCompiledTerrain();
    EXPECT_EQ(Reports("Cutting terrain..."), 0u);
    EXPECT_EQ(g_Progress.front(), (Progress{"Loading compiled terrain...", 0, 0}));
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Ridge"), nullptr);
    EXPECT_EQ(Compiled().size(), 2u);
    EXPECT_EQ(Bytes("OV/Level_Quarry/CompiledAssets/Level_Quarry_CompiledTerrain.qmt"), file);
    readShaderOnly();

    // The ridge moved: cut again.
    NewLevel();
    ModelTerrain* moved = Ground("Ridge", m_RootZone, -4, 2, 10, 5);
    moved->GetMatrix() = MatrixTranslation(0, 0, 0.5f);
    moved->OnMatrixChanged();
    g_Progress.clear();
    Session().PrepareCompiledTerrain();
    EXPECT_GT(Reports("Cutting terrain..."), 0u);
    EXPECT_EQ(Compiled().size(), 2u);
}

// Ground that passes the level's own box is the root's to show and to stand on: the compiled
// object the cut gives the root keeps it in the level, and so does the same object read back.
TEST_F(TerrainPassesTest, GroundPastTheLevelsBoxStaysInTheLevelWhenItsCompiledTerrainIsRead) {
    const auto inRoot = [this] {
        for (ModelTerrainCompiled* object : Compiled())
            if (object->GetName() == "TerrainCompiled_For_Quarry_Root") return object->GetContext() == m_RootZone;
        return false;
    };
    Ground("Spill", m_RootZone, 95, 2, 10, 5);  // from x = 95 to 105: past the root's face x = 100
    Session().PrepareCompiledTerrain();
    EXPECT_GT(Reports("Cutting terrain..."), 0u);
    EXPECT_TRUE(inRoot());
    NewLevel();
    g_Progress.clear();
    Ground("Spill", m_RootZone, 95, 2, 10, 5);
    Session().PrepareCompiledTerrain();
    EXPECT_EQ(Reports("Cutting terrain..."), 0u);
    EXPECT_TRUE(inRoot());
}

// What the signature records, changed one at a time after a first build: each change but the
// removal of a zone without terrain makes it stale.
TEST_F(TerrainPassesTest, EveryRecordedChangeMakesTheSignatureStale) {
    struct Case {
        const char* what;
        std::function<void(TerrainPassesTest&)> change;
        bool current;
    };
    const std::vector<Case> cases = {
        {"nothing", [](TerrainPassesTest&) {}, true},
        {"a matrix value moved by 0.00005", [](TerrainPassesTest& t) { t.Move("Ridge", 0.00005f); }, true},
        {"a matrix value moved by 0.0002", [](TerrainPassesTest& t) { t.Move("Ridge", 0.0002f); }, false},
        {"a matrix value that is not a number",
         [](TerrainPassesTest& t) { t.Move("Ridge", std::numeric_limits<float>::quiet_NaN()); }, false},
        {"a zone's box moved by 0.0005", [](TerrainPassesTest& t) { t.Resize(0.0005f); }, true},
        {"a zone's box moved by 0.002", [](TerrainPassesTest& t) { t.Resize(0.002f); }, false},
        {"\"TerrainShadow\" toggled",
         [](TerrainPassesTest& t) { t.SetZoneProperty(t.m_Zone, "TerrainShadow", "0"); }, false},
        {"a vertex-lit light added", [](TerrainPassesTest& t) { t.Lamp("Lamp_Second", {2, 2, 2}); }, false},
        {"a vertex-lit light removed", [](TerrainPassesTest& t) { delete t.Find<WorldObjectLight>("Lamp"); }, false},
        {"a vertex-lit light moved",
         [](TerrainPassesTest& t) { t.Find<WorldObjectLight>("Lamp")->SetPosition({6, 6, 6}); }, false},
        {"the model file written after the signature", [](TerrainPassesTest& t) { t.TouchModel(+5); }, false},
        {"the model file older than the signature", [](TerrainPassesTest& t) { t.TouchModel(-5); }, true},
        {"a zone without terrain removed", [](TerrainPassesTest& t) { delete t.Find<WorldObjectContext>("Empty"); },
         true},
        {"a terrain model without a model added",
         [](TerrainPassesTest& t) {
             auto* bare = new ModelTerrain;
             bare->SetName("Bare");
             bare->AddToContext(t.m_Zone);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSignatureLevel();
        BuildSignatureASecondAgo();  // the model file is touched around it
        c.change(*this);
        EXPECT_EQ(CompiledTerrain::Instance().IsSignatureCurrent(), c.current);
    }
    // Restoring a saved game uses the compiled terrain without a look at the signature.
    BuildSignatureLevel();
    CompiledTerrain::Instance().BuildSignature();
    Move("Ridge", 1.0f);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    EXPECT_TRUE(CompiledTerrain::Instance().IsSignatureCurrent());
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_FALSE(CompiledTerrain::Instance().IsSignatureCurrent());
}

// A zone outside the level's tree (a context read from a file that should hold none) is no part
// of the terrain the build cut: it leaves the signature current, until it joins the level.
TEST_F(TerrainPassesTest, AZoneOutsideTheLevelsTreeLeavesTheSignatureCurrent) {
    BuildSignatureLevel();
    BuildSignatureASecondAgo();
    auto loose = std::make_unique<WorldObjectContext>();
    loose->SetName("Loose");
    loose->GetWorldBox() = WorldBox({20, 20, 20}, {30, 30, 30});
    EXPECT_TRUE(CompiledTerrain::Instance().IsSignatureCurrent());
    m_RootZone->AddChild(loose.release());
    EXPECT_FALSE(CompiledTerrain::Instance().IsSignatureCurrent());
}

// A signature shipped in a pack is current whatever it holds; one with another tag or version on
// disk is not.
TEST_F(TerrainPassesTest, APackedSignatureIsCurrentAndAnotherVersionIsNot) {
    BuildSignatureLevel();
    const std::string folder = "OV/Level_Quarry/CompiledAssets/";
    const std::string name = "Level_Quarry_CompiledTerrain_Signature.qmt";
    for (const auto& [what, at, value] : {std::tuple{"another tag", size_t(0), 'X'}, std::tuple{"another minor", size_t(10), '\3'},
                                          std::tuple{"another major", size_t(9), '\2'}}) {
        SCOPED_TRACE(what);
        CompiledTerrain::Instance().BuildSignature();
        std::string bytes = Read(folder + name);
        ASSERT_GT(bytes.size(), at);
        bytes[at] = value;
        Write(folder + name, bytes);
        EXPECT_FALSE(CompiledTerrain::Instance().IsSignatureCurrent());
    }
    fs::remove(fs::path(DataFolder()) / folder / name);
    const std::string root = DataRootNode().GetFullPath();
    packwriter::WritePack(root + "Packs\\quarry.brsk", root, {{"OV\\Level_Quarry\\CompiledAssets\\" + name, "not a signature"}});
    PackFile* pack = OpenPackFile(root + "Packs\\quarry.brsk", root, true);
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(CompiledTerrain::Instance().IsSignatureCurrent());
    pack->Close();
    delete pack;
}

// The level's files written twice in a row are the same bytes: the shader resources get their
// own names back after each write. A record is its parts one after the other.
TEST_F(TerrainPassesTest, TwoWritesAreTheSameAndARecordIsItsParts) {
    Ground("Ridge", m_RootZone, -4, 2, 10, 5);
    CompiledTerrain& compiled = CompiledTerrain::Instance();
    compiled.BuildSignature();
    new ModelTerrainCompiled(m_RootZone, nullptr);
    for (ModelTerrainCompiled* object : Compiled()) object->Compile();
    ASSERT_TRUE(compiled.Save());
    const std::vector<uint8_t> first = compiled.GetWrittenBytes();
    EXPECT_EQ(m_Rock->GetName(), "Shader_Quarry_Rock");
    ASSERT_TRUE(compiled.Save());
    EXPECT_EQ(compiled.GetWrittenBytes(), first);
    const std::string text(first.begin(), first.end());
    EXPECT_NE(text.find(std::string("QMTMat_Shader_Quarry_Rock") + '\0'), std::string::npos);

    // The zone's record against its parts, put together here.
    ModelTerrainCompiled* zone = nullptr;
    for (ModelTerrainCompiled* object : Compiled())
        if (object->GetName() == "TerrainCompiled_For_Zone") zone = object;
    ASSERT_NE(zone, nullptr);
    std::vector<uint8_t> expected;
    {
        FileWriter parts;
        parts.WriteString("TerrainCompiled_For_Zone");
        for (float f : {zone->GetModelBox().GetMin().x, zone->GetModelBox().GetMin().y, zone->GetModelBox().GetMin().z,
                        zone->GetModelBox().GetMax().x, zone->GetModelBox().GetMax().y, zone->GetModelBox().GetMax().z})
            parts.WriteU32(f);
        parts.WriteU8(0);  // no sub-zones
        parts.WriteU8(0);  // no static volume
        parts.WriteU32(zone->GetExtrusionDepth());
        ASSERT_TRUE(WriteRenModelRecord(parts, *zone->GetCompiledModel(), compiled.GetReferenceMap()));
        // The cell's triangles name the zone's materials by their place in the map: ash first.
        const PQColCell* cell = zone->GetCollisionInfo().GetCollisionCell();
        ASSERT_TRUE(cell->HasMesh());
        std::vector<uint32_t> indices;
        for (uint32_t t = 0; t < cell->GetMesh().triangleCount; ++t) {
            const ResourceMaterial* material = cell->GetMaterial(t);
            ASSERT_TRUE(material == m_Stone || material == m_Cinder) << t;
            indices.push_back(material == m_Cinder ? 0 : 1);
        }
        std::vector<uint8_t> bytes;
        cell->SaveBytes(bytes, indices);
        parts.WriteBytes(bytes.data(), bytes.size());
        parts.WriteU8(0);  // no depth map
        expected = parts.TakeBytes();
    }
    FileWriter record;
    ASSERT_TRUE(zone->WriteRecord(record, compiled.GetReferenceMap(), compiled.GetMaterialMap()));
    EXPECT_EQ(record.GetBytes(), expected);
    for (ModelTerrainCompiled* object : Compiled()) delete object;

    // Read back, then written again: the same file.
    compiled.SetKeepSourceData(true);
    ASSERT_TRUE(compiled.Load());
    FileWriter again;
    ASSERT_TRUE(compiled.Write(again));
    EXPECT_EQ(again.GetBytes(), first);
}

// The compiled terrain file missing, cut short or of another version: nothing changes in the
// level. Read: the terrain models go and the vertex-lit lights of the terrain alone go off.
TEST_F(TerrainPassesTest, ALoadChangesTheLevelOnlyWhenItReadsTheWholeFile) {
    Ground("Ridge", m_RootZone, -4, 2, 10, 5);
    WorldObjectLight* terrainOnly = Lamp("Lamp", {5, 5, 5});
    WorldObjectLight* both = Lamp("Lamp_Both", {5, 5, 4});
    both->SetInfluence(LIGHTINFLUENCE_BOTH);
    EXPECT_FALSE(CompiledTerrain::Instance().Load());
    EXPECT_NE(ObjectRegistry::Instance().FindByName("Ridge"), nullptr);
    EXPECT_TRUE(terrainOnly->IsOn());

    // A good file of two zones, from a level beside this one.
    const std::string path = "OV/Level_Quarry/CompiledAssets/Level_Quarry_CompiledTerrain.qmt";
    Session().PrepareCompiledTerrain();
    const std::string good = Read(path);
    ASSERT_EQ(Compiled().size(), 2u);
    NewLevel();
    Ground("Ridge", m_RootZone, -4, 2, 10, 5);
    terrainOnly = Lamp("Lamp", {5, 5, 5});
    CompiledTerrain& compiled = CompiledTerrain::Instance();
    // The second record cut short, then its bytes' count past the end, then another version.
    const size_t second = good.rfind("TerrainCompiled_For_");
    ASSERT_NE(second, std::string::npos);
    for (const auto& [what, bytes] : {std::pair{"the second record cut short", good.substr(0, second + 40)},
                                      std::pair{"the object count past the end", [&] {
                                                    std::string b = good;
                                                    b.resize(second);
                                                    return b;
                                                }()},
                                      std::pair{"version 1.12", [&] {
                                                    std::string b = good;
                                                    b[5] = 12;
                                                    return b;
                                                }()},
                                      // The rock parts' key named with the ash resource in the
                                      // last record: the key then holds ash, and the rock the
                                      // first record draws with is in no entry to be written
                                      // back under.
                                      std::pair{"a later record's key naming another resource", [&] {
                                                    const std::string rock = std::string("CompiledTerrainMaterial_1") +
                                                                             '\0' + "QMTMat_Shader_Quarry_Rock" + '\0';
                                                    const size_t at = good.rfind(rock);
                                                    std::string b = good;
                                                    if (at > second)
                                                        b.replace(at, rock.size(),
                                                                  std::string("CompiledTerrainMaterial_1") + '\0' +
                                                                      "QMTMat_Shader_Quarry_Ash" + '\0');
                                                    return b;
                                                }()}}) {
        SCOPED_TRACE(what);
        Write(path, bytes);
        EXPECT_FALSE(compiled.Load());
        EXPECT_NE(ObjectRegistry::Instance().FindByName("Ridge"), nullptr);
        EXPECT_TRUE(terrainOnly->IsOn());
        EXPECT_TRUE(Compiled().empty());  // the first record's object went with the failure
    }
    Write(path, good);
    ASSERT_TRUE(compiled.Load());
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Ridge"), nullptr);
    EXPECT_FALSE(terrainOnly->IsOn());
    EXPECT_EQ(Compiled().size(), 2u);

    if (const char* seeds = std::getenv("TOLVENAR_WRITE_TERRAIN_SEEDS")) {
        // The fuzz target's seeds from a small ground of eight triangles across the zone's face:
        // both files whole and the compiled one cut short, of another tag, of another version
        // and with its first count past the end.
        NewLevel();
        Ground("Ridge", m_RootZone, -1, 2, 2, 5);
        Lamp("Lamp", {5, 5, 5});
        Session().PrepareCompiledTerrain();
        const std::string small = Read(path);
        const std::string signature =
            Read("OV/Level_Quarry/CompiledAssets/Level_Quarry_CompiledTerrain_Signature.qmt");
        std::string tag = small, version = small, count = small;
        tag[0] = 'X';
        version[5] = 12;
        count[8] = count[9] = '\xff';  // the resource map's count, after the header
        for (const auto& [name, bytes] : {std::pair{"seed-two-zones", small},
                                          std::pair{"seed-two-zones-cut", small.substr(0, small.size() * 2 / 3)},
                                          std::pair{"seed-wrong-tag", tag},
                                          std::pair{"seed-version-1-12", version},
                                          std::pair{"seed-map-count-past-end", count},
                                          std::pair{"seed-signature", signature}})
            std::ofstream(std::string(seeds) + "/" + name, std::ios::binary) << bytes;
    }
}

// An installation that cannot take the compiled terrain keeps it in the user's copy, which the
// next start reads; when the user's cache cannot take it either, that is said once and the level
// keeps its ground, read back from the bytes the save made.
TEST_F(TerrainPassesTest, AFileThatCannotBeWrittenLeavesTheGroundInPlay) {
    Ground("Ridge", m_RootZone, -4, 2, 10, 5);
    // A file where the folder would go.
    Write("OV/Level_Quarry/CompiledAssets", "in the way");
    const std::string installed = CompiledTerrain::GetFilePath();
    const std::string copy = compiledfiles::UserCopyPath(installed);
    ASSERT_FALSE(copy.empty());
    auto groundInPlay = [this] {
        EXPECT_EQ(ObjectRegistry::Instance().FindByName("Ridge"), nullptr);
        EXPECT_EQ(Compiled().size(), 2u);
        for (ModelTerrainCompiled* object : Compiled()) {
            ASSERT_NE(object->GetCompiledModel(), nullptr);
            EXPECT_TRUE(object->GetCollisionInfo().GetCollisionCell()->HasMesh());
        }
    };
    compiledfiles::ForgetSaid();
    {
        StderrCapture capture;
        Session().PrepareCompiledTerrain();
        // The user's copy took both files: nothing is said of them.
        EXPECT_EQ(CountLines(capture.Text(), "Level_Quarry_CompiledTerrain"), 0u) << capture.Text();
    }
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(compiledfiles::UserCopyPath(CompiledTerrain::GetSignaturePath())));
    groundInPlay();
    NewLevel();
    g_Progress.clear();
    Ground("Ridge", m_RootZone, -4, 2, 10, 5);
    Session().PrepareCompiledTerrain();
    EXPECT_EQ(Reports("Cutting terrain..."), 0u);
    groundInPlay();

    // Neither can take it: the user's cache is a file too.
    compiledfiles::Delete(installed);
    compiledfiles::Delete(CompiledTerrain::GetSignaturePath());
    const char* cache = std::getenv("TOLVENAR_CACHE_DIR");
    const std::string saved = cache ? cache : "";
    const fs::path blocked = fs::path(DataFolder()) / "cache_in_the_way";
    std::ofstream(blocked) << "in the way";
    setenv("TOLVENAR_CACHE_DIR", blocked.c_str(), 1);
    NewLevel();
    Ground("Ridge", m_RootZone, -4, 2, 10, 5);
    std::string said;
    {
        StderrCapture capture;
        Session().PrepareCompiledTerrain();
        said = capture.Text();
    }
    if (cache) setenv("TOLVENAR_CACHE_DIR", saved.c_str(), 1);
    else unsetenv("TOLVENAR_CACHE_DIR");
    EXPECT_EQ(CountLines(said, "Level_Quarry_CompiledTerrain"), 1u) << said;
    groundInPlay();
}

// A zone drawn only by raw-geometry or shadow shaders gets no model; a shader's group larger
// than 16-bit indices allow is drawn in several parts, none of its triangles left out.
TEST_F(TerrainPassesTest, PartsHoldWhatSixteenBitIndicesCanAndRawGeometryMakesNoModel) {
    RenModelRigid* raw = terrain_test::BuildModel({{RenShaderRawGeometry::Shared(false),
                                                    terrain_test::Grid(1, 1, 3, 1.0f, [](float, float) { return 1.0f; })}});
    terrain_test::Terrain("RawOnly", terrain_test::ModelResource("Model_RawOnly", raw), Matrix44(), m_Zone);
    // 148 x 148 cells: 43,808 triangles of one shader, outside the zone.
    RenModelRigid* wide = terrain_test::BuildIndexedModel(m_Rock->GetShader(), {}, {});
    {
        std::vector<TerrainVertex> vertices;
        std::vector<uint16_t> indices;
        const int cells = 148;
        for (int i = 0; i <= cells; ++i)
            for (int j = 0; j <= cells; ++j) vertices.push_back(terrain_test::Vertex({20.0f + float(i) * 0.5f, 0.0f, float(j) * 0.5f}));
        auto at = [&](int i, int j) { return uint16_t(i * (cells + 1) + j); };
        for (int i = 0; i < cells; ++i)
            for (int j = 0; j < cells; ++j)
                indices.insert(indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        delete wide;
        wide = terrain_test::BuildIndexedModel(m_Rock->GetShader(), vertices, indices);
    }
    terrain_test::Terrain("Wide", terrain_test::ModelResource("Model_Wide", wide), Matrix44(), m_RootZone);
    new ModelTerrainCompiled(m_RootZone, nullptr);
    for (ModelTerrainCompiled* object : Compiled()) object->Compile();
    for (ModelTerrainCompiled* object : Compiled()) {
        SCOPED_TRACE(object->GetName());
        if (object->GetZone() == m_Zone) {
            EXPECT_EQ(object->GetCompiledModel(), nullptr);
            continue;
        }
        ASSERT_NE(object->GetCompiledModel(), nullptr);
        uint32_t triangles = 0, parts = 0;
        for (RenModelComponentRef* item : *object->GetCompiledModel()->GetSourceItems()) {
            if (item->shader != m_Rock->GetShader()) continue;
            EXPECT_LE(item->component->primitiveCount, ModelTerrainCompiled::kMaxPartTriangles);
            triangles += item->component->primitiveCount;
            ++parts;
        }
        EXPECT_EQ(triangles, 148u * 148u * 2u);
        EXPECT_EQ(parts, 3u);
    }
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
