// The application's player records: the session hands each player soldier to the first free
// record (one record per name), takes it back when the soldier goes or the level ends, and each
// frame only the record that plays on this machine fills its soldier's controls.
#include <memory>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/PerfTimer.h"
#include "game/GameSessionNetwork.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/NetInterface.h"
#include "game/Player.h"
#include "game/PlayerProfile.h"
#include "player/AIPlayer.h"
#include "player/PlayerHooks.h"
#include "render/scene/Viewport.h"
#include "session_support.h"
#include "tests/ui/UITestSupport.h"

namespace {

using session_test::SessionTest;

// A controller whose jump is held; it counts the questions it is asked.
class HeldJump : public GameActionSource {
public:
    int32_t NotifyAction(eGameAction action, int32_t) const override {
        ++asked;
        return action == ACTION_JUMP || action == ACTION_LOOKUP ? 1 : 0;
    }
    mutable int asked = 0;
};

class RecordsHost : public GameSessionHost {
public:
    std::vector<Player*> GetPlayerRecords() override {
        std::vector<Player*> out;
        for (auto& record : records) out.push_back(record.get());
        return out;
    }
    PlayerProfile* GetCurrentProfile() override { return profile; }
    std::vector<std::unique_ptr<Player>> records;
    PlayerProfile* profile = nullptr;
};

class PlayerRecordsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        for (int n = 1; n <= 3; ++n) m_Host.records.push_back(std::make_unique<Player>(&m_Controllers[n - 1], n));
        GameSession::SetHost(&m_Host);
        PlayerHooks hooks;
        hooks.attachToSession = [](AIPlayer* p) { GameSession::GetCurrent()->AttachPlayerEntity(p); };
        hooks.detachFromSession = [](AIPlayer* p) {
            if (GameSession* session = GameSession::GetCurrent()) session->DetachPlayerEntity(p);
        };
        SetPlayerHooks(hooks);
        Start();
    }
    void TearDown() override {
        SessionTest::TearDown();
        SetPlayerHooks({});
        m_Host.records.clear();
    }
    // A soldier of that name, registered as the level reading it would.
    static AIPlayer* Soldier(const char* name) {
        auto* player = new AIPlayer;
        player->SetName(name);
        player->RegisterWithSession();
        return player;
    }
    Player& Record(int n) { return *m_Host.records[size_t(n - 1)]; }
    HeldJump m_Controllers[3];
    RecordsHost m_Host;
};

TEST_F(PlayerRecordsTest, TheFirstFreeRecordTakesASoldierAndANameIsTakenOnce) {
    AIPlayer* first = Soldier("Orrin_Vell");
    AIPlayer* other = Soldier("Kessa_Dunmore");
    // A quick load reads the soldier again: its name has a record already.
    first->RegisterWithSession();
    EXPECT_EQ(Record(1).GetEntity(), first);
    EXPECT_EQ(Record(2).GetEntity(), other);
    EXPECT_EQ(Record(3).GetEntity(), nullptr);
    EXPECT_EQ(Session().GetLastPlayerEntity(), first);  // the last to register, even again
    // The record's viewport looks out of its soldier and is in the camera map by its name.
    EXPECT_TRUE(Record(1).GetViewport()->IsActive());
    EXPECT_EQ(Record(1).GetViewport()->GetOwner(), first);
    EXPECT_EQ(Session().GetCameras().at("Orrin_Vell"), Record(1).GetViewport());
    EXPECT_FALSE(Record(3).GetViewport()->IsActive());

    // A soldier that goes takes its record's viewport out of the map.
    delete first;
    EXPECT_EQ(Record(1).GetEntity(), nullptr);
    EXPECT_FALSE(Record(1).GetViewport()->IsActive());
    EXPECT_EQ(Session().GetCameras().count("Orrin_Vell"), 0u);
    EXPECT_EQ(Record(2).GetEntity(), other);

    // A soldier that goes without a word (no hook to tell its record) leaves an entry whose
    // owner is dead: giving the record nothing still takes its viewport out of the map, so the
    // session never deletes a viewport its record owns.
    AIPlayer* silent = Soldier("Brenn_Hollow");
    SetPlayerHooks({});
    delete silent;
    ASSERT_EQ(Session().GetCameras().count("Brenn_Hollow"), 1u);
    Record(1).SetEntity(nullptr);
    EXPECT_EQ(Session().GetCameras().count("Brenn_Hollow"), 0u);

    // The level's end gives the soldiers back; the records keep their viewports.
    Session().DestroyLevelObjects();
    EXPECT_EQ(Record(2).GetEntity(), nullptr);
    EXPECT_TRUE(Session().GetCameras().empty());
    EXPECT_NE(Record(2).GetViewport(), nullptr);
}

