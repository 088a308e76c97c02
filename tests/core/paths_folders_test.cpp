/*
 * Checks the path helpers and DirectoryNode, partly on plain text and partly against a real
 * temporary folder. A node builds its backslash-ended path from the names of its parents and its
 * own, and the disk functions map such paths to real files and folders. Tests that touch the disk
 * use a fixture that redirects the data root, so their folders are made in the temporary one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/DirectoryNode.h"
#include "core/Paths.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder that stands in for the installation; the data root points at it while the
// fixture lives.
class DataRootFixture : public ::testing::Test {
protected:
    // The order of these members matters: the path is read from the folder, and the guard takes
    // that path. Destruction runs in reverse, so the guard ends while the folder object still
    // exists.
    TempFolder m_Folder{"tolvenar_paths"};
    const std::string m_Dir = m_Folder.Path();
    DataRootGuard m_Root{m_Dir};
};

// The name starts after the last separator of either kind, and stripping cuts it at its last dot:
// a\b.c.d gives b.c. A dot in a folder name has no effect. JoinPath is held to the same results.
TEST(PathsTest, GetPathFileName) {
    struct Case {
        const char* path;
        bool strip;
        const char* name;
    } cases[] = {
        {"data/models\\crate.x", true, "crate"},
        {"data/models\\crate.x", false, "crate.x"},
        {"data\\models/crate.x", false, "crate.x"},
        {"crate", true, "crate"},
        {"crate", false, "crate"},
        {"dir.old\\crate", true, "crate"},
        {"a\\b.c.d", true, "b.c"},
        {"a\\", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPathFileName(c.path, c.strip), c.name) << c.path;
        EXPECT_EQ(JoinPath(c.path, c.strip), c.name) << c.path;
    }
}

// StripExtension cuts at the last dot of the whole text, folders included: dir.old\crate becomes
// dir, and a text without a dot becomes empty.
TEST(PathsTest, StripExtensionAndCollapse) {
    EXPECT_EQ(StripExtension("crate"), "");
    EXPECT_EQ(StripExtension("dir.old\\crate"), "dir");
    EXPECT_EQ(StripExtension("a\\b.tga"), "a\\b");

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"a\\\\b", "a\\b"}, {"a\\\\\\\\b\\\\", "a\\b\\"}, {"a\\b", "a\\b"}, {"", ""}};
    for (const Case& c : cases) {
        std::string s = c.in;
        CollapseDoubleBackslashes(s);
        EXPECT_EQ(s, c.out);
    }
}

// A drive counts only as a letter, a colon and a separator, so C: alone and 1:\x are not absolute.
TEST(PathsTest, IsAbsolutePath) {
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {{"C:\\Game", true},     {"/home/x", true}, {"\\\\server\\x", true},
                 {"OV\\Globals", false}, {"", false},       {"a", false},
                 {"c:/x", true},         {"1:\\x", false},  {"::x", false},
                 {"C:", false}};
    for (const Case& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(DirectoryNodeTest, FullAndRelativePaths) {
    DirectoryNode root("C:\\Game");
    DirectoryNode profiles("Profiles", &root);
    DirectoryNode saves("Saves", &profiles);
    EXPECT_EQ(saves.GetFullPath(), "C:\\Game\\Profiles\\Saves\\");
    EXPECT_EQ(DirectoryNode().GetFullPath(), "\\");

    // The constructor drops trailing backslashes, but SetName keeps the text as given.
    DirectoryNode trimmed("Name\\\\\\");
    EXPECT_EQ(trimmed.GetName(), "Name");
    trimmed.SetName("Name\\\\");
    EXPECT_EQ(trimmed.GetName(), "Name\\\\");

    // Relative paths count from the data root node, which gives an empty text itself.
    DirectoryNode underRoot("Profiles", &DataRootNode());
    DirectoryNode below("Saves", &underRoot);
    EXPECT_EQ(DataRootNode().GetRelativePath(), "");
    EXPECT_EQ(below.GetRelativePath(), "Profiles\\Saves\\");
    EXPECT_EQ(root.GetRelativePath(), "C:\\Game\\");  // a top node other than the root
}

// Paths holding a lower-case bin lose their last part, even where bin only begins an earlier one:
// C:\Game\binaries\x loses x. The others come back unchanged.
TEST(DirectoryNodeTest, RootFromCurrentFolder) {
    struct Case {
        const char* current;
        const char* root;
    } cases[] = {
        {"C:\\Game\\bin", "C:\\Game"},
        {"C:\\Game\\binaries\\x", "C:\\Game\\binaries"},  // cut at the last separator
        {"C:\\Game\\Bin", "C:\\Game\\Bin"},               // byte-exact match
        {"/srv/game/bin", "/srv/game"},
        {"/srv/game", "/srv/game"},
        {"/bin", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RootFromCurrentFolder(c.current), c.root) << c.current;
}

TEST_F(DataRootFixture, CreateOnDiskAndFileExists) {
    DirectoryNode profiles("Profiles", &DataRootNode());
    DirectoryNode saves("Saves", &profiles);
    EXPECT_TRUE(saves.CreateOnDisk());
    EXPECT_TRUE(fs::is_directory(fs::path(m_Dir) / "Profiles" / "Saves"));
    EXPECT_TRUE(saves.CreateOnDisk());  // already there

    // The temporary stream closes at the end of this statement, so the file is complete before the
    // lookups.
    std::ofstream(fs::path(m_Dir) / "Profiles" / "Saves" / "Slot.sav") << "x";
    EXPECT_TRUE(FileExistsOnDisk(saves.GetFullPath() + "slot.SAV"));  // case-insensitive
    EXPECT_FALSE(FileExistsOnDisk(saves.GetFullPath() + "other.sav"));
    EXPECT_FALSE(FileExistsOnDisk(profiles.GetFullPath() + "Saves"));  // a folder
    EXPECT_FALSE(FileExistsOnDisk(""));

    // A file where a folder should go makes creation fail.
    DirectoryNode blocked("Slot.sav", &saves);
    EXPECT_FALSE(blocked.CreateOnDisk());
}

TEST_F(DataRootFixture, WritePathsStayBelowTheDataRoot) {
    std::string root = DataRootNode().GetFullPath();
    std::string out;
    // The root's full path ends in a separator, so names can be appended directly. The absolute
    // and the relative form must resolve to the same place, with forward slashes.
    EXPECT_TRUE(ResolveWritePathUnderDataRoot(root + "A\\b.bin", out));
    EXPECT_EQ(out, m_Dir + "/A/b.bin");
    EXPECT_TRUE(ResolveWritePathUnderDataRoot("A\\b.bin", out));
    EXPECT_EQ(out, m_Dir + "/A/b.bin");

    // The second path enters A and then climbs two levels, ending one above the root. Putting the
    // root in front of these paths must not make them acceptable.
    const char* refused[] = {"..\\outside.bin", "A\\..\\..\\outside.bin", "/etc/passwd",
                             "C:\\x.bin", "\\x.bin"};
    for (const char* path : refused) {
        EXPECT_FALSE(ResolveWritePathUnderDataRoot(path, out)) << path;
        EXPECT_FALSE(ResolveWritePathUnderDataRoot(root + path, out)) << path;
    }
}

}  // namespace
