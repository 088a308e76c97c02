// The match on the host: the respawn lists and their pass, with the games' timers on the test's
// own counter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "Multiplayer/PerfTimer.h"
#include "core/Abstract.h"
#include "platform/net/FakeTransport.h"

namespace {

uint64_t g_RoundsMs = 1000;
uint64_t RoundsTestNow() { return g_RoundsMs; }

class Crate : public Abstract {
    PQ_DECLARE_CLASS(Crate)
public:
    explicit Crate(const char* name = "") { SetName(name); }
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

class NetRoundsTest : public ::testing::Test {
protected:
    NetRoundsTest() {
        g_RoundsMs = 1000;
        SetPerfCounterSource(RoundsTestNow, 1000);
        MultiplayerHost host;
        host.findPlayerEntity = [this](int32_t id) -> Abstract* { return id == 1 && hostHasEntity ? &lookout : nullptr; };
        host.showRespawnedItem = [this](Abstract* item) { shown.push_back(item->GetName()); };
        SetMultiplayerHost(host);
    }
    ~NetRoundsTest() override {
        DestroyMultiplayerGames();
        SetMultiplayerHost({});
        SetPerfCounterSource(nullptr, 0);
    }
    MultiplayerServerGame* Host() {
        auto* game = new MultiplayerServerGame;
        game->StartHosting(std::make_unique<MultiplayerNetInterface>(
            MultiplayerNetInterface::kServer, network.makeTransport(), net::Address("IP:127.0.0.2:3307")));
        return game;
    }

