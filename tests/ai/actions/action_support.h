// Shared pieces of the script-action tests: a running session on the hand-moved stopwatch and an
// entity of no particular kind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ai/AIEntity.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "tests/ai/action_text.h"
#include "tests/game/session_support.h"

namespace action_test {

using action_text::Load;
using action_text::Make;
using action_text::Named;
using action_text::Object;
using action_text::Property;

// An AI entity of no particular kind.
class TestEntity : public AIEntity {
public:
    TestEntity() = default;
};

class ActionTest : public session_test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        SeedRandomR250();
        Draws = {};
        Start();
    }

    action_text::DrawCounter Draws;
};

}  // namespace action_test
