// Watchable and Watcher: watchers are told when a watched object goes, and neither side is
// ever reached after it was destroyed.
#include "core/Watcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Target : Watchable {};

// Holds up to two targets the usual way: unwatch and clear on notification.
struct Holder : Watcher {
    explicit Holder(std::vector<std::string>* log = nullptr, std::string name = "")
        : m_Log(log), m_Name(std::move(name)) {}

    void OnWatchableDestroyed(Watchable* gone) override {
        ++m_Told;
        if (m_Log) m_Log->push_back(m_Name);
        for (Target*& held : m_Held) {
            if (held == gone) {
                Unwatch(held);
                held = nullptr;
            }
        }
    }

    Target* m_Held[2] = {nullptr, nullptr};
    int m_Told = 0;
    std::vector<std::string>* m_Log;
    std::string m_Name;
};

TEST(Watcher, DestroyedTargetIsReportedOnceAndForgotten) {
    auto first = std::make_unique<Target>();
    auto second = std::make_unique<Target>();
    Holder holder;
    holder.m_Held[0] = first.get();
    holder.m_Held[1] = second.get();
    holder.Watch(first.get());
    holder.Watch(second.get());

    first.reset();
    EXPECT_EQ(holder.m_Told, 1);
    EXPECT_EQ(holder.m_Held[0], nullptr);
    EXPECT_EQ(holder.m_Held[1], second.get());
    ASSERT_EQ(holder.GetWatched().size(), 1u);
    EXPECT_EQ(holder.GetWatched()[0], second.get());
}

TEST(Watcher, WatchersAreToldInTheOrderTheyStarted) {
    std::vector<std::string> log;
    Holder a(&log, "a"), b(&log, "b");
    {
        Target target;
        b.Watch(&target);
        a.Watch(&target);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
}

TEST(Watcher, EachWatchIsOneEntryOnBothSides) {
    Target target;
    Holder holder;
    holder.Watch(&target);
    holder.Watch(&target);
    EXPECT_EQ(target.GetWatchers().size(), 2u);
    EXPECT_EQ(holder.GetWatched().size(), 2u);

    holder.Unwatch(&target);
    EXPECT_EQ(target.GetWatchers().size(), 1u);
    EXPECT_EQ(holder.GetWatched().size(), 1u);

    // Null and an object not watched change nothing.
    Target other;
    holder.Watch(nullptr);
    holder.Unwatch(nullptr);
    holder.Unwatch(&other);
    EXPECT_EQ(target.GetWatchers().size(), 1u);
    EXPECT_EQ(holder.GetWatched().size(), 1u);
    EXPECT_TRUE(other.GetWatchers().empty());
}

TEST(Watcher, DestroyedWatcherLeavesNothingBehind) {
    Target target;
    {
        Holder holder;
        holder.Watch(&target);
        holder.Watch(&target);
    }
    EXPECT_TRUE(target.GetWatchers().empty());  // destroying target now tells nobody
}

// A watcher that ignores the notification keeps the entry; the target must still take itself
// out, or the watcher's destructor would reach freed memory (ASan reports it).
TEST(Watcher, WatcherThatDoesNotUnwatchIsCleanedUp) {
    Watcher careless;
    {
        Target target;
        careless.Watch(&target);
    }
    EXPECT_TRUE(careless.GetWatched().empty());
}

// One watcher's notification destroys another watcher that is still to be told.
TEST(Watcher, WatcherDestroyedDuringNotificationIsNotTold) {
    struct Killer : Watcher {
        void OnWatchableDestroyed(Watchable* gone) override {
            Unwatch(gone);
            victim.reset();
        }
        std::unique_ptr<Holder> victim;
    };
    Killer killer;
    killer.victim = std::make_unique<Holder>();
    Holder* victim = killer.victim.get();
    auto target = std::make_unique<Target>();
    killer.Watch(target.get());
    victim->Watch(target.get());
    target.reset();  // must not call the destroyed victim
    EXPECT_EQ(killer.victim, nullptr);
    EXPECT_TRUE(killer.GetWatched().empty());
}

}  // namespace
