// A model resource loading its render model from files on disk below a data root of its own:
// the first load imports the ".x" files, writes the compiled file and reads it back; a later
// load reads the compiled file alone; a stale or damaged compiled file is rebuilt without losing
// the render instances; a missing source is reported and leaves the resource without a model.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/DirectoryNode.h"
#include "core/FileManager.h"
#include "models/ResourceObjectModel.h"
#include "models/compile/ShadowVolumeBuilder.h"
#include "render/models/RenModelServices.h"
#include "models/ShaderParams.h"
#include "render/shaders/RenShaderParams.h"
#include "render/models/RenModelInstance.h"
#include "render/shaders/ResourceShader.h"
#include "render/shaders/ResourceShaderTexBlend3.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureManager.h"
#include "tests/models/model_import_support.h"

namespace {

namespace fs = std::filesystem;
using modeltest::HullText;

// A coarse level drawn in the hull's metal: a level's parts must draw with shaders its file names
// (a part whose shader is found nowhere fails its level, which is then left out).
const char* const kTriangle =
    "xof 0303txt 0032\nMesh Coarse { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
    "  MeshMaterialList { 1; 1; 0;; Material Metal { 0.5;0.5;0.5;1;; 10; 0;0;0;; 0;0;0;; "
    "TextureFilename { \"metal.tga\"; } } } }\n";

// An override with a plain block, enough to be re-pointed.
class PlainParams : public ShaderParams {
public:
    const InternedName& GetClassKey() const override {
        static const InternedName key("PlainParams");
        return key;
    }
    ShaderParams* Clone() const override { return new PlainParams; }
    RenShaderParams* GetRenderParams() override { return &m_Block; }

private:
    RenShaderParams m_Block{nullptr};
};

class ModelLoadingTest : public modeltest::ModelFixture {
public:
    void SetUp() override {
        ModelFixture::SetUp();
        const char* run = std::getenv("TOLVENAR_RUNTIME_DIR");
        m_Dir = (fs::path(run ? run : "/tmp") / ("model_loading_" + std::to_string(::getpid()))).string();
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir + "/Models");
        m_SavedRoot = DataRootNode().GetName();
        DataRootNode().SetName(m_Dir);
        FileManager::Instance().SetCompiledAssetFolders(&m_Globals, &m_Level);
    }
    void TearDown() override {
        FileManager::Instance().SetCompiledAssetFolders(nullptr, nullptr);
        DataRootNode().SetName(m_SavedRoot);
        fs::remove_all(m_Dir);
        ModelFixture::TearDown();
    }

    // A file below the data root, written an hour ago (so that anything written now is newer).
    void Put(const std::string& name, const std::string& text, int hoursFromNow = -1) {
        std::ofstream(m_Dir + "/" + name, std::ios::binary) << text;
        SetTime(m_Dir + "/" + name, hoursFromNow);
    }
    static void SetTime(const std::string& path, int hoursFromNow) {
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::hours(hoursFromNow));
    }
    std::string Compiled(const std::string& model) const { return m_Dir + "/Level/CompiledAssets/Models/" + model + ".qmm"; }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static ResourceObjectModel* MakeModel(const std::string& name, const std::string& file) {
        auto* model = new ResourceObjectModel;
        model->SetName(name);
        model->GetVariableSet()->Find("FileName")->FromString(file, true);
        model->ReadVariables();
        return model;
    }
    static size_t LevelCount(const ResourceObjectModel& model) { return model.GetDetailModels().size(); }
    static uint32_t BaseVertices(const ResourceObjectModel& model) {
        RenModel* render = model.GetRenderModel();
        return render && render->GetMainMesh() ? render->GetMainMesh()->GetVertexCount() : 0;
    }

    std::string m_Dir;
    std::string m_SavedRoot;
    DirectoryNode m_Globals{"Globals", &DataRootNode()};
    DirectoryNode m_Level{"Level", &DataRootNode()};
};

