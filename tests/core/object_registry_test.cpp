// Abstract objects in the live-object registry: names, references following their targets,
// the live test, reflection and the text block.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/LivePointer.h"
#include "core/ObjectNameIndex.h"
#include "objmodel_support.h"

namespace {

ObjectRegistry& Registry() {
    return ObjectRegistry::Instance();
}

TEST(AbstractName, GeneratedNameIsStableAndUnique) {
    TestThing a, b;
    const std::string first = a.GetName();
    EXPECT_EQ(a.GetName(), first);
    EXPECT_NE(b.GetName(), first);  // same millisecond: the try counter tells them apart
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos) << first;
    EXPECT_GE(first.size(), 11u);  // seconds since 1970 alone have ten digits
    EXPECT_EQ(Registry().FindByName(first), &a);
}

TEST(AbstractName, SetNameRenamesAndRefusesTakenNames) {
    TestThing a, b;
    ASSERT_TRUE(a.SetName("Door"));
    EXPECT_TRUE(a.SetName("Door"));  // its own name: nothing happens
    EXPECT_FALSE(b.SetName("Door"));
    EXPECT_EQ(Registry().FindByName("Door"), &a);
    EXPECT_FALSE(b.HasName());
    EXPECT_EQ(Registry().FindByName("door"), nullptr);  // case matters

    ASSERT_TRUE(a.SetName("Gate"));
    EXPECT_EQ(Registry().FindByName("Door"), nullptr);  // the old entry went
    EXPECT_TRUE(b.SetName("Door"));
}

TEST(AbstractName, NameLeavesTheIndexWithTheObject) {
    auto a = std::make_unique<TestThing>();
    ASSERT_TRUE(a->SetName("Leaving"));
    a.reset();
    EXPECT_EQ(Registry().FindByName("Leaving"), nullptr);
    TestThing b;
    EXPECT_TRUE(b.SetName("Leaving"));
}

// A kept look-up answers as the index would at every step: before the name exists, after it is
// given, taken away by a rename, given to another object, and after its holder dies.
TEST(AbstractName, KeptLookUpFollowsEveryChangeOfTheName) {
    NamedObjectLookup lookup("Watchtower");
    EXPECT_EQ(lookup.Get(), nullptr);
    auto a = std::make_unique<TestThing>();
    auto b = std::make_unique<TestThing>();
    ASSERT_TRUE(a->SetName("Watchtower"));
    EXPECT_EQ(lookup.Get(), a.get());
    EXPECT_EQ(lookup.Get(), a.get());
    ASSERT_TRUE(a->SetName("Gatehouse"));
    EXPECT_EQ(lookup.Get(), nullptr);
    ASSERT_TRUE(b->SetName("Watchtower"));
    EXPECT_EQ(lookup.Get(), b.get());
    b.reset();
    EXPECT_EQ(lookup.Get(), nullptr);
    // An unnamed object given a made-up name changes nothing for it.
    TestThing c;
    (void)c.GetName();
    EXPECT_EQ(lookup.Get(), nullptr);
}

TEST(AbstractName, GenerateUniqueName) {
    struct Case {
        const char* base;
        const char* taken;  // held by another object first, or null
        bool tryBaseFirst;
        const char* expected;
    };
    const Case cases[] = {
        {"3rdWave", nullptr, false, "a3rdWave_0001"},
        {"_12", nullptr, false, "a_0001"},
        {"", nullptr, false, "_0001"},
        {"LevelRecord_", "LevelRecord_0001", false, "LevelRecord_0002"},
        {"Spawner07", nullptr, false, "Spawner_0001"},
        {"Spawner07", nullptr, true, "Spawner07"},
        {"Spawner07", "Spawner07", true, "Spawner_0001"},
        {"big", "big_0001", false, "big_0002"},
    };
    for (const Case& c : cases) {
        TestThing other, thing;
        if (c.taken) {
            ASSERT_TRUE(other.SetName(c.taken));
        }
        thing.GenerateUniqueName(c.base, c.tryBaseFirst, 9999);
        EXPECT_EQ(thing.GetName(), c.expected) << "base " << c.base;
    }
}

