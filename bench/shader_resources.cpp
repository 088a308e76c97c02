// The shader map of a compiled model, read and written with its shader resources, against the
// floor of the same renderer shaders' records read and written alone (no resources, no names,
// no properties). Maps of 10 to 1,000 entries of the seven stored kinds in turn, each way timed
// in every iteration of the same run.
// Counters: "read_x" = map read / shader-records read, "write_x" = map write / shader-records
// write, "per_entry_us" = map read per entry (flat across the sizes when the cost per entry
// is); read_x and write_x are reported.
//
// The records alone leave out work every entry must do. A read resource fills its whole
// property set from its renderer shader, so that its properties show the values read: the work
// floor of the read, timed in the same iterations, also builds, for each entry, a bare copy of
// that entry's filled property set (every member made, named, given its value and added, as the
// declaration adds them; no object, no registry, nothing bound) and frees it. An entry written
// carries its kind code, its key and its object name before the record: the work floor of the
// write also writes those, taken from lists made beforehand. "read_over_work" and
// "write_over_work" are the map's read and write over their work floors (goal for the write: at
// most 1.3; read_over_work is still printed).
//
// Each entry read is also an object: the read creates a resource of the entry's kind, gives it
// the stored name (a name taken only when no other object holds it) and sets the map's entry for
// the key to it. The read's object floor, timed in the same iterations, does that with the
// plainest structures: per entry one object allocated and listed, its name tried in a hash index
// of names and the entry set in a map by key; the objects are freed outside the timing, as the
// read map is released outside it. "read_over_objects" is the map read over the work floor plus
// the object floor (goal: at most 1.3).
//
// BM_TextReread: one text re-read of a shader in use whose two texture properties swap their
// files, against the floor of the two texture handles taking the same names (the cache's look-up
// of textures already loaded). "reread_x" = re-read / floor; "reloads" = textures created again
// over the whole run (0: no texture is read twice).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RecordingBenchDevice.h"
#include "core/FileReader.h"
#include "core/DirectoryNode.h"
#include "core/FileWriter.h"
#include "core/PQVariable.h"
#include "core/PQVariablePath.h"
#include "core/ObjectRegistry.h"
#include "models/CompiledModelRecords.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderTintDistort.h"
#include "render/shaders/RenShaderUnlit.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderBumpTexBlend2.h"
#include "render/shaders/ResourceShaderGlow.h"
#include "render/shaders/ResourceShaderOverlay.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/shaders/ResourceShaderTintDistort.h"
#include "render/shaders/ResourceShaderUnlit.h"
#include "platform/gfx/TextureFile.h"
#include "render/device/RenderDevice.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureHandle.h"
#include "render/textures/TextureManager.h"
#include "resources/ResourceManager.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

ResourceShader* MakeKind(int kind) {
    switch (kind % 7) {
        case 0: return new ResourceShaderPhong;
        case 1: return new ResourceShaderBumpTexBlend2;
        case 2: return new ResourceShaderAnisotropic;
        case 3: return new ResourceShaderUnlit;
        case 4: return new ResourceShaderGlow;
        case 5: return new ResourceShaderTintDistort;
        default: return new ResourceShaderOverlay;
    }
}

RenShader* EmptyShader(int kind) {
    switch (kind % 7) {
        case 0: return new RenShaderBumpSpecular;
        case 1: return new RenShaderBumpTexBlend2;
        case 2: return new RenShaderBumpAnisotropic;
        case 3: return new RenShaderUnlit;
        case 4: return new RenShaderGlow;
        case 5: return new RenShaderTintDistort;
        default: return new RenShaderOverlay;
    }
}

