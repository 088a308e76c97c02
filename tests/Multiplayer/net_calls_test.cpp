// The networked object's remote procedure calls: the catalogue against the calls' names, every
// call's arguments through encode and decode, and calls between a hosting server game and a
// joined link through the kit, on a networked entity's object and its ghost.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "Multiplayer/PerfTimer.h"
#include "core/Abstract.h"
#include "platform/net/BitStream.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/NetClass.h"
#include "platform/net/NetInterface.h"

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// A value of each declared type that differs from call to call and from the defaults.
NetCallArgs Sample(size_t call) {
    NetCallArgs args;
    const NetCallInfo& info = *GetNetCallInfo(call);
    for (size_t i = 0; i < info.argCount; ++i) {
        const uint32_t k = uint32_t(call * 8 + i + 1);
        switch (info.args[i]) {
            case NetArg::U8: args.emplace_back(uint8_t(200 + k % 50)); break;
            case NetArg::I32: args.emplace_back(int32_t(-7 * int32_t(k))); break;
            case NetArg::U32: args.emplace_back(0xF0000000u + k); break;
            case NetArg::F32: args.emplace_back(-0.375f * float(k)); break;
            case NetArg::String: args.emplace_back(net::StringPtr("Yarrowmere " + std::to_string(k))); break;
            case NetArg::VecI16: args.emplace_back(std::vector<int16_t>{int16_t(-k), 0, 32767, -32768}); break;
            case NetArg::VecF32: args.emplace_back(std::vector<float>{1.5f, -2.25f, float(k)}); break;
            case NetArg::VecU32: args.emplace_back(std::vector<uint32_t>{k, 0xFFFFFFFFu}); break;
        }
    }
    return args;
}

