// Events and the event queue: order by time and scheduling, due times, events queued while
// the queue runs, deletion, and the "EventTime" property.
#include "game/objects/Event.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "game/objects/GameTime.h"
#include "game_objects_support.h"

namespace {

// Logs its tag when it runs and when it goes; runs an optional action from Execute.
class LogEvent : public Event {
    PQ_DECLARE_CLASS(LogEvent)
public:
    LogEvent() = default;
    LogEvent(std::vector<std::string>* log, std::string tag) : m_Log(log), m_Tag(std::move(tag)) {}
    LogEvent(std::vector<std::string>* log, std::string tag, double fireTime)
        : Event(fireTime), m_Log(log), m_Tag(std::move(tag)) {}
    ~LogEvent() override {
        if (m_Log) m_Log->push_back("~" + m_Tag);
    }
    void Execute() override {
        if (m_Log) m_Log->push_back(m_Tag);
        // A copy: the action may delete this event.
        if (std::function<void()> action = m_Action) action();
    }

    std::vector<std::string>* m_Log = nullptr;
    std::string m_Tag;
    std::function<void()> m_Action;
};

class EventTest : public GameObjectsTest {
protected:
    void SetUp() override {
        GameObjectsTest::SetUp();
        EventQueue::DestroyInstance();
    }
    void TearDown() override {
        EventQueue::DestroyInstance();
        GameTime::SetSessionClock(nullptr);
        GameObjectsTest::TearDown();
    }

    LogEvent* At(double time, const std::string& tag) {
        auto* event = new LogEvent(&m_Log, tag);
        event->Schedule(time);
        return event;
    }
    // Only the runs, not the deletions.
    std::vector<std::string> Runs() const {
        std::vector<std::string> runs;
        for (const std::string& entry : m_Log)
            if (entry[0] != '~') runs.push_back(entry);
        return runs;
    }

    std::vector<std::string> m_Log;
};

using Strings = std::vector<std::string>;

TEST_F(EventTest, EqualTimesRunInSchedulingOrderAndAreDeleted) {
    At(5.0, "A");
    At(5.0, "B");
    At(1.0, "first");
    At(5.0, "C");
    EventQueue::Instance().ProcessUntil(5.0);
    EXPECT_EQ(m_Log, (Strings{"first", "~first", "A", "~A", "B", "~B", "C", "~C"}));
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());
}

// Many events over a few times, some moved after others joined their new time, and deletions
// while queued: each time's events run in the order of their last scheduling, never displaced
// by the ones whose entries left around them.
TEST_F(EventTest, TiesAmongManyRunInTheOrderOfTheirLastScheduling) {
    const double never = std::numeric_limits<double>::quiet_NaN();  // queued as infinity
    const double times[] = {2.0, 1.0, never, 1.0, 3.0, 2.0, -0.0, 0.0};
    struct Expected {
        double time;
        int order;  // the scheduling's place among all schedulings
        std::string tag;
    };
    std::vector<Expected> expected;
    std::vector<LogEvent*> events;
    int order = 0;
    for (int i = 0; i < 64; ++i) {
        const double time = times[i % 8];
        events.push_back(At(time, std::to_string(i)));
        expected.push_back({std::isnan(time) ? std::numeric_limits<double>::infinity() : time, order++,
                            std::to_string(i)});
        if (i % 5 == 4) {  // an earlier one moves to this event's time, behind it
            const int moved = i - 3;
            events[moved]->Schedule(time);
            expected[moved] = {expected.back().time, order++, std::to_string(moved)};
        }
    }
    for (int doomed : {7, 30, 31, 63}) {
        delete events[doomed];
        expected[doomed].tag.clear();
    }
    std::erase_if(expected, [](const Expected& e) { return e.tag.empty(); });
    std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
        return a.time < b.time || (a.time == b.time && a.order < b.order);
    });
    Strings runOrder;
    for (const Expected& e : expected) runOrder.push_back(e.tag);
    EventQueue::Instance().ProcessUntil(std::numeric_limits<double>::infinity());
    EXPECT_EQ(Runs(), runOrder);
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());
}

TEST_F(EventTest, AnEventRunsOnceItsTimeIsReached) {
    At(10.0, "ten");
    EventQueue::Instance().ProcessUntil(9.99);
    EXPECT_TRUE(m_Log.empty());
    EventQueue::Instance().ProcessUntil(10.0);
    EXPECT_EQ(Runs(), Strings{"ten"});
}

TEST_F(EventTest, ReschedulingMovesTheEvent) {
    struct Case {
        double newTime;
        Strings order;
    };
    const Case cases[] = {
        {5.0, {"moved", "waiting"}},
        {10.0, {"waiting", "moved"}},  // behind the event already waiting at that time
    };
    for (const Case& c : cases) {
        m_Log.clear();
        LogEvent* moved = At(20.0, "moved");
        At(10.0, "waiting");
        moved->Schedule(c.newTime);
        EXPECT_EQ(EventQueue::Instance().GetCount(), 2u);
        EventQueue::Instance().ProcessUntil(30.0);
        EXPECT_EQ(Runs(), c.order) << c.newTime;
    }
}

