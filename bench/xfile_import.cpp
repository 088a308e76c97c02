// Reading a skinned model of 60,000 triangles (a rippled grid of 200 x 150 quads, two materials,
// eight bones in bands, two bones per vertex) from its text and its binary form, each timed in
// every iteration of the same run:
//  - parse: the model-file reader walking the bytes into data objects (the floor);
//  - import: the same parse plus the mesh load of its Mesh object (vertices, faces, materials,
//    skin, adjacency);
//  - ops: the mesh operations of a finished skinned mesh on the loaded mesh: weld, optimise
//    (compact, attribute sort, vertex cache) and the indexed blended conversion with a palette
//    of 27.
//  - model: the whole model import (XFileModel: parse, mesh load, skin bound to frames, the
//    indexed blended conversion and the finishing of the skinned mesh at load).
// Counters: "import_x" = import / parse; "model_x" = model / parse; "import_ns_tri",
// "model_ns_tri" and "ops_ns_tri" per triangle;
// "acmr_before" / "acmr_after": post-transform cache misses per triangle (cache of 16) of the
// loaded mesh and of the optimised one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchmarkData.h"
#include "models/XFileModel.h"
#include "platform/mesh/MeshLoad.h"
#include "platform/mesh/MeshOps.h"
#include "platform/xfile/XFile.h"

namespace {

constexpr int kCells = 200, kRows = 150, kBones = 8;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string SkinnedGridText() {
    std::ostringstream out;
    const int vertices = (kCells + 1) * (kRows + 1);
    out << "xof 0303txt 0032\n"
           "template XSkinMeshHeader { <A1B2C3D4-0001-4000-8000-00000000AA01> WORD a; WORD b; WORD c; }\n"
           "template SkinWeights { <A1B2C3D4-0002-4000-8000-00000000AA02> STRING name; DWORD n; array DWORD v[n]; "
           "array FLOAT w[n]; Matrix4x4 m; }\n"
           "Mesh Ground {\n "
        << vertices << ";\n";
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kCells; ++c)
            out << c * 0.1 << ";" << 0.05 * std::sin(c * 0.3) * std::cos(r * 0.2) << ";" << r * 0.1
                << (r == kRows && c == kCells ? ";;\n" : ";,\n");
    out << kCells * kRows * 2 << ";\n";
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCells; ++c) {
            const int a = r * (kCells + 1) + c, b = a + 1, d = a + kCells + 1, e = d + 1;
            out << "3;" << a << "," << d << "," << b << ";,3;" << b << "," << d << "," << e
                << (r == kRows - 1 && c == kCells - 1 ? ";;\n" : ";,\n");
        }
    out << "MeshNormals { 1; 0;1;0;; " << kCells * kRows * 2 << ";\n";
    for (int f = 0; f < kCells * kRows * 2; ++f) out << "3;0,0,0" << (f + 1 == kCells * kRows * 2 ? ";;\n" : ";,\n");
    out << "}\nMeshTextureCoords { " << vertices << ";\n";
    for (int r = 0; r <= kRows; ++r)
        for (int c = 0; c <= kCells; ++c)
            out << float(c) / kCells << ";" << float(r) / kRows << (r == kRows && c == kCells ? ";;\n" : ";,\n");
    out << "}\nMeshMaterialList { 2; " << kCells * kRows * 2 << ";\n";
    for (int f = 0; f < kCells * kRows * 2; ++f) out << ((f / 2) % kCells < kCells / 2 ? 0 : 1) << (f + 1 == kCells * kRows * 2 ? ";;\n" : ",");
    out << "Material Moss { 0.2;0.6;0.2;1.0;; 8.0; 0;0;0;; 0;0;0;; }\n"
           "Material Shale { 0.4;0.4;0.45;1.0;; 30.0; 1;1;1;; 0;0;0;; }\n}\n";
    out << "XSkinMeshHeader { 2; 4; " << kBones << "; }\n";
    benchdata::WriteBandSkinWeights(out, kCells, kRows, kBones);
    out << "}\n";
    return out.str();
}

const std::string& Text() {
    static const std::string text = SkinnedGridText();
    return text;
}

const std::vector<uint8_t>& Binary() {
    static const std::vector<uint8_t> binary =
        xfile::TextToBinary(reinterpret_cast<const uint8_t*>(Text().data()), Text().size());
    return binary;
}

void Run(benchmark::State& state, const uint8_t* data, size_t size) {
    double parse = 0, import = 0, model = 0, ops = 0, before = 0, after = 0;
    uint32_t triangles = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            xfile::Document doc;
            if (!doc.Parse(data, size, "bench.x")) state.SkipWithError("parse failed");
            benchmark::DoNotOptimize(doc.GetObjectCount());
        }
        parse += Seconds(t0);

        t0 = std::chrono::steady_clock::now();
        xfile::Document doc;
        doc.Parse(data, size, "bench.x");
        mesh::LoadedMesh loaded;
        std::string error;
        if (doc.GetTopLevel().empty() ||
            mesh::LoadMesh(*doc.GetTopLevel()[0], "bench.x", loaded, error) != mesh::LoadResult::kLoaded) {
            state.SkipWithError(("import failed: " + error).c_str());
            break;
        }
        import += Seconds(t0);
        triangles = loaded.mesh->GetNumFaces();

        t0 = std::chrono::steady_clock::now();
        {
            XFileModel whole("bench.x", data, size);
            if (!whole.HasMeshes()) state.SkipWithError("model import failed");
            benchmark::DoNotOptimize(whole.GetNumFaces());
        }
        model += Seconds(t0);

        t0 = std::chrono::steady_clock::now();
        mesh::WeldVertices(*loaded.mesh);
        auto optimised = mesh::Optimize(*loaded.mesh, mesh::kOptCompact | mesh::kOptAttrSort | mesh::kOptVertexCache);
        std::vector<mesh::BoneCombination> combos;
        auto blended = loaded.skin->ConvertToIndexedBlendedMesh(*loaded.mesh, mesh::kOptVertexCache, 27, nullptr, &combos);
        benchmark::DoNotOptimize(blended.get());
        ops += Seconds(t0);
        before = mesh::VertexCacheMissRatio(*loaded.mesh);
        after = optimised ? mesh::VertexCacheMissRatio(*optimised) : 0.0;
    }
    const double n = double(state.iterations());
    if (n == 0 || triangles == 0) return;
    state.counters["import_x"] = import / parse;
    state.counters["import_ns_tri"] = import / n / triangles * 1e9;
    state.counters["model_x"] = model / parse;
    state.counters["model_ns_tri"] = model / n / triangles * 1e9;
    state.counters["ops_ns_tri"] = ops / n / triangles * 1e9;
    state.counters["acmr_before"] = before;
    state.counters["acmr_after"] = after;
}

void BM_ImportText(benchmark::State& state) {
    Run(state, reinterpret_cast<const uint8_t*>(Text().data()), Text().size());
}
void BM_ImportBinary(benchmark::State& state) { Run(state, Binary().data(), Binary().size()); }

BENCHMARK(BM_ImportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBinary)->Unit(benchmark::kMillisecond);

}  // namespace
