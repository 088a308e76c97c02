// The application's player records: the session hands each player soldier to the first free
// record (one record per name), takes it back when the soldier goes or the level ends, and each
// frame only the record that plays on this machine fills its soldier's controls.
#include <memory>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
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
        {true, 2, false, false, true},   // a network game: only the local record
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

}  // namespace
