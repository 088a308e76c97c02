// Windows-style names on a case-sensitive disk: the resolver, the lexical normaliser and the
// wildcard matcher.
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>

#include "os_support.h"
#include "platform/os/Os.h"

namespace {

using ostest::ScratchFolder;

// A tree whose spelling differs from the names the data uses, with one folder holding three
// entries that differ only by case.
class OsResolve : public ::testing::Test {
protected:
    void SetUp() override {
        m_Tree.Write("Data/Textures/Wall.DDS");
        m_Tree.Write("Data/Scripts/level.TXT");
        m_Tree.Write("dup/abc.txt");
        m_Tree.Write("dup/ABC.txt");
        m_Tree.Write("dup/Abc.txt");
    }
    std::string Root() const { return m_Tree.Path(); }
    ScratchFolder m_Tree;
};

struct ResolveCase {
    const char* name;      // as the data would spell it, below the root
    const char* expected;  // the path below the root
};

const ResolveCase kResolveCases[] = {
    {"Data\\Textures\\Wall.DDS", "Data/Textures/Wall.DDS"},  // exact
    {"data\\textures\\wall.dds", "Data/Textures/Wall.DDS"},  // every component folded
    {"DATA/Scripts\\LEVEL.txt", "Data/Scripts/level.TXT"},   // mixed separators
    {"data\\\\textures\\\\", "Data/Textures"},               // doubled and trailing separators
    {"data\\NewFolder\\New.txt", "Data/NewFolder/New.txt"},  // missing: kept as given
    {"DATA\\Textures\\wall.dds.bak", "Data/Textures/wall.dds.bak"},
    {"dup\\abc.txt", "dup/abc.txt"},  // the exact spelling wins over its case twins
    {"dup\\Abc.txt", "dup/Abc.txt"},
    {"dup\\aBC.txt", "dup/ABC.txt"},  // no exact one: the first in byte order
};

TEST_F(OsResolve, ResolvePathMatchesEachComponentIgnoringCase) {
    for (const ResolveCase& c : kResolveCases) {
        EXPECT_EQ(plat::ResolvePath(Root() + "\\" + c.name), Root() + "/" + c.expected) << c.name;
    }
}

TEST_F(OsResolve, ResolveUnderGivesTheSameAnswersBelowTheRoot) {
    for (const ResolveCase& c : kResolveCases) {
        std::string out;
        ASSERT_TRUE(plat::ResolveUnder(Root(), c.name, out)) << c.name;
        EXPECT_EQ(out, Root() + "/" + c.expected) << c.name;
    }
}

TEST_F(OsResolve, ResolveUnderRefusesNamesThatLeaveTheRoot) {
    const char* refused[] = {
        "/etc/passwd",  "\\etc\\passwd",  "C:\\Windows",        "c:evil", "..", "..\\x",
        "data\\..\\..", "a/b/../../../x", "data\\.\\..\\..\\x",
    };
    for (const char* name : refused) {
        std::string out = "untouched";
        EXPECT_FALSE(plat::ResolveUnder(Root(), name, out)) << name;
    }
    std::string out;
    EXPECT_FALSE(plat::ResolveUnder(Root(), std::string("Data\0/../../x", 14), out));

    // ".." that stays inside is folded before the disk is asked.
    const ResolveCase inside[] = {
        {"missing\\..\\data\\TEXTURES", "Data/Textures"},
        {".\\dup\\.\\ABC.TXT", "dup/ABC.txt"},
    };
    for (const ResolveCase& c : inside) {
        ASSERT_TRUE(plat::ResolveUnder(Root(), c.name, out)) << c.name;
        EXPECT_EQ(out, Root() + "/" + c.expected) << c.name;
    }
    ASSERT_TRUE(plat::ResolveUnder(Root() + "///", "", out));
    EXPECT_EQ(out, Root());
}

TEST_F(OsResolve, FileTestsGoThroughTheResolver) {
    EXPECT_TRUE(plat::FileExists(Root() + "\\DATA\\textures\\WALL.dds"));
    EXPECT_FALSE(plat::FileExists(Root() + "\\DATA\\textures"));  // a folder is no file
    EXPECT_TRUE(plat::FolderExists(Root() + "\\data\\SCRIPTS\\"));
    EXPECT_FALSE(plat::FolderExists(Root() + "\\data\\scripts\\level.txt"));
    EXPECT_FALSE(plat::FileExists(Root() + "\\data\\nothing.txt"));
    EXPECT_FALSE(plat::FileExists(""));
}

// A folder's listing is kept while the folder is unchanged: a name missing from it, asked again,
// does not list it again. Each change below must still be seen, the folder's time put back to an
// old one after it, so that the listing read after the change is kept in its turn.
TEST_F(OsResolve, KeptFolderListingsFollowChangesToTheFolder) {
    const std::string folder = Root() + "/Data/Textures";
    const std::string asked = Root() + "\\data\\textures\\fresh.dds";
    int age = 0;
    auto ageFolder = [&] {
        // Older than any timestamp granularity, and another time at every step.
        const timespec times[2] = {{time(nullptr) - 3600 - ++age, 0}, {time(nullptr) - 3600 - age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    };
    ageFolder();
    EXPECT_EQ(plat::ResolvePath(asked), folder + "/fresh.dds");  // missing: kept as given
    EXPECT_EQ(plat::ResolvePath(asked), folder + "/fresh.dds");

    // A new entry, the folder's time left as the change set it.
    m_Tree.Write("Data/Textures/Fresh.DDS");
    EXPECT_EQ(plat::ResolvePath(asked), folder + "/Fresh.DDS");
    ageFolder();
    EXPECT_EQ(plat::ResolvePath(asked), folder + "/Fresh.DDS");

    const struct {
        const char* what;
        std::function<void()> change;
        const char* expected;
    } steps[] = {
        {"renamed", [&] { std::filesystem::rename(folder + "/Fresh.DDS", folder + "/FRESH.dds"); }, "FRESH.dds"},
        {"a twin earlier in byte order", [&] { m_Tree.Write("Data/Textures/FRESH.DDS"); }, "FRESH.DDS"},
        {"removed", [&] {
             std::filesystem::remove(folder + "/FRESH.DDS");
             std::filesystem::remove(folder + "/FRESH.dds");
         }, "fresh.dds"},
        {"the folder made again", [&] {
             std::filesystem::remove_all(folder);
             m_Tree.Write("Data/Textures/fReSh.dds");
         }, "fReSh.dds"},
    };
    for (const auto& step : steps) {
        step.change();
        ageFolder();
        EXPECT_EQ(plat::ResolvePath(asked), folder + "/" + step.expected) << step.what;
        EXPECT_EQ(plat::ResolvePath(asked), folder + "/" + step.expected) << step.what << ", asked again";
    }
}

TEST(OsNames, ResolvePathOfRelativeAndRootNames) {
    EXPECT_EQ(plat::ResolvePath(""), "");
    EXPECT_EQ(plat::ResolvePath("\\"), "/");
    EXPECT_EQ(plat::ResolvePath("not-here\\Child"), "not-here/Child");
}

TEST(OsNames, NormalisePath) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\\b\\c", "a/b/c"},
        {"a\\\\b//c\\", "a/b/c"},
        {"a\\.\\b", "a/b"},
        {"a\\b\\..\\c", "a/c"},
        {"a\\..", "."},
        {"..\\..\\a", "../../a"},
        {"a\\..\\..\\b", "../b"},
        {"\\..\\a", "/a"},
        {"/", "/"},
        {"", "."},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(plat::NormalisePath(in), out) << in;
}

TEST(OsNames, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "anything", true},
        {"*", "", true},
        {"*.brsk", "Level_A.BRSK", true},
        {"*.brsk", "Level_A.brsk.old", false},
        {"*.instances", "x.instances", true},
        {"level?.txt", "LEVEL1.TXT", true},
        {"level?.txt", "level.txt", false},
        {"a*b*c", "aXXbYYbZZc", true},
        {"a*b*c", "aXXbYYbZZ", false},
        {"*.*", "README", true},  // "*.*" takes names without an extension too
        {"*.*", "a.b.c", true},
        {"foo.*", "foo", true},
        {"foo.*", "foobar", false},
        {"", "", true},
        {"", "a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

}  // namespace
