// Shared pieces of the spawner and spawn-group tests: a running session whose draws the test
// sets, template entities, and spawners and groups made in code.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ai/AISpawnGroup.h"
#include "ai/AISpawnerBase.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameTime.h"
#include "tests/ai/actions/action_support.h"

namespace spawn_test {

using action_test::Make;

// The next draws of the game's generator, in order (the later table entries are 0, so the
// first draws are these values exactly).
inline void NextDrawsAre(const std::vector<uint32_t>& values) {
    std::array<uint32_t, RandomR250Generator::kSize> table{};
    for (size_t i = 0; i < values.size() && i < 100; ++i) table[i] = values[i];
    GlobalRandomR250().Restore(table, 0);
}

class SpawnTest : public action_test::ActionTest {
protected:
    static double Now() { return GameTime::GetSessionGameTime(); }
    // Runs every queued event due by now.
    static void RunDue() { EventQueue::Instance().ProcessUntil(Now()); }
    // Moves the game clock to the time and runs what is due by then.
    static void RunUntil(double time) {
        Session().GetClock().Reset(time);
        RunDue();
    }
    // The same, to the first queued event's time.
    static void RunNext() { RunUntil(EventQueue::Instance().GetFirst()->GetFireTime()); }
    static size_t Queued() { return EventQueue::Instance().GetCount(); }

    // A template entity, as a level places one.
    AITestEntity* Template(const char* name) { return Make<AITestEntity>(name); }
    // A spawner of the group with the template, the count and zero delays.
    AISpawner* Spawner(const char* name, AISpawnGroup* group, AIEntity* pattern, int32_t total) {
        auto* spawner = Make<AISpawner>(name);
        spawner->AddTemplate(pattern);
        spawner->SetTotalNumber(total);
        spawner->SetSpawnDelays(0, 0);
        spawner->SetBox({0, 0, 0}, {10, 4, 10});
        if (group) {
            spawner->SetSpawnGroup(group);
            group->AddSpawner(spawner);
        }
        return spawner;
    }
    // The group's members still alive.
    static std::vector<AIEntity*> Members(const AIGroup& group) {
        std::vector<AIEntity*> live;
        for (AIEntity* member : group.GetMembers())
            if (ObjectRegistry::Instance().FindLiveAs<AIEntity>(member)) live.push_back(member);
        return live;
    }
};

}  // namespace spawn_test
