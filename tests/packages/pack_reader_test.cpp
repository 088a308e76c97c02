/*
 * Writes small packs into a test directory, opens them and checks what the reader hands back or
 * refuses. EveryKind supplies the entries, LayOutPack or WriteAndOpen turns them into a file, and
 * the refusal tests damage a fresh copy of the good bytes for each case before calling
 * OpenPackFile. An opened pack is also registered in the FileSystem singleton, so the tests check
 * that list as well as the returned pointer. PackPtr closes a pack at the end of its scope, which
 * keeps one loop pass from showing up in the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "PackTestUtil.h"
#include "packages/FileSystem.h"
#include "packages/PackFile.h"
#include "platform/os/Os.h"
#include "tests/support/StderrCapture.h"

using namespace packtest;

namespace {

class PackReaderTest : public PackagesTest {};

// Takes the length from GetSize, so zero bytes count in comparisons. The data must already be
// loaded, by preloading or by a FileDataRef that is still held.
std::string Text(const Brask::File* file) {
    return std::string(reinterpret_cast<const char*>(file->GetData()), file->GetSize());
}

// Entries of every kind, in name order, with an empty entry between two preloaded ones.
std::vector<RawEntry> EveryKind() {
    // Name order ignores letter case: "D_Stream.bin" sits between c and e, where byte order would
    // put it first. The refusal tests address entries by position in this list, so inserting or
    // moving one shifts the entries they damage.
    return {
        {"a_raw.txt", 0, ToBytes("raw bytes"), 0x0102030405060708ULL},
        {"b_empty.txt", 0, {}, 7},
        {"c_zip.txt", 1, ToBytes(std::string(300, 'z') + "end"), 9},
        {"D_Stream.bin", 2, ToBytes("streamed"), 11},
        {"e_diskfirst.bin", 3, ToBytes("disk first"), 13},
        {"f_raw.txt", 0, ToBytes("after"), 15},
    };
}

}  // namespace

TEST_F(PackReaderTest, HandMadePackReadsEveryKindWithAndWithoutPreloading) {
    const std::vector<RawEntry> entries = EveryKind();
    for (bool preload : {true, false}) {
        SCOPED_TRACE(preload);
        PackPtr pack = WriteAndOpen("every.brsk", entries, preload);
        ASSERT_TRUE(pack);
        EXPECT_EQ(FileSystem::Instance().GetPackFiles().front(), pack.get());
        ASSERT_EQ(pack->GetEntries().size(), entries.size());
        for (const RawEntry& raw : entries) {
            SCOPED_TRACE(raw.name);
            const PackEntry* e = pack->FindEntry(dir.Name(raw.name));
            ASSERT_NE(e, nullptr);
            Brask::File* file = e->file;
            EXPECT_STREQ(file->GetName(), raw.name.c_str());
            EXPECT_EQ(file->GetKind(), raw.kind);
            EXPECT_EQ(*file->GetFileTime(), raw.time);
            EXPECT_EQ(file->GetSize(), raw.data.size());
            const bool streamed = raw.kind == 2 || raw.kind == 3;
            // Preloading itself holds one reference to raw and compressed entries. Kinds 2 and 3
            // stay unloaded in both modes until somebody asks for them.
            EXPECT_EQ(file->GetRefCount(), preload && !streamed ? 1 : 0);
            // Has to come before the data is read: for an entry with no reference yet, this is
            // what loads it.
            FileDataRef held(file);
            EXPECT_EQ(Text(file), std::string(raw.data.begin(), raw.data.end()));
            // Four zero bytes follow the data of every kind, the empty entry included, so text can
            // be parsed up to a terminator.
            EXPECT_EQ(std::memcmp(file->GetData() + file->GetSize(), "\0\0\0\0", 4), 0);
            EXPECT_FALSE(file->LoadFailed());
        }
    }
}

TEST_F(PackReaderTest, HeaderChecksRefuseThePackAndRegisterNothing) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* said;  // what the refusal says of the file; none: accepted
    };
    const char* const header = "has no pack header of this version";
    // The header is 44 bytes, so 43 is one too few. An entry size of 48 at offset 20 is accepted,
    // because the reader goes by its own 40. The huge name block size tests for overflow: the
    // table ends at 44 + 6 * 40 = 284, and 284 + 0xFFFFFFF0 in 32 bits is 268, which would seem to
    // fit in the file.
    const Case cases[] = {
        {"intact", [](Bytes&) {}, nullptr},
        {"entry size other than 40", [](Bytes& b) { PutU32(b, 20, 48); }, nullptr},
        {"short header", [](Bytes& b) { b.resize(43); }, "is cut short"},
        {"wrong magic", [](Bytes& b) { b[5] = 'p'; }, header},
        {"magic without its zero", [](Bytes& b) { b[15] = ' '; }, header},
        {"header size 45", [](Bytes& b) { PutU32(b, 16, 45); }, header},
        {"version", [](Bytes& b) { PutU32(b, 24, 0x1201); }, header},
        {"format constant", [](Bytes& b) { PutU32(b, 28, 5); }, header},
        {"no entries", [](Bytes& b) { PutU32(b, kHeaderEntryCount, 0); }, header},
        {"table beyond the file", [](Bytes& b) { PutU32(b, kHeaderEntryCount, 0x10000000); },
         "is cut short"},
        {"name block beyond the file",
         [](Bytes& b) { PutU32(b, kHeaderNameBlockSize, 0xFFFFFFF0); }, "is cut short"},
        {"cut inside the table", [](Bytes& b) { b.resize(EntryAt(1) + 3); }, "is cut short"},
    };
    const Bytes good = LayOutPack(EveryKind());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.damage(bytes);
        dir.Write("h.brsk", bytes);
        // Capturing starts after the file is written and ends with the loop pass, so the text
        // compared below comes from this one open.
        StderrCapture said;
        PackPtr pack(OpenPackFile(dir.Name("h.brsk"), dir.Root(), true));
        const bool accepted = c.said == nullptr;
        EXPECT_EQ(pack != nullptr, accepted);
        EXPECT_EQ(FileSystem::Instance().GetPackFiles().size(), accepted ? 1u : 0u);
        // A pack that is there but refused is named, with what became of it.
        EXPECT_EQ(said.Text(), accepted ? ""
                                        : "Pack: " + plat::ResolvePath(dir.Name("h.brsk")) + " " +
                                              c.said + "; it is left out\n");
    }
    // A pack that is not there is no damage.
    StderrCapture said;
    EXPECT_EQ(OpenPackFile("", dir.Root(), true), nullptr);
    EXPECT_EQ(OpenPackFile(dir.Name("missing.brsk"), dir.Root(), true), nullptr);
    EXPECT_EQ(said.Text(), "");
}

TEST_F(PackReaderTest, EntriesThatPointOutsideTheirBuffersAreRefused) {
    // Entry 2 is the compressed one, entry 3 the on-demand one, entry 0 a raw one.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    };
    // Several sizes are chosen to wrap in 32 bits. Data offset 0xFFFFFFFC plus the 9 bytes of
    // entry 0 gives 5, and a full size of 0xFFFFFFFD plus the four trailing zeros gives 1, a tiny
    // buffer for a huge read. An unknown kind gets no exemption from the size check.
    const Case cases[] = {
        {"name offset past the name block",
         [](Bytes& b) { PutU32(b, EntryAt(0) + kEntryNameOffset, 0x7FFFFFFF); }},
        {"name block without a final terminator",
         [](Bytes& b) {
             // EntryAt(6) is one past the last entry, where the names begin. Overwriting the
             // block's last byte removes the terminator of the last name, which would then run on
             // into the data.
             const size_t namesEnd = EntryAt(6) + GetU32(b, kHeaderNameBlockSize);
             b[namesEnd - 1] = 'x';
         }},
        {"data past the end of the file",
         [](Bytes& b) { PutU32(b, EntryAt(3) + kEntryDataOffset, uint32_t(b.size()) - 2); }},
        {"data offset that wraps",
         [](Bytes& b) { PutU32(b, EntryAt(0) + kEntryDataOffset, 0xFFFFFFFC); }},
        {"data inside the header", [](Bytes& b) { PutU32(b, EntryAt(0) + kEntryDataOffset, 4); }},
        {"raw entry larger than what is stored",
         [](Bytes& b) { PutU32(b, EntryAt(0) + kEntryFullSize, 0xFFFFFFFF); }},
        {"on-demand entry larger than what is stored",
         [](Bytes& b) { PutU32(b, EntryAt(3) + kEntryFullSize, 0xFFFFFFFD); }},
        {"entry of an unknown kind with a huge size",
         [](Bytes& b) {
             PutU32(b, EntryAt(0) + kEntryKind, 9);
             PutU32(b, EntryAt(0) + kEntryFullSize, 0xFFFFFFF0);
         }},
        {"compressed entry larger than the scratch block",
         [](Bytes& b) { PutU32(b, kHeaderScratchSize, 4); }},
        {"compressed entry claiming an impossible inflated size",
         [](Bytes& b) {
             PutU32(b, EntryAt(2) + kEntryFullSize, 0xFFFFFFFC);
             // Raises the scratch size as well, so that the limit tested in the case above cannot
             // be the reason for this refusal.
             PutU32(b, kHeaderScratchSize, 0xFFFFFFFF);
         }},
    };
    const Bytes good = LayOutPack(EveryKind());
    // Without preloading no entry data is read at opening, yet the same damage must be found then
    // and not at the first load.
    for (bool preload : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (preload ? ", preloading" : ""));
            Bytes bytes = good;
            c.damage(bytes);
            dir.Write("e.brsk", bytes);
            PackPtr pack(OpenPackFile(dir.Name("e.brsk"), dir.Root(), preload));
            EXPECT_EQ(pack, nullptr);
            EXPECT_TRUE(FileSystem::Instance().GetPackFiles().empty());
        }
    }
}

TEST_F(PackReaderTest, CorruptCompressedBytesAndAShrunkPackGiveZerosNotGarbage) {
    Bytes bytes = LayOutPack(EveryKind());
    const size_t zipAt = GetU32(bytes, EntryAt(2) + kEntryDataOffset);
    // Leaves the first two bytes, the header of a zlib stream, and garbles the ten after them, so
    // the failure comes from the compressed data.
    for (size_t i = 2; i < 12; ++i) bytes[zipAt + i] ^= 0x5A;
    dir.Write("c.brsk", bytes);
    PackPtr pack(OpenPackFile(dir.Name("c.brsk"), dir.Root(), true));
    ASSERT_TRUE(pack);
    Brask::File* zip = pack->FindEntry(dir.Name("c_zip.txt"))->file;
    EXPECT_TRUE(zip->LoadFailed());
    // The size stays the one the table gives, 300 + 3, though the load failed. The block compared
    // below is 307 bytes, size plus four trailing zeros, so no partly inflated 'z' may remain.
    EXPECT_EQ(zip->GetSize(), 303u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(zip->GetData()), 307),
              std::string(307, '\0'));
    // The entries after it were still read in their places.
    EXPECT_EQ(Text(pack->FindEntry(dir.Name("f_raw.txt"))->file), "after");

    // The pack file loses its tail after opening: an on-demand load is a failed read.
    std::filesystem::resize_file(dir.Path() + "/c.brsk", bytes.size() - 4);
    Brask::File* tail = pack->FindEntry(dir.Name("e_diskfirst.bin"))->file;
    FileDataRef held(tail);
    EXPECT_TRUE(tail->LoadFailed());
    // At least six of the ten bytes are still in the file, but a short read clears the whole
    // block, not just the missing part.
    EXPECT_EQ(Text(tail), std::string(10, '\0'));
}

TEST_F(PackReaderTest, LookupsStripTheRootAndListings) {
    PackPtr pack = WriteAndOpen("l.brsk", {{"Maps\\One.map", 0, ToBytes("1")},
                                           {"maps\\sub\\Two.map", 0, ToBytes("2")},
                                           {"Textures\\t.dds", 0, ToBytes("3")}});
    ASSERT_TRUE(pack);
    // Only the root is cut off and the caller's letter case is kept. A path outside the root gives
    // an empty string.
    EXPECT_EQ(pack->StripRoot(dir.Name("maps\\One.map")), "maps\\One.map");
    EXPECT_EQ(pack->StripRoot("elsewhere\\x"), "");
    EXPECT_EQ(pack->FindEntry(dir.Root()), nullptr);
    // Finding an entry ignores letter case, unlike the folder listing below, but needs the whole
    // name: "Maps\One" does not match "Maps\One.map".
    EXPECT_NE(pack->FindEntry(dir.Name("MAPS\\ONE.MAP")), nullptr);
    EXPECT_EQ(pack->FindEntry(dir.Name("Maps\\One")), nullptr);

    std::vector<Brask::File*> files;
    pack->ListFolderFiles("\\Maps\\\\", files);  // byte-wise: "maps\sub" is not below "Maps"
    ASSERT_EQ(files.size(), 1u);
    EXPECT_STREQ(files[0]->GetName(), "Maps\\One.map");
    files.clear();
    // With its backslashes trimmed the folder name is empty, which lists the whole pack,
    // subfolders included.
    pack->ListFolderFiles("\\", files);
    EXPECT_EQ(files.size(), 3u);
}

TEST(PackNamesTest, NamesOfThePacksOfASet) {
    // Kinds 0 to 3 only add a suffix to the base name. Language kinds also put a folder before the
    // file name: kind 4 turns "OV\Common" into "OV\lang_english\Common_lang_english.brsk". Kinds
    // outside the known range give an empty name.
    const std::string base = "C:\\Data\\OV\\Common";
    const struct {
        int kind;
        std::string name;
    } cases[] = {
        {0, base + ".brsk"},
        {1, base + "_texlow.brsk"},
        {2, base + "_texmed.brsk"},
        {3, base + "_texhi.brsk"},
        {4, "C:\\Data\\OV\\lang_english\\Common_lang_english.brsk"},
        {5, "C:\\Data\\OV\\lang_french\\Common_lang_french.brsk"},
        {8, "C:\\Data\\OV\\lang_spanish\\Common_lang_spanish.brsk"},
        {9, ""},
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CompileTexturePacks(base, c.kind), c.name) << c.kind;
    // A base without a folder gives a relative path that starts at the language folder.
    EXPECT_EQ(CompileTexturePacks("Level01", 6), "lang_german\\Level01_lang_german.brsk");
}