bool SameArgs(const NetCallArgs& a, const NetCallArgs& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].index() != b[i].index()) return false;
        if (std::holds_alternative<net::StringPtr>(a[i])) {
            if (std::get<net::StringPtr>(a[i]).str() != std::get<net::StringPtr>(b[i]).str()) return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

TEST(NetCallsTest, EveryCallIsRegisteredAndItsDirectionMatchesItsName) {
    for (size_t call = 0; call < kNetCallCount; ++call) {
        const NetCallInfo& info = *GetNetCallInfo(call);
        const std::string name = info.name;
        EXPECT_EQ(FindNetCall(name), int32_t(call)) << name;  // and no other call has the name
        const bool toServer = Contains(name, "_C2S") || Contains(name, "2Server") || Contains(name, "ToServer") ||
                              Contains(name, "rpcClient") || Contains(name, "OnServer");
        EXPECT_EQ(info.direction, toServer ? net::ObjectDirection::ToGhostParent : net::ObjectDirection::ToGhost)
            << name;
        const net::NetClassRep* rep = net::NetClassRep::findByName("RPCEV_MultiplayerNetObject_" + name);
        ASSERT_NE(rep, nullptr) << name;
        EXPECT_EQ(rep, NetCallEvent::ClassOf(call));
        EXPECT_EQ(rep->getType(), net::NetClassType::Event);
        EXPECT_EQ(rep->getGroupMask(), net::kGameGroupMask);
        std::unique_ptr<net::NetClassObject> made(rep->create());
        auto* event = dynamic_cast<NetCallEvent*>(made.get());
        ASSERT_NE(event, nullptr) << name;
        EXPECT_EQ(event->GetCallIndex(), call);
        EXPECT_EQ(event->getClassRep(), rep);
        EXPECT_TRUE(NetCallArgsFit(call, event->GetArgs())) << name;
    }
    EXPECT_EQ(GetNetCallInfo(kNetCallCount), nullptr);
    EXPECT_EQ(FindNetCall("rpcNothingOfTheSort"), -1);
    EXPECT_EQ(std::string(GetNetCallInfo(0)->name), "rpc4StateMatrix_SetStates");
    EXPECT_EQ(std::string(GetNetCallInfo(49)->name), "rpcPlayerEntered_S2C");
}

TEST(NetCallsTest, EveryCallsArgumentsSurviveEncodeAndDecodeAndAShortStreamIsRefused) {
    for (size_t call = 0; call < kNetCallCount; ++call) {
        const NetCallArgs sent = Sample(call);
        net::BitStream out(1500);
        ASSERT_TRUE(WriteNetCallArgs(call, sent, out)) << call;
        net::BitStream in(out.getBuffer(), out.getBytePosition());
        NetCallArgs got;
        EXPECT_TRUE(ReadNetCallArgs(call, in, got)) << call;
        EXPECT_TRUE(SameArgs(sent, got)) << GetNetCallInfo(call)->name;
        net::BitStream cut(out.getBuffer(), out.getBytePosition() - 1);
        EXPECT_FALSE(ReadNetCallArgs(call, cut, got)) << GetNetCallInfo(call)->name;
    }
}

TEST(NetCallsTest, LongTextsAndVectorsAreCutAndValuesOfTheWrongTypeAreNotSent) {
    const int32_t chat = FindNetCall("rpcPlayerChat_S2C");
    const int32_t anims = FindNetCall("rpcAIBugWarriorBase_SetAnims");
    ASSERT_GE(chat, 0);
    ASSERT_GE(anims, 0);
    struct Case {
        int32_t call;
        NetCallArgs sent;
        NetCallArgs expected;
    };
    const std::string longText(300, 'h');
    const Case cases[] = {
        {chat, {net::StringPtr(longText)}, {net::StringPtr(longText.substr(0, 255))}},
        {chat, {net::StringPtr()}, {net::StringPtr("")}},  // a null text arrives empty
        {anims,
         {std::vector<float>(300, 2.0f), std::vector<uint32_t>{9}},
         {std::vector<float>(kMaxVectorArg, 2.0f), std::vector<uint32_t>{9}}},
    };
    for (const Case& c : cases) {
        net::BitStream out(1500);
        ASSERT_TRUE(WriteNetCallArgs(size_t(c.call), c.sent, out));
        net::BitStream in(out.getBuffer(), out.getBytePosition());
        NetCallArgs got;
        EXPECT_TRUE(ReadNetCallArgs(size_t(c.call), in, got));
        EXPECT_TRUE(SameArgs(got, c.expected)) << c.call;
    }
    net::BitStream out(64);
    EXPECT_FALSE(WriteNetCallArgs(size_t(chat), {int32_t(3)}, out));
    EXPECT_FALSE(WriteNetCallArgs(size_t(chat), {}, out));
    EXPECT_EQ(out.getBytePosition(), 0u);
}

// ---- Through the kit ----------------------------------------------------------------------

struct Received {
    size_t call;
    MultiplayerNetObject* through;
    NetCallArgs args;
    net::NetConnection* connection;
};

// A networked entity that keeps the calls reaching it. In one process the client's ghost finds
// this same entity by its name, so both ends' calls arrive here, told apart by their object.
class SignalMast : public Abstract, public MultiplayerNetEntity {
    PQ_DECLARE_CLASS(SignalMast)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}
    void OnNetCall(size_t call, const NetCallArgs& args, MultiplayerNetObject* through,
                   net::NetConnection* connection) override {
        received.push_back({call, through, args, connection});
    }
    std::vector<Received> received;
};

class NetCallsKitTest : public ::testing::Test {
protected:
    NetCallsKitTest() {
        MultiplayerHost hooks;
        hooks.classifyNetEntity = [](const Abstract*) { return uint8_t(NETKIND_GENERIC); };
        SetMultiplayerHost(hooks);
    }
    ~NetCallsKitTest() override {
        link = nullptr;
        client.reset();
        DestroyMultiplayerGames();
        mast.DeleteNetObject();
        mast.SetNetGhost(nullptr);
        SetMultiplayerHost({});
    }
    template <class F>
    bool RunUntil(F done, int ticks = 200) {
        for (int i = 0; i < ticks; ++i) {
            if (done()) return true;
            server->Update();
            client->Tick();
            network.advance(10);
        }
        return done();
    }
    void Join() {
        ASSERT_TRUE(mast.SetName("Signal Mast"));
        server = new MultiplayerServerGame;
        server->StartHosting(std::make_unique<MultiplayerNetInterface>(
            MultiplayerNetInterface::kServer, network.makeTransport(), net::Address("IP:127.0.0.2:3307")));
        server->InsertNetEntity(&mast);
        mast.CreateNetObject(0, mast.GetSerialNumber(), 0, 1);
        object = mast.GetNetObject();
        ASSERT_NE(object, nullptr);
        client = std::make_unique<net::NetInterface>(network.makeTransport(), net::Address("IP:127.0.0.3:3307"));
        link = plat::Ref<MultiplayerLink>(new MultiplayerLink);
        link->SetPlayerName("Ombrel");
        ASSERT_TRUE(link->connect(client.get(), net::Address("IP:127.0.0.2:3307")));
        ASSERT_TRUE(RunUntil([&] { return link->isEstablished() && server->GetLinks().size() == 1; }));
        // The ghost is complete once the client's notice of it came back.
        ASSERT_TRUE(RunUntil([&] { return server->GetLinks()[0]->isGhostAvailable(object); }));
        ghost = dynamic_cast<MultiplayerNetObject*>(
            link->resolveGhost(uint32_t(server->GetLinks()[0]->getGhostIndex(object))));
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->GetEntity(), &mast);  // linked by name
    }

    net::FakeNetwork network;
    SignalMast mast;
    MultiplayerServerGame* server = nullptr;
    std::unique_ptr<net::NetInterface> client;
    plat::Ref<MultiplayerLink> link;
    MultiplayerNetObject* object = nullptr;
    MultiplayerNetObject* ghost = nullptr;
};

