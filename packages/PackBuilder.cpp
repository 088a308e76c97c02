/*
 * Builds pack files from compiled assets and writes an XML report on the packs now open.
 * WritePackSet sorts assets by pack kind and calls WritePackFile for each kind in use; that
 * indexes the assets by name, fetches each one to learn its stored size, lays out the file, and
 * fetches them again to write it. Fetching twice means the assets' bytes need not all be in memory
 * together, but the second fetch must give the lengths that the first one put in the table.
 * Problems are added to an optional message list and turn the result false.
 */
#include "packages/PackBuilder.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/DirectoryNode.h"
#include "core/Paths.h"
#include "packages/FileSystem.h"
#include "platform/os/Os.h"

namespace {

void PackBuilderSay(AssetMessages* messages, std::string text) {
    if (messages) messages->push_back(std::move(text));
}

// The initial work block: most assets fit, so it rarely grows.
constexpr size_t kWorkBlockSize = 100000000;
constexpr size_t kCompressionBlockSize = 0x40000;
constexpr uint64_t kMaxPackBytes = std::numeric_limits<uint32_t>::max();

// A block that grows to the largest size asked of it, without keeping old contents.
class Block {
public:
    // Only notes the size; memory is taken at the first Get.
    explicit Block(size_t initial) : m_Size(initial) {}
    // The pointer is good until a later call has to grow the block. A block of 262144 asked for
    // 300000 is replaced by one of 300000, and a later request for 10 returns that same block. A
    // request for 0 still gives a valid pointer.
    uint8_t* Get(size_t needed) {
        if (needed > m_Size || !m_Data) {
            m_Data.reset();  // free the old block before making the larger one
            m_Size = std::max(m_Size, needed);
            m_Data.reset(new uint8_t[m_Size]);
        }
        return m_Data.get();
    }
    size_t Size() const { return m_Size; }

private:
    size_t m_Size;
    std::unique_ptr<uint8_t[]> m_Data;
};

// Both the entry table and the choice to compress go by this kind, not by the asset's own, so that
// they agree for empty files.
int32_t EntryKind(const CompiledAsset& asset) {
    // An empty compressed file is stored as is: there is no stream to inflate.
    if (IsCompressedKind(asset.GetKind()) && asset.GetSize() == 0) return FILEKIND_RAW;
    return asset.GetKind();
}

// Gets an asset's bytes, compressed for kind 1. Null when they cannot be had.
const uint8_t* AssetBytes(const CompiledAsset& asset, int32_t kind, Block& work, Block& compression,
                          uint32_t& length) {
    const size_t size = size_t(asset.GetSize());
    // The result points into one of the two shared blocks, so it must be used before the next
    // call, which overwrites it.
    uint8_t* data = work.Get(size);
    if (!asset.CopyData(data)) return nullptr;
    if (!IsCompressedKind(kind)) {
        length = uint32_t(size);
        return data;
    }
    const uLong bound = compressBound(uLong(size));
    uint8_t* packed = compression.Get(bound);
    // compress takes the room available here and replaces it with the length used. The whole block
    // is offered, which is at least the bound, so the output cannot run out of room.
    uLongf packedLength = uLongf(compression.Size());
    if (compress(packed, &packedLength, data, uLong(size)) != Z_OK) return nullptr;
    length = uint32_t(packedLength);
    return packed;
}

struct PackBuilderFileCloser {
    // The result of fclose is lost here, so code that must know whether the last bytes reached the
    // file has to release the handle and close it itself.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Pads with zeros to ten digits, so 1234 becomes 0000001234; a longer number is written in full.
std::string TenDigits(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%010llu", static_cast<unsigned long long>(value));
    return text;
}

// Works one character at a time on the input, so the ampersands it adds are not escaped again.
// Apostrophes pass unchanged, which is fine inside the double-quoted attributes written below.
std::string XmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace

// Maps each name, the path with the root cut off, to one asset. The caller starts nameBlockSize at
// 0, as this only adds to it. A false result does not stop the work: the index still holds the
// assets that could be used.
bool BuildMetafileIndex(const std::string& packPath, const CompiledAssetList& assets,
                        const std::string& root, PackNameIndex& index, uint32_t& nameBlockSize,
                        AssetMessages* messages) {
    bool result = true;
    for (CompiledAsset* asset : assets) {
        const std::string& path = asset->GetPath();
        if (!StartsWithNoCase(path, root)) {
            PackBuilderSay(messages, "Metafile \"" + packPath + "\": file \"" + path +
                              "\" not mapped within specified directory (\"" + root + "\").\n");
            result = false;
            continue;
        }
        // The root is cut by length, since its letter case may differ from the path's. The root
        // must therefore end with its separator if names are not to begin with one.
        const std::string name = path.substr(root.size());
        auto [it, inserted] = index.emplace(name, asset);
        if (inserted) {
            // One more byte for the terminating zero: a name of 5 letters takes 6.
            nameBlockSize += uint32_t(name.size() + 1);
            continue;
        }
        CompiledAsset*& held = it->second;
        // Duplicates of equal size count as the same file, without comparing their bytes. The
        // first one stays, unless it is of a streamed kind and the newcomer's kind differs; then
        // the newcomer takes its place. With different sizes the first stays and the build is
        // reported as failed.
        if (held->GetSize() == asset->GetSize()) {
            if (IsStreamedEntryKind(held->GetKind()) && asset->GetKind() != held->GetKind())
                held = asset;
        } else {
            PackBuilderSay(messages, "Metafile \"" + packPath + "\": file \"" + path +
                              "\" added twise with mismatching data.\n");
            result = false;
        }
    }
    return result;
}

// False does not mean that no pack was written: an asset outside the root, a mismatching duplicate
// or an unreadable asset makes the result false, while the pack is still finished with the others.
// True means that each asset was accepted and each write succeeded.
bool WritePackFile(const std::string& packPath, const std::string& root,
                   const CompiledAssetList& assets, PackProgressReceiver* progress,
                   AssetMessages* messages) {
    if (assets.empty()) return false;
    PackNameIndex index;
    uint32_t nameBlockSize = 0;
    bool result = BuildMetafileIndex(packPath, assets, root, index, nameBlockSize, messages);

    Block work(kWorkBlockSize);
    Block compression(kCompressionBlockSize);
    float done = 0.0f;
    auto step = [&](float amount) {
        done += amount;
        if (progress) progress->SetProgress(done);
    };

    // First pass: every asset's bytes are fetched (and compressed for kind 1) to learn its
    // stored size. An asset whose bytes cannot be had is left out here, before the table is
    // laid out, so no entry ever points at bytes that belong to something else.
    struct Planned {
        std::string name;
        CompiledAsset* asset;
        PackEntry entry;
    };
    std::vector<Planned> plan;
    // Progress runs from 0 to 1 in four quarters: this pass, the entry table, and one for each of
    // the two regions. Skipped assets must step too, or the sum would fall short. The test for an
    // empty index avoids a division by zero.
    const float firstStep = index.empty() ? 0.25f : 0.25f / float(index.size());
    for (const auto& [name, asset] : index) {
        PackEntry e;
        e.kind = EntryKind(*asset);
        e.time = asset->GetFileTime();
        uint32_t stored = 0;
        // Sizes and offsets in the table have 32 bits, so both the size and its worst compressed
        // size must fit. This is tested before AssetBytes so that no block is allocated for an
        // oversized asset.
        const bool fits = asset->GetSize() <= kMaxPackBytes &&
                          compressBound(uLong(asset->GetSize())) <= kMaxPackBytes;
        if (!fits || !AssetBytes(*asset, e.kind, work, compression, stored)) {
            PackBuilderSay(messages, "Metafile \"" + packPath + "\": file \"" + asset->GetPath() +
                              "\" could not be read.\n");
            result = false;
            step(firstStep);
            continue;
        }
        e.fullSize = uint32_t(asset->GetSize());
        e.storedSize = stored;
        plan.push_back({name, asset, e});
        step(firstStep);
    }
    if (plan.empty()) return false;

    // Layout: names, then the preloaded region, then the on-demand region.
    uint32_t names = 0;
    uint64_t preloadedBytes = 0, onDemandBytes = 0;
    uint32_t scratchSize = 0;
    for (Planned& p : plan) {
        p.entry.nameOffset = names;
        names += uint32_t(p.name.size() + 1);
        uint64_t& region = IsStreamedEntryKind(p.entry.kind) ? onDemandBytes : preloadedBytes;
        // Each region counts from 0 because its start depends on the totals. Preloaded entries of
        // 10 and 20 bytes get 0 and 10, and a streamed one gets 0; if the preloaded region starts
        // at 200, they end up at 200, 210 and 230. Should the cast cut off high bits, the total
        // size test below rejects the pack.
        p.entry.dataOffset = uint32_t(region);  // relative for now
        region += p.entry.storedSize;
        // The largest worst-case compressed size of any entry, whether or not it is compressed; it
        // goes into the header.
        scratchSize = std::max(scratchSize, uint32_t(compressBound(p.entry.fullSize)));
    }
    const uint64_t preloadedStart =
        uint64_t(kPackHeaderSize) + uint64_t(kPackEntrySize) * plan.size() + names;
    if (preloadedStart + preloadedBytes + onDemandBytes > kMaxPackBytes) {
        PackBuilderSay(messages, "Metafile \"" + packPath + "\": too large for a pack file.\n");
        return false;
    }
    const uint64_t onDemandStart = preloadedStart + preloadedBytes;

    const size_t slash = packPath.rfind('\\');
    if (slash != std::string::npos) {
        const std::string folder = packPath.substr(0, slash);
        const bool relative = !IsAbsolutePath(packPath);
        // The folder has to exist before fopen, which does not create one. A relative pack path is
        // taken from the data root, here and for the file itself.
        DirectoryNode(folder, relative ? &DataRootNode() : nullptr).CreateOnDisk();
    }
    const std::string diskPath = plat::ResolvePath(
        IsAbsolutePath(packPath) ? packPath : DataRootNode().GetFullPath() + packPath);
    std::unique_ptr<std::FILE, PackBuilderFileCloser> out(std::fopen(diskPath.c_str(), "wb"));
    if (!out) {
        PackBuilderSay(messages, "Metafile \"" + packPath + "\": cannot be opened for writing.\n");
        return false;
    }
    bool written = true;
    auto write = [&](const void* data, size_t bytes) {
        // A failure is only remembered; later writes still run and the result is judged once at
        // the end.
        if (bytes && std::fwrite(data, 1, bytes, out.get()) != bytes) written = false;
    };

    PackHeader header;
    std::memcpy(header.magic, kPackMagic, sizeof header.magic);
    header.headerSize = kPackHeaderSize;
    header.entrySize = kPackEntrySize;
    header.version = kPackVersion;
    header.formatConstant = kPackFormatConstant;
    header.entryCount = uint32_t(plan.size());
    header.nameBlockSize = names;
    header.scratchSize = scratchSize;
    uint8_t headerBytes[kPackHeaderSize];
    header.ToBytes(headerBytes);
    write(headerBytes, sizeof headerBytes);

    // Second pass: the entry table with absolute offsets, then the names.
    const float laterStep = 0.25f / float(plan.size());
    // Entries and names are written in plan order, the order in which nameOffset was given out, so
    // the plan must not be reordered after the layout.
    for (Planned& p : plan) {
        p.entry.dataOffset +=
            uint32_t(IsStreamedEntryKind(p.entry.kind) ? onDemandStart : preloadedStart);
        uint8_t bytes[kPackEntrySize];
        p.entry.ToBytes(bytes);
        write(bytes, sizeof bytes);
        step(laterStep);
    }
    for (const Planned& p : plan) write(p.name.c_str(), p.name.size() + 1);

    // Third and fourth passes: the regions. Should an asset's bytes change or vanish since
    // the first pass, its room is filled with zeros so the other entries stay where the
    // table says, and the pack is reported as failed.
    std::vector<uint8_t> zeros;
    for (int region = 0; region < 2; ++region) {
        const bool onDemand = region == 1;
        for (const Planned& p : plan) {
            // Both regions walk the same plan and pick their own entries, which repeats the order
            // the offsets were counted in. Empty files have no bytes to write but still count as a
            // progress step.
            if (p.entry.fullSize > 0 && IsStreamedEntryKind(p.entry.kind) == onDemand) {
                uint32_t length = 0;
                const uint8_t* data = AssetBytes(*p.asset, p.entry.kind, work, compression, length);
                if (data && length == p.entry.storedSize) {
                    write(data, length);
                } else {
                    PackBuilderSay(messages, "Metafile \"" + packPath + "\": file \"" + p.asset->GetPath() +
                                      "\" changed while it was packed.\n");
                    zeros.assign(p.entry.storedSize, 0);
                    write(zeros.data(), zeros.size());
                    result = false;
                }
            }
            step(laterStep);
        }
    }
    // Closed by hand because buffered bytes may reach the disk only now, and a full disk would
    // show up here. Releasing the handle first keeps the closer from closing it twice.
    if (std::fclose(out.release()) != 0) written = false;
    return result && written;
}

bool WritePackSet(const std::string& basePath, const std::string& root,
                  const CompiledAssetList& assets, PackProgressReceiver* progress,
                  AssetMessages* messages) {
    CompiledAssetList byKind[9];
    for (CompiledAsset* asset : assets) {
        const int32_t kind = asset->GetPackKind();
        // Assets with a pack kind outside 0 to 8 go into no pack, and no message is given.
        if (kind >= 0 && kind <= 8) byKind[kind].push_back(asset);
    }
    const size_t dot = basePath.rfind('.');
    const std::string base = dot == std::string::npos ? basePath : basePath.substr(0, dot);
    bool any = false;
    for (int kind = 0; kind <= 8; ++kind) {
        if (byKind[kind].empty()) continue;
        // One pack written in full is enough for a true result; kinds that failed show only in the
        // messages.
        if (WritePackFile(CompileTexturePacks(base, kind), root, byKind[kind], progress, messages))
            any = true;
    }
    return any;
}

void WritePackStatsXml(const std::string& path) {
    std::unique_ptr<std::FILE, PackBuilderFileCloser> out(std::fopen(plat::ResolvePath(path).c_str(), "wb"));
    if (!out) return;
    std::string text = "<?xml version=\"1.0\"?>\n<MetaFileStats>\n\t<Files>\n";
    struct Totals {
        uint64_t reserved = 0;
        uint64_t total = 0;
    };
    std::map<std::string, Totals> packs;
    for (const PackFile* pack : FileSystem::Instance().GetPackFiles()) {
        // Reserved counts only files that someone holds a reference to. With a held file of 100
        // bytes and an unheld one of 50, reserved is 100 and total is 150.
        Totals sums;
        for (const PackEntry& e : pack->GetEntries()) {
            const Brask::File* file = e.file;
            text += "\t\t<File name=\"" + XmlEscape(file->GetName()) + "\" Size=\"" +
                    TenDigits(file->GetSize()) + "\" Source=\"" + XmlEscape(pack->GetPath()) +
                    "\" RefCount=\"" + std::to_string(file->GetRefCount()) + "\" Type=\"" +
                    std::to_string(file->GetKind()) + "\"/>\n";
            sums.total += file->GetSize();
            if (file->GetRefCount() > 0) sums.reserved += file->GetSize();
        }
        packs.emplace(pack->GetPath(), sums);  // a path seen before keeps its first record
    }
    text += "\t</Files>\n\t<Metafiles>\n";
    for (const auto& [packPath, sums] : packs)
        text += "\t\t<Metafile name=\"" + XmlEscape(packPath) + "\" reserved=\"" +
                TenDigits(sums.reserved) + "\" total=\"" + TenDigits(sums.total) + "\"/>\n";
    text += "\t</Metafiles>\n</MetaFileStats>";
    std::fwrite(text.data(), 1, text.size(), out.get());
}
