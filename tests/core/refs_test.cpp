// Reference variables: every move of the state table, the hooks, locks, copies, the quick-save
// phases and lists of references.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/PQVariableList.h"
#include "objmodel_support.h"

namespace {

ObjectRegistry& RefsRegistry() {
    return ObjectRegistry::Instance();
}

// Counts the registry's calls of the two hooks.
class CountingRef : public PQVariableAbstractRef {
public:
    using PQVariableAbstractRef::PQVariableAbstractRef;
    void Resolve() override { ++m_Resolved; }
    void Clear() override { ++m_Cleared; }
    int m_Resolved = 0;
    int m_Cleared = 0;
};

// The invariant: bound references are in their target's back-reference set, waiting and
// orphaned ones among the pending references under their kept name, empty ones in neither.
void ExpectFiled(const PQVariableAbstractRef& ref) {
    int state = ref.GetState();
    Abstract* target = ref.GetBoundTarget();
    if (state == PQVariableAbstractRef::STATE_BOUND) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetBackReferences().count(const_cast<PQVariableAbstractRef*>(&ref)), 1u);
        EXPECT_EQ(ref.GetKeptName(), target->GetName());
    } else {
        EXPECT_EQ(target, nullptr);
    }
    if (state == PQVariableAbstractRef::STATE_WAITING ||
        state == PQVariableAbstractRef::STATE_ORPHANED) {
        ASSERT_GT(RefsRegistry().GetPendingCount(ref.GetKeptName()), 0u);
        auto position = ref.GetPendingPosition();
        EXPECT_EQ(ObjectRegistry::GetPendingReference(position), &ref);
        EXPECT_EQ(ObjectRegistry::GetPendingName(position), ref.GetKeptName());
    }
}

// Every assignment from every starting state. Objects "RefA" (the first target) and "RefB"
// live for the whole table; "RefNobody" is never taken.
TEST(ReferenceStates, EveryAssignmentFromEveryState) {
    TestThing a, b;
    ASSERT_TRUE(a.SetName("RefA"));
    ASSERT_TRUE(b.SetName("RefB"));
    int notAnObject = 0;
    Abstract* notLive = reinterpret_cast<Abstract*>(&notAnObject);

    struct Start {
        const char* name;
        std::function<void(PQVariableAbstractRef&)> make;
        int state;
        std::string keptName;
    };
    const std::vector<Start> starts = {
        {"new", [](PQVariableAbstractRef&) {}, 0, ""},
        {"emptied",
         [&](PQVariableAbstractRef& r) {
             r.Set(&a);
             r.Set(nullptr);
         },
         0, "_NULL_"},
        {"waiting", [](PQVariableAbstractRef& r) { r.FromString("RefNobody", false); }, 1,
         "RefNobody"},
        {"bound", [&](PQVariableAbstractRef& r) { r.Set(&a); }, 2, "RefA"},
        {"orphaned",
         [](PQVariableAbstractRef& r) {
             TestThing gone;
             gone.SetName("RefGone");
             r.Set(&gone);
         },
         3, "RefGone"},
    };

    struct Step {
        const char* name;
        std::function<bool(PQVariableAbstractRef&)> apply;
        // -1: the reference keeps its starting state and name.
        int state;
        const char* keptName;
        bool result;
    };
    const std::vector<Step> steps = {
        {"Set(other)", [&](PQVariableAbstractRef& r) { return r.Set(&b); }, 2, "RefB", true},
        {"Set(marker)", [](PQVariableAbstractRef& r) { return r.Set(PendingMarker()); }, 0,
         "_NULL_", false},
        {"Set(not live)", [&](PQVariableAbstractRef& r) { return r.Set(notLive); }, 0, "_NULL_",
         false},
        {"FromString(_NULL_)",
         [](PQVariableAbstractRef& r) { return r.FromString("_NULL_", false); }, 0, "_NULL_",
         false},
        {"FromString(unknown)",
         [](PQVariableAbstractRef& r) { return r.FromString("RefNobody2", false); }, 1,
         "RefNobody2", true},
        {"FromString(held)", [](PQVariableAbstractRef& r) { return r.FromString("RefB", false); },
         2, "RefB", true},
        {"FromString(empty)", [](PQVariableAbstractRef& r) { return r.FromString("", false); }, 1,
         "", true},
    };

    for (const Start& start : starts) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(start.name) + " then " + step.name);
            PQVariableAbstractRef ref("Ref");
            start.make(ref);
            ASSERT_EQ(ref.GetState(), start.state);
            ASSERT_EQ(ref.GetKeptName(), start.keptName);
            EXPECT_EQ(step.apply(ref), step.result);
            EXPECT_EQ(ref.GetState(), step.state);
            EXPECT_EQ(ref.GetKeptName(), step.keptName);
            EXPECT_EQ(ref.ToString(), step.keptName);
            ExpectFiled(ref);
        }

        // Set(none): empties only a bound reference; any other keeps state and name.
        SCOPED_TRACE(std::string(start.name) + " then Set(none)");
        PQVariableAbstractRef ref("Ref");
        start.make(ref);
        bool wasBound = ref.GetState() == PQVariableAbstractRef::STATE_BOUND;
        EXPECT_EQ(ref.Set(nullptr), !wasBound);
        EXPECT_EQ(ref.GetState(), wasBound ? 0 : start.state);
        EXPECT_EQ(ref.GetKeptName(), wasBound ? "_NULL_" : start.keptName);
        ExpectFiled(ref);
    }
    EXPECT_EQ(RefsRegistry().GetPendingCount("RefNobody"), 0u);
    EXPECT_EQ(RefsRegistry().GetPendingCount("RefGone"), 0u);
    EXPECT_TRUE(a.GetBackReferences().empty());
    EXPECT_TRUE(b.GetBackReferences().empty());
}

