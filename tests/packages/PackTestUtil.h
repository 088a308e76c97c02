// Helpers shared by the package tests: a temporary folder, loose files, and packs laid out
// byte by byte from the format (independent of the engine's own writer).
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "packages/FileSystem.h"
#include "packages/PackFile.h"
#include "tests/support/TempFolder.h"

namespace packtest {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

class TempDir : public TempFolder {
public:
    TempDir() : TempFolder("pkgtest") {}

    // The folder as a data path: a Linux path, then backslashes below it.
    std::string Root() const { return Path() + "\\"; }
    std::string Name(const std::string& relative) const { return Path() + "\\" + relative; }

    // Writes a file below the folder (relative with '/'), making its folders.
    std::string Write(const std::string& relative, const Bytes& data) const {
        std::filesystem::path p = std::filesystem::path(Path()) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (data.size()) std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        return p.string();
    }
    std::string Write(const std::string& relative, const std::string& text) const {
        return Write(relative, ToBytes(text));
    }
};

inline Bytes ReadFile(const std::string& path) {
    Bytes out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return out;
}

inline Bytes Deflate(const Bytes& data) {
    uLongf length = compressBound(uLong(data.size()));
    Bytes out(length);
    compress(out.data(), &length, data.data(), uLong(data.size()));
    out.resize(length);
    return out;
}

// One entry of a hand-made pack. Entries must be given in name order.
struct RawEntry {
    std::string name;
    int32_t kind = 0;
    Bytes data;  // the full data; kind 1 is deflated when the pack is laid out
    uint64_t time = 0;
};

inline void PutU32(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
inline uint32_t GetU32(const Bytes& in, size_t at) {
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 |
           uint32_t(in[at + 3]) << 24;
}

// Field offsets within the layout, for tests that damage a pack.
constexpr size_t kHeaderEntryCount = 32;
constexpr size_t kHeaderNameBlockSize = 36;
constexpr size_t kHeaderScratchSize = 40;
inline size_t EntryAt(size_t i) {
    return 44 + 40 * i;
}
constexpr size_t kEntryNameOffset = 0;
constexpr size_t kEntryStoredSize = 16;
constexpr size_t kEntryFullSize = 20;
constexpr size_t kEntryDataOffset = 24;
constexpr size_t kEntryKind = 32;

// Lays out a pack exactly as the format describes: header, table, names, preloaded region
// (kinds 0 and 1), on-demand region (kinds 2 and 3).
inline Bytes LayOutPack(const std::vector<RawEntry>& entries) {
    std::vector<Bytes> stored;
    uint32_t names = 0, scratch = 0;
    for (const RawEntry& e : entries) {
        stored.push_back(e.kind == 1 ? Deflate(e.data) : e.data);
        names += uint32_t(e.name.size() + 1);
        scratch = std::max(scratch, uint32_t(compressBound(uLong(e.data.size()))));
    }
    const size_t count = entries.size();
    Bytes out(44 + 40 * count, 0);
    const char magic[16] = "BraskPackFile  ";
    std::copy(magic, magic + 16, out.begin());
    PutU32(out, 16, 44);
    PutU32(out, 20, 40);
    PutU32(out, 24, 0x1200);
    PutU32(out, 28, 4);
    PutU32(out, 32, uint32_t(count));
    PutU32(out, 36, names);
    PutU32(out, 40, scratch);
    uint32_t nameOffset = 0;
    for (const RawEntry& e : entries) {
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.push_back(0);
    }
    size_t offset = out.size();
    for (int region = 0; region < 2; ++region) {
        for (size_t i = 0; i < count; ++i) {
            const bool onDemand = entries[i].kind == 2 || entries[i].kind == 3;
            if (onDemand != (region == 1)) continue;
            const size_t at = EntryAt(i);
            PutU32(out, at + kEntryDataOffset, uint32_t(offset));
            out.insert(out.end(), stored[i].begin(), stored[i].end());
            offset += stored[i].size();
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const size_t at = EntryAt(i);
        PutU32(out, at + kEntryNameOffset, nameOffset);
        nameOffset += uint32_t(entries[i].name.size() + 1);
        PutU32(out, at + 8, uint32_t(entries[i].time));
        PutU32(out, at + 12, uint32_t(entries[i].time >> 32));
        PutU32(out, at + kEntryStoredSize, uint32_t(stored[i].size()));
        PutU32(out, at + kEntryFullSize, uint32_t(entries[i].data.size()));
        PutU32(out, at + kEntryKind, uint32_t(entries[i].kind));
    }
    return out;
}

struct PackDeleter {
    void operator()(PackFile* pack) const { delete pack; }
};
using PackPtr = std::unique_ptr<PackFile, PackDeleter>;

// Every test starts in the program's start mode with no pack open, and leaves it so.
class PackagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
        ASSERT_TRUE(FileSystem::Instance().GetPackFiles().empty());
    }
    void TearDown() override {
        FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_FIRST);
        EXPECT_TRUE(FileSystem::Instance().GetPackFiles().empty());
    }

    PackPtr WriteAndOpen(const std::string& file, const std::vector<RawEntry>& entries,
                         bool preload = true) {
        dir.Write(file, LayOutPack(entries));
        return PackPtr(OpenPackFile(dir.Name(file), dir.Root(), preload));
    }

    TempDir dir;
};

}  // namespace packtest
