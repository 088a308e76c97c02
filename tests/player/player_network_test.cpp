// What the network's player calls do to a player: the weapon a call names taken up (made on first
// use, not player-held), the host's health and shield values kept in range, the revival.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/AIStates.h"
#include "tests/player/PlayerTestSupport.h"

namespace {

using namespace player_test;

class PlayerNetworkTest : public PlayerFixture {};

TEST_F(PlayerNetworkTest, ACalledWeaponTypeIsMadeOnFirstUseAndTakenUpAtOnce) {
    AIPlayer* player = MakePlayer("Rover Quill");
    ASSERT_NE(player, nullptr);
    // The missile launcher (8) is left out here: making it loads the missile's class-wide data,
    // which another test of this program needs untouched.
    for (int type = 0; type <= 7; ++type) {
        AIWeapon* weapon = player->CreateWeapon(eAIWeaponType(type));
        ASSERT_NE(weapon, nullptr) << type;
        EXPECT_EQ(int(weapon->GetWeaponType()), type);
        EXPECT_EQ(player->GetActiveWeapon(), weapon) << type;
        EXPECT_EQ(player->GetCarriedWeapon(eAIWeaponType(type)), weapon) << type;
        EXPECT_EQ(weapon->GetOwner(), player) << type;
        EXPECT_FALSE(weapon->IsPlayerHeld()) << type;
        // The type in hand: the same weapon, nothing touched.
        EXPECT_EQ(player->CreateWeapon(eAIWeaponType(type)), weapon) << type;
    }
    AIWeapon* first = player->GetCarriedWeapon(eAIWeaponType(0));
    EXPECT_EQ(player->CreateWeapon(eAIWeaponType(0)), first);  // carried already: not made again
    for (int type : {9, 10, -1}) EXPECT_EQ(player->CreateWeapon(eAIWeaponType(type)), nullptr) << type;
    EXPECT_FALSE(player->OnNetSelectWeapon(200));
    EXPECT_EQ(player->GetActiveWeapon(), first);
}

TEST_F(PlayerNetworkTest, TheHostsValuesAreKeptFiniteAndInRange) {
    AIPlayer* player = MakePlayer("Rover Quill");
    ASSERT_NE(player, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        bool shield;
        float value;
        float expected;
    };
    const Case cases[] = {
        {true, 0.25f, 0.25f}, {true, 2.0f, 1.0f},  {true, -1.0f, 0.0f}, {true, nan, 0.0f},
        {false, 0.5f, 0.5f},  {false, 1.5f, 1.5f}, {false, nan, 1.5f},
    };
    for (const Case& c : cases) {
        if (c.shield)
            player->OnNetLoseShield(c.value, 1);
        else
            player->OnNetLoseHealth(c.value, 1);
        float health = 0, shield = 0;
        int32_t mode = 0;
        ASSERT_TRUE(player->OnNetGetPlayerState(health, shield, mode));
        EXPECT_FLOAT_EQ(c.shield ? shield : health, c.expected) << c.shield << " " << c.value;
    }
}

TEST_F(PlayerNetworkTest, AReincarnatedPlayerIsWholeAndMovingAtThePointItIsPlaced) {
    AIPlayer* player = MakePlayer("Rover Quill");
    ASSERT_NE(player, nullptr);
    player->SetHealth(0.0f);
    player->SetMode(AIMODE_DEAD);
    player->OnNetReincarnate();
    EXPECT_EQ(player->GetHealth(), 1.0f);
    EXPECT_EQ(player->GetMode(), AIMODE_MOVING);
    const float at[3] = {4.0f, 1.0f, -2.0f};
    player->OnNetPlaceAt(at);
    float where[3];
    ASSERT_TRUE(player->OnNetGetPosition(where));
    EXPECT_EQ(where[0], 4.0f);
    EXPECT_EQ(where[2], -2.0f);
    const float nowhere[3] = {std::numeric_limits<float>::infinity(), 0, 0};
    player->OnNetPlaceAt(nowhere);
    ASSERT_TRUE(player->OnNetGetPosition(where));
    EXPECT_EQ(where[0], 4.0f);
}

}  // namespace
