/*
 * Turns pack files into searchable entry tables with a file object per entry, and converts headers
 * and entries to and from their little-endian bytes. OpenPackFile checks the header, names and
 * entries first, then makes the file objects, preloads them if asked, and registers the pack with
 * FileSystem last. Lookups strip the pack's root from a name and work on what remains. Entry names
 * point into m_NameBlock and the entries own their file objects, so both last until Close, which
 * the destructor also runs.
 */
#include "packages/PackFile.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/Language.h"
#include "packages/FileSystem.h"
#include "packages/InflateLimit.h"
#include "platform/os/Os.h"

// ---- Byte layout -------------------------------------------------------------------------

void PackHeader::ToBytes(uint8_t out[kPackHeaderSize]) const {
    std::memcpy(out, magic, 16);
    PutLE32(out + 16, headerSize);
    PutLE32(out + 20, entrySize);
    PutLE32(out + 24, version);
    PutLE32(out + 28, formatConstant);
    PutLE32(out + 32, entryCount);
    PutLE32(out + 36, nameBlockSize);
    PutLE32(out + 40, scratchSize);
}

PackHeader PackHeader::FromBytes(const uint8_t in[kPackHeaderSize]) {
    PackHeader h;
    std::memcpy(h.magic, in, 16);
    h.headerSize = GetLE32(in + 16);
    h.entrySize = GetLE32(in + 20);
    h.version = GetLE32(in + 24);
    h.formatConstant = GetLE32(in + 28);
    h.entryCount = GetLE32(in + 32);
    h.nameBlockSize = GetLE32(in + 36);
    h.scratchSize = GetLE32(in + 40);
    return h;
}

// Only the stored fields are written; the name pointer and the file object exist in memory alone.
// The offsets must stay in step with FromBytes.
void PackEntry::ToBytes(uint8_t out[kPackEntrySize]) const {
    PutLE32(out + 0, nameOffset);
    PutLE32(out + 4, reserved0);
    PutLE32(out + 8, uint32_t(time));
    PutLE32(out + 12, uint32_t(time >> 32));
    PutLE32(out + 16, storedSize);
    PutLE32(out + 20, fullSize);
    PutLE32(out + 24, dataOffset);
    PutLE32(out + 28, fileSlot);
    PutLE32(out + 32, uint32_t(kind));
    PutLE32(out + 36, reserved1);
}

PackEntry PackEntry::FromBytes(const uint8_t in[kPackEntrySize]) {
    PackEntry e;
    e.nameOffset = GetLE32(in + 0);
    e.reserved0 = GetLE32(in + 4);
    // The low half comes first and the high half is widened before the shift: low 1 and high 2
    // give 2 * 2^32 + 1 = 8589934593.
    e.time = uint64_t(GetLE32(in + 8)) | uint64_t(GetLE32(in + 12)) << 32;
    e.storedSize = GetLE32(in + 16);
    e.fullSize = GetLE32(in + 20);
    e.dataOffset = GetLE32(in + 24);
    e.fileSlot = GetLE32(in + 28);
    e.kind = int32_t(GetLE32(in + 32));
    e.reserved1 = GetLE32(in + 36);
    return e;
}

// ---- PackFile ----------------------------------------------------------------------------

PackFile::PackFile(const std::string& path) : m_Path(path) {}

// Harmless after an explicit Close: by then the entries are gone and m_Registered is false, so the
// second run finds nothing to do.
PackFile::~PackFile() {
    Close();
}

// The result is a view into the caller's text and must not outlive it. A name equal to the root
// gives the same empty view as a name outside it, and the callers treat both as no match.
std::string_view PackFile::StripRoot(std::string_view name) const {
    if (!StartsWithNoCase(name, m_Root)) return {};
    return name.substr(m_Root.size());
}

const PackEntry* PackFile::FindEntry(std::string_view name) const {
    const std::string_view rel = StripRoot(name);
    if (rel.empty() || m_Entries.empty()) return nullptr;
    // The binary search relies on the table being sorted by CompareNoCase order. lower_bound gives
    // the first entry not less than the key, which may be a different name, hence the equality
    // test after it.
    auto it = std::lower_bound(
        m_Entries.begin(), m_Entries.end(), rel,
        [](const PackEntry& e, std::string_view key) { return CompareNoCase(e.name, key) < 0; });
    if (it == m_Entries.end() || !EqualsNoCase(it->name, rel)) return nullptr;
    return &*it;
}

void PackFile::ListMatching(const std::string& prefix, const std::string& suffix,
                            FileList& list) const {
    const std::string_view rel = StripRoot(prefix);
    if (rel.empty()) return;
    for (const PackEntry& e : m_Entries) {
        const std::string_view name = e.name;
        // The strict size test asks for at least one character between prefix and suffix, so the
        // two can't overlap: with "ab" and "bc" the name "abc" has 3 characters, not more than 4,
        // and is passed over.
        if (name.size() > rel.size() + suffix.size() && StartsWithNoCase(name, rel) &&
            EndsWithNoCase(name, suffix))
            list.Insert(m_Root + std::string(name));
    }
}