TEST_F(PlayerRecordsTest, OnlyTheRecordThatPlaysHereReadsItsControls) {
    PlayerProfile profile;
    profile.SetMouseSensitivity(10);
    m_Host.profile = &profile;
    AIPlayer* one = Soldier("Orrin_Vell");
    AIPlayer* two = Soldier("Kessa_Dunmore");
    const struct {
        bool network;
        int localNumber;
        bool screen;
        bool readsOne, readsTwo;
    } cases[] = {
        {false, 1, false, true, true},   // single play: every record with a soldier
        {false, 1, true, true, true},    // a screen does not stop single play's input
        {true, 2, false, true, false},   // a network game: only this machine's own, the first record,
                                         // whatever number the host gave it
        {true, 2, true, false, false},   // ... and not while a screen shows
    };
    for (const auto& c : cases) {
        std::unique_ptr<MultiplayerServerGame> game;
        if (c.network) {
            game = std::make_unique<MultiplayerServerGame>();
            game->SetLocalPlayerNumber(c.localNumber);
        }
        if (c.screen) uitest::ShowPlainScreen(UIManager::kPauseScreen);
        for (AIPlayer* player : {one, two}) player->m_ControlInput.ClearActions();
        for (HeldJump& controller : m_Controllers) controller.asked = 0;
        for (auto& record : m_Host.records) record->Update();
        EXPECT_EQ(one->m_ControlInput.jump, c.readsOne) << c.network << c.screen;
        EXPECT_EQ(two->m_ControlInput.jump, c.readsTwo) << c.network << c.screen;
        EXPECT_EQ(m_Controllers[2].asked, 0);  // no soldier, no questions
        if (c.readsOne) {
            // The profile's sensitivity reaches the look: 10 is twice the bindings' rate.
            EXPECT_FLOAT_EQ(one->m_ControlInput.look.x, 0.002f);
        }
        if (c.screen) uitest::CloseInterface();
    }
}

uint64_t g_StateMs = 0;
uint64_t StateNow() {
    return g_StateMs;
}

TEST_F(PlayerRecordsTest, AClientsPlayerReportsItsStateOnceAPeriodOfOneTimerAndNotWhenDead) {
    AIPlayer* soldier = Soldier("Orrin_Vell");
    soldier->SetPosition({1.0f, 2.0f, 3.0f});
    soldier->m_Vel = {1000.0f, 0.0f, -0.5f};  // beyond 16 bits once scaled
    soldier->m_ViewPitch = 0.25f;
    soldier->m_ControlInput.duck = true;
    PlayerStateRecord state;
    ASSERT_TRUE(Player::BuildState(*soldier, 2, state));
    EXPECT_EQ(state.number, 2);
    EXPECT_EQ(state.position[1], 2.0f);
    EXPECT_EQ(state.velocity[0], 32767);
    EXPECT_EQ(state.velocity[2], -32);
    EXPECT_EQ(state.viewPitch, 16);
    EXPECT_EQ(state.flags, PlayerStateRecord::kDuckBit);

    g_StateMs = 0;
    SetPerfCounterSource(StateNow, 1000);
    const net::Address host("IP:127.0.0.2:3307");
    net::FakeNetwork network;
    int states = 0;
    network.setTap([&](const net::Address&, const net::Address& to, uint8_t channel, const std::vector<uint8_t>& b) {
        if (channel == 0xFF && b.size() >= 2 && b[0] == 10 && b[1] == 21 && to == host) ++states;
    });
    net::NetInterface hostEnd(network.makeTransport(), host);
    auto* client = new MultiplayerClientGame;
    client->Connect(std::make_unique<MultiplayerNetInterface>(MultiplayerNetInterface::kClient,
                                                              network.makeTransport(), net::Address("IP:127.0.0.3:3307")));
    client->GetNetInterface()->RequestJoin(host);
    client->SetLocalPlayerNumber(2);
    client->SetLocalPlayerEntity(soldier);
    MultiplayerHost hooks;
    hooks.findPlayerEntity = [soldier](int32_t id) -> Abstract* { return id == 2 ? soldier : nullptr; };
    SetMultiplayerHost(hooks);
    // This machine's player, number 2 here, plays on the first record; the second record is
    // the host's player's.
    Player reporter(nullptr, 1);  // its construction restarts the shared timer
    Player other(nullptr, 2);
    struct Step {
        uint64_t ms;
        Player* record;
        bool dead;
        bool sends;
    };
    const Step steps[] = {
        {50, &reporter, false, false},   // within the period
        {100, &other, false, false},     // not the local player's record
        {100, &reporter, false, true},   // the period is over
        {150, &reporter, false, false},  // one period from the last
        {250, &reporter, true, false},   // dead: nothing
        {400, &reporter, false, true},
    };
    int sent = 0;
    for (const Step& s : steps) {
        g_StateMs = s.ms;
        if (s.dead)
            soldier->SetMode(AIMODE_DEAD);
        else if (soldier->GetMode() == AIMODE_DEAD)
            soldier->ReviveMode();
        EXPECT_EQ(s.record->SendState(), s.sends) << s.ms;
        sent += s.sends;
        EXPECT_EQ(states, sent) << s.ms;
    }
    DestroyMultiplayerGames();
    SetMultiplayerHost({});
    SetPerfCounterSource(nullptr, 1);
}

}  // namespace
