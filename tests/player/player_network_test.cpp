// What the network's player calls do to a player: the weapon a call names taken up (made on first
// use, not player-held), the host's health and shield values kept in range, the revival with its
// gun and its health meter; and a hit decided here in a network game: the host's rule over it, a
// client's report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "ai/AIStates.h"
#include "tests/player/PlayerTestSupport.h"
#include "ui/hud/HUDBar.h"
#include "world/DamageInfo.h"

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

// Each loss finite, but large enough that the health left after two of them would pass every
// number: the health stays a number, at or below nothing.
TEST_F(PlayerNetworkTest, TwoHugeLossesInARowLeaveTheHealthANumber) {
    AIPlayer* player = MakePlayer("Rover Quill");
    ASSERT_NE(player, nullptr);
    for (int mode : {0, 2}) {
        player->SetHealth(1.0f);
        player->SetMode(AIMODE_MOVING);
        for (int loss = 0; loss < 2; ++loss) {
            player->OnNetLoseHealth(8.45e37f, mode);
            EXPECT_TRUE(std::isfinite(player->GetHealth())) << mode << " " << loss;
            EXPECT_LE(player->GetHealth(), 0.0f) << mode << " " << loss;
        }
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

// Outside a network game the revived player's gun comes back shown or hidden as the settings
// say; a network game's revival leaves it to the game.
TEST_F(PlayerNetworkTest, ARevivalOutsideANetworkGameShowsTheGunAsTheSettingsSay) {
    static int setting = 1;
    const struct {
        bool installed;
        int setting;
        bool shown;
    } cases[] = {{false, 0, true}, {true, 0, false}, {true, 1, true}, {true, 2, true}};
    AIPlayer* player = MakePlayer("Rover Quill");
    ASSERT_NE(player, nullptr);
    AIWeapon carbine;
    player->SetActiveWeapon(&carbine);
    for (const auto& c : cases) {
        PlayerHooks hooks;
        if (c.installed) hooks.gunVisibilitySetting = [] { return setting; };
        SetPlayerHooks(hooks);
        setting = c.setting;
        carbine.SetRender(!c.shown);
        player->SetMode(AIMODE_DEAD);
        player->OnNetReincarnate();
        EXPECT_EQ(carbine.GetRenderInstance()->IsVisible(), c.shown) << c.installed << " " << c.setting;
    }
    player->SetActiveWeapon(nullptr);
}

// The meter this machine's player showed empty while dead holds the revived health as soon as
// the player is revived, in a network game and outside one; another machine's player has no
// meter of this machine's to set.
TEST_F(PlayerNetworkTest, ARevivalShowsTheRevivedHealthOnThisMachinesMeterAtOnce) {
    const struct {
        bool network;
        bool local;
        float shown;
    } cases[] = {{false, true, 1.0f}, {true, true, 1.0f}, {false, false, 0.0f}, {true, false, 0.0f}};
    int made = 0;
    for (const auto& c : cases) {
        AIPlayer* player = MakePlayer("Rover Quill " + std::to_string(made++));
        ASSERT_NE(player, nullptr);
        player->CreateHUD();
        ASSERT_NE(player->m_pHealthMeter, nullptr);
        player->m_bLocalPlayer = c.local;
        if (c.network) {
            auto* game = new MultiplayerServerGame;
            game->AddHostSlot("Quill");
            player->CreateNetObject(0, player->GetSerialNumber(), 0, 1);
            player->GetNetObject()->SetPlayerId(1);
            if (c.local) game->SetLocalPlayerEntity(player);
        }
        player->SetHealth(0.0f);
        player->SetMode(AIMODE_DEAD);
        player->m_pHealthMeter->SetFraction(0.0f);  // as the dead frames leave it
        player->OnNetReincarnate();
        EXPECT_FLOAT_EQ(player->m_pHealthMeter->GetFill()->scaleX, c.shown) << c.network << " " << c.local;
        EXPECT_EQ(player->GetMode(), AIMODE_MOVING) << c.network << " " << c.local;
        player->DeleteNetObject();
        DestroyMultiplayerGames();
    }
}

}  // namespace

// ---- A hit decided on this machine in a network game -----------------------------------------

class PlayerNetworkHitTest : public PlayerFixture {
public:
    void TearDown() override {
        for (AIPlayer* p : {shooter, target}) {
            if (!p) continue;
            p->DeleteNetObject();
            p->SetNetGhost(nullptr);
        }
        ghosts.clear();
        DestroyMultiplayerGames();
        SetMultiplayerHost({});
        PlayerFixture::TearDown();
    }
    // Two players: ids 1 and 2 on the host, 2 and 3 on a client whose own player is 2.
    void Make(bool host) {
        shooter = MakePlayer("Rover Quill");
        target = MakePlayer("Rover Brisk");
        ASSERT_TRUE(shooter && target);
        shooter->m_ShieldVal = target->m_ShieldVal = 0.0f;  // the health takes the hits
        const int32_t shooterId = host ? 1 : 2, targetId = host ? 2 : 3;
        MultiplayerHost hooks;
        hooks.findPlayerEntity = [=, this](int32_t id) -> Abstract* {
            return id == shooterId ? shooter : id == targetId ? target : nullptr;
        };
        SetMultiplayerHost(hooks);
        MultiplayerGame* game = nullptr;
        if (host) {
            game = new MultiplayerServerGame;
            game->AddHostSlot("Quill");
            game->BindLinkToSlot(nullptr, "Brisk");
            for (auto [p, id] : {std::pair{shooter, shooterId}, std::pair{target, targetId}}) {
                p->CreateNetObject(0, p->GetSerialNumber(), 0, 1);
                p->GetNetObject()->SetPlayerId(id);
            }
        } else {
            game = new MultiplayerClientGame;
            game->SetLocalPlayerNumber(2);
            for (auto [p, id] : {std::pair{shooter, shooterId}, std::pair{target, targetId}}) {
                PlayerSlot& slot = game->GetPlayerSlot(size_t(id - 1));
                slot.playerId = id;
                slot.flags = PlayerSlot::kInUse;
                auto& ghost = ghosts.emplace_back(std::make_unique<MultiplayerNetObject>());
                ghost->SetEntity(p);
                ghost->SetPlayerId(id);
                p->SetNetGhost(ghost.get());
            }
        }
        game->SetLocalPlayerEntity(shooter);
    }
    static DamageInfo Shot(Abstract* aggressor) {
        DamageInfo d({0, 1, 5}, {0, 0, -1}, {0, 1, 10}, aggressor, 0.05f);
        d.m_Intensity[DAMAGETYPE_PIERCESOFT] = 1.0f;
        return d;
    }
    static size_t Count(const MultiplayerNetObject* o, const char* call) {
        size_t n = 0;
        for (const auto& c : o->GetCallLog()) n += c.call == size_t(FindNetCall(call));
        return n;
    }

    AIPlayer* shooter = nullptr;
    AIPlayer* target = nullptr;
    std::vector<std::unique_ptr<MultiplayerNetObject>> ghosts;
};

TEST_F(PlayerNetworkHitTest, TheHostAppliesItsOwnPlayersHitsAndTellsEveryClient) {
    Make(true);
    DamageInfo hit = Shot(shooter);
    target->ApplyDamage(hit);
    EXPECT_LT(target->GetHealth(), 1.0f);
    ASSERT_EQ(Count(target->GetNetObject(), "rpcAIPlayer_ApplyDamage2Client"), 1u);
    const auto& told = target->GetNetObject()->GetCallLog().back();
    EXPECT_FLOAT_EQ(std::get<float>(told.args[0]), target->GetHealth());
    EXPECT_EQ(std::get<int32_t>(told.args[2]), 1);
    EXPECT_EQ(std::get<std::vector<int16_t>>(told.args[1]).size(), 3u);  // the hit's place
    // A client's player's hit on the host comes as its report: the replayed shot takes nothing.
    const float before = shooter->GetHealth();
    DamageInfo back = Shot(target);
    shooter->ApplyDamage(back);
    EXPECT_EQ(shooter->GetHealth(), before);
    EXPECT_EQ(Count(shooter->GetNetObject(), "rpcAIPlayer_ApplyDamage2Client"), 0u);
}

TEST_F(PlayerNetworkHitTest, AKillByTheHostsPlayerIsScoredOnTheHost) {
    Make(true);
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    target->m_bLocalPlayer = false;  // a client's player, as the host holds it
    target->SetHealth(0.0001f);
    DamageInfo hit = Shot(shooter);
    target->ApplyDamage(hit);
    // Down and waiting at once (no fall is played), so that its machine may ask to come back.
    EXPECT_EQ(target->GetMode(), AIMODE_DEAD) << target->GetHealth();
    EXPECT_EQ(game->FindPlayerSlot(1)->frags, 1);
    EXPECT_EQ(game->FindPlayerSlot(2)->deaths, 1);
    EXPECT_EQ(Count(shooter->GetNetObject(), "rpcAIPlayerUpdateScores2Client"), 1u);
}

TEST_F(PlayerNetworkHitTest, AClientReportsItsPlayersHitAndChangesNothingItself) {
    Make(false);
    DamageInfo hit = Shot(shooter);
    target->ApplyDamage(hit);
    EXPECT_EQ(target->GetHealth(), 1.0f);
    MultiplayerNetObject* own = shooter->GetNetGhost();
    ASSERT_EQ(Count(own, "rpcAIPlayer_ApplyDamage2Server"), 1u);
    const auto& report = own->GetCallLog().back();
    EXPECT_GT(std::get<float>(report.args[0]), 0.0f);
    EXPECT_EQ(std::get<int32_t>(report.args[2]), 3);
    // Another player's replayed shot here is nobody's report and takes nothing.
    DamageInfo other = Shot(target);
    shooter->ApplyDamage(other);
    EXPECT_EQ(shooter->GetHealth(), 1.0f);
    EXPECT_EQ(Count(target->GetNetGhost(), "rpcAIPlayer_ApplyDamage2Server"), 0u);
    // A loss nobody caused to this machine's player goes up as its own doing, victim itself; to
    // another machine's player it is that machine's (or the host's) and takes nothing here.
    shooter->LoseHealth(0.1f, 0);
    EXPECT_EQ(shooter->GetHealth(), 1.0f);
    ASSERT_EQ(Count(own, "rpcAIPlayer_ApplyDamage2Server"), 2u);
    EXPECT_EQ(std::get<int32_t>(own->GetCallLog().back().args[2]), 2);
    target->LoseHealth(0.1f, 0);
    EXPECT_EQ(target->GetHealth(), 1.0f);
    EXPECT_EQ(Count(own, "rpcAIPlayer_ApplyDamage2Server"), 2u);
}

// Who decides a shield hit: the machine of the player who struck. On the host that is every hit
// but a client's player's (its machine reports it); on a client only its own player's hits (on
// anyone), reported on the victim's ghost with this machine's player as the attacker, and a loss
// nobody caused to its own player. A replayed shot of another machine's player takes nothing.
void CheckShieldHits(PlayerNetworkHitTest& t, bool host) {
    AIPlayer*& shooter = t.shooter;
    AIPlayer*& target = t.target;
    {
        t.Make(host);
        const int32_t local = host ? 1 : 2;
        struct Case {
            const char* what;
            bool shooterStrikes;  // else the target's (another machine's player) replayed shot
            bool onShooter;       // the victim
            bool applied;         // the shield falls here
            bool reported;        // a client's report goes up on the victim's ghost
        };
        const Case cases[] = {
            {"this machine's player hits the other", true, false, host, !host},
            {"the other's replayed shot hits this machine's player", false, true, false, false},
            {"this machine's player's own blast", true, true, host, !host},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            shooter->m_ShieldVal = target->m_ShieldVal = 1.0f;
            AIPlayer* victim = c.onShooter ? shooter : target;
            MultiplayerNetObject* link = host ? victim->GetNetObject() : victim->GetNetGhost();
            link->ClearCallLog();
            DamageInfo hit = PlayerNetworkHitTest::Shot(c.shooterStrikes ? shooter : target);
            victim->ApplyDamage(hit);
            EXPECT_EQ(victim->m_ShieldVal < 1.0f, c.applied);
            EXPECT_EQ(victim->GetHealth(), 1.0f);  // any shield left takes the whole hit
            if (host) {
                ASSERT_EQ(PlayerNetworkHitTest::Count(link, "rpcAIPlayer_ApplyShieldDamage2Client"), c.applied ? 1u : 0u);
                if (c.applied) {
                    EXPECT_FLOAT_EQ(std::get<float>(link->GetCallLog().back().args[0]), victim->m_ShieldVal);
                }
                continue;
            }
            ASSERT_EQ(PlayerNetworkHitTest::Count(link, "rpcAIPlayer_ApplyShieldDamage2Server"), c.reported ? 1u : 0u);
            if (!c.reported) continue;
            const auto& report = link->GetCallLog().back();
            EXPECT_GT(std::get<float>(report.args[0]), 0.0f);
            EXPECT_EQ(std::get<int32_t>(report.args[2]), local);  // the attacker: this machine's player
        }
        // A loss nobody caused: the host decides it for anyone; a client reports its own
        // player's only.
        shooter->m_ShieldVal = target->m_ShieldVal = 1.0f;
        if (!host) target->GetNetGhost()->ClearCallLog();
        target->LoseShield(0.25f, 0);
        EXPECT_FLOAT_EQ(target->m_ShieldVal, host ? 0.75f : 1.0f);
        if (!host) {
            EXPECT_EQ(PlayerNetworkHitTest::Count(target->GetNetGhost(), "rpcAIPlayer_ApplyShieldDamage2Server"), 0u);
            shooter->GetNetGhost()->ClearCallLog();
            shooter->LoseShield(0.25f, 0);
            EXPECT_EQ(shooter->m_ShieldVal, 1.0f);
            EXPECT_EQ(PlayerNetworkHitTest::Count(shooter->GetNetGhost(), "rpcAIPlayer_ApplyShieldDamage2Server"), 1u);
        } else {
            // A client's report arrives with its armour factor applied: taken as it is.
            target->SetVulnerability(2.0f);
            target->LoseShield(0.25f, 2);
            EXPECT_FLOAT_EQ(target->m_ShieldVal, 0.5f);
        }
    }
}

TEST_F(PlayerNetworkHitTest, AShieldHitIsDecidedByTheMachineOfThePlayerWhoStruckOnTheHost) {
    CheckShieldHits(*this, true);
}

TEST_F(PlayerNetworkHitTest, AShieldHitIsDecidedByTheMachineOfThePlayerWhoStruckOnAClient) {
    CheckShieldHits(*this, false);
}

// The host's own player downed by nobody's hand (a fall, its own blast) is a suicide.
TEST_F(PlayerNetworkHitTest, TheHostsPlayerDownedByNobodyIsASuicide) {
    Make(true);
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    shooter->SetHealth(0.0001f);
    shooter->LoseHealth(0.1f, 0);
    EXPECT_GE(shooter->GetMode(), AIMODE_DYING);
    EXPECT_EQ(game->FindPlayerSlot(1)->frags, -1);
    EXPECT_EQ(game->FindPlayerSlot(1)->deaths, 1);
}

// The round's end downs every player by nobody's hand: the host's own player is no suicide, a
// player last struck by the host's is no frag of the host's, and one last struck by a client's
// player falls at once, with no report to wait for. Every machine takes the empty health.
TEST_F(PlayerNetworkHitTest, TheRoundsEndDownsEveryPlayerAndScoresNothing) {
    Make(true);
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    target->m_bLocalPlayer = false;  // a client's player, as the host holds it
    DamageInfo hit = Shot(shooter);
    target->ApplyDamage(hit);  // last struck by the host's player
    DamageInfo back = Shot(target);
    shooter->ApplyDamage(back);  // a client's shot replayed here: struck last by that client
    for (AIPlayer* p : {shooter, target}) {
        p->FallAtRoundEnd();
        EXPECT_GE(p->GetMode(), AIMODE_DYING) << p->GetName();
        const auto& told = p->GetNetObject()->GetCallLog().back();
        EXPECT_EQ(told.call, size_t(FindNetCall("rpcAIPlayer_ApplyDamage2Client"))) << p->GetName();
        EXPECT_FLOAT_EQ(std::get<float>(told.args[0]), 0.0f) << p->GetName();
    }
    for (int32_t id : {1, 2}) {
        EXPECT_EQ(game->FindPlayerSlot(id)->frags, 0) << id;
        EXPECT_EQ(game->FindPlayerSlot(id)->deaths, 0) << id;
    }
    EXPECT_EQ(Count(shooter->GetNetObject(), "rpcAIPlayerUpdateScores2Client"), 0u);
    // Already down, a second end changes nothing.
    const size_t calls = target->GetNetObject()->GetCallLog().size();
    target->FallAtRoundEnd();
    EXPECT_EQ(target->GetNetObject()->GetCallLog().size(), calls);
}
