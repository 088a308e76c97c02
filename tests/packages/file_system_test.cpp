#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "PackTestUtil.h"
#include "packages/CompiledAsset.h"
#include "packages/FileSystem.h"
#include "platform/os/Os.h"
#include "tests/support/DataRootGuard.h"

using namespace packtest;

namespace {

enum class Where { Disk, Pack0, Pack3, Both0, Both3, Cached };

const char* WhereName(Where w) {
    switch (w) {
        case Where::Disk:
            return "disk only";
        case Where::Pack0:
            return "pack kind 0 only";
        case Where::Pack3:
            return "pack kind 3 only";
        case Where::Both0:
            return "disk and pack kind 0";
        case Where::Both3:
            return "disk and pack kind 3";
        case Where::Cached:
            return "disk only, file object alive";
    }
    return "";
}

// 'D' the disk file, 'P' the pack entry, '-' nothing; for Exists 'T' or 'F'.
struct OrderCase {
    uint32_t mode;
    Where where;
    char open;
    char find;
    char exists;
};

char Source(Brask::File* file) {
    if (!file) return '-';
    return file->GetKind() == FILEKIND_DISK ? 'D' : 'P';
}

class SourceOrderTest : public PackagesTest {};

}  // namespace

TEST_F(SourceOrderTest, EveryModeAndEveryKindOfEntry) {
    using W = Where;
    const OrderCase cases[] = {
        // Packs first: a kind-3 entry gives way to the disk, and is never returned itself.
        {0, W::Disk, 'D', '-', 'T'},
        {0, W::Pack0, 'P', 'P', 'T'},
        {0, W::Pack3, '-', 'P', 'T'},
        {0, W::Both0, 'P', 'P', 'T'},
        {0, W::Both3, 'D', 'P', 'T'},
        {0, W::Cached, 'D', 'D', 'T'},
        // Disk first.
        {1, W::Disk, 'D', '-', 'T'},
        {1, W::Pack0, 'P', 'P', 'T'},
        {1, W::Pack3, 'P', 'P', 'T'},
        {1, W::Both0, 'D', 'P', 'T'},
        {1, W::Both3, 'D', 'P', 'T'},
        {1, W::Cached, 'D', 'D', 'T'},
        // Packs only: open, find and exists differ for a disk file still alive in the cache.
        {2, W::Disk, '-', '-', 'F'},
        {2, W::Pack0, 'P', 'P', 'T'},
        {2, W::Pack3, 'P', 'P', 'T'},
        {2, W::Both0, 'P', 'P', 'T'},
        {2, W::Both3, 'P', 'P', 'T'},
        {2, W::Cached, '-', 'D', 'T'},
        // Disk only.
        {3, W::Disk, 'D', '-', 'T'},
        {3, W::Pack0, '-', '-', 'F'},
        {3, W::Pack3, '-', '-', 'F'},
        {3, W::Both0, 'D', '-', 'T'},
        {3, W::Both3, 'D', '-', 'T'},
        {3, W::Cached, 'D', 'D', 'T'},
        // An unknown mode opens nothing; finding and existence still look.
        {7, W::Disk, '-', '-', 'T'},
        {7, W::Pack0, '-', 'P', 'T'},
        {7, W::Both3, '-', 'P', 'T'},
    };
    FileSystem& fs = FileSystem::Instance();
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << WhereName(c.where));
        TempDir local;
        const std::string name = local.Name("data\\x.txt");
        const bool onDisk = c.where == Where::Disk || c.where == Where::Both0 ||
                            c.where == Where::Both3 || c.where == Where::Cached;
        const int packKind = (c.where == Where::Pack3 || c.where == Where::Both3) ? 3 : 0;
        const bool inPack = c.where != Where::Disk && c.where != Where::Cached;
        if (onDisk) local.Write("data/x.txt", "disk");
        PackPtr pack;
        if (inPack) {
            local.Write("p.brsk", LayOutPack({{"data\\x.txt", packKind, ToBytes("pack")}}));
            pack.reset(OpenPackFile(local.Name("p.brsk"), local.Root(), true));
            ASSERT_TRUE(pack);
        }
        FileDataRef alive;
        if (c.where == Where::Cached) alive = OpenFileWithMode(name, FILESOURCE_DISK_ONLY);

        fs.SetSourceMode(c.mode);
        EXPECT_EQ(Source(fs.Find(name)), c.find);
        EXPECT_EQ(fs.Exists(name) ? 'T' : 'F', c.exists);
        FileDataRef opened(fs.Open(name));
        EXPECT_EQ(Source(opened.Get()), c.open);
        if (opened) {
            const std::string expected = c.open == 'D' ? "disk" : "pack";
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(opened->GetData())), expected);
        }
        fs.SetSourceMode(FILESOURCE_DISK_FIRST);
        opened.Reset();
        alive.Reset();
    }
}