// The registry's moves: waiting binds when the name is taken, the target's death orphans the
// reference under the same name, and the next object of that name binds it again.
TEST(ReferenceStates, HooksRunOnBindAndDeathOnly) {
    CountingRef ref("Door");
    EXPECT_TRUE(ref.FromString("Door01", false));
    EXPECT_EQ(ref.GetState(), PQVariableAbstractRef::STATE_WAITING);

    auto door = std::make_unique<TestThing>();
    ASSERT_TRUE(door->SetName("Door01"));
    EXPECT_EQ(ref.GetState(), PQVariableAbstractRef::STATE_BOUND);
    EXPECT_EQ(ref.GetTarget(), door.get());
    EXPECT_EQ(ref.m_Resolved, 1);
    EXPECT_EQ(ref.m_Cleared, 0);

    door.reset();
    EXPECT_EQ(ref.GetState(), PQVariableAbstractRef::STATE_ORPHANED);
    EXPECT_EQ(ref.GetKeptName(), "Door01");
    EXPECT_EQ(ref.m_Cleared, 1);
    ExpectFiled(ref);

    TestThing again;
    ASSERT_TRUE(again.SetName("Door01"));
    EXPECT_EQ(ref.GetTarget(), &again);
    EXPECT_EQ(ref.m_Resolved, 2);

    // Binding straight away by name, or by Set, is the reference's own move: no hook.
    CountingRef direct, set;
    EXPECT_TRUE(direct.FromString("Door01", false));
    EXPECT_TRUE(set.Set(&again));
    EXPECT_EQ(direct.GetState(), PQVariableAbstractRef::STATE_BOUND);
    EXPECT_EQ(direct.m_Resolved + set.m_Resolved, 0);
}

// An untracked object can hold a name, but its death tells no reference: binding it by name
// would leave a dangling target, so the reference waits instead.
TEST(ReferenceStates, UntrackedNamedObjectIsNeverBound) {
    PQVariableAbstractRef ref;
    {
        TestThing untracked(true);
        ASSERT_TRUE(untracked.SetName("RefUntracked"));
        EXPECT_TRUE(ref.FromString("RefUntracked", false));
        EXPECT_EQ(ref.GetState(), PQVariableAbstractRef::STATE_WAITING);
        EXPECT_EQ(ref.GetTarget(), nullptr);
        EXPECT_FALSE(ref.Set(&untracked));
    }
    EXPECT_EQ(ref.GetTarget(), nullptr);
    TestThing tracked;
    ASSERT_TRUE(tracked.SetName("RefUntracked"));
    ref.FromString("RefUntracked", false);
    EXPECT_EQ(ref.GetTarget(), &tracked);
}

