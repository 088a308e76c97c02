// Loading a model of 50 thousand triangles with three detail levels (a rippled grid of 50,240,
// 12,480 and 3,120 triangles, two materials), three ways, each timed in every iteration of the
// same run:
//  - compiled: the compiled model file read from disk and turned into its three render models
//    by a model resource (ResourceObjectModel::Read: header, shader map, three RenModel
//    records), as a later load does;
//  - import: the three ".x" files read from disk, parsed, imported and built into render
//    models, as the first load does before it writes the compiled file;
//  - checked: the same compiled file taken only once its record matches (the checksum of its
//    bytes, the three sources' sizes and times), as every load takes it;
//  - floor: the compiled file's bytes read from disk, nothing made of them.
// Counters: "x_floor" = compiled / floor, "import_x" = import / compiled (how much the compiled
// file saves), "checked_x" = checked / compiled (what the check costs). Goal: checked_x at most
// 1.1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "models/CompiledModelRecords.h"
#include "models/ResourceObjectModel.h"
#include "models/XFileModel.h"
#include "packages/CompiledFiles.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenModel.h"
#include "resources/ResourceManager.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A rippled grid of cells x rows quads (two triangles each), half of it of a second material.
std::string GridText(int cells, int rows) {
    std::ostringstream out;
    out << "xof 0303txt 0032\nFrame Ground {\n Mesh GroundMesh {\n  " << (cells + 1) * (rows + 1) << ";\n";
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cells; ++c)
            out << c * 0.1 << ";" << 0.05 * std::sin(c * 0.3) * std::cos(r * 0.2) << ";" << r * 0.1 << ";,\n";
    out.seekp(-2, std::ios_base::cur);
    out << ";\n  " << cells * rows * 2 << ";\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cells; ++c) {
            const int a = r * (cells + 1) + c, b = a + 1, d = a + cells + 1, e = d + 1;
            out << "3;" << a << "," << d << "," << b << ";,3;" << b << "," << d << "," << e << ";,\n";
        }
    out.seekp(-2, std::ios_base::cur);
    out << ";\n  MeshTextureCoords { " << (cells + 1) * (rows + 1) << ";\n";
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cells; ++c) out << float(c) / cells << ";" << float(r) / rows << ";,\n";
    out.seekp(-2, std::ios_base::cur);
    out << ";\n  }\n  MeshMaterialList { 2; " << cells * rows * 2 << ";\n";
    for (int f = 0; f < cells * rows * 2; ++f) out << (f < cells * rows ? 0 : 1) << (f + 1 < cells * rows * 2 ? "," : ";;\n");
    out << "   Material Loam { 0.4;0.3;0.2;1;; 8; 0;0;0;; 0;0;0;; TextureFilename { \"loam.tga\"; } }\n";
    out << "   Material Clay { 0.6;0.4;0.3;1;; 8; 0;0;0;; 0;0;0;; TextureFilename { \"clay.tga\"; } }\n  }\n }\n}\n";
    return out.str();
}

struct Files {
    std::string folder;
    std::vector<std::string> sources;
    std::string compiled;
};

// The three levels imported from their files; the compiled bytes written when asked.
std::vector<RenModel*> Import(const Files& files, ResourceShaderMap& map, std::vector<uint8_t>* compiled) {
    std::vector<RenModel*> models;
    for (size_t level = 0; level < files.sources.size(); ++level) {
        const std::string text = benchdata::ReadFileBytes(files.sources[level]);
        XFileModel model(files.sources[level], reinterpret_cast<const uint8_t*>(text.data()), text.size());
        ResourceShaderMap levelMap = map;
        models.push_back(model.BuildRenModel(false, level == 0 ? &map : &levelMap, level == 0));
    }
    if (compiled) {
        FileWriter writer;
        WriteCompiledAssetHeader(writer, "QMM", 1, 16);
        WriteResourceRefMap(writer, map);
        WriteRenModelRecord(writer, *models[0], map);
        writer.WriteU32(uint32_t(models.size() - 1));
        for (size_t i = 1; i < models.size(); ++i) WriteRenModelRecord(writer, *models[i], map);
        *compiled = writer.TakeBytes();
    }
    return models;
}

