// The unlockable extras: read from their text form into the global extras' package, listed by
// the interface manager while they live, the display text without its table, and enumeration
// names that are not in their tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TextObjectReader.h"
#include "game/objects/PackageManager.h"
#include "resources/ResourceManager.h"
#include "resources/ResourceStringTable.h"
#include "ui/UIManager.h"
#include "ui/UIUnlockableExtra.h"

namespace {

class UIExtraTest : public ::testing::Test {
protected:
    void SetUp() override { LoadedObjectList().clear(); }
    void TearDown() override {
        for (UIUnlockableExtra* extra : m_Made) delete extra;
        UIManager::DestroyInstance();
        LoadedObjectList().clear();
        ResourceManager::DestroyInstance();
        PackageManager::DestroyInstance();
    }
    // The extras of the text, built and read as the global data's loader does.
    std::vector<UIUnlockableExtra*> Read(const std::string& text) {
        std::vector<UIUnlockableExtra*> extras;
        EXPECT_TRUE(LoadScriptText("Global_Unlockables.instances", text));
        for (Abstract* object : LoadedObjectList())
            if (auto* extra = dynamic_cast<UIUnlockableExtra*>(object)) extras.push_back(extra);
        ReflectLoadedObjects(true);
        LoadedObjectList().clear();
        m_Made.insert(m_Made.end(), extras.begin(), extras.end());
        return extras;
    }
    std::vector<UIUnlockableExtra*> m_Made;
};

}  // namespace

TEST_F(UIExtraTest, AnExtraReadsItsPropertiesAndJoinsTheManagersList) {
    auto* table = new ResourceStringTable;
    table->SetName("ExtrasTable");
    const std::vector<UIUnlockableExtra*> extras = Read(
        "class_UIUnlockableExtra:\n{\n\t__GUID: { \"Extra_Emberfall\" }\n\tPackage: { \"Level_Somewhere\" }\n"
        "\tUnlockableExtraID: { \"7\" }\n\tUnlockableExtraType: { \"UIUNLOCKABLE_TYPE_MOVIE\" }\n"
        "\tFilename: { \"emberfall.avi\" }\n\tDisplayString: { \"ExtrasTable:UI_EXTRA_EMBERFALL\" }\n"
        "\tUnlockingLevelID: { \"3\" }\n\tUnlockableHow: { \"UIUNLOCKABLE_UNLOCKBYLEVELATTACKSCORE\" }\n"
        "\tUnlockValue: { \"25000\" }\n}\n"
        "class_UIUnlockableExtra:\n{\n\t__GUID: { \"Extra_Defaults\" }\n}\n");
    ASSERT_EQ(extras.size(), 2u);
    const UIUnlockableExtra& movie = *extras[0];
    EXPECT_EQ(movie.GetExtraId(), 7);
    EXPECT_EQ(movie.GetType(), UIUNLOCKABLE_TYPE_MOVIE);
    EXPECT_EQ(movie.GetFileName(), "emberfall.avi");
    EXPECT_EQ(movie.GetUnlockingLevelId(), 3);
    EXPECT_EQ(movie.GetHow(), UIUNLOCKABLE_UNLOCKBYLEVELATTACKSCORE);
    EXPECT_EQ(movie.GetUnlockValue(), 25000);
    // Whatever the file says, extras live in their own package, kept with the global data.
    EXPECT_EQ(movie.GetPackageName(), "global_unlockables");
    EXPECT_EQ(movie.GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    // A table without the key answers its own text; without the table (gone since) the text is
    // the key in brackets.
    EXPECT_EQ(movie.GetDisplayText(), L"No String Table Entry Found");
    delete table;
    EXPECT_EQ(movie.GetDisplayText(), L"[UI_EXTRA_EMBERFALL]");
    const UIUnlockableExtra& plain = *extras[1];
    EXPECT_EQ(plain.GetExtraId(), -1);
    EXPECT_EQ(plain.GetType(), UIUNLOCKABLE_TYPE_NONE);
    EXPECT_EQ(plain.GetHow(), UIUNLOCKABLE_UNLOCKBYNONE);
    EXPECT_EQ(plain.GetUnlockingLevelId(), -1);
    EXPECT_EQ(UIManager::Instance().GetExtras(), (std::vector<UIUnlockableExtra*>{extras[0], extras[1]}));
    EXPECT_EQ(UIManager::Instance().FindUnlockableExtra(7), extras[0]);
}

TEST_F(UIExtraTest, AnEnumerationNameNotInItsTableLeavesThePropertyAsItWas) {
    const std::vector<UIUnlockableExtra*> extras = Read(
        "class_UIUnlockableExtra:\n{\n\t__GUID: { \"Extra_Odd\" }\n"
        "\tUnlockableExtraType: { \"UIUNLOCKABLE_TYPE_LEVEL\" }\n\tUnlockableHow: { \"UIUNLOCKABLE_UNLOCKBYAIACTION\" }\n}\n");
    ASSERT_EQ(extras.size(), 1u);
    UIUnlockableExtra& extra = *extras[0];
    struct Case {
        const char* property;
        const char* text;
    } cases[] = {
        {"UnlockableExtraType", "UIUNLOCKABLE_TYPE_POSTER"},
        {"UnlockableExtraType", "uiunlockable_type_image"},
        {"UnlockableHow", "UIUNLOCKABLE_UNLOCKBYCHANCE"},
        {"UnlockableHow", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Abstract::SetVariableText(extra.GetVariableSet(), c.property, c.text, "");
        extra.ReadVariables();
        EXPECT_EQ(extra.GetType(), UIUNLOCKABLE_TYPE_LEVEL);
        EXPECT_EQ(extra.GetHow(), UIUNLOCKABLE_UNLOCKBYAIACTION);
    }
    // Written back, the names stay the same.
    extra.WriteVariables();
    EXPECT_EQ(extra.GetVariableSet()->Find("UnlockableHow")->ToString(), "UIUNLOCKABLE_UNLOCKBYAIACTION");
}

TEST_F(UIExtraTest, ADeletedExtraLeavesTheList) {
    const std::vector<UIUnlockableExtra*> extras = Read(
        "class_UIUnlockableExtra:\n{\n\t__GUID: { \"Extra_A\" }\n\tUnlockableExtraID: { \"1\" }\n}\n"
        "class_UIUnlockableExtra:\n{\n\t__GUID: { \"Extra_B\" }\n\tUnlockableExtraID: { \"2\" }\n}\n");
    ASSERT_EQ(extras.size(), 2u);
    m_Made.clear();
    delete extras[0];
    EXPECT_EQ(UIManager::Instance().GetExtras(), (std::vector<UIUnlockableExtra*>{extras[1]}));
    EXPECT_EQ(UIManager::Instance().FindUnlockableExtra(1), nullptr);
    // Removing what is not listed changes nothing.
    UIManager::Instance().RemoveUnlockableExtra(nullptr);
    UIManager::Instance().RemoveUnlockableExtra(extras[0]);
    EXPECT_EQ(UIManager::Instance().GetExtras().size(), 1u);
    delete extras[1];
    EXPECT_TRUE(UIManager::Instance().GetExtras().empty());
}
