// Resource objects and the resource manager: registration outside every session, counts and
// loading on reference, preloading, the per-package operations and the shut-down order.
#include <cstddef>
#include <tuple>

#include "core/Abstract.h"
#include "core/PQVariable.h"
#include "core/PQVariableTemplate.h"
#include "resources_support.h"

namespace {

// One call of the loading progress hook, kept with its arguments so that a test can count the
// calls and check each one afterwards.
struct ProgressReport {
    std::string text;
    int kind;
    int value;
};
// The hook is given a free function, which has no fixture to work on, so it reaches the running
// test's vector through this pointer.
std::vector<ProgressReport>* g_Reports = nullptr;

// A call that comes while no fixture has set the pointer is dropped, not written into a vector
// that is gone.
void RecordProgress(const std::string& text, int kind, int value) {
    if (g_Reports) g_Reports->push_back({text, kind, value});
}

class ResourceObjectTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        g_Reports = &m_Reports;
        SetLoadingProgressHook(RecordProgress);
    }
    // The base class tears down first, while the pointer is still set, so a report made during
    // that step still lands in a live vector. The pointer must be null before m_Reports dies with
    // the fixture.
    void TearDown() override {
        ResourcesTest::TearDown();
        g_Reports = nullptr;
    }

    std::vector<ProgressReport> m_Reports;
};

