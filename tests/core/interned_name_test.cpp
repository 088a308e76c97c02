// Interned names, the object name index and builders.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Builder.h"
#include "core/InternedName.h"
#include "core/ObjectNameIndex.h"
#include "objmodel_support.h"

namespace {

TEST(InternTable, HandlesAreReusedOldestFirst) {
    InternTable table;
    const uint32_t a = table.Intern("A"), b = table.Intern("B"), c = table.Intern("C");
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(c, 2u);
    table.Release(b);
    table.Release(a);
    EXPECT_EQ(table.Intern("D"), 1u);  // B's handle went back first
    EXPECT_EQ(table.Intern("E"), 0u);
    EXPECT_EQ(table.Intern("F"), 3u);  // nothing waits: the number of texts held
    EXPECT_EQ(table.GetText(3), "F");
}

TEST(InternTable, CountsHoldersOfOneText) {
    InternTable table;
    const uint32_t first = table.Intern("abc");
    EXPECT_EQ(table.Intern("abc"), first);
    EXPECT_EQ(table.GetCount("abc"), 2);
    table.Release(first);
    EXPECT_EQ(table.GetSize(), 1u);
    table.Release(first);
    EXPECT_EQ(table.GetSize(), 0u);
    EXPECT_EQ(table.Intern("other"), first);  // the freed handle is reused
}

// A handle is an index into the table: one never given out, or given back, has no text, and
// giving it back again changes nothing.
TEST(InternTable, AHandleNotHeldHasNoText) {
    InternTable table;
    table.Release(7);
    EXPECT_EQ(table.GetText(7), "");
    const uint32_t a = table.Intern("A");
    table.Release(a);
    EXPECT_EQ(table.GetText(a), "");
    table.Release(a);
    EXPECT_EQ(table.GetSize(), 0u);
    EXPECT_EQ(table.Intern("B"), a);
    EXPECT_EQ(table.GetText(a), "B");
    EXPECT_EQ(table.GetCount("A"), 0);
}

// The empty text is found without a look-up while it is held, and a text given back leaves
// its entry's storage to the next new one: neither may change a count, a handle or a text.
TEST(InternTable, TheEmptyTextAndAReusedEntryKeepCountsHandlesAndTexts) {
    InternTable table;
    EXPECT_EQ(table.Intern(""), 0u);
    EXPECT_EQ(table.InternEmpty(), 0u);
    EXPECT_EQ(table.GetCount(""), 2);
    EXPECT_EQ(table.Intern("A"), 1u);
    table.Release(0);
    table.Release(0);
    EXPECT_EQ(table.GetCount(""), 0);
    EXPECT_EQ(table.GetSize(), 1u);
    // Gone, the empty text is interned anew and takes the oldest handle given back.
    EXPECT_EQ(table.InternEmpty(), 0u);
    EXPECT_EQ(table.GetText(0), "");
    EXPECT_EQ(table.Intern(std::string()), 0u);
    EXPECT_EQ(table.GetCount(""), 2);
    table.Release(1);  // A's entry waits for the next text
    const std::string longer = "a text longer than the one whose entry it takes";
    EXPECT_EQ(table.Intern(longer), 1u);
    EXPECT_EQ(table.GetText(1), longer);
    EXPECT_EQ(table.GetCount("A"), 0);
    EXPECT_EQ(table.Intern(longer), 1u);
    EXPECT_EQ(table.GetCount(longer), 2);
    table.Release(0);
    table.Release(0);
    EXPECT_EQ(table.Intern("B"), 0u);  // the handle the empty text gave back
    EXPECT_EQ(table.GetText(0), "B");
    EXPECT_EQ(table.GetCount(""), 0);
    EXPECT_EQ(table.InternEmpty(), 2u);
    EXPECT_EQ(table.GetSize(), 3u);
}

// A name moved in takes the other's text; the one it held goes with the other.
TEST(InternedName, AMovedNameTakesTheTextAndGivesItsOwnBack) {
    const std::string kept = "interned-name-moved-in", dropped = "interned-name-moved-out";
    InternedName name(dropped);
    name = InternedName(kept);
    EXPECT_EQ(name.GetText(), kept);
    EXPECT_EQ(InternedName::GetTextCount(kept), 1);
    EXPECT_EQ(InternedName::GetTextCount(dropped), 0);
    InternedName other(dropped);
    other = std::move(name);
    EXPECT_EQ(other.GetText(), kept);
    EXPECT_EQ(InternedName::GetTextCount(dropped), 1);
    InternedName& same = other;
    other = std::move(same);
    EXPECT_EQ(other.GetText(), kept);
    EXPECT_EQ(InternedName::GetTextCount(kept), 1);
}

TEST(InternedName, EqualTextsShareAHandle) {
    const std::string text = "interned-name-test-text";
    {
        InternedName one(text);
        {
            InternedName two(text.c_str());
            EXPECT_EQ(one, two);
            EXPECT_EQ(InternedName::GetTextCount(text), 2);
            InternedName three("something else entirely");
            EXPECT_NE(one, three);
            three = one;  // takes the handle, gives its own back
            EXPECT_EQ(InternedName::GetTextCount(text), 3);
            EXPECT_EQ(InternedName::GetTextCount("something else entirely"), 0);
            InternedName& same = three;
            three = same;
            EXPECT_EQ(three.GetText(), text);
        }
        EXPECT_EQ(InternedName::GetTextCount(text), 1);
    }
    EXPECT_EQ(InternedName::GetTextCount(text), 0);
    EXPECT_EQ(InternedName(nullptr), InternedName(""));
    std::ostringstream out;
    out << InternedName("shown");
    EXPECT_EQ(out.str(), "shown");
}

TEST(ObjectNameIndex, NamesAreUniqueAndCaseSensitive) {
    TestThing x, y;
    ObjectNameIndex& index = ObjectNameIndex::Instance();
    EXPECT_TRUE(index.Add("IndexDoor", &x));
    EXPECT_FALSE(index.Add("IndexDoor", &y));
    EXPECT_EQ(index.Find("IndexDoor"), &x);
    EXPECT_EQ(index.Find("indexdoor"), nullptr);
    index.Remove(&y);  // y holds no entry: nothing happens
    EXPECT_EQ(index.Find("IndexDoor"), &x);
    index.Erase("IndexDoor");
    EXPECT_EQ(index.Find("IndexDoor"), nullptr);
    EXPECT_TRUE(index.Add("IndexDoor", &y));
    EXPECT_EQ(index.Find("IndexDoor"), &y);
    index.Erase("IndexDoor");
}

// Removing a named object's entry leaves the object its name but frees the name for others;
// the object's later rename or destruction does not touch the other's entry.
TEST(ObjectNameIndex, RemovingANamedObjectsEntry) {
    ObjectNameIndex& index = ObjectNameIndex::Instance();
    auto named = std::make_unique<TestThing>();
    ASSERT_TRUE(named->SetName("IndexGate"));
    index.Remove(named.get());
    EXPECT_EQ(index.Find("IndexGate"), nullptr);
    EXPECT_EQ(named->GetName(), "IndexGate");
    EXPECT_TRUE(named->SetName("IndexGate"));  // its own name still
    EXPECT_EQ(index.Find("IndexGate"), nullptr);

    TestThing other;
    ASSERT_TRUE(other.SetName("IndexGate"));
    named.reset();
    EXPECT_EQ(index.Find("IndexGate"), &other);

    TestThing renamed;
    ASSERT_TRUE(renamed.SetName("IndexLintel"));
    index.Remove(&renamed);
    ASSERT_TRUE(renamed.SetName("IndexSill"));
    EXPECT_EQ(index.Find("IndexSill"), &renamed);
    EXPECT_EQ(index.Find("IndexLintel"), nullptr);
}

// Classes built by key in the builder tests.
class BuiltThing : public TestThing {
    PQ_DECLARE_CLASS(BuiltThing)
};
class FormerName : public TestThing {
    PQ_DECLARE_CLASS(FormerName)
};
class OtherThing : public TestThing {
    PQ_DECLARE_CLASS(OtherThing)
};

PQ_REGISTER_BUILDER(BuiltThing);
PQ_REGISTER_BUILDER_ALIAS(BuiltThing, "class_OldBuiltThing");
PQ_REGISTER_BUILDER(OtherThing);
// A second builder under a held key is ignored: the first keeps it.
PQ_REGISTER_BUILDER_ALIAS(FormerName, "class_OtherThing");

TEST(BuilderRegistry, CreatesByClassKeyAndAlias) {
    BuilderRegistry& registry = BuilderRegistry::Instance();
    std::unique_ptr<Abstract> built(registry.CreateByName("class_BuiltThing"));
    ASSERT_NE(dynamic_cast<BuiltThing*>(built.get()), nullptr);
    EXPECT_EQ(built->GetClassKey().GetText(), "class_BuiltThing");
    EXPECT_FALSE(built->HasName());
    EXPECT_EQ(built->FindVariableSet(), nullptr);

    std::unique_ptr<Abstract> old(registry.CreateByName("class_OldBuiltThing"));
    ASSERT_NE(dynamic_cast<BuiltThing*>(old.get()), nullptr);
    EXPECT_EQ(old->GetClassKey().GetText(), "class_BuiltThing");  // written under its own key

    EXPECT_EQ(registry.CreateByName("class_NoSuchThing"), nullptr);
    EXPECT_EQ(registry.CreateByName(""), nullptr);

    std::unique_ptr<Abstract> first(registry.CreateByName("class_OtherThing"));
    EXPECT_NE(dynamic_cast<OtherThing*>(first.get()), nullptr);
    EXPECT_EQ(registry.FindByType<OtherThing>()->GetKey().GetText(), "class_OtherThing");
    std::unique_ptr<Abstract> typed(registry.CreateByType<BuiltThing>());
    EXPECT_NE(dynamic_cast<BuiltThing*>(typed.get()), nullptr);
}

TEST(BuilderRegistry, KeysAreMadeFromTheClassName) {
    EXPECT_EQ(MakeClassKey("AIActionList").GetText(), "class_AIActionList");
    EXPECT_EQ(MakeClassKey("Model Animated Door").GetText(), "class_Model_Animated_Door");
    EXPECT_EQ(TestThing::StaticClassKey().GetText(), "class_TestThing");
}

// Each builder counts what it made, an alias under its own old key; the list of builders holds
// them all and tells an alias from a class's own builder.
TEST(BuilderRegistry, EachBuilderCountsTheObjectsItMade) {
    BuilderRegistry& registry = BuilderRegistry::Instance();
    const Builder* own = registry.Find("class_BuiltThing");
    const Builder* alias = registry.Find("class_OldBuiltThing");
    ASSERT_TRUE(own && alias);
    EXPECT_FALSE(own->IsAlias());
    EXPECT_TRUE(alias->IsAlias());
    const uint64_t ownBefore = own->GetMadeCount(), aliasBefore = alias->GetMadeCount();
    std::unique_ptr<Abstract> a(registry.CreateByName("class_BuiltThing"));
    std::unique_ptr<Abstract> b(registry.CreateByType<BuiltThing>());
    std::unique_ptr<Abstract> c(registry.CreateByName("class_OldBuiltThing"));
    std::unique_ptr<Abstract> unknown(registry.CreateByName("class_NoSuchThing"));
    EXPECT_EQ(own->GetMadeCount() - ownBefore, 2u);
    EXPECT_EQ(alias->GetMadeCount() - aliasBefore, 1u);
    const std::vector<const Builder*> all = registry.GetBuilders();
    EXPECT_EQ(all.size(), registry.GetCount());
    EXPECT_NE(std::find(all.begin(), all.end(), own), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), alias), all.end());
}

TEST(BuilderRegistry, DestroyingABuilderRemovesItsKey) {
    BuilderRegistry& registry = BuilderRegistry::Instance();
    {
        BuilderClassTemplate<BuiltThing> scoped(InternedName("class_ScopedKey"));
        EXPECT_EQ(registry.Find("class_ScopedKey"), &scoped);
    }
    EXPECT_EQ(registry.Find("class_ScopedKey"), nullptr);
}

}  // namespace
