// The session's handling of the raw network messages: the kinds in use, and messages naming
// another player than their sender.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "game/GameSessionNetwork.h"
#include "platform/net/FakeTransport.h"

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

}  // namespace
