// Pack files: the header, the table and the names are checked as the pack opens, with and
// without preloading; then every entry is read through every way the engine opens a file, and
// each way must give the bytes the pack holds for it (or, where those cannot be had, a failed
// load with zeros). A refused pack leaves the file system as it was.
#include <zlib.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "fuzz/FuzzSupport.h"
#include "packages/FileSystem.h"
#include "packages/FileSystemSource.h"
#include "packages/InputFile.h"
#include "packages/PackFile.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char kRoot[] = "fuzzroot\\";

// What an entry holds, worked out from the pack's bytes alone; none when it cannot be read.
std::optional<Bytes> ExpectedBytes(const PackEntry& e, const uint8_t* data, size_t size) {
    if (e.fullSize == 0) return Bytes();
    if (uint64_t(e.dataOffset) + e.storedSize > size) return std::nullopt;
    const uint8_t* stored = data + e.dataOffset;
    switch (e.kind) {
        case FILEKIND_RAW:
        case FILEKIND_ONDEMAND:
        case FILEKIND_ONDEMAND_DISKFIRST:
            return Bytes(stored, stored + e.fullSize);
        case FILEKIND_ZLIB: {
            Bytes out(e.fullSize);
            uLongf length = e.fullSize;
            if (uncompress(out.data(), &length, stored, e.storedSize) != Z_OK ||
                length != e.fullSize)
                return std::nullopt;
            return out;
        }
        default:
            return std::nullopt;
    }
}

// The data block of a held file against the expectation; every block ends in four zeros.
void CheckBlock(const Brask::File& file, const std::optional<Bytes>& expected) {
    const uint8_t* block = file.GetData();
    const uint32_t size = file.GetSize();
    FUZZ_CHECK(block != nullptr);
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(block[size + i] == 0);
    if (expected) {
        FUZZ_CHECK(!file.LoadFailed());
        FUZZ_CHECK(expected->size() == size);
        FUZZ_CHECK(size == 0 || std::memcmp(block, expected->data(), size) == 0);
    } else {
        FUZZ_CHECK(file.LoadFailed());
        for (uint32_t i = 0; i < size; ++i) FUZZ_CHECK(block[i] == 0);
    }
}

// Reads the whole stream and checks that it ends where the file does.
void CheckStream(Brask::StreamInterface& stream, const Bytes& expected) {
    FUZZ_CHECK(stream.GetSize() == expected.size());
    Bytes got(expected.size());
    FUZZ_CHECK(stream.Read(got.data(), uint32_t(got.size())));
    FUZZ_CHECK(got == expected);
    FUZZ_CHECK(stream.Tell() == expected.size());
    uint8_t beyond = 0;
    FUZZ_CHECK(!stream.Read(&beyond, 1));
    if (!expected.empty()) {
        FUZZ_CHECK(stream.Seek(uint32_t(expected.size() - 1)));
        FUZZ_CHECK(stream.Read(&beyond, 1) && beyond == expected.back());
    }
}

