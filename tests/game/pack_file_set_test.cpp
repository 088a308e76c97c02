#include <gtest/gtest.h>

#include <string>

#include "core/Language.h"
#include "game/PackFileSet.h"
#include "packages/FileSystem.h"
#include "packages/PackFile.h"
#include "tests/game/PackWriter.h"
#include "tests/support/TempFolder.h"

namespace {

class PackFileSetTest : public ::testing::Test {
protected:
    void SetUp() override { Language::Instance().SetIndex(0); }
    void TearDown() override { Language::Instance().SetIndex(0); }

    std::string Root() const { return m_Folder.Path() + "\\"; }
    std::string Base() const { return Root() + "Data\\Level01"; }
    // A pack of the set holding one entry named after it.
    void Write(int kind) {
        packwriter::WritePack(PackFileNameOfKind(Base(), kind), Root(),
                              {{"k" + std::to_string(kind) + ".txt", "x"}});
    }
    static size_t OpenPacks() { return FileSystem::Instance().GetPackFiles().size(); }

    TempFolder m_Folder{"packset"};
};

}  // namespace

TEST(PackFileNameTest, EveryKindHasItsName) {
    const std::string base = "C:\\Data\\Level01";
    const struct {
        int kind;
        std::string name;
    } cases[] = {
        {0, base + ".brsk"},
        {9, base + ".brsk"},  // named like the main pack
        {1, base + "_texlow.brsk"},
        {2, base + "_texmed.brsk"},
        {3, base + "_texhi.brsk"},
        {4, "C:\\Data\\lang_english\\Level01_lang_english.brsk"},
        {6, "C:\\Data\\lang_german\\Level01_lang_german.brsk"},
        {8, "C:\\Data\\lang_spanish\\Level01_lang_spanish.brsk"},
        {10, ""},  // language indices past the last language have no file
        {12, ""},
        {13, ""},
        {-1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PackFileNameOfKind(base, c.kind), c.name) << c.kind;
    EXPECT_EQ(PackFileNameOfKind("Level01", 5), "lang_french\\Level01_lang_french.brsk");
}

TEST_F(PackFileSetTest, DefaultLanguageOpensNoSecondLanguagePack) {
    Write(3);  // no main pack, only the high-detail textures
    Write(4);
    Write(6);  // another language's pack, which must stay shut
    const size_t before = OpenPacks();
    PackFileSet* set = OpenPackFileSet(Base(), Root(), false);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetMainPack(), nullptr);
    EXPECT_NE(set->GetHighDetailPack(), nullptr);
    EXPECT_EQ(set->GetDefaultLanguagePack(), nullptr);
    ASSERT_NE(set->GetLanguagePack(), nullptr);
    EXPECT_NE(set->GetLanguagePack()->GetPath().find("lang_english"), std::string::npos);
    EXPECT_EQ(OpenPacks(), before + 2);
    EXPECT_TRUE(FileSystem::Instance().Exists(Root() + "k3.txt"));
    delete set;
    // Deleting the set unmounts every pack it opened.
    EXPECT_EQ(OpenPacks(), before);
    EXPECT_FALSE(FileSystem::Instance().FindInPacks(Root() + "k3.txt").second);
}

TEST_F(PackFileSetTest, OtherLanguageOpensItsPackAndTheDefaultOne) {
    Language::Instance().SetIndex(2);
    Write(0);
    Write(4);
    Write(6);
    PackFileSet* set = OpenPackFileSet(Base(), Root(), true);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->GetLanguagePack(), nullptr);
    ASSERT_NE(set->GetDefaultLanguagePack(), nullptr);
    EXPECT_EQ(set->GetLanguagePack()->GetPath(),
              Root() + "Data\\lang_german\\Level01_lang_german.brsk");
    EXPECT_EQ(set->GetDefaultLanguagePack()->GetPath(),
              Root() + "Data\\lang_english\\Level01_lang_english.brsk");
    // The default language backs up the selected one and is never preloaded.
    EXPECT_TRUE(set->GetMainPack()->IsPreloaded());
    EXPECT_TRUE(set->GetLanguagePack()->IsPreloaded());
    EXPECT_FALSE(set->GetDefaultLanguagePack()->IsPreloaded());

    set->UnloadPreloaded();
    EXPECT_FALSE(set->GetMainPack()->IsPreloaded());
    EXPECT_FALSE(set->GetLanguagePack()->IsPreloaded());
    delete set;
}

TEST_F(PackFileSetTest, SetWithoutMainHighDetailOrSelectedLanguageIsNone) {
    const size_t before = OpenPacks();
    EXPECT_EQ(OpenPackFileSet(Base(), Root(), false), nullptr);  // nothing at all

    // Only the default language's pack while another language is selected: no set, and the
    // default pack it opened on the way is closed again.
    Language::Instance().SetIndex(2);
    Write(4);
    EXPECT_EQ(OpenPackFileSet(Base(), Root(), false), nullptr);
    EXPECT_EQ(OpenPacks(), before);

    // A main pack the reader refuses counts as missing.
    packwriter::WriteBrokenPack(PackFileNameOfKind(Base(), 0));
    EXPECT_EQ(OpenPackFileSet(Base(), Root(), false), nullptr);
    EXPECT_EQ(OpenPacks(), before);
}

TEST_F(PackFileSetTest, OnePackOfAKindOpensOnlyFromDisk) {
    EXPECT_EQ(OpenPackOfKind(Base(), Root(), 1, false), nullptr);
    Write(1);
    PackFile* pack = OpenPackOfKind(Base(), Root(), 1, false);
    ASSERT_NE(pack, nullptr);
    delete pack;
    EXPECT_EQ(OpenPackOfKind(Base(), Root(), 42, false), nullptr);
    // The other-language opener stays shut while the default language is selected.
    Write(4);
    EXPECT_EQ(OpenOtherLanguagePack(Base(), Root(), 4, false), nullptr);
    Language::Instance().SetIndex(1);
    pack = OpenOtherLanguagePack(Base(), Root(), 4, false);
    EXPECT_NE(pack, nullptr);
    delete pack;
}