TEST_F(ResourceObjectTest, LivesInTheManagerAndOutsideEverySession) {
    GameObjectList session;
    // With a current list in place, the count of 0 below shows that the resource stayed out of it.
    // Without one the check would prove nothing.
    GameObjectList::SetCurrent(&session);

    auto* resource = new TestResource;
    EXPECT_EQ(session.GetCount(), 0u);
    EXPECT_FALSE(resource->IsListed());
    EXPECT_EQ(resource->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    ASSERT_EQ(Manager().GetResourceCount(), 1u);
    EXPECT_EQ(Manager().GetResources().front(), resource);

    EXPECT_EQ(resource->GetKeyName(), "TestResource");
    EXPECT_EQ(resource->GetInternedKeyName(), InternedName("TestResource"));
    EXPECT_TRUE(resource->IsPreload());
    EXPECT_FALSE(resource->IsLoaded());
    EXPECT_TRUE(resource->LoadCompiled());
    CompiledAssetList assets;
    resource->CollectAssetFiles(assets);
    EXPECT_TRUE(assets.empty());

    // The plain resource carries GameObject's one property.
    resource->GetVariableSet();
    EXPECT_NE(resource->GetVariableSet()->Find("Package"), nullptr);

    // The session going does not take the resource with it.
    session.DestroyAll();
    // The list is a local of this test, so it must stop being the current one before the function
    // returns.
    GameObjectList::SetCurrent(nullptr);
    EXPECT_EQ(Manager().GetResourceCount(), 1u);

    // The destructor takes the resource out of the manager by itself; no call to Unregister comes
    // before it.
    delete resource;
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
}

TEST_F(ResourceObjectTest, FirstReferenceLoadsAndReportsProgress) {
    TestResource* resource = new TestResource;
    resource->AddRef();
    // The load happens inside AddRef, so the resource is usable as soon as the call returns.
    EXPECT_TRUE(resource->IsLoaded());
    EXPECT_EQ(resource->m_LoadCalls, 1);
    ASSERT_EQ(m_Reports.size(), 1u);
    EXPECT_EQ(m_Reports[0].text, "Resource Load");
    EXPECT_EQ(m_Reports[0].kind, 1);
    EXPECT_EQ(m_Reports[0].value, 0);

    resource->AddRef();  // loaded: no second load, no report
    EXPECT_EQ(resource->GetRefCount(), 2);
    EXPECT_EQ(resource->m_LoadCalls, 1);
    EXPECT_EQ(m_Reports.size(), 1u);

    // Counts falling to 0 neither unload nor delete; they never go below 0.
    EXPECT_EQ(resource->Release(), 1);
    EXPECT_EQ(resource->Release(), 0);
    EXPECT_EQ(resource->Release(), 0);
    EXPECT_TRUE(resource->IsLoaded());
    EXPECT_EQ(Manager().GetResourceCount(), 1u);
}

// Points at a local vector of the one test that records failures, which sets it and clears it
// again before that vector goes.
std::vector<std::string>* g_Failures = nullptr;
void RecordFailure(const std::string& message) {
    if (g_Failures) g_Failures->push_back(message);
}

// A resource whose data cannot be loaded stays unloaded and is reported once: neither later
// references nor preloading try it again; only an explicit reload of its package does.
TEST_F(ResourceObjectTest, FailedLoadIsReportedOnceAndNotRetriedUntilReload) {
    std::vector<std::string> failures;
    g_Failures = &failures;
    SetResourceFailureHook(RecordFailure);
    // The last argument makes the load fail. The null log means that nothing is recorded about
    // this resource's life.
    TestResource* resource = new TestResource(nullptr, "", false);
    resource->SetName("Broken_Sound");
    // ReloadPackage at the end finds the resource by this package name.
    resource->SetPackageByName("levela");
    // Three rounds of two calls: the first AddRef makes the only attempt, and the five calls after
    // it leave m_LoadCalls at 1.
    for (int i = 1; i <= 3; ++i) {
        resource->AddRef();
        Manager().PreloadAll();
    }
    EXPECT_EQ(resource->m_LoadCalls, 1);
    EXPECT_EQ(m_Reports.size(), 1u);
    EXPECT_FALSE(resource->IsLoaded());
    EXPECT_TRUE(resource->HasLoadFailed());
    // A reference counts even when there is no data behind it, so three calls give 3 and each
    // still needs its own Release.
    EXPECT_EQ(resource->GetRefCount(), 3);
    // Comparing the whole vector checks the wording and also that no second message came.
    EXPECT_EQ(failures, std::vector<std::string>{"Resource Broken_Sound failed to load"});

    Manager().ReloadPackage("levela");
    EXPECT_EQ(resource->m_LoadCalls, 2);
    SetResourceFailureHook(nullptr);
    g_Failures = nullptr;
}

// Each of the last three resources breaks one condition for preloading: it is referenced, it is
// not marked for preloading, or it is already loaded. Only the first meets them all, so only its
// count of loads rises, from 0 to 1.
TEST_F(ResourceObjectTest, PreloadAllLoadsOnlyUnreferencedPreloadResources) {
    auto* plain = new TestResource;
    auto* referenced = new TestResource(nullptr, "", false);  // AddRef tries, and fails
    referenced->AddRef();
    referenced->ClearLoadFailure();  // unloaded and referenced, but free to be tried again
    auto* notPreload = new TestResource;
    notPreload->SetPreload(false);
    auto* loaded = new TestResource;
    loaded->Load();

    Manager().PreloadAll();
    EXPECT_EQ(plain->m_LoadCalls, 1);
    EXPECT_TRUE(plain->IsLoaded());
    EXPECT_EQ(referenced->m_LoadCalls, 1);
    EXPECT_EQ(notPreload->m_LoadCalls, 0);
    EXPECT_EQ(loaded->m_LoadCalls, 1);
    // The one report comes from the AddRef on the referenced resource. Neither the direct Load nor
    // the load made by PreloadAll adds another.
    EXPECT_EQ(m_Reports.size(), 1u);  // preloading reports nothing
}

// The resources made here share one log, in which a deletion leaves "~" and the tag, so the order
// of deletions can be read from it.
class ResourcePackageTest : public ResourcesTest {
protected:
    // The first of the references asked for also loads the resource. The log is cleared last,
    // which drops earlier entries too, so after the latest Make a test starts with an empty log.
    TestResource* Make(const std::string& tag, const std::string& package, int refs = 0) {
        auto* resource = new TestResource(&m_Log, tag);
        resource->SetPackageByName(package);
        for (int i = 0; i < refs; ++i) resource->AddRef();
        m_Log.clear();
        return resource;
    }
    // The resources keep writing here until they are destroyed, so the vector must outlive them.
    std::vector<std::string> m_Log;
};

TEST_F(ResourcePackageTest, DeleteUnreferencedInPackageKeepsOthersAndReferenced) {
    Make("a1", "levela");
    TestResource* held = Make("a2", "levela", 1);
    TestResource* other = Make("b1", "levelb");
    Make("a3", "levela");

    Manager().DeleteUnreferencedInPackage("levela");
    // Deletion follows the order of registration. "a2" is in the package too but is held by its
    // one reference, and "b1" belongs elsewhere.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"~a1", "~a3"}));
    ASSERT_EQ(Manager().GetResourceCount(), 2u);
    EXPECT_EQ(Manager().GetResources().front(), held);
    EXPECT_EQ(Manager().GetResources().back(), other);

    // Names compare exactly: another spelling is another package.
    Manager().DeleteUnreferencedInPackage("LevelB");
    EXPECT_EQ(Manager().GetResourceCount(), 2u);

    Manager().DeleteAllUnreferenced();
    // Here the package no longer matters: "b1" goes because nobody refers to it, and the held
    // resource is all that stays.
    EXPECT_EQ(Manager().GetResourceCount(), 1u);
    EXPECT_EQ(Manager().GetResources().front(), held);
}

TEST_F(ResourcePackageTest, UnloadReloadAndCounters) {
    TestResource* a1 = Make("a1", "levela");
    TestResource* a2 = Make("a2", "levela", 1);  // loaded by its reference
    TestResource* b1 = Make("b1", "levelb");
    a1->m_Size = 10;
    b1->m_Size = 7;
    b1->SetKey("Other");
    // Loads a1 and b1; a2 was loaded by its reference. All three have now been loaded once, which
    // the counts further down build on.
    Manager().PreloadAll();
    // a1 gives 10 and a2, whose size is not set here, gives the other 100.
    EXPECT_EQ(Manager().SumPackageCounter("levela"), 110);
    EXPECT_EQ(Manager().SumPackageCounter("levelb"), 7);
    EXPECT_EQ(Manager().SumPackageCounter("empty"), 0);
    // Summing by key name crosses packages. Only b1 was given another key, so the other two make
    // up 110 again.
    EXPECT_EQ(Manager().SumKeyNameCounter("TestResource"), 110);
    EXPECT_EQ(Manager().SumKeyNameCounter("Other"), 7);

    Manager().UnloadUnreferencedInPackage("levela");
    EXPECT_FALSE(a1->IsLoaded());
    EXPECT_TRUE(a2->IsLoaded());
    EXPECT_TRUE(b1->IsLoaded());

    Manager().ReloadPackage("levela");  // every resource of the package, loaded or not
    // a1 had just been unloaded and a2 was still loaded, yet both go from 1 load to 2.
    EXPECT_EQ(a1->m_LoadCalls, 2);
    EXPECT_EQ(a2->m_LoadCalls, 2);
    EXPECT_EQ(b1->m_LoadCalls, 1);

    Manager().UnloadPackage("levela");
    // Unlike the unreferenced variant above, this call does not spare a resource that is in use:
    // a2 still has its reference.
    EXPECT_FALSE(a1->IsLoaded());
    EXPECT_FALSE(a2->IsLoaded());
    EXPECT_TRUE(b1->IsLoaded());

    // Brings back a1 only. b1 is still loaded, and a2 is passed over because it is referenced, so
    // it stays unloaded.
    Manager().PreloadAll();
    Manager().UnloadAllUnreferenced();
    EXPECT_FALSE(a1->IsLoaded());
    EXPECT_FALSE(b1->IsLoaded());
    Manager().UnloadAll();
    EXPECT_EQ(a2->m_UnloadCalls, 2);
}

TEST_F(ResourcePackageTest, GatherPackageResourcesWritesTheirVariables) {
    TestResource* a1 = Make("a1", "levela");
    Make("b1", "levelb");
    ObjectSet objects;
    Manager().GatherPackageResources(objects, "levela");
    ASSERT_EQ(objects.GetCount(), 1u);
    EXPECT_EQ(*objects.GetObjects().begin(), a1);
    // The test never calls WriteVariables itself, so the value found here was put there by the
    // gathering.
    auto* package = a1->GetVariableSet()->FindAs<PQVariableString>("Package");
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->Get(), "levela");
}

