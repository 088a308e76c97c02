// Packages and the package manager: lower-case names, the default and global packages, the
// changed flag, clearing, purging and the seams installed into the object framework.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/Builder.h"
#include "core/TextObjectReader.h"
#include "game_objects_support.h"

namespace {

PQ_REGISTER_BUILDER(TestObject);

using PackageTest = GameObjectsTest;

TEST_F(PackageTest, NewManagerHoldsOnlyTheChangedDefaultPackage) {
    PackageManager& manager = Manager();
    ASSERT_EQ(manager.GetPackages().size(), 1u);
    Package* only = *manager.GetPackages().begin();
    EXPECT_EQ(only->GetName(), "default");
    EXPECT_TRUE(only->IsChanged());
    EXPECT_EQ(manager.GetDefaultPackage(), only);
    EXPECT_EQ(manager.GetCurrentPackage(), only);
    EXPECT_EQ(manager.GetGlobalName(), "global");
}

TEST_F(PackageTest, NamesAreComparedInLowerCase) {
    PackageManager& manager = Manager();
    EXPECT_FALSE(manager.HasPackage("cAvEs"));
    Package* caves = manager.GetPackage("Caves");
    EXPECT_EQ(manager.GetPackage("CAVES"), caves);
    EXPECT_EQ(caves->GetName(), "caves");
    EXPECT_TRUE(manager.HasPackage("cAvEs"));
    EXPECT_EQ(manager.GetPackage("Default"), manager.GetDefaultPackage());

    EXPECT_FALSE(manager.HasPackage("DELETEME"));  // asking makes nothing
    EXPECT_EQ(manager.GetPackages().size(), 2u);
    EXPECT_EQ(manager.GetPackage("DELETEME")->GetName(), "deleteme");
    EXPECT_TRUE(manager.HasPackage("DELETEME"));
}

TEST_F(PackageTest, AddAndRemoveKeepTheSetAndMarkChanged) {
    Package* caves = Manager().GetPackage("caves");
    TestObject object;
    object.SetPackage(caves);

    caves->SetChanged(false, true);
    caves->AddObject(&object);  // already there: stays once
    EXPECT_EQ(caves->GetObjectCount(), 1u);
    EXPECT_TRUE(caves->IsChanged());

    caves->SetChanged(false, true);
    caves->AddObject(nullptr);
    EXPECT_FALSE(caves->IsChanged());
    EXPECT_EQ(caves->GetObjectCount(), 1u);

    TestObject stranger;  // in the default package
    caves->RemoveObject(&stranger);
    EXPECT_TRUE(caves->IsChanged());
    EXPECT_EQ(caves->GetObjectCount(), 1u);
}

// The newest objects of a package join its set a few at a time: whatever looks at the package
// sees each one from its making to its death, and a clearing destroys every one.
TEST_F(PackageTest, EveryObjectIsInItsPackageFromItsMakingToItsDeath) {
    Package* home = Manager().GetDefaultPackage();
    const size_t before = home->GetObjectCount();
    std::vector<std::unique_ptr<TestObject>> objects;
    auto check = [&] {
        size_t alive = 0;
        for (const auto& object : objects) {
            if (!object) continue;
            ++alive;
            EXPECT_EQ(home->GetObjects().count(object.get()), 1u);
        }
        EXPECT_EQ(home->GetObjectCount(), before + alive);
    };
    for (int i = 0; i < 19; ++i) {
        objects.push_back(std::make_unique<TestObject>());
        check();
    }
    home->AddObject(objects[18].get());  // already here, and among the newest: stays once
    home->AddObject(objects[0].get());   // already here, long since
    check();
    for (size_t i : {18u, 0u, 17u, 5u}) {
        objects[i].reset();
        check();
    }
    // Moved out and back while among the newest.
    objects.push_back(std::make_unique<TestObject>());
    objects.back()->SetPackage(Manager().GetPackage("caves"));
    EXPECT_EQ(home->GetObjects().count(objects.back().get()), 0u);
    objects.back()->SetPackage(home);
    check();

    std::vector<std::string> gone;
    Package* caves = Manager().GetPackage("caves");
    for (int i = 0; i < 11; ++i) (new TestObject(&gone, std::to_string(i)))->SetPackage(caves);
    caves->Clear();
    EXPECT_EQ(gone.size(), 11u);
    EXPECT_TRUE(caves->IsEmpty());
}

// Global packages ignore unforced changes, but joining, leaving and clearing always count.
TEST_F(PackageTest, ChangedFlagOfAGlobalPackage) {
    Package* global = Manager().GetPackage("MyGlobalStuff");
    ASSERT_EQ(global->GetName(), "myglobalstuff");
    EXPECT_TRUE(global->IsGlobal());

    global->SetChanged(false, false);
    EXPECT_TRUE(global->IsChanged());
    global->SetChanged(false, true);
    EXPECT_FALSE(global->IsChanged());

    auto object = std::make_unique<TestObject>();
    object->SetPackage(global);
    EXPECT_TRUE(global->IsChanged());

    global->SetChanged(false, true);
    object.reset();  // leaving
    EXPECT_TRUE(global->IsChanged());

    global->SetChanged(false, true);
    global->Clear();
    EXPECT_TRUE(global->IsChanged());

    EXPECT_FALSE(Manager().GetPackage("Globe")->IsGlobal());
}

TEST_F(PackageTest, SetAllChangedAndCollectNames) {
    PackageManager& manager = Manager();
    Package* global = manager.GetPackage("myglobalstuff");
    Package* caves = manager.GetPackage("caves");
    manager.SetAllChanged(false, true);
    EXPECT_FALSE(global->IsChanged());
    EXPECT_FALSE(manager.GetDefaultPackage()->IsChanged());

    manager.SetAllChanged(true, false);
    EXPECT_FALSE(global->IsChanged());
    EXPECT_TRUE(caves->IsChanged());
    EXPECT_TRUE(manager.GetDefaultPackage()->IsChanged());

    std::vector<std::string> names = {"kept"};
    manager.CollectChangedPackageNames(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "kept");  // appended after what was there
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names[1], "caves");
    EXPECT_EQ(names[2], "default");
}

