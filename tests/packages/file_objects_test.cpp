/*
 * Checks when file data is read, shared and let go. Opening a name yields a file object, the first
 * FileDataRef on it loads the bytes, and dropping the last one releases them. A disk file object
 * then deletes itself and leaves the FileSystem cache, while a pack entry's object stays with its
 * pack and can load again. The order of opens, disk changes and references therefore decides each
 * outcome.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "PackTestUtil.h"
#include "packages/File.h"
#include "packages/FileSystem.h"

using namespace packtest;

namespace {
class FileObjectsTest : public PackagesTest {};
}  // namespace

TEST_F(FileObjectsTest, DataBlocksEndInFourZeroBytesAndEmptyFilesShareOneBlock) {
    FileSystem& fs = FileSystem::Instance();
    dir.Write("text.txt", "abcdefg");
    dir.Write("empty.txt", "");
    FileDataRef text(fs.Open(dir.Name("text.txt")));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetSize(), 7u);
    // Eleven bytes are compared: the 7 of the text and the 4 zeros behind it, which GetSize does
    // not count.
    EXPECT_EQ(std::memcmp(text->GetData(), "abcdefg\0\0\0\0", 11), 0);

    FileDataRef empty(fs.Open(dir.Name("empty.txt")));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetData(), Brask::File::EmptyBlock());
    EXPECT_EQ(std::memcmp(empty->GetData(), "\0\0\0\0", 4), 0);
}

TEST_F(FileObjectsTest, DiskFileIsReadOnceSharedAndDeletedWithItsLastReference) {
    FileSystem& fs = FileSystem::Instance();
    const std::string name = dir.Name("shared.txt");
    dir.Write("shared.txt", "one");
    FileDataRef first(fs.Open(name));
    ASSERT_TRUE(first);
    dir.Write("shared.txt", "changed!");  // not seen: the data was read on the first reference
    FileDataRef second(fs.Open(name));
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(second->GetRefCount(), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(second->GetData()), "one");

    first.Reset();
    EXPECT_EQ(fs.FindCachedDiskFile(name), second.Get());
    second.Reset();
    EXPECT_EQ(fs.FindCachedDiskFile(name), nullptr);  // deleted itself, left the cache

    FileDataRef again(fs.Open(name));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetSize(), 8u);
    EXPECT_STREQ(reinterpret_cast<const char*>(again->GetData()), "changed!");
}

TEST_F(FileObjectsTest, DiskFileThatVanishedOrShrankLoadsAsZerosAndSaysSo) {
    FileSystem& fs = FileSystem::Instance();
    dir.Write("gone.txt", "12345678");
    dir.Write("short.txt", "12345678");
    // These plain pointers take no reference, so the size of 8 is noted here but no data is read.
    // The files must change before the references below, or the data would already be in memory.
    Brask::File* gone = fs.Open(dir.Name("gone.txt"));
    Brask::File* shrunk = fs.Open(dir.Name("short.txt"));
    ASSERT_TRUE(gone && shrunk);
    std::filesystem::remove(dir.Path() + "/gone.txt");
    dir.Write("short.txt", "123");
    FileDataRef a(gone), b(shrunk);
    for (Brask::File* f : {gone, shrunk}) {
        EXPECT_TRUE(f->LoadFailed());
        EXPECT_EQ(f->GetSize(), 8u);
        // 8 zeros for the noted size and 4 for the usual end; even the 3 bytes still on disk are
        // not handed out.
        EXPECT_EQ(std::memcmp(f->GetData(), std::string(12, '\0').data(), 12), 0);
    }
}

TEST_F(FileObjectsTest, PreloadedEntryHeldByAUserOutlivesThePacksReference) {
    PackPtr pack = WriteAndOpen(
        "p.brsk", {{"a.txt", 0, ToBytes("alpha")}, {"b.txt", 1, ToBytes("bravo bravo bravo")}});
    ASSERT_TRUE(pack);
    Brask::File* a = pack->FindEntry(dir.Name("a.txt"))->file;
    Brask::File* b = pack->FindEntry(dir.Name("b.txt"))->file;
    EXPECT_EQ(a->GetRefCount(), 1);  // the pack's own
    // Raises the count of a to 2, so unloading the pack leaves 1 and the text survives; b has only
    // the pack's reference and drops to 0.
    FileDataRef held(a);
    pack->UnloadPreloaded();
    pack->UnloadPreloaded();  // a second call changes nothing
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(a->GetData()), "alpha");
    EXPECT_EQ(b->GetRefCount(), 0);
    EXPECT_EQ(b->GetData(), Brask::File::EmptyBlock());
    // At zero references the entry's object still exists and only its data goes, which is why a
    // and b stay usable while the pack is open.
    held.Reset();
    EXPECT_EQ(a->GetData(), Brask::File::EmptyBlock());

    // Loaded again on demand, the compressed entry is read from its offset and inflated.
    FileDataRef again(b);
    EXPECT_STREQ(reinterpret_cast<const char*>(b->GetData()), "bravo bravo bravo");
    EXPECT_FALSE(b->LoadFailed());
}

TEST(FileKindTest, Predicates) {
    struct Case {
        int32_t kind;
        bool packEntry, streamedEntry, compressed, disk, streamedPack;
    };
    // Kinds 4 and -1 lie just outside the pack range of 0 to 3 and match nothing. 0x7FFFFFFE is
    // streamed like 2 and 3, yet it is a disk file and so no streamed pack kind.
    const Case cases[] = {
        {0, true, false, false, false, false},
        {1, true, false, true, false, false},
        {2, true, true, false, false, true},
        {3, true, true, false, false, true},
        {4, false, false, false, false, false},
        {-1, false, false, false, false, false},
        {0x7FFFFFFE, false, true, false, true, false},
        {0x7FFFFFFF, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(IsPackEntryKind(c.kind), c.packEntry);
        EXPECT_EQ(IsStreamedEntryKind(c.kind), c.streamedEntry);
        EXPECT_EQ(IsCompressedKind(c.kind), c.compressed);
        EXPECT_EQ(IsDiskFileKind(c.kind), c.disk);
        EXPECT_EQ(IsStreamedPackKind(c.kind), c.streamedPack);
    }
}