TEST_F(EventTest, EventsQueuedWhileRunningJoinTheSamePassWhenDue) {
    LogEvent* first = At(3.0, "first");
    At(3.0, "peer");
    first->m_Action = [this] {
        At(3.0, "now");     // due: runs in this pass, behind "peer"
        At(2.0, "past");    // due and earlier than what waits: runs next
        At(3.5, "future");  // not due
    };
    EventQueue::Instance().ProcessUntil(3.0);
    EXPECT_EQ(Runs(), (Strings{"first", "past", "peer", "now"}));
    ASSERT_EQ(EventQueue::Instance().GetCount(), 1u);
    EXPECT_EQ(EventQueue::Instance().GetFirst()->GetFireTime(), 3.5);
}

// The queue looks a few due events ahead of the one it runs; an event that deletes, moves or
// adds due events there must leave the rest running in order.
TEST_F(EventTest, AnEventChangingTheNextDueOnesLeavesTheRestInOrder) {
    std::vector<LogEvent*> due;
    for (int i = 0; i < 12; ++i) due.push_back(At(1.0, "e" + std::to_string(i)));
    At(2.0, "late");
    due[0]->m_Action = [this, &due] {
        delete due[1];
        delete due[2];
        delete due[6];
        due[3]->Schedule(1.0);  // behind every due one
        At(0.5, "sooner");      // runs next
        At(1.0, "appended");
    };
    due[4]->m_Action = [&due] { delete due[5]; };
    EventQueue::Instance().ProcessUntil(1.0);
    EXPECT_EQ(Runs(), (Strings{"e0", "sooner", "e4", "e7", "e8", "e9", "e10", "e11", "e3", "appended"}));
    ASSERT_EQ(EventQueue::Instance().GetCount(), 1u);
    EventQueue::Instance().ProcessUntil(2.0);
    EXPECT_EQ(Runs().back(), "late");
}

TEST_F(EventTest, DeletedOrUnscheduledEventsNeverRun) {
    LogEvent* doomed = At(1.0, "doomed");
    LogEvent idle(&m_Log, "idle");  // never scheduled
    EXPECT_FALSE(idle.IsQueued());
    delete doomed;
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());
    EventQueue::Instance().ProcessUntil(100.0);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(EventTest, ClearingDeletesWithoutRunning) {
    for (int i = 0; i < 5; ++i) At(i, std::to_string(i));
    EventQueue::DestroyInstance();
    EXPECT_EQ(m_Log.size(), 5u);
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());  // a new, empty queue
}

// Process takes the time from the current session's clock, and does nothing without one.
TEST_F(EventTest, ProcessReadsTheSessionClock) {
    At(0.0, "due");
    EventQueue::Instance().Process();  // no session clock
    EXPECT_TRUE(m_Log.empty());

    GameTime clock;
    clock.Reset(0.0);
    GameTime::SetSessionClock(&clock);
    At(0.5, "later");
    EventQueue::Instance().Process();
    EXPECT_EQ(Runs(), Strings{"due"});
    clock.Reset(0.5);
    EventQueue::Instance().Process();
    EXPECT_EQ(Runs(), (Strings{"due", "later"}));
}

// Breaking the rules from Execute must not free an event twice or walk a freed queue.
TEST_F(EventTest, ExecuteThatDeletesItselfOrTheQueueIsSurvived) {
    LogEvent* selfish = At(1.0, "selfish");
    selfish->m_Action = [selfish] { delete selfish; };
    LogEvent* again = At(1.0, "again");
    again->m_Action = [again] { again->Schedule(1.0); };  // no effect: it is deleted anyway
    EventQueue::Instance().ProcessUntil(1.0);
    EXPECT_EQ(m_Log, (Strings{"selfish", "~selfish", "again", "~again"}));
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());

    m_Log.clear();
    At(2.0, "ender")->m_Action = [] { EventQueue::DestroyInstance(); };
    At(2.0, "dropped");
    EventQueue::Instance().ProcessUntil(2.0);
    EXPECT_EQ(m_Log, (Strings{"ender", "~dropped", "~ender"}));
}

TEST_F(EventTest, EventTimePropertyTravelsAsAFloat) {
    auto* event = new LogEvent(&m_Log, "read");
    EXPECT_EQ(event->GetStorageClass(), 2);
    event->SetOwnVariableText("EventTime", "7.25", "");  // reading schedules it
    EXPECT_TRUE(event->IsWaiting());
    EXPECT_EQ(event->GetFireTime(), 7.25);

    event->Schedule(1.0 / 3.0);
    EXPECT_EQ(event->GetVariableText("EventTime", ""), "0.333333");
    event->SetOwnVariableText("Package", "level", "");
    EXPECT_EQ(event->GetFireTime(), static_cast<double>(1.0f / 3.0f));  // narrowed on the way

    EventQueue::Instance().ProcessUntil(1.0);
    EXPECT_EQ(Runs(), Strings{"read"});
}

TEST_F(EventTest, TimedConstructorQueuesAtOnce) {
    At(4.0, "waiting");
    EXPECT_TRUE((new LogEvent(&m_Log, "timed", 4.0))->IsWaiting());
    EventQueue::Instance().ProcessUntil(4.0);
    EXPECT_EQ(Runs(), (Strings{"waiting", "timed"}));
}

}  // namespace