// Clearing m_Preloaded makes a second call do nothing, so the pack's reference on each file is
// released once. Streamed files are skipped because opening the pack preloads nothing for them.
void PackFile::UnloadPreloaded() {
    if (!m_Preloaded) return;
    for (PackEntry& e : m_Entries)
        if (e.file && !IsStreamedPackKind(e.kind)) e.file->Release();
    m_Preloaded = false;
}

void PackFile::Close() {
    for (PackEntry& e : m_Entries) {
        delete e.file;
        e.file = nullptr;
    }
    m_Entries.clear();
    m_Entries.shrink_to_fit();
    m_NameBlock.reset();
    m_Preloaded = false;
    // A pack refused half-way through OpenPackFile was never registered, so destroying it leaves
    // FileSystem untouched.
    if (m_Registered) {
        FileSystem::Instance().RemovePackFile(this);
        m_Registered = false;
    }
}

void PackFile::ListAllFiles(std::vector<Brask::File*>& out) const {
    for (const PackEntry& e : m_Entries) out.push_back(e.file);
}

// The folder is relative to the pack's root, and backslashes around it don't matter. One is put
// back at the end so that "tex" matches "tex\a" but not "texlow\a". A folder of nothing but
// backslashes lists the whole pack.
void PackFile::ListFolderFiles(std::string folder, std::vector<Brask::File*>& out) const {
    const size_t first = folder.find_first_not_of('\\');
    folder.erase(0, first == std::string::npos ? folder.size() : first);
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (folder.empty()) return ListAllFiles(out);
    folder += '\\';
    for (const PackEntry& e : m_Entries)
        if (std::strncmp(e.name, folder.c_str(), folder.size()) == 0) out.push_back(e.file);
}

// ---- Opening -----------------------------------------------------------------------------

namespace {

struct PackFileFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using PackFileFilePtr = std::unique_ptr<std::FILE, PackFileFileCloser>;

bool ReadAll(std::FILE* f, void* dest, size_t bytes) {
    return bytes == 0 || std::fread(dest, 1, bytes, f) == bytes;
}

// Checks one entry against the file before anything is read through it.
bool EntryIsSound(const PackEntry& e, const PackHeader& h, uint64_t fileSize, uint64_t dataStart) {
    // Together with the zero byte required at the end of the name block, this makes every entry
    // name a terminated string inside the block.
    if (e.nameOffset >= h.nameBlockSize) return false;
    if (e.storedSize > 0) {
        if (e.dataOffset < dataStart) return false;
        // The sum is made in 64 bits because 32 would wrap: offset 4294967000 plus size 1000 would
        // come out as 704 and pass.
        if (uint64_t(e.dataOffset) + e.storedSize > fileSize) return false;
    }
    if (IsCompressedKind(e.kind)) {
        // The stored bytes go through a scratch block of the header's scratch size.
        if (e.storedSize > h.scratchSize) return false;
        // A compressed entry may be empty, but one that claims content needs stored bytes that
        // could inflate to that size.
        if (e.fullSize > 0 &&
            (e.storedSize == 0 || !InflatedSizeIsPossible(e.storedSize, e.fullSize)))
            return false;
    } else if (e.fullSize != e.storedSize) {
        // Stored as is (or of a kind nobody reads): the full size is what the region holds,
        // so no block is ever made larger than the file could fill.
        return false;
    }
    return true;
}

}  // namespace

