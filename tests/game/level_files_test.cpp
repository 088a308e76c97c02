// Level object files: each object goes to the file of its package and storage class and reads
// back the same; global packages are written only on request; file patterns end the name; a
// damaged file is skipped, noted, and the others still load.
#include <map>

#include "level_support.h"
#include "world/WorldObjectContext.h"

namespace {

using level_test::LevelTest;

// Serves as the level's name, its folder and the base name of the default package's files: objects
// of package "default" land in Level_Quarry.instances, not default.instances.
const char* const kQuarryLevel = "Level_Quarry";

class LevelFilesTest : public LevelTest {
protected:
    // The level name is set before the folders are made. A test that destroys the session must set
    // the name again on the next one, as the read-back test does.
    void SetUp() override {
        LevelTest::SetUp();
        Start().SetLevelName(kQuarryLevel);
        // The writers write into folders that exist; a missing one leaves no file.
        EXPECT_TRUE(Session().CreateLevelFolders());
    }

    // A context with a property of its own, to see that values travel.
    WorldObjectContext* Place(const std::string& name, const std::string& package,
                              int32_t storageClass, bool inheritLights) {
        // The callers drop the returned pointer and later look objects up by name in
        // ObjectRegistry, so names must be unique within a test.
        auto* context = new WorldObjectContext;
        context->SetName(name);
        context->SetPackageByName(package);
        context->SetStorageClass(storageClass);
        context->SetInheritLights(inheritLights);
        return context;
    }
    // Gives a path relative to the test's data root, the form that Read, Write and Exists take:
    // "caves.instances" becomes "OV/Level_Quarry/Scripts/caves.instances".
    static std::string LevelFile(const std::string& file) {
        return std::string("OV/") + kQuarryLevel + "/Scripts/" + file;
    }
    // Placing an object is enough to have its package written, so this must run after Place. A
    // test then marks just the package it wants to count as changed.
    void ClearChanged() { PackageManager::Instance().SetAllChanged(false, true); }
};

TEST_F(LevelFilesTest, EachObjectGoesToTheFileOfItsPackageAndStorageClassAndReadsBack) {
    Place("Ctx_Kept", "default", GameObject::STORAGE_STATIC_KEPT, true);
    Place("Ctx_Reread", "default", GameObject::STORAGE_STATIC_REREAD, false);
    // Transient objects share the static file with the two static classes; of the classes used
    // here, only STORAGE_INSTANCE goes to ".instances".
    Place("Ctx_Transient", "default", GameObject::STORAGE_TRANSIENT, true);
    Place("Ctx_Dynamic", "default", GameObject::STORAGE_INSTANCE, true);
    Place("Caves_Dynamic", "Caves", GameObject::STORAGE_INSTANCE, false);
    Place("Caves_Static", "Caves", GameObject::STORAGE_STATIC_KEPT, true);
    // A global package: the level writers called below must leave it out of the level's folder and
    // of Globals alike.
    Place("Global_Thing", "myglobalstuff", GameObject::STORAGE_INSTANCE, true);

    Session().WriteStaticObjectFiles("");
    Session().WriteDynamicObjectFiles("");
    Session().WriteResourceFiles("");  // no resources: no file

    const std::string levelStatic = Read(LevelFile("Level_Quarry.instancesstatic"));
    const std::string levelDynamic = Read(LevelFile("Level_Quarry.instances"));
    // Each name is looked for in both files, so an object written twice fails as surely as one
    // written to the wrong file.
    for (const char* name : {"Ctx_Kept", "Ctx_Reread", "Ctx_Transient"}) {
        EXPECT_NE(levelStatic.find(name), std::string::npos) << name;
        EXPECT_EQ(levelDynamic.find(name), std::string::npos) << name;
    }
    EXPECT_NE(levelDynamic.find("Ctx_Dynamic"), std::string::npos);
    // The package was placed as "Caves", but its file, and the package name read back below, are
    // in lower case.
    EXPECT_NE(Read(LevelFile("caves.instances")).find("Caves_Dynamic"), std::string::npos);
    EXPECT_NE(Read(LevelFile("caves.instancesstatic")).find("Caves_Static"), std::string::npos);
    EXPECT_FALSE(Exists(LevelFile("Level_Quarry.resources")));
    EXPECT_FALSE(Exists(LevelFile("myglobalstuff.instances")));
    EXPECT_FALSE(Exists("OV/Globals/Scripts/myglobalstuff.instances"));

    // Read back into a fresh session: the same objects, packages and values.
    GameSession::DestroyCurrent();
    Start().SetLevelName(kQuarryLevel);
    EXPECT_TRUE(Session().LoadStaticInstances(""));
    EXPECT_TRUE(Session().LoadInstances(""));
    // Loading only builds the objects; their variables are read when the batch is finished, so the
    // values can be compared only after this.
    GameSession::FinishBatch(true);
    // The lights flag is true for some objects and false for others, so a reader that ignored it
    // would fail whatever the default is.
    const std::map<std::string, std::pair<std::string, bool>> expected = {
        {"Ctx_Kept", {"default", true}},      {"Ctx_Reread", {"default", false}},
        {"Ctx_Transient", {"default", true}}, {"Ctx_Dynamic", {"default", true}},
        {"Caves_Dynamic", {"caves", false}},  {"Caves_Static", {"caves", true}},
    };
    for (const auto& [name, value] : expected) {
        auto* context =
            dynamic_cast<WorldObjectContext*>(ObjectRegistry::Instance().FindByName(name));
        ASSERT_NE(context, nullptr) << name;
        EXPECT_EQ(context->GetPackageName(), value.first) << name;
        EXPECT_EQ(context->GetInheritLights(), value.second) << name;
    }
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Global_Thing"), nullptr);
}

// Each package meets one of the two conditions for a dynamic file: Caves is changed but holds only
// a static object, while Ridge holds a dynamic object but is unchanged.
TEST_F(LevelFilesTest, OnlyChangedPackagesWithSomethingOfTheKindAreWritten) {
    Place("Caves_Static", "Caves", GameObject::STORAGE_STATIC_KEPT, true);
    Place("Ridge_Dynamic", "Ridge", GameObject::STORAGE_INSTANCE, true);
    ClearChanged();
    PackageManager::Instance().GetPackage("Caves")->SetChanged(true, false);
    // This marker text shows whether the dynamic writer touches a file it has nothing to put in:
    // it must neither empty nor remove it.
    Write(LevelFile("caves.instances"), "// kept as it was\n");

    Session().WriteStaticObjectFiles("");
    Session().WriteDynamicObjectFiles("");
    EXPECT_TRUE(Exists(LevelFile("caves.instancesstatic")));
    EXPECT_EQ(Read(LevelFile("caves.instances")), "// kept as it was\n");  // nothing of class 2
    EXPECT_FALSE(Exists(LevelFile("ridge.instances")));                    // not changed
}

TEST_F(LevelFilesTest, GlobalPackagesAreWrittenOnlyWhenAskedFor) {
    Place("Global_Static", "myglobalstuff", GameObject::STORAGE_STATIC_KEPT, true);
    Place("Global_Dynamic", "myglobalstuff", GameObject::STORAGE_INSTANCE, true);
    Place("Other_Global", "otherglobal", GameObject::STORAGE_INSTANCE, true);
    // A writer leaves no file where the folder is missing. With the folder in place, the absence
    // of otherglobal's file can come only from its false flag below.
    std::filesystem::create_directories(m_Root.Path() + "/OV/Globals/Scripts");

    Session().WriteGlobalPackageFiles({{"myglobalstuff", true}, {"otherglobal", false}});
    // Unlike a level package, whose objects are split over two files, a global package puts static
    // and dynamic objects into one ".instances" file.
    const std::string text = Read("OV/Globals/Scripts/myglobalstuff.instances");
    EXPECT_NE(text.find("Global_Static"), std::string::npos);
    EXPECT_NE(text.find("Global_Dynamic"), std::string::npos);
    EXPECT_FALSE(Exists("OV/Globals/Scripts/otherglobal.instances"));
}

TEST_F(LevelFilesTest, PatternsEndTheNameAndStayInTheirFolder) {
    const std::string good = Object("WorldObjectContext", "Ctx_A");
    WriteLevelScript(kQuarryLevel, "A.instances", good);
    WriteLevelScript(kQuarryLevel, "B.INSTANCES", Object("WorldObjectContext", "Ctx_B"));
    // Contains ".instances" but does not end with it. Such difficulty variants are read by
    // LoadInstancesForDifficulty instead.
    WriteLevelScript(kQuarryLevel, "A.instancesharddiff", Object("WorldObjectContext", "Ctx_Hard"));
    WriteLevelScript(kQuarryLevel, "A.instances.bak", Object("WorldObjectContext", "Ctx_Backup"));
    WriteLevelScript(kQuarryLevel, "Old/C.instances", Object("WorldObjectContext", "Ctx_Old"));

    EXPECT_TRUE(Session().LoadInstances(""));
    GameSession::FinishBatch(true);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    EXPECT_NE(registry.FindByName("Ctx_A"), nullptr);
    EXPECT_NE(registry.FindByName("Ctx_B"), nullptr);
    EXPECT_EQ(registry.FindByName("Ctx_Hard"), nullptr);
    EXPECT_EQ(registry.FindByName("Ctx_Backup"), nullptr);
    EXPECT_EQ(registry.FindByName("Ctx_Old"), nullptr);
}

TEST_F(LevelFilesTest, DamagedFileIsSkippedAndNotedWhileTheOthersLoad) {
    WriteLevelScript(kQuarryLevel, "A.instances", Object("WorldObjectContext", "Ctx_A"));
    // The text stops right after the name, with both braces still open, so Ctx_B is never declared
    // whole.
    WriteLevelScript(kQuarryLevel, "B.instances", "class_WorldObjectContext:\n{\n\t__GUID: { \"Ctx_B\"");
    WriteLevelScript(kQuarryLevel, "C.instances", Object("WorldObjectContext", "Ctx_C"));

    // False means that at least one file failed, not that nothing was loaded: the batch still has
    // to be finished for the objects of A and C.
    EXPECT_FALSE(Session().LoadInstances(""));
    GameSession::FinishBatch(true);
    EXPECT_NE(ObjectRegistry::Instance().FindByName("Ctx_A"), nullptr);
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Ctx_B"), nullptr);
    EXPECT_NE(ObjectRegistry::Instance().FindByName("Ctx_C"), nullptr);
    ASSERT_EQ(Session().GetFailedFiles().size(), 1u);
    EXPECT_NE(Session().GetFailedFiles()[0].find("B.instances"), std::string::npos);
}

TEST_F(LevelFilesTest, StaleFilesAreThoseOfChangedOrMissingPackages) {
    Place("Caves_Static", "Caves", GameObject::STORAGE_STATIC_KEPT, true);
    ClearChanged();
    // Nothing is placed in Ridge, so its changed flag alone makes its file stale.
    PackageManager::Instance().GetPackage("Ridge")->SetChanged(true, false);
    struct Case {
        const char* path;
        bool stale;
    };
    // The package name lies between the last separator and the extension: the first path gives
    // "Caves", where cutting at its first dot would give "/srv/x". The level's own name stands for
    // the default package, whatever its case.
    const Case cases[] = {
        {"/srv/x.y\\OV\\Level_Quarry\\Scripts\\Caves.instances", false},  // dot in a folder
        {"Level_Quarry.instancesstatic", false},                          // the default package
        {"LEVEL_QUARRY.instances", false},
        {"Ridge.instances", true},     // changed
        {"Vanished.instances", true},  // no such package
    };
    for (const Case& c : cases) EXPECT_EQ(Session().IsStaleLevelFile(c.path), c.stale) << c.path;

    Write(LevelFile("Caves.instances"), "// current\n");
    Write(LevelFile("Vanished.instances"), "// stale\n");
    // Deletion follows the same rule as IsStaleLevelFile: Caves exists unchanged and keeps its
    // file, while Vanished has no package and loses it.
    Session().DeleteStaleLevelFiles(".instances", "");
    EXPECT_TRUE(Exists(LevelFile("Caves.instances")));
    EXPECT_FALSE(Exists(LevelFile("Vanished.instances")));
}

TEST(DifficultyWordTest, TheCurrentPlayersWordAndMediumWithoutAProfile) {
    // The first pair spells out its type so that the braced list has one to deduce; the other two
    // convert to it.
    for (const auto& [difficulty, word] :
         {std::pair<int, const char*>{0, "easydiff"}, {2, "harddiff"}, {3, "mediumdiff"}}) {
        level_test::g_Difficulty = difficulty;
        TuningDataManager::SetDifficultyProvider(&level_test::CurrentDifficulty);
        EXPECT_STREQ(GameSession::CurrentDifficultyWord(), word) << difficulty;
    }
    // Without a provider the word falls back to medium. This also keeps the test's provider from
    // staying installed for later tests.
    TuningDataManager::SetDifficultyProvider(nullptr);
    EXPECT_STREQ(GameSession::CurrentDifficultyWord(), "mediumdiff");
}

}  // namespace