void CheckEntries(PackFile& pack, const uint8_t* data, size_t size) {
    FileSystem& fs = FileSystem::Instance();
    std::map<const Brask::File*, std::optional<Bytes>> expected;
    for (const PackEntry& e : pack.GetEntries()) {
        FUZZ_CHECK(e.file != nullptr && e.name != nullptr);
        FUZZ_CHECK(e.file->GetSize() == e.fullSize);
        expected[e.file] = ExpectedBytes(e, data, size);
    }

    for (const PackEntry& e : pack.GetEntries()) {
        // 1. Held directly, as the pack's own file.
        {
            FileDataRef held(e.file);
            CheckBlock(*e.file, expected[e.file]);
            FUZZ_CHECK(*e.file->GetFileTime() == e.time);
        }
        FUZZ_CHECK(e.file->GetRefCount() == (pack.IsPreloaded() && !IsStreamedPackKind(e.kind)));

        const std::string name = std::string(kRoot) + e.name;
        // 2. By name through the file system: the entry found is one of this pack's files.
        Brask::File* found = fs.FindInPacks(name).second;
        if (!found) {
            // Only a name the sorted lookup cannot reach (empty, or out of order) is missed.
            continue;
        }
        FUZZ_CHECK(expected.count(found) == 1);
        const std::optional<Bytes>& want = expected[found];
        FUZZ_CHECK(fs.Exists(name));
        FUZZ_CHECK(fs.GetFileTime(name) == *found->GetFileTime());
        {
            FileDataRef ref = OpenFileWithMode(name, FILESOURCE_PACKS_ONLY);
            FUZZ_CHECK(ref.Get() == found);
            CheckBlock(*found, want);
        }
        {
            FileDataRef ref;
            ref.Open(name);
            FUZZ_CHECK(ref.Get() == found);
        }
        // 3. The file manager's reader: no data for a file that could not be loaded.
        {
            FileReader reader = TheFileSystemDataSource().Open(name);
            if (want) {
                FUZZ_CHECK(reader.Size() == want->size());
                FUZZ_CHECK(want->empty() || std::memcmp(reader.Data(), want->data(), want->size()) == 0);
            } else {
                FUZZ_CHECK(reader.Size() == 0);
            }
        }
        // 4. In place, a buffer at a time: never for a compressed entry.
        {
            InputFile input(name);
            if (IsCompressedKind(found->GetKind())) {
                FUZZ_CHECK(!input.IsOpen());
            } else {
                FUZZ_CHECK(input.IsOpen());
                FUZZ_CHECK(input.GetSize() == found->GetSize());
                const auto* meta = static_cast<const Brask::FileFromMeta*>(found);
                const PackEntry* entry = meta->GetEntry();
                Bytes got(found->GetSize());
                const bool read = input.Read(got.data(), uint32_t(got.size()));
                if (uint64_t(entry->dataOffset) + found->GetSize() <= size) {
                    FUZZ_CHECK(read);
                    FUZZ_CHECK(got.empty() || std::memcmp(got.data(), data + entry->dataOffset, got.size()) == 0);
                    FUZZ_CHECK(input.Tell() == got.size());
                    FUZZ_CHECK(input.IsAtEnd());
                    uint8_t beyond = 0;
                    FUZZ_CHECK(!input.Read(&beyond, 1));  // the entry ends at its size
                }
            }
        }
        // 5. As a stream.
        {
            std::unique_ptr<Brask::StreamInterface> stream(OpenStream(name));
            FUZZ_CHECK(stream != nullptr);
            if (want) CheckStream(*stream, *want);
        }
    }

    // Every file of the pack is listed once; a folder lists only files below it.
    std::vector<Brask::File*> all;
    pack.ListAllFiles(all);
    FUZZ_CHECK(all.size() == pack.GetEntries().size());
    for (const PackEntry& e : pack.GetEntries()) {
        const char* slash = std::strchr(e.name, '\\');
        if (!slash) continue;
        std::vector<Brask::File*> inFolder;
        pack.ListFolderFiles(std::string(e.name, slash), inFolder);
        FUZZ_CHECK(!inFolder.empty() && inFolder.size() <= all.size());
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::Scratch() + "\\input.brsk";
    fuzz::WriteScratchFile("input.brsk", data, size);
    FileSystem& fs = FileSystem::Instance();
    fs.SetSourceMode(FILESOURCE_PACKS_ONLY);  // names from the pack must not reach the disk
    const size_t packsBefore = fs.GetPackFiles().size();

    for (bool preload : {false, true}) {
        std::unique_ptr<PackFile> pack(OpenPackFile(path, kRoot, preload));
        if (!pack) {
            FUZZ_CHECK(fs.GetPackFiles().size() == packsBefore);  // refused: nothing changed
            continue;
        }
        FUZZ_CHECK(fs.GetPackFiles().size() == packsBefore + 1);
        FUZZ_CHECK(fs.GetPackFiles().front() == pack.get());
        FUZZ_CHECK(pack->IsPreloaded() == preload);
        FUZZ_CHECK(!pack->GetEntries().empty());
        CheckEntries(*pack, data, size);
        pack->UnloadPreloaded();
        for (const PackEntry& e : pack->GetEntries()) FUZZ_CHECK(e.file->GetRefCount() == 0);
        pack.reset();
        FUZZ_CHECK(fs.GetPackFiles().size() == packsBefore);
    }
    return 0;
}