TEST_F(ModelLoadingTest, FirstLoadImportsAndCompilesTheNextReadsTheCompiledFileAlone) {
    Put("Models/hull.x", HullText());
    Put("Models/hull_B.x", kTriangle);
    ResourceObjectModel* model = MakeModel("Model_Hull", "Models\\hull.x");
    model->Load();
    ASSERT_TRUE(model->IsLoaded());
    ASSERT_NE(model->GetRenderModel(), nullptr);
    EXPECT_EQ(LevelCount(*model), 2u);
    const uint32_t vertices = BaseVertices(*model);
    EXPECT_GT(vertices, 0u);
    // What runs is what the file holds: the model read back keeps no import data.
    EXPECT_EQ(model->GetRenderModel()->GetSourceMainMesh(), nullptr);
    ASSERT_TRUE(fs::exists(Compiled("Model_Hull")));
    ASSERT_EQ(model->GetRenderMaterials().count("metal"), 1u);
    ResourceShader* metal = model->GetRenderMaterials().at("metal").Get();
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->GetModelUseCount(), 1);
    // Every render material has a physical one (the default without a better one).
    EXPECT_EQ(model->GetPhysicalMaterials().size(), model->GetRenderMaterials().size());
    EXPECT_GT(model->GetMemorySize(), 0);
    const std::string bytes = Bytes(Compiled("Model_Hull"));

    // A later load reads the compiled file alone: nothing is written again.
    model->Unload();
    EXPECT_EQ(model->GetRenderModel(), nullptr);
    const auto written = fs::last_write_time(Compiled("Model_Hull"));
    model->Load();
    ASSERT_NE(model->GetRenderModel(), nullptr);
    EXPECT_EQ(LevelCount(*model), 2u);
    EXPECT_EQ(BaseVertices(*model), vertices);
    EXPECT_EQ(Bytes(Compiled("Model_Hull")), bytes);
    EXPECT_EQ(fs::last_write_time(Compiled("Model_Hull")), written);

    // Without its sources the compiled file cannot be checked: it is refused in one line.
    model->Unload();
    fs::remove(m_Dir + "/Models/hull.x");
    fs::remove(m_Dir + "/Models/hull_B.x");
    testing::internal::CaptureStderr();
    model->Load();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(model->GetRenderModel(), nullptr);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(Compiled("Model_Hull")), std::string::npos) << said;
    EXPECT_NE(said.find("is missing; the model is not loaded"), std::string::npos) << said;
    delete model;
}

// Whatever happens to a compiled file (a bit flipped anywhere, cut anywhere, bytes appended,
// another model's file in its place, its source replaced by an older copy), the next load
// rebuilds it from the source, and the model is the one the source makes.
TEST_F(ModelLoadingTest, ADamagedCompiledFileIsRebuiltIntoTheModelItsSourceMakes) {
    Put("Models/hull.x", HullText());
    Put("Models/hull_B.x", kTriangle);
    Put("Models/cube.x", kTriangle);
    ResourceObjectModel* other = MakeModel("Model_Cube", "Models\\cube.x");
    other->Load();
    const std::string othersFile = Bytes(Compiled("Model_Cube"));
    ResourceObjectModel* model = MakeModel("Model_Hull", "Models\\hull.x");
    model->Load();
    const std::string reference = Bytes(Compiled("Model_Hull"));
    ASSERT_GT(reference.size(), 64u);
    const uint32_t vertices = BaseVertices(*model);

    std::vector<std::pair<std::string, std::string>> damages;  // what, and the file's new bytes
    for (size_t i = 0; i < 24; ++i) {
        std::string flipped = reference;
        const size_t at = i * (reference.size() - 1) / 23;
        flipped[at] = char(flipped[at] ^ (1 << (i % 8)));
        damages.emplace_back("a bit flipped at " + std::to_string(at), flipped);
    }
    for (size_t i = 0; i < 16; ++i) {
        const size_t length = i * reference.size() / 16;
        damages.emplace_back("cut at " + std::to_string(length), reference.substr(0, length));
    }
    damages.emplace_back("cut by its last byte", reference.substr(0, reference.size() - 1));
    damages.emplace_back("a zero appended", reference + std::string(1, '\0'));
    damages.emplace_back("junk appended", reference + std::string(300, '\xA5'));
    damages.emplace_back("another model's file", othersFile);
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        std::ofstream(Compiled("Model_Hull"), std::ios::binary | std::ios::trunc) << bytes;
        SetTime(Compiled("Model_Hull"), +1);  // newer than the sources: age alone says nothing
        model->Unload();
        model->Load();
        ASSERT_NE(model->GetRenderModel(), nullptr);
        EXPECT_EQ(BaseVertices(*model), vertices);
        EXPECT_EQ(Bytes(Compiled("Model_Hull")), reference);
    }
    // The source replaced by another, dated earlier than the compiled file: the file is stale.
    Put("Models/hull.x", kTriangle, -5);
    model->Unload();
    model->Load();
    ASSERT_NE(model->GetRenderModel(), nullptr);
    EXPECT_EQ(BaseVertices(*model), BaseVertices(*other));
    EXPECT_NE(Bytes(Compiled("Model_Hull")), reference);
    delete model;
    delete other;
}