TEST(AbstractName, GenerateUniqueNameKeepsMatchingNameAndStopsAtLimit) {
    TestThing thing;
    ASSERT_TRUE(thing.SetName("a7Gate"));
    thing.GenerateUniqueName("7Gate", false, 9999);  // "a7Gate" after the prefix: kept
    EXPECT_EQ(thing.GetName(), "a7Gate");

    TestThing one, two, last;
    ASSERT_TRUE(one.SetName("lim_0001"));
    ASSERT_TRUE(two.SetName("lim_0002"));
    last.GenerateUniqueName("lim", false, 3);  // tries 1 and 2 only
    EXPECT_FALSE(last.HasName());

    TestThing wide;
    wide.GenerateUniqueName("w", false, 9999);
    EXPECT_EQ(wide.GetName(), "w_0001");
}

// Many objects named from one base: each takes the lowest free number, as a search from the
// first number finds it, whatever was freed, renamed or taken by hand in between.
TEST(AbstractName, GeneratedNumbersFollowFreedAndTakenNames) {
    std::vector<std::unique_ptr<TestThing>> things;
    const auto generate = [&things](unsigned limit = 9999) {
        things.push_back(std::make_unique<TestThing>());
        things.back()->GenerateUniqueName("Quernstall", false, limit);
        return things.back()->HasName() ? things.back()->GetName() : std::string("(none)");
    };
    for (int i = 1; i <= 20; ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "Quernstall_%04d", i);
        ASSERT_EQ(generate(), expected);
    }

    things[4].reset();  // frees 5
    EXPECT_EQ(generate(), "Quernstall_0005");
    EXPECT_EQ(generate(), "Quernstall_0021");
    ASSERT_TRUE(things[2]->SetName("Quern"));  // frees 3
    EXPECT_EQ(generate(), "Quernstall_0003");
    TestThing byHand;
    ASSERT_TRUE(byHand.SetName("Quernstall_0023"));
    EXPECT_EQ(generate(), "Quernstall_0022");
    EXPECT_EQ(generate(), "Quernstall_0024");

    // One holding a numbered name of the base keeps it; one named otherwise takes the next.
    things[6]->GenerateUniqueName("Quernstall", false, 9999);
    EXPECT_EQ(things[6]->GetName(), "Quernstall_0007");
    things[2]->GenerateUniqueName("Quernstall", false, 9999);
    EXPECT_EQ(things[2]->GetName(), "Quernstall_0025");
    EXPECT_EQ(ObjectNameIndex::Instance().Find("Quern"), nullptr);

    // A limit below the free numbers leaves the object unnamed and the next search unharmed.
    EXPECT_EQ(generate(10), "(none)");
    things[11].reset();  // frees 12
    EXPECT_EQ(generate(12), "(none)");
    EXPECT_EQ(generate(13), "Quernstall_0012");
    EXPECT_EQ(generate(), "Quernstall_0026");
}

TEST(ObjectRegistryLive, FindLive) {
    auto thing = std::make_unique<TestThing>();
    Abstract* address = thing.get();
    EXPECT_EQ(Registry().FindLive(address), address);
    EXPECT_EQ(Registry().FindLive(nullptr), nullptr);
    EXPECT_EQ(Registry().FindLive(PendingMarker()), nullptr);
    const size_t before = Registry().GetLiveCount();
    thing.reset();
    EXPECT_EQ(Registry().GetLiveCount(), before - 1);
    EXPECT_EQ(Registry().FindLive(address), nullptr);

    TestThing untracked(true);
    EXPECT_EQ(Registry().FindLive(&untracked), nullptr);
    int notAnObject = 0;
    EXPECT_EQ(Registry().FindLive(&notAnObject), nullptr);
}