TEST_F(SourceOrderTest, FileTimeInPacksOnlyModeSeesOnlyPacksAndLiveDiskFiles) {
    FileSystem& fs = FileSystem::Instance();
    const std::string name = dir.Name("t.txt");
    dir.Write("t.txt", "x");
    fs.SetSourceMode(FILESOURCE_DISK_FIRST);
    const uint64_t diskTime = fs.GetFileTime(name);
    EXPECT_GT(diskTime, 116444736000000000ULL);  // after 1970 in 100 ns units since 1601
    fs.SetSourceMode(FILESOURCE_PACKS_ONLY);
    EXPECT_EQ(fs.GetFileTime(name), 0u);
    FileDataRef alive = OpenFileWithMode(name, FILESOURCE_DISK_ONLY);
    EXPECT_EQ(fs.GetSourceMode(), FILESOURCE_PACKS_ONLY);  // restored after the one call
    EXPECT_EQ(fs.GetFileTime(name), diskTime);
    EXPECT_EQ(fs.GetFileTime(dir.Name("missing.txt")), 0u);
}

TEST_F(SourceOrderTest, FilesWrittenWithinOneSecondHaveDistinctTimesEverywhere) {
    // Two files 0.25 s apart within the same second: the file system, the compiled-asset
    // code and the platform layer must all see the same two times, 2500000 units apart.
    const std::string older = dir.Write("older.txt", "a");
    const std::string newer = dir.Write("newer.txt", "b");
    const auto stamp = [](const std::string& path, long nanoseconds) {
        const timespec times[2] = {{1700000000, nanoseconds}, {1700000000, nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    stamp(older, 500000000);
    stamp(newer, 750000000);
    FileSystem& fs = FileSystem::Instance();
    fs.SetSourceMode(FILESOURCE_DISK_FIRST);
    AssetMessages messages;
    for (const auto& [name, nanoseconds] :
         {std::pair<std::string, long>{"older.txt", 500000000}, {"newer.txt", 750000000}}) {
        SCOPED_TRACE(name);
        const uint64_t expected = plat::ToFileTime(1700000000, nanoseconds);
        uint64_t platform = 0;
        ASSERT_TRUE(plat::ModificationFileTime(dir.Name(name), platform));
        EXPECT_EQ(platform, expected);
        EXPECT_EQ(fs.GetFileTime(dir.Name(name)), expected);
        std::unique_ptr<CompiledAssetFile> asset(
            CreateCompiledAssetFile(dir.Name(name), dir.Name("OV\\" + name), 1, 0, &messages));
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->GetFileTime(), expected);
    }
    EXPECT_EQ(fs.GetFileTime(dir.Name("newer.txt")) - fs.GetFileTime(dir.Name("older.txt")),
              2500000u);
}

TEST_F(SourceOrderTest, PackOpenedLaterWinsUntilItIsClosed) {
    FileSystem& fs = FileSystem::Instance();
    fs.SetSourceMode(FILESOURCE_PACKS_ONLY);
    PackPtr first = WriteAndOpen("a.brsk", {{"f.txt", 0, ToBytes("first")}});
    PackPtr second = WriteAndOpen("b.brsk", {{"f.txt", 0, ToBytes("second")}});
    ASSERT_TRUE(first && second);
    auto [pack, file] = fs.FindInPacks(dir.Name("f.txt"));
    EXPECT_EQ(pack, second.get());
    EXPECT_STREQ(reinterpret_cast<const char*>(file->GetData()), "second");
    EXPECT_TRUE(fs.IsPackFileOpen(PackFile(dir.Name("b.brsk"))));
    second.reset();
    EXPECT_FALSE(fs.IsPackFileOpen(PackFile(dir.Name("b.brsk"))));
    EXPECT_STREQ(reinterpret_cast<const char*>(fs.Open(dir.Name("f.txt"))->GetData()), "first");
}

TEST_F(SourceOrderTest, PacksFoldCaseWhileTheDiskCacheComparesExactly) {
    FileSystem& fs = FileSystem::Instance();
    dir.Write("Sub/File.txt", "disk");
    PackPtr pack = WriteAndOpen("p.brsk", {{"Pack\\Entry.txt", 0, ToBytes("pack")}});
    ASSERT_TRUE(pack);

    Brask::File* lower = fs.FindInPacks(dir.Name("pack\\entry.TXT")).second;
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower, fs.FindInPacks(dir.Name("PACK\\ENTRY.txt")).second);
    EXPECT_STREQ(lower->GetName(), "Pack\\Entry.txt");  // the stored spelling
    // The root itself compares without case as well.
    std::string upperRoot = dir.Root();
    for (char& ch : upperRoot) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(fs.FindInPacks(upperRoot + "Pack\\Entry.txt").second, lower);

    // On disk, a name written with backslashes and in other letter case opens the Linux file,
    // but the cache keeps one object per spelling.
    fs.SetSourceMode(FILESOURCE_DISK_ONLY);
    FileDataRef a(fs.Open(dir.Name("Sub\\File.txt")));
    FileDataRef b(fs.Open(dir.Name("SUB\\file.TXT")));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    EXPECT_STREQ(reinterpret_cast<const char*>(b->GetData()), "disk");
    EXPECT_EQ(fs.FindCachedDiskFile(dir.Name("Sub\\File.txt")), a.Get());
    EXPECT_EQ(fs.FindCachedDiskFile(dir.Name("sub\\file.txt")), nullptr);
}

// Names come in upper case, the data root's folders with them; the disk is reached through the
// root as it is spelt. A folder beside the root whose name starts with the root's is no part of it.
TEST_F(SourceOrderTest, NamesUnderTheDataRootInAnyLetterCaseReadItsFiles) {
    dir.Write("Root/Sub/File.txt", "inside");
    dir.Write("RootSide/File.txt", "beside");
    dir.Write("ROOT/Sub/File.txt", "upper twin");
    const auto upper = [](std::string text) {
        for (char& ch : text) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        return text;
    };
    const std::string root = dir.Path() + "/Root";
    struct Case {
        std::string dataRoot, name;
        const char* text;
    };
    const Case cases[] = {
        {root, upper(root) + "\\SUB\\FILE.TXT", "inside"},
        {root, upper(root) + "/sub/file.txt", "inside"},
        {root, root + "\\Sub\\File.txt", "inside"},
        {root + "\\", upper(root) + "\\SUB\\FILE.TXT", "inside"},
        {root + "/", upper(root) + "\\SUB\\FILE.TXT", "inside"},
        {root, upper(dir.Path() + "/RootSide") + "\\FILE.TXT", "beside"},
        // Outside the root a name is matched as before: the exact spelling first.
        {dir.Path() + "/Other", dir.Path() + "/ROOT/Sub/File.txt", "upper twin"},
        {"", root + "/SUB/FILE.TXT", "inside"},
    };
    FileSystem& fs = FileSystem::Instance();
    fs.SetSourceMode(FILESOURCE_DISK_ONLY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataRoot + " | " + c.name);
        DataRootGuard guard(c.dataRoot);
        EXPECT_TRUE(fs.Exists(c.name));
        FileDataRef file(fs.Open(c.name));
        ASSERT_TRUE(file);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->GetData()), file->GetSize()), c.text);
    }
    DataRootGuard guard(root);
    EXPECT_FALSE(fs.Exists(upper(root) + "\\SUB\\MISSING.TXT"));
    EXPECT_FALSE(fs.Exists(upper(root) + "\\SUB"));  // a folder is no file
}