TEST_F(PackageTest, ClearDestroysEveryObjectAndKeepsThePackage) {
    std::vector<std::string> gone;
    GameObjectList list;
    GameObjectList::SetCurrent(&list);
    Package* caves = Manager().GetPackage("caves");
    for (const char* tag : {"a", "b", "c"}) (new TestObject(&gone, tag))->SetPackage(caves);
    TestObject bystander(&gone, "d");  // default package
    ASSERT_EQ(list.GetCount(), 4u);

    caves->SetChanged(false, true);
    caves->Clear();
    EXPECT_EQ(gone.size(), 3u);
    EXPECT_TRUE(caves->IsEmpty());
    EXPECT_TRUE(caves->IsChanged());
    EXPECT_EQ(caves->GetName(), "caves");
    EXPECT_TRUE(Manager().HasPackage("caves"));
    EXPECT_EQ(list.GetCount(), 1u);  // the destroyed objects left the list too
    GameObjectList::SetCurrent(nullptr);
}

TEST_F(PackageTest, PurgeKeepsTheDefaultAndPackagesWithObjects) {
    PackageManager& manager = Manager();
    manager.GetPackage("empty");
    TestObject object;
    object.SetPackageByName("full");
    manager.PurgeEmptyPackages();

    EXPECT_FALSE(manager.HasPackage("empty"));
    EXPECT_TRUE(manager.HasPackage("full"));
    EXPECT_TRUE(manager.HasPackage("default"));  // empty, but never purged
    EXPECT_EQ(manager.GetPackages().size(), 2u);
}

// The package asked for last is answered again without a search: one purged since must not be.
TEST_F(PackageTest, ANameAskedAgainAfterItsPackageWasPurgedMakesANewOne) {
    PackageManager& manager = Manager();
    Package* empty = manager.GetPackage("Empty");
    EXPECT_EQ(manager.GetPackage("empty"), empty);
    manager.PurgeEmptyPackages();
    ASSERT_FALSE(manager.HasPackage("empty"));
    Package* again = manager.GetPackage("empty");
    EXPECT_TRUE(manager.GetPackages().count(again));
    EXPECT_EQ(again->GetName(), "empty");
    EXPECT_TRUE(again->IsEmpty());
    EXPECT_EQ(manager.GetPackages().size(), 2u);
}