TEST_F(ResourcePackageTest, ShutDownDeletesUnreferencedFirstThenTheRest) {
    Make("held", "levela", 1);
    Make("free", "levela");
    ResourceManager::DestroyInstance();
    // "held" was made first, so a single pass in order of registration would give the reverse. The
    // unreferenced resources go in a pass of their own before the rest.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"~free", "~held"}));
    EXPECT_EQ(ResourceManager::FindInstance(), nullptr);

    // A later resource makes a new manager.
    new TestResource;
    // FindInstance gives null when there is no manager, so a result here shows that the
    // constructor made one.
    ASSERT_NE(ResourceManager::FindInstance(), nullptr);
    EXPECT_EQ(Manager().GetResourceCount(), 1u);
}

// A resource always made in the same storage: a stale record of a freed resource's place would
// show as the next resource made there not being listed.
class SamePlaceResource : public TestResource {
public:
    using TestResource::TestResource;
    // Hands out the same block every time, so only one object of this class may be alive at once.
    // Deleting one still runs its destructor but leaves the block for the next.
    static void* operator new(size_t) { return Storage(); }
    static void operator delete(void*) {}

private:
    static void* Storage() {
        alignas(std::max_align_t) static unsigned char storage[4096];
        // The class adds no data members to TestResource, so checking the size of the base is
        // enough.
        static_assert(sizeof(TestResource) <= sizeof(storage));
        return storage;
    }
};