// While a script is built the newest objects enter the live set a few at a time: every
// question answers as if each had entered as it was made, and as it died, in either phase and
// across a change of phase.
TEST(ObjectRegistryLive, EveryObjectIsLiveFromItsMakingToItsDeath) {
    const int phaseBefore = Registry().GetPhase();
    for (int phase : {int(PHASE_BUILDING), int(PHASE_RUNNING)}) {
        SCOPED_TRACE(phase == PHASE_BUILDING ? "building" : "running");
        Registry().SetPhase(phase);
        const size_t before = Registry().GetLiveCount();
        std::vector<std::unique_ptr<TestThing>> things;
        auto check = [&] {
            size_t alive = 0;
            const std::vector<Abstract*> listed = Registry().GetLiveObjects();
            EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](Abstract* a, Abstract* b) {
                return uintptr_t(a) < uintptr_t(b);
            }));
            for (size_t i = 0; i < things.size(); ++i) {
                if (!things[i]) continue;
                ++alive;
                // Every third is untracked: alive, but never handed out.
                Abstract* expected = i % 3 == 2 ? nullptr : things[i].get();
                EXPECT_EQ(Registry().FindLive(things[i].get()), expected) << "object " << i;
                EXPECT_TRUE(std::binary_search(
                    listed.begin(), listed.end(), things[i].get(),
                    [](Abstract* a, Abstract* b) { return uintptr_t(a) < uintptr_t(b); }))
                    << "object " << i;
            }
            EXPECT_EQ(Registry().GetLiveCount(), before + alive);
        };
        for (size_t i = 0; i < 21; ++i) {
            things.push_back(std::make_unique<TestThing>(i % 3 == 2));
            check();
        }
        // The newest and the oldest die, then one made since, then objects of both phases.
        for (size_t i : {20u, 0u, 19u, 7u, 11u}) {
            const Abstract* address = things[i].get();
            things[i].reset();
            EXPECT_EQ(Registry().FindLive(address), nullptr) << "object " << i;
            check();
        }
        things.push_back(std::make_unique<TestThing>(false));  // often where one just died
        check();
        Registry().SetPhase(phase == PHASE_BUILDING ? PHASE_RUNNING : PHASE_BUILDING);
        check();
        things.clear();
        EXPECT_EQ(Registry().GetLiveCount(), before);
    }
    Registry().SetPhase(phaseBefore);
}

// A LivePointer answers from its memo only while nothing has died: any death, of its own
// object or another, makes it look again; a kept pointer of another type answers none.
TEST(ObjectRegistryLive, LivePointerLooksAgainAfterEveryDeath) {
    struct Special : TestThing {};
    auto thing = std::make_unique<TestThing>();
    auto bystander = std::make_unique<TestThing>();
    LivePointer<TestThing> kept(thing.get());
    LivePointer<Special> wrongKind(thing.get());
    EXPECT_EQ(kept.Get(), thing.get());
    EXPECT_EQ(wrongKind.Get(), nullptr);

    bystander.reset();
    EXPECT_EQ(kept.Get(), thing.get());
    thing.reset();
    EXPECT_EQ(kept.Get(), nullptr);
    EXPECT_NE(kept.GetRaw(), nullptr);  // the pointer is kept, never followed

    TestThing next;
    EXPECT_EQ(kept.Find(&next), &next);  // a memo aimed at another object checks it afresh
    EXPECT_EQ(kept.Find(nullptr), nullptr);
}

