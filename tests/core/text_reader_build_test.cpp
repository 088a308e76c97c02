/*
 * Loads small scripts through LoadScriptText and checks which objects come out, then runs
 * ReflectLoadedObjects and checks what reached their fields. Loading creates and names the objects
 * and appends them to LoadedObjectList; their fields keep the defaults until reflection calls
 * ReadVariables. A probe class supplies the properties, and a fixture swaps in hooks that log
 * events and puts the previous ones back afterwards. The object registry, the loaded list, the
 * hooks and the build filter are shared by the whole program, so each test has to leave them as it
 * found them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Abstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"

namespace {

// A small class with one property of each kind the reader fills.
class ReaderProbe : public Abstract {
    PQ_DECLARE_CLASS(ReaderProbe)
public:
    // Binding ties a variable to a member, so that StoreAll in ReadVariables can fill the member
    // from it. The variable set has to exist before this runs, because the result of
    // FindVariableSet is used without a check.
    void DeclareVariables() override {
        PQVariableSet* set = FindVariableSet();
        auto* health = new PQVariableFloat("Health", 10.0f);
        health->Bind(&m_Health);
        set->Add(health);
        auto* text = new PQVariableString("Text");
        text->Bind(&m_Text);
        set->Add(text);
        auto* locked = new PQVariableFloat("Locked", 1.0f);
        locked->Bind(&m_Locked);
        // A locked default lets the tests tell a property the file gave, whose state becomes 0,
        // from one it left out, which stays at 2.
        locked->SetLockState(2);
        set->Add(locked);
        auto* position = new PQVariableSet("Position");
        // Pairs each axis name with the address of its field, so x, y and z of the nested set land
        // in m_X, m_Y and m_Z.
        for (auto [name, field] : {std::pair{"x", &m_X}, {"y", &m_Y}, {"z", &m_Z}}) {
            auto* axis = new PQVariableFloat(name, 0.0f);
            axis->Bind(field);
            position->Add(axis);
        }
        position->SetLockState(2);
        set->Add(position);
        // Tags and Owner are not bound to a member. ReadVariables has to look them up by name and
        // copy them by hand.
        set->Add(new PQVariableListTemplate<PQVariableString>("Tags"));
        set->Add(new PQVariableAbstractRef("Owner"));
    }
    // Reflection calls this twice per object, so it must give the same fields when it is repeated.
    void ReadVariables() override {
        ++m_Reads;
        PQVariableSet* set = GetVariableSet();
        set->StoreAll();
        // Without the clearing, the second pass would append again and leave red, green, red,
        // green.
        m_Tags.clear();
        auto* tags = set->FindAs<PQVariableListTemplate<PQVariableString>>("Tags");
        for (size_t i = 0; i < tags->GetCount(); ++i) m_Tags.push_back(tags->GetElementText(i));
        m_Owner = set->FindAs<PQVariableAbstractRef>("Owner")->GetTarget();
        // Runs last, when the fields are already filled, so a test can act in the middle of a
        // reflection pass.
        if (m_OnRead) m_OnRead(this);
    }
    void WriteVariables() override { GetVariableSet()->FetchAll(); }

    // These starting values match the defaults in DeclareVariables, so a property missing from the
    // file reads the same before and after reflection.
    float m_Health = 10.0f, m_Locked = 1.0f, m_X = 0, m_Y = 0, m_Z = 0;
    std::string m_Text;
    std::vector<std::string> m_Tags;
    Abstract* m_Owner = nullptr;
    int m_Reads = 0;
    // A plain function pointer: a lambda assigned to it cannot capture, which is why the probe is
    // passed in.
    void (*m_OnRead)(ReaderProbe*) = nullptr;
};
// Makes the class available to the reader; the scripts below name it by the key class_ReaderProbe.
PQ_REGISTER_BUILDER(ReaderProbe);

// Global, because the hook lambdas that fill it capture nothing. SetUp empties it for each test.
std::vector<std::string> g_Events;

class TextReaderBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadedObjectList().clear();
        g_Events.clear();
        m_SavedHooks = GetScriptReaderHooks();
        ScriptReaderHooks hooks;
        // Text, kind and value are joined without separators: the text "Loading... " with kind 1
        // and value 0 is logged as "Loading... 10", the form the tests count.
        hooks.loadingProgress = [](const char* text, int kind, int value) {
            g_Events.push_back(std::string(text) + std::to_string(kind) + std::to_string(value));
        };
        hooks.clearDeletePackage = [] {
            // The phase is read when the hook runs, so the log shows in which phase the reader
            // made the call.
            g_Events.push_back("clear phase " +
                               std::to_string(ObjectRegistry::Instance().GetPhase()));
        };
        hooks.purgeEmptyPackages = [] {
            g_Events.push_back("purge phase " +
                               std::to_string(ObjectRegistry::Instance().GetPhase()));
        };
        SetScriptReaderHooks(hooks);
    }
    void TearDown() override {
        // The list can hold pointers to objects a test has already destroyed. FindLive is asked
        // first, and where it gives null the delete does nothing.
        for (Abstract* object : LoadedObjectList())
            delete ObjectRegistry::Instance().FindLive(object);
        LoadedObjectList().clear();
        // An object may have been moved here from the loaded list, so these pointers go through
        // the same check.
        for (Abstract* object : m_Own) delete ObjectRegistry::Instance().FindLive(object);
        SetScriptReaderHooks(m_SavedHooks);  // the hooks the other layers installed
    }

    // Gives null both for an unknown name and for an object of another class, so a test that needs
    // either told apart must ask the registry itself.
    static ReaderProbe* Probe(const std::string& name) {
        return dynamic_cast<ReaderProbe*>(ObjectRegistry::Instance().FindByName(name));
    }
    size_t Count(const std::string& event) const {
        size_t n = 0;
        for (const auto& e : g_Events) n += e == event;
        return n;
    }

    // Objects a test has to keep track of outside LoadedObjectList; TearDown deletes those still
    // alive.
    std::vector<Abstract*> m_Own;
    ScriptReaderHooks m_SavedHooks;
};

TEST_F(TextReaderBuildTest, BuildsAndReflectsAFileAsTheWriterLaysItOut) {
    // Covers a noted float, a quoted text with double blanks, a nested set, a list, a structure
    // and a name the class does not declare. The second object has just a name, to show the
    // defaults.
    const std::string text =
        "// ----------------------------------------------------------------------\n"
        "// -- Build_A -- class_ReaderProbe\n\n"
        "class_ReaderProbe:\n{\n__GUID: { \"Build_A\" }\n"
        "\t\tHealth: <float> { 55.5 }\n"
        "\t\tText: { \"  two  words \" }\n"
        "\t\tPosition:\n\t\t{\n\t\t\tx: { \"1\" }\n\t\t\ty: { \"2.5\" }\n\t\t\tz: { \"-3\" "
        "}\n\t\t}\n"
        "\t\tTags: { [ \"red\" , \"green\" ] }\n"
        "\t\tShape: { ( \"a\", (\"b\") ) }\n"
        "\t\tUnknown: { \"dropped\" }\n"
        "}\n\n"
        "class_ReaderProbe:\n{\n__GUID: { \"Build_B\" }\n}\n";
    ASSERT_TRUE(LoadScriptText("build.level", text));
    EXPECT_EQ(ObjectRegistry::Instance().GetPhase(), PHASE_RUNNING);
    ASSERT_EQ(LoadedObjectList().size(), 2u);
    ReaderProbe* a = Probe("Build_A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadedObjectList()[0], a);
    EXPECT_EQ(LoadedObjectList()[1], Probe("Build_B"));
    EXPECT_EQ(a->m_Reads, 0) << "fields are filled by reflection, not by the build";

    // False keeps the variable sets, which the checks on Unknown and Shape below still look into.
    ReflectLoadedObjects(false);
    EXPECT_FLOAT_EQ(a->m_Health, 55.5f);
    EXPECT_EQ(a->m_Text, "  two  words ");
    EXPECT_FLOAT_EQ(a->m_X, 1.0f);
    EXPECT_FLOAT_EQ(a->m_Y, 2.5f);
    EXPECT_FLOAT_EQ(a->m_Z, -3.0f);
    EXPECT_EQ(a->m_Tags, (std::vector<std::string>{"red", "green"}));
    // The class declares neither name, so the values are dropped without failing the load or
    // adding a variable.
    EXPECT_EQ(a->GetVariableSet()->Find("Unknown"), nullptr);
    EXPECT_EQ(a->GetVariableSet()->Find("Shape"), nullptr);
    EXPECT_EQ(Probe("Build_B")->m_Health, 10.0f);
    EXPECT_EQ(ObjectRegistry::Instance().GetPhase(), PHASE_RUNNING);
}

TEST_F(TextReaderBuildTest, CommentsAndDirectivesOnlyBuildNothing) {
    EXPECT_TRUE(LoadScriptText("empty", "// nothing\n#include x\n"));
    // The length is given because a view made from the literal alone would end at the first zero
    // and be empty.
    EXPECT_TRUE(LoadScriptText("zeros", std::string_view("\0\0\0\0", 4)));
    EXPECT_TRUE(LoadedObjectList().empty());
}

TEST_F(TextReaderBuildTest, TextThatDoesNotParseBuildsNothing) {
    const size_t live = ObjectRegistry::Instance().GetLiveCount();
    // The first object is whole, yet the damage in the second refuses the entire text. Without a
    // ScriptDamage argument it is all or nothing.
    EXPECT_FALSE(LoadScriptText("bad",
                                "class_ReaderProbe: { __GUID: { \"Bad_A\" } }\n"
                                "class_ReaderProbe: { // no comments in here\n}\n"));
    EXPECT_TRUE(LoadedObjectList().empty());
    EXPECT_EQ(Probe("Bad_A"), nullptr);
    // An unchanged count shows that no unnamed or half-built object was left behind, which the
    // lookup by name could not reveal.
    EXPECT_EQ(ObjectRegistry::Instance().GetLiveCount(), live);
}

// A global script is read up to its damage: the objects declared whole before it are built, the
// one it falls in and those after it are not.
TEST_F(TextReaderBuildTest, KeepingWhatCameBeforeTheDamage) {
    struct Case {
        const char* text;
        std::vector<const char*> built;
    };
    // Damage in the second of three objects keeps just the first, and an object that is never
    // closed is lost whole. Stray braces after two complete objects cost neither of them.
    const Case cases[] = {
        {"class_ReaderProbe: { __GUID: { \"Cut_A\" } }\n"
         "class_ReaderProbe: { // no comments in here\n}\n"
         "class_ReaderProbe: { __GUID: { \"Cut_C\" } }\n",
         {"Cut_A"}},
        // Damage inside the first object's nested block: the object is not half built.
        {"class_ReaderProbe: { __GUID: { \"Cut_D\" } Health: { 5 }\n", {}},
        {"class_ReaderProbe: { __GUID: { \"Cut_E\" } }\n"
         "class_ReaderProbe: { __GUID: { \"Cut_F\" } }\n}}}",
         {"Cut_E", "Cut_F"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Objects of the previous case move to m_Own, so the size check below counts this case
        // alone and TearDown can still delete them.
        m_Own.insert(m_Own.end(), LoadedObjectList().begin(), LoadedObjectList().end());
        LoadedObjectList().clear();
        // The result is false even when objects were built: it reports the damage, not whether the
        // list is empty.
        EXPECT_FALSE(LoadScriptText("cut", c.text, ScriptDamage::KeepBeforeDamage));
        ASSERT_EQ(LoadedObjectList().size(), c.built.size());
        for (const char* name : c.built) EXPECT_NE(Probe(name), nullptr) << name;
    }
    EXPECT_EQ(Probe("Cut_C"), nullptr);
    EXPECT_EQ(Probe("Cut_D"), nullptr);
}

TEST_F(TextReaderBuildTest, UnregisteredClassIsSkippedAndTheRestIsBuilt) {
    // Both skipped entries parse correctly, so the load succeeds: one names a class without a
    // builder, the other is a plain value whose key is no class.
    ASSERT_TRUE(LoadScriptText("mixed",
                               "class_NoSuchClass: { __GUID: { \"Skip_A\" } }\n"
                               "NotAClassKey: { 5 }\n"
                               "class_ReaderProbe: { __GUID: { \"Skip_B\" } }\n"));
    ASSERT_EQ(LoadedObjectList().size(), 1u);
    EXPECT_NE(Probe("Skip_B"), nullptr);
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Skip_A"), nullptr);
    // Progress moves only for objects that were made.
    EXPECT_EQ(Count("Loading... 10"), 1u);
}

// Twenty classes of one shape, more than a file of a few classes holds: a level's scripts name
// every kind of action.
class ReaderKind : public Abstract {
public:
    // The bodies are empty because the test looks at nothing but the class key of each object.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};
// Pasting the number makes READER_KIND(7) declare ReaderKind7 and register its builder, reached
// from a script as class_ReaderKind7.
#define READER_KIND(n)                          \
    class ReaderKind##n : public ReaderKind {   \
        PQ_DECLARE_CLASS(ReaderKind##n)         \
    };                                          \
    PQ_REGISTER_BUILDER(ReaderKind##n);
READER_KIND(0) READER_KIND(1) READER_KIND(2) READER_KIND(3) READER_KIND(4) READER_KIND(5) READER_KIND(6)
READER_KIND(7) READER_KIND(8) READER_KIND(9) READER_KIND(10) READER_KIND(11) READER_KIND(12)
READER_KIND(13) READER_KIND(14) READER_KIND(15) READER_KIND(16) READER_KIND(17) READER_KIND(18)
READER_KIND(19)
#undef READER_KIND

TEST_F(TextReaderBuildTest, EachObjectOfManyClassesGetsItsOwnClass) {
    // Runs of one class, classes coming back after many others and an unknown class between
    // two of a kind: each object is built by the builder of its own key.
    std::vector<int> kinds;
    // 7 and 20 share no factor, so each round visits all 20 kinds once, in runs of one to three.
    // Round 0 begins with one 0, two 7s, three 14s and one 1.
    for (int round = 0; round < 3; ++round)
        for (int k = 0; k < 20; ++k) kinds.insert(kinds.end(), size_t(1 + (k + round) % 3), (k * 7 + round) % 20);
    std::string text;
    for (size_t i = 0; i < kinds.size(); ++i) {
        // Puts an unknown class in front of objects 4, 13, 22 and so on. Object 4 lies inside the
        // run of 14s at 3 to 5, so the reader meets an unknown key between two objects of one
        // class.
        if (i % 9 == 4) text += "class_NoSuchKind: { __GUID: { \"Kinds_Unknown" + std::to_string(i) + "\" } }\n";
        text += "class_ReaderKind" + std::to_string(kinds[i]) + ": { __GUID: { \"Kinds_" + std::to_string(i) + "\" } }\n";
    }
    ASSERT_TRUE(LoadScriptText("kinds", text));
    // The unknown entries must add nothing, so the list matches kinds exactly.
    ASSERT_EQ(LoadedObjectList().size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        Abstract* object = ObjectRegistry::Instance().FindByName("Kinds_" + std::to_string(i));
        ASSERT_NE(object, nullptr) << i;
        // The name leads back to the index, and the index to the kind written in the script, so an
        // object made by another class's builder shows up here.
        EXPECT_EQ(object->GetClassKey().GetText(), "class_ReaderKind" + std::to_string(kinds[i])) << i;
    }
}

// A loader keeps out the classes its files may not hold: the refused object is deleted before
// it takes its name, and the rest of the file is built.
int g_Filtered = 0;
// Counts its calls and says no to the second one. The counter has to be set to 0 before each use.
bool RefuseTheSecond(const Abstract&) {
    return ++g_Filtered != 2;
}

TEST_F(TextReaderBuildTest, AFilterKeepsRefusedObjectsOut) {
    const size_t live = ObjectRegistry::Instance().GetLiveCount();
    g_Filtered = 0;
    const BuildFilter previous = SetBuildFilter(&RefuseTheSecond);
    // The result is kept and asserted later: a failing ASSERT_TRUE here would leave the test with
    // the filter still installed for the tests that follow.
    const bool parsed = LoadScriptText("filtered",
                                       "class_ReaderProbe: { __GUID: { \"Kept_A\" } }\n"
                                       "class_ReaderProbe: { __GUID: { \"Refused_B\" } }\n"
                                       "class_ReaderProbe: { __GUID: { \"Kept_C\" } }\n");
    // One call restores the earlier filter and confirms that the test's own was still in place.
    EXPECT_EQ(SetBuildFilter(previous), &RefuseTheSecond);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(LoadedObjectList().size(), 2u);
    EXPECT_NE(Probe("Kept_A"), nullptr);
    EXPECT_EQ(ObjectRegistry::Instance().FindByName("Refused_B"), nullptr);
    EXPECT_NE(Probe("Kept_C"), nullptr);
    // Two more living objects, not three: the refused one was destroyed and not merely left out of
    // the list.
    EXPECT_EQ(ObjectRegistry::Instance().GetLiveCount(), live + 2);
}

TEST_F(TextReaderBuildTest, ATakenNameDropsTheNewObjectAndLeavesTheLivingOne) {
    auto* living = new ReaderProbe;
    // Recorded before the first assertion, so TearDown deletes the object even if the test stops
    // early.
    m_Own.push_back(living);
    ASSERT_TRUE(living->SetName("Dup_Living"));
    living->m_Health = 77.0f;
    const size_t live = ObjectRegistry::Instance().GetLiveCount();

    // The second object repeats a name from this file, the third one held by an object from
    // outside it. The third also gives Health before its name, so a value is read before the clash
    // can be known.
    ASSERT_TRUE(LoadScriptText(
        "dups",
        "class_ReaderProbe: { __GUID: { \"Dup_A\" } Health: { 1 } }\n"
        "class_ReaderProbe: { __GUID: { \"Dup_A\" } Health: { 2 } }\n"
        "class_ReaderProbe: { Health: { 3 } __GUID: { \"Dup_Living\" } Text: { x } }\n"));
    ASSERT_EQ(LoadedObjectList().size(), 1u);
    // Dropped objects must be deleted too, so three declarations add one living object.
    EXPECT_EQ(ObjectRegistry::Instance().GetLiveCount(), live + 1);
    EXPECT_EQ(Count("Loading... 10"), 3u) << "reported for dropped objects too";
    ReflectLoadedObjects(false);
    EXPECT_FLOAT_EQ(Probe("Dup_A")->m_Health, 1.0f);
    EXPECT_EQ(Probe("Dup_Living"), living);
    EXPECT_FLOAT_EQ(living->m_Health, 77.0f);
    // The living object is not in LoadedObjectList, so reflection passes it by.
    EXPECT_EQ(living->m_Reads, 0);
    EXPECT_EQ(living->FindVariableSet(), nullptr) << "the living object is not touched";
}

TEST_F(TextReaderBuildTest, NamesAsTheFileWritesThem) {
    ASSERT_TRUE(LoadScriptText("names",
                               "class_ReaderProbe: {\n"
                               "  __GUID: { \"Names_A\" }\n"
                               "  Health: { 1 }\n"
                               "  Health: { 2 }\n"      // the first in the file wins
                               "  Text : { spaced }\n"  // "Text " is not "Text"
                               "}\n"
                               "class_ReaderProbe: { Health: { 4 } }\n"));  // no GUID
    ReflectLoadedObjects(false);
    ReaderProbe* a = Probe("Names_A");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->m_Health, 1.0f);
    EXPECT_EQ(a->m_Text, "");
    ASSERT_EQ(LoadedObjectList().size(), 2u);
    // Without a name the object can be reached just by its place in the list. GetName still
    // returns some text, so HasName is the call that tells whether a name was given.
    Abstract* unnamed = LoadedObjectList()[1];
    EXPECT_FALSE(unnamed->HasName());
    EXPECT_FALSE(unnamed->GetName().empty());
    EXPECT_FLOAT_EQ(static_cast<ReaderProbe*>(unnamed)->m_Health, 4.0f);
}

TEST_F(TextReaderBuildTest, PropertiesTheFileGaveAreUnlocked) {
    ASSERT_TRUE(LoadScriptText("locks",
                               "class_ReaderProbe: { __GUID: { \"Lock_A\" }\n"
                               "  Locked: { 9 } Position: { x: { 4 } } }\n"
                               "class_ReaderProbe: { __GUID: { \"Lock_B\" } }\n"));
    ReflectLoadedObjects(false);
    PQVariableSet* set = Probe("Lock_A")->GetVariableSet();
    // The declared lock does not keep the file's value out: 9 reaches the field, and the variable
    // ends up unlocked.
    EXPECT_FLOAT_EQ(Probe("Lock_A")->m_Locked, 9.0f);
    EXPECT_EQ(set->Find("Locked")->GetLockState(), 0);
    EXPECT_EQ(set->Find("Position")->GetLockState(), 0);
    EXPECT_FLOAT_EQ(Probe("Lock_A")->m_X, 4.0f);
    // What the file did not give keeps the class's lock.
    EXPECT_EQ(Probe("Lock_B")->GetVariableSet()->Find("Locked")->GetLockState(), 2);
}

TEST_F(TextReaderBuildTest, ReflectionReadsTwiceAndBindsLaterObjects) {
    // Ref_A names an object further down the file, Ref_B one in the next file.
    ASSERT_TRUE(LoadScriptText("first",
                               "class_ReaderProbe: { __GUID: { \"Ref_A\" } "
                               "Owner: { Ref_C } }\n"
                               "class_ReaderProbe: { __GUID: { \"Ref_B\" } "
                               "Owner: { Ref_D } }\n"
                               "class_ReaderProbe: { __GUID: { \"Ref_C\" } }\n"));
    // A second load appends to the list, so a single reflection covers both files and can bind
    // references between them.
    ASSERT_TRUE(LoadScriptText("second",
                               "class_ReaderProbe: { __GUID: { \"Ref_D\" } "
                               "Owner: { Ref_A } }\n"));
    // Drops the loading events, so the counts below belong to reflection alone.
    g_Events.clear();
    ReflectLoadedObjects(true);
    for (Abstract* object : LoadedObjectList()) {
        auto* probe = static_cast<ReaderProbe*>(object);
        EXPECT_EQ(probe->m_Reads, 2) << probe->GetName();
        EXPECT_EQ(probe->FindVariableSet(), nullptr) << "freed on request";
    }
    // The references point forward within a file, forward into the next file and back into the
    // first; all three must be bound.
    EXPECT_EQ(Probe("Ref_A")->m_Owner, Probe("Ref_C"));
    EXPECT_EQ(Probe("Ref_B")->m_Owner, Probe("Ref_D"));
    EXPECT_EQ(Probe("Ref_D")->m_Owner, Probe("Ref_A"));
    // Two passes and the freeing report once per object each; the packages are tidied with the
    // clearing still in the build phase and the purge after it.
    EXPECT_EQ(Count("Reflecting...10"), 12u);
    ASSERT_GE(g_Events.size(), 2u);
    EXPECT_EQ(g_Events[g_Events.size() - 2], "clear phase 0");
    EXPECT_EQ(g_Events.back(), "purge phase 2");
    EXPECT_EQ(LoadedObjectList().size(), 4u) << "the reader never empties the list";
}

TEST_F(TextReaderBuildTest, AnObjectThatDiedBeforeReflectionIsPassedOver) {
    ASSERT_TRUE(LoadScriptText("dying",
                               "class_ReaderProbe: { __GUID: { \"Die_A\" } }\n"
                               "class_ReaderProbe: { __GUID: { \"Die_B\" } }\n"
                               "class_ReaderProbe: { __GUID: { \"Die_C\" } }\n"));
    // The list still holds the pointer to Die_A, so reflection has to find out that the object is
    // gone before it uses it.
    delete Probe("Die_A");
    // Die_B's first read destroys Die_C, which is later in the list.
    Probe("Die_B")->m_OnRead = [](ReaderProbe* self) {
        // Die_C dies while the first pass is running, so checking the list once before that pass
        // would not be enough.
        delete Probe("Die_C");
        // The hook removes itself, so the second pass reads Die_B without it.
        self->m_OnRead = nullptr;
    };
    ReflectLoadedObjects(true);
    // Both passes reached Die_B although its neighbours on either side were gone.
    EXPECT_EQ(Probe("Die_B")->m_Reads, 2);
}

}  // namespace