    net::FakeNetwork network;
    Crate lookout{"Lookout Fennic"};
    bool hostHasEntity = true;
    std::vector<std::string> shown;
};

TEST_F(NetRoundsTest, TakenItemsComeBackAtTheFirstFrameTheirTimeIsOver) {
    enum Which { kWeapon, kPickup, kObjective, kUsable };
    struct Case {
        const char* what;
        Which which;
        double period;       // the list's period, seconds
        uint64_t notYetMs;   // a frame this long after the take: still away
        uint64_t backMs;     // and from this one on: back (0: never)
        bool hostEntity;
    };
    const Case cases[] = {
        {"weapon, 15 s", kWeapon, 15.0, 14999, 15000, true},
        {"pickup, 15 s", kPickup, 15.0, 14999, 15000, true},
        {"weapon, stays (0.001 s)", kWeapon, 0.001, 0, 1, true},
        {"objective pickup", kObjective, 15.0, 100000, 0, true},
        {"usable box (period 0)", kUsable, 0.0, 100000, 0, true},
        {"weapon, the host has no entity", kWeapon, 15.0, 100000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_RoundsMs = 1000;
        shown.clear();
        hostHasEntity = c.hostEntity;
        MultiplayerServerGame* game = Host();
        Crate item("Grist Carbine");
        RespawnList& list = c.which == kWeapon ? game->GetWeaponList()
                            : c.which == kUsable ? game->GetUsableList()
                                                 : game->GetPickupList();
        list.Reset(c.which == kWeapon ? RespawnList::kWeapons : c.which == kUsable ? RespawnList::kUsables
                                                                                   : RespawnList::kPickups,
                   c.period);
        Crate before("Earlier Crate");
        list.Add(&before, false);  // the item's index is its place in the list
        const int32_t index = list.Add(&item, c.which == kObjective);
        ASSERT_EQ(index, 1);
        list.SetPresent(index, false);
        EXPECT_EQ(list.GetPresent(index), nullptr);
        EXPECT_EQ(list.GetEntry(index), &item);
        g_RoundsMs += c.notYetMs;
        game->Update();
        EXPECT_FALSE(list.IsPresent(index));
        if (c.backMs) {
            g_RoundsMs = 1000 + c.backMs;
            game->Update();
            EXPECT_EQ(list.GetPresent(index), &item);
            EXPECT_EQ(shown, std::vector<std::string>{"Grist Carbine"});
            game->Update();  // once back, it stays and is not shown again
            EXPECT_EQ(shown.size(), 1u);
            // Back once, after the time it was away by the list's clock.
            EXPECT_EQ(list.GetReturns(index), 1u);
            EXPECT_DOUBLE_EQ(list.GetLastAway(index), double(c.backMs) / 1000.0);
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(list.GetReturns(index), 0u);
        }
        EXPECT_TRUE(list.IsPresent(0));
        DestroyMultiplayerGames();
    }
}

TEST_F(NetRoundsTest, IndexesFromTheNetworkOutsideAListChangeNothing) {
    MultiplayerServerGame* game = Host();
    Crate weapon("Grist Carbine"), kit("Field Kit"), key("Cellar Key");
    EXPECT_EQ(game->RegisterWeapon(nullptr), -1);
    EXPECT_EQ(game->RegisterWeapon(&weapon), 0);
    EXPECT_EQ(game->RegisterPickup(&kit, false), 0);
    EXPECT_EQ(game->RegisterPickup(&key, true), 1);
    for (int32_t bad : {-1, 2, 1000}) {
        game->ScheduleWeaponRespawn(bad, false);
        game->SchedulePickupRespawn(bad, false);
        EXPECT_EQ(game->GetWeaponById(bad), nullptr);
        EXPECT_EQ(game->GetPickupEntry(bad), nullptr);
        EXPECT_FALSE(game->IsObjectivePickup(bad));
    }
    EXPECT_EQ(game->GetWeaponById(0), &weapon);
    EXPECT_FALSE(game->IsObjectivePickup(0));
    EXPECT_TRUE(game->IsObjectivePickup(1));
    // A dead item is no entry any more, even while its list still holds the place.
    {
        Crate gone("Spent Flare");
        EXPECT_EQ(game->RegisterPickup(&gone, false), 2);
    }
    EXPECT_EQ(game->GetPickupEntry(2), nullptr);
}

TEST_F(NetRoundsTest, AClientBringsBackWhatTheServerSaysCameBack) {
    auto* client = new MultiplayerClientGame;
    Crate weapon("Grist Carbine"), kit("Field Kit");
    client->GetWeaponList().Reset(RespawnList::kUsables, -1.0);
    client->RegisterWeapon(&weapon);
    client->RegisterPickup(&kit, false);
    client->ScheduleWeaponRespawn(0, false);
    client->SchedulePickupRespawn(0, false);
    const size_t weaponCall = size_t(FindNetCall("rpcWeaponRespawn"));
    const size_t pickupCall = size_t(FindNetCall("rpcPickupRespawn"));
    client->HandleMatchCall(weaponCall, {int32_t(7)}, nullptr, nullptr);  // no such weapon
    EXPECT_TRUE(shown.empty());
    client->HandleMatchCall(weaponCall, {int32_t(0)}, nullptr, nullptr);
    EXPECT_EQ(client->GetWeaponById(0), &weapon);
    EXPECT_EQ(client->GetPickupById(0), nullptr);  // the other list is untouched
    client->HandleMatchCall(pickupCall, {int32_t(0)}, nullptr, nullptr);
    client->HandleMatchCall(pickupCall, {int32_t(0)}, nullptr, nullptr);  // already back: once
    EXPECT_EQ(client->GetPickupById(0), &kit);
    EXPECT_EQ(shown, (std::vector<std::string>{"Grist Carbine", "Field Kit"}));
    EXPECT_EQ(client->GetPickupList().GetReturns(0), 1u);
    EXPECT_EQ(client->GetWeaponList().GetReturns(0), 1u);
}


TEST_F(NetRoundsTest, ARoundEndsOnTheFragLimitOrTheClock) {
    struct Slot {
        int8_t team;
        int32_t frags;
        bool inRound;
    };
    struct Case {
        const char* what;
        int32_t type, fragLimit;
        float timeLimit;
        std::vector<Slot> slots;  // players 2, 3, ...
        uint64_t afterMs;
        bool ends;
    };
    const Case cases[] = {
        {"deathmatch, exactly the limit", 1, 10, 0, {{0, 9, true}, {0, 10, true}}, 0, true},
        {"deathmatch, beyond the limit is not equal", 1, 10, 0, {{0, 11, true}}, 0, false},
        {"deathmatch, the leader is not in the round", 1, 10, 0, {{0, 10, false}}, 0, false},
        {"team deathmatch, 6 and 4 on one team", 2, 10, 0, {{0, 6, true}, {1, 9, true}, {0, 4, true}}, 0, true},
        {"team deathmatch, split over the teams", 2, 10, 0, {{0, 6, true}, {1, 4, true}}, 0, false},
        {"team deathmatch, a team kill lowers the sum", 2, 10, 0, {{1, 6, true}, {1, -2, true}, {1, 5, true}}, 0, false},
        {"team deathmatch, a slot of neither team", 2, 10, 0, {{2, 10, true}, {-1, 10, true}}, 0, false},
        {"co-operative, never by frags", 3, 10, 0, {{0, 50, true}}, 0, false},
        {"no frag limit, before the time", 1, 0, 60, {{0, 99, true}}, 59999, false},
        {"no frag limit, on the time", 1, 0, 60, {{0, 99, true}}, 60000, true},
        {"co-operative, on the time", 3, 10, 60, {}, 60000, true},
        {"neither limit", 1, 0, 0, {{0, 1000, true}}, 100000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_RoundsMs = 1000;
        auto* game = new MultiplayerServerGame;
        EXPECT_FALSE(game->CheckRoundEnd());  // no round runs yet
        MultiplayerSettings settings;
        settings.gameType = c.type;
        settings.fragLimit = c.fragLimit;
        settings.timeLimit = c.timeLimit;
        game->SetSettings(settings);
        game->AddHostSlot("Marrow");
        for (size_t i = 0; i < c.slots.size(); ++i) game->BindLinkToSlot(nullptr, "Ilse");
        game->StartRound();
        for (size_t i = 0; i < c.slots.size(); ++i) {
            PlayerSlot* slot = game->FindPlayerSlot(int32_t(i) + 2);
            ASSERT_NE(slot, nullptr);
            slot->team = c.slots[i].team;
            slot->frags = c.slots[i].frags;
            if (c.slots[i].inRound) slot->flags |= PlayerSlot::kInRound;
        }
        game->FindPlayerSlot(1)->flags &= uint8_t(~PlayerSlot::kInRound);  // the host plays no part here
        g_RoundsMs += c.afterMs;
        EXPECT_EQ(game->CheckRoundEnd(), c.ends);
        DestroyMultiplayerGames();
    }
}

TEST_F(NetRoundsTest, TheEndOfARoundKillsPlacesAndSendsEveryoneToTheLobby) {
    Crate second("Second"), third("Third");
    std::vector<std::string> killed, placed;
    // The lobby's screen id, or 0 where the HUD's effect list was updated.
    std::vector<int> screens;
    MultiplayerHost host = GetMultiplayerHost();
    host.findPlayerEntity = [&](int32_t id) -> Abstract* {
        return id == 1 ? static_cast<Abstract*>(&lookout) : id == 2 ? &second : id == 3 ? &third : nullptr;
    };
    host.updateHudEffects = [&screens] { screens.push_back(0); };
    host.killPlayerEntity = [&killed](Abstract* e) { killed.push_back(e->GetName()); };
    host.setEntityPosition = [&placed](Abstract* e, const float at[3]) {
        placed.push_back(e->GetName() + " " + std::to_string(int(at[0])));
    };
    host.showScreen = [&screens](int id) { screens.push_back(id); };
    SetMultiplayerHost(host);
    MultiplayerServerGame* game = Host();  // player 1
    game->BindLinkToSlot(nullptr, "Ilse");   // 2
    game->BindLinkToSlot(nullptr, "Orrin");  // 3
    const float a[3] = {10, 0, 0}, b[3] = {10, 2, 2}, c[3] = {40, 0, 0}, d[3] = {40, 2, 2};
    game->GetSpawnPoints().Add(a, b, 0, 0);  // team 0 at x 10
    game->GetSpawnPoints().Add(c, d, 0, 1);  // team 1 at x 40
    game->StartRound();
    game->SetPlayerSlotValue(2, 1);
    game->SetPlayerSlotValue(3, 0);
    game->EndRound();
    EXPECT_EQ(killed, (std::vector<std::string>{"Lookout Fennic", "Second", "Third"}));
    EXPECT_EQ(placed, (std::vector<std::string>{"Lookout Fennic 10", "Second 40", "Third 10"}));
    for (int32_t id = 1; id <= 3; ++id) EXPECT_FALSE(game->FindPlayerSlot(id)->flags & PlayerSlot::kInRound) << id;
    EXPECT_TRUE(game->IsRoundOver());
    EXPECT_FALSE(game->CheckRoundEnd());
    EXPECT_EQ(screens, (std::vector<int>{12, 0}));
    DestroyMultiplayerGames();
    // A client's round end: the host's player dies, the lobby shows, and this machine's player
    // is out of the round (it answers no clock of the next until it enters that one).
    killed.clear();
    auto* client = new MultiplayerClientGame;
    client->SetInRound(true);
    client->EndRound();
    EXPECT_FALSE(client->IsInRound());
    EXPECT_EQ(killed, std::vector<std::string>{"Lookout Fennic"});
    EXPECT_EQ(screens, (std::vector<int>{12, 0, 12, 0}));
}

TEST_F(NetRoundsTest, AClientResetsOnlyItsOwnScoresTheServerEveryones) {
    auto* client = new MultiplayerClientGame;  // player 2
    client->BindLinkToSlot(nullptr, "Ilse");
    client->BindLinkToSlot(nullptr, "Orrin");
    client->FindPlayerSlot(2)->frags = 4;
    client->FindPlayerSlot(3)->frags = 7;
    client->ResetScores();
    EXPECT_EQ(client->FindPlayerSlot(2)->frags, 0);
    EXPECT_EQ(client->FindPlayerSlot(3)->frags, 7);
    DestroyMultiplayerGames();
    MultiplayerServerGame* game = Host();
    game->BindLinkToSlot(nullptr, "Ilse");
    game->FindPlayerSlot(1)->deaths = 2;
    game->FindPlayerSlot(2)->score = 9;
    game->ResetScores();
    EXPECT_EQ(game->FindPlayerSlot(1)->deaths, 0);
    EXPECT_EQ(game->FindPlayerSlot(2)->score, 0);
}

TEST(ChatLineTest, LinesAreCutAndControlCharactersShowAsBlanks) {
    EXPECT_EQ(ChatLineText("(Ilse) hold\tthe\nford%s"), "(Ilse) hold the ford%s");
    EXPECT_EQ(ChatLineText(std::string(300, 'w')).size(), 255u);
    EXPECT_EQ(ChatLineText(""), "");
}


TEST_F(NetRoundsTest, AClientFollowsTheServersWordOnWhoJoinedEnteredAndLeft) {
    std::vector<std::string> lines;
    Crate second("Second");
    MultiplayerHost host = GetMultiplayerHost();
    host.findPlayerEntity = [&](int32_t id) -> Abstract* {
        return id == 1 ? static_cast<Abstract*>(&lookout) : id == 2 ? &second : nullptr;
    };
    host.uiText = [](const std::string& key) { return key == "UI_MP_JOINED_GAME" ? "is here" : "went home"; };
    host.showCenterMessage = [&lines](const std::string& text, bool) { lines.push_back(text); };
    SetMultiplayerHost(host);
    auto* client = new MultiplayerClientGame;
    client->BindLinkToSlot(nullptr, "Ilse");   // 2
    client->BindLinkToSlot(nullptr, "Orrin");  // 3
    Crate key("Cellar Key");
    client->RegisterPickup(&key, true);
    client->SchedulePickupRespawn(0, false);
    MultiplayerNetObject onHost;  // the host player's object, as its ghost reaches the client
    onHost.SetEntity(&lookout);
    const auto call = [&](const char* name, NetCallArgs args, MultiplayerNetObject* through) {
        client->HandleMatchCall(size_t(FindNetCall(name)), args, through, nullptr);
    };
    call("rpcPlayerEntered_S2C", {3u, 0x101u}, &onHost);  // only the low byte is the team
    EXPECT_EQ(client->FindPlayerSlot(3)->team, 1);
    call("rpcPlayerJoinedGame", {int32_t(3), net::StringPtr("Orrin Vale"), uint8_t(0x05)}, &onHost);
    EXPECT_EQ(client->FindPlayerSlot(3)->name, "Orrin Vale");
    EXPECT_EQ(client->FindPlayerSlot(3)->flags, 0x05);
    // A player this client had not heard of takes the slot of its id; an id outside the slots,
    // or the host's own (its object's record brings it), names none.
    call("rpcPlayerJoinedGame", {int32_t(9), net::StringPtr("Tamsin Kell"), uint8_t(1)}, &onHost);
    ASSERT_NE(client->FindPlayerSlot(9), nullptr);
    EXPECT_EQ(client->FindPlayerSlot(9)->name, "Tamsin Kell");
    EXPECT_EQ(&client->GetPlayerSlot(8), client->FindPlayerSlot(9));
    for (int32_t id : {0, 1, 33, -4}) {
        call("rpcPlayerJoinedGame", {id, net::StringPtr("Nobody"), uint8_t(1)}, &onHost);
        EXPECT_EQ(client->FindPlayerSlotByName("Nobody"), nullptr) << id;
    }
    call("rpcPlayerDroppedObjective_S2C", {uint8_t(0)}, &onHost);
    EXPECT_EQ(client->GetPickupById(0), &key);
    // Player 2 leaves: its ghost no longer answers for it and its slot is free.
    MultiplayerNetObject ghostOfSecond;
    ghostOfSecond.SetEntity(&second);
    second.SetNetGhost(&ghostOfSecond);
    call("rpcPlayerLeftGame", {int32_t(2)}, &onHost);
    EXPECT_EQ(client->FindPlayerSlot(2), nullptr);
    EXPECT_EQ(second.GetNetGhost(), nullptr);
    call("rpcPlayerLeftGame", {int32_t(3)}, &onHost);  // no entity: the line only
    EXPECT_NE(client->FindPlayerSlot(3), nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"Orrin Vale is here", "Tamsin Kell is here", "Ilse went home",
                                             "Orrin Vale went home"}));
    second.SetNetGhost(nullptr);
    ghostOfSecond.SetEntity(nullptr);
    onHost.SetEntity(nullptr);
}

}  // namespace

// Each machine's own player is the level's, on the first record, and stays its own: the host's
// player's ghost on a client takes the record the client's number would have had, and no other
// player's ghost takes this machine's player.
TEST(PlayerOwnershipTest, EachMachinesOwnPlayerIsItsOwnAndEveryOtherIsRemote) {
    struct RecordCase {
        int32_t id, local, record;
    };
    const RecordCase records[] = {
        {1, 1, 1}, {2, 1, 2}, {32, 1, 32},   // the host: ids are records
        {3, 3, 1}, {1, 3, 3}, {2, 3, 2},     // a client numbered 3 swaps with the host
        {4, 3, 4}, {32, 32, 1}, {1, 32, 32},
        {1, 0, 1}, {5, 0, 5},                // a client not numbered yet: ids as records
        {0, 3, 0}, {-2, 3, -2},              // ids outside the slots name no record
    };
    for (const RecordCase& c : records)
        EXPECT_EQ(PlayerRecordOf(c.id, c.local), c.record) << "id " << c.id << " local " << c.local;
    // Every machine's record table is a one-to-one exchange.
    for (int32_t local = 1; local <= 32; ++local) {
        std::vector<int32_t> seen(33, 0);
        for (int32_t id = 1; id <= 32; ++id) ++seen[size_t(PlayerRecordOf(id, local))];
        for (int32_t r = 1; r <= 32; ++r) EXPECT_EQ(seen[size_t(r)], 1) << "local " << local << " record " << r;
    }
    struct TakeCase {
        int32_t ghostId, local;
        bool own, takes;
    };
    const TakeCase takes[] = {
        {1, 3, true, false},   // the host's player's ghost on a client: not the client's own player
        {3, 3, true, true},    // the client's own player's ghost
        {2, 3, true, false},
        {1, 0, true, false},   // number not known yet: no ghost takes this machine's player
        {1, 3, false, true},   // a body of the host's player
        {4, 3, false, true},
        {0, 3, false, true},
    };
    for (const TakeCase& c : takes)
        EXPECT_EQ(PlayerGhostMayTake(c.ghostId, c.local, c.own), c.takes)
            << "ghost " << c.ghostId << " local " << c.local << " own " << c.own;
}
