/*
 * Tests how the application finds global scripts, opens, swaps and closes pack sets, and chooses
 * which object packages outlive a level. Tests write small files and packs into a temporary data
 * root, drive a TestApp, then read back its name sets, pack sets and reported progress. The calls
 * build on one another: ScanGlobalScripts gathers names, OpenLevelGlobalPacks narrows them to the
 * level's list and opens their sets, and UnloadUnusedGlobalPackages measures packages and sets
 * against that list. Packages, the registry's phase and the current object list are process-wide,
 * so the fixture resets them before and after a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ObjectRegistry.h"
#include "game/PackFileSet.h"
#include "game/objects/GameObject.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/Package.h"
#include "game/objects/PackageManager.h"
#include "packages/FileSystem.h"
#include "tests/app/AppGameTestSupport.h"
#include "tests/game/PackWriter.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A level object that says when it goes.
class Crate : public GameObject {
    PQ_DECLARE_CLASS(Crate)
public:
    // The list is borrowed, not owned: it must outlive the crate, whose destructor still writes to
    // it.
    explicit Crate(std::vector<std::string>* gone, std::string tag)
        : m_Gone(gone), m_Tag(std::move(tag)) {}
    ~Crate() override { m_Gone->push_back(m_Tag); }

private:
    std::vector<std::string>* m_Gone;
    std::string m_Tag;
};

class AppPacksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        m_App.SetUserFolders();
    }
    void TearDown() override { Reset(); }
    // Runs on both sides of a test, so that neither an earlier test's packages nor this one's leak
    // into the next.
    static void Reset() {
        GameObjectList::SetCurrent(nullptr);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        PackageManager::DestroyInstance();
    }

    // Ends in a backslash because callers append the relative name directly.
    std::string Root() const { return m_Data.Path() + "\\"; }
    // Makes the parent folders as well, so a test can name a deep path in an empty data root. The
    // tests look at the names found, not at the one-letter content.
    void Touch(const std::string& relative) const {
        const fs::path p = fs::path(m_Data.Path()) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    // A global pack set OV\<name>.brsk holding one file.
    void WriteGlobalPack(const std::string& name) const {
        packwriter::WritePack(Root() + "OV\\" + name + ".brsk", Root(),
                              {{"OV\\" + name + "\\marker.txt", "x"}});
    }
    // Nothing here deletes the crate: it goes when its package is unloaded or cleared, and that is
    // what m_Gone records.
    Crate* MakeIn(const std::string& package, const std::string& tag) {
        auto* crate = new Crate(&m_Gone, tag);
        crate->SetPackageByName(package);
        return crate;
    }

    // Order matters: the guard needs the folder's path, and members are destroyed in reverse, so
    // the application goes before the guard and the guard before the folder. m_Gone goes first of
    // all, which is why crates still alive must be cleared within the test body.
    TempFolder m_Data{"apppacks"};
    DataRootGuard m_Guard{m_Data.Path()};
    TestApp m_App;
    std::vector<std::string> m_Gone;
};

}  // namespace

TEST_F(AppPacksTest, GlobalScriptsFromDiskAndPacks) {
    Touch("OV/Globals/Scripts/Weapons.resources");
    Touch("OV/Globals/Scripts/Bugs.instancesstatic");
    Touch("OV/Globals/Scripts/Bugs.instances");
    Touch("OV/Globals/Scripts/notes.txt");
    packwriter::WritePack(Root() + "OV\\Common.brsk", Root(),
                          {{"OV\\Globals\\Scripts\\Packed.resources", "x"},
                           {"OV\\Globals\\Scripts\\weapons.RESOURCES", "x"}});
    m_App.OpenCommonPackSet();
    ASSERT_NE(m_App.GetCommonPackSet(), nullptr);
    m_App.ScanGlobalScripts();
    // Six files become four names: notes.txt has the wrong extension, and the pack's
    // weapons.RESOURCES is the same name as the disk's Weapons.resources when case is ignored.
    const NoCaseNameSet expected = {"Bugs.instances", "Bugs.instancesstatic", "Packed.resources",
                                    "Weapons.resources"};
    EXPECT_EQ(*m_App.GetGlobalScriptFiles(), expected);
    // A second scan starts afresh.
    m_App.DeleteCommonAndLevelPackSets();
    m_App.ScanGlobalScripts();
    // With the common set closed, Packed.resources can no longer be found, which leaves the three
    // names on disk. A scan that added to the old result would still give four.
    EXPECT_EQ(m_App.GetGlobalScriptFiles()->size(), 3u);
}

TEST_F(AppPacksTest, GlobalPackageNamesAndTheirSets) {
    WriteGlobalPack("global_uistringtable");
    WriteGlobalPack("Global_UIAudio");
    m_App.OpenGlobalPackSets();
    // Two of these names have no pack in the data root, yet they are listed; the sets checked
    // below exist just for the two packs written.
    const NoCaseNameSet names = {"Global_UIAudio", "global_uistringtable", "global_usestringtable",
                                 "global_hudstringtable"};
    EXPECT_EQ(m_App.GetGlobalPackageNames(), names);
    ASSERT_EQ(m_App.GetGlobalPackSets().size(), 2u);
    EXPECT_TRUE(m_App.GetGlobalPackSets().count("GLOBAL_UIAUDIO"));
    EXPECT_TRUE(m_App.GetGlobalPackSets().count("global_uistringtable"));
}

TEST_F(AppPacksTest, CommonDemoAndLevelSets) {
    packwriter::WritePack(Root() + "OV\\Common.brsk", Root(), {{"OV\\c.txt", "x"}});
    packwriter::WritePack(Root() + "OV\\Level_Ashfall.brsk", Root(), {{"OV\\a.txt", "x"}});
    m_App.OpenCommonPackSet();
    EXPECT_NE(m_App.GetCommonPackSet(), nullptr);
    m_App.OpenDemoPackSet();  // no demonstration packs here
    EXPECT_EQ(m_App.GetDemoPackSet(), nullptr);
    // Put on the other order first, so that finding FILESOURCE_DISK_FIRST afterwards shows that
    // opening the demo set changed it.
    FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_FIRST);
    packwriter::WritePack(Root() + "Demo.brsk", Root(), {{"d.txt", "x"}});
    m_App.OpenDemoPackSet();
    EXPECT_NE(m_App.GetDemoPackSet(), nullptr);
    EXPECT_EQ(FileSystem::Instance().GetSourceMode(), uint32_t(FILESOURCE_DISK_FIRST));

    // Counted with the common and demo sets open. The same count after the failed second opening
    // shows that the first level's pack file was really released, not just its pointer cleared.
    const size_t before = FileSystem::Instance().GetPackFiles().size();
    // The level set lies below the data root, whatever the current folder is.
    ASSERT_NE(fs::current_path(), fs::path(m_Data.Path()));
    m_App.OpenLevelPackSet("Level_Ashfall");
    EXPECT_NE(m_App.GetLevelPackSet(), nullptr);
    m_App.OpenLevelPackSet("Level_Missing");  // the old set goes in any case
    EXPECT_EQ(m_App.GetLevelPackSet(), nullptr);
    EXPECT_EQ(FileSystem::Instance().GetPackFiles().size(), before);
    m_App.DeleteCommonAndLevelPackSets();
    EXPECT_EQ(m_App.GetCommonPackSet(), nullptr);
}

TEST_F(AppPacksTest, LevelGlobalPacksSkipExcludedScriptsWithoutRegardToCase) {
    for (const char* name : {"Weapons.resources", "AI.second.resources", "Bugs.instances"})
        Touch(std::string("OV/Globals/Scripts/") + name);
    // Weapons gets a pack although it is excluded below; otherwise the missing set would prove
    // nothing.
    WriteGlobalPack("Weapons");
    WriteGlobalPack("AI.second");
    m_App.ScanGlobalScripts();
    m_App.OpenLevelGlobalPacks({"weapons.RESOURCES"});

    const NoCaseNameSet kept = {"AI.second.resources", "Bugs.instances"};
    EXPECT_EQ(m_App.GetLevelGlobalScriptFiles(), kept);
    // No set for the excluded file; the base name of a file with two dots keeps the first.
    EXPECT_FALSE(m_App.GetGlobalPackSets().count("Weapons"));
    EXPECT_TRUE(m_App.GetGlobalPackSets().count("AI.second"));
    EXPECT_FALSE(m_App.GetGlobalPackSets().count("Bugs"));  // tried, no pack there

    // Two noted sets: the stage, then a jump and a step for each.
    const std::vector<TestApp::Progress> expected = {{6, 4}, {7, 2},  {1, 0}, {7, 0},
                                                     {1, 0}, {7, 50}, {1, 0}};
    // The share is the file's index over the two kept files: AI.second is 0 of 2, giving 0, and
    // Bugs is 1 of 2, giving 50. Bugs counts although it has no pack.
    EXPECT_EQ(m_App.progress, expected);

    // Its objects loaded in package "ai", the two-dot file is no longer to load.
    MakeIn("AI", "brain");
    // The package name is cut at the first dot, so AI.second.resources belongs to "ai", whereas
    // its pack set above was cut at the last one.
    m_App.DropLoadedGlobalScripts();
    EXPECT_EQ(m_App.GetLevelGlobalScriptFiles(), NoCaseNameSet{"Bugs.instances"});
    // The crate must die here, while m_Gone still exists.
    PackageManager::Instance().GetPackage("ai")->Clear();
}

TEST_F(AppPacksTest, WithoutGlobalScriptsOnlyTheStageIsReported) {
    // The Scripts folder was never made, so this also covers a scan that finds no folder.
    m_App.ScanGlobalScripts();
    m_App.OpenLevelGlobalPacks({});
    const std::vector<TestApp::Progress> expected = {{6, 4}, {7, 2}, {1, 0}};
    EXPECT_EQ(m_App.progress, expected);
}

TEST_F(AppPacksTest, UnloadingLevelPackagesKeepsEveryGlobalPackage) {
    MakeIn("Level_Ashfall", "level");
    MakeIn("Global_Weapons", "weapons");  // kept in lower case: "global_weapons"
    MakeIn("MyGlobalStuff", "stuff");     // "myglobalstuff" holds "global" too
    MakeIn("Briefing", "briefing");
    // No object is put in this one, so it covers a package that has nothing to destroy but must
    // still be purged.
    PackageManager::Instance().GetPackage("empty_one");
    m_App.UnloadLevelPackages();

    // Sorted because the order in which packages are emptied is not part of the check.
    std::sort(m_Gone.begin(), m_Gone.end());
    EXPECT_EQ(m_Gone, (std::vector<std::string>{"briefing", "level"}));
    PackageManager& manager = PackageManager::Instance();
    EXPECT_TRUE(manager.HasPackage("global_weapons"));
    EXPECT_TRUE(manager.HasPackage("myglobalstuff"));
    EXPECT_FALSE(manager.HasPackage("level_ashfall"));  // emptied, then purged
    EXPECT_FALSE(manager.HasPackage("empty_one"));
    // Comes after the check of m_Gone, since clearing the survivors adds their tags to it.
    for (const char* name : {"global_weapons", "myglobalstuff"}) manager.GetPackage(name)->Clear();
}

TEST_F(AppPacksTest, UnusedGlobalPackagesAndSetsGo) {
    for (const char* name : {"Weapons.resources", "Vehicles.resources", "Zeta.resources"})
        Touch(std::string("OV/Globals/Scripts/") + name);
    for (const char* name : {"Weapons", "Vehicles", "Zeta", "global_hudstringtable"})
        WriteGlobalPack(name);
    m_App.OpenGlobalPackSets();
    m_App.ScanGlobalScripts();
    m_App.OpenLevelGlobalPacks({});  // opens Weapons, Vehicles and Zeta
    ASSERT_EQ(m_App.GetGlobalPackSets().size(), 4u);
    // The second call replaces the level's list, leaving Weapons.resources alone in it, but the
    // sets opened by the first call stay open. That gives the unloading below something unused to
    // remove.
    m_App.OpenLevelGlobalPacks({"Vehicles.resources", "Zeta.resources"});

    MakeIn("Weapons", "weapons");
    MakeIn("Vehicles", "vehicles");
    MakeIn("global_uistringtable", "strings");
    m_App.UnloadUnusedGlobalPackages();

    // "weapons" is kept by the level's list and "global_uistringtable" by being a global package,
    // so one crate of the three goes.
    EXPECT_EQ(m_Gone, std::vector<std::string>{"vehicles"});
    PackageManager& manager = PackageManager::Instance();
    EXPECT_FALSE(manager.HasPackage("vehicles"));
    // Weapons.resources is used; the first name after "Zeta" is none, so its set goes even
    // though nothing follows; "Vehicles" is followed by "Weapons.resources", not its own.
    const auto& sets = m_App.GetGlobalPackSets();
    EXPECT_TRUE(sets.count("Weapons"));
    EXPECT_FALSE(sets.count("Vehicles"));
    EXPECT_FALSE(sets.count("Zeta"));
    // A global package's set stays while some level file sorts after it.
    EXPECT_TRUE(sets.count("global_hudstringtable"));
    manager.GetPackage("weapons")->Clear();
    manager.GetPackage("global_uistringtable")->Clear();
}
