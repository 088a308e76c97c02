// The session's handling of the raw network messages: the kinds in use, and messages naming
// another player than their sender.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/PerfTimer.h"
#include "core/Abstract.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "game/GameSessionNetwork.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/NetInterface.h"

namespace {

const net::Address kServer("IP:127.0.0.2:3307");
const net::Address kClient("IP:127.0.0.3:3307");

std::vector<uint8_t> Message(uint8_t kind, int32_t sender, std::vector<uint8_t> body) {
    std::vector<uint8_t> m(12 + body.size());
    m[0] = 10;
    m[1] = kind;
    const uint32_t length = static_cast<uint32_t>(body.size());
    std::memcpy(m.data() + 4, &length, 4);
    std::memcpy(m.data() + 8, &sender, 4);
    std::memcpy(m.data() + 12, body.data(), body.size());
    return m;
}

std::vector<uint8_t> Ints(int32_t a, int32_t b) {
    std::vector<uint8_t> v(8);
    std::memcpy(v.data(), &a, 4);
    std::memcpy(v.data() + 4, &b, 4);
    return v;
}

class SessionNetworkTest : public ::testing::Test {
protected:
    SessionNetworkTest() {
        network.setTap([this](const net::Address&, const net::Address& to, uint8_t channel,
                              const std::vector<uint8_t>& bytes) {
            if (channel == 0xFF && bytes.size() >= 2 && bytes[0] == 10) sent.push_back({to, bytes[1]});
        });
        server = new MultiplayerServerGame;
        server->StartHosting(std::make_unique<MultiplayerNetInterface>(
            MultiplayerNetInterface::kServer, network.makeTransport(), kServer));
        server->BindLinkToSlot(nullptr, "Ostrid");  // id 2
        server->BindLinkToSlot(nullptr, "Brisk");  // id 3
    }
    ~SessionNetworkTest() override { DestroyMultiplayerGames(); }
    void Handle(const std::vector<uint8_t>& m) { HandleNetworkMessage(m.data(), m.size()); }