// A SerialPointer given its object as a T (or a class of T) answers as one given the object's
// Abstract: the object while it lives, none once it died; set to none, it keeps nothing.
TEST(ObjectRegistryLive, SerialPointerGivenATypedPointerAnswersAsGivenItsAbstract) {
    struct Special : TestThing {};
    auto special = std::make_unique<Special>();
    Abstract* abstract = special.get();
    const SerialPointer<TestThing> typed(special.get()), fromAbstract(abstract);
    const SerialPointer<Special> narrow(special.get());
    EXPECT_EQ(typed.Get(), special.get());
    EXPECT_EQ(fromAbstract.Get(), special.get());
    EXPECT_EQ(narrow.Get(), special.get());
    EXPECT_EQ(typed.GetRaw(), fromAbstract.GetRaw());
    special.reset();
    EXPECT_EQ(typed.Get(), nullptr);
    EXPECT_EQ(fromAbstract.Get(), nullptr);
    EXPECT_EQ(narrow.Get(), nullptr);

    auto next = std::make_unique<Special>();
    SerialPointer<TestThing> kept;
    kept.Set(next.get());
    EXPECT_EQ(kept.Get(), next.get());
    kept.Set(static_cast<Special*>(nullptr));
    EXPECT_FALSE(kept.IsSet());
    EXPECT_EQ(kept.Get(), nullptr);
}

TEST(ObjectRegistryLive, SerialNumbersRise) {
    TestThing a, b;
    EXPECT_EQ(b.GetSerialNumber(), a.GetSerialNumber() + 1);
}

// A reference read before its object exists waits, binds when the name appears, waits again
// when the object dies and binds to the next object of that name.
TEST(ObjectRegistryReferences, PendingBindOrphanRebind) {
    PQVariableAbstractRef ref("Target");
    EXPECT_TRUE(ref.FromString("Tank01", false));
    EXPECT_EQ(ref.GetState(), PQVariableAbstractRef::STATE_WAITING);
    EXPECT_EQ(Registry().GetPendingCount("Tank01"), 1u);

    auto tank = std::make_unique<TestThing>();
    ASSERT_TRUE(tank->SetName("Tank01"));
    EXPECT_EQ(ref.GetState(), PQVariableAbstractRef::STATE_BOUND);
    EXPECT_EQ(ref.GetTarget(), tank.get());
    EXPECT_EQ(Registry().GetPendingCount("Tank01"), 0u);

    tank.reset();
    EXPECT_EQ(ref.GetState(), PQVariableAbstractRef::STATE_ORPHANED);
    EXPECT_EQ(ref.GetTarget(), nullptr);
    EXPECT_EQ(ref.ToString(), "Tank01");
    EXPECT_EQ(Registry().GetPendingCount("Tank01"), 1u);

    TestThing second;
    ASSERT_TRUE(second.SetName("Tank01"));
    EXPECT_EQ(ref.GetTarget(), &second);
}

// A new name is looked for among the waiting references only when some wait under a name of
// its kind (a hash): more names wait here than there are kinds, so many share one, and the
// count of each kind must follow every reference that starts or stops waiting.
TEST(ObjectRegistryReferences, EveryNameBindsTheReferencesWaitingForItAlone) {
    constexpr int kNames = 6000;
    auto name = [](int i) { return "Crate" + std::to_string(i); };
    std::vector<std::unique_ptr<PQVariableAbstractRef>> refs;
    for (int i = 0; i < kNames; ++i) {
        refs.push_back(std::make_unique<PQVariableAbstractRef>("Target"));
        ASSERT_TRUE(refs.back()->FromString(name(i), false));
        // A copy waits beside its original (filed by the original's position).
        refs.push_back(std::make_unique<PQVariableAbstractRef>(*refs.back()));
    }
    // Names whose references stop waiting: every third loses one, every fifth both.
    for (int i = 0; i < kNames; ++i) {
        if (i % 5 == 0) refs[2 * i]->FromString("_NULL_", false);
        if (i % 3 == 0 || i % 5 == 0) refs[2 * i + 1].reset();
    }
    std::vector<std::unique_ptr<TestThing>> things;
    for (int i = 0; i < kNames; ++i) {
        things.push_back(std::make_unique<TestThing>());
        ASSERT_TRUE(things.back()->SetName(name(i)));
        EXPECT_EQ(Registry().GetPendingCount(name(i)), 0u) << name(i);
        for (int copy = 0; copy < 2; ++copy) {
            const auto& ref = refs[2 * i + copy];
            if (!ref) continue;
            const bool waited = !(i % 5 == 0);
            EXPECT_EQ(ref->GetTarget(), waited ? things.back().get() : nullptr) << name(i);
        }
    }
    // Waiting again once their objects go, and bound again by the next of each name.
    things.clear();
    size_t waiting = 0;
    for (const auto& ref : refs) waiting += ref && ref->GetState() == PQVariableAbstractRef::STATE_ORPHANED;
    EXPECT_EQ(Registry().GetPendingCount(), waiting);
    TestThing again;
    ASSERT_TRUE(again.SetName(name(1)));
    EXPECT_EQ(refs[2]->GetTarget(), &again);
    EXPECT_EQ(refs[3]->GetTarget(), &again);
    refs.clear();
    EXPECT_EQ(Registry().GetPendingCount(), 0u);
}