TEST_F(SourceOrderTest, FoldersEmptyNamesAndNamesOutsideTheRootFindNothing) {
    FileSystem& fs = FileSystem::Instance();
    std::filesystem::create_directories(dir.Path() + "/folder");
    PackPtr pack = WriteAndOpen("p.brsk", {{"a.txt", 0, ToBytes("a")}});
    ASSERT_TRUE(pack);
    for (uint32_t mode : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(mode);
        fs.SetSourceMode(mode);
        EXPECT_EQ(fs.Open(dir.Name("folder")), nullptr);
        EXPECT_FALSE(fs.Exists(dir.Name("folder")));
        EXPECT_EQ(fs.Open(""), nullptr);
        EXPECT_FALSE(fs.Exists(""));
        EXPECT_EQ(fs.FindInPacks(dir.Root()).second, nullptr);  // the root itself
        EXPECT_EQ(fs.FindInPacks("a.txt").second, nullptr);     // outside the root
    }
    fs.SetSourceMode(FILESOURCE_PACKS_FIRST);
    EXPECT_TRUE(FileSystem::HasFile(dir.Name("A.TXT")));
    EXPECT_FALSE(FileSystem::HasFile(dir.Name("b.txt")));
}

// A name from a file (a settings override, say) can hold a zero byte. The system would stop
// the name there and open another file; and a file cached under such a name was once left in the
// cache after it was deleted, so the next open handed out a dead object.
TEST_F(SourceOrderTest, ANameHoldingAZeroByteOpensNothing) {
    FileSystem& fs = FileSystem::Instance();
    dir.Write("common.settings", "x");
    const std::string zeroName = dir.Name(std::string("common.settings\0s", 17));
    for (uint32_t mode : {0u, 1u, 3u}) {
        SCOPED_TRACE(mode);
        fs.SetSourceMode(mode);
        for (int round = 0; round < 2; ++round) {
            FileDataRef file(fs.Open(zeroName));
            EXPECT_FALSE(file);
            EXPECT_FALSE(fs.Exists(zeroName));
            EXPECT_EQ(fs.FindCachedDiskFile(zeroName), nullptr);
        }
        FileDataRef plain(fs.Open(dir.Name("common.settings")));
        EXPECT_TRUE(plain);
    }
}

