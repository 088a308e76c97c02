// Pickup items at work: the range test, hiding and coming back, the two kinds' effects with
// their HUD notices, and the multiplayer game's table and calls between the machines.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIManager.h"
#include "ai/AIPickupItem.h"
#include "core/PQVariableTemplate.h"
#include "tests/ai/spawn_support.h"
#include "ui/hud/HUDManager.h"

namespace {

using spawn_test::Make;
using spawn_test::SpawnTest;

// The player: carries objective items and plays the pick-up sound.
class Walker : public AITestEntity, public AIPickupCarrier, public AIPickupSoundPlayer {
public:
    Walker() : AITestEntity(AITYPEID_PLAYER) {}
    void PlayPickupSound() override { ++sounds; }
    int sounds = 0;
};

class PickupTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        AIPickupItem::SetCollectedItemAdder([this](const std::string& name) { m_Collected.push_back(name); });
        m_Player = Make<Walker>("Brisk_Walker");
        AABoundingBox box;
        box.Set({-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f});
        m_Player->SetModelBox(box);
        MoveTo(20);
        Session().GetAIManager()->AddPlayer(m_Player);
        RunUntil(100.0);
    }
    void TearDown() override {
        AIPickupItem::SetCollectedItemAdder(nullptr);
        SpawnTest::TearDown();
    }
    // The player's box centred that far along x from the origin.
    void MoveTo(float x) { m_Player->SetPosition({x, 0, 0}); }
    template <class T>
    T* Item(const std::string& name, const std::string& properties = "") {
        const char* kind = std::is_same_v<T, AIPickupItemHealth> ? "AIPickupItemHealth" : "AIPickupItemObjective";
        action_test::Load(action_test::Object(kind, name, properties));
        auto* item = action_test::Named<T>(name);
        item->GetWorldBox().SetCentreSize({0, 0.5f, 0}, {0.4f, 0.4f, 0.4f});
        return item;
    }
    // One frame of the item at the time.
    static void At(double time, AIPickupItem* item) {
        RunUntil(time);
        item->Process();
    }
    static std::vector<int> Notices() {
        std::vector<int> kinds;
        for (const auto& notice : HUDManager::Instance().GetPickupNotices()) kinds.push_back(notice.kind);
        return kinds;
    }

    Walker* m_Player = nullptr;
    std::vector<std::string> m_Collected;
};

TEST_F(PickupTest, TheRadiusReachesThePlayersBoxFromTheItemsPosition) {
    struct Case {
        const char* radius;
        float playerAt;
        bool taken;
    };
    const Case cases[] = {{"0.001", 0.5f, true},    // the boxes overlap
                          {"0.001", 1.0f, false},   // 0.3 apart
                          {"2", 2.4f, true},        // the box 1.9 from the item's position
                          {"2", 2.6f, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radius) + " at " + std::to_string(c.playerAt));
        auto* cell = Item<AIPickupItemObjective>("Brisk_Cell" + std::to_string(++n), "\tPickupRadius: { \"" + std::string(c.radius) + "\" }\n");
        MoveTo(c.playerAt);
        At(100.0 + n, cell);
        EXPECT_EQ(cell->IsHidden(), c.taken);
    }
}

TEST_F(PickupTest, AnItemHidesForItsTimeAndAQuickSaveKeepsItsComebackTime) {
    auto* cell = Item<AIPickupItemObjective>("Brisk_Cell", "\tTimeHidden: { \"30\" }\n");
    MoveTo(0);
    At(100.0, cell);
    EXPECT_TRUE(cell->IsHidden());
    // Saved at 110: hidden, coming back at 130.
    RunUntil(110.0);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    cell->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    PQVariableSet* set = cell->GetVariableSet();
    EXPECT_EQ(set->FindAs<PQVariableDouble>("ReActivateTime")->Get(), 130.0);
    EXPECT_TRUE(set->FindAs<PQVariableSet>(AIPickupItem::kQuickSaveGroup)->FindAs<PQVariableBool>("m_bHidden")->Get());
    MoveTo(20);
    At(130.0, cell);
    EXPECT_TRUE(cell->IsHidden());
    At(130.01, cell);
    EXPECT_FALSE(cell->IsHidden());

    // "TimeHidden" 0: once taken, never back.
    auto* spent = Item<AIPickupItemObjective>("Brisk_Spent");
    MoveTo(0);
    At(200.0, spent);
    EXPECT_TRUE(spent->IsHidden());
    At(100000.0, spent);
    EXPECT_TRUE(spent->IsHidden());
}

