// What the world's colliders ask of the running game, as the application answers it: kinds,
// target priorities and aim points come from the entities, the player is the AI manager's first.
#include <gtest/gtest.h>

#include "ai/AIManager.h"
#include "tests/ai/AITestEntity.h"
#include "tests/app/AppHooksSupport.h"
#include "world/Collider.h"

namespace {

// An entity that wants bugs, and aims at its own top.
class Hunter : public AITestEntity {
public:
    float GetTargetPriority(AIEntity* other) override { return other->IsA(AITYPEID_BUG) ? 2.0f : 0.0f; }
    Vec3 GetTargetPoint(float heightFraction) override { return {0, 10.0f + heightFraction, 0}; }
};

TEST(AppColliderHostTest, TheEntitiesAnswerForThemselves) {
    AppHooks hooks;
    ColliderHost* host = GetColliderHost();
    ASSERT_NE(host, nullptr);
    Hunter hunter;
    AITestEntity bug(AITYPEID_BUG);
    AITestEntity human(AITYPEID_HUMAN);
    WorldObject stone;
    EXPECT_TRUE(host->IsA(&bug, AITYPEID_BUG));
    EXPECT_FALSE(host->IsA(&stone, AITYPEID_ENTITY));
    EXPECT_EQ(host->GetTargetPriority(&hunter, &bug), 2.0f);
    EXPECT_EQ(host->GetTargetPriority(&hunter, &human), 0.0f);
    EXPECT_EQ(host->GetTargetPriority(&hunter, &stone), 0.0f);
    EXPECT_EQ(host->GetTargetPoint(&hunter), (Vec3{0, 10, 0}));  // no look-ahead
    EXPECT_EQ(host->GetTargetPoint(&stone), stone.GetWorldBox().GetCentre());

    Vec3 at;
    EXPECT_FALSE(host->GetPlayerPosition(at));  // no manager, no player
    AIManager manager;
    AIManager::SetCurrent(&manager);
    EXPECT_FALSE(host->GetPlayerPosition(at));
    auto* player = new AITestEntity(AITYPEID_PLAYER);
    player->SetPosition({4, 5, 6});
    manager.AddPlayer(player);
    ASSERT_TRUE(host->GetPlayerPosition(at));
    EXPECT_EQ(at, (Vec3{4, 5, 6}));
    delete player;
    EXPECT_FALSE(host->GetPlayerPosition(at));
    AIManager::SetCurrent(nullptr);
}

}  // namespace