// Binding a reference runs its hook, and what the hooks do (taking counts, loading) must happen
// in the same order on every load: the references waiting under a name are bound in the order
// they began to wait, a copy just before the reference it copies, whichever left the list.
TEST(ObjectRegistryReferences, WaitingReferencesBindInTheOrderTheyBeganToWait) {
    struct Recorder : PQVariableAbstractRef {
        Recorder(std::vector<int>& bound, int id) : PQVariableAbstractRef("Target"), log(bound), id(id) {}
        Recorder(const Recorder& original, int id) : PQVariableAbstractRef(original), log(original.log), id(id) {}
        void Resolve() override { log.push_back(id); }
        std::vector<int>& log;
        int id;
    };
    std::vector<int> bound;
    Recorder first(bound, 1), second(bound, 2), fourth(bound, 4), fifth(bound, 5), last(bound, 7);
    first.FromString("Mast", false);
    second.FromString("Mast", false);
    Recorder copy(second, 3);
    fourth.FromString("Mast", false);
    Recorder other(bound, 9);
    other.FromString("Keel", false);
    fifth.FromString("Mast", false);
    Recorder copyOfLast(fifth, 6);  // its original later waits under another name: the copy stays
    last.FromString("Mast", false);
    second.FromString("_NULL_", false);  // from the middle
    fifth.FromString("Keel", false);
    EXPECT_EQ(Registry().GetPendingCount("Mast"), 5u);
    EXPECT_EQ(Registry().GetPendingCount("Keel"), 2u);

    TestThing mast;
    ASSERT_TRUE(mast.SetName("Mast"));
    EXPECT_EQ(bound, (std::vector<int>{1, 3, 4, 6, 7}));
    EXPECT_EQ(Registry().GetPendingCount("Mast"), 0u);
    EXPECT_EQ(Registry().GetPendingCount("Keel"), 2u);

    // A name whose list emptied starts a new one.
    Recorder late(bound, 8);
    late.FromString("Spar", false);
    late.FromString("_NULL_", false);
    late.FromString("Spar", false);
    EXPECT_EQ(Registry().GetPendingCount("Spar"), 1u);
    TestThing spar;
    ASSERT_TRUE(spar.SetName("Spar"));
    EXPECT_EQ(bound.back(), 8);
}

