// Per-frame processing: the three process lists, deferred deactivation and what may happen to
// other objects while the pass walks the lists.
#include "game/objects/Processable.h"

#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "game/objects/EventSetActive.h"
#include "game/objects/GameObject.h"
#include "session_support.h"
#include "tests/support/AnswerDigest.h"

namespace {

using session_test::SessionTest;

// The workers append to this one log from Process, from activation changes and from their
// destructors, so its order shows how those calls interleave. The tests clear it right before the
// step they measure, which drops entries left by set-up.
std::vector<std::string> g_Log;

// A level object that logs its calls and runs a scripted action in its own Process.
class Worker : public GameObject, public Processable {
    PQ_DECLARE_CLASS(Worker)
public:
    // The group is set while the object is still being constructed, so a worker for group 2 must
    // end up in that list alone and not stay in group 0, the default.
    explicit Worker(std::string tag, int group = 0) : m_Tag(std::move(tag)) {
        SetProcessGroup(group);
    }
    // The destructor logs too, so a frame's log shows the point in the pass where an object died:
    // "A | ~B | C" means B went during A's call and was never processed.
    ~Worker() override { g_Log.push_back("~" + m_Tag); }
    void Process() override {
        g_Log.push_back(m_Tag);
        if (m_Action) {
            // The action may delete this worker, and m_Action with it. Running a copy held on the
            // stack keeps the function alive until it returns, and no member is touched after the
            // call. For the same reason m_Action is cleared before the call and not after it.
            auto action = m_Action;
            if (m_Once) m_Action = nullptr;
            action(*this);
        }
    }
    void OnProcessActiveChanged(bool active) override {
        g_Log.push_back(m_Tag + (active ? " on" : " off"));
    }
    // Puts the worker in the blocked state, in which SetActive(true) is refused without a
    // callback.
    void Block() { SetBlocked(true); }

