/*
 * Checks how the language index is chosen from folders on disk and how it maps to names. The tests
 * share the one Language instance, so the fixture points it at a temporary product folder before
 * each test and resets folder and index afterwards. Tests create language folders first and then
 * call Detect, which reads the disk.
 */
#include "core/Language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/DirectoryNode.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Language::Instance().SetProductFolder(m_Dir + "\\OV\\");
        Language::Instance().SetIndex(0);
    }
    void TearDown() override {
        Language::Instance().SetProductFolder("");
        Language::Instance().SetIndex(0);
    }
    void MakeFolder(const std::string& name) {
        std::filesystem::create_directories(m_Dir + "/OV/" + name);
    }
    // Must stay declared before m_Dir: members are initialised in declaration order, and m_Dir
    // takes its value from this folder's path.
    TempFolder m_Folder{"lang"};
    const std::string m_Dir = m_Folder.Path();
};

}  // namespace

TEST_F(LanguageTest, DetectTakesTheHighestLanguageWhoseFolderExists) {
    Language& language = Language::Instance();
    EXPECT_FALSE(language.Detect());  // no language folder: the index stays
    EXPECT_EQ(language.GetIndex(), 0);

    MakeFolder("lang_french");
    MakeFolder("LANG_German");  // names of data folders ignore letter case
    // Spanish has index 4, above German's 2, so Detect would end at 4 if a plain file counted as a
    // folder.
    std::ofstream(m_Dir + "/OV/lang_spanish") << "a file, not a folder";
    EXPECT_TRUE(language.FolderExists(1));
    EXPECT_FALSE(language.FolderExists(4));
    EXPECT_FALSE(language.FolderExists(5));
    EXPECT_TRUE(language.Detect());
    EXPECT_EQ(language.GetIndex(), 2);
    // The name comes back in lower case, not as the folder is spelled on disk.
    EXPECT_STREQ(language.GetName(), "lang_german");
}

// Without a folder from the application the language folders are looked for in the data
// root's "OV" folder, not in the data root itself.
TEST_F(LanguageTest, DefaultProductFolderIsOVUnderTheDataRoot) {
    DataRootGuard root(m_Dir);
    Language& language = Language::Instance();
    language.SetProductFolder("");
    MakeFolder("lang_italian");
    // Searching the root itself would give 4 here instead of Italian's 3.
    std::filesystem::create_directories(m_Dir + "/lang_spanish");  // beside "OV": not taken
    EXPECT_TRUE(language.Detect());
    EXPECT_EQ(language.GetIndex(), 3);
}

TEST_F(LanguageTest, NamesAndIndices) {
    const char* names[] = {"lang_english", "lang_french", "lang_german", "lang_italian",
                           "lang_spanish"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(Language::GetNameAt(i), names[i]);
    EXPECT_EQ(Language::GetNameAt(5), nullptr);
    EXPECT_EQ(Language::GetNameAt(-1), nullptr);
    EXPECT_STREQ(Language::GetDefaultName(), "lang_english");
    EXPECT_EQ(Language::GetCount(), 5);
    EXPECT_EQ(Language::GetLastIndex(), 4);
    EXPECT_EQ(Language::GetDefaultIndex(), 0);
    EXPECT_FALSE(Language::UsesDefaultMovies());
    Language& language = Language::Instance();
    language.SetIndex(3);
    EXPECT_EQ(language.GetIndex(), 3);
    // Index 5 is one past the last; starting from 3 shows that it falls back to 0, neither ignored
    // nor clamped to 4.
    language.SetIndex(5);
    EXPECT_EQ(language.GetIndex(), 0);
}
