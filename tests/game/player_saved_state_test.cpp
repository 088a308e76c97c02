// A saved state whose player names objects of other classes in its quick-save references (the
// saved-state fuzz target's seed): read into the running session, the player takes none of
// them, and once set up for play its reserve lies within its capacities.
#include <fstream>
#include <iterator>

#include "ai/AIMarkerBox.h"
#include "models/ModelDetailDynamic.h"
#include "packages/CompressedScript.h"
#include "player/AIPlayer.h"
#include "world/WorldObjectLightTorch.h"
#include "save_support.h"

namespace {

class PlayerSavedStateTest : public save_test::SaveTest {};

TEST_F(PlayerSavedStateTest, ReferencesOfOtherClassesAreNotTakenAndTheReserveIsClamped) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/fuzz/corpus/saved_state/player_0", std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(seed.empty());
    const std::string state = m_Saves + "/PlayerState";
    ASSERT_TRUE(CompressScriptText(seed, state));
    ASSERT_TRUE(Session().ReadStateFile(state));
    auto* player = ObjectRegistry::Instance().FindLiveAs<AIPlayer>(ObjectRegistry::Instance().FindByName("Tarn_Player"));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetHumanType(), AIHUMAN_PLAYER);
    EXPECT_EQ(player->m_pTorch.Get(), nullptr);       // a camera
    EXPECT_EQ(player->m_pDropPod.Get(), nullptr);     // the state record
    EXPECT_EQ(player->m_pFloorObject.Get(), nullptr);
    EXPECT_EQ(player->m_pLadder.Get(), nullptr);      // the player itself
    EXPECT_EQ(player->m_pHandGrenade.Get(), nullptr); // nothing of that name
    player->Init();
    player->SetUpForPlay();
    for (int kind = 0; kind < AIHuman::kAmmoKinds; ++kind) {
        EXPECT_GE(player->GetAmmo(kind), 0) << kind;
        EXPECT_LE(player->GetAmmo(kind), player->GetMaxAmmo(kind)) << kind;
    }
    EXPECT_EQ(player->GetAmmo(AIAT_BULLET), 1000);
}

}  // namespace
