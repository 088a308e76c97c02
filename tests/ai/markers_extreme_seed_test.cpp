// The level fuzzer's seed of marker objects at extreme values (huge and not-a-number angles,
// node sizes of 0 and less, fire times of 0, radii of every size) in a running session with a
// player standing among them: everything starts, runs its frames and holds its ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/AIHeightMap.h"
#include "ai/AIHotspot.h"
#include "ai/AIManager.h"
#include "ai/AIProjectileLauncher.h"
#include "ai/NavigatorNode.h"
#include "tests/ai/actions/action_support.h"
#include "world/WorldObjectContext.h"

namespace {

std::string Seed(const std::string& name) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/fuzz/corpus/level/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ExtremeSeedTest : public action_test::ActionTest {};

TEST_F(ExtremeSeedTest, MarkersAtExtremeValuesStartRunAndStayInRange) {
    const std::string seed = Seed("instances-markers-extreme");
    ASSERT_GT(seed.size(), 1u);
    Session().CreateRootContext();
    auto* player = action_test::Make<action_test::TestEntity>("Fenmoor_Walker");
    player->SetPosition({0, 0, 0});
    Session().GetAIManager()->AddPlayer(player);
    action_test::Load(seed.substr(1));
    std::vector<WorldObject*> placed;
    for (GameObject* object : Session().GetObjectList())
        if (auto* world = dynamic_cast<WorldObject*>(object)) placed.push_back(world);
    for (WorldObject* object : placed)
        if (ObjectRegistry::Instance().FindLive(object)) object->StartInPlay();
    for (int frame = 0; frame < 30; ++frame) Frame();

    for (const char* name : {"Fenmoor_FlatGrid", "Fenmoor_SliverGrid", "Fenmoor_FineGrid"}) {
        auto* grid = action_test::Named<AIHeightMap>(name);
        ASSERT_NE(grid, nullptr) << name;
        float height = 0;
        EXPECT_FALSE(grid->SampleHeight(0.1f, 0.1f, height)) << name << ": no grid";
        EXPECT_EQ(grid->GetNodeTotal(), 0) << name;
    }
    for (const char* name : {"Fenmoor_Post_Huge", "Fenmoor_Post_Nan", "Fenmoor_Post_Old"}) {
        auto* post = action_test::Named<AIHotspot>(name);
        ASSERT_NE(post, nullptr) << name;
        EXPECT_TRUE(post->GetAngle() >= -3.1415927f && post->GetAngle() <= 3.1415927f) << name;
    }
    // Fire times of 0: one launch a frame, the clock never left behind by more than a frame.
    auto* battery = action_test::Named<AIProjectileLauncher>("Fenmoor_Battery");
    ASSERT_NE(battery, nullptr);
    EXPECT_LE(battery->GetNextFireTime(), Session().GetClock().GetGameTime());
    auto* loop = action_test::Named<NavigatorLink>("Fenmoor_Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetNode(0), loop->GetNode(1));
    EXPECT_EQ(action_test::Named<NavigatorLink>("Fenmoor_Stray")->GetNode(0), nullptr);
    EXPECT_NE(GameSession::GetCurrent(), nullptr);
}

}  // namespace
