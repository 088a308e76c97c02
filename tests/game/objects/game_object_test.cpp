// Game objects: their package, the "Package" property, the storage class and their listing in
// the current object list.
#include <memory>
#include <vector>

#include "core/PQVariableTemplate.h"
#include "game_objects_support.h"

namespace {

using GameObjectTest = GameObjectsTest;

TEST_F(GameObjectTest, WithoutACurrentListTheObjectIsNotListed) {
    GameObjectList other;  // not current
    {
        TestObject object;
        EXPECT_FALSE(object.IsListed());
        EXPECT_EQ(object.GetList(), nullptr);
        EXPECT_EQ(object.GetPackage(), Manager().GetDefaultPackage());
        EXPECT_EQ(object.GetStorageClass(), 2);
    }
    EXPECT_EQ(other.GetCount(), 0u);
}

TEST_F(GameObjectTest, MakingAndDestroyingChangesTheCountByOne) {
    GameObjectList list;
    GameObjectList::SetCurrent(&list);
    TestObject first;
    auto second = std::make_unique<TestObject>();
    TestObject third;
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_TRUE(second->IsListed());
    EXPECT_EQ(second->GetList(), &list);

    second.reset();  // from the middle
    EXPECT_EQ(list.GetCount(), 2u);
    std::vector<GameObject*> order(list.begin(), list.end());
    EXPECT_EQ(order, (std::vector<GameObject*>{&first, &third}));
    GameObjectList::SetCurrent(nullptr);
}

// An object leaves the list that listed it even when another list has become current since.
TEST_F(GameObjectTest, ObjectLeavesItsOwnListWhateverIsCurrent) {
    GameObjectList earlier, later;
    GameObjectList::SetCurrent(&earlier);
    auto object = std::make_unique<TestObject>();
    GameObjectList::SetCurrent(&later);
    TestObject other;
    object.reset();
    EXPECT_EQ(earlier.GetCount(), 0u);
    EXPECT_EQ(later.GetCount(), 1u);
    GameObjectList::SetCurrent(nullptr);
}

// The objects are linked to their neighbours: whichever one leaves, the ends, the count and
// the order of the rest are right, and a new object joins at the end.
TEST_F(GameObjectTest, LeavingAtAnyPlaceKeepsTheRestInOrder) {
    struct Case {
        const char* name;
        std::vector<int> leave;  // by place of making, in this order
        std::vector<int> left;
    };
    const Case cases[] = {
        {"the first", {0}, {1, 2, 3}},    {"the last", {3}, {0, 1, 2}},
        {"a middle one", {2}, {0, 1, 3}}, {"both ends", {0, 3}, {1, 2}},
        {"all but one", {1, 0, 3}, {2}},  {"all, last first", {3, 2, 1, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObjectList list;
        GameObjectList::SetCurrent(&list);
        std::vector<std::unique_ptr<TestObject>> objects;
        for (int i = 0; i < 4; ++i) objects.push_back(std::make_unique<TestObject>());
        for (int place : c.leave) objects[size_t(place)].reset();
        std::vector<GameObject*> expected;
        for (int place : c.left) expected.push_back(objects[size_t(place)].get());
        EXPECT_EQ(std::vector<GameObject*>(list.begin(), list.end()), expected);
        EXPECT_EQ(list.GetCount(), expected.size());
        EXPECT_EQ(list.IsEmpty(), expected.empty());

        TestObject late;
        expected.push_back(&late);
        EXPECT_EQ(std::vector<GameObject*>(list.begin(), list.end()), expected);
        late.LeaveList();
        EXPECT_FALSE(late.IsListed());
        late.LeaveList();  // not listed: nothing
        EXPECT_EQ(list.GetCount(), expected.size() - 1);
        GameObjectList::SetCurrent(nullptr);
    }
}

// A walk of the list goes on past objects that leave, as long as its own stays.
TEST_F(GameObjectTest, AWalkSurvivesOthersLeaving) {
    GameObjectList list;
    GameObjectList::SetCurrent(&list);
    TestObject first;
    auto second = std::make_unique<TestObject>();
    TestObject third;
    std::vector<GameObject*> seen;
    for (GameObject* object : list) {
        seen.push_back(object);
        if (object == &first) second.reset();
    }
    EXPECT_EQ(seen, (std::vector<GameObject*>{&first, &third}));
    GameObjectList::SetCurrent(nullptr);
}

TEST_F(GameObjectTest, DestroyAllDeletesEveryListedObjectAndThoseMadeMeanwhile) {
    // An object whose destructor makes another game object (listed in the same list).
    struct Spawner : TestObject {
        using TestObject::TestObject;
        ~Spawner() override { new TestObject(m_Gone, "spawned"); }
    };
    std::vector<std::string> gone;
    GameObjectList list;
    GameObjectList::SetCurrent(&list);
    new TestObject(&gone, "a");
    new Spawner(&gone, "b");
    list.DestroyAll();
    EXPECT_EQ(gone, (std::vector<std::string>{"a", "b", "spawned"}));
    EXPECT_TRUE(list.IsEmpty());
    GameObjectList::SetCurrent(nullptr);
}

TEST_F(GameObjectTest, ListGoingFirstUnlistsItsObjects) {
    TestObject* object;
    {
        GameObjectList list;
        GameObjectList::SetCurrent(&list);
        object = new TestObject;
    }
    EXPECT_EQ(GameObjectList::GetCurrent(), nullptr);
    EXPECT_FALSE(object->IsListed());
    delete object;  // must not touch the freed list
}

// The registry's phase decides between the default and the current package.
TEST_F(GameObjectTest, PhaseOneJoinsTheCurrentPackage) {
    PackageManager& manager = Manager();
    Package* tools = manager.GetPackage("tools");
    struct Case {
        int phase;
        bool joinsCurrent;
    };
    const Case cases[] = {
        {PHASE_BUILDING, false}, {PHASE_PACKAGE, true},         {PHASE_RUNNING, false},
        {PHASE_SESSION, false},  {PHASE_QUICKSAVE_READ, false},
    };
    for (const Case& c : cases) {
        ObjectRegistry::Instance().SetPhase(c.phase);
        manager.SetCurrentPackage(tools);
        TestObject object;
        EXPECT_EQ(object.GetPackage(), c.joinsCurrent ? tools : manager.GetDefaultPackage())
            << "phase " << c.phase;
        EXPECT_EQ(object.GetPackage()->GetObjects().count(&object), 1u);
    }
}

TEST_F(GameObjectTest, ReadingPackageMovesTheObject) {
    TestObject object;
    Package* defaultPackage = Manager().GetDefaultPackage();
    defaultPackage->SetChanged(false, true);
    object.SetOwnVariableText("Package", "Caves", "");

    ASSERT_TRUE(Manager().HasPackage("caves"));
    Package* caves = Manager().GetPackage("caves");
    EXPECT_EQ(object.GetPackage(), caves);
    EXPECT_EQ(caves->GetObjects().count(&object), 1u);
    EXPECT_EQ(defaultPackage->GetObjects().count(&object), 0u);
    EXPECT_TRUE(caves->IsChanged());
    EXPECT_TRUE(defaultPackage->IsChanged());

    // Writing names the package; an empty text moves the object back to the default package.
    EXPECT_EQ(object.GetVariableText("Package", ""), "caves");
    object.SetOwnVariableText("Package", "", "");
    EXPECT_EQ(object.GetPackage(), defaultPackage);
    EXPECT_TRUE(caves->IsEmpty());
}

TEST_F(GameObjectTest, SettingTheSamePackageChangesNothing) {
    TestObject object;
    Package* caves = Manager().GetPackage("caves");
    object.SetPackage(caves);
    caves->SetChanged(false, true);
    Manager().GetDefaultPackage()->SetChanged(false, true);

    object.SetPackage(caves);
    object.SetPackageByName("CAVES");
    object.SetPackage(nullptr);  // ignored
    EXPECT_FALSE(caves->IsChanged());
    EXPECT_FALSE(Manager().GetDefaultPackage()->IsChanged());
    EXPECT_EQ(object.GetPackage(), caves);
}

TEST_F(GameObjectTest, DeclaresOnlyThePackageProperty) {
    TestObject object;
    PQVariableSet* set = object.GetVariableSet();
    ASSERT_EQ(set->GetCount(), 1u);
    EXPECT_EQ(set->GetMembers()[0]->GetName(), "Package");
    EXPECT_EQ(set->GetMembers()[0]->GetTypeName(), "string");
}

// Writing looks at the first member before searching by name: the package is written wherever
// it stands, and a first member of that name but another type is left alone, as the search
// leaves it.
TEST_F(GameObjectTest, WritingFindsThePackageWhereverItStands) {
    struct Case {
        const char* what;
        bool packageFirst;
        bool packageIsText;
    };
    for (const Case& c : {Case{"declared first", true, true}, Case{"after another member", false, true},
                          Case{"first, not a text", true, false}}) {
        SCOPED_TRACE(c.what);
        TestObject object;
        PQVariableSet* set = object.GetVariableSet();
        set->RemoveByName("Package");
        if (!c.packageFirst) set->Add(new PQVariableInt("Count"));
        if (c.packageIsText)
            set->Add(new PQVariableString("Package"));
        else
            set->Add(new PQVariableInt("Package", 7));
        object.SetPackageByName("Caves");
        object.WriteVariables();
        if (c.packageIsText) {
            auto* package = set->FindAs<PQVariableString>("Package");
            ASSERT_NE(package, nullptr);
            EXPECT_EQ(package->Get(), "caves");
        } else {
            auto* count = set->FindAs<PQVariableInt>("Package");
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->Get(), 7);
        }
    }
}

}  // namespace
