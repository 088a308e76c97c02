// The variable set: ownership and order, locks, merging by CopyInto, and the property lines.
#include <algorithm>
#include <memory>
#include <random>
#include <sstream>

#include "core/PQVariableList.h"
#include "objmodel_support.h"

namespace {

std::unique_ptr<PQVariableSet> MakeSet(const std::string& name,
                                       std::initializer_list<PQVariable*> members) {
    auto set = std::make_unique<PQVariableSet>(name);
    for (PQVariable* member : members) set->Add(member);
    return set;
}

std::vector<std::string> Names(const PQVariableSet& set) {
    std::vector<std::string> names;
    for (const PQVariable* member : set.GetMembers()) names.push_back(member->GetName());
    return names;
}

TEST(VariableSet, AddReplacesNamesakeAtTheEnd) {
    auto set = MakeSet("S", {new PQVariableFloat("Speed", 1.0f), new PQVariableFloat("Health")});
    set->Add(new PQVariableFloat("Speed", 2.0f));
    EXPECT_EQ(Names(*set), (std::vector<std::string>{"Health", "Speed"}));
    EXPECT_EQ(set->Find("Speed")->ToString(), "2");
    EXPECT_EQ(set->Find("speed"), nullptr);
    set->RemoveByName("Health");
    set->RemoveByName("Missing");
    EXPECT_EQ(Names(*set), (std::vector<std::string>{"Speed"}));
    EXPECT_FALSE(set->FromString("1", true));
}

TEST(VariableSet, AddingAnOwnedMemberAgainKeepsItOnceAndAlive) {
    auto* speed = new PQVariableFloat("Speed", 3.0f);
    auto set = MakeSet("S", {speed, new PQVariableFloat("Health")});
    set->Add(speed);
    EXPECT_EQ(Names(*set), (std::vector<std::string>{"Speed", "Health"}));
    ASSERT_EQ(set->Find("Speed"), speed);
    EXPECT_EQ(speed->ToString(), "3");
}

// A look-up compares names only where their keys agree: names that differ only past their
// first and last eight letters share a key, and a member renamed after it joined the set must be
// found by its new name alone, whichever way the name changed.
TEST(VariableSet, FindFollowsRenamesAfterAdd) {
    struct Case {
        const char* before;
        const char* after;
        const char* neighbour;  // shares the new name's key or length where it can
    };
    const Case cases[] = {
        {"Hp", "Ok", "Oh"},
        {"DiffuseUScale", "DiffuseVScale", "DiffuseWScale"},
        {"Lantern_SOUTH_of_the_Wing", "Lantern_WEST_of_the_Wing", "Lantern_EAST_of_the_Wing"},
        {"", "Named", "Namer"},
    };
    for (const Case& c : cases) {
        for (bool copied : {false, true}) {
            SCOPED_TRACE(std::string(c.before) + " -> " + c.after + (copied ? " by copy" : " by SetName"));
            auto* moved = new PQVariableFloat(c.before, 1.0f);
            auto* neighbour = new PQVariableFloat(c.neighbour, 2.0f);
            auto set = MakeSet("S", {neighbour, moved});
            if (copied)
                moved->CopyNameAndFlags(PQVariableFloat(c.after));
            else
                moved->SetName(c.after);
            EXPECT_EQ(set->Find(c.after), moved);
            EXPECT_EQ(set->Find(c.before), nullptr);
            EXPECT_EQ(set->Find(c.neighbour), neighbour);
            set->RemoveByName(c.after);
            EXPECT_EQ(Names(*set), (std::vector<std::string>{c.neighbour}));
        }
    }
}

// A rename can give two members one name: Find, RemoveByName and Add's replacement all take the
// first of them in the order of adding, as a walk of the members would.
TEST(VariableSet, DuplicateNamesAfterRenameGiveTheFirst) {
    auto* first = new PQVariableFloat("Ember", 1.0f);
    auto* second = new PQVariableFloat("Cinder", 2.0f);
    auto* third = new PQVariableFloat("Ash", 3.0f);
    auto set = MakeSet("S", {first, second, third});
    third->SetName("Ember");
    EXPECT_EQ(set->Find("Ember"), first);
    first->SetName("Soot");
    EXPECT_EQ(set->Find("Ember"), third);
    second->SetName("Ember");
    EXPECT_EQ(set->Find("Ember"), second);
    set->RemoveByName("Ember");
    EXPECT_EQ(Names(*set), (std::vector<std::string>{"Soot", "Ember"}));
    EXPECT_EQ(set->Find("Ember"), third);
    first->SetName("Ember");
    set->Add(new PQVariableFloat("Ember", 4.0f));
    EXPECT_EQ(Names(*set), (std::vector<std::string>{"Ember", "Ember"}));
    EXPECT_EQ(set->Find("Ember"), third);
    EXPECT_EQ(set->GetMembers()[1]->ToString(), "4");
}

// Look-ups among members whose names share their length and both ends (so their keys agree),
// in the first places and past them, after a removal moves the later members up, after renames
// of either, and among duplicates (the first added wins).
TEST(VariableSet, FindAcrossTheFirstMembersAndPastThem) {
    std::vector<PQVariable*> made;
    auto set = std::make_unique<PQVariableSet>("S");
    for (int i = 0; i < 12; ++i) {
        made.push_back(new PQVariableFloat("Brazier_" + std::to_string(i) + "_of_the_Keep", float(i)));
        set->Add(made.back());
    }
    struct Step {
        const char* what;
        int renamed;           // index into made, or -1
        const char* newName;   // for the rename
        int removed;           // index into made, or -1
        const char* name;      // then looked up
        int expected;          // index into made, or -1 for none
    };
    const Step steps[] = {
        {"first member", -1, "", -1, "Brazier_0_of_the_Keep", 0},
        {"last kept member", -1, "", -1, "Brazier_7_of_the_Keep", 7},
        {"first member past them", -1, "", -1, "Brazier_8_of_the_Keep", 8},
        {"last member", -1, "", -1, "Brazier_11_of_the_Keep", 11},
        {"a longer name with the same ends", -1, "", -1, "Brazier_11_of_the_Keep_of_the_Keep", -1},
        {"removed kept member", -1, "", 2, "Brazier_2_of_the_Keep", -1},
        {"member moved into the kept ones", -1, "", -1, "Brazier_8_of_the_Keep", 8},
        {"member after it", -1, "", -1, "Brazier_9_of_the_Keep", 9},
        {"renamed kept member, new name", 5, "Cresset_5_of_the_Keep", -1, "Cresset_5_of_the_Keep", 5},
        {"renamed kept member, old name", -1, "", -1, "Brazier_5_of_the_Keep", -1},
        {"renamed later member, new name", 10, "Cresset_10_of_the_Keep", -1, "Cresset_10_of_the_Keep", 10},
        {"later member named like a kept one", 11, "Brazier_1_of_the_Keep", -1, "Brazier_1_of_the_Keep", 1},
        {"its namesake removed", -1, "", 1, "Brazier_1_of_the_Keep", 11},
        {"kept member named like a later one", 0, "Cresset_10_of_the_Keep", -1, "Cresset_10_of_the_Keep", 0},
        {"removed past them", -1, "", 9, "Brazier_9_of_the_Keep", -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.renamed >= 0) made[size_t(step.renamed)]->SetName(step.newName);
        if (step.removed >= 0) {
            set->RemoveByName(made[size_t(step.removed)]->GetName());
            made[size_t(step.removed)] = nullptr;
        }
        PQVariable* expected = step.expected >= 0 ? made[size_t(step.expected)] : nullptr;
        EXPECT_EQ(set->Find(step.name), expected);
    }
}

// Against a plain walk of the members, under a long run of adds (which replace a namesake),
// removals, renames and clears, among many names: some differ only past their first and last
// eight letters and so share their key.
TEST(VariableSet, FindAgreesWithAWalkOfTheMembers) {
    std::vector<std::string> names;
    for (const char* middle : {"NORTH", "SOUTH", "WESTS", "EASTS"})
        names.push_back(std::string("Lantern_") + middle + "_of_the_Wing");
    for (int i = 0; i < 300; ++i) names.push_back("Flare" + std::to_string(i));
    std::mt19937 random(20270101u);
    auto pick = [&](size_t count) { return size_t(random() % count); };
    PQVariableSet set("S");
    std::vector<PQVariable*> walk;  // the members as the set should hold them
    auto firstNamed = [&](const std::string& name) -> PQVariable* {
        for (PQVariable* member : walk)
            if (member->GetName() == name) return member;
        return nullptr;
    };
    for (int round = 0; round < 3000; ++round) {
        // Few names once the set is large, so that renames and adds meet namesakes.
        const std::string& name = names[pick(walk.size() > 14 ? 40 : names.size())];
        const size_t what = pick(walk.size() > 20 ? 6 : 10);
        if (round % 500 == 499) {
            set.Clear();
            walk.clear();
        } else if (what < 2 && !walk.empty()) {
            auto at = std::find(walk.begin(), walk.end(), firstNamed(name));  // before it is freed
            if (at != walk.end()) walk.erase(at);
            set.RemoveByName(name);
        } else if (what < 4 && !walk.empty()) {
            PQVariable* member = walk[pick(walk.size())];
            if (what == 2)
                member->SetName(name);
            else
                member->CopyNameAndFlags(PQVariableFloat(name));
        } else {
            auto* added = new PQVariableFloat(name, float(round));
            auto at = std::find(walk.begin(), walk.end(), firstNamed(name));
            if (at != walk.end()) walk.erase(at);
            walk.push_back(added);
            set.Add(added);
        }
        ASSERT_EQ(set.GetMembers(), walk) << "round " << round;
        for (const std::string& asked : names) ASSERT_EQ(set.Find(asked), firstNamed(asked)) << asked << ", round " << round;
    }
}

TEST(VariableSet, LocksKeepNamesAndNestedMembers) {
    auto* inner = new PQVariableSet("Inner");
    inner->Add(new PQVariableInt("Deep"));
    auto set = MakeSet("Outer", {new PQVariableInt("Top"), inner});
    set->SetLocked(2);
    EXPECT_EQ(set->GetLockState(), 2);
    EXPECT_EQ(set->Find("Top")->GetLockState(), 2);
    EXPECT_EQ(inner->GetLockState(), 2);
    EXPECT_EQ(inner->Find("Deep")->GetLockState(), 0);

    PQVariable* top = set->Find("Top");
    try {
        top->SetName("Renamed");
        FAIL() << "renaming a locked variable must throw";
    } catch (const std::string& message) {
        EXPECT_EQ(message, "Cannot set name of a locked variable\n");
    }
    EXPECT_EQ(top->GetName(), "Top");
    EXPECT_THROW(set->Clear(), std::string);
    EXPECT_EQ(set->GetCount(), 2u);

    set->SetLocked(0);
    top->SetName("Renamed");
    EXPECT_EQ(top->GetName(), "Renamed");
    set->Clear();
    EXPECT_EQ(set->GetCount(), 0u);
}

TEST(VariableSet, CopyIntoEmptyTargetClonesEverything) {
    TestThing owner;
    PQVariableSet target("T");
    target.SetOwner(&owner);
    auto* locked = new PQVariableFloat("Health", 5.0f);
    locked->SetLockState(2);
    auto source = MakeSet("S", {locked, new PQVariableString("Label", "two words")});
    source->CopyInto(target, false, false);
    ASSERT_EQ(Names(target), (std::vector<std::string>{"Health", "Label"}));
    EXPECT_EQ(target.Find("Health")->GetLockState(), 2);
    EXPECT_EQ(target.Find("Label")->ToString(), "two words");
    EXPECT_NE(target.Find("Label"), source->Find("Label"));
}

// Merging into a target that already has members: a table of what each member ends as.
TEST(VariableSet, CopyIntoMerge) {
    struct Case {
        const char* what;
        bool acceptsNew;
        int targetLock;
        int sourceLock;
        bool checkTypes;
        bool force;
        const char* health;  // the target's Health afterwards
        int healthLock;
        bool extraAdded;
    };
    const Case cases[] = {
        {"plain merge", false, 0, 0, false, false, "5", 0, false},
        {"accepts new members", true, 0, 0, false, false, "5", 0, true},
        {"locked target keeps value, takes lock", false, 2, 0, false, false, "1", 0, false},
        {"forced into locked target", false, 2, 2, false, true, "5", 2, false},
        {"type mismatch skipped, lock copied", false, 2, 0, true, true, "1", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PQVariableSet target("T");
        target.SetAcceptsNewMembers(c.acceptsNew);
        auto* health = new PQVariableFloat("Health", 1.0f);
        health->SetLockState(c.targetLock);
        target.Add(health);
        // The source holds texts: values travel as text and the target's own rules read them.
        auto* sourceHealth = new PQVariableString("Health", "5");
        sourceHealth->SetLockState(c.sourceLock);
        auto source = MakeSet("S", {sourceHealth, new PQVariableString("Extra", "1")});
        source->CopyInto(target, c.checkTypes, c.force);
        EXPECT_EQ(target.Find("Health")->ToString(), c.health);
        EXPECT_EQ(target.Find("Health")->GetLockState(), c.healthLock);
        PQVariable* extra = target.Find("Extra");
        EXPECT_EQ(extra != nullptr, c.extraAdded);
        if (extra) {
            EXPECT_EQ(extra->GetTypeName(), "string");
            EXPECT_EQ(Names(target).back(), "Extra");
        }
    }
}

// A member added to an accepting target is a clone and keeps its value whole, even where the
// value would not survive being read back from its own text.
TEST(VariableSet, CopyIntoAddedCloneKeepsItsValue) {
    PQVariableSet target("T");
    target.SetAcceptsNewMembers(true);
    target.Add(new PQVariableFloat("Health", 1.0f));
    auto source = MakeSet("S", {new PQVariableTemplate<std::string>("Words", "two words")});
    source->CopyInto(target, true, false);
    ASSERT_NE(target.Find("Words"), nullptr);
    EXPECT_EQ(target.Find("Words")->ToString(), "two words");
}

TEST(VariableSet, CopyIntoNestedSetsAndLists) {
    auto* sourceInner = new PQVariableSet("Position");
    sourceInner->Add(new PQVariableFloat("x", 3.0f));
    auto* sourceList = new PQVariableListString("Names");
    sourceList->Append("1", false);
    sourceList->Append("x", false);
    sourceList->Append("3", false);
    auto source = MakeSet("S", {sourceInner, sourceList, new PQVariableString("Plain", "9")});

    PQVariableSet target("T");
    auto* targetInner = new PQVariableSet("Position");
    targetInner->Add(new PQVariableFloat("x", 0.0f));
    targetInner->Add(new PQVariableFloat("y", 8.0f));
    target.Add(targetInner);
    target.Add(new PQVariableListInt("Names"));
    target.Add(new PQVariableSet("Plain"));  // a value meeting a set copies nothing
    source->CopyInto(target, false, true);

    EXPECT_EQ(targetInner->Find("x")->ToString(), "3");
    EXPECT_EQ(targetInner->Find("y")->ToString(), "8");
    auto* names = target.FindAs<PQVariableListInt>("Names");
    ASSERT_EQ(names->GetCount(), 2u);  // "x" is no int
    EXPECT_EQ(names->GetElementText(0), "1");
    EXPECT_EQ(names->GetElementText(1), "3");
    EXPECT_EQ(target.FindAs<PQVariableSet>("Plain")->GetCount(), 0u);
}

TEST(VariableSet, CloneCopiesMembersAndLockNotOwnerOrFlag) {
    TestThing owner;
    auto set = MakeSet("S", {new PQVariableInt("A", 4)});
    set->SetOwner(&owner);
    set->SetAcceptsNewMembers(true);
    set->SetLockState(2);
    std::unique_ptr<PQVariable> copy(set->Clone());
    auto* clone = dynamic_cast<PQVariableSet*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "S");
    EXPECT_EQ(clone->GetLockState(), 2);
    EXPECT_EQ(clone->GetOwner(), nullptr);
    EXPECT_FALSE(clone->GetAcceptsNewMembers());
    EXPECT_EQ(clone->Find("A")->ToString(), "4");
}

TEST(VariableSet, WriteText) {
    PQVariableSet empty("Nothing");
    std::ostringstream none;
    empty.WriteText(none, 1);
    EXPECT_EQ(none.str(), "");

    auto set = MakeSet("Stats", {new PQVariableFloat("Health", 100.0f)});
    auto* hidden = new PQVariableInt("Hidden", 3);
    hidden->SetWriteFlag(false);
    set->Add(hidden);
    auto* list = new PQVariableListString("Targets");
    list->Append("A", false);
    list->Append("B", false);
    list->Append("C", false);
    set->Add(list);
    set->Add(new PQVariableListString("Empty"));
    std::ostringstream out;
    set->WriteText(out, 1);
    EXPECT_EQ(out.str(),
              "\tStats:\n\t{\n"
              "\t\tHealth: { \"100\" }\n"
              "\t\tTargets: { [ \"A\" , \"B\" , \"C\" ] }\n"
              "\t\tEmpty: { [  ] }\n"
              "\t}\n");
}

TEST(VariableSet, NotifyOwnerReadsVariables) {
    TestThing owner;
    owner.GetVariableSet()->FindAs<PQVariableFloat>("Health")->SetValue(12.0f);
    owner.GetVariableSet()->NotifyOwner();
    EXPECT_FLOAT_EQ(owner.m_Health, 12.0f);
    EXPECT_EQ(owner.GetVariableSet()->Find("Health")->GetOwner(), nullptr);  // plain values
    PQVariableSet orphan;
    orphan.NotifyOwner();  // no owner: nothing to tell
}

}  // namespace