TEST_F(SourceOrderTest, DebugBreakNamesDoNotStopAProgramWithoutDebugger) {
    FileSystem& fs = FileSystem::Instance();
    dir.Write("x.txt", "x");
    fs.AddDebugBreakName("x.txt");
    fs.AddDebugBreakName("");
    EXPECT_NE(fs.Open(dir.Name("x.txt")), nullptr);
    fs.RemoveDebugBreakName("x.txt");
    fs.RemoveDebugBreakName("");
    fs.RemoveDebugBreakName("never added");
    FileDataRef drop(fs.Open(dir.Name("x.txt")));  // releases the cached file at the end
}

TEST_F(SourceOrderTest, FileListMergesDiskAndPacksWithoutCaseDuplicates) {
    FileSystem& fs = FileSystem::Instance();
    dir.Write("lvl/Alpha.txt", "1");
    dir.Write("lvl/beta.dat", "2");
    PackPtr pack = WriteAndOpen("p.brsk", {{"lvl\\ALPHA.TXT", 0, ToBytes("a")},
                                           {"lvl\\gamma.txt", 0, ToBytes("g")},
                                           {"other\\delta.txt", 0, ToBytes("d")}});
    ASSERT_TRUE(pack);
    auto list = [&](const std::string& pattern) {
        std::vector<std::string> names;
        for (FileList l(pattern); l.HasNext();) names.push_back(l.Next());
        return names;
    };
    const std::string folder = dir.Name("lvl\\");
    fs.SetSourceMode(FILESOURCE_DISK_FIRST);
    EXPECT_EQ(list(folder + "*.txt"),
              (std::vector<std::string>{folder + "Alpha.txt", folder + "gamma.txt"}));
    fs.SetSourceMode(FILESOURCE_PACKS_ONLY);
    EXPECT_EQ(list(folder + "*.txt"),
              (std::vector<std::string>{folder + "ALPHA.TXT", folder + "gamma.txt"}));
    fs.SetSourceMode(FILESOURCE_DISK_ONLY);
    EXPECT_EQ(list(folder + "*.*"),
              (std::vector<std::string>{folder + "Alpha.txt", folder + "beta.dat"}));
    // The packs list nothing for a pattern without '*' or a prefix that stops at the root.
    fs.SetSourceMode(FILESOURCE_PACKS_ONLY);
    EXPECT_TRUE(list(folder + "gamma.txt").empty());
    EXPECT_TRUE(list(dir.Root() + "*").empty());
}
