// The player calls' handlers on the host and on a client: fire flags and their echo, weapon
// switches, teams, the screen hit effect, damage and shield under the host's rules, kills and
// score records, respawns; and what they do with values no honest peer sends.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "core/Abstract.h"

namespace {

// Runs the receiving side of the player calls without a network: a test calls a `_remote` handler
// on a host's network object or a client's ghost, as if the call had just arrived. It then reads
// the outcome from the Rover that was acted on, from the object's log of calls it would send, and
// from the game's slots and shown lines. The fixture sets up either side with the same three
// players. A test that changes sides or starts a new host deletes the network objects and destroys
// the games first. Some case tables build on the state their earlier rows left.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A player as the calls see it: health, shield, mode, the weapon in hand, and what was shown.
class Rover : public Abstract, public MultiplayerNetEntity {
    PQ_DECLARE_CLASS(Rover)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}

    // Counts the calls apart from the type, so that a test can tell no selection was made from one
    // that picked the weapon already held.
    bool OnNetSelectWeapon(uint8_t type) override {
        weapon = type;
        ++selections;
        return true;
    }
    // Keeps the flags only when the type is already in hand, so the recorded flags also prove the
    // order of the handler's calls. With weapon still -1, a fire of type 5 is recorded only if the
    // selection of 5 came first.
    void OnNetPlayerFire(uint8_t flags, uint8_t type, bool) override {
        if (type == weapon) fired.push_back(flags);
    }
    bool OnNetGetPlayerState(float& h, float& s, int32_t& m) const override {
        h = health;
        s = shield;
        m = mode;
        return true;
    }
    // With how 1 the amount is the new health, otherwise it is taken off: from 1.0, an amount of
    // 0.4 leaves 0.4 in the first case and 0.6 in the second.
    void OnNetLoseHealth(float amount, int how) override {
        health = how == 1 ? amount : health - amount;
        // The negated comparison is also true for a health that is not a number, so that too ends
        // as 0 and dying.
        if (!(health > 0.0f)) {
            health = 0.0f;
            mode = 4;
        }
    }
    // Taking off stops at 0, so 50 from a full shield leaves 0. Setting stores the amount as it
    // comes, with no upper bound here, so a test that expects 1 after a value of 2 is checking the
    // limit in the handler.
    void OnNetLoseShield(float amount, int how) override {
        shield = how == 1 ? amount : std::max(0.0f, shield - amount);
    }
    // The vector stays empty until a position is set, which lets a test tell no position from one
    // at the origin.
    void OnNetSetHitPosition(const float at[3]) override { hitAt = {at[0], at[1], at[2]}; }
    // Borrowed pointers, compared but never followed. They can outlive the objects they name,
    // since the damage test deletes those after each case while the Rover stays.
    void OnNetSetDamageLinks(MultiplayerNetObject* a, MultiplayerNetObject* v) override {
        attackerLink = a;
        victimLink = v;
    }
    void OnNetShowHit(bool onShield, const float[3], const float[3], float lost, Abstract*) override {
        hits.push_back({onShield, lost});
    }
    void OnNetShowHitFeedback(const float[3]) override { ++feedback; }
    void OnNetShowHitScreenEffect(uint8_t flags, uint8_t kind, float amount) override {
        screenEffects.push_back({flags, kind, amount});
    }
    // Reviving does not move the player; the place comes through OnNetPlaceAt. Keeping the two
    // apart lets a test see a player revived while its position stays as it was.
    void OnNetReincarnate() override {
        health = shield = 1.0f;
        mode = 1;
        ++revived;
    }
    void OnNetPlaceAt(const float at[3]) override { position = {at[0], at[1], at[2]}; }
    bool OnNetGetPosition(float out[3]) const override {
        for (int i = 0; i < 3; ++i) out[i] = position[size_t(i)];
        return true;
    }

    struct Hit {
        bool shield;
        float lost;
    };
    struct Effect {
        uint8_t flags, kind;
        float amount;
    };
    float health = 1.0f, shield = 1.0f;
    // The tests use 1 for alive, 4 for dying and 6 for dead and waiting to come back. A Rover goes
    // to 4 by itself when its health runs out, but to 6 only when a test sets it.
    int32_t mode = 1;
    // A weapon of -1 is outside what a uint8_t can hold, so no fire call matches it before a
    // selection.
    int weapon = -1, selections = 0, feedback = 0, revived = 0;
    std::vector<uint8_t> fired;
    std::vector<float> hitAt;
    MultiplayerNetObject* attackerLink = nullptr;
    MultiplayerNetObject* victimLink = nullptr;
    std::vector<Hit> hits;
    std::vector<Effect> screenEffects;
    std::vector<float> position{0, 0, 0};
};

// The same index is what the call log stores and what ReceivePlayerCall takes, so tests can name a
// call instead of fixing its number.
size_t Call(const char* name) {
    return size_t(FindNetCall(name));
}

