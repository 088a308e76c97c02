// Compiling a skinned model of 60,000 triangles (a rippled grid of 200 x 150 quads, eight bones
// in bands, two bones per vertex, eight materials in bands of columns), each timed in every
// iteration of the same run:
//  - parse: the model-file reader walking the bytes into data objects (the floor), from the text
//    and from the binary form;
//  - compile: the model import and its blended build (finished meshes merged into one render
//    mesh, one part per material, shaders chosen, boxes), without the shadow volume;
//  - shadow: the stencil shadow volume built from the compiled model's raw-geometry parts;
//  - read: the compiled record (shader map and RenModel record) read from disk into a drawable
//    model, against reading its bytes from disk alone.
// Counters: "compile_x_parse" = compile / parse (per form); "compile_ns_tri" and
// "shadow_ns_tri" per triangle; "read_x_bytes" = read / bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchmarkData.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "models/CompiledModelRecords.h"
#include "models/XFileModel.h"
#include "models/compile/ShadowVolumeBuilder.h"
#include "models/import/XFileMesh.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/xfile/XFile.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelKinds.h"
#include "render/states/FixedRenderObjects.h"
#include "resources/ResourceManager.h"

namespace {

// The grid has 201 x 151 = 30,351 vertices and 200 x 150 x 2 = 60,000 triangles. kCells divides
// evenly by kMaterials, so each material covers 25 columns.
constexpr int kCells = 200, kRows = 150, kBones = 8, kMaterials = 8;
const char* const kMaterialNames[kMaterials] = {"Moss", "Shale", "Loam", "Clay", "Flint", "Peat", "Chalk", "Slate"};

// Wall time on a clock that never steps back, so waiting for the disk counts towards the read and
// bytes figures.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Writes the model as X-file text. In each list the last entry closes with ";;" and the others
// with a comma, which is why the loops test for their final element. The counts written ahead of
// the lists must match what the loops emit.
std::string SkinnedGridText() {
    std::ostringstream out;
    const int vertices = (kCells + 1) * (kRows + 1);
    const int faces = kCells * kRows * 2;
    out << "xof 0303txt 0032\n"
           "template XSkinMeshHeader { <A1B2C3D4-0001-4000-8000-00000000AA01> WORD a; WORD b; WORD c; }\n"
           "template SkinWeights { <A1B2C3D4-0002-4000-8000-00000000AA02> STRING name; DWORD n; array DWORD v[n]; "
           "array FLOAT w[n]; Matrix4x4 m; }\n"
           "Frame Field {\n";
    // Each band's frame is the identity with b in the first place of the last row, a shift of b
    // along x: Band3 sits at x = 3.
    for (int b = 0; b < kBones; ++b) out << "Frame Band" << b << " { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0," << b << ",0,0,1;; } }\n";
    out << "Mesh Ground {\n " << vertices << ";\n";
    // Vertices go out row by row, so vertex (r, c) has index r * 201 + c. The faces, texture
    // coordinates and skin weights have to follow the same numbering.
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kCells; ++c)
            out << c * 0.1 << ";" << 0.05 * std::sin(c * 0.3) * std::cos(r * 0.2) << ";" << r * 0.1
                << (r == kRows && c == kCells ? ";;\n" : ";,\n");
    out << faces << ";\n";
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCells; ++c) {
            // The quad's corners: a and b on row r, d and e on the row after. The first quad gives
            // 0, 1, 201, 202 and so the triangles 0,201,1 and 1,201,202, which share the edge b-d
            // and wind the same way.
            const int a = r * (kCells + 1) + c, b = a + 1, d = a + kCells + 1, e = d + 1;
            out << "3;" << a << "," << d << "," << b << ";,3;" << b << "," << d << "," << e
                << (r == kRows - 1 && c == kCells - 1 ? ";;\n" : ";,\n");
        }
    // Normals have their own face list in this format, so one upward normal serves the whole mesh,
    // with every corner pointing at index 0.
    out << "MeshNormals { 1; 0;1;0;; " << faces << ";\n";
    for (int f = 0; f < faces; ++f) out << "3;0,0,0" << (f + 1 == faces ? ";;\n" : ";,\n");
    out << "}\nMeshTextureCoords { " << vertices << ";\n";
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kCells; ++c)
            out << float(c) / kCells << ";" << float(r) / kRows << (r == kRows && c == kCells ? ";;\n" : ";,\n");
    out << "}\nMeshMaterialList { " << kMaterials << "; " << faces << ";\n";
    // f / 2 is the quad and its remainder by kCells the column. Multiplying before dividing keeps
    // the integer result in 0 to 7: column 24 gives 192 / 200 = 0, column 25 gives 200 / 200 = 1.
    for (int f = 0; f < faces; ++f)
        out << ((f / 2) % kCells) * kMaterials / kCells << (f + 1 == faces ? ";;\n" : ",");
    // The digit after "0." is m + 1, so red runs from 0.1 to 0.8 and each material differs. This
    // holds only up to nine materials, as a tenth would print 0.10.
    for (int m = 0; m < kMaterials; ++m)
        out << "Material " << kMaterialNames[m] << " { 0." << m + 1 << ";0.5;0.4;1.0;; 8.0; 0;0;0;; 0;0;0;; }\n";
    out << "}\nXSkinMeshHeader { 2; 4; " << kBones << "; }\n";
    benchdata::WriteBandSkinWeights(out, kCells, kRows, kBones);
    out << "}\n}\n";
    return out.str();
}