TEST(ReferenceStates, LockAgainstValidation) {
    TestThing a, b;
    PQVariableAbstractRef ref("Locked");
    ref.Set(&a);
    ref.SetLockState(2);

    EXPECT_TRUE(ref.Set(&a));  // the current target: nothing to refuse
    auto expectThrows = [&](const std::function<void()>& assign) {
        try {
            assign();
            ADD_FAILURE() << "a locked reference must refuse";
        } catch (const std::string& message) {
            EXPECT_EQ(message, "Variable locked - cannot assign by validation\n");
        }
        EXPECT_EQ(ref.GetTarget(), &a);
        ExpectFiled(ref);
    };
    expectThrows([&] { ref.Set(&b); });
    expectThrows([&] { ref.Set(nullptr); });
    expectThrows([&] { ref.FromString("_NULL_", false); });

    EXPECT_TRUE(ref.Set(&b, true));
    EXPECT_TRUE(ref.FromString(a.GetName(), true));
    EXPECT_EQ(ref.GetTarget(), &a);
}

TEST(ReferenceCopies, CopyAssignAndClone) {
    TestThing target;
    ASSERT_TRUE(target.SetName("RefCopied"));
    PQVariableAbstractRef bound("Owner");
    bound.Set(&target);
    bound.SetLockState(2);
    PQVariableAbstractRef waiting("Next");
    waiting.FromString("RefCopyWaits", false);

    {
        PQVariableAbstractRef copy(bound);
        EXPECT_EQ(copy.GetName(), "Owner");
        EXPECT_EQ(copy.GetLockState(), 0);
        EXPECT_EQ(target.GetBackReferences().size(), 2u);
        PQVariableAbstractRef waitingCopy(waiting);
        EXPECT_EQ(RefsRegistry().GetPendingCount("RefCopyWaits"), 2u);
        ExpectFiled(waitingCopy);
    }
    EXPECT_EQ(target.GetBackReferences().size(), 1u);
    EXPECT_EQ(bound.GetTarget(), &target);
    EXPECT_EQ(RefsRegistry().GetPendingCount("RefCopyWaits"), 1u);

    // Assign takes the other's variable name too, but never its lock.
    PQVariableAbstractRef assigned("Mine");
    assigned.FromString("RefCopyWaits", false);
    assigned.Assign(bound);
    EXPECT_EQ(assigned.GetName(), "Owner");
    EXPECT_EQ(assigned.GetLockState(), 0);
    EXPECT_EQ(assigned.GetTarget(), &target);
    EXPECT_EQ(RefsRegistry().GetPendingCount("RefCopyWaits"), 1u);
    assigned.Assign(assigned);
    ExpectFiled(assigned);
    assigned.Assign(waiting);
    EXPECT_EQ(assigned.GetState(), PQVariableAbstractRef::STATE_WAITING);
    EXPECT_EQ(RefsRegistry().GetPendingCount("RefCopyWaits"), 2u);
    ExpectFiled(assigned);

    std::unique_ptr<PQVariable> clone(bound.Clone());
    auto* cloned = dynamic_cast<PQVariableAbstractRef*>(clone.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetLockState(), 2);
    EXPECT_EQ(cloned->GetTarget(), &target);
    EXPECT_EQ(target.GetBackReferences().size(), 2u);  // bound and its clone
}