TEST(ObjectRegistryReferences, DeletingTargetLeavesEveryReferencePending) {
    auto target = std::make_unique<TestThing>();
    ASSERT_TRUE(target->SetName("Bunker"));
    PQVariableAbstractRef refs[3];
    for (auto& ref : refs) ASSERT_TRUE(ref.Set(target.get()));
    EXPECT_EQ(target->GetBackReferences().size(), 3u);

    target.reset();
    EXPECT_EQ(Registry().GetPendingCount("Bunker"), 3u);
    for (auto& ref : refs) {
        EXPECT_EQ(ref.GetState(), PQVariableAbstractRef::STATE_ORPHANED);
        EXPECT_EQ(ref.GetTarget(), nullptr);
        EXPECT_EQ(ref.ToString(), "Bunker");
    }
    // Leaving the pending references by kept position: destroying the references empties it.
    refs[1].FromString("_NULL_", false);
    EXPECT_EQ(Registry().GetPendingCount("Bunker"), 2u);
}

TEST(ObjectRegistryReferences, DestroyedReferencesLeaveEverySet) {
    TestThing target;
    ASSERT_TRUE(target.SetName("Holder"));
    {
        PQVariableAbstractRef bound, waiting;
        bound.Set(&target);
        waiting.FromString("NobodyYet", false);
        PQVariableAbstractRef copy(bound);  // a second entry in the back-reference set
        EXPECT_EQ(target.GetBackReferences().size(), 2u);
        EXPECT_EQ(Registry().GetPendingCount("NobodyYet"), 1u);
    }
    EXPECT_TRUE(target.GetBackReferences().empty());
    EXPECT_EQ(Registry().GetPendingCount("NobodyYet"), 0u);
}

TEST(ObjectRegistryReferences, RenameUpdatesKeptNamesAndBindsWaiters) {
    TestThing a;
    ASSERT_TRUE(a.SetName("A"));
    PQVariableAbstractRef toA, waitingForB, waitingForB2;
    toA.Set(&a);
    waitingForB.FromString("B", false);
    waitingForB2.FromString("B", false);

    ASSERT_TRUE(a.SetName("B"));
    EXPECT_EQ(toA.ToString(), "B");
    EXPECT_EQ(waitingForB.GetTarget(), &a);
    EXPECT_EQ(waitingForB2.GetTarget(), &a);
    EXPECT_EQ(Registry().GetPendingCount("B"), 0u);
    EXPECT_EQ(a.GetBackReferences().size(), 3u);
}

// The pending marker handed out during quick saves never reaches a caller as an object.
TEST(ObjectRegistryReferences, PendingMarkerOnlyThroughFindLive) {
    PhaseGuard guard;
    PQVariableAbstractRef waiting, empty, nulled;
    waiting.FromString("NotBuiltYet", false);
    nulled.Set(nullptr);
    nulled.FromString("_NULL_", false);

    Registry().SetPhase(PHASE_QUICKSAVE_READ);
    EXPECT_EQ(waiting.GetTarget(), PendingMarker());
    EXPECT_EQ(nulled.GetTarget(), PendingMarker());  // "_NULL_" is a name
    EXPECT_EQ(empty.GetTarget(), nullptr);
    EXPECT_EQ(waiting.GetTargetAs<TestThing>(), nullptr);
    EXPECT_EQ(Registry().FindLiveAs<TestThing>(waiting.GetTarget()), nullptr);

    // Setting the marker as a target empties the reference instead of storing it.
    PQVariableAbstractRef given;
    EXPECT_FALSE(given.Set(PendingMarker()));
    EXPECT_EQ(given.GetState(), PQVariableAbstractRef::STATE_EMPTY);
    EXPECT_EQ(given.ToString(), "_NULL_");

    Registry().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(waiting.GetTarget(), nullptr);
}

TEST(ObjectRegistryPhase, PackagePhaseHookRunsBeforeTheStore) {
    PhaseGuard guard;
    static int seenPhase = -1;
    ObjectRegistry::SetPackagePhaseHook([] { seenPhase = ObjectRegistry::Instance().GetPhase(); });
    Registry().SetPhase(PHASE_SESSION);
    Registry().SetPhase(PHASE_PACKAGE);
    EXPECT_EQ(seenPhase, PHASE_SESSION);
    EXPECT_EQ(Registry().GetPhase(), PHASE_PACKAGE);
    seenPhase = -1;
    Registry().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(seenPhase, -1);
    ObjectRegistry::SetPackagePhaseHook(nullptr);
}