    net::FakeNetwork network;
    MultiplayerServerGame* server = nullptr;
    std::vector<std::pair<net::Address, uint8_t>> sent;
};

TEST(SessionNetworkNoGameTest, TheDrainReturnsAtOnceWithoutAGame) {
    ProcessNetworkMessages();
    const auto m = Message(30, 2, {2});
    HandleNetworkMessage(m.data(), m.size());
    EXPECT_EQ(MultiplayerGame::GetRunning(), nullptr);
}

TEST_F(SessionNetworkTest, AJoinAnswerEntersOnlyItsSenderOnATeam) {
    struct Case {
        int32_t sender, id, team;
        bool enters;
    };
    const Case cases[] = {{2, 3, 1, false}, {2, 2, 2, false}, {2, 2, -1, false}, {0, 0, 1, false},
                          {2, 2, 1, true}};
    for (const Case& c : cases) {
        Handle(Message(27, c.sender, Ints(c.id, c.team)));
        const PlayerSlot* slot = server->FindPlayerSlot(2);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ((slot->flags & PlayerSlot::kInRound) != 0, c.enters) << c.sender << " " << c.id;
        EXPECT_FALSE(server->FindPlayerSlot(3)->flags & PlayerSlot::kInRound);
    }
    EXPECT_EQ(server->FindPlayerSlot(2)->team, 1);
}

TEST_F(SessionNetworkTest, UnusedKindsShortBodiesAndLyingLengthsAreDropped) {
    for (uint8_t kind : {22, 23, 24, 25, 31, 200}) Handle(Message(kind, 2, Ints(2, 1)));
    Handle(Message(27, 2, {2, 0, 0}));  // short
    auto lying = Message(27, 2, Ints(2, 1));
    lying[4] = 40;
    Handle(lying);
    EXPECT_FALSE(server->FindPlayerSlot(2)->flags & PlayerSlot::kInRound);
}

TEST_F(SessionNetworkTest, AContinueAnswerCountsOnlyForItsSender) {
    server->BeginAckWait();
    Handle(Message(30, 2, {3}));  // names player 3
    server->Update();
    EXPECT_FALSE(server->IsAckWaitDone());
    Handle(Message(30, 2, {2}));
    Handle(Message(30, 3, {3}));
    server->Update();
    EXPECT_TRUE(server->IsAckWaitDone());
}

TEST_F(SessionNetworkTest, AProjectileOfTheLocalPlayerOrAnUnknownOneIsNotRelayed) {
    std::vector<uint8_t> body(28, 0);
    body[1] = 1;  // the host's own
    Handle(Message(28, 1, body));
    body[1] = 2;  // player 2 has no such projectile
    Handle(Message(28, 2, body));
    EXPECT_TRUE(sent.empty());
}


uint64_t g_Ms = 0;
uint64_t TestNow() { return g_Ms; }

class Walker : public Abstract {
    PQ_DECLARE_CLASS(Walker)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

std::vector<uint8_t> RoundClock(double elapsed, float x, float y, float z) {
    std::vector<uint8_t> body(32, 0);
    std::memcpy(body.data(), &elapsed, 8);
    const float at[3] = {x, y, z};
    std::memcpy(body.data() + 8, at, sizeof at);
    body[20] = 1;
    return body;
}

TEST(SessionNetworkClientTest, TheRoundClockSetsTheClockAndTheStartAndIsAnsweredWithTheTeam) {
    g_Ms = 500000;
    SetPerfCounterSource(TestNow, 1000);
    Walker walker;
    std::vector<std::vector<float>> moves;
    int coopReads = 0;
    MultiplayerHost host;
    host.findPlayerEntity = [&walker](int32_t id) -> Abstract* { return id == 2 ? &walker : nullptr; };
    host.setEntityPosition = [&moves](Abstract*, const float at[3]) { moves.push_back({at[0], at[1], at[2]}); };
    host.readCoopObjectives = [&coopReads](const uint8_t* message, size_t size) {
        coopReads += size == 32 && message[20] == 1;
    };
    SetMultiplayerHost(host);
    net::FakeNetwork network;
    std::vector<uint8_t> answers;
    network.setTap([&answers](const net::Address&, const net::Address& to, uint8_t channel,
                              const std::vector<uint8_t>& bytes) {
        if (channel == 0xFF && bytes.size() >= 20 && bytes[0] == 10 && bytes[1] == 27 && to == kServer)
            answers.push_back(bytes[16]);  // the team's low byte
    });
    net::NetInterface serverEnd(network.makeTransport(), kServer);  // someone at the join address
    auto* client = new MultiplayerClientGame;
    client->Connect(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kClient,
                                                              network.makeTransport(), kClient));
    client->GetNetInterface()->RequestJoin(kServer);
    client->BindLinkToSlot(nullptr, "Tamsin");  // this machine's player 2
    client->FindPlayerSlot(2)->team = 1;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        bool enterRequest;
        int32_t sender;
        std::vector<uint8_t> body;
        bool taken;
    };
    const Case cases[] = {
        {"before the player asked to enter", false, 1, RoundClock(42.5, 1, 2, 3), false},
        {"from another player", true, 3, RoundClock(42.5, 1, 2, 3), false},
        {"a start point that is not finite", true, 1, RoundClock(42.5, inf, 2, 3), false},
        {"a clock that is not finite", true, 1, RoundClock(inf, 1, 2, 3), false},
        {"short", true, 1, std::vector<uint8_t>(31, 0), false},
        {"the server's clock", true, 1, RoundClock(42.5, 1, 2, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client->SetRoundSync(false);
        client->GetRoundTimer().Stop();
        moves.clear();
        answers.clear();
        client->SetEnterRoundRequest(c.enterRequest);
        const auto m = Message(26, c.sender, c.body);
        HandleNetworkMessage(m.data(), m.size());
        client->GetNetInterface()->Tick();
        network.advance(10);
        EXPECT_EQ(client->GetRoundSync(), c.taken);
        EXPECT_EQ(client->GetRoundTimer().IsRunning(), c.taken);
        EXPECT_EQ(moves.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(answers.size(), c.taken ? 1u : 0u);
        if (!c.taken) continue;
        EXPECT_DOUBLE_EQ(client->GetRoundTimer().ElapsedSeconds(), 42.5);
        g_Ms += 1500;
        EXPECT_DOUBLE_EQ(client->GetRoundTimer().ElapsedSeconds(), 44.0);
        EXPECT_EQ(moves[0], (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(answers[0], 1);
    }
    EXPECT_EQ(coopReads, 0);  // not a co-operative game
    {
        // In the round already, the server still sending its clock: its answer was lost, so it is
        // sent again; the clock and the player stay as they are.
        SCOPED_TRACE("in the round already");
        client->FindPlayerSlot(2)->flags |= PlayerSlot::kInRound;
        client->SetEnterRoundRequest(false);
        client->SetRoundSync(false);
        client->GetRoundTimer().Stop();
        moves.clear();
        answers.clear();
        const auto m = Message(26, 1, RoundClock(42.5, 1, 2, 3));
        HandleNetworkMessage(m.data(), m.size());
        client->GetNetInterface()->Tick();
        network.advance(10);
        EXPECT_EQ(answers, (std::vector<uint8_t>{1}));
        EXPECT_TRUE(moves.empty());
        EXPECT_FALSE(client->GetRoundSync());
        EXPECT_FALSE(client->GetRoundTimer().IsRunning());
        client->FindPlayerSlot(2)->flags &= uint8_t(~PlayerSlot::kInRound);
        client->SetEnterRoundRequest(true);
    }
    // A co-operative game hands the objective state on; a clock beyond the counter's start
    // begins at its start rather than wrapping.
    MultiplayerSettings coop;
    coop.gameType = MultiplayerGame::kCooperative;
    client->SetSettings(coop);
    const auto m = Message(26, 1, RoundClock(1e300, 1, 2, 3));
    HandleNetworkMessage(m.data(), m.size());
    EXPECT_EQ(coopReads, 1);
    EXPECT_DOUBLE_EQ(client->GetRoundTimer().ElapsedSeconds(), 500000 / 1000.0 + 1.5);
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
    SetPerfCounterSource(nullptr, 0);
}

}  // namespace