// Built on the first call and kept for the whole run. Callers evaluate it before Run starts, so
// generating the text is in none of the timings.
const std::string& Text() {
    static const std::string text = SkinnedGridText();
    return text;
}

const std::vector<uint8_t>& Binary() {
    static const std::vector<uint8_t> binary =
        xfile::TextToBinary(reinterpret_cast<const uint8_t*>(Text().data()), Text().size());
    return binary;
}

// Sets up a render device on the recording graphics system for the length of one Run. The factory
// has to be in place before the device is created, and ok stays false if creation fails.
struct Device {
    Device() {
        gfx::SetSystemFactory([] { return gfx::Ref<gfx::System>(new gfx::RecordingSystem()); });
        RenderDevice& device = RenderDevice::Instance();
        ok = device.CreateD3D();
        if (ok) device.CreateForWindow(reinterpret_cast<gfx::WindowHandle>(0x5A5A));
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }
    // Resources and shared buffers go before the render device, and the factory is cleared last.
    ~Device() {
        ResourceManager::DestroyInstance();
        RenModelRigid::ReleaseSharedBuffers();
        RenModelBlended::ReleaseSharedBuffers();
        RenderDevice::DestroyInstance();
        gfx::SetSystemFactory(nullptr);
    }
    bool ok = false;
};

// The shadow volume of every raw-geometry part of the model, as its base level builds it.
size_t BuildShadow(const RenModel& model) {
    size_t meshes = 0;
    for (RenModelComponentRef* item : *model.GetSourceItems()) {
        if (item->shader->GetPassId() != 0) continue;
        // A fresh builder for each part, so the parts' triangles are not joined into one volume.
        ShadowVolumeBuilder builder(SkinnedShadowVolumeVertexDecl().GetElements());
        builder.AddMesh(*item->component, modelimport::kSkinnedLayout);
        std::vector<RenMesh*> made;
        builder.CreateMeshes(made);
        meshes += made.size();
        // CreateMeshes leaves the meshes to the caller. Deleting them here puts their release
        // inside the shadow time.
        for (RenMesh* mesh : made) delete mesh;
    }
    return meshes;
}