    std::string m_Tag;
    std::function<void(Worker&)> m_Action;
    // True drops the action after its first run, so later frames show only its lasting effect. The
    // churn test sets it to false to have every worker act in each frame.
    bool m_Once = true;
};

// Joins the entries into the form the expected frames are written in: "A" and "B off" give "A | B
// off". An empty log gives an empty string, which is what a paused frame is compared with.
std::string JoinedLog(const std::vector<std::string>& parts) {
    std::ostringstream out;
    for (size_t i = 0; i < parts.size(); ++i) out << (i ? " | " : "") << parts[i];
    return out.str();
}

using Workers = std::map<std::string, Worker*>;

struct Case {
    const char* name;
    // Makes the workers (in list order) and sets their actions.
    std::function<void(Workers&)> setup;
    // One log per frame, "-" for a frame with the clock paused.
    std::vector<std::string> frames;
    // Group of each worker, or "x" for unlisted, after the last frame.
    std::map<std::string, std::string> listed;
};

class ProcessableTest : public SessionTest {};

TEST_F(ProcessableTest, PassesFollowTheirRules) {
    const Case cases[] = {
        {"a new processable is active in group 0",
         [](Workers& w) { w["A"] = new Worker("A"); },
         {"A"},
         {{"A", "0"}}},
        {"a constructor that sets group 2 lists it in group 2 only",
         [](Workers& w) {
             // P is made first but logged second: group 0 is walked before group 2, whatever the
             // order of creation.
             w["P"] = new Worker("P", 2);
             w["A"] = new Worker("A");
         },
         {"A | P"},
         {{"P", "2"}, {"A", "0"}}},
        {"deactivating itself waits for the next frame's events",
         [](Workers& w) {
             w["A"] = new Worker("A");
             w["B"] = new Worker("B");
             // A call to SetActive(false) from the object's own Process only queues the change.
             // The first frame therefore has no "A off"; it comes at the start of the second,
             // before B runs, and A is not processed again.
             w["A"]->m_Action = [](Worker& self) { self.SetActive(false); };
         },
         {"A | B", "A off | B"},
         {{"A", "x"}, {"B", "0"}}},
        {"reactivated later in the same pass, it still goes",
         [](Workers& w) {
             Worker* a = w["A"] = new Worker("A");
             w["B"] = new Worker("B");
             a->m_Action = [](Worker& self) { self.SetActive(false); };
             // A is still active at this point because its deactivation is only queued, so asking
             // for true changes nothing and does not withdraw the queued change.
             w["B"]->m_Action = [a](Worker&) { a->SetActive(true); };
         },
         {"A | B", "A off | B"},
         {{"A", "x"}, {"B", "0"}}},
        {"an object deactivated by another's call is skipped, the next still runs",
         [](Workers& w) {
             w["A"] = new Worker("A");
             Worker* b = w["B"] = new Worker("B");
             w["C"] = new Worker("C");
             // Unlike a switch from the object's own call, one made by another object takes effect
             // at once: "B off" is logged in the middle of the pass, and the walk goes on to C.
             w["A"]->m_Action = [b](Worker&) { b->SetActive(false); };
         },
         {"A | B off | C"},
         {{"A", "0"}, {"B", "x"}, {"C", "0"}}},
        {"a group change in the object's own call is dropped",
         [](Workers& w) {
             w["A"] = new Worker("A");
             w["A"]->m_Action = [](Worker& self) { self.SetProcessGroup(2); };
         },
         {"A", "A"},
         {{"A", "0"}}},
        {"an object moved to group 2 while group 0 is walked runs in the same frame",
         [](Workers& w) {
             w["A"] = new Worker("A");
             Worker* b = w["B"] = new Worker("B");
             // B has not been reached yet when it leaves group 0, so the walk meets it only in
             // group 2 and it runs once in the frame, not twice.
             w["A"]->m_Action = [b](Worker&) { b->SetProcessGroup(2); };
         },
         {"A | B", "A | B"},
         {{"A", "0"}, {"B", "2"}}},
        {"an object added to group 2 during the pass runs in the same frame",
         [](Workers& w) {
             w["A"] = new Worker("A");
             // N is made after the workers were named, so it has no registry name and the table
             // below cannot ask for it. Its place in the second frame's log shows that it stayed
             // listed.
             w["A"]->m_Action = [](Worker&) { new Worker("N", 2); };
         },
         {"A | N", "A | N"},
         {{"A", "0"}}},
        {"an object added to group 0 during group 2's walk waits for the next frame",
         [](Workers& w) {
             w["P"] = new Worker("P", 2);
             w["P"]->m_Action = [](Worker&) { new Worker("N"); };
         },
         {"P", "N | P"},
         {{"P", "2"}}},
        {"nothing runs while paused, and a deferred deactivation waits",
         [](Workers& w) {
             w["A"] = new Worker("A");
             // The two paused frames log nothing at all, so the queued change is held back along
             // with the pass. The fourth frame carries it out, and with A gone there is nothing
             // left to process.
             w["A"]->m_Action = [](Worker& self) { self.SetActive(false); };
         },
         {"A", "-", "-", "A off"},
         {{"A", "x"}}},
        {"an object destroyed in its own call leaves the pass intact",
         [](Workers& w) {
             w["A"] = new Worker("A");
             w["B"] = new Worker("B");
             w["C"] = new Worker("C");
             w["B"]->m_Action = [](Worker& self) { delete &self; };
         },
         {"A | B | ~B | C", "A | C"},
         {{"A", "0"}, {"C", "0"}}},
        {"an object destroyed by another's call is not reached",
         [](Workers& w) {
             w["A"] = new Worker("A");
             Worker* b = w["B"] = new Worker("B");
             w["C"] = new Worker("C");
             w["A"]->m_Action = [b](Worker&) { delete b; };
         },
         {"A | ~B | C", "A | C"},
         {{"A", "0"}, {"C", "0"}}},
        {"an object destroyed while its deferred deactivation waits cancels it",
         [](Workers& w) {
             w["A"] = new Worker("A");
             w["B"] = new Worker("B");
             w["A"]->m_Action = [](Worker& self) { self.SetActive(false); };
             // B runs after A has queued its own deactivation, so A dies with the change still
             // pending. The second frame must then log B alone, with no "A off".
             w["B"]->m_Action = [](Worker&) {
                 delete dynamic_cast<Worker*>(ObjectRegistry::Instance().FindByName("A"));
             };
         },
         {"A | B | ~A", "B"},
         {{"B", "0"}}},
        {"two deferred deactivations: destroying one object cancels only its own",
         [](Workers& w) {
             w["A"] = new Worker("A");
             w["B"] = new Worker("B");
             w["C"] = new Worker("C");
             w["A"]->m_Action = [](Worker& self) { self.SetActive(false); };
             w["B"]->m_Action = [](Worker& self) { self.SetActive(false); };
             // C runs last, when the changes of both A and B are queued. Destroying A must remove
             // only A's, so the next frame still logs "B off".
             w["C"]->m_Action = [](Worker&) {
                 delete dynamic_cast<Worker*>(ObjectRegistry::Instance().FindByName("A"));
             };
         },
         {"A | B | C | ~A", "B off | C"},
         {{"B", "x"}, {"C", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession& session = Start();
        Workers workers;
        c.setup(workers);
        // Names are given after the set-up and before the first frame, because both the actions
        // that delete "A" and the checks below find workers through the registry.
        for (auto& [tag, worker] : workers) worker->SetName(tag);
        g_Log.clear();
        for (const std::string& expected : c.frames) {
            session.GetClock().SetPaused(expected == "-");
            g_Log.clear();
            Frame();
            EXPECT_EQ(JoinedLog(g_Log), expected == "-" ? "" : expected);
        }
        size_t listedCount = 0;
        for (const auto& [tag, where] : c.listed) {
            // The worker is looked up by name and not taken from the map, whose pointers dangle
            // for workers that an action destroyed.
            auto* worker = dynamic_cast<Worker*>(ObjectRegistry::Instance().FindByName(tag));
            ASSERT_NE(worker, nullptr) << tag;
            if (where == "x") {
                EXPECT_FALSE(worker->IsRegistered()) << tag;
                EXPECT_FALSE(worker->IsActive()) << tag;
            } else {
                ++listedCount;
                EXPECT_TRUE(worker->IsActive()) << tag;
                EXPECT_EQ(worker->GetProcessGroup(), std::stoi(where)) << tag;
            }
        }
        (void)listedCount;
        GameSession::DestroyCurrent();
    }
}

// The lists became arrays whose emptied entries are squeezed out between passes. Under heavy
// churn from inside the pass (objects leaving, coming back, changing group, dying, being made)
// every frame must process the same objects in the same order as the linked lists did: the
// digest of the calls is the one the linked lists gave.
TEST_F(ProcessableTest, ChurnKeepsTheOrderOfTheLinkedLists) {
    GameSession& session = Start();
    // The seed is fixed and the draws are reduced with the remainder operator. The standard
    // defines the output of mt19937 exactly but not that of its distributions, so this sequence is
    // the same with every library.
    std::mt19937 rng(3);
    std::vector<std::string> tags;
    int made = 0;
    auto pickOther = [&]() -> Worker* {
        if (tags.empty()) return nullptr;
        return dynamic_cast<Worker*>(ObjectRegistry::Instance().FindByName(tags[rng() % tags.size()]));
    };
    // This function and make call each other, so it is declared here and filled in below. Each new
    // worker copies it, so it must be assigned before the first worker is made.
    std::function<void(Worker&)> act;
    auto make = [&](int group) {
        const std::string tag = "W" + std::to_string(made++);
        auto* worker = new Worker(tag, group);
        worker->SetName(tag);
        worker->m_Once = false;
        worker->m_Action = act;
        tags.push_back(tag);
    };
    act = [&](Worker& self) {
        const unsigned roll = rng() % 100;
        Worker* other = pickOther();
        // Out of 100 rolls, 4 destroy another worker, 6 switch one, 4 regroup one, 3 make one, 1
        // destroys the caller, 2 switch the caller off and 80 do nothing. A roll of 0 to 3 that
        // picks the caller itself falls through to the next branch and switches the caller off.
        if (roll < 4 && other && other != &self) {
            // The tag leaves the list before the worker is deleted, so pickOther draws only from
            // living workers.
            std::erase(tags, other->m_Tag);
            delete other;
        } else if (roll < 10 && other) {
            other->SetActive(!other->IsActive());
        } else if (roll < 14 && other) {
            // The draw can also give 3, beyond the groups 0 to 2 that new workers get.
            other->SetProcessGroup(int(rng() % 4));
        } else if (roll < 17) {
            make(int(rng() % 3));
        } else if (roll < 18) {
            std::erase(tags, self.m_Tag);
            delete &self;
        } else if (roll < 20) {
            self.SetActive(false);
        }
    };
    for (int i = 0; i < 300; ++i) make(i % 3);
    AnswerDigest digest;
    for (int frame = 0; frame < 40; ++frame) {
        g_Log.clear();
        Frame();
        for (const std::string& entry : g_Log) digest.Text(entry);
        digest.Number(session.GetProcessLists().GetTotalCount());
    }
    // 300 workers are made up front, so this proves that the pass itself made more than 100 and
    // that the digest covers real churn.
    EXPECT_GT(made, 400);
    // The digest depends on each random draw as well as on the processing order. Adding, removing
    // or reordering a draw, moving a roll's limit or changing the log's wording changes the value
    // even when the lists behave the same.
    EXPECT_EQ(digest.Value(), 0xb51bf7ed229fac15ull) << std::hex << digest.Value();
    GameSession::DestroyCurrent();
}

// Activation outside any pass: the flags, the callbacks and the group of an inactive object.
TEST_F(ProcessableTest, ActivationOutsideThePass) {
    GameSession& session = Start();
    auto* a = new Worker("A");
    g_Log.clear();
    a->SetActive(false);
    // The second call finds the object already inactive and must not report the change again.
    a->SetActive(false);
    EXPECT_EQ(JoinedLog(g_Log), "A off");
    EXPECT_EQ(session.GetProcessLists().GetTotalCount(), 0u);

    a->SetProcessGroup(2);  // inactive: only stored
    EXPECT_EQ(session.GetProcessLists().GetTotalCount(), 0u);
    a->SetActive(true);
    // The group stored while the object was inactive decides which list it joins on activation.
    EXPECT_EQ(session.GetProcessLists().GetCount(2), 1u);

    auto* dead = new Worker("D");
    dead->SetActive(false);
    // Blocking comes after the deactivation, and the log is cleared after both, so anything logged
    // from here on could only come from the refused activation.
    dead->Block();
    g_Log.clear();
    dead->SetActive(true);
    EXPECT_EQ(JoinedLog(g_Log), "");
    EXPECT_FALSE(dead->IsActive());
    EXPECT_FALSE(dead->IsRegistered());
}

// A processable made while no session is current is active but listed nowhere, and it can
// still be switched and destroyed.
TEST_F(ProcessableTest, NoSessionMeansNoList) {
    Worker* loose = new Worker("L");
    EXPECT_TRUE(loose->IsActive());
    EXPECT_FALSE(loose->IsRegistered());
    loose->SetProcessGroup(1);
    loose->SetActive(false);
    EXPECT_FALSE(loose->IsActive());
    delete loose;
}

// The event that carries a deferred deactivation is a level object: its target and state
// travel as properties, and a reference to something that is no processable does nothing.
TEST_F(ProcessableTest, SetActiveEventsRoundTripTheirProperties) {
    GameSession& session = Start();
    auto* a = new Worker("A");
    a->SetName("Worker_A");
    // The state passes through three steps: WriteVariables puts the members into the variable set,
    // CopyInto carries the set over, and ReadVariables takes it into the members of the second
    // event, which only then starts waiting.
    auto* event = new EventSetActive(a, false, 4.0);
    event->WriteVariables();
    auto* loaded =
        dynamic_cast<EventSetActive*>(BuilderRegistry::Instance().CreateByType<EventSetActive>());
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsQueued());
    event->GetVariableSet()->CopyInto(*loaded->GetVariableSet(), false, true);
    loaded->ReadVariables();
    // Worker has two bases, so the comparison is with the Processable part of the object.
    EXPECT_EQ(loaded->GetTarget(), static_cast<Processable*>(a));
    EXPECT_FALSE(loaded->GetState());
    EXPECT_TRUE(loaded->IsWaiting());
    // With the original event gone, only the loaded copy can switch the worker off at the end of
    // the test.
    delete event;

    auto* stranger = new EventSetActive;
    stranger->GetVariableSet()
        ->FindAs<PQVariableAbstractRef>("m_pProcessable")
        ->Set(loaded, true);  // an event, not a processable
    stranger->ReadVariables();
    EXPECT_EQ(stranger->GetTarget(), nullptr);
    stranger->Execute();  // nothing to do, nothing dereferenced

    // The clock moves past the 4.0 the event was made with, so the queue finds the loaded event
    // due and runs it.
    session.GetClock().Reset(5.0);
    EventQueue::Instance().Process();
    EXPECT_FALSE(a->IsActive());
}

}  // namespace
