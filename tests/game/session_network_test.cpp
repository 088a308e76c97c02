// The session's handling of the raw network messages: the kinds in use, and messages naming
// another player than their sender.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/PerfTimer.h"
#include "core/Abstract.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "game/GameSessionNetwork.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/NetInterface.h"

namespace {

const net::Address kServer("IP:127.0.0.2:3307");
const net::Address kClient("IP:127.0.0.3:3307");

// The layout is a 12-byte header and then the body: byte 0 is 10, byte 1 the kind, bytes 2 and 3
// stay zero, the body's length sits at 4 and the sender's id at 8. The length leaves the header
// out, so an Ints body gives 8 in a message of 20 bytes.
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

// A join answer (kind 27) carries the player's id first and the team second, so in the whole
// message the team starts at byte 12 + 4 = 16, where the client test picks it up.
std::vector<uint8_t> Ints(int32_t a, int32_t b) {
    std::vector<uint8_t> v(8);
    std::memcpy(v.data(), &a, 4);
    std::memcpy(v.data() + 4, &b, 4);
    return v;
}

// A host on a fake network with two players bound. Handle gives the bytes straight to the handler,
// so the header's sender field alone says who is speaking; sent collects what the tap sees.
class SessionNetworkTest : public ::testing::Test {
protected:
    SessionNetworkTest() {
        // The tap is set before the host exists. It captures this, and the destructor body ends
        // the game before network and sent are destroyed, so a late send still finds the vector
        // alive.
        network.setTap([this](const net::Address&, const net::Address& to, uint8_t channel,
                              const std::vector<uint8_t>& bytes) {
            if (channel == 0xFF && bytes.size() >= 2 && bytes[0] == 10) sent.push_back({to, bytes[1]});
        });
        server = new MultiplayerServerGame;
        server->StartHosting(std::make_unique<MultiplayerNetInterface>(
            MultiplayerNetInterface::kServer, network.makeTransport(), kServer));
        // The order of the two calls matters: ids follow the order of binding, and the tests below
        // address these players as 2 and 3.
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
    // The cases share one host and nothing clears the flag between them, so the accepted answer
    // has to come last: after it, a case expecting false would still find kInRound set.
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
    // The body is a valid join answer for player 2, so a kind wrongly handled as 27 would set the
    // flag checked at the end.
    for (uint8_t kind : {22, 23, 24, 25, 31, 200}) Handle(Message(kind, 2, Ints(2, 1)));
    Handle(Message(27, 2, {2, 0, 0}));  // short
    auto lying = Message(27, 2, Ints(2, 1));
    // The length field now claims 40 bytes where 8 follow. A handler that believed it would read
    // 32 bytes beyond the buffer, so the claim has to be held against the size passed in.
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
    // The projectile's number is at 0, its player's id at 1, the position at 4 and the velocity at
    // 16, as the correction test further down fills them; 16 + 12 gives the 28 bytes.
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

// Seconds elapsed as a double at 0, the start point as three floats at 8, and at 8 + 12 = 20 a 1
// for the co-operative hook to recognise; the rest is zero.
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
    // Set before the client is built, so its timer reads the fake counter from the start. At 1000
    // steps a second, 500000 leaves room for a round that began 42.5 seconds ago.
    SetPerfCounterSource(TestNow, 1000);
    Walker walker;
    std::vector<std::vector<float>> moves;
    int coopReads = 0;
    MultiplayerHost host;
    host.findPlayerEntity = [&walker](int32_t id) -> Abstract* { return id == 2 ? &walker : nullptr; };
    host.setEntityPosition = [&moves](Abstract*, const float at[3]) { moves.push_back({at[0], at[1], at[2]}); };
    host.readCoopObjectives = [&coopReads](const uint8_t* message, size_t size) {
        // Adds 1 only if the hook was given the 32-byte body without the message header; with the
        // header in front the size would be 44 and byte 20 another field.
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
    // The first four rows differ from the accepted one in a single thing: the request, the sender,
    // the start point or the clock. The fifth is one byte under the 32 of a full body. Sender 1 is
    // the host.
    const Case cases[] = {
        {"before the player asked to enter", false, 1, RoundClock(42.5, 1, 2, 3), false},
        {"from another player", true, 3, RoundClock(42.5, 1, 2, 3), false},
        {"a start point that is not finite", true, 1, RoundClock(42.5, inf, 2, 3), false},
        {"a clock that is not finite", true, 1, RoundClock(inf, 1, 2, 3), false},
        {"short", true, 1, std::vector<uint8_t>(31, 0), false},
        {"the server's clock", true, 1, RoundClock(42.5, 1, 2, 3), true},
    };
    // The clock from `sender`, the client's clock stopped and not yet synchronised before it;
    // what it answers arrives.
    const auto deliverClock = [&](int32_t sender, const std::vector<uint8_t>& body) {
        // Resetting first keeps one case from showing the effects of the one before: whatever
        // sync, timer, moves and answers hold afterwards came from this message.
        client->SetRoundSync(false);
        client->GetRoundTimer().Stop();
        moves.clear();
        answers.clear();
        const auto m = Message(26, sender, body);
        HandleNetworkMessage(m.data(), m.size());
        client->GetNetInterface()->Tick();
        network.advance(10);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client->SetEnterRoundRequest(c.enterRequest);
        deliverClock(c.sender, c.body);
        EXPECT_EQ(client->GetRoundSync(), c.taken);
        EXPECT_EQ(client->GetRoundTimer().IsRunning(), c.taken);
        EXPECT_EQ(moves.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(answers.size(), c.taken ? 1u : 0u);
        if (!c.taken) continue;
        EXPECT_DOUBLE_EQ(client->GetRoundTimer().ElapsedSeconds(), 42.5);
        // 1500 steps at 1000 a second are 1.5 seconds: 42.5 + 1.5 = 44.0, so the timer runs on
        // from the server's time. g_Ms stays at 501500 for the rest of the test.
        g_Ms += 1500;
        EXPECT_DOUBLE_EQ(client->GetRoundTimer().ElapsedSeconds(), 44.0);
        EXPECT_EQ(moves[0], (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(answers[0], 1);
    }
    EXPECT_EQ(coopReads, 0);  // not a co-operative game
    {
        // In the round already, the server still sending its clock: its answer was lost, so it is
        // sent again; the clock and the player stay as they are. Whether this machine is in the
        // round is its own to say: a record of the server's sent before it heard the answer
        // writes the player's slot back to not in, and a slot left in from the round before
        // does not put the player into this one.
        const struct {
            const char* what;
            bool inRound, slotInRound;
            bool answered;
        } rounds[] = {
            {"in the round", true, true, true},
            {"in the round, the slot written back by the server", true, false, true},
            {"back in the lobby, the slot as it was in the round", false, true, false},
        };
        for (const auto& r : rounds) {
            SCOPED_TRACE(r.what);
            PlayerSlot* own = client->FindPlayerSlot(2);
            own->flags = r.slotInRound ? uint8_t(own->flags | PlayerSlot::kInRound)
                                       : uint8_t(own->flags & ~PlayerSlot::kInRound);
            client->SetInRound(r.inRound);
            // The request is off in these rows, so an answer has to come from being in the round
            // already and not from a first entry.
            client->SetEnterRoundRequest(false);
            deliverClock(1, RoundClock(42.5, 1, 2, 3));
            EXPECT_EQ(answers, r.answered ? std::vector<uint8_t>{1} : std::vector<uint8_t>{});
            EXPECT_TRUE(moves.empty());
            EXPECT_FALSE(client->GetRoundSync());
            EXPECT_FALSE(client->GetRoundTimer().IsRunning());
        }
        // Puts the client back before its entry. Without the request the next clock would be
        // refused, as in the first row of the cases above.
        client->FindPlayerSlot(2)->flags &= uint8_t(~PlayerSlot::kInRound);
        client->SetInRound(false);
        client->SetEnterRoundRequest(true);
    }
    // A co-operative game hands the objective state on; a clock beyond the counter's start
    // begins at its start rather than wrapping.
    MultiplayerSettings coop;
    coop.gameType = MultiplayerGame::kCooperative;
    client->SetSettings(coop);
    // 1e300 is finite, so it passes the check that stops infinity, yet its start would lie far
    // before the counter's zero.
    const auto m = Message(26, 1, RoundClock(1e300, 1, 2, 3));
    HandleNetworkMessage(m.data(), m.size());
    EXPECT_EQ(coopReads, 1);
    // Held at the counter's zero, the start gives the whole counter as elapsed time: 500 seconds
    // from the first value plus the 1.5 added above, 501.5.
    EXPECT_DOUBLE_EQ(client->GetRoundTimer().ElapsedSeconds(), 500000 / 1000.0 + 1.5);
    // The game goes while network and the locals held by the hooks still exist; then hooks and
    // counter source are reset, so later tests don't meet them.
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
    SetPerfCounterSource(nullptr, 0);
}

}  // namespace

namespace {

// A client's player as the host holds it: a body the states are written into.
class Pacer : public Abstract, public MultiplayerNetEntity, public PlayerRemoteBody {
    PQ_DECLARE_CLASS(Pacer)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void OnNetApplyDamage(float) override {}
    // Entity and remote body are one object, so a state that reaches the body can be read from
    // these fields directly.
    PlayerRemoteBody* GetNetRemoteBody() override { return this; }
    void SetNetPosition(const float a[3]) override {
        for (int i = 0; i < 3; ++i) position[i] = a[i];
    }
    void SetHeading(float h) override { heading = h; }
    void SetPitch(float p) override { pitch = p; }
    void SetVelocity(const float v[3]) override {
        for (int i = 0; i < 3; ++i) velocity[i] = v[i];
    }
    void SetDucking(bool d) override { ducking = d; }
    bool IsDucking() const override { return ducking; }
    float GetPitch() const override { return pitch; }
    void GetVelocity(float out[3]) const override {
        for (int i = 0; i < 3; ++i) out[i] = velocity[i];
    }
    void MarkFresh() override { ++states; }
    void Extrapolate(float) override {}

    float position[3] = {0, 0, 0};
    float heading = 0.0f, pitch = 0.0f;
    float velocity[3] = {0, 0, 0};
    bool ducking = false;
    int states = 0;
};

std::vector<uint8_t> StateBody(const PlayerStateRecord& state) {
    std::vector<uint8_t> body(PlayerStateRecord::kSize);
    state.Encode(body.data());
    return body;
}

}  // namespace

TEST(PlayerStateRecordTest, ScaledValuesAreTruncatedAndSaturateInSixteenBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Packing multiplies by 64 and cuts toward zero: 0.02 gives 1.28 and so 1, 511.9 gives 32761.6
    // and so 32761. 600 gives 38400, past the 16-bit limit, and is held at 32767. NaN needs its
    // own case, because converting it to an integer is undefined.
    const std::pair<float, int16_t> cases[] = {
        {1.0f, 64},      {-1.0f, -64},    {0.02f, 1},        {-0.02f, -1},   {511.9f, 32761},
        {600.0f, 32767}, {-600.0f, -32768}, {1e30f, 32767}, {nan, 0},
    };
    for (const auto& [value, packed] : cases) EXPECT_EQ(PlayerStateRecord::Pack(value), packed) << value;

    PlayerStateRecord state;
    state.number = 3;
    state.position[0] = 1.5f;
    state.position[2] = -8.0f;
    state.velocity[0] = -300;
    state.heading = 201;
    state.viewPitch = -32768;
    state.flags = PlayerStateRecord::kDuckBit;
    uint8_t bytes[PlayerStateRecord::kSize];
    state.Encode(bytes);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[26], PlayerStateRecord::kDuckBit);
    PlayerStateRecord back;
    ASSERT_TRUE(PlayerStateRecord::Decode(bytes, sizeof bytes, back));
    EXPECT_EQ(back.number, 3);
    EXPECT_EQ(back.position[2], -8.0f);
    EXPECT_EQ(back.velocity[0], -300);
    EXPECT_EQ(back.heading, 201);
    EXPECT_EQ(back.viewPitch, -32768);
    EXPECT_FALSE(PlayerStateRecord::Decode(bytes, sizeof bytes - 1, back));
    state.position[1] = std::numeric_limits<float>::infinity();
    state.Encode(bytes);
    EXPECT_FALSE(PlayerStateRecord::Decode(bytes, sizeof bytes, back));
}

TEST_F(SessionNetworkTest, AStateMovesOnlyItsSendersBodyOnTheHost) {
    Pacer second, third;
    MultiplayerHost hooks;
    hooks.findPlayerEntity = [&](int32_t id) -> Abstract* { return id == 2 ? &second : id == 3 ? &third : nullptr; };
    SetMultiplayerHost(hooks);
    for (auto [entity, id] : {std::pair{&second, 2}, std::pair{&third, 3}}) {
        entity->CreateNetObject(0, entity->GetSerialNumber(), 0, 1);
        entity->GetNetObject()->SetPlayerId(id);
    }
    PlayerStateRecord state;
    state.number = 2;
    state.position[1] = 6.0f;
    state.velocity[2] = 128;  // 2 units a second
    state.heading = 32;       // half a radian
    state.viewPitch = -16;
    state.flags = PlayerStateRecord::kDuckBit | PlayerStateRecord::kJumpBit;
    Handle(Message(21, 3, StateBody(state)));  // player 3 speaking for player 2
    Handle(Message(21, 1, StateBody(state)));  // and the host's own number
    std::vector<uint8_t> shortBody = StateBody(state);
    shortBody.pop_back();
    Handle(Message(21, 2, shortBody));
    // One sum covers three refusals. The same state from player 2 is taken next, so its content
    // was not the reason; the sender or the missing byte was.
    EXPECT_EQ(second.states + third.states, 0);
    Handle(Message(21, 2, StateBody(state)));
    EXPECT_EQ(second.states, 1);
    EXPECT_EQ(second.position[1], 6.0f);
    // Unpacking divides by 64: velocity 128 gives 2, heading 32 gives 0.5, view pitch -16 gives
    // -0.25. These fractions are exact in binary, so plain equality holds.
    EXPECT_EQ(second.velocity[2], 2.0f);
    EXPECT_EQ(second.heading, 0.5f);
    EXPECT_EQ(second.pitch, -0.25f);
    EXPECT_TRUE(second.ducking);
    EXPECT_EQ(third.states, 0);
    // Both entities are locals, and the fixture ends the game after the body returns, so their net
    // objects and the hook that refers to them are removed here.
    for (Pacer* s : {&second, &third}) s->DeleteNetObject();
    SetMultiplayerHost({});
}

TEST_F(SessionNetworkTest, AProjectileCorrectionMovesOnlyACopyOfItsKind) {
    auto* grenade = new AIMissileHandGrenade;
    Pacer notAProjectile;
    ProjectileTable& table = server->GetProjectileTable();
    ASSERT_TRUE(table.AddAt(2, 1, 5, grenade));
    ASSERT_TRUE(table.AddAt(2, 1, 6, &notAProjectile));
    std::vector<uint8_t> body(28, 0);
    body[1] = 2;
    const float at[3] = {1.0f, 2.0f, 3.0f}, velocity[3] = {0.0f, 0.0f, 4.0f};
    std::memcpy(body.data() + 4, at, sizeof at);
    std::memcpy(body.data() + 16, velocity, sizeof velocity);
    body[0] = 5;
    Handle(Message(28, 2, body));  // a missile's correction for a grenade
    body[0] = 6;
    Handle(Message(29, 2, body));  // a grenade's correction for something else
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(grenade->GetPosition().x, 1.0f);
    body[0] = 5;
    Handle(Message(29, 2, body));
    EXPECT_EQ(grenade->GetPosition().x, 1.0f);
    EXPECT_EQ(grenade->GetVelocity().z, 4.0f);
    // The table belongs to the server, which outlasts this body. Both entries go before the
    // grenade is deleted and the Pacer leaves scope, or the table would keep dangling pointers.
    table.Remove(2, 5);
    table.Remove(2, 6);
    delete grenade;
}