// The calls of one name an object sent, in order.
std::vector<MultiplayerNetObject::SentCatalogueCall> Sent(const MultiplayerNetObject* object, const char* name) {
    std::vector<MultiplayerNetObject::SentCatalogueCall> out;
    for (const auto& c : object->GetCallLog())
        if (c.call == Call(name)) out.push_back(c);
    return out;
}

// Packed in sixty-fourths of a unit: 64/64 is 1, 128/64 is 2 and -192/64 is -3.
const std::vector<int16_t> kAt = {64, 128, -192};  // (1, 2, -3)

// Three players: the host's (1, "Vell"), two joiners (2 "Arno", 3 "Sefa"), each with its body.
class PlayerCallsTest : public ::testing::Test {
protected:
    PlayerCallsTest() {
        MultiplayerHost host;
        host.findPlayerEntity = [this](int32_t id) -> Abstract* {
            // Player ids start at 1 and the array at 0. The range check comes before the index, so
            // the ids 9, 0 and -1 used in the tests give null instead of reading outside the
            // array.
            return id >= 1 && id <= 3 ? &players[size_t(id - 1)] : nullptr;
        };
        host.entityPosition = [](const Abstract* e, float out[3]) {
            const auto* r = dynamic_cast<const Rover*>(e);
            if (!r) return false;
            for (int i = 0; i < 3; ++i) out[i] = r->position[size_t(i)];
            return true;
        };
        host.uiText = [](const std::string& key) { return key == "UI_MP_KILLS" ? "downs" : "slipped"; };
        host.showCenterMessage = [this](const std::string& text, bool) { lines.push_back(text); };
        SetMultiplayerHost(host);
        const char* names[3] = {"Rover Vell", "Rover Arno", "Rover Sefa"};
        for (int i = 0; i < 3; ++i) players[size_t(i)].SetName(names[i]);
    }
    // The order matters. The players let go of their ghosts before the ghosts are freed, so none
    // is left with a dangling link. The hooks go last because they capture this fixture and must
    // not stay installed once it is gone.
    ~PlayerCallsTest() override {
        for (Rover& p : players) {
            p.DeleteNetObject();
            p.SetNetGhost(nullptr);
        }
        ghosts.clear();
        DestroyMultiplayerGames();
        SetMultiplayerHost({});
    }
    // The host: player 1 is this machine's, each player has its networked object.
    MultiplayerServerGame& Host() {
        server = new MultiplayerServerGame;
        // The order of these three calls gives the ids: Vell is 1, Arno 2 and Sefa 3, and the loop
        // below looks the slots up by those ids without a null check. The null links leave both
        // joiners without a connection until a test sets one.
        server->AddHostSlot("Vell");
        server->BindLinkToSlot(nullptr, "Arno");
        server->BindLinkToSlot(nullptr, "Sefa");
        for (int32_t id = 1; id <= 3; ++id) {
            server->FindPlayerSlot(id)->flags |= PlayerSlot::kInRound;
            Rover& p = players[size_t(id - 1)];
            // A living network object is kept, not replaced. Before calling Host() again, a test
            // therefore has to delete the old objects, or their call logs would carry over into
            // the new counts.
            p.CreateNetObject(0, p.GetSerialNumber(), 0, 1);
            p.GetNetObject()->SetPlayerId(id);
        }
        return *server;
    }
    // A client whose own player is 2: each player has a ghost.
    MultiplayerClientGame& Client() {
        client = new MultiplayerClientGame;
        const char* names[3] = {"Vell", "Arno", "Sefa"};
        for (int32_t id = 1; id <= 3; ++id) {
            PlayerSlot& slot = client->GetPlayerSlot(size_t(id - 1));
            slot.name = names[id - 1];
            slot.playerId = id;
            slot.flags = PlayerSlot::kInUse;
            // The vector owns the ghosts and the players hold plain pointers to them. Growing the
            // vector moves the owners and not the ghosts, so those pointers stay good. Ghost()
            // reads the first three entries, so a test calls Client() once at most.
            auto& ghost = ghosts.emplace_back(std::make_unique<MultiplayerNetObject>());
            ghost->SetEntity(&players[size_t(id - 1)]);
            ghost->SetPlayerId(id);
            players[size_t(id - 1)].SetNetGhost(ghost.get());
        }
        // This number decides which echoes are a player's own: the tests expect calls on ghost 2
        // for fire, weapon and team to be ignored, and the same calls on the others to be applied.
        client->SetLocalPlayerNumber(2);
        return *client;
    }
    MultiplayerNetObject* Object(int32_t id) { return players[size_t(id - 1)].GetNetObject(); }
    // Needs Client() first, as the vector is empty until then. Object() is its counterpart on the
    // host.
    MultiplayerNetObject* Ghost(int32_t id) { return ghosts[size_t(id - 1)].get(); }
    Rover& Player(int32_t id) { return players[size_t(id - 1)]; }

    Rover players[3];
    std::vector<std::unique_ptr<MultiplayerNetObject>> ghosts;
    MultiplayerServerGame* server = nullptr;
    MultiplayerClientGame* client = nullptr;
    std::vector<std::string> lines;
};

// ---- Fire, weapons, teams, hit effects -------------------------------------------------------