PackFile* OpenPackFile(const std::string& path, const std::string& root, bool preload) {
    if (path.empty()) return nullptr;
    const std::string diskPath = plat::ResolvePath(path);
    PackFileFilePtr f(std::fopen(diskPath.c_str(), "rb"));
    if (!f) return nullptr;
    struct stat st {};
    // On Linux fopen can succeed on a directory, so anything but a regular file is turned away
    // here. Up to this point failures return null without a report.
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const uint64_t fileSize = uint64_t(st.st_size);
    // A pack that is there but does not read is said; the file system then looks for its
    // files in the other sources.
    auto refuse = [&](const char* problem) -> PackFile* {
        plat::ReportDamagedFile("Pack", diskPath, problem, "it is left out");
        return nullptr;
    };

    uint8_t headerBytes[kPackHeaderSize];
    if (!ReadAll(f.get(), headerBytes, sizeof headerBytes)) return refuse("is cut short");
    const PackHeader h = PackHeader::FromBytes(headerBytes);
    // A pack without entries is refused too, so an opened pack has at least one.
    if (h.headerSize != kPackHeaderSize || std::strcmp(h.magic, kPackMagic) != 0 ||
        h.formatConstant != kPackFormatConstant || h.version != kPackVersion || h.entryCount == 0)
        return refuse("has no pack header of this version");

    // The table and the names must lie inside the file before we allocate for them.
    const uint64_t dataStart =
        uint64_t(kPackHeaderSize) + uint64_t(h.entryCount) * kPackEntrySize + h.nameBlockSize;
    // With 3 entries and 50 bytes of names the data starts at 44 + 120 + 50 = 214. An empty name
    // block is refused because its last byte is looked at below, at index nameBlockSize - 1.
    if (dataStart > fileSize || h.nameBlockSize == 0) return refuse("is cut short");

    // From here on each refusal destroys the half-built pack through this pointer.
    std::unique_ptr<PackFile> pack(new PackFile(path));
    pack->m_Root = root;
    pack->m_DiskPath = diskPath;

    std::vector<uint8_t> table(size_t(h.entryCount) * kPackEntrySize);
    if (!ReadAll(f.get(), table.data(), table.size())) return refuse("is cut short");
    pack->m_NameBlock.reset(new char[h.nameBlockSize]);
    if (!ReadAll(f.get(), pack->m_NameBlock.get(), h.nameBlockSize)) return refuse("is cut short");
    // Every name ends inside the block: its last byte must be a terminator.
    if (pack->m_NameBlock[h.nameBlockSize - 1] != '\0') return refuse("has a damaged name block");

    // The table gets its final size before any entry's address is given to a file object; a later
    // resize could move the entries and leave those addresses invalid.
    pack->m_Entries.resize(h.entryCount);
    for (uint32_t i = 0; i < h.entryCount; ++i) {
        PackEntry& e = pack->m_Entries[i];
        e = PackEntry::FromBytes(&table[size_t(i) * kPackEntrySize]);
        if (!EntryIsSound(e, h, fileSize, dataStart)) return refuse("has a damaged entry table");
        e.name = pack->m_NameBlock.get() + e.nameOffset;
        if (IsCompressedKind(e.kind))
            pack->m_MaxCompressedSize = std::max(pack->m_MaxCompressedSize, e.storedSize);
    }
    table.clear();

    // The scratch block only ever holds one entry's compressed bytes, so it is sized by the
    // largest of those (which the file size bounds) rather than the header's claim.
    std::unique_ptr<uint8_t[]> scratch;
    if (preload && pack->m_MaxCompressedSize > 0)
        scratch.reset(new uint8_t[pack->m_MaxCompressedSize]);

    pack->m_Preloaded = preload;
    uint64_t position = dataStart;
    bool positionKnown = false;
    // File objects are made only after every entry has passed its check, so a damaged table is
    // refused before any exist.
    for (PackEntry& e : pack->m_Entries) {
        const bool streamed = IsStreamedPackKind(e.kind);
        if (streamed)
            e.file = new Brask::FileStreamed(&e, pack.get());
        else
            e.file = new Brask::FilePreloaded(&e, pack.get());
        if (!preload || streamed) continue;
        // The preloaded region is read front to back; seek only where the table does not
        // follow on from the previous entry.
        if (e.fullSize > 0 && (!positionKnown || position != e.dataOffset)) {
            // The first non-empty entry always seeks. After it, an entry at offset 214 with 100
            // stored bytes moves the position to 314, and a next entry at 314 is read without
            // seeking.
            positionKnown = std::fseek(f.get(), long(e.dataOffset), SEEK_SET) == 0;
            position = e.dataOffset;
        }
        const bool ok = e.file->PreloadFrom(f.get(), scratch.get(), e.storedSize);
        if (e.fullSize > 0) {
            position += IsCompressedKind(e.kind) ? e.storedSize : e.fullSize;
            // After a failed preload the place in the file is uncertain, so the next non-empty
            // entry seeks again. The failure doesn't refuse the pack.
            positionKnown = positionKnown && ok;
        }
    }

    // Registration comes last, when no refusal can follow, so FileSystem never gets a pack that is
    // still being checked.
    FileSystem::Instance().AddPackFile(pack.get());
    pack->m_Registered = true;
    return pack.release();
}

// ---- Names of the packs of a set --------------------------------------------------------

std::string CompileTexturePacks(const std::string& base, int packKind) {
    switch (packKind) {
        case 0:
            return base + ".brsk";
        case 1:
            return base + "_texlow.brsk";
        case 2:
            return base + "_texmed.brsk";
        case 3:
            return base + "_texhi.brsk";
        default:
            break;
    }
    // Kinds from 4 on select a language by packKind - 4. For a language named "xx", the base
    // "data\set" gives "data\xx\set_xx.brsk", and a base without a folder gives "xx\set_xx.brsk".
    const char* language = Language::GetNameAt(packKind - 4);
    if (packKind < 4 || !language) return {};
    const size_t slash = base.rfind('\\');
    const std::string folder =
        slash == std::string::npos ? std::string() : base.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? base : base.substr(slash + 1);
    return folder + language + "\\" + file + "_" + language + ".brsk";
}