TEST_F(PickupTest, AnItemThatNeverHidesCoolsDownForItsReactivateTime) {
    auto* box = Item<AIPickupItemObjective>("Brisk_Crate", "\tNeverHide: { \"1\" }\n\tReActivateTime: { \"5\" }\n");
    MoveTo(0);
    At(100.0, box);
    ASSERT_EQ(m_Collected.size(), 1u);
    EXPECT_FALSE(box->IsHidden());
    At(105.0, box);
    EXPECT_EQ(m_Collected.size(), 1u);
    At(105.01, box);
    EXPECT_EQ(m_Collected.size(), 2u);
    EXPECT_FALSE(box->IsHidden());
}

TEST_F(PickupTest, AHealthPackHealsThePlayerBelowFullHealthWithNotice11) {
    auto* kit = Item<AIPickupItemHealth>("Brisk_Medkit");
    MoveTo(0);
    m_Player->SetHealth(1.0f);
    At(100.0, kit);
    EXPECT_FALSE(kit->IsHidden());  // refused at full health, no notice
    EXPECT_TRUE(Notices().empty());
    m_Player->SetHealth(0.4f);
    At(100.5, kit);
    EXPECT_TRUE(kit->IsHidden());
    EXPECT_FLOAT_EQ(m_Player->GetHealth(), 1.0f);  // "HealthPickup" 1.0, clamped
    EXPECT_EQ(Notices(), std::vector<int>{AIPickupItem::kNoticeHealth});
    EXPECT_TRUE(m_Collected.empty());
}

TEST_F(PickupTest, AKeyCardJoinsTheCollectedItemsWithNotice9AndTheSound) {
    auto* key = Item<AIPickupItemObjective>("Brisk_Key", "\tType: { \"PICKUP_KEYCARD\" }\n");
    MoveTo(0);
    At(100.0, key);
    EXPECT_EQ(m_Collected, std::vector<std::string>{"Brisk_Key"});
    EXPECT_EQ(Notices(), std::vector<int>{9});
    EXPECT_EQ(m_Player->sounds, 1);
    // The notice kinds of the objective types; a type the table does not name shows 7.
    EXPECT_EQ(AIPickupItem::NoticeKind(PICKUP_POWERCELL), 7);
    EXPECT_EQ(AIPickupItem::NoticeKind(PICKUP_MINELAYERS), 8);
    EXPECT_EQ(AIPickupItem::NoticeKind(PICKUP_EXPLOSIVES), 10);
    EXPECT_EQ(AIPickupItem::NoticeKind(static_cast<ePickupType>(12)), 7);
    // A dead player takes nothing.
    auto* other = Item<AIPickupItemObjective>("Brisk_Other");
    m_Player->SetMode(AIMODE_DEAD);
    At(101.0, other);
    EXPECT_FALSE(other->IsHidden());
}