TEST_F(PlayerCallsTest, TheHostAppliesAClientsPressAndReleaseAndPassesBothOnInOrder) {
    Host();
    MultiplayerNetObject* shooter = Object(2);
    shooter->rpcPlayerFireToServer_remote(0x02, 5);
    shooter->rpcPlayerFireToServer_remote(0x01, 5);
    EXPECT_EQ(Player(2).weapon, 5);
    EXPECT_EQ(Player(2).fired, (std::vector<uint8_t>{0x02, 0x01}));
    const auto relayed = Sent(shooter, "rpcPlayerFireToClient");
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(std::get<uint8_t>(relayed[0].args[0]), 0x02);
    EXPECT_EQ(std::get<uint8_t>(relayed[1].args[0]), 0x01);
    EXPECT_EQ(std::get<uint8_t>(relayed[1].args[1]), 5);
    // Handling an arrived call must not send the same call towards the host again; what goes out
    // is the version for clients.
    EXPECT_TRUE(Sent(shooter, "rpcPlayerFireToServer").empty());
}

TEST_F(PlayerCallsTest, EveryClientButTheShootersOwnAppliesTheEcho) {
    Client();  // this machine's player is 2
    // Both players get identical calls, so any difference in the result comes from one of them
    // being the local player.
    for (int32_t shooter : {2, 3}) {
        Ghost(shooter)->rpcPlayerFireToClient_remote(0x02, 6);
        Ghost(shooter)->rpcPlayerFireToClient_remote(0x01, 6);
    }
    // Another player's copy takes up the weapon (a type not carried yet becomes current before
    // the flags); this machine's own player keeps the weapon it holds.
    EXPECT_EQ(Player(3).weapon, 6);
    EXPECT_EQ(Player(2).selections, 0);
    EXPECT_TRUE(Player(2).fired.empty());
    EXPECT_EQ(Player(3).fired, (std::vector<uint8_t>{0x02, 0x01}));
}

TEST_F(PlayerCallsTest, WeaponTypesOutsideTheCarriedOnesSelectNothing) {
    Host();
    struct Case {
        uint8_t type;
        bool selects;
    };
    // 8 and 9 stand on either side of the limit, and 255 is the largest value the argument can
    // hold.
    const Case cases[] = {{0, true}, {8, true}, {9, false}, {10, false}, {255, false}};
    for (const Case& c : cases) {
        Rover& p = Player(2);
        p.fired.clear();
        p.weapon = -1;
        // The log and the Rover carry over from one case to the next, so both are cleared to make
        // the counts below belong to this case alone.
        Object(2)->ClearCallLog();
        Object(2)->rpcPlayerFireToServer_remote(0x10, c.type);
        EXPECT_EQ(p.weapon, c.selects ? c.type : -1) << int(c.type);
        // A refused type leaves the weapon at -1, and the Rover then drops the flags because the
        // type does not match it.
        EXPECT_EQ(p.fired.size(), c.selects ? 1u : 0u) << int(c.type);
        // The fire call is passed on either way; a switch to no weapon is not.
        EXPECT_EQ(Sent(Object(2), "rpcPlayerFireToClient").size(), 1u) << int(c.type);
        // Put back so that the switch has to select the weapon itself; otherwise the selection
        // made by the fire call would satisfy the next check.
        p.weapon = -1;
        Object(2)->rpcPlayerSwitchWeapon_C2S_remote(c.type);
        EXPECT_EQ(p.weapon, c.selects ? c.type : -1) << int(c.type);
        EXPECT_EQ(Sent(Object(2), "rpcPlayerSwitchWeapon_S2C").size(), c.selects ? 1u : 0u) << int(c.type);
    }
}

TEST_F(PlayerCallsTest, AClientsSwitchToTheRocketLauncherShowsEverywhereElse) {
    Client();
    Ghost(3)->rpcPlayerSwitchWeapon_S2C_remote(6);
    EXPECT_EQ(Player(3).weapon, 6);
    Ghost(2)->rpcPlayerSwitchWeapon_S2C_remote(6);  // the switcher's own echo
    EXPECT_EQ(Player(2).selections, 0);
}

TEST_F(PlayerCallsTest, TeamChangesAreStoredByTheHostThenByEveryOtherClient) {
    MultiplayerServerGame& host = Host();
    Object(3)->rpcPlayerSwitchedTeam_C2S_remote(1);
    EXPECT_EQ(host.FindPlayerSlot(3)->team, 1);
    ASSERT_EQ(Sent(Object(3), "rpcPlayerSwitchedTeam_S2C").size(), 1u);
    Object(3)->rpcPlayerSwitchedTeam_C2S_remote(2);  // no such team
    EXPECT_EQ(host.FindPlayerSlot(3)->team, 1);
    EXPECT_EQ(Sent(Object(3), "rpcPlayerSwitchedTeam_S2C").size(), 1u);
    // Changes from host to client within one test: the host's network objects go first, then the
    // game, and Client() then gives the same Rovers ghosts.
    for (Rover& p : players) p.DeleteNetObject();
    DestroyMultiplayerGames();

    MultiplayerClientGame& game = Client();
    struct Case {
        int32_t player;
        uint8_t team;
        int8_t expected;
    };
    // The client's slots start on team 0, so an expected 0 means the change was ignored.
    const Case cases[] = {
        {3, 1, 1},  // another player's change
        {2, 1, 0},  // the sender's own echo: it stored its choice before sending
        {1, 7, 0},  // a team that does not exist
    };
    for (const Case& c : cases) {
        Ghost(c.player)->rpcPlayerSwitchedTeam_S2C_remote(c.team);
        EXPECT_EQ(game.FindPlayerSlot(c.player)->team, c.expected) << c.player;
    }
}