TEST(ObjectRegistryReflect, ReflectAllBuildsMissingSetsFromFields) {
    TestThing fresh, edited;
    fresh.m_Health = 42.0f;
    edited.GetVariableSet()->FindAs<PQVariableFloat>("Health")->SetValue(7.0f);

    Registry().ReflectAll();
    EXPECT_TRUE(fresh.HasName());
    EXPECT_EQ(fresh.m_Writes, 1);  // no set yet: written first
    EXPECT_EQ(fresh.m_Reads, 1);
    EXPECT_FLOAT_EQ(fresh.m_Health, 42.0f);  // reading back changes nothing
    EXPECT_EQ(edited.m_Writes, 0);           // had a set: read as it stands
    EXPECT_FLOAT_EQ(edited.m_Health, 7.0f);

    Registry().FreeAllVariableSets();
    EXPECT_EQ(fresh.FindVariableSet(), nullptr);
    EXPECT_EQ(edited.FindVariableSet(), nullptr);
}

TEST(AbstractObservers, OnlyLivingObserversAreTold) {
    auto watched = std::make_unique<TestThing>();
    TestThing observer;
    auto gone = std::make_unique<TestThing>();
    watched->AddObserver(&observer);
    watched->AddObserver(gone.get());
    gone.reset();  // a stale observer pointer stays in the set
    Abstract* address = watched.get();
    watched.reset();
    EXPECT_EQ(observer.m_LastObservedDeleted, address);
}

TEST(AbstractText, VariablesByName) {
    TestThing thing;
    EXPECT_EQ(thing.GetVariableText("Health", ""), "100");
    EXPECT_EQ(thing.GetVariableText("Nothing", ""), "Not found");
    thing.SetOwnVariableText("Health", "55.5", "");
    EXPECT_FLOAT_EQ(thing.m_Health, 55.5f);
    EXPECT_EQ(thing.GetVariableText("Health", "OtherSet"), "Not found");
}

TEST(AbstractText, WriteTextLayout) {
    TestThing bare;
    ASSERT_TRUE(bare.SetName("Bare"));
    bare.FreeVariableSet();
    // WriteVariables of this class makes its set; an object without one writes no members.
    struct NoSet : Abstract {
        PQ_DECLARE_CLASS(NoSet)
    public:
        void DeclareVariables() override {}
        void ReadVariables() override {}
        void WriteVariables() override {}
    } empty;
    ASSERT_TRUE(empty.SetName("Empty"));
    std::ostringstream out;
    empty.WriteText(out, 0);
    const std::string rule = "// " + std::string(70, '-') + "\n";
    EXPECT_EQ(out.str(), rule +
                             "// -- Empty -- class_NoSet\n\n"
                             "class_NoSet:\n{\n__GUID: { \"Empty\" }\n}\n\n");

    std::ostringstream deep;
    bare.WriteText(deep, 1);
    EXPECT_EQ(deep.str(), rule +
                              "// -- Bare -- class_TestThing\n\n"
                              "\tclass_TestThing:\n\t{\n\t__GUID: { \"Bare\" }\n"
                              "\t\t\tHealth: { \"100\" }\n\t}\n\n");
}

TEST(AbstractText, ObjectSetWritesEachObjectOnce) {
    TestThing a;
    ASSERT_TRUE(a.SetName("OnlyOnce"));
    ObjectSet set;
    set.Add(&a);
    set.Add(&a);
    EXPECT_EQ(set.GetCount(), 1u);
    std::ostringstream out;
    set.WriteAll(out);
    EXPECT_EQ(out.str().find("OnlyOnce\" }"), out.str().rfind("OnlyOnce\" }"));
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0u);
}

}  // namespace
