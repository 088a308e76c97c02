// Shared pieces of the script-action tests: a running session on the hand-moved stopwatch and an
// entity of no particular kind.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ai/AIAction.h"
#include "ai/AIEntity.h"
#include "ai/AIGroup.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "tests/ai/AITestEntity.h"
#include "tests/ai/action_text.h"
#include "tests/game/session_support.h"

namespace action_test {

using action_text::Load;
using action_text::Make;
using action_text::Named;
using action_text::Object;
using action_text::Property;

// What the log actions did, one entry per Execute: the action's name, and the triggerer's after
// a '<'.
inline std::vector<std::string> g_Log;

class LogAction : public AIAction {
    PQ_DECLARE_CLASS(LogAction)
public:
    void Execute(Abstract* triggerer) override {
        g_Log.push_back(GetName() + (triggerer ? "<" + triggerer->GetName() : ""));
    }
};

// A level object that is neither an action nor an entity (a door, a crate).
class Fixture : public WorldObject {
    PQ_DECLARE_CLASS(Fixture)
};

// Makes the game's generator give this value at its next draw.
inline void NextDrawIs(uint32_t value) {
    std::array<uint32_t, RandomR250Generator::kSize> table{};
    table[0] = value;
    GlobalRandomR250().Restore(table, 0);
}

// An AI entity of one kind besides AITYPEID_ENTITY (none by default), counting its starts.
class TestEntity : public AITestEntity {
public:
    using AITestEntity::AITestEntity;
};

// A group of the kind a spawn group is: members and no per-frame work of its own.
class TestGroup : public AIGroup {
public:
    void Add(AIEntity* entity, int32_t memberId) {
        AddMember(entity);
        entity->SetGroupAndMemberId(this, memberId);
    }
};

// A group with per-frame work of its own, as a squad has.
class TestSquad : public TestGroup, public Processable {};

class ActionTest : public session_test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        SeedRandomR250();
        Draws = {};
        g_Log.clear();
        Start();
        // The level has loaded: play.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    }

    action_text::DrawCounter Draws;
};

}  // namespace action_test
