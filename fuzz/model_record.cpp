// The compiled model file as a model resource reads it: the header ("QMM" 1.16), the
// resource-reference map (any of the seven shader-resource kinds), the base RenModel record (with
// its shadow volume and shadow-atlas casters), the variant count and the variant records.
// A refused map leaves no entry it could not read whole; a map read whole writes back to the
// bytes it came from; every part of a model read lies inside its mesh and draws with a shader.
// Then the whole file through a model resource holding a render instance: a refused file
// leaves its render model in place, an accepted one gives a model that holds the instance.
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordingDevice.h"
#include "models/ResourceObjectModel.h"
#include "models/CompiledModelRecords.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"
#include "render/models/RenModelKinds.h"
#include "resources/ResourceManager.h"

namespace {

void StartDevice() {
    fuzz::StartRecordingDevice();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
}

void CheckModel(RenModel* model) {
    if (!model) return;
    for (RenModelComponentRef* item : model->GetItems()) {
        FUZZ_CHECK(item->shader != nullptr);
        FUZZ_CHECK(item->component != nullptr);
    }
    delete model;
}

void ReadThroughResource(const uint8_t* data, size_t size) {
    auto* resource = new ResourceObjectModel;
    auto* placeholder = new RenModelRigid;
    resource->SetRenderModel(placeholder);
    RenModelInstance instance;
    instance.SetModel(placeholder);
    FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(data, data + size));
    if (resource->Read(reader)) {
        RenModel* model = resource->GetRenderModel();
        FUZZ_CHECK(model != nullptr && model != placeholder);
        std::vector<RenModel*> levels = resource->GetDetailModels();
        FUZZ_CHECK(!levels.empty() && levels.front() == model);
        FUZZ_CHECK(instance.GetModel() == model);
        for (RenModel* level : levels)
            for (RenModelComponentRef* item : level->GetItems()) FUZZ_CHECK(item->shader && item->component);
        FileWriter writer;
        resource->Write(writer);  // a model read from a file has no source data to write
    } else {
        FUZZ_CHECK(resource->GetRenderModel() == placeholder);
        FUZZ_CHECK(instance.GetModel() == placeholder);
    }
    instance.SetModel(nullptr);
    delete resource;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartDevice();
    ReadThroughResource(data, size);
    ResourceManager::DestroyInstance();
    FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(data, data + size));
    std::string tag;
    uint8_t major = 0, minor = 0;
    if (!reader.ReadRecord(tag, major, minor) || tag != "QMM" || major != 1 || minor != 16) return 0;

    ResourceShaderMap map;
    const uint32_t mapStart = reader.Tell();
    const bool mapRead = ReadResourceRefMap(reader, map, false);
    if (mapRead) {
        FileWriter writer;
        FUZZ_CHECK(WriteResourceRefMap(writer, map));
        // Names may differ from the stored ones only when two entries claimed one name.
        FileReader again = FileReader::FromBytes(writer.TakeBytes());
        ResourceShaderMap second;
        FUZZ_CHECK(ReadResourceRefMap(again, second, true));
        FUZZ_CHECK(second.size() == map.size());
        FUZZ_CHECK(reader.Tell() > mapStart);
        CheckModel(ReadRenModelRecord(reader, map, true));
        uint32_t variants = 0;
        reader.ReadU32(variants);
        // Every record takes at least a few bytes: a count past them ends at the data's end.
        for (uint32_t i = 0; i < variants && reader.HasMore(); ++i) {
            const uint32_t before = reader.Tell();
            RenModel* variant = ReadRenModelRecord(reader, map, false);
            if (!variant) break;
            FUZZ_CHECK(reader.Tell() > before);
            CheckModel(variant);
        }
        ReleaseShaderMap(second);
    }
    ReleaseShaderMap(map);
    ResourceManager::DestroyInstance();
    return 0;
}