TEST_F(PickupTest, AClientAsksTheServerOncePerApproach) {
    MultiplayerClientGame client;
    auto* key = Item<AIPickupItemObjective>("Brisk_Key", "\tType: { \"PICKUP_KEYCARD\" }\n");
    key->StartInPlay();
    ASSERT_EQ(key->GetPickupIndex(), 0);
    auto ghost = std::make_unique<MultiplayerNetObject>();
    m_Player->SetNetGhost(ghost.get());
    MoveTo(0);
    for (double t : {100.0, 100.1, 100.2}) At(t, key);
    ASSERT_EQ(ghost->GetSentCalls().size(), 1u);
    EXPECT_EQ(ghost->GetSentCalls()[0].call, NETCALL_PLAYERPICKEDUP_C2S);
    EXPECT_EQ(ghost->GetSentCalls()[0].index, 0);
    EXPECT_EQ(ghost->GetSentCalls()[0].kind, 1);  // a pickup item
    EXPECT_FALSE(key->IsHidden());  // the server decides
    // Leaving and coming back asks again.
    MoveTo(20);
    At(100.3, key);
    MoveTo(0);
    At(100.4, key);
    EXPECT_EQ(ghost->TakeSentCalls().size(), 2u);
    // The server's answer: taken, applied on the taker's machine, carried.
    AIPickupItem::OnNetPickedUp(m_Player, 0, 1, true, false);
    EXPECT_TRUE(key->IsHidden());
    EXPECT_EQ(m_Collected, std::vector<std::string>{"Brisk_Key"});
    EXPECT_EQ(m_Player->GetCarriedItem(), key);
    EXPECT_EQ(m_Player->GetCarriedIndex(), 0);
    EXPECT_EQ(client.GetPickupById(0), nullptr);
    EXPECT_FALSE(client.GetPickupList().IsPresent(0));
    EXPECT_EQ(client.GetPickupEntry(0), key);
    // A carrier takes nothing more; an index from the network outside the table does nothing.
    auto* second = Item<AIPickupItemObjective>("Brisk_Second");
    second->StartInPlay();
    At(101.0, second);
    EXPECT_TRUE(ghost->GetSentCalls().empty());
    AIPickupItem::OnNetPickedUp(m_Player, 99, 1, true, false);
    AIPickupItem::OnNetPickedUp(m_Player, -5, 1, true, false);
    EXPECT_FALSE(second->IsHidden());
    m_Player->SetNetGhost(nullptr);
}

TEST_F(PickupTest, TheServerHandsTheItemToTheClientThatAskedAndTellsEveryone) {
    MultiplayerServerGame server;
    auto* kit = Item<AIPickupItemHealth>("Brisk_Medkit");
    kit->StartInPlay();
    m_Player->CreateNetObject(0, 1, 0, 1);
    MultiplayerNetObject* net = m_Player->GetNetObject();
    ASSERT_NE(net, nullptr);
    // A client's player asks: the server takes it for that player, unapplied here, and tells
    // every client to apply it on the taker's machine.
    AIPickupItem::OnNetPickedUp(m_Player, kit->GetPickupIndex(), 1, false, true);
    EXPECT_TRUE(kit->IsHidden());
    ASSERT_EQ(net->GetSentCalls().size(), 1u);
    EXPECT_EQ(net->GetSentCalls()[0].call, NETCALL_PLAYERPICKEDUP_S2C);
    EXPECT_EQ(net->GetSentCalls()[0].flags & 1, 1);
    EXPECT_FALSE(server.IsObjectivePickup(kit->GetPickupIndex()));
    // A second request for the taken entry is refused.
    AIPickupItem::OnNetPickedUp(m_Player, kit->GetPickupIndex(), 1, false, true);
    EXPECT_EQ(net->TakeSentCalls().size(), 1u);
    // The server's own player walking over an item takes it and applies it at once.
    auto* key = Item<AIPickupItemObjective>("Brisk_Key");
    key->StartInPlay();
    EXPECT_TRUE(server.IsObjectivePickup(key->GetPickupIndex()));
    MoveTo(0);
    At(100.0, key);
    EXPECT_TRUE(key->IsHidden());
    EXPECT_EQ(m_Collected, std::vector<std::string>{"Brisk_Key"});
    ASSERT_EQ(net->GetSentCalls().size(), 1u);
    EXPECT_EQ(net->GetSentCalls()[0].flags & 1, 0);
    // Given back: available again, its name leaves the set.
    key->SetAvailable(true);
    EXPECT_FALSE(key->IsHidden());
    m_Player->DeleteNetObject();
}

}  // namespace