void BM_ShaderMap(benchmark::State& state) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    const int entries = int(state.range(0));
    ResourceShaderMap map;
    std::vector<std::vector<uint8_t>> records;  // the shaders' own records, for the floor
    for (int i = 0; i < entries; ++i) {
        ResourceShader* resource = MakeKind(i);
        resource->SetName("Shader_weir_" + std::to_string(i));
        resource->CreateRenderShader(false);
        map["Material_" + std::to_string(i)].Set(resource);
        FileWriter one;
        resource->GetShader()->Write(one);
        records.push_back(one.TakeBytes());
    }
    FileWriter whole;
    if (!WriteResourceRefMap(whole, map)) {
        state.SkipWithError("the map does not write");
        return;
    }
    const std::vector<uint8_t> bytes = whole.TakeBytes();
    // The written resources step aside, so that the ones read take their names as a model's
    // first load does (nothing renamed, nothing merged).
    int aside = 0;
    for (auto& [key, pointer] : map) pointer.Get()->SetName("Written_" + std::to_string(aside++));
    // What the work floors need of each entry, in the map's order: the property set a read fills
    // (copied from one read made beforehand), and the kind, key and name the write writes.
    std::vector<std::unique_ptr<PQVariable>> filledSets;
    std::vector<uint32_t> kinds;
    std::vector<std::string> keys, names;
    {
        FileReader reader = FileReader::FromBytes(bytes);
        ResourceShaderMap once;
        if (!ReadResourceRefMap(reader, once, false)) {
            state.SkipWithError("the map does not read");
            return;
        }
        for (auto& [key, pointer] : once) {
            const PQVariableSet* set = pointer.Get()->GetVariableSet();
            filledSets.emplace_back(set ? set->Clone() : nullptr);
        }
        ReleaseShaderMap(once);
        reader.Seek(0);
        uint32_t count = 0;
        reader.ReadU32(count);
        for (auto& [key, pointer] : map) {
            uint32_t kind = 0;
            std::string writtenKey, name;
            reader.ReadU32(kind);
            reader.ReadString(writtenKey).ReadString(name);
            reader.Skip(int32_t(records[size_t(std::stoi(key.substr(key.find('_') + 1)))].size()));
            kinds.push_back(kind);
            keys.push_back(key);
            names.push_back(pointer.Get()->GetName());
        }
        if (!reader.AtEnd()) {
            state.SkipWithError("the map's entries are not the records with their names");
            return;
        }
    }

    // The object floor's object: what it allocates, names and files per entry.
    struct FloorObject {
        std::string name;
        uint32_t kind = 0;
    };
    std::vector<FloorObject*> listed;
    std::unordered_map<std::string, FloorObject*> nameIndex;
    std::map<std::string, FloorObject*> keyed;
    listed.reserve(size_t(entries));
    double read = 0, readFloor = 0, write = 0, writeFloor = 0, setsFloor = 0, entriesFloor = 0, objectsFloor = 0;
    const auto timeRead = [&] {
        const auto start = std::chrono::steady_clock::now();
        FileReader reader = FileReader::FromBytes(bytes);
        ResourceShaderMap readMap;
        benchmark::DoNotOptimize(ReadResourceRefMap(reader, readMap, false));
        read += Seconds(start);
        ReleaseShaderMap(readMap);
    };
    const auto timeReadFloors = [&] {
        auto start = std::chrono::steady_clock::now();
        {
            std::vector<std::unique_ptr<RenShader>> shaders;
            for (int i = 0; i < entries; ++i) {
                FileReader reader = FileReader::FromBytes(records[size_t(i)]);
                shaders.emplace_back(EmptyShader(i));
                benchmark::DoNotOptimize(shaders.back()->Read(reader));
            }
            readFloor += Seconds(start);
        }
        start = std::chrono::steady_clock::now();
        for (const auto& filled : filledSets) {
            std::unique_ptr<PQVariable> copy(filled ? filled->Clone() : nullptr);
            benchmark::DoNotOptimize(copy.get());
        }
        setsFloor += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < kinds.size(); ++i) {
            auto* object = new FloorObject{names[i], kinds[i]};
            listed.push_back(object);
            if (nameIndex.try_emplace(object->name, object).second) keyed[keys[i]] = object;
        }
        benchmark::DoNotOptimize(keyed.size());
        objectsFloor += Seconds(start);
        for (FloorObject* object : listed) delete object;
        listed.clear();
        nameIndex.clear();
        keyed.clear();
    };
    const auto timeWrite = [&] {
        const auto start = std::chrono::steady_clock::now();
        FileWriter writer;
        benchmark::DoNotOptimize(WriteResourceRefMap(writer, map));
        write += Seconds(start);
    };
    const auto timeWriteFloors = [&] {
        auto start = std::chrono::steady_clock::now();
        {
            FileWriter writer;
            writer.WriteU32(uint32_t(map.size()));
            size_t i = 0;
            for (auto& [key, pointer] : map) {
                writer.WriteU32(kinds[i]);
                writer.WriteString(keys[i]);
                writer.WriteString(names[i]);
                benchmark::DoNotOptimize(pointer.Get()->GetShader()->Write(writer));
                ++i;
            }
            entriesFloor += Seconds(start);
        }
        start = std::chrono::steady_clock::now();
        {
            FileWriter writer;
            for (auto& [key, pointer] : map) benchmark::DoNotOptimize(pointer.Get()->GetShader()->Write(writer));
            writeFloor += Seconds(start);
        }
    };
    // Whichever step runs first after the other way's work meets the caches and the allocator
    // as that work left them (the map's objects and shaders not yet touched, freed blocks not
    // yet merged) and the steps after it find them ready: the order of the map's work and of
    // its floors changes from one iteration to the next, so that each side pays that start
    // equally often.
    bool mapFirst = false;
    for (auto _ : state) {
        mapFirst = !mapFirst;
        if (mapFirst) {
            timeRead();
            timeReadFloors();
            timeWrite();
            timeWriteFloors();
        } else {
            timeReadFloors();
            timeRead();
            timeWriteFloors();
            timeWrite();
        }
    }
    state.counters["read_x"] = readFloor > 0 ? read / readFloor : 0;
    state.counters["write_x"] = writeFloor > 0 ? write / writeFloor : 0;
    state.counters["per_entry_us"] = 1e6 * read / double(state.iterations()) / entries;
    state.counters["read_over_work"] = readFloor + setsFloor > 0 ? read / (readFloor + setsFloor) : 0;
    state.counters["write_over_work"] = entriesFloor > 0 ? write / entriesFloor : 0;
    const double objectsWork = readFloor + setsFloor + objectsFloor;
    state.counters["read_over_objects"] = objectsWork > 0 ? read / objectsWork : 0;
    ReleaseShaderMap(map);
    ResourceManager::DestroyInstance();
}

