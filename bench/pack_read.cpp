// Reading every entry of a pack of about 100 MB (stored and compressed entries), against the
// floor of reading the same file with plain fread and inflating the same entries with zlib.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "packages/CompiledAsset.h"
#include "packages/FileSystem.h"
#include "packages/PackBuilder.h"
#include "packages/PackFile.h"

namespace {

constexpr int kEntries = 200;
constexpr uint32_t kEntrySize = 500 * 1000;  // 200 x 500 kB = 100 MB of data

// The generated pack, made once per run in a temporary folder and removed at exit.
class GeneratedPack {
public:
    static GeneratedPack& Get() {
        static GeneratedPack pack;
        return pack;
    }
    ~GeneratedPack() {
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }

    const std::string& Path() const { return m_Path; }
    std::string Root() const { return m_Folder + "\\"; }
    uint64_t DataBytes() const { return uint64_t(kEntries) * kEntrySize; }

    struct Compressed {
        uint32_t offset, stored, full;
    };
    const std::vector<Compressed>& CompressedEntries() const { return m_Compressed; }

private:
    GeneratedPack() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/packbench.XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        m_Folder = pattern;
        m_Path = m_Folder + "/bench.brsk";

        // Stored entries hold noise; compressed ones text-like data that deflates about 3:1.
        std::mt19937 random(12345);
        const char words[][8] = {"bug ",  "rifle ", "squad ",  "armour ",
                                 "hive ", "drop ",  "plasma ", "tanker "};
        CompiledAssetList assets;
        for (int i = 0; i < kEntries; ++i) {
            const bool compressed = i % 2 == 1;
            uint8_t* data = new uint8_t[kEntrySize];
            if (compressed) {
                uint32_t at = 0;
                while (at < kEntrySize) {
                    const char* w = words[random() % 8];
                    for (const char* c = w; *c && at < kEntrySize; ++c)
                        data[at++] = uint8_t(random() % 11 == 0 ? 'A' + random() % 26 : *c);
                }
            } else {
                for (uint32_t j = 0; j < kEntrySize; ++j) data[j] = uint8_t(random());
            }
            char name[64];
            std::snprintf(name, sizeof name, "entry%03d.dat", i);
            assets.push_back(new CompiledAssetMemory(Root() + name, data, kEntrySize, 0,
                                                     compressed ? FILEKIND_ZLIB : FILEKIND_RAW, 0));
        }
        if (!WritePackFile(m_Path, Root(), assets, nullptr)) std::abort();
        for (CompiledAsset* a : assets) delete a;

        // Where the compressed entries lie, for the floor.
        PackFile* pack = OpenPackFile(m_Path, Root(), false);
        if (!pack) std::abort();
        for (const PackEntry& e : pack->GetEntries())
            if (e.kind == FILEKIND_ZLIB)
                m_Compressed.push_back({e.dataOffset, e.storedSize, e.fullSize});
        delete pack;
    }

    std::string m_Folder;
    std::string m_Path;
    std::vector<Compressed> m_Compressed;
};

// The engine: open the pack with preloading, which reads and inflates every entry.
void ReadWithPackReader() {
    GeneratedPack& g = GeneratedPack::Get();
    PackFile* pack = OpenPackFile(g.Path(), g.Root(), true);
    if (!pack) std::abort();
    benchmark::DoNotOptimize(pack->GetEntries().back().file->GetData());
    delete pack;
}

// The engine on demand: open without preloading, then load each entry by itself.
void ReadOnDemand() {
    GeneratedPack& g = GeneratedPack::Get();
    PackFile* pack = OpenPackFile(g.Path(), g.Root(), false);
    if (!pack) std::abort();
    std::vector<FileDataRef> held;
    held.reserve(pack->GetEntries().size());
    for (const PackEntry& e : pack->GetEntries()) held.emplace_back(e.file);
    benchmark::DoNotOptimize(held.back()->GetData());
    held.clear();
    delete pack;
}

// The floor: the whole file with one fread, and uncompress of each compressed entry into
// a block of its own (as the engine must keep each entry's data).
void ReadFloor() {
    GeneratedPack& g = GeneratedPack::Get();
    std::FILE* f = std::fopen(g.Path().c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::unique_ptr<uint8_t[]> file(new uint8_t[size_t(size)]);
    if (std::fread(file.get(), 1, size_t(size), f) != size_t(size)) std::abort();
    std::fclose(f);
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    blocks.reserve(g.CompressedEntries().size());
    for (const auto& c : g.CompressedEntries()) {
        blocks.emplace_back(new uint8_t[c.full]);
        uLongf length = c.full;
        if (uncompress(blocks.back().get(), &length, file.get() + c.offset, c.stored) != Z_OK)
            std::abort();
    }
    benchmark::DoNotOptimize(blocks.back().get());
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(GeneratedPack::Get().DataBytes()));
}

void BM_PackReaderPreload(benchmark::State& state) {
    GeneratedPack::Get();
    for (auto _ : state) ReadWithPackReader();
    SetBytes(state);
}

void BM_PackReaderOnDemand(benchmark::State& state) {
    GeneratedPack::Get();
    for (auto _ : state) ReadOnDemand();
    SetBytes(state);
}

void BM_FreadUncompressFloor(benchmark::State& state) {
    GeneratedPack::Get();
    for (auto _ : state) ReadFloor();
    SetBytes(state);
}

// Both in the same iterations, taking turns at going first: whichever runs second finds
// the other's freed memory already mapped, so a fixed order would favour one of them.
void BM_RatioToFloor(benchmark::State& state) {
    GeneratedPack::Get();
    using Clock = std::chrono::steady_clock;
    auto timed = [](void (*read)()) {
        const auto start = Clock::now();
        read();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double reader = 0, floor = 0;
    bool readerFirst = true;
    for (auto _ : state) {
        if (readerFirst) {
            reader += timed(ReadWithPackReader);
            floor += timed(ReadFloor);
        } else {
            floor += timed(ReadFloor);
            reader += timed(ReadWithPackReader);
        }
        readerFirst = !readerFirst;
    }
    state.counters["reader_ms"] = 1000 * reader / double(state.iterations());
    state.counters["floor_ms"] = 1000 * floor / double(state.iterations());
    state.counters["ratio"] = reader / floor;
}

}  // namespace

BENCHMARK(BM_PackReaderPreload)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackReaderOnDemand)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FreadUncompressFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RatioToFloor)->Unit(benchmark::kMillisecond)->MinTime(4.0);
