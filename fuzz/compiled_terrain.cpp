// The compiled terrain file and its signature file, read onto a fixed level: a zone holding a
// terrain model and a light that the terrain bakes (vertex-lit, lighting terrain only). The
// input is each file in turn.
//
// Promises:
// - A refused compiled terrain leaves the level as it was: the terrain model is there, the light
//   on, no compiled object left behind (objects read before a failing one go with it).
// - An accepted one takes the terrain model's place and switches the light off; written back,
//   its bytes read back onto a fresh level and write back the very same bytes.
// - A signature read whole writes back bytes that read and write back the same; the check of the
//   level against it answers without harm whatever the file holds.
#include <filesystem>
#include <string>
#include <vector>

#include "core/DirectoryNode.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordingDevice.h"
#include "models/CompiledTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "platform/os/Os.h"
#include "render/models/RenModelKinds.h"
#include "render/scene/RenLight.h"
#include "resources/ResourceManager.h"
#include "tests/support/TerrainModels.h"
#include "world/CollisionCellStore.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"

namespace {

const char* const kLevel = "Level_Fuzzmoor";

void Start() {
    static bool started = false;
    if (started) return;
    started = true;
    fuzz::StartRecordingDevice();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    DataRootNode().SetName(fuzz::Scratch() + "/Data");
    CompiledTerrain::SetLevel(kLevel, DataRootNode().GetFullPath() + "OV\\" + kLevel + "\\");
}

// The fixed level, made afresh for each read.
struct Level {
    Level() {
        CollisionCellStore::SetCurrent(&store);
        root = new WorldObjectContext;
        root->SetName("Fuzzmoor_Root");
        AABoundingBox big;
        big.Set({-100, -100, -100}, {100, 100, 100});
        root->GetWorldBox() = big;
        WorldObjectContext::SetRoot(root);
        zone = new WorldObjectContext;
        zone->SetName("Fuzzmoor_Fen");
        AABoundingBox box;
        box.Set({0, 0, 0}, {10, 10, 10});
        zone->GetWorldBox() = box;
        root->AddChild(zone);
        shader = terrain_test::Shader("Shader_Fuzzmoor_Peat");
        ResourceObjectModel* resource = terrain_test::ModelResource(
            "Model_Fuzzmoor_Ground",
            terrain_test::BuildModel({{shader->GetShader(), terrain_test::Grid(1, 1, 2, 1.0f, [](float, float) { return 2.0f; })}}));
        terrain = terrain_test::Terrain("Fuzzmoor_Ground", resource, Matrix44(), zone);
        light = new WorldObjectLight;
        light->SetName("Fuzzmoor_Lamp");
        light->SetType(LIGHT_POINT);
        light->SetInfluence(LIGHTINFLUENCE_TERRAIN);
        light->SetPriority(LIGHTPRIORITY_LOWEST);
        light->SetPosition({5, 5, 5});
        light->UpdateContext();
    }
    ~Level() {
        CompiledTerrain::DestroyInstance();
        ObjectRegistry& registry = ObjectRegistry::Instance();
        if (registry.FindLive(light)) delete light;
        if (registry.FindLive(root)) {
            root->DeleteAllObjects();
            delete root;
        }
        WorldObjectContext::SetRoot(nullptr);
        CollisionCellStore::SetCurrent(nullptr);
        ResourceManager::DestroyInstance();
        RenModelRigid::ReleaseSharedBuffers();
        RenModelRigidPreLit::ReleaseSharedBuffers();
    }
    size_t CompiledObjects() const {
        std::vector<WorldObject*> objects;
        root->CollectSubtreeObjects(objects);
        size_t count = 0;
        for (WorldObject* object : objects) count += dynamic_cast<ModelTerrainCompiled*>(object) != nullptr;
        return count;
    }

    CollisionCellStore store;
    WorldObjectContext* root = nullptr;
    WorldObjectContext* zone = nullptr;
    ResourceShader* shader = nullptr;
    ModelTerrain* terrain = nullptr;
    WorldObjectLight* light = nullptr;
};

void WriteData(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path path = plat::ResolvePath(name);
    std::filesystem::create_directories(path.parent_path());
    fuzz::WriteFile(path.string(), std::string(reinterpret_cast<const char*>(data), size));
}

// Reads the bytes as the level's compiled terrain file; the written form when it was accepted.
bool LoadCompiled(const std::vector<uint8_t>& bytes, Level& level, std::vector<uint8_t>* written) {
    WriteData(CompiledTerrain::GetFilePath(), bytes.data(), bytes.size());
    CompiledTerrain& terrain = CompiledTerrain::Instance();
    terrain.SetKeepSourceData(true);
    if (!terrain.Load()) {
        FUZZ_CHECK(ObjectRegistry::Instance().FindLive(level.terrain) != nullptr);
        FUZZ_CHECK(level.light->IsOn());
        FUZZ_CHECK(level.CompiledObjects() == 0);
        return false;
    }
    FUZZ_CHECK(ObjectRegistry::Instance().FindLive(level.terrain) == nullptr);
    FUZZ_CHECK(!level.light->IsOn());
    FUZZ_CHECK(level.CompiledObjects() == terrain.GetCompiledObjects().size());
    if (written) {
        FileWriter writer;
        FUZZ_CHECK(terrain.Write(writer));
        *written = writer.TakeBytes();
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Start();
    const std::vector<uint8_t> input(data, data + size);
    std::vector<uint8_t> written;
    bool accepted = false;
    {
        Level level;
        accepted = LoadCompiled(input, level, &written);
    }
    if (accepted) {
        Level level;
        std::vector<uint8_t> again;
        FUZZ_CHECK(LoadCompiled(written, level, &again));
        FUZZ_CHECK(again == written);
    }

    CompiledTerrain::SourceDataSignature signature;
    FileReader reader = FileReader::FromBytes(input);
    if (signature.Read(reader)) {
        FileWriter first;
        FUZZ_CHECK(signature.Write(first));
        CompiledTerrain::SourceDataSignature back;
        FileReader second = FileReader::FromBytes(first.GetBytes());
        FUZZ_CHECK(back.Read(second));
        FileWriter again;
        FUZZ_CHECK(back.Write(again));
        FUZZ_CHECK(again.GetBytes() == first.GetBytes());
    }
    {
        Level level;
        WriteData(CompiledTerrain::GetSignaturePath(), data, size);
        CompiledTerrain::Instance().IsSignatureCurrent();
    }
    return 0;
}