// During quick saves (4) and loads (5) a reference that holds a name but no object answers the
// pending marker; anything else answers its target or none.
TEST(ReferencePhases, GetTargetAndKeptDeletedName) {
    PhaseGuard guard;
    TestThing target;
    ASSERT_TRUE(target.SetName("RefPhased"));
    PQVariableAbstractRef fresh, nulled, waiting, bound;
    nulled.Set(&target);
    nulled.Set(nullptr);
    waiting.FromString("RefPhaseWaits", false);
    bound.Set(&target);

    struct Case {
        int phase;
        Abstract* fresh;
        Abstract* nulled;
        Abstract* waiting;
    };
    for (const Case& c : {Case{PHASE_RUNNING, nullptr, nullptr, nullptr},
                          Case{PHASE_SESSION, nullptr, nullptr, nullptr},
                          Case{PHASE_QUICKSAVE_WRITE, nullptr, PendingMarker(), PendingMarker()},
                          Case{PHASE_QUICKSAVE_READ, nullptr, PendingMarker(), PendingMarker()}}) {
        SCOPED_TRACE(c.phase);
        RefsRegistry().SetPhase(c.phase);
        EXPECT_EQ(fresh.GetTarget(), c.fresh);
        EXPECT_EQ(nulled.GetTarget(), c.nulled);
        EXPECT_EQ(waiting.GetTarget(), c.waiting);
        EXPECT_EQ(bound.GetTarget(), &target);
        EXPECT_EQ(waiting.GetTargetAs<TestThing>(), nullptr);
    }

    // A class that stores the marker in its field and writes it back empties the reference; it
    // never touches the marker as an object.
    RefsRegistry().SetPhase(PHASE_QUICKSAVE_READ);
    Abstract* field = waiting.GetTarget();
    EXPECT_FALSE(waiting.Set(field));
    EXPECT_EQ(waiting.GetKeptName(), "_NULL_");

    // An object whose name is empty leaves nothing to keep: quick saves keep a placeholder.
    TestThing blank;
    ASSERT_TRUE(blank.SetName(""));
    PQVariableAbstractRef keeps;
    for (int phase : {PHASE_QUICKSAVE_WRITE, PHASE_QUICKSAVE_READ}) {
        RefsRegistry().SetPhase(phase);
        keeps.Set(nullptr, true);
        EXPECT_TRUE(keeps.SetKeepDeletedName(&blank));
        EXPECT_EQ(keeps.GetKeptName(), "_DELETED_OBJECT_");
        keeps.Set(&target);
    }
    RefsRegistry().SetPhase(PHASE_RUNNING);
    keeps.Set(&target);
    EXPECT_TRUE(keeps.SetKeepDeletedName(&blank));
    EXPECT_EQ(keeps.GetKeptName(), "");
    // No object given: nothing to keep, also during a quick save.
    RefsRegistry().SetPhase(PHASE_QUICKSAVE_WRITE);
    PQVariableAbstractRef none;
    EXPECT_TRUE(none.SetKeepDeletedName(nullptr));
    EXPECT_EQ(none.GetKeptName(), "");
}

// List elements are full references: they wait, bind, orphan and rebind like single ones, also
// after the list's storage has moved.
TEST(ReferenceLists, ElementsFollowTheirTargets) {
    PQVariableListAbstractRef links("Links");
    const int count = 40;  // enough to make the storage move several times
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(links.Append("RefLink" + std::to_string(i % 4), false) || i >= 4);
        links.AppendFromString("e", "RefLink" + std::to_string(i % 4), false);
    }
    EXPECT_EQ(links.GetCount(), 4u + count);
    for (size_t i = 0; i < links.GetCount(); ++i) ExpectFiled(links.At(i));

    auto first = std::make_unique<TestThing>();
    ASSERT_TRUE(first->SetName("RefLink0"));
    EXPECT_EQ(first->GetBackReferences().size(), 1u + count / 4);
    EXPECT_EQ(links.At(0).GetTarget(), first.get());
    first.reset();
    EXPECT_EQ(links.At(0).GetState(), PQVariableAbstractRef::STATE_ORPHANED);
    TestThing second;
    ASSERT_TRUE(second.SetName("RefLink0"));
    EXPECT_EQ(links.At(0).GetTarget(), &second);

    // Copying as text re-reads every element: the target list holds each name as often.
    PQVariableListAbstractRef copy("Copy");
    links.CopyTo(copy, false);
    EXPECT_EQ(copy.GetCount(), links.GetCount());
    EXPECT_EQ(second.GetBackReferences().size(), 2u * (1 + count / 4));

    std::ostringstream out;
    PQVariableListAbstractRef small("Targets");
    small.Append("A", false);
    small.Append("_NULL_", false);
    small.Append("B", false);
    small.WriteText(out, 2);
    EXPECT_EQ(out.str(), "\t\tTargets: { [ \"A\" , \"B\" ] }\n");

    links.Clear();
    copy.Clear();
    EXPECT_TRUE(second.GetBackReferences().empty());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(RefsRegistry().GetPendingCount("RefLink" + std::to_string(i)), 0u);
    }
}

}  // namespace
