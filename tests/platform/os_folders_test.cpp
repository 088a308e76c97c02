// Folder creation, wildcard search, deletion, file times and the well-known folders.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "os_support.h"
#include "platform/os/Os.h"

namespace {

using ostest::EnvOverride;
using ostest::ScratchFolder;
using plat::CreateFolderResult;

// Checks the folder, search, deletion and file-time calls of plat on real entries inside a
// ScratchFolder. Paths often go in with backslashes and altered letter case, while the result is
// looked up through std::filesystem under its exact name, which shows that both spellings reach
// the same entry. The well-known folders depend on environment variables instead, so those tests
// set or unset them through EnvOverride objects that must stay alive during the call.
TEST(OsFolders, CreateFolderTreeReportsCreatedThenAlreadyExists) {
    ScratchFolder scratch;
    const std::string tree = scratch.Path() + "\\Tolvenar\\OVS\\Saves";
    EXPECT_EQ(plat::CreateFolderTree(tree), CreateFolderResult::Created);
    // The forward-slash lookup proves that the backslashes were taken as separators; on Linux they
    // could otherwise be plain characters in one long name.
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Path() + "/Tolvenar/OVS/Saves"));
    EXPECT_EQ(plat::CreateFolderTree(tree), CreateFolderResult::AlreadyExists);
    // Another spelling of the same folder is the same folder.
    EXPECT_EQ(plat::CreateFolderTree(scratch.Path() + "\\TOLVENAR\\ovs\\saves\\"),
              CreateFolderResult::AlreadyExists);
    // A new leaf below a folder spelt in other letter case joins the existing tree.
    EXPECT_EQ(plat::CreateFolderTree(scratch.Path() + "\\tolvenar\\ovs\\Profiles"),
              CreateFolderResult::Created);
    // Finding the new leaf under the original spelling shows that no second tree was begun in
    // lower case.
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Path() + "/Tolvenar/OVS/Profiles"));
}

TEST(OsFolders, CreateFolderTreeFailures) {
    ScratchFolder scratch;
    scratch.Write("file.txt");
    EXPECT_EQ(plat::CreateFolderTree(""), CreateFolderResult::Failed);
    // AlreadyExists is kept for folders: a file of that name is a failure, and so is a file
    // standing where a parent folder is needed.
    EXPECT_EQ(plat::CreateFolderTree(scratch.Path() + "/file.txt"), CreateFolderResult::Failed);
    EXPECT_EQ(plat::CreateFolderTree(scratch.Path() + "/file.txt/below"),
              CreateFolderResult::Failed);
}

TEST(OsFolders, CreateFolderMakesOneLevel) {
    ScratchFolder scratch;
    // The result is a plain bool, so an existing folder gives false here, where CreateFolderTree
    // would tell it apart from a failure.
    EXPECT_TRUE(plat::CreateFolder(scratch.Path() + "\\One"));
    EXPECT_FALSE(plat::CreateFolder(scratch.Path() + "\\one"));         // exists, in other case
    EXPECT_FALSE(plat::CreateFolder(scratch.Path() + "\\Two\\Three"));  // parent missing
    EXPECT_FALSE(plat::CreateFolder(""));
}

// googletest builds a new fixture object for each test, so every test gets its own tree, and the
// pipe that one of them adds cannot show up in another's search.
class OsFind : public ::testing::Test {
protected:
    void SetUp() override {
        m_Tree.Write("OV/Level_A/Level_A.brsk", "12345");
        m_Tree.Write("OV/Level_B/Scripts/x.INSTANCES");
        // A near miss: it contains ".instances" but does not end there, so a pattern has to match
        // the whole name to leave it out.
        m_Tree.Write("OV/Level_B/Scripts/y.instances.bak");
        m_Tree.Write("OV/Level_C.level");
        m_Tree.Write("OV/README");
        m_Tree.MakeFolder("OV/Globals");
    }
    // The order of the search is kept, so ElementsAre also checks the sorting.
    static std::vector<std::string> Names(const std::vector<plat::FoundFile>& found) {
        std::vector<std::string> names;
        for (const auto& f : found) names.push_back(f.name);
        return names;
    }
    ScratchFolder m_Tree;
};