TEST_F(PlayerCallsTest, AHitEffectShowsOnTheHostsPlayerOrGoesToThePlayersConnectionAlone) {
    MultiplayerServerGame& host = Host();
    plat::Ref<MultiplayerLink> link(new MultiplayerLink);
    // Only player 2 gets a connection, which is what separates the two sends below: player 2's is
    // addressed to player 2, while player 3's has -1 as its addressee.
    host.FindPlayerSlot(2)->connection = link;
    Object(1)->rpcPlayerHUDEffect_C2S_remote(0x02, 3, 0.5f);
    ASSERT_EQ(Player(1).screenEffects.size(), 1u);
    EXPECT_EQ(Player(1).screenEffects[0].kind, 3);
    // The host's own player is on this machine, so the effect is shown directly and nothing is
    // sent.
    EXPECT_TRUE(Object(1)->GetCallLog().empty());
    Object(2)->rpcPlayerHUDEffect_C2S_remote(0x02, 1, 0.25f);
    EXPECT_TRUE(Player(2).screenEffects.empty());
    auto sent = Sent(Object(2), "rpcPlayerHUDEffect_S2C");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].toPlayer, 2);
    Object(3)->rpcPlayerHUDEffect_C2S_remote(0x02, 1, 0.25f);  // a player without a connection
    sent = Sent(Object(3), "rpcPlayerHUDEffect_S2C");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].toPlayer, -1);
    host.FindPlayerSlot(2)->connection = nullptr;
    for (Rover& p : players) p.DeleteNetObject();
    DestroyMultiplayerGames();
    Client();
    Ghost(2)->rpcPlayerHUDEffect_S2C_remote(0x02, 4, 0.75f);
    ASSERT_EQ(Player(2).screenEffects.size(), 1u);
    EXPECT_EQ(Player(2).screenEffects[0].amount, 0.75f);
}

// The result of ReceivePlayerCall tells whether the values fit the call, not whether anything
// changed. A client-bound switch arriving on the host returns true and selects nothing, while an
// int32_t where the switch takes a uint8_t returns false.
TEST_F(PlayerCallsTest, CallsArrivingOnTheWrongSideAreDropped) {
    Host();
    // A call meant for the clients run on the host's own object changes nothing.
    EXPECT_TRUE(Object(3)->ReceivePlayerCall(Call("rpcPlayerSwitchWeapon_S2C"), {uint8_t(4)}));
    EXPECT_EQ(Player(3).selections, 0);
    // Values that do not fit the call are not the call's.
    EXPECT_FALSE(Object(3)->ReceivePlayerCall(Call("rpcPlayerSwitchWeapon_C2S"), {int32_t(4)}));
    EXPECT_FALSE(Object(3)->ReceivePlayerCall(Call("rpcGameOver"), {uint8_t(0)}));
    EXPECT_TRUE(Object(3)->ReceivePlayerCall(Call("rpcPlayerSwitchWeapon_C2S"), {uint8_t(4)}));
    EXPECT_EQ(Player(3).weapon, 4);
}

// ---- Damage, kills, scores -------------------------------------------------------------------

TEST_F(PlayerCallsTest, HitPositionsTravelInSixtyFourthsAndSaturate) {
    struct Case {
        float at[3];
        std::vector<int16_t> packed;
    };
    // Each value is multiplied by 64, cut towards 0 and held within int16_t: 1.5 gives 96, 0.99
    // gives 63.36 and so 63, and 600 gives 38400 and so 32767. A coordinate that is not a number
    // yields an empty vector, which the damage calls treat as no position.
    const Case cases[] = {
        {{1.5f, -2.25f, 0.0f}, {96, -144, 0}},
        {{0.99f, -0.99f, 10.0f}, {63, -63, 640}},        // truncated towards 0
        {{600.0f, -600.0f, 511.98f}, {32767, -32768, 32766}},  // beyond ±512 saturates
        {{kNaN, 0, 0}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MultiplayerNetObject::PackHitPosition(c.at), c.packed) << c.at[0];
    float out[3] = {7, 7, 7};
    EXPECT_TRUE(MultiplayerNetObject::UnpackHitPosition({96, -144, 1, 999}, out));  // only three are read
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -2.25f);
    EXPECT_EQ(out[2], 0.015625f);
    EXPECT_FALSE(MultiplayerNetObject::UnpackHitPosition({96, -144}, out));
    EXPECT_EQ(out[0], 1.5f);
}