// The resource made and read; its levels counted. The caller deletes it.
ResourceObjectModel* LoadCompiled(const std::string& path, size_t& levels) {
    const std::string bytes = benchdata::ReadFileBytes(path);
    FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    auto* resource = new ResourceObjectModel;
    levels = resource->Read(reader) ? resource->GetDetailModels().size() : 0;
    return resource;
}

// The same through the compiled file's check: taken only while its record matches.
ResourceObjectModel* LoadChecked(const std::string& path, const compiledfiles::Sources& sources,
                                 size_t& levels) {
    std::vector<uint8_t> bytes;
    levels = 0;
    if (compiledfiles::ReadCurrent(path, sources, bytes) != compiledfiles::Found::kCurrent)
        return nullptr;
    FileReader reader = FileReader::FromBytes(std::move(bytes));
    auto* resource = new ResourceObjectModel;
    levels = resource->Read(reader) ? resource->GetDetailModels().size() : 0;
    return resource;
}

void DeleteAll(std::vector<RenModel*>& models) {
    for (RenModel* model : models) delete model;
    models.clear();
}

void BM_ModelLoad(benchmark::State& state) {
    gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(new gfx::RecordingSystem()); });
    RenderDevice& device = RenderDevice::Instance();
    if (!device.CreateD3D()) {
        state.SkipWithError("no device");
        return;
    }
    device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);

    Files files;
    files.folder = (std::filesystem::temp_directory_path() / ("model_load_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(files.folder);
    const int sizes[3][2] = {{160, 157}, {80, 78}, {40, 39}};
    const char* names[3] = {"ground.x", "ground_B.x", "ground_C.x"};
    for (int i = 0; i < 3; ++i) {
        files.sources.push_back(files.folder + "/" + names[i]);
        std::ofstream(files.sources.back(), std::ios::binary) << GridText(sizes[i][0], sizes[i][1]);
    }
    files.compiled = files.folder + "/ground.qmm";
    {
        ResourceShaderMap map;
        std::vector<uint8_t> bytes;
        std::vector<RenModel*> models = Import(files, map, &bytes);
        DeleteAll(models);
        std::ofstream(files.compiled, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        ReleaseShaderMap(map);
    }
    compiledfiles::Sources sources;
    sources.files = files.sources;
    const std::string checkedFile = files.folder + "/checked/ground.qmm";
    {
        const std::string bytes = benchdata::ReadFileBytes(files.compiled);
        compiledfiles::Write(checkedFile, bytes, sources);
    }

    double compiled = 0, imported = 0, floor = 0, checked = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        size_t levels = 0;
        ResourceObjectModel* resource = LoadCompiled(files.compiled, levels);
        compiled += Seconds(start);
        if (levels != 3) state.SkipWithError("compiled file not read");
        delete resource;

        start = std::chrono::steady_clock::now();
        resource = LoadChecked(checkedFile, sources, levels);
        checked += Seconds(start);
        if (levels != 3) state.SkipWithError("checked file not taken");
        delete resource;

        ResourceShaderMap map;
        std::vector<RenModel*> models;
        start = std::chrono::steady_clock::now();
        models = Import(files, map, nullptr);
        imported += Seconds(start);
        DeleteAll(models);
        ReleaseShaderMap(map);

        start = std::chrono::steady_clock::now();
        const std::string bytes = benchdata::ReadFileBytes(files.compiled);
        benchmark::DoNotOptimize(bytes.data());
        floor += Seconds(start);
    }
    state.counters["x_floor"] = floor > 0 ? compiled / floor : 0;
    state.counters["import_x"] = compiled > 0 ? imported / compiled : 0;
    state.counters["checked_x"] = compiled > 0 ? checked / compiled : 0;
    std::filesystem::remove_all(files.folder);
    ResourceManager::DestroyInstance();
    RenderDevice::DestroyInstance();
    gfx::SetSystemFactory(nullptr);
}

}  // namespace

BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