TEST_F(OsFind, WildcardSearchIsSortedCaseInsensitiveAndSkipsDotEntries) {
    using ::testing::ElementsAre;
    const std::string root = m_Tree.Path();
    EXPECT_THAT(Names(plat::FindFiles(root + "\\ov\\*")),
                ElementsAre("Globals", "Level_A", "Level_B", "Level_C.level", "README"));
    // As on Windows, "*.*" also matches names without a dot, such as README and Globals.
    EXPECT_THAT(Names(plat::FindFiles(root + "\\ov\\*.*")),
                ElementsAre("Globals", "Level_A", "Level_B", "Level_C.level", "README"));
    EXPECT_THAT(Names(plat::FindFiles(root + "\\OV\\level_b\\scripts\\*.instances")),
                ElementsAre("x.INSTANCES"));
    EXPECT_THAT(Names(plat::FindFiles(root + "\\OV\\*.LEVEL")), ElementsAre("Level_C.level"));
    EXPECT_TRUE(plat::FindFiles(root + "\\missing\\*").empty());
    // Nothing follows the last separator, so there is no name to search for and the folder's
    // contents are not listed.
    EXPECT_TRUE(plat::FindFiles(root + "\\OV\\").empty());
}

TEST_F(OsFind, EntriesCarryKindSizeAndTime) {
    const auto found = plat::FindFiles(m_Tree.Path() + "\\OV\\level_a\\LEVEL_A.BRSK");
    ASSERT_EQ(found.size(), 1u);  // a name without wildcards: that one entry
    EXPECT_EQ(found[0].name, "Level_A.brsk");
    EXPECT_FALSE(found[0].isFolder);
    EXPECT_FALSE(found[0].isSystem);
    EXPECT_EQ(found[0].size, 5u);
    uint64_t fileTime = 0;
    ASSERT_TRUE(plat::ModificationFileTime(m_Tree.Path() + "/OV/Level_A/Level_A.brsk", fileTime));
    // The search and the direct query must agree to the last unit, so that times from either
    // source can be compared.
    EXPECT_EQ(found[0].writeTime, fileTime);

    const auto folders = plat::FindFiles(m_Tree.Path() + "\\ov\\glob*");
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(folders[0].isFolder);

    // A pipe is neither a regular file nor a folder; isSystem is how the search marks such an
    // entry.
    ASSERT_EQ(mkfifo((m_Tree.Path() + "/OV/pipe").c_str(), 0600), 0);
    const auto pipes = plat::FindFiles(m_Tree.Path() + "\\OV\\pipe");
    ASSERT_EQ(pipes.size(), 1u);
    EXPECT_TRUE(pipes[0].isSystem);
}