TEST_F(PlayerCallsTest, TheHostAppliesAClientsHitUnderTheGamesRules) {
    struct Case {
        const char* what;
        int32_t type;
        int8_t attackerTeam, victimTeam;
        float friendlyFire;
        uint8_t hitOption;
        float damage;
        float health;       // the victim's after the hit
        int32_t attackerFrags, victimDeaths;
        const char* line;   // null: none shown
    };
    // Friendly fire scales a hit within a team: 0.4 at a factor of 0.5 takes 0.2 and leaves 0.8,
    // while the same hit on the other team takes the full 0.4 and leaves 0.6.
    const Case cases[] = {
        {"plain hit", 1, 0, 0, 1.0f, 0, 0.25f, 0.75f, 0, 0, nullptr},
        {"team hit, friendly fire halved", 2, 1, 1, 0.5f, 0, 0.4f, 0.8f, 0, 0, nullptr},
        {"hit on the other team", 2, 0, 1, 0.5f, 0, 0.4f, 0.6f, 0, 0, nullptr},
        {"the hit option kills with any hit", 1, 0, 0, 1.0f, 1, 0.01f, 0.0f, 1, 1, "Arno downs Sefa"},
        {"kill", 1, 0, 0, 1.0f, 0, 1.0f, 0.0f, 1, 1, "Arno downs Sefa"},
        {"team kill: a frag lost, an empty line", 2, 1, 1, 1.0f, 0, 1.0f, 0.0f, -1, 1, ""},
        {"co-operative kill earns no frag", 3, 0, 0, 1.0f, 0, 1.0f, 0.0f, 0, 1, ""},
        {"more than any hit takes is capped", 1, 0, 0, 1.0f, 0, 1e30f, 0.0f, 1, 1, "Arno downs Sefa"},
    };
    for (const Case& c : cases) {
        // A new host for each case starts frags, deaths and call logs from nothing. The Rovers and
        // the shown lines belong to the fixture and live on, so they are reset by hand below.
        MultiplayerServerGame& host = Host();
        MultiplayerSettings rules;
        rules.gameType = c.type;
        rules.friendlyFire = c.friendlyFire;
        rules.hitOption = c.hitOption;
        host.SetSettings(rules);
        host.FindPlayerSlot(2)->team = c.attackerTeam;
        host.FindPlayerSlot(3)->team = c.victimTeam;
        lines.clear();
        Player(3).health = Player(3).shield = 1.0f;
        Player(3).mode = 1;
        Player(3).hits.clear();
        Player(3).hitAt.clear();
        // The object the call arrives on is the attacker's and the last argument is the victim's
        // id, so here player 2 hits player 3.
        Object(2)->rpcAIPlayer_ApplyDamage2Server_remote(c.damage, kAt, 3);
        EXPECT_FLOAT_EQ(Player(3).health, c.health) << c.what;
        EXPECT_EQ(Player(3).attackerLink, Object(2)) << c.what;
        EXPECT_EQ(Player(3).victimLink, Object(3)) << c.what;
        EXPECT_EQ(Player(3).hitAt, (std::vector<float>{1, 2, -3})) << c.what;
        // Every client hears the victim's new health, with the hit's place and the attacker.
        const auto told = Sent(Object(3), "rpcAIPlayer_ApplyDamage2Client");
        ASSERT_EQ(told.size(), 1u) << c.what;
        // Clients are sent the health that remains, not the damage: a plain hit of 0.25 is told as
        // 0.75.
        EXPECT_FLOAT_EQ(std::get<float>(told[0].args[0]), c.health) << c.what;
        EXPECT_EQ(std::get<std::vector<int16_t>>(told[0].args[1]), kAt) << c.what;
        EXPECT_EQ(std::get<int32_t>(told[0].args[2]), 2) << c.what;
        EXPECT_EQ(Player(3).hits.size(), 1u) << c.what;
        EXPECT_EQ(host.FindPlayerSlot(2)->frags, c.attackerFrags) << c.what;
        EXPECT_EQ(host.FindPlayerSlot(3)->deaths, c.victimDeaths) << c.what;
        // Score records go out on the object of the host's player, whoever took part in the kill.
        const auto scores = Sent(Object(1), "rpcAIPlayerUpdateScores2Client");
        // This tests the pointer and not the text. An empty string still means that one line, with
        // nothing in it, was shown and that scores were sent.
        if (c.line) {
            EXPECT_EQ(lines, (std::vector<std::string>{c.line})) << c.what;
            ASSERT_EQ(scores.size(), 1u) << c.what;
            // The record is two groups of four, the killer's and then the victim's, each starting
            // with the id, the frags and the deaths.
            const int32_t expected[8] = {2, c.attackerFrags, 0, 0, 3, 0, c.victimDeaths, 0};
            for (size_t i = 0; i < 8; ++i) EXPECT_EQ(std::get<int32_t>(scores[0].args[i]), expected[i]) << c.what << i;
            EXPECT_TRUE(host.GetScoresChanged()) << c.what;
        } else {
            EXPECT_TRUE(lines.empty()) << c.what;
            EXPECT_TRUE(scores.empty()) << c.what;
        }
        // The one-hit game empties the shield too, and every client hears it.
        EXPECT_EQ(Player(3).shield, c.hitOption ? 0.0f : 1.0f) << c.what;
        EXPECT_EQ(Sent(Object(3), "rpcAIPlayer_ApplyShieldDamage2Client").size(), c.hitOption ? 1u : 0u) << c.what;
        for (Rover& p : players) p.DeleteNetObject();
        DestroyMultiplayerGames();
    }
}