// The text reader's after-load steps, reached through the hooks this layer installs.
TEST_F(PackageTest, ReaderHooksClearDeletemeAndPurge) {
    PackageManager& manager = Manager();
    manager.GetPackage("leftover");
    PackageManager::ClearDeletePackage();  // no "DELETEME": nothing is made
    EXPECT_FALSE(manager.HasPackage("DELETEME"));

    std::vector<std::string> gone;
    (new TestObject(&gone, "x"))->SetPackageByName("DELETEME");
    (new TestObject(&gone, "y"))->SetPackageByName("deleteme");
    TestObject kept;
    kept.SetPackageByName("level");
    PackageManager::ClearDeletePackage();
    EXPECT_EQ(gone.size(), 2u);
    PackageManager::PurgeIfAny();
    EXPECT_FALSE(manager.HasPackage("DELETEME"));
    EXPECT_FALSE(manager.HasPackage("leftover"));
    EXPECT_TRUE(manager.HasPackage("level"));
    EXPECT_TRUE(manager.HasPackage("default"));

    PackageManager::DestroyInstance();
    PackageManager::ClearDeletePackage();  // without a manager: none is made
    PackageManager::PurgeIfAny();
    EXPECT_EQ(PackageManager::FindInstance(), nullptr);
}

// A whole load: objects the script puts into "DELETEME" are gone once it is reflected.
TEST_F(PackageTest, LoadedObjectsInDeletemeAreDiscarded) {
    const std::string text =
        "class_TestObject:\n{\n__GUID: { \"Load_Kept\" }\n\tPackage: { \"Caves\" }\n}\n"
        "class_TestObject:\n{\n__GUID: { \"Load_Gone\" }\n\tPackage: { \"DELETEME\" }\n}\n";
    LoadedObjectList().clear();
    ASSERT_TRUE(LoadScriptText("deleteme.instances", text));
    ReflectLoadedObjects(true);
    LoadedObjectList().clear();

    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Load_Gone"), nullptr);
    auto* kept = dynamic_cast<TestObject*>(ObjectRegistry::Instance().FindByName("Load_Kept"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetPackageName(), "caves");
    EXPECT_FALSE(Manager().HasPackage("DELETEME"));
    delete kept;
}

// The application sets its loading-progress hook after this layer has set its own two: the
// reader then reports progress and still clears "DELETEME" and purges empty packages.
TEST_F(PackageTest, AProgressHookKeepsThePackageHooks) {
    static int s_Reports = 0;
    s_Reports = 0;
    SetLoadingProgressHook([](const char*, int, int) { ++s_Reports; });
    EXPECT_EQ(GetScriptReaderHooks().clearDeletePackage, &PackageManager::ClearDeletePackage);
    EXPECT_EQ(GetScriptReaderHooks().purgeEmptyPackages, &PackageManager::PurgeIfAny);

    LoadedObjectList().clear();
    ASSERT_TRUE(LoadScriptText(
        "progress.instances",
        "class_TestObject:\n{\n__GUID: { \"Progress_Gone\" }\n\tPackage: { \"DELETEME\" }\n}\n"));
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    SetLoadingProgressHook(nullptr);

    EXPECT_EQ(s_Reports, 3);  // one object: built, then reflected twice
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Progress_Gone"), nullptr);
    EXPECT_FALSE(Manager().HasPackage("DELETEME"));
}

TEST_F(PackageTest, EnteringPhaseOneMakesTheDefaultPackageCurrent) {
    PackageManager& manager = Manager();
    manager.SetCurrentPackage(manager.GetPackage("tools"));
    ObjectRegistry::Instance().SetPhase(PHASE_PACKAGE);
    EXPECT_EQ(manager.GetCurrentPackage(), manager.GetDefaultPackage());
}

// Objects that outlive the manager are left without a package rather than pointing at a
// freed one.
TEST_F(PackageTest, ObjectsOutlivingTheManagerLoseTheirPackage) {
    auto object = std::make_unique<TestObject>();
    object->SetPackageByName("caves");
    PackageManager::DestroyInstance();
    EXPECT_EQ(PackageManager::FindInstance(), nullptr);
    EXPECT_EQ(object->GetPackage(), nullptr);
    EXPECT_EQ(object->GetPackageName(), "");

    object->SetPackageByName("caves");  // a new manager
    EXPECT_EQ(object->GetPackageName(), "caves");
    EXPECT_EQ(Manager().GetPackage("caves")->GetObjectCount(), 1u);
    object.reset();
    EXPECT_TRUE(Manager().GetPackage("caves")->IsEmpty());
}

}  // namespace