TEST_F(NetCallsKitTest, CallsRunOnTheOtherEndsCopyInSendingOrderWithTheirConnection) {
    Join();
    const size_t gameOver = size_t(FindNetCall("rpcGameOver"));
    const size_t chat = size_t(FindNetCall("rpcPlayerChat_S2C"));
    const size_t team = size_t(FindNetCall("rpcPlayerSwitchedTeam_C2S"));
    object->SetPlayerId(2);  // the joiner's own player object, as far as the calls go
    object->postNetEvent(new NetCallEvent(gameOver, object, {uint8_t(1)}));
    object->postNetEvent(new NetCallEvent(chat, object, {net::StringPtr("Hold the ridge")}));
    ghost->postNetEvent(new NetCallEvent(team, ghost, {uint8_t(1)}));
    ASSERT_TRUE(RunUntil([&] { return mast.received.size() == 3; }));
    std::vector<Received> down, up;
    for (const Received& r : mast.received) (r.through == ghost ? down : up).push_back(r);
    // Each direction keeps its own order.
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].call, gameOver);
    EXPECT_EQ(down[1].call, chat);
    EXPECT_EQ(std::get<net::StringPtr>(down[1].args[0]).str(), "Hold the ridge");
    EXPECT_EQ(down[0].connection, link.Get());
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].through, object);
    EXPECT_EQ(up[0].call, team);
    EXPECT_EQ(up[0].connection, server->GetLinks()[0]);
}

TEST_F(NetCallsKitTest, AClientsCallsToTheServerRunOnlyOnItsOwnPlayersObject) {
    Join();
    const size_t team = size_t(FindNetCall("rpcPlayerSwitchedTeam_C2S"));
    const size_t warrior = size_t(FindNetCall("rpcAIBugWarriorBase_ApplyDamage2Server"));
    const NetCallArgs damage = {std::vector<float>{1, 2, 3}, int32_t(5), int32_t(0), int32_t(1)};
    struct Case {
        int32_t objectPlayer;  // the player the server's object belongs to (0: none)
        size_t call;
        NetCallArgs args;
        bool runs;
    };
    const Case cases[] = {
        {2, team, {uint8_t(1)}, true},   // the joiner's own player
        {3, team, {uint8_t(1)}, false},  // another player's
        {0, team, {uint8_t(1)}, false},  // an entity that is nobody's
        {0, warrior, damage, true},      // the warrior's damage report goes on the warrior
    };
    for (const Case& c : cases) {
        mast.received.clear();
        object->SetPlayerId(c.objectPlayer);
        ghost->postNetEvent(new NetCallEvent(c.call, ghost, c.args));
        // The warrior's report always runs: once it arrived, the call before it had its turn.
        ghost->postNetEvent(new NetCallEvent(warrior, ghost, damage));
        const auto count = [&](size_t call) {
            size_t n = 0;
            for (const Received& r : mast.received) n += r.through == object && r.call == call;
            return n;
        };
        const size_t markers = c.call == warrior ? 2 : 1;
        ASSERT_TRUE(RunUntil([&] { return count(warrior) >= markers; }));
        const size_t up = c.call == warrior ? count(warrior) - 1 : count(c.call);
        EXPECT_EQ(up, c.runs ? 1u : 0u) << c.objectPlayer << " " << GetNetCallInfo(c.call)->name;
    }
}