// Each iteration runs the stages in order, because each feeds the next: the built model gives the
// shadow volume and the record, and the record's file is what the two reads load. Only the spans
// between t0 and Seconds are added up.
void Run(benchmark::State& state, const uint8_t* data, size_t size) {
    Device device;
    if (!device.ok) {
        state.SkipWithError("no device");
        return;
    }
    // The process id keeps two runs at the same time from sharing a folder.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("model_compile_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::string compiledPath = folder + "/field.qmm";

    double parse = 0, compile = 0, shadow = 0, read = 0, bytes = 0;
    uint32_t triangles = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            // The inner block destroys the document before the clock is read, so parse includes
            // freeing it. The compile and read blocks work the same way.
            xfile::Document doc;
            if (!doc.Parse(data, size, "field.x")) state.SkipWithError("parse failed");
            benchmark::DoNotOptimize(doc.GetObjectCount());
        }
        parse += Seconds(t0);

        ResourceShaderMap map;
        t0 = std::chrono::steady_clock::now();
        std::unique_ptr<RenModel> built;
        {
            XFileModel source("field.x", data, size);
            built.reset(source.BuildRenModel(true, &map, false));
        }
        compile += Seconds(t0);
        if (!built->GetSourceMainMesh()) {
            state.SkipWithError("compile failed");
            break;
        }
        triangles = built->GetSourceMainMesh()->GetIndexCount() / 3;

        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BuildShadow(*built));
        shadow += Seconds(t0);

        {
            // Writing the record is untimed. The shader map goes first because the reader below
            // takes it first.
            FileWriter writer;
            WriteResourceRefMap(writer, map);
            WriteRenModelRecord(writer, *built, map);
            const std::vector<uint8_t> record = writer.TakeBytes();
            // The temporary stream closes at the end of the statement, so the whole record is
            // written out before it is read back.
            std::ofstream(compiledPath, std::ios::binary)
                .write(reinterpret_cast<const char*>(record.data()), long(record.size()));
        }
        // Freed outside the timers, and before the map it was built with is released.
        built.reset();

        t0 = std::chrono::steady_clock::now();
        {
            const std::string file = benchdata::ReadFileBytes(compiledPath);
            FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(file.begin(), file.end()));
            ResourceShaderMap readMap;
            std::unique_ptr<RenModel> drawn;
            // If the map cannot be read, drawn stays null and the failure is reported just below.
            if (ReadResourceRefMap(reader, readMap, false)) drawn.reset(ReadRenModelRecord(reader, readMap, true));
            if (!drawn) state.SkipWithError("compiled record not read");
            drawn.reset();
            ReleaseShaderMap(readMap);
        }
        read += Seconds(t0);
        ReleaseShaderMap(map);

        // The same file read again with no decoding, so read / bytes shows what the copy, decoding
        // and model building add.
        t0 = std::chrono::steady_clock::now();
        {
            const std::string file = benchdata::ReadFileBytes(compiledPath);
            benchmark::DoNotOptimize(file.data());
        }
        bytes += Seconds(t0);
    }
    std::filesystem::remove_all(folder);
    const double n = double(state.iterations());
    // A run that stopped before its first compiled model has triangles at 0 and reports no
    // counters, which also avoids dividing by zero.
    if (n == 0 || triangles == 0 || parse <= 0 || bytes <= 0) return;
    state.counters["triangles"] = triangles;
    state.counters["compile_x_parse"] = compile / parse;
    // Seconds per iteration per triangle, in nanoseconds: 0.06 s for 60,000 triangles is 1,000.
    state.counters["compile_ns_tri"] = compile / n / triangles * 1e9;
    state.counters["shadow_ns_tri"] = shadow / n / triangles * 1e9;
    state.counters["read_x_bytes"] = read / bytes;
}

void BM_CompileText(benchmark::State& state) {
    Run(state, reinterpret_cast<const uint8_t*>(Text().data()), Text().size());
}
void BM_CompileBinary(benchmark::State& state) { Run(state, Binary().data(), Binary().size()); }

// The count is fixed at three, so the library does not search for one and n is 3 in a full run.
BENCHMARK(BM_CompileText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CompileBinary)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