TEST_F(PlayerCallsTest, ASuicideCostsAFragAndADeathWithItsOwnLine) {
    MultiplayerServerGame& host = Host();
    // Naming the sender as its own victim makes this a suicide; 2.0 is more than the full health
    // of 1.0.
    Object(2)->rpcAIPlayer_ApplyDamage2Server_remote(2.0f, {}, 2);
    EXPECT_EQ(host.FindPlayerSlot(2)->frags, -1);
    EXPECT_EQ(host.FindPlayerSlot(2)->deaths, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"Arno slipped"}));
    // An empty position: the health changes, no hit is shown.
    EXPECT_TRUE(Player(2).hits.empty());
    EXPECT_TRUE(Player(2).hitAt.empty());
}

TEST_F(PlayerCallsTest, DamageReportsNoHonestClientSendsChangeNothing) {
    MultiplayerServerGame& host = Host();
    struct Case {
        const char* what;
        float damage;
        int32_t victim;
        int32_t victimMode;
    };
    const Case cases[] = {
        {"negative", -0.5f, 3, 1},   {"not a number", kNaN, 3, 1},     {"infinite", INFINITY, 3, 1},
        {"no such player", 0.5f, 9, 1}, {"player 0", 0.5f, 0, 1},      {"id -1", 0.5f, -1, 1},
        {"victim dying", 0.5f, 3, 4}, {"victim dead and waiting", 0.5f, 3, 6},
    };
    // The log is not cleared between cases, so each check for no call also covers the cases before
    // it, and the entry read at the end of the test is the first one made.
    for (const Case& c : cases) {
        Player(3).health = 1.0f;
        Player(3).mode = c.victimMode;
        Object(2)->rpcAIPlayer_ApplyDamage2Server_remote(c.damage, kAt, c.victim);
        EXPECT_EQ(Player(3).health, 1.0f) << c.what;
        EXPECT_TRUE(Sent(Object(3), "rpcAIPlayer_ApplyDamage2Client").empty()) << c.what;
        EXPECT_EQ(host.FindPlayerSlot(3)->deaths, 0) << c.what;
    }
    // A position vector shorter than three values counts as none.
    Player(3).mode = 1;
    Object(2)->rpcAIPlayer_ApplyDamage2Server_remote(0.5f, {64, 64}, 3);
    EXPECT_FLOAT_EQ(Player(3).health, 0.5f);
    EXPECT_TRUE(Player(3).hits.empty());
    EXPECT_TRUE(std::get<std::vector<int16_t>>(Sent(Object(3), "rpcAIPlayer_ApplyDamage2Client")[0].args[1]).empty());
}

TEST_F(PlayerCallsTest, TheKillThatReachesTheFragLimitEndsTheRound) {
    MultiplayerServerGame& host = Host();
    MultiplayerSettings rules;
    // With a limit of 1 the first kill already reaches it. The check before the hit shows that the
    // round was still running until then.
    rules.fragLimit = 1;
    host.SetSettings(rules);
    host.StartRound();
    ASSERT_FALSE(host.IsRoundOver());
    Object(2)->rpcAIPlayer_ApplyDamage2Server_remote(1.0f, kAt, 3);
    EXPECT_TRUE(host.IsRoundOver());
    EXPECT_EQ(Sent(Object(1), "rpcGameOver").size(), 1u);
}

TEST_F(PlayerCallsTest, EveryClientTakesTheHostsHealthAndShield) {
    Client();
    struct Case {
        const char* what;
        bool shield;
        float value;
        std::vector<int16_t> at;
        int32_t attacker;
        int32_t mode;
        float expected;
        size_t hits;
    };
    // The value is the new amount and not a loss. A hit is shown only when there are both a place
    // and an attacker. Health may stay above 1 while shield is cut to 1. For a dying player the
    // health is left alone, yet the hit is still shown; a health that is not a number does
    // neither.
    const Case cases[] = {
        {"health with the hit's place", false, 0.4f, kAt, 3, 1, 0.4f, 1},
        {"health without a place", false, 0.4f, {}, 3, 1, 0.4f, 0},
        {"health from no attacker", false, 0.4f, kAt, 0, 1, 0.4f, 0},
        {"health above 1 stays", false, 1.5f, {}, 0, 1, 1.5f, 0},
        {"negative health is 0", false, -2.0f, {}, 0, 1, 0.0f, 0},
        {"health not a number", false, kNaN, kAt, 3, 1, 1.0f, 0},
        {"health of the dying", false, 0.4f, kAt, 3, 4, 1.0f, 1},
        {"shield", true, 0.3f, kAt, 3, 1, 0.3f, 1},
        {"shield above 1 is 1", true, 2.0f, {}, 0, 1, 1.0f, 0},
        {"shield below 0 is 0", true, -1.0f, {}, 0, 1, 0.0f, 0},
        {"shield not a number", true, kNaN, {}, 0, 1, 1.0f, 0},
    };
    for (const Case& c : cases) {
        Rover& p = Player(3);
        p.health = p.shield = 1.0f;
        p.mode = c.mode;
        p.hits.clear();
        if (c.shield)
            Ghost(3)->rpcAIPlayer_ApplyShieldDamage2Client_remote(c.value, c.at, c.attacker);
        else
            Ghost(3)->rpcAIPlayer_ApplyDamage2Client_remote(c.value, c.at, c.attacker);
        EXPECT_FLOAT_EQ(c.shield ? p.shield : p.health, c.expected) << c.what;
        EXPECT_EQ(p.hits.size(), c.hits) << c.what;
    }
}

