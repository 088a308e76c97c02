// The file manager reaches files through the file system: packs and disk in the current source
// order, with the reader holding its file loaded.
#include <gtest/gtest.h>

#include "PackTestUtil.h"
#include "core/FileManager.h"
#include "packages/FileSystemSource.h"

using namespace packtest;

namespace {

// Uses the process-wide FileManager on top of the packs and folder of PackagesTest.
class FileManagerSourceTest : public PackagesTest {
protected:
    // Drops the manager so the next test gets a new one. The base version must be called by hand,
    // as this override replaces it; it restores the source order and checks that no pack is left
    // open.
    void TearDown() override {
        FileManager::DestroyInstance();
        PackagesTest::TearDown();
    }

    static std::string ReadAll(const std::string& name) {
        auto reader = FileManager::Instance().OpenReader(name);
        std::string text;
        reader->ReadString(text);
        return text;
    }
};

TEST_F(FileManagerSourceTest, TheFileSystemIsInstalledAndSurvivesARemadeManager) {
    // Compares addresses: a new manager has the file system as its source without the test
    // installing it.
    EXPECT_EQ(FileManager::Instance().GetDataSource(), &TheFileSystemDataSource());
    FileManager::DestroyInstance();
    EXPECT_EQ(FileManager::Instance().GetDataSource(), &TheFileSystemDataSource());
}

// tank.bin exists in both places with different text, so what is read tells which one won; the
// other two files each exist in one place only. The pack's entries are given in name order, as
// LayOutPack needs.
TEST_F(FileManagerSourceTest, FollowsTheSourceOrderOverPacksAndDisk) {
    dir.Write("Models/tank.bin", "disk");
    dir.Write("Models/only.bin", "loose");
    PackPtr pack =
        WriteAndOpen("main.brsk", {{"models\\tank.bin", FILEKIND_ZLIB, ToBytes("pack"), 5},
                                   {"models\\zpacked.bin", FILEKIND_RAW, ToBytes("z"), 9}});
    ASSERT_TRUE(pack);
    FileSystem& fs = FileSystem::Instance();
    FileManager& files = FileManager::Instance();
    // Spelt like neither the folder on disk nor the pack entry, so both lookups must ignore case.
    const std::string tank = dir.Name("MODELS\\Tank.bin");

    struct Case {
        uint32_t mode;
        const char* tank;   // what the reader over tank.bin gives
        bool onlyExists;    // the loose-only file
        bool packedExists;  // the pack-only entry
    } cases[] = {
        {FILESOURCE_PACKS_FIRST, "pack", true, true},
        {FILESOURCE_DISK_FIRST, "disk", true, true},
        {FILESOURCE_PACKS_ONLY, "pack", false, true},
        {FILESOURCE_DISK_ONLY, "disk", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fs.SetSourceMode(c.mode);
        EXPECT_EQ(ReadAll(tank), c.tank);
        EXPECT_EQ(files.FileExists(dir.Name("models\\only.bin")), c.onlyExists);
        EXPECT_EQ(files.FileExists(dir.Name("Models\\ZPACKED.bin")), c.packedExists);
    }

    // Ages come from the pack entry's stored time where the pack supplies the file.
    fs.SetSourceMode(FILESOURCE_PACKS_ONLY);
    // The stored times are 9 for zpacked.bin and 5 for tank.bin. A file that is not found does not
    // count as newer.
    EXPECT_TRUE(files.IsNewer(dir.Name("models\\zpacked.bin"), tank));
    EXPECT_FALSE(files.IsNewer(tank, dir.Name("models\\zpacked.bin")));
    EXPECT_FALSE(files.IsNewer(dir.Name("models\\none.bin"), tank));

    // A missing file still gives a reader, one without data, so callers learn of it from HasMore
    // and not from a null pointer.
    auto missing = files.OpenReader(dir.Name("models\\none.bin"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->HasMore());
    pack->Close();
}

TEST_F(FileManagerSourceTest, TheReaderKeepsItsFileLoaded) {
    // Opened without preloading and with an on-demand entry, so the entry's reference count shows
    // the reader's hold alone.
    PackPtr pack =
        WriteAndOpen("lazy.brsk", {{"data.bin", FILEKIND_ONDEMAND, {1, 2, 3, 4, 5}}}, false);
    ASSERT_TRUE(pack);
    FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_ONLY);
    Brask::File* entry = FileSystem::Instance().FindInPacks(dir.Name("DATA.BIN")).second;
    ASSERT_NE(entry, nullptr);
    {
        auto reader = FileManager::Instance().OpenReader(dir.Name("DATA.BIN"));
        EXPECT_EQ(entry->GetRefCount(), 1);
        uint32_t word = 0;
        uint8_t last = 0;
        // Four bytes in little-endian order make 0x04030201, the fifth is 5, and then the data is
        // used up.
        reader->ReadU32(word).ReadU8(last);
        EXPECT_EQ(word, 0x04030201u);
        EXPECT_EQ(last, 5);
        EXPECT_FALSE(reader->HasMore());
    }
    // The reader went out of scope with the block and gave up its hold.
    EXPECT_EQ(entry->GetRefCount(), 0);
    pack->Close();
}

// A file whose data could not be read is no data, not a block of zeros taken for values.
TEST_F(FileManagerSourceTest, AnUnreadableFileGivesAnEmptyReader) {
    PackPtr pack =
        WriteAndOpen("broken.brsk", {{"bad.bin", FILEKIND_ONDEMAND, {1, 2, 3, 4}}}, false);
    ASSERT_TRUE(pack);
    // The on-demand data comes last in the pack, so the cut leaves the header and table whole and
    // takes two of the entry's four bytes. The pack is already open, so only the later read of the
    // data can fail.
    std::filesystem::resize_file(dir.Path() + "/broken.brsk",
                                 std::filesystem::file_size(dir.Path() + "/broken.brsk") - 2);
    FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_ONLY);
    auto reader = FileManager::Instance().OpenReader(dir.Name("bad.bin"));
    EXPECT_FALSE(reader->HasMore());
    pack->Close();
}

}  // namespace