TEST_F(ResourcePackageTest, EveryRemovalKeepsTheOrderAndFreesTheResourcesPlace) {
    enum class Removal { OwnDelete, PackageDeletion, DeletionOfAllUnreferenced };
    for (Removal removal : {Removal::OwnDelete, Removal::PackageDeletion, Removal::DeletionOfAllUnreferenced}) {
        SCOPED_TRACE(static_cast<int>(removal));
        // Each round starts with a new manager. This also deletes the "last" resource that the
        // round before left listed.
        ResourceManager::DestroyInstance();
        // The reference protects this resource and "last" from the deletion of all unreferenced
        // ones, and their package keeps them out of the deletion by package. Only "spot" is open
        // to all three ways of removal.
        TestResource* first = Make("first", "kept", 1);
        TestResource* spot = new SamePlaceResource(&m_Log, "spot");
        spot->SetPackageByName("gone");
        TestResource* last = Make("last", "kept", 1);

        m_Log.clear();
        switch (removal) {
        case Removal::OwnDelete: delete spot; break;
        case Removal::PackageDeletion: Manager().DeleteUnreferencedInPackage("gone"); break;
        case Removal::DeletionOfAllUnreferenced: Manager().DeleteAllUnreferenced(); break;
        }
        EXPECT_EQ(m_Log, (std::vector<std::string>{"~spot"}));
        EXPECT_EQ(Listed(), (std::vector<ResourceObject*>{first, last}));

        TestResource* again = new SamePlaceResource(&m_Log, "again");
        ASSERT_EQ(static_cast<void*>(again), static_cast<void*>(spot));
        EXPECT_EQ(Listed(), (std::vector<ResourceObject*>{first, last, again}));
        // Listed once, however often it is told.
        Manager().Register(again);
        EXPECT_EQ(Manager().GetResourceCount(), 3u);

        // Taken out by hand, its destructor finds nothing to take out.
        Manager().Unregister(first);
        // Taking out a resource that is no longer listed does nothing, and the other entries keep
        // their order.
        Manager().Unregister(first);
        EXPECT_EQ(Listed(), (std::vector<ResourceObject*>{last, again}));
        m_Log.clear();
        // Once unregistered, the resource is no longer the manager's to delete, so the test has to
        // do it.
        delete first;
        EXPECT_EQ(Listed(), (std::vector<ResourceObject*>{last, again}));
        delete again;
        EXPECT_EQ(Listed(), (std::vector<ResourceObject*>{last}));
        EXPECT_EQ(m_Log, (std::vector<std::string>{"~first", "~again"}));
    }
}

}  // namespace
