// The match on the host: the respawn lists and their pass, with the games' timers on the test's
// own counter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/NetCalls.h"
#include "Multiplayer/PerfTimer.h"
#include "core/Abstract.h"
#include "platform/net/FakeTransport.h"

namespace {

uint64_t g_Ms = 1000;
uint64_t TestNow() { return g_Ms; }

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
        g_Ms = 1000;
        SetPerfCounterSource(TestNow, 1000);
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
        g_Ms = 1000;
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
        g_Ms += c.notYetMs;
        game->Update();
        EXPECT_FALSE(list.IsPresent(index));
        if (c.backMs) {
            g_Ms = 1000 + c.backMs;
            game->Update();
            EXPECT_EQ(list.GetPresent(index), &item);
            EXPECT_EQ(shown, std::vector<std::string>{"Grist Carbine"});
            game->Update();  // once back, it stays and is not shown again
            EXPECT_EQ(shown.size(), 1u);
        } else {
            EXPECT_TRUE(shown.empty());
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
}

}  // namespace