TEST(OsFiles, DeleteFileRemovesFilesOnly) {
    ScratchFolder scratch;
    scratch.Write("Saves/Slot1.SAV");
    scratch.MakeFolder("Saves/Sub");
    // The lower-case path must find Slot1.SAV, so deletion resolves letter case as the search
    // does.
    EXPECT_TRUE(plat::DeleteFile(scratch.Path() + "\\saves\\slot1.sav"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/Saves/Slot1.SAV"));
    EXPECT_FALSE(plat::DeleteFile(scratch.Path() + "\\saves\\slot1.sav"));  // gone already
    EXPECT_FALSE(plat::DeleteFile(scratch.Path() + "\\Saves\\Sub"));        // a folder stays
    EXPECT_TRUE(std::filesystem::is_directory(scratch.Path() + "/Saves/Sub"));
    EXPECT_FALSE(plat::DeleteFile(""));
}

TEST(OsFiles, ModificationTimes) {
    ScratchFolder scratch;
    scratch.Write("Settings/global.settings");
    const std::string path = scratch.Path() + "/Settings/global.settings";
    // 2004-06-15 12:00:00 UTC and a quarter second.
    const timespec times[2] = {{1087300800, 250000000}, {1087300800, 250000000}};
    // utimensat takes the access time first and the modification time second. Giving both a fixed
    // value makes the numbers below exact.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    int64_t seconds = 0;
    ASSERT_TRUE(plat::ModificationTime(scratch.Path() + "\\SETTINGS\\Global.Settings", seconds));
    // Whole seconds only: the quarter second is dropped here and survives in the file time below.
    EXPECT_EQ(seconds, 1087300800);
    uint64_t fileTime = 0;
    ASSERT_TRUE(
        plat::ModificationFileTime(scratch.Path() + "\\settings\\GLOBAL.settings", fileTime));
    // File time counts units of 100 ns from 1601: 1087300800 + 11644473600 = 12731774400 seconds,
    // times 10000000, plus 2500000 for the quarter second.
    EXPECT_EQ(fileTime, 127317744002500000ull);

    EXPECT_FALSE(plat::ModificationTime(scratch.Path() + "/missing", seconds));
    EXPECT_FALSE(plat::ModificationFileTime(scratch.Path() + "/missing", fileTime));

    EXPECT_EQ(plat::ToFileTime(0, 0), 116444736000000000ull);  // 1970 in file-time units
    EXPECT_EQ(plat::ToFileTime(-11644473600LL, 0), 0u);        // 1601 itself
    // The result is unsigned, so without the clamp one second before 1601 would wrap round to a
    // huge time.
    EXPECT_EQ(plat::ToFileTime(-11644473601LL, 0), 0u);        // before: clamped
}

TEST(OsFolders, DocumentsFolderChoices) {
    using namespace std::string_literals;
    ScratchFolder scratch;
    const std::string home = scratch.Path() + "/home";
    const std::string config = scratch.Path() + "/config";
    std::filesystem::create_directories(config);
    auto writeUserDirs = [&](const std::string& text) {
        // Streaming a std::string writes its full length, zero bytes included. The temporary
        // stream closes at the end of the statement, so the file is complete before anything reads
        // it.
        std::ofstream(config + "/user-dirs.dirs") << text;
    };

    // Both variables point into the scratch folder, which keeps the desktop settings of whoever
    // runs the test out of the results.
    EnvOverride homeEnv("HOME", home);
    EnvOverride configEnv("XDG_CONFIG_HOME", config);

    struct Case {
        std::optional<std::string> forced;  // TOLVENAR_DOCUMENTS
        std::optional<std::string> xdgEnv;  // XDG_DOCUMENTS_DIR
        std::string userDirs;               // user-dirs.dirs contents ("" = no file)
        std::string expected;
    };
    // The rows fall through in order: TOLVENAR_DOCUMENTS, XDG_DOCUMENTS_DIR, the user-dirs.dirs
    // entry, then Documents under HOME. In the first row two are set and the forced one wins,
    // losing its trailing slash. The s suffix on the last rows is needed, because a plain literal
    // turned into a string would stop at the zero byte.
    const Case cases[] = {
        {"/forced/docs/", "/elsewhere", "", "/forced/docs"},
        {std::nullopt, "/xdg/docs", "", "/xdg/docs"},
        {std::nullopt, "$HOME/Papers", "", home + "/Papers"},
        {std::nullopt, std::nullopt,
         "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         home + "/Dokumente"},
        {std::nullopt, std::nullopt, "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
        // "$HOME" alone switches the folder off; a relative value is not valid.
        {std::nullopt, std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home + "/Documents"},
        {std::nullopt, std::nullopt, "XDG_DOCUMENTS_DIR=\"docs\"\n", home + "/Documents"},
        {std::nullopt, std::nullopt, "", home + "/Documents"},
        // The system would end the name at the zero byte, in a folder other than the one named.
        {std::nullopt, std::nullopt, "XDG_DOCUMENTS_DIR=/srv/docs\0/../elsewhere\n"s,
         home + "/Documents"},
        {std::nullopt, std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/a\0b\"\n"s, home + "/Documents"},
    };
    for (const Case& c : cases) {
        // The previous row's file must go first, or a row without one would read it. Removing a
        // missing file is not an error.
        std::filesystem::remove(config + "/user-dirs.dirs");
        if (!c.userDirs.empty()) writeUserDirs(c.userDirs);
        EnvOverride forced("TOLVENAR_DOCUMENTS", c.forced);
        EnvOverride xdg("XDG_DOCUMENTS_DIR", c.xdgEnv);
        EXPECT_EQ(plat::DocumentsFolder(), c.expected) << c.userDirs;
    }
}

TEST(OsFolders, ProgramCurrentAndDataRoot) {
    // Ties the test to its program: the executable has to be called test_platform and is looked
    // for in its own folder.
    EXPECT_TRUE(plat::FileExists(plat::ProgramFolder() + "/test_platform"));
    EXPECT_EQ(plat::CurrentFolder(), std::filesystem::current_path().string());
    {
        // The block ends this override before the unset case. The trailing slash is dropped, so
        // callers can append "/name".
        EnvOverride root("TOLVENAR_DATA_ROOT", "/opt/tolvenar/data/");
        EXPECT_EQ(plat::DataRootOverride(), "/opt/tolvenar/data");
    }
    // Unsetting the variable outright keeps a value from the caller's shell from mattering; no
    // override reads as an empty string.
    EnvOverride none("TOLVENAR_DATA_ROOT", std::nullopt);
    EXPECT_EQ(plat::DataRootOverride(), "");
}

}  // namespace