TEST_F(ModelLoadingTest, AStaleOrDamagedCompiledFileIsRebuiltAndTheInstancesStay) {
    struct Case {
        const char* what;
        // Done to the files after the first load; the compiled file is then made newer than
        // the sources unless the case is about its age.
        void (*spoil)(ModelLoadingTest&);
        bool compiledNewer;
    };
    const Case cases[] = {
        {"a variant touched",
         [](ModelLoadingTest& t) { t.Put("Models/hull_C.x", kTriangle, +2); }, false},
        {"the source changed",
         [](ModelLoadingTest& t) { t.Put("Models/hull.x", std::string(kTriangle), +2); }, false},
        {"version 1.15",
         [](ModelLoadingTest& t) {
             std::string bytes = Bytes(t.Compiled("Model_Hull"));
             bytes[5] = 15;  // "QMM\0", major, minor
             std::ofstream(t.Compiled("Model_Hull"), std::ios::binary) << bytes;
         },
         true},
        {"cut short",
         [](ModelLoadingTest& t) {
             const std::string bytes = Bytes(t.Compiled("Model_Hull"));
             std::ofstream(t.Compiled("Model_Hull"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
         },
         true},
        {"garbage after the header",
         [](ModelLoadingTest& t) {
             std::string bytes = Bytes(t.Compiled("Model_Hull")).substr(0, 6) + std::string(40, '\xEE');
             std::ofstream(t.Compiled("Model_Hull"), std::ios::binary) << bytes;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("Models/hull.x", HullText());
        Put("Models/hull_B.x", kTriangle);
        fs::remove(m_Dir + "/Models/hull_C.x");
        fs::remove(Compiled("Model_Hull"));
        ResourceObjectModel* model = MakeModel("Model_Hull", "Models\\hull.x");
        model->Load();
        ASSERT_EQ(LevelCount(*model), 2u);
        // One instance on each level.
        std::vector<std::unique_ptr<RenModelInstance>> instances;
        for (RenModel* level : model->GetDetailModels()) {
            instances.push_back(std::make_unique<RenModelInstance>());
            instances.back()->SetModel(level);
        }
        c.spoil(*this);
        if (c.compiledNewer) SetTime(Compiled("Model_Hull"), +1);
        model->Load();  // a reload
        ASSERT_NE(model->GetRenderModel(), nullptr);
        const std::vector<RenModel*> levels = model->GetDetailModels();
        for (auto& instance : instances) {
            ASSERT_NE(instance->GetModel(), nullptr);
            EXPECT_NE(std::find(levels.begin(), levels.end(), instance->GetModel()), levels.end());
        }
        // The rebuilt file reads back: a load from it alone gives the same levels.
        const size_t count = LevelCount(*model);
        EXPECT_EQ(count, std::string(c.what) == "a variant touched" ? 3u : 2u);
        std::string tag(Bytes(Compiled("Model_Hull")).c_str());
        EXPECT_EQ(tag, "QMM");
        EXPECT_EQ(Bytes(Compiled("Model_Hull"))[5], 16);
        for (auto& instance : instances) instance->SetModel(nullptr);
        delete model;
    }
}

TEST_F(ModelLoadingTest, TheBaseKeepsItsShadowVolumeUnlessNoMaterialShadowsAndLevelsNever) {
    RenModelHooks hooks;
    hooks.makeShadowVolumeBuilder = [](const gfx::VertexElement* layout) {
        return std::unique_ptr<RenShadowVolumeBuilder>(std::make_unique<ShadowVolumeBuilder>(layout));
    };
    SetRenModelHooks(hooks);
    const struct {
        const char* setting;
        bool baseShadow;
    } cases[] = {{"ALL_MATERIALS_SHADOW", true}, {"NO_MATERIALS_SHADOW", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Put("Models/hull.x", HullText());
        Put("Models/hull_B.x", kTriangle);
        fs::remove(Compiled("Model_Hull"));
        ResourceObjectModel* model = MakeModel("Model_Hull", "Models\\hull.x");
        model->GetVariableSet()->Find("Shadow Generation")->FromString(c.setting, true);
        model->ReadVariables();
        model->Load();
        ASSERT_EQ(LevelCount(*model), 2u);
        // The compiled file holds the volume either way; what is read decides.
        EXPECT_EQ(model->GetDetailModels()[0]->GetShadowMesh() != nullptr, c.baseShadow);
        EXPECT_EQ(model->GetDetailModels()[1]->GetShadowMesh(), nullptr);
        delete model;
    }
    SetRenModelHooks({});
}

// Each fault of a source is said once, with the path as it is on disk: a detail file that is
// there and does not read (the model goes on with the details that do), a source without the
// header of its kind.
TEST_F(ModelLoadingTest, ADamagedDetailOrSourceIsSaidOnceWithItsPathOnDisk) {
    struct Case {
        const char* base;
        const char* detailB;
        size_t levels;
        std::string said;  // after the data root
    } cases[] = {
        {"hull", "not an x file", 1, "/Models/hull_B.x\": no \"xof\" header; the model goes on without it"},
        {"hull", nullptr, 1, ""},
        {"not an x file", nullptr, 0, "/Models/hull.x\": no \"xof\" header"},
        // A damaged mesh beside a good one: the model comes in with the good one, the damage said.
        {"xof 0303txt 0032\nMesh Good { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n"
         "Mesh Torn { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }\n",
         nullptr, 1, "/Models/hull.x\": mesh \"Torn\""},
        {"xof 0303txt 0032\nMesh Torn { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }\n", nullptr, 0,
         "/Models/hull.x\": mesh \"Torn\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Put("Models/hull.x", std::string(c.base) == "hull" ? HullText() : c.base);
        fs::remove(m_Dir + "/Models/hull_B.x");
        if (c.detailB) Put("Models/hull_B.x", c.detailB);
        fs::remove(Compiled("Model_Hull"));
        ResourceObjectModel* model = MakeModel("Model_Hull", "MODELS\\HULL.X");
        testing::internal::CaptureStderr();
        model->Load();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(LevelCount(*model), c.levels);
        if (c.said.empty()) {
            EXPECT_EQ(said.find("hull"), std::string::npos) << said;
        } else {
            const std::string line = m_Dir + c.said;
            EXPECT_NE(said.find(line), std::string::npos) << said;
            EXPECT_EQ(said.find(line), said.rfind(line)) << "said twice: " << said;
        }
        delete model;
    }
}

TEST_F(ModelLoadingTest, AMissingSourceIsReportedAndAnEmptyNameNeverLoads) {
    // One line per model that does not load: its name, the file as the system names it, and
    // the reason the file gave none.
    fs::create_directories(m_Dir + "/Models/folder.x");
    Put("Models/empty.x", "");
    Put("Models/broken.x", "xof 0303txt 0032\nFrame Root {\n");
    const struct {
        const char* file;
        std::string said;
    } cases[] = {
        {"Models\\none.x", "X file \"" + m_Dir + "/Models/none.x\": no such file"},
        {"Models\\empty.x", "X file \"" + m_Dir + "/Models/empty.x\": the file is empty"},
        {"Models\\folder.x", "X file \"" + m_Dir + "/Models/folder.x\": a folder, not a file"},
        {"Models\\broken.x", "X file \"" + m_Dir + "/Models/broken.x\": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ResourceObjectModel* model = MakeModel("Model_Bad", c.file);
        testing::internal::CaptureStderr();
        model->Load();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("Model \"Model_Bad\" not loaded: " + c.said, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.find('\\'), std::string::npos) << said;
        EXPECT_EQ(model->GetRenderModel(), nullptr);
        delete model;
    }

    ResourceObjectModel* missing = MakeModel("Model_Missing", "Models\\none.x");
    testing::internal::CaptureStderr();
    missing->Load();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Model \"Model_Missing\" not loaded: X file \"" + m_Dir + "/Models/none.x\": no such file\n"),
              std::string::npos)
        << said;
    EXPECT_TRUE(missing->IsLoaded());
    EXPECT_EQ(missing->GetRenderModel(), nullptr);
    EXPECT_EQ(missing->GetMemorySize(), 0);
    EXPECT_FALSE(fs::exists(Compiled("Model_Missing")));

    ResourceObjectModel* unnamed = MakeModel("Model_Unnamed", "");
    unnamed->Load();
    EXPECT_FALSE(unnamed->IsLoaded());
    EXPECT_EQ(unnamed->GetRenderModel(), nullptr);
    delete missing;
    delete unnamed;
}

TEST_F(ModelLoadingTest, OldMaterialsStillHeldLiveOnUnderTheOldNameAndOverridesMoveToTheNewOnes) {
    Put("Models/hull.x", HullText());
    ResourceObjectModel* model = MakeModel("Model_Hull", "Models\\hull.x");
    model->Load();
    ASSERT_EQ(model->GetRenderMaterials().count("metal"), 1u);
    ResourceShader* oldMetal = model->GetRenderMaterials().at("metal").Get();
    ResourceShader* oldPaint = model->GetRenderMaterials().at("NoTexture").Get();
    ASSERT_TRUE(oldMetal && oldPaint);
    const std::string metalName = oldMetal->GetName();
    // Something else still draws with the old metal; an override uses it too.
    ResourcePtr<ResourceShader> holder(oldMetal);
    auto* params = new PlainParams;
    params->SetShaderResource(oldMetal);
    const std::string paintName = oldPaint->GetName();
    model->Load();  // a reload from the compiled file
    ResourceShader* newMetal = model->GetRenderMaterials().at("metal").Get();
    ASSERT_NE(newMetal, nullptr);
    EXPECT_NE(newMetal, oldMetal);
    EXPECT_EQ(newMetal->GetName(), metalName);
    ASSERT_NE(holder.Get(), nullptr);
    EXPECT_EQ(holder->GetName(), "OLD_MODEL_MATERIAL_" + metalName);
    EXPECT_EQ(params->GetShader(), newMetal);
    // The old paint was held by nothing else: it is gone.
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("OLD_MODEL_MATERIAL_" + paintName), nullptr);
    delete params;
    delete model;
}

TEST_F(ModelLoadingTest, ASourceThatDictatesItsMaterialsLocksThemAfterLoad) {
    Put("Models/stamped.x", HullText(modeltest::kStampHeader));
    ResourceObjectModel* model = MakeModel("Model_Stamped", "Models\\stamped.x");
    model->Load();
    ASSERT_NE(model->GetRenderModel(), nullptr);
    auto* materials = model->GetVariableSet()->FindAs<PQVariableSet>("Materials");
    ASSERT_NE(materials, nullptr);
    EXPECT_NE(materials->GetLockState(), 0);
    ASSERT_FALSE(model->GetRenderMaterials().empty());
    EXPECT_EQ(materials->GetMembers().size(), model->GetRenderMaterials().size());
    for (const auto& [key, pointer] : model->GetRenderMaterials()) {
        ASSERT_NE(materials->Find(key), nullptr) << key;
        EXPECT_EQ(materials->Find(key)->ToString(), pointer->GetName());
    }
    delete model;
}

}  // namespace

// A compiled file keeps its textures' names upper-cased. A texture it names that has gone since
// it was compiled is said with the compiled file and the source it was made from, where the
// user finds the name as written.
TEST_F(ModelLoadingTest, AMissingTextureOfACompiledModelIsSaidWithTheFilesThatNameIt) {
    std::string text = kTriangle;
    text.replace(text.find("metal.tga"), 9, "Charred_Plate.tga");
    Put("Models/plate.x", text);
    // A 2 x 2 picture, 24-bit, uncompressed.
    fs::create_directories(m_Dir + "/Textures");
    std::string picture(18, '\0');
    picture[2] = 2, picture[12] = 2, picture[14] = 2, picture[16] = 24;
    picture += std::string(12, '\x40');
    Put("Textures/Charred_Plate.tga", picture);
    ResourceObjectModel* model = MakeModel("Model_Plate", "Models\\plate.x");
    testing::internal::CaptureStderr();
    model->Load();
    const std::string imported = testing::internal::GetCapturedStderr();
    ASSERT_NE(model->GetRenderModel(), nullptr);
    ASSERT_TRUE(fs::exists(Compiled("Model_Plate")));
    EXPECT_EQ(imported.find("CHARRED_PLATE.TGA is missing"), std::string::npos) << imported;
    // A later run, the texture gone: the compiled file alone names it. (The model's shaders go
    // with the resources, and the texture with them.)
    delete model;
    Reset();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    TextureManager::Instance().PurgeUnused();
    fs::remove(m_Dir + "/Textures/Charred_Plate.tga");
    model = MakeModel("Model_Plate", "Models\\plate.x");
    testing::internal::CaptureStderr();
    model->Load();
    const std::string compiled = testing::internal::GetCapturedStderr();
    ASSERT_NE(model->GetRenderModel(), nullptr);
    const std::string line = "/Textures/CHARRED_PLATE.TGA is missing (named by the compiled model " +
                             Compiled("Model_Plate") + " made from " + m_Dir +
                             "/Models/plate.x); what uses it is drawn without it\n";
    EXPECT_NE(compiled.find(line), std::string::npos) << compiled;
    // What names textures afterwards is not the model.
    EXPECT_EQ(TextureNamer::Current(), "");
    delete model;
}

// A model whose material draws with a shader of a kind that has no stored form (the
// three-texture blend, defined in text) cannot be compiled: it loads all the same, on every
// load, drawing with that shader, and leaves no compiled file.
TEST_F(ModelLoadingTest, AModelHoldingAThreeTextureBlendLoadsWithoutACompiledFile) {
    auto* blend = new ResourceShaderTexBlend3;
    ASSERT_TRUE(blend->SetName("Shader_kiln_Spoil"));
    blend->DeclareVariables();
    blend->ReadVariables();
    ASSERT_NE(blend->GetShader(), nullptr);
    // No exporter header: the material is named after its texture and takes the shader named
    // after the file and the material.
    std::string text = kTriangle;
    text.replace(text.find("metal.tga"), 9, "Spoil.tga");
    Put("Models/kiln.x", text);
    ResourceObjectModel* model = MakeModel("Model_Kiln", "Models\\kiln.x");
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first load" : "second load");
        testing::internal::CaptureStderr();
        model->Load();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(model->IsLoaded());
        RenModel* render = model->GetRenderModel();
        ASSERT_NE(render, nullptr);
        bool drawsWithBlend = false;
        for (const RenModelComponentRef* item : render->GetItems()) drawsWithBlend |= item->shader == blend->GetShader();
        EXPECT_TRUE(drawsWithBlend);
        EXPECT_EQ(said.find("not loaded"), std::string::npos) << said;
        EXPECT_EQ(said.find("not compiled"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(Compiled("Model_Kiln")));
        ASSERT_EQ(model->GetRenderMaterials().count("Spoil"), 1u);
        EXPECT_EQ(model->GetRenderMaterials().at("Spoil").Get(), blend);
        EXPECT_GT(blend->GetModelUseCount(), 0);
        model->Unload();
    }
    delete model;
}
