// The networked object's remote procedure calls: the catalogue against the calls' names, every
// call's arguments through encode and decode, and calls between a hosting server game and a
// joined link through the kit, on a networked entity's object and its ghost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerLink.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "Multiplayer/NetUsable.h"
#include "Multiplayer/PerfTimer.h"
#include "core/Abstract.h"
#include "game/GameSessionNetwork.h"
#include "platform/net/BitStream.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/FaultRelay.h"
#include "platform/net/NetClass.h"
#include "platform/net/NetInterface.h"
#include "platform/os/Os.h"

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
    bool OnNetSelectWeapon(uint8_t) override { return true; }
    void OnNetPlayerFire(uint8_t flags, uint8_t weaponType, bool toServer) override {
        fires.push_back({flags, weaponType, toServer});
    }
    struct Fire {
        uint8_t flags, weaponType;
        bool toServer;
        bool operator==(const Fire&) const = default;
    };
    std::vector<Fire> fires;
    void OnNetCall(size_t call, const NetCallArgs& args, MultiplayerNetObject* through,
                   net::NetConnection* connection) override {
        received.push_back({call, through, args, connection});
        if (onCall) onCall(through);
    }
    std::vector<Received> received;
    std::function<void(MultiplayerNetObject*)> onCall;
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
    // Up to the host holding the client's link; the client's ghost of the mast may not be made yet.
    void Connect() {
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
    }
    void Join() {
        Connect();
        if (HasFatalFailure()) return;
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
    // A call the host answers with nothing of its own (the mast is no player waiting to respawn).
    const size_t team = size_t(FindNetCall("rpcAIPlayerReincarnateOnServer"));
    object->SetPlayerId(2);  // the joiner's own player object, as far as the calls go
    object->postNetEvent(new NetCallEvent(gameOver, object, {uint8_t(1)}));
    object->postNetEvent(new NetCallEvent(chat, object, {net::StringPtr("Hold the ridge")}));
    ghost->postNetEvent(new NetCallEvent(team, ghost, {int32_t(2)}));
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
    const size_t chat = size_t(FindNetCall("rpcPlayerChat_C2S"));
    const size_t teamChat = size_t(FindNetCall("rpcPlayerChatTEAM_C2S"));
    const size_t shield = size_t(FindNetCall("rpcAIPlayer_ApplyShieldDamage2Server"));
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
        // A chat line goes on the host's player's object too, the sender known by its link.
        {1, chat, {net::StringPtr("(Wystan) ahoy")}, true},
        {1, teamChat, {uint32_t(0), net::StringPtr("(Wystan) ahoy")}, true},
        {3, chat, {net::StringPtr("(Wystan) ahoy")}, false},
        {1, team, {uint8_t(1)}, false},  // anything else on the host's player's object is not
        // A shield report goes on the victim's object from the machine whose player struck: it
        // must name the sender's player as the attacker.
        {3, shield, {1.0f, std::vector<int16_t>{}, int32_t(2)}, true},
        {2, shield, {1.0f, std::vector<int16_t>{}, int32_t(2)}, true},
        {3, shield, {1.0f, std::vector<int16_t>{}, int32_t(3)}, false},
        {1, shield, {1.0f, std::vector<int16_t>{}, int32_t(0)}, false},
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

// A client's answer to the round clock (raw kind 27: its id and team) enters it in the round and
// is told to every client as `rpcPlayerEntered_S2C` on the player's own object; an answer for
// another player, or for a team other than 0 and 1, changes nothing and tells nobody.
TEST_F(NetCallsKitTest, AJoinAnswerEntersItsSenderAndIsToldToEveryClientOnItsObject) {
    MultiplayerHost hooks = GetMultiplayerHost();
    hooks.findPlayerEntity = [this](int32_t id) -> Abstract* { return id == 2 ? &mast : nullptr; };
    SetMultiplayerHost(hooks);
    Join();  // the mast stands for the joiner's player, id 2
    object->SetPlayerId(2);
    const size_t entered = size_t(FindNetCall("rpcPlayerEntered_S2C"));
    const size_t gameOver = size_t(FindNetCall("rpcGameOver"));
    const auto answer = [](int32_t sender, int32_t id, int32_t team) {
        std::vector<uint8_t> m(MultiplayerNetInterface::kRawHeader + 8);
        m[0] = 10;
        m[1] = RAW_ROUND_ENTER;
        const uint32_t length = 8;
        std::memcpy(m.data() + 4, &length, 4);
        std::memcpy(m.data() + 8, &sender, 4);
        std::memcpy(m.data() + 12, &id, 4);
        std::memcpy(m.data() + 16, &team, 4);
        return m;
    };
    const struct {
        const char* what;
        int32_t id, team;
        bool entered;
    } cases[] = {
        {"its own entry, team 1", 2, 1, true},
        {"its own entry, team 0", 2, 0, true},
        {"another player's entry", 3, 1, false},
        {"a team of neither side", 2, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerSlot* slot = server->FindPlayerSlot(2);
        ASSERT_NE(slot, nullptr);
        slot->flags &= uint8_t(~PlayerSlot::kInRound);
        slot->team = 7;
        mast.received.clear();
        const std::vector<uint8_t> m = answer(2, c.id, c.team);
        HandleNetworkMessage(m.data(), m.size());
        // A call after it marks the point where anything it sent has arrived.
        object->postNetEvent(new NetCallEvent(gameOver, object, {uint8_t(0)}));
        const auto arrived = [&](size_t call) {
            std::vector<const Received*> got;
            for (const Received& r : mast.received)
                if (r.call == call && r.through == ghost) got.push_back(&r);
            return got;
        };
        ASSERT_TRUE(RunUntil([&] { return !arrived(gameOver).empty(); }));
        const auto told = arrived(entered);
        ASSERT_EQ(told.size(), c.entered ? 1u : 0u);
        EXPECT_EQ(bool(slot->flags & PlayerSlot::kInRound), c.entered);
        EXPECT_EQ(slot->team, c.entered ? c.team : 7);
        if (!c.entered) continue;
        EXPECT_EQ(std::get<uint32_t>(told[0]->args[0]), 2u);
        EXPECT_EQ(std::get<uint32_t>(told[0]->args[1]), uint32_t(c.team));
    }
}

// A handler run as the host reads its packets deletes another networked entity; the scope
// queries of the same update, which follow, no longer see its object, and its ghost goes.
TEST_F(NetCallsKitTest, AnEntityDeletedByAHandlerDuringTheUpdateLeavesTheScope) {
    auto* buoy = new SignalMast;
    ASSERT_TRUE(buoy->SetName("Drift Buoy"));
    Join();
    server->InsertNetEntity(buoy);
    buoy->CreateNetObject(0, buoy->GetSerialNumber(), 0, 1);
    MultiplayerNetObject* buoyObject = buoy->GetNetObject();
    ASSERT_NE(buoyObject, nullptr);
    ASSERT_TRUE(RunUntil([&] { return server->GetLinks()[0]->isGhostAvailable(buoyObject); }));
    const size_t ghostsBefore = link->ghostCount();
    object->SetPlayerId(2);
    mast.onCall = [&](MultiplayerNetObject* through) {
        if (through == object && buoy) {
            buoy->DeleteNetObject();
            delete buoy;
            buoy = nullptr;
        }
    };
    ghost->postNetEvent(new NetCallEvent(size_t(FindNetCall("rpcAIPlayerReincarnateOnServer")), ghost, {int32_t(2)}));
    ASSERT_TRUE(RunUntil([&] { return buoy == nullptr; }));
    EXPECT_TRUE(RunUntil([&] { return link->ghostCount() == ghostsBefore - 1; }));
    EXPECT_TRUE(server->GetLinks()[0]->isEstablished());
    EXPECT_TRUE(server->GetLinks()[0]->isGhostAvailable(object));
    mast.onCall = nullptr;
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

// Calls the host posts to a chosen player while that player's ghost of the object is still on its
// way (its first updates lost here) wait for the ghost and arrive, all of them and in order.
TEST_F(NetCallsKitTest, CallsToAChosenPlayerPostedBeforeItsGhostIsCompleteWaitForIt) {
    const net::Address clientAt("IP:127.0.0.3:3307");
    int updatesLost = 0;
    network.setDropFilter([&](const net::Address&, const net::Address& to, const std::vector<uint8_t>&) {
        return to == clientAt && updatesLost++ < 4;
    });
    Connect();
    ASSERT_FALSE(server->GetLinks()[0]->isGhostAvailable(object));
    constexpr uint32_t kCalls = 30;
    for (uint32_t i = 0; i < kCalls; ++i) {
        WarriorAnimRecord anims;
        anims.entries.resize(1);
        anims.entries[0].value = i;
        object->SendWarriorAnims(anims, 1u << 2);
    }
    const auto heard = [&] {
        std::vector<uint32_t> values;
        for (const Received& r : mast.received)
            if (r.through != object) values.push_back(std::get<std::vector<uint32_t>>(r.args[1]).back());
        return values;
    };
    ASSERT_TRUE(RunUntil([&] { return heard().size() == kCalls; }, 400)) << heard().size() << " heard";
    std::vector<uint32_t> expected(kCalls);
    for (uint32_t i = 0; i < kCalls; ++i) expected[i] = i;
    EXPECT_EQ(heard(), expected);
    EXPECT_GT(updatesLost, 4);
}

// The same through the seeded fault relay on real sockets, where the ordered channel resends what
// it lost: calls posted to the chosen player while its ghost is on its way and calls to every
// complete ghost afterwards all arrive, in sending order.
TEST_F(NetCallsKitTest, CallsThroughTheFaultRelayAllArriveInSendingOrder) {
    ASSERT_TRUE(mast.SetName("Signal Mast"));
    server = new MultiplayerServerGame;
    server->StartHosting(net::Address("IP:127.0.0.2:0"));
    ASSERT_NE(server->GetNetInterface(), nullptr);
    server->InsertNetEntity(&mast);
    mast.CreateNetObject(0, mast.GetSerialNumber(), 0, 1);
    object = mast.GetNetObject();
    ASSERT_NE(object, nullptr);
    net::FaultSettings faults;
    faults.enabled = true;
    faults.seed = 11;
    faults.loss = 0.2;
    faults.reorder = 0.2;
    faults.duplicate = 0.05;
    net::FaultRelay relay(faults, net::Address("IP:127.0.0.4:0"), server->GetNetInterface()->getBoundAddress());
    ASSERT_TRUE(relay.isOpen());
    client = std::make_unique<net::NetInterface>(net::Address("IP:127.0.0.3:0"));
    // A loaded machine can starve this process for longer than a game keeps a silent peer.
    for (net::NetInterface* end : {static_cast<net::NetInterface*>(server->GetNetInterface()), client.get()})
        if (auto* t = dynamic_cast<net::EnetTransport*>(&end->getTransport())) t->setPeerTimeouts(600000, 600000);
    link = plat::Ref<MultiplayerLink>(new MultiplayerLink);
    link->SetPlayerName("Ombrel");
    ASSERT_TRUE(link->connect(client.get(), relay.frontAddress()));
    const auto pump = [&](auto done) {
        for (int i = 0; i < 20000; ++i) {
            if (done()) return true;
            client->Tick();
            relay.Pump();
            server->Update();
            relay.Pump();
            plat::SleepMilliseconds(1);
        }
        return done();
    };
    ASSERT_TRUE(pump([&] { return link->isEstablished() && server->GetLinks().size() == 1; }));
    plat::Ref<MultiplayerLink> serverSide(server->GetLinks()[0]);
    const size_t anims = size_t(FindNetCall("rpcAIBugWarriorBase_SetAnims"));
    const auto args = [](uint32_t value) {
        return NetCallArgs{std::vector<float>(6, 0.0f), std::vector<uint32_t>{1, 0, value}};
    };
    constexpr uint32_t kCalls = 30;
    for (uint32_t i = 0; i < kCalls; ++i) object->PostToChosenPlayers(object->ConstructCall(anims, args(i)), 1u << 2);
    ASSERT_TRUE(pump([&] { return serverSide->isGhostAvailable(object) || !serverSide->isEstablished(); }));
    for (uint32_t i = kCalls; i < 2 * kCalls; ++i) ASSERT_TRUE(object->Call(anims, args(i)));
    const auto heard = [&] {
        std::vector<uint32_t> values;
        for (const Received& r : mast.received)
            if (r.through != object && r.call == anims) values.push_back(std::get<std::vector<uint32_t>>(r.args[1]).back());
        return values;
    };
    ASSERT_TRUE(pump([&] { return heard().size() == 2 * kCalls || !serverSide->isEstablished(); }))
        << heard().size() << " heard";
    std::vector<uint32_t> expected(2 * kCalls);
    for (uint32_t i = 0; i < 2 * kCalls; ++i) expected[i] = i;
    EXPECT_EQ(heard(), expected);
    EXPECT_TRUE(serverSide->isEstablished());
    link->disconnect("done");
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


TEST(NetCallRecordsTest, EveryLandedCallKeepsItsValuesInTheCataloguesForm) {
    const float at[3] = {1.5f, -2.0f, 300.25f};
    const float dir[3] = {0.0f, 1.0f, -0.5f};
    std::vector<NetCallRecord> records;
    const auto add = [&records](NetCallRecord r) { records.push_back(std::move(r)); };
    add(NetCallRecord(NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C, 37.5f));
    {
        NetCallRecord r;
        r.call = NETCALL_4STATEMATRIX_SETSTATES;
        r.flags = 0x0B;
        r.ages = {1, 2, 3, 4};
        r.poses = std::vector<int16_t>(28, -640);
        add(r);
    }
    for (eNetCall c : {NETCALL_PLAYERFIRE_TO_SERVER, NETCALL_PLAYERFIRE_TO_CLIENT}) {
        NetCallRecord r;
        r.call = c;
        r.bytes[0] = 0x81;
        r.bytes[1] = 6;
        add(r);
    }
    for (eNetCall c : {NETCALL_PLAYERPICKEDUP_C2S, NETCALL_PLAYERPICKEDUP_S2C}) {
        NetCallRecord r;
        r.call = c;
        r.index = 17;
        r.kind = 1;
        r.flags = c == NETCALL_PLAYERPICKEDUP_S2C ? 1 : 0;
        add(r);
    }
    for (int c = kFirstProjectileCall; c <= kLastProjectileCall; ++c) {
        NetCallRecord r;
        r.call = eNetCall(c);
        std::memcpy(r.position, at, sizeof at);
        const bool fired = c == NETCALL_CLIENT_FIRED_HANDGRENADE || c == NETCALL_SERVER_FIRED_HANDGRENADE ||
                           c == NETCALL_CLIENT_FIRED_GRENADELAUNCHER || c == NETCALL_SERVER_FIRED_GRENADELAUNCHER ||
                           c == NETCALL_CLIENT_FIRED_MISSILE || c == NETCALL_SERVER_FIRED_MISSILE ||
                           c == NETCALL_CLIENT_FIRED_ROCKET || c == NETCALL_SERVER_FIRED_ROCKET;
        if (fired) std::memcpy(r.velocity, dir, sizeof dir);
        else r.flags = 1;  // explode
        if (c == NETCALL_CLIENT_FIRED_HANDGRENADE || c == NETCALL_SERVER_FIRED_HANDGRENADE) r.value = 2.5f;
        r.index = 149;
        r.playerId = 31;
        add(r);
    }
    for (const NetCallRecord& sent : records) {
        size_t call = 0;
        NetCallArgs args;
        ASSERT_TRUE(NetCallRecordToArgs(sent, call, args)) << int(sent.call);
        // Through the wire form and back.
        net::BitStream out(1500);
        ASSERT_TRUE(WriteNetCallArgs(call, args, out));
        net::BitStream in(out.getBuffer(), out.getBytePosition());
        NetCallArgs read;
        ASSERT_TRUE(ReadNetCallArgs(call, in, read));
        NetCallRecord got;
        ASSERT_TRUE(NetCallRecordFromArgs(call, read, got)) << GetNetCallInfo(call)->name;
        EXPECT_EQ(got.call, sent.call);
        EXPECT_EQ(got.value, sent.value);
        EXPECT_EQ(got.flags, sent.flags) << GetNetCallInfo(call)->name;
        EXPECT_EQ(got.ages, sent.ages);
        EXPECT_EQ(got.poses, sent.poses);
        EXPECT_EQ(std::memcmp(got.bytes, sent.bytes, 2), 0);
        if (sent.call == NETCALL_PLAYERPICKEDUP_C2S || sent.call == NETCALL_PLAYERPICKEDUP_S2C ||
            MultiplayerNetObject::IsProjectileCall(sent.call)) {
            EXPECT_EQ(got.index, sent.index);
            EXPECT_EQ(got.kind, sent.kind);
        }
        EXPECT_EQ(got.playerId, sent.playerId);
        EXPECT_EQ(std::memcmp(got.position, sent.position, sizeof at), 0);
        EXPECT_EQ(std::memcmp(got.velocity, sent.velocity, sizeof dir), 0) << GetNetCallInfo(call)->name;
    }
    // A projectile's position that is not three values, and a call of no landed kind, are none.
    NetCallRecord none;
    const size_t missile = size_t(FindNetCall("rpcServerDeleteMissile"));
    EXPECT_FALSE(NetCallRecordFromArgs(missile, {std::vector<float>{1, 2}, 0u, 0u, 0u}, none));
    EXPECT_FALSE(NetCallRecordFromArgs(size_t(FindNetCall("rpcGameOver")), {uint8_t(0)}, none));
}

TEST_F(NetCallsKitTest, ALandedSenderReachesTheOtherEndsHandler) {
    Join();
    object->rpcPlayerFireToClient(0x05, 3);
    ASSERT_TRUE(RunUntil([&] { return !mast.fires.empty(); }));
    EXPECT_EQ(mast.fires, (std::vector<SignalMast::Fire>{{0x05, 3, false}}));
    EXPECT_EQ(object->GetSentCalls().size(), 1u);  // and kept for the local readers
    // The client's fire report from its player's ghost reaches the server's object.
    object->SetPlayerId(2);
    // The host applies it and passes it on: the copy on the client (not its own player) too.
    ghost->rpcPlayerFireToServer(0x01, 4);
    ASSERT_TRUE(RunUntil([&] { return mast.fires.size() == 3; }));
    EXPECT_EQ(mast.fires[1], (SignalMast::Fire{0x01, 4, true}));
    EXPECT_EQ(mast.fires[2], (SignalMast::Fire{0x01, 4, false}));
}

TEST_F(NetCallsKitTest, PostingToChosenPlayersReachesOnlyTheirConnections) {
    Join();  // player 2
    std::vector<std::unique_ptr<net::NetInterface>> ends;
    std::vector<plat::Ref<MultiplayerLink>> joiners;
    for (int i = 0; i < 2; ++i) {  // players 3 and 4
        ends.push_back(std::make_unique<net::NetInterface>(
            network.makeTransport(), net::Address(0x7F000004u + uint32_t(i), 3307)));
        joiners.push_back(plat::Ref<MultiplayerLink>(new MultiplayerLink));
        joiners.back()->SetPlayerName(i ? "Corvin" : "Halde");
        ASSERT_TRUE(joiners.back()->connect(ends.back().get(), net::Address("IP:127.0.0.2:3307")));
    }
    const auto tickAll = [&](auto done) {
        return RunUntil([&] {
            for (auto& end : ends) end->Tick();
            return done();
        });
    };
    ASSERT_TRUE(tickAll([&] {
        if (server->GetLinks().size() != 3) return false;
        for (MultiplayerLink* l : server->GetLinks())
            if (!l->isGhostAvailable(object)) return false;
        return true;
    }));
    // The ghost of the mast on each joiner's connection, by player id.
    std::map<MultiplayerNetObject*, int32_t> ghostOf;
    ghostOf[ghost] = link->GetPlayerId();
    for (auto& j : joiners) {
        MultiplayerLink* at = nullptr;
        for (MultiplayerLink* l : server->GetLinks())
            if (l->GetPlayerId() == j->GetPlayerId()) at = l;
        ASSERT_NE(at, nullptr);
        auto* g = dynamic_cast<MultiplayerNetObject*>(j->resolveGhost(uint32_t(at->getGhostIndex(object))));
        ASSERT_NE(g, nullptr);
        ghostOf[g] = j->GetPlayerId();
    }
    const auto heardBy = [&] {
        std::vector<int32_t> ids;
        for (const Received& r : mast.received)
            if (ghostOf.count(r.through)) ids.push_back(ghostOf[r.through]);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const size_t marker = size_t(FindNetCall("rpcGameOver"));
    struct Case {
        uint32_t targets;
        std::vector<int32_t> reached;
    };
    const Case cases[] = {
        {(1u << 2) | (1u << 4), {2, 4}},
        {1u << 0, {}},  // flag 0 names nobody
        {0xFFFFFFFFu, {2, 3, 4}},
        {1u << 3 | 1u << 9, {3}},  // no player 9
    };
    for (const Case& c : cases) {
        mast.received.clear();
        WarriorAnimRecord anims;
        anims.entries.resize(2);
        anims.entries[1].value = 7;
        object->SendWarriorAnims(anims, c.targets);
        object->SendWarriorAnims(WarriorAnimRecord{}, 0xFFFFFFFFu);  // no entries: nothing
        // A call to everyone after them marks when the chosen ones had their turn.
        object->Call(marker, {uint8_t(0)});
        ASSERT_TRUE(tickAll([&] { return heardBy().size() >= 3 + c.reached.size(); }));
        tickAll([] { return false; });  // nothing more is on its way
        std::vector<int32_t> anim;
        for (const Received& r : mast.received)
            if (r.call != marker && ghostOf.count(r.through)) {
                anim.push_back(ghostOf[r.through]);
                EXPECT_EQ(std::get<std::vector<uint32_t>>(r.args[1]), (std::vector<uint32_t>{2, 0, 0, 0, 7}));
                EXPECT_EQ(std::get<std::vector<float>>(r.args[0]).size(), 12u);
            }
        std::sort(anim.begin(), anim.end());
        EXPECT_EQ(anim, c.reached) << c.targets;
    }
    for (auto& j : joiners) j->disconnect("done");
}


struct ShownLine {
    std::string text;
    bool highlight;
    bool operator==(const ShownLine&) const = default;
};
void PrintTo(const ShownLine& l, std::ostream* os) {
    *os << l.text << (l.highlight ? " (highlight)" : "");
}

TEST_F(NetCallsKitTest, TheHostRelaysEveryLineAndTeamLinesOnlyToTheSendersTeam) {
    using Line = ShownLine;
    std::vector<Line> lines;
    MultiplayerHost hooks = GetMultiplayerHost();
    hooks.findPlayerEntity = [this](int32_t id) -> Abstract* { return id == 1 || id == 2 ? &mast : nullptr; };
    hooks.showCenterMessage = [&lines](const std::string& text, bool highlight) { lines.push_back({text, highlight}); };
    SetMultiplayerHost(hooks);
    Join();  // the mast stands for the host's player and, on the client, for player 2
    lines.clear();  // the join line
    object->SetPlayerId(2);
    const size_t chatDown = size_t(FindNetCall("rpcPlayerChat_S2C"));
    const size_t teamDown = size_t(FindNetCall("rpcPlayerChatTEAM_S2C"));
    const auto arrived = [&](size_t call) {
        size_t n = 0;
        for (const Received& r : mast.received) n += r.call == call && r.through == ghost;
        return n;
    };
    // A client's line: shown on the host, and on the client once the echo arrives.
    ghost->Call(size_t(FindNetCall("rpcPlayerChat_C2S")), {net::StringPtr("(Ombrel) hold the\tford")});
    ASSERT_TRUE(RunUntil([&] { return arrived(chatDown) == 1; }));
    const Line white{"(Ombrel) hold the ford", false};
    EXPECT_EQ(lines, (std::vector<Line>{white, white}));
    // Team lines take the sender's own team, whatever the call names.
    struct Case {
        int8_t senderTeam, hostTeam;
        uint32_t named;
        size_t toSender;  // team lines reaching the sender's connection
        size_t onHost;
    };
    const Case cases[] = {{1, 0, 0, 1, 0}, {1, 1, 0, 2, 1}, {0, 1, 1, 3, 0}};
    for (const Case& c : cases) {
        lines.clear();
        server->FindPlayerSlot(2)->team = c.senderTeam;
        server->FindPlayerSlot(1)->team = c.hostTeam;
        ghost->Call(size_t(FindNetCall("rpcPlayerChatTEAM_C2S")), {c.named, net::StringPtr("(Ombrel) flank")});
        ghost->Call(size_t(FindNetCall("rpcPlayerChat_C2S")), {net::StringPtr("marker")});
        ASSERT_TRUE(RunUntil([&] { return arrived(chatDown) == size_t(2 + (&c - cases)); }));
        EXPECT_EQ(arrived(teamDown), c.toSender);
        // In one process both ends show through the same line: the host's own copy and the
        // sender's copy on its client.
        size_t shown = 0;
        for (const Line& l : lines) {
            if (l.text != "(Ombrel) flank") continue;
            EXPECT_TRUE(l.highlight);
            ++shown;
        }
        EXPECT_EQ(shown, c.onHost + 1) << int(c.senderTeam);
    }
}


// A call on an object reaches only clients that hold its ghost: lines said while a player is
// still joining, before the host knows its client holds the host's player, wait and then reach
// it in the order said; lines to a client that leaves first are dropped with it.
TEST_F(NetCallsKitTest, LinesSaidBeforeAJoinerHoldsTheHostsPlayerReachItOnceItDoes) {
    MultiplayerHost hooks = GetMultiplayerHost();
    hooks.findPlayerEntity = [this](int32_t id) -> Abstract* { return id == 1 ? &mast : nullptr; };
    SetMultiplayerHost(hooks);
    Connect();
    ASSERT_NE(server->FindPlayerSlot(2), nullptr);
    ASSERT_FALSE(server->GetLinks()[0]->isGhostAvailable(object));
    server->SendChatLine("Helia", "first", false);
    server->SendChatLine("Helia", "second", false);
    EXPECT_EQ(server->WaitingLineCount(), 2u);
    const size_t chatDown = size_t(FindNetCall("rpcPlayerChat_S2C"));
    const auto heard = [&] {
        std::vector<std::string> texts;
        for (const Received& r : mast.received)
            if (r.call == chatDown && r.through != object && r.connection == link.Get())
                texts.push_back(std::get<net::StringPtr>(r.args[0]).str());
        return texts;
    };
    ASSERT_TRUE(RunUntil([&] { return heard().size() == 2; }));
    EXPECT_EQ(heard(), (std::vector<std::string>{"(Helia) first", "(Helia) second"}));
    EXPECT_EQ(server->WaitingLineCount(), 0u);

    // A second joiner that is gone before its ghost came: its lines go with it.
    auto other = std::make_unique<net::NetInterface>(network.makeTransport(), net::Address("IP:127.0.0.4:3307"));
    plat::Ref<MultiplayerLink> second(new MultiplayerLink);
    second->SetPlayerName("Tessaly");
    ASSERT_TRUE(second->connect(other.get(), net::Address("IP:127.0.0.2:3307")));
    const auto runBoth = [&](auto done) {
        return RunUntil([&] {
            other->Tick();
            return done();
        });
    };
    ASSERT_TRUE(runBoth([&] { return server->FindPlayerSlot(3) && server->FindPlayerSlot(3)->connection; }));
    ASSERT_FALSE(server->GetLinks()[1]->isGhostAvailable(object));
    server->SendChatLine("Helia", "third", false);
    ASSERT_TRUE(runBoth([&] { return heard().size() == 3; }));  // the first joiner holds the ghost
    EXPECT_EQ(server->WaitingLineCount(), 1u);
    // However many lines are said meanwhile, a client keeps only its newest ones waiting; the
    // one holding the ghost gets every line at once.
    for (int i = 0; i < 40; ++i) server->SendChatLine("Helia", "more", false);
    EXPECT_EQ(server->WaitingLineCount(), 16u);
    ASSERT_TRUE(runBoth([&] { return heard().size() == 43; }));
    second->disconnect("gone");
    ASSERT_TRUE(runBoth([&] { return server->WaitingLineCount() == 0; }));
    second = nullptr;
    other.reset();
}

TEST_F(NetCallsKitTest, TheHostsPlayerDyingWithAnObjectiveBringsItBackForEveryClient) {
    int32_t carried = 1;
    std::vector<Abstract*> shown;
    MultiplayerHost hooks = GetMultiplayerHost();
    hooks.findPlayerEntity = [this](int32_t id) -> Abstract* { return id == 1 ? &mast : nullptr; };
    hooks.showRespawnedItem = [&shown](Abstract* item) { shown.push_back(item); };
    hooks.dropCarriedObjective = [&carried](Abstract*) { return std::exchange(carried, -1); };
    SetMultiplayerHost(hooks);
    Join();  // the mast stands for the host's player
    SignalMast keycard, relic;
    server->RegisterPickup(&keycard, true);
    server->RegisterPickup(&relic, true);
    server->SchedulePickupRespawn(0, false);
    server->SchedulePickupRespawn(1, false);
    const size_t dropped = size_t(FindNetCall("rpcPlayerDroppedObjective_S2C"));
    const auto heard = [&] {
        std::vector<int32_t> indexes;
        for (const Received& r : mast.received)
            if (r.call == dropped && r.through == ghost) indexes.push_back(std::get<uint8_t>(r.args[0]));
        return indexes;
    };
    server->DropObjectiveOnDeath(&mast);
    ASSERT_TRUE(RunUntil([&] { return !heard().empty(); }));
    EXPECT_EQ(heard(), std::vector<int32_t>{1});
    EXPECT_EQ(server->GetPickupById(1), &relic);
    EXPECT_EQ(server->GetPickupById(0), nullptr);  // not the one carried
    EXPECT_EQ(shown, std::vector<Abstract*>{&relic});
    // Dying again carrying nothing drops nothing; an index the list does not hold neither.
    server->DropObjectiveOnDeath(&mast);
    carried = 9;
    server->DropObjectiveOnDeath(&mast);
    server->DropObjectiveOnDeath(nullptr);
    object->Call(size_t(FindNetCall("rpcGameOver")), {uint8_t(0)});  // after any drop, down
    ASSERT_TRUE(RunUntil([&] {
        for (const Received& r : mast.received)
            if (r.through == ghost && r.call == size_t(FindNetCall("rpcGameOver"))) return true;
        return false;
    }));
    EXPECT_EQ(heard().size(), 1u);
    EXPECT_EQ(server->GetPickupById(0), nullptr);
    EXPECT_EQ(shown.size(), 1u);
}

// What became of one pick-up request of the client's: whether the host handed it to the
// entity, and the refusals that came back to the client.
struct PickupOutcome {
    bool handed = false;
    std::vector<NetCallArgs> refusals;
};

class PickupRequestTest : public NetCallsKitTest {
protected:
    PickupOutcome Ask(uint8_t index, uint8_t category) {
        const size_t request = size_t(FindNetCall("rpcPlayerPickedup_C2S"));
        const size_t answer = size_t(FindNetCall("rpcPlayerPickedup_S2C"));
        const size_t marker = size_t(FindNetCall("rpcGameOver"));
        PickupOutcome outcome;
        mast.received.clear();
        ghost->Call(request, {index, category});
        ghost->Call(size_t(FindNetCall("rpcPlayerSwitchedTeam_C2S")), {uint8_t(0)});  // after it, up
        const auto upArrived = [&] {
            for (const Received& r : mast.received)
                if (r.through == object && r.call != request) return true;
            return false;
        };
        EXPECT_TRUE(RunUntil(upArrived));
        object->Call(marker, {uint8_t(0)});  // after any answer, down
        EXPECT_TRUE(RunUntil([&] {
            for (const Received& r : mast.received)
                if (r.through == ghost && r.call == marker) return true;
            return false;
        }));
        for (const Received& r : mast.received) {
            if (r.through == ghost && r.call == answer) outcome.refusals.push_back(r.args);
            outcome.handed |= r.through == object && r.call == request;
        }
        return outcome;
    }
};

TEST_F(PickupRequestTest, APickUpTheHostCannotGrantIsRefusedToTheAskerAlone) {
    Join();
    object->SetPlayerId(2);  // the joiner's own player
    SignalMast rifle, taken, kit;
    server->RegisterWeapon(&rifle);
    server->RegisterWeapon(&taken);
    server->ScheduleWeaponRespawn(1, false);
    server->RegisterPickup(&kit, false);
    struct Case {
        uint8_t index, category;
        bool refused;
    };
    const Case cases[] = {
        {1, 0, true},   // a weapon already taken
        {7, 1, true},   // no such pickup
        {0, 5, true},   // no such category
        {0, 0, false},  // present: the entity's own handler decides
        {0, 1, false},
    };
    for (const Case& c : cases) {
        const PickupOutcome got = Ask(c.index, c.category);
        EXPECT_EQ(got.handed, !c.refused) << int(c.index) << " " << int(c.category);
        ASSERT_EQ(got.refusals.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_TRUE(SameArgs(got.refusals[0], {c.index, c.category, uint8_t(0)}));
        }
    }
}

// A body standing somewhere: the host's copy of a player, or an item lying in the level.
class Marker : public Abstract {
    PQ_DECLARE_CLASS(Marker)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    float at[3] = {0, 0, 0};
};

TEST_F(PickupRequestTest, ARequestFromBeyondTheItemsReachIsRefused) {
    Marker runner, crate, flask, beacon;
    Marker* player2 = &runner;
    crate.at[0] = 100.0f;   // a weapon, reach 2
    flask.at[1] = -50.0f;   // a pickup whose reach nobody tells
    beacon.at[2] = 30.0f;   // a usable object, reach 6
    MultiplayerHost hooks = GetMultiplayerHost();
    hooks.findPlayerEntity = [&player2](int32_t id) -> Abstract* { return id == 2 ? player2 : nullptr; };
    hooks.entityPosition = [](const Abstract* e, float out[3]) {
        const auto* m = dynamic_cast<const Marker*>(e);
        if (!m) return false;
        std::memcpy(out, m->at, sizeof m->at);
        return true;
    };
    hooks.itemReach = [&](const Abstract* item, float at[3], float* reach) {
        if (item != &crate && item != &beacon) return false;
        const auto* m = static_cast<const Marker*>(item);
        std::memcpy(at, m->at, sizeof m->at);
        *reach = item == &crate ? 2.0f : 6.0f;
        return true;
    };
    SetMultiplayerHost(hooks);
    Join();
    object->SetPlayerId(2);
    server->RegisterWeapon(&crate);
    server->RegisterPickup(&flask, false);
    server->RegisterUsable(&beacon);
    const float slack = MultiplayerGame::kPickupReachSlack;
    struct Case {
        const char* what;
        float x, y, z;
        uint8_t index, category;
        bool refused;
    };
    const Case cases[] = {
        {"beside the weapon", 99.0f, 0, 0, 0, 0, false},
        {"just inside the weapon's reach", 100.0f - (2.0f + slack) + 0.01f, 0, 0, 0, 0, false},
        {"on the edge of the weapon's reach", 100.0f - (2.0f + slack), 0, 0, 0, 0, true},
        {"across the level from the weapon", -400.0f, 0, 0, 0, 0, true},
        {"far from a pickup without a told reach", 500.0f, 0, 0, 0, 1, false},
        {"inside the usable object's reach", 0, 0, 30.0f - (6.0f + slack) + 0.5f, 0, 2, false},
        {"outside the usable object's reach", 0, 0, 30.0f - (6.0f + slack) - 0.5f, 0, 2, true},
        {"at a position that is not a number", std::nanf(""), 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        runner.at[0] = c.x;
        runner.at[1] = c.y;
        runner.at[2] = c.z;
        const PickupOutcome got = Ask(c.index, c.category);
        EXPECT_EQ(got.handed, !c.refused) << c.what;
        ASSERT_EQ(got.refusals.size(), c.refused ? 1u : 0u) << c.what;
        if (c.refused) {
            EXPECT_TRUE(SameArgs(got.refusals[0], {c.index, c.category, uint8_t(0)})) << c.what;
        }
    }
    // A player the host has no body for cannot reach anything; an item that is still lying
    // there stays present for the next asker.
    player2 = nullptr;
    const PickupOutcome bodiless = Ask(0, 0);
    EXPECT_FALSE(bodiless.handed);
    EXPECT_EQ(bodiless.refusals.size(), 1u);
    EXPECT_EQ(server->GetWeaponById(0), &crate);
}

// A usable box of a network game: it keeps each use the pick-up calls report.
class UsableBeacon : public SignalMast, public MultiplayerNetUsable {
public:
    struct Use {
        Abstract* user;
        bool give;
        bool operator==(const Use&) const = default;
    };
    std::vector<Use> uses;
    void OnNetUsed(Abstract* user, bool give) override { uses.push_back({user, give}); }
};

// The host grants a usable box to the asker: the grant (granted 1) goes to every client on the
// asker's object and the box is reported used on the host, without giving.
TEST_F(PickupRequestTest, AUsableObjectTheHostCanGrantIsGrantedToEveryClientAndReportedUsed) {
    Join();
    object->SetPlayerId(2);
    UsableBeacon box;
    ASSERT_EQ(server->RegisterUsable(&box), 0);
    const PickupOutcome outcome = Ask(0, 2);
    EXPECT_TRUE(outcome.handed);
    ASSERT_EQ(outcome.refusals.size(), 1u);
    EXPECT_TRUE(SameArgs(outcome.refusals[0], {uint8_t(0), uint8_t(2), uint8_t(1)}));
    EXPECT_EQ(box.uses, (std::vector<UsableBeacon::Use>{{nullptr, false}}));
}

// A client hears the host's answer about a usable box: it is reported used on every machine and
// given only on the machine of the player the grant names.
TEST(UsableAnswerTest, AClientReportsTheUseAndGivesItOnlyToTheGrantedPlayer) {
    SignalMast local;
    MultiplayerHost hooks;
    hooks.findPlayerEntity = [&](int32_t id) -> Abstract* { return id == 3 ? &local : nullptr; };
    SetMultiplayerHost(hooks);
    struct Ending {
        ~Ending() {
            DestroyMultiplayerGames();
            SetMultiplayerHost({});
        }
    } ending;
    auto* client = new MultiplayerClientGame;
    client->SetLocalPlayerNumber(3);
    UsableBeacon box;
    ASSERT_EQ(client->RegisterUsable(&box), 0);
    const size_t answer = size_t(FindNetCall("rpcPlayerPickedup_S2C"));
    struct Case {
        const char* what;
        int32_t playerId;
        uint8_t index, category, granted;
        std::vector<UsableBeacon::Use> uses;
    };
    Abstract* self = GetLocalPlayerEntity();
    ASSERT_EQ(self, &local);
    const Case cases[] = {
        {"granted to this machine's player", 3, 0, 2, 1, {{self, true}}},
        {"granted to another player", 4, 0, 2, 1, {{self, false}}},
        {"refused to this machine's player", 3, 0, 2, 0, {{self, false}}},
        {"an index with no entry", 3, 5, 2, 1, {}},
        {"another category", 3, 0, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.uses.clear();
        MultiplayerNetObject through;
        through.SetPlayerId(c.playerId);
        through.ReceiveCall(answer, {c.index, c.category, c.granted}, nullptr);
        EXPECT_EQ(box.uses, c.uses);
    }
}

}  // namespace