// The roles are the reverse of the health call: this one arrives on the victim's own object, and
// its last argument is the attacker, with 0 for the world.
TEST_F(PlayerCallsTest, TheHostTakesAClientsShieldLossAndTellsEveryClient) {
    Host();
    struct Case {
        const char* what;
        float damage;
        int32_t attacker;
        float shield;  // after
        bool told;
    };
    const Case cases[] = {
        {"hit by a player", 0.3f, 3, 0.7f, true},
        {"hit by the world", 0.2f, 0, 0.8f, true},
        {"more than it holds", 50.0f, 3, 0.0f, true},
        {"negative", -0.3f, 3, 1.0f, false},
        {"not a number", kNaN, 3, 1.0f, false},
    };
    for (const Case& c : cases) {
        Rover& p = Player(2);
        p.shield = 1.0f;
        p.hits.clear();
        Object(2)->ClearCallLog();
        Object(2)->rpcAIPlayer_ApplyShieldDamage2Server_remote(c.damage, kAt, c.attacker);
        EXPECT_FLOAT_EQ(p.shield, c.shield) << c.what;
        const auto told = Sent(Object(2), "rpcAIPlayer_ApplyShieldDamage2Client");
        ASSERT_EQ(told.size(), c.told ? 1u : 0u) << c.what;
        // Nothing was sent in a refused case, so there is no first entry to read below.
        if (!c.told) continue;
        EXPECT_FLOAT_EQ(std::get<float>(told[0].args[0]), c.shield) << c.what;
        // The attacker is passed on as 0 whoever made the hit; the host itself still links the
        // real attacker and shows the hit.
        EXPECT_EQ(std::get<int32_t>(told[0].args[2]), 0) << c.what;
        EXPECT_EQ(p.hits.size(), c.attacker != 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(p.attackerLink, c.attacker != 0 ? Object(c.attacker) : nullptr) << c.what;
    }
}

TEST_F(PlayerCallsTest, AClientWritesTheScoreRecordItsSlotsHold) {
    MultiplayerClientGame& game = Client();
    struct Case {
        const char* what;
        int32_t record[8];
        int32_t frags[3], deaths[3];
        const char* line;
    };
    // The slots are not reset between rows, so each row expects the totals so far. After the kill,
    // player 2 has 4 frags and 1 death; the suicide names player 3 in both halves and leaves it at
    // -1 and 3. A first id of -1 clears the slots, and the 9s after it are not stored.
    const Case cases[] = {
        {"kill", {2, 4, 1, 7, 3, 0, 2, 0}, {0, 4, 0}, {0, 1, 2}, "Arno downs Sefa"},
        {"suicide", {3, -1, 3, 0, 3, -1, 3, 0}, {0, 4, -1}, {0, 1, 3}, "Sefa slipped"},
        {"a killer without a slot: the victim's half only", {9, 50, 50, 50, 2, 5, 6, 0}, {0, 5, -1}, {0, 6, 3}, nullptr},
        {"a bug kill: no victim", {1, 2, 0, 9, 0, 0, 0, 0}, {2, 5, -1}, {0, 6, 3}, nullptr},
        {"neither slot", {40, 1, 1, 1, -5, 1, 1, 0}, {2, 5, -1}, {0, 6, 3}, nullptr},
        {"reset", {-1, 9, 9, 9, 2, 9, 9, 0}, {0, 0, 0}, {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        lines.clear();
        Ghost(1)->rpcAIPlayerUpdateScores2Client_remote(c.record);
        for (int32_t id = 1; id <= 3; ++id) {
            EXPECT_EQ(game.FindPlayerSlot(id)->frags, c.frags[id - 1]) << c.what << id;
            EXPECT_EQ(game.FindPlayerSlot(id)->deaths, c.deaths[id - 1]) << c.what << id;
        }
        if (c.line)
            EXPECT_EQ(lines, (std::vector<std::string>{c.line})) << c.what;
        else
            EXPECT_TRUE(lines.empty()) << c.what;
    }
    EXPECT_EQ(game.FindPlayerSlot(1)->score, 0);  // the reset zeroes the bug kills too
    EXPECT_FALSE(game.FindPlayerSlot(4));         // and makes no slot
}

// ---- Respawns --------------------------------------------------------------------------------

TEST_F(PlayerCallsTest, TheHostsPlayerComesBackOnlyMoreThanThreeSecondsAfterItsDeath) {
    MultiplayerServerGame& host = Host();
    // The box's centre is (11, 0, 21), which with the 0.1 added in height is where the ranges
    // below begin.
    const float lo[3] = {10, 0, 20}, hi[3] = {12, 0, 22};
    host.GetSpawnPoints().Add(lo, hi, 0.0f, 0);
    Rover& p = Player(1);
    p.mode = 6;
    p.health = 0.0f;
    // The second argument is the seconds since death, and the limit itself is still refused: 3.0
    // fails and 3.01 passes.
    for (double after : {2.0, 3.0}) {
        EXPECT_FALSE(host.RequestRespawn(&p, after)) << after;
        EXPECT_EQ(p.mode, 6) << after;
    }
    EXPECT_TRUE(host.RequestRespawn(&p, 3.01));
    EXPECT_EQ(p.revived, 1);
    EXPECT_EQ(p.health, 1.0f);
    // The spawn point (the box's centre, 0.1 up) and a small offset in x and z.
    EXPECT_GE(p.position[0], 11.0f);
    EXPECT_LT(p.position[0], 11.2f);
    EXPECT_FLOAT_EQ(p.position[1], 0.1f);
    EXPECT_GE(p.position[2], 21.0f);
    EXPECT_LT(p.position[2], 21.2f);
    const auto told = Sent(Object(1), "rpcAIPlayerReincarnateOnClient");
    ASSERT_EQ(told.size(), 1u);
    // Clients are told the exact place used, offset included, so that their copies stand where the
    // host's does.
    EXPECT_EQ(std::get<float>(told[0].args[0]), p.position[0]);
    EXPECT_FALSE(host.RequestRespawn(&p, 10.0));  // alive: nothing
}

TEST_F(PlayerCallsTest, AClientsRespawnRequestIsTakenOnlyFromAWaitingPlayer) {
    MultiplayerServerGame& host = Host();
    const float lo[3] = {-4, 1, -4}, hi[3] = {-2, 1, -2};
    // The point is made for team 1 and the slot below is put on that team, so the respawn finds
    // this one. The box's centre is (-3, 1, -3), and the 0.1 added in height gives 1.1.
    host.GetSpawnPoints().Add(lo, hi, 0.0f, 1);
    host.FindPlayerSlot(3)->team = 1;
    Rover& p = Player(3);
    // On the host a dying player is refused as well as a living one; a client, in contrast,
    // revives a dying player when the host tells it to.
    for (int32_t mode : {1, 4}) {
        p.mode = mode;
        Object(3)->rpcAIPlayerReincarnateOnServer_remote(3);
        EXPECT_EQ(p.revived, 0) << mode;
    }
    p.mode = 6;
    Object(3)->rpcAIPlayerReincarnateOnServer_remote(77);  // the argument is not read
    EXPECT_EQ(p.revived, 1);
    EXPECT_EQ(p.position, (std::vector<float>{-3, 1.1f, -3}));
    const auto told = Sent(Object(3), "rpcAIPlayerReincarnateOnClient");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_FLOAT_EQ(std::get<float>(told[0].args[1]), 1.1f);
}

TEST_F(PlayerCallsTest, AClientRevivesAWaitingPlayerWhereTheHostSays) {
    MultiplayerClientGame& game = Client();
    struct Case {
        const char* what;
        int32_t mode;
        float at[3];
        int revived;
        std::vector<float> position;
    };
    // In the last row the player is revived but stays where it was, because a point that is not a
    // number is not used as a place.
    const Case cases[] = {
        {"waiting", 6, {5, 6, 7}, 1, {5, 6, 7}},
        {"alive", 1, {5, 6, 7}, 0, {0, 0, 0}},
        // Still falling here when the host, whose copy lies waiting, revives it: revived.
        {"dying", 4, {5, 6, 7}, 1, {5, 6, 7}},
        {"a point that is no number", 6, {kNaN, 0, 0}, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rover& p = Player(3);
        p.mode = c.mode;
        p.revived = 0;
        p.position = {0, 0, 0};
        Ghost(3)->rpcAIPlayerReincarnateOnClient_remote(c.at[0], c.at[1], c.at[2]);
        EXPECT_EQ(p.revived, c.revived) << c.what;
        EXPECT_EQ(p.position, c.position) << c.what;
    }
    // The client's own dead player asks the host at once, on its ghost.
    Player(2).mode = 6;
    // Half a second after death is enough here, unlike for the host's own player. The client sends
    // the request and does not revive the player itself.
    EXPECT_TRUE(game.RequestRespawn(&Player(2), 0.5));
    EXPECT_EQ(Sent(Ghost(2), "rpcAIPlayerReincarnateOnServer").size(), 1u);
}

}  // namespace
