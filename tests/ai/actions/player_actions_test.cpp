// The player actions from level text: the player in "Target", or the triggerer when none is named,
// and nothing for anything that is not a living player; the speed factor, the ladder, the weapon
// and the torch as the player's own fields and operations show them.
#include <gtest/gtest.h>

#include <string>

#include "ai/AIMarkerBox.h"
#include "ai/actions/AIActionsPlayer.h"
#include "player/AIPlayer.h"
#include "tests/ai/actions/action_support.h"
#include "world/WorldObjectLightTorch.h"

namespace {

using action_test::ActionTest;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;
using action_test::TestEntity;

class PlayerActionsTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        m_Player = Make<AIPlayer>("Player_Tessaly");
        m_Player->m_Vel = {0, 0, 0};
        m_Player->m_bDropping = false;
        m_Bug = Make<TestEntity>("Mite_Quorrel");
    }
    AIAction* Action(const std::string& className, const std::string& properties) {
        const std::string name = "Act_" + std::to_string(++m_Made);
        Load(Object(className, name, properties));
        return Named<AIAction>(name);
    }

    AIPlayer* m_Player = nullptr;
    TestEntity* m_Bug = nullptr;
    int m_Made = 0;
};

}  // namespace

// Who the push reaches: the named player, or the player that triggered a targetless action.
TEST_F(PlayerActionsTest, APushReachesThePlayerByTargetOrAsTriggererOnly) {
    const std::string push = Property("Vel_Y", "10");
    const struct {
        const char* what;
        std::string target;
        bool byPlayer;
        float wantVelY;
    } cases[] = {
        {"no target, the player triggers", "", true, 10.0f},
        {"no target, a bug triggers", "", false, 0.0f},
        {"the player named, a bug triggers", Property("Target", "Player_Tessaly"), false, 10.0f},
        {"a bug named, the player triggers", Property("Target", "Mite_Quorrel"), true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Player->m_Vel = {0, 0, 0};
        m_Player->m_bDropping = false;
        AIAction* action = Action("AIA_Player_AddVelocity", c.target + push);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetStorageClass(),
                  c.target.empty() ? GameObject::STORAGE_STATIC_KEPT : GameObject::STORAGE_STATIC_REREAD);
        action->Run(c.byPlayer ? static_cast<Abstract*>(m_Player) : m_Bug);
        EXPECT_FLOAT_EQ(m_Player->m_Vel.y, c.wantVelY);
        EXPECT_FLOAT_EQ(m_Player->m_Vel.x, 0.0f);
        EXPECT_EQ(m_Player->m_bDropping, c.wantVelY != 0.0f);  // a push lifts the player off
    }
}

TEST_F(PlayerActionsTest, TheSpeedFactorIsThePercentageUnclamped) {
    const struct {
        const char* percent;
        float want;
    } cases[] = {{"0", 0.0f}, {"150", 1.5f}, {"50", 0.5f}, {"-20", -0.2f}, {"", 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        m_Player->m_VelFactor = 0.25f;
        Action("AIA_Player_SetVelFactor", *c.percent ? Property("SpeedFactor_Percent", c.percent) : "")->Run(m_Player);
        EXPECT_FLOAT_EQ(m_Player->m_VelFactor, c.want);
    }
}

// Off the ladder with none named; a ladder that is gone, or a box that is no ladder, changes
// nothing.
TEST_F(PlayerActionsTest, TheLadderIsSetClearedOrLeftAlone) {
    Load(Object("AIMarkerBox", "Ladder_Hollin", Property("Type", "AIMBT_LADDER")) +
         Object("AIMarkerBox", "Ladder_Gone", Property("Type", "AIMBT_LADDER")) +
         Object("AIMarkerBox", "Wall_Hollin", Property("Type", "AIMBT_PLAYERWALL")));
    auto* ladder = Named<AIMarkerBox>("Ladder_Hollin");
    ASSERT_NE(ladder, nullptr);
    AIAction* climb = Action("AIA_Player_SetLadder", Property("Ladder", "Ladder_Hollin"));
    EXPECT_EQ(climb->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);  // a ladder, no target
    climb->Run(m_Player);
    EXPECT_EQ(m_Player->m_pLadder.Get(), ladder);

    AIAction* gone = Action("AIA_Player_SetLadder", Property("Ladder", "Ladder_Gone"));
    delete Named<AIMarkerBox>("Ladder_Gone");
    gone->Run(m_Player);
    Action("AIA_Player_SetLadder", Property("Ladder", "Wall_Hollin"))->Run(m_Player);
    Action("AIA_Player_SetLadder", "")->Run(m_Bug);
    EXPECT_EQ(m_Player->m_pLadder.Get(), ladder);

    AIAction* off = Action("AIA_Player_SetLadder", "");
    EXPECT_EQ(off->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    off->Run(m_Player);
    EXPECT_EQ(m_Player->m_pLadder.Get(), nullptr);
}

// The torch key forbidden, the switch action still lights the torch; the weapon switch is the
// player's "DisableWeapon".
TEST_F(PlayerActionsTest, TheTorchAndWeaponSwitchesReachThePlayer) {
    AIPlayer::ms_bTorchEnabled = true;
    auto* torch = new WorldObjectLightTorch;
    m_Player->m_pTorch.Set(torch);
    m_Player->SwitchTorch(false);
    AIAction* forbid = Action("AIA_Player_EnableTorch", Property("Enable", "0"));
    EXPECT_EQ(forbid->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    forbid->Run(nullptr);
    EXPECT_FALSE(AIPlayer::ms_bTorchEnabled);
    AIAction* light = Action("AIA_Player_SwitchTorch", Property("Switch", "1"));
    light->Run(m_Bug);  // not the player
    EXPECT_FALSE(m_Player->IsTorchOn());
    light->Run(m_Player);
    EXPECT_TRUE(m_Player->IsTorchOn());
    Action("AIA_Player_EnableTorch", Property("Enable", "1"))->Run(nullptr);
    EXPECT_TRUE(AIPlayer::ms_bTorchEnabled);

    Action("AIA_Player_DisableWeapon", "")->Run(m_Player);
    EXPECT_TRUE(m_Player->m_bDisableWeapon);
    Action("AIA_Player_EnableWeapon", "")->Run(m_Bug);
    EXPECT_TRUE(m_Player->m_bDisableWeapon);
    Action("AIA_Player_EnableWeapon", Property("Target", "Player_Tessaly"))->Run(nullptr);
    EXPECT_FALSE(m_Player->m_bDisableWeapon);

    // A player that died since the action was read is not reached.
    AIAction* disable = Action("AIA_Player_DisableWeapon", Property("Target", "Player_Tessaly"));
    delete m_Player;
    disable->Run(nullptr);
}