void BM_TextReread(benchmark::State& state) {
    namespace fs = std::filesystem;
    StartRecordingDevice();
    std::string folder = (fs::temp_directory_path() / "shaderreread_XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    fs::create_directories(folder + "/Textures/Quarry");
    const std::vector<uint8_t> texels(size_t(gfx::RowPitch(gfx::kFmtA8R8G8B8, 4)) * gfx::RowCount(gfx::kFmtA8R8G8B8, 4), 0x5A);
    const auto file = gfx::dds::Write(gfx::kFmtA8R8G8B8, 4, 4, 1, 1, gfx::kRTypeTexture, texels.data(), texels.size());
    for (const char* name : {"Flint", "Marl"})
        std::ofstream(folder + "/Textures/Quarry/" + name + ".dds", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const std::string savedRoot = DataRootNode().GetName();
    DataRootNode().SetName(folder);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    {
        auto* resource = new ResourceShaderAnisotropic;
        resource->SetName("Shader_Quarry_Ledge");
        resource->DeclareVariables();
        PQVariableSet* set = resource->GetVariableSet();
        auto* diffuse = set->FindAs<PQVariableTexture>("Diffuse texture");
        auto* normal = set->FindAs<PQVariableTexture>("Normal map texture");
        const std::string flint = "Textures\\Quarry\\Flint.dds", marl = "Textures\\Quarry\\Marl.dds";
        diffuse->FromString(flint, false);
        normal->FromString(marl, false);
        resource->ReadVariables();
        resource->AddModelUse();
        const auto cached = [] {
            std::map<std::string, RenTextureResource*> files = TextureManager::Instance().NameMap();
            files.erase(std::string());
            return files;
        };
        const auto before = cached();
        TextureHandle a(TextureHandle::kReducible), b(TextureHandle::kReducible);
        a.SetName(flint);
        b.SetName(marl);
        double reread = 0.0, floor = 0.0;
        bool swapped = false;
        for (auto _ : state) {
            swapped = !swapped;
            diffuse->FromString(swapped ? marl : flint, false);
            normal->FromString(swapped ? flint : marl, false);
            auto start = std::chrono::steady_clock::now();
            resource->ReadVariables();
            reread += Seconds(start);
            start = std::chrono::steady_clock::now();
            a.SetName(swapped ? marl : flint);
            b.SetName(swapped ? flint : marl);
            floor += Seconds(start);
        }
        // A texture read again would be a new cached object under its name.
        int reloads = 0;
        for (const auto& [name, texture] : cached()) {
            const auto was = before.find(name);
            if (was == before.end() || was->second != texture) ++reloads;
        }
        state.counters["reread_x"] = floor > 0 ? reread / floor : 0;
        state.counters["reread_us"] = 1e6 * reread / double(state.iterations());
        state.counters["reloads"] = reloads;
        delete resource;
    }
    ResourceManager::DestroyInstance();
    TextureManager::Instance().PurgeUnused();
    DataRootNode().SetName(savedRoot);
    fs::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_TextReread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShaderMap)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