TEST_F(NetCallsKitTest, APlayerLeavingIsToldOnTheHostPlayersObject) {
    MultiplayerHost hooks = GetMultiplayerHost();
    hooks.findPlayerEntity = [this](int32_t id) -> Abstract* { return id == 1 ? &mast : nullptr; };
    SetMultiplayerHost(hooks);
    Join();  // the mast stands for the host's player here
    net::NetInterface second(network.makeTransport(), net::Address("IP:127.0.0.4:3307"));
    plat::Ref<MultiplayerLink> leaving(new MultiplayerLink);
    leaving->SetPlayerName("Wystan");
    ASSERT_TRUE(leaving->connect(&second, net::Address("IP:127.0.0.2:3307")));
    const auto tickBoth = [&] {
        second.Tick();
        return server->GetLinks().size() == 2;
    };
    ASSERT_TRUE(RunUntil(tickBoth));
    EXPECT_EQ(leaving->GetPlayerId(), 3);
    leaving->disconnect("gone");
    second.Tick();
    const size_t left = size_t(FindNetCall("rpcPlayerLeftGame"));
    ASSERT_TRUE(RunUntil([&] {
        for (const Received& r : mast.received)
            if (r.call == left && r.through == ghost) return true;
        return false;
    }));
    for (const Received& r : mast.received) {
        if (r.call != left) continue;
        EXPECT_EQ(std::get<int32_t>(r.args[0]), 3);
    }
    EXPECT_EQ(server->FindPlayerSlot(3), nullptr);
}

TEST_F(NetCallsKitTest, ACallOnAnObjectWithoutAGhostSendsNothing) {
    Join();
    MultiplayerNetObject unseen;  // in nobody's scope
    unseen.SetEntity(&mast);
    const size_t left = size_t(FindNetCall("rpcPlayerLeftGame"));
    plat::Ref<NetCallEvent> event(new NetCallEvent(left, &unseen, {int32_t(4)}));
    unseen.postNetEvent(event.Get());
    EXPECT_EQ(event->RefCount(), 1u);  // no connection holds it
    RunUntil([] { return false; }, 20);
    EXPECT_TRUE(mast.received.empty());
    unseen.SetEntity(nullptr);
}


uint64_t g_CounterMs = 0;
uint64_t CounterNow() { return g_CounterMs; }

TEST_F(NetCallsKitTest, AnItemThatCameBackIsToldToEveryClientWithItsIndex) {
    g_CounterMs = 5000;
    SetPerfCounterSource(CounterNow, 1000);
    MultiplayerHost hooks = GetMultiplayerHost();
    hooks.findPlayerEntity = [this](int32_t id) -> Abstract* { return id == 1 ? &mast : nullptr; };
    std::vector<Abstract*> shown;
    hooks.showRespawnedItem = [&shown](Abstract* item) { shown.push_back(item); };
    SetMultiplayerHost(hooks);
    Join();  // the mast stands for the host's player
    SignalMast rifle, flask;
    server->GetWeaponList().Reset(RespawnList::kWeapons, 15.0);
    server->GetPickupList().Reset(RespawnList::kPickups, 15.0);
    server->RegisterWeapon(&mast);
    ASSERT_EQ(server->RegisterWeapon(&rifle), 1);
    ASSERT_EQ(server->RegisterPickup(&flask, false), 0);
    server->ScheduleWeaponRespawn(1, false);
    g_CounterMs += 10000;
    server->SchedulePickupRespawn(0, false);
    g_CounterMs += 5000;  // the weapon's 15 s are over, the pickup's not
    const size_t weaponCall = size_t(FindNetCall("rpcWeaponRespawn"));
    const size_t pickupCall = size_t(FindNetCall("rpcPickupRespawn"));
    const auto heard = [&](size_t call) {
        std::vector<int32_t> indexes;
        for (const Received& r : mast.received)
            if (r.call == call && r.through == ghost) indexes.push_back(std::get<int32_t>(r.args[0]));
        return indexes;
    };
    ASSERT_TRUE(RunUntil([&] { return !heard(weaponCall).empty(); }));
    EXPECT_EQ(heard(weaponCall), std::vector<int32_t>{1});
    EXPECT_TRUE(heard(pickupCall).empty());
    EXPECT_EQ(shown, std::vector<Abstract*>{&rifle});
    g_CounterMs += 10000;
    ASSERT_TRUE(RunUntil([&] { return !heard(pickupCall).empty(); }));
    EXPECT_EQ(heard(pickupCall), std::vector<int32_t>{0});
    EXPECT_EQ(heard(weaponCall).size(), 1u);  // once
    EXPECT_EQ(shown, (std::vector<Abstract*>{&rifle, &flask}));
    SetPerfCounterSource(nullptr, 0);
}

}  // namespace
