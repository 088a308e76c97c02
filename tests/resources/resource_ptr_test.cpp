// Typed references: one count per held resource through copies, assignments and renames;
// waiting for a name, dropping a deleted resource and taking up a new one of the same name;
// never holding another kind; deletion chains and shut-down with references still held.
#include <memory>
#include <vector>

#include "resources/ResourcePtr.h"
#include "resources_support.h"

namespace {

using TestPtr = ResourcePtr<TestResource>;

// A resource that holds another, as effect resources hold particle and sound resources.
class HolderResource : public TestResource {
    PQ_DECLARE_CLASS(HolderResource)
public:
    HolderResource(std::vector<std::string>* log, std::string tag, TestResource* held)
        : TestResource(log, std::move(tag)), m_Held(held) {}
    TestPtr m_Held;
};

class ResourcePtrTest : public ResourcesTest {
protected:
    TestResource* Make(const std::string& name, const std::string& package = "levela") {
        auto* resource = new TestResource(&m_Log, name);
        resource->SetName(name);
        resource->SetPackageByName(package);
        return resource;
    }
    std::vector<std::string> m_Log;
};

TEST_F(ResourcePtrTest, HoldsOneCountAndLoadsOnIt) {
    TestResource* door = Make("Door01");
    {
        TestPtr first(door);
        EXPECT_EQ(first.Get(), door);
        EXPECT_EQ(first.ToString(), "Door01");
        EXPECT_EQ(door->GetRefCount(), 1);
        EXPECT_TRUE(door->IsLoaded());

        TestPtr copy(first);
        EXPECT_EQ(door->GetRefCount(), 2);
        {
            std::vector<TestPtr> list(3, first);
            EXPECT_EQ(door->GetRefCount(), 5);
        }
        EXPECT_EQ(door->GetRefCount(), 2);

        // Assigning the same resource, or a reference to itself, changes no count.
        copy = first;
        const TestPtr& self = copy;
        copy = self;
        copy.Set(door);
        EXPECT_EQ(door->GetRefCount(), 2);

        TestResource* gate = Make("Gate");
        copy.Set(gate);
        EXPECT_EQ(door->GetRefCount(), 1);
        EXPECT_EQ(gate->GetRefCount(), 1);
        EXPECT_EQ(copy.ToString(), "Gate");

        copy.Set(nullptr);
        EXPECT_EQ(gate->GetRefCount(), 0);
        EXPECT_EQ(copy.Get(), nullptr);
        EXPECT_EQ(copy.ToString(), "_NULL_");

        TestPtr empty(static_cast<TestResource*>(nullptr));
        EXPECT_EQ(empty.Get(), nullptr);
        EXPECT_EQ(empty.GetState(), PQVariableAbstractRef::STATE_EMPTY);
    }
    EXPECT_EQ(door->GetRefCount(), 0);
    EXPECT_EQ(ResourceBasePtr::ReleaseResource(nullptr), 0);
    ResourceBasePtr::AddRefResource(nullptr);  // harmless
}

TEST_F(ResourcePtrTest, WaitsForItsNameAndFollowsDeletionAndRecreation) {
    TestPtr reference(std::string("Door01"));
    EXPECT_EQ(reference.Get(), nullptr);
    EXPECT_EQ(reference.GetState(), PQVariableAbstractRef::STATE_WAITING);

    TestResource* first = Make("Door01");
    EXPECT_EQ(reference.Get(), first);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_TRUE(first->IsLoaded());

    // Deleted: the reference drops it but keeps the name.
    delete first;
    EXPECT_EQ(reference.Get(), nullptr);
    EXPECT_EQ(reference.ToString(), "Door01");
    EXPECT_EQ(reference.GetState(), PQVariableAbstractRef::STATE_ORPHANED);

    // A resource that takes the name later is taken up.
    auto* second = new TestResource(&m_Log, "second");
    second->SetName("Door01");
    EXPECT_EQ(reference.Get(), second);
    EXPECT_EQ(second->GetRefCount(), 1);

    // A rename of the held resource keeps the hold and follows the name.
    second->SetName("Door02");
    EXPECT_EQ(reference.Get(), second);
    EXPECT_EQ(reference.ToString(), "Door02");
}

TEST_F(ResourcePtrTest, NeverHoldsAnotherKind) {
    // Bound to an object of another class, a reference that held nothing keeps the name.
    TestPtr waiting(std::string("Shared"));
    auto* other = new OtherResource;
    other->SetName("Shared");
    EXPECT_EQ(waiting.Get(), nullptr);
    EXPECT_EQ(waiting.ToString(), "Shared");
    EXPECT_EQ(other->GetRefCount(), 0);

    // One that held a resource before lets it go and names nothing.
    TestResource* door = Make("Door01");
    TestPtr holding(door);
    holding.SetByName("Shared");
    EXPECT_EQ(holding.Get(), nullptr);
    EXPECT_EQ(holding.ToString(), "_NULL_");
    EXPECT_EQ(door->GetRefCount(), 0);
    EXPECT_EQ(other->GetRefCount(), 0);

    // The untyped base holds any resource.
    ResourceBasePtr any;
    any.FromString("Shared", false);
    EXPECT_EQ(any.GetResource(), other);
    EXPECT_EQ(other->GetRefCount(), 1);
    any.FromString("_NULL_", false);
    EXPECT_EQ(any.GetResource(), nullptr);
    EXPECT_EQ(other->GetRefCount(), 0);
}

TEST_F(ResourcePtrTest, TakingANameByTextHoldsWhatItNames) {
    TestResource* door = Make("Door01");
    TestResource* gate = Make("Gate");
    TestPtr reference;
    EXPECT_TRUE(reference.FromString("Door01", false));
    EXPECT_EQ(reference.Get(), door);
    EXPECT_EQ(door->GetRefCount(), 1);

    reference.SetByName("Door01");  // the same name: nothing changes
    EXPECT_EQ(door->GetRefCount(), 1);

    reference.SetByName("Gate");
    EXPECT_EQ(door->GetRefCount(), 0);
    EXPECT_EQ(gate->GetRefCount(), 1);

    reference.SetByName("Nobody");  // waits, holding nothing
    EXPECT_EQ(reference.Get(), nullptr);
    EXPECT_EQ(gate->GetRefCount(), 0);
    EXPECT_EQ(reference.GetState(), PQVariableAbstractRef::STATE_WAITING);
}

TEST_F(ResourcePtrTest, DeletingAHolderFreesWhatItHeldInTheSamePass) {
    // B stands before A in the list and its only count comes from A.
    TestResource* b = Make("B");
    auto* a = new HolderResource(&m_Log, "A", b);
    a->SetPackageByName("levela");
    EXPECT_EQ(b->GetRefCount(), 1);
    m_Log.clear();

    Manager().DeleteUnreferencedInPackage("levela");
    EXPECT_EQ(m_Log, (std::vector<std::string>{"~A", "~B"}));
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
}

TEST_F(ResourcePtrTest, ShutDownDeletesResourcesStillHeldAndTheirReferencesLetGo) {
    auto global = std::make_unique<TestPtr>(std::string("NB_Resource_Control"));
    TestResource* control = Make("NB_Resource_Control");
    ASSERT_EQ(global->Get(), control);

    ResourceManager::DestroyInstance();
    EXPECT_EQ(m_Log,
              (std::vector<std::string>{"load NB_Resource_Control", "~NB_Resource_Control"}));
    EXPECT_EQ(global->Get(), nullptr);
    EXPECT_EQ(global->ToString(), "NB_Resource_Control");
    global.reset();  // gives back nothing, touches nothing
}

// A resource that, as it loads, notes what the loading reference already shows: by then the
// reference has given back its old resource and points at the new one.
class WitnessResource : public TestResource {
    PQ_DECLARE_CLASS(WitnessResource)
public:
    void Load() override {
        TestResource::Load();
        if (m_Watched) m_Seen = m_Watched->ToString();
        if (m_Previous) m_PreviousCount = m_Previous->GetRefCount();
    }
    const TestPtr* m_Watched = nullptr;
    TestResource* m_Previous = nullptr;
    std::string m_Seen;
    int m_PreviousCount = -1;
};

TEST_F(ResourcePtrTest, HoldingReleasesThenStoresThenPointsThenCounts) {
    TestResource* old = Make("OldCrate");
    TestPtr reference(old);
    ASSERT_EQ(old->GetRefCount(), 1);

    auto* next = new WitnessResource;
    next->SetName("NewCrate");
    next->m_Watched = &reference;
    next->m_Previous = old;
    reference.Set(next);  // the count taken on the new one loads it
    EXPECT_EQ(next->m_Seen, "NewCrate");
    EXPECT_EQ(next->m_PreviousCount, 0);
    EXPECT_EQ(next->GetRefCount(), 1);
}

}  // namespace
