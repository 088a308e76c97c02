// The multiplayer screens on the recording device, the application's side played by the
// front-end fixture: the multiplayer menu, the server-full screen, the create-server screen's
// choices and the record of rules it hands the server game, the join screen's four columns over
// server records put straight into the client game's list, and the lobby's player table, team
// totals, pulse, chat line and level registration. The games bind only 127.0.0.0/8 addresses
// and no packet is exchanged here (the two-process run in tests/entry does that).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "ai/AIMarkerBox.h"
#include "ai/AIPickupItem.h"
#include "ai/RegisterManager.h"
#include "core/GameMode.h"
#include "platform/net/NetInterface.h"
#include "platform/net/NetSettings.h"
#include "platform/os/Os.h"
#include "tests/ui/screens/FrontEndFixture.h"
#include "ui/UIQuad.h"
#include "ui/screens/UIScreenCreateServer.h"
#include "ui/screens/UIScreenJoinGame.h"
#include "ui/screens/UIScreenLobby.h"
#include "ui/screens/UIScreenMultiplayer.h"
#include "ui/screens/UIScreenNetworkResults.h"
#include "ui/widgets/UIWidgetRadioButton.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

// Where the screens' games bind: a loopback address of this test's own, one for each of its
// cases, since ctest may run the cases at once and one of them holds the address itself.
std::string MultiplayerScreensBind() {
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    const ::testing::TestSuite* suite = tests.current_test_suite();
    int index = 0;
    for (int i = 0; suite && i < suite->total_test_count(); ++i)
        if (suite->GetTestInfo(i) == tests.current_test_info()) index = i;
    return "127.0.9." + std::to_string(14 + index) + ":3307";
}

class MultiplayerScreensTest : public FrontEndFixture {
protected:
    void SetUp() override {
        ::setenv(net::kBindVariable, MultiplayerScreensBind().c_str(), 1);
        ::unsetenv(net::kDiscoveryVariable);
        FrontEndFixture::SetUp();
        listKind = 1;
    }
    void TearDown() override {
        DestroyMultiplayerGames();
        SetMultiplayerHost({});
        FrontEndFixture::TearDown();
        ::unsetenv(net::kBindVariable);
    }
    // Multiplayer levels of the game type (1 the arenas, 2 co-operative) in the list of kind 1.
    void BuildMultiplayerLevels(const std::vector<std::pair<std::string, int>>& levels) {
        std::vector<std::string> names;
        int id = 5001;
        for (const auto& [name, type] : levels) {
            const std::filesystem::path scripts = std::filesystem::path(m_Root.Path()) / "OV" / name / "Scripts";
            std::filesystem::create_directories(scripts);
            std::ofstream(scripts / (name + ".gameinfo"), std::ios::binary)
                << "class_GameInfo:\n{\n\t__GUID: { \"GameInfo_" << name
                << "\" }\n\tGameInfoType: { \"GITYPE_MULTIPLAYER\" }\n\tID: { \"" << id++
                << "\" }\n\tMULTIPLAYERGAMETYPE: { \"" << type << "\" }\n\tFilesDirs:\n\t{\n\t\tDirectory: { \"" << name
                << "\" }\n\t\tPreviewImage: { \"\" }\n\t}\n}\n";
            names.push_back(name);
        }
        GameInfoManager::DestroyInstance();
        GameInfoManager::Instance()->BuildLevelList(m_Root.Path() + "\\OV\\", names);
    }
    // Clicks on the choice's right arrow, one frame each.
    static void Step(UIWidgetRadioButton& choice, int times) {
        for (int i = 0; i < times; ++i) {
            FloatRect bounds;
            choice.rightArrow->GetBounds(bounds);
            PointAt((bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f);
            Input().select = true;
            Frame(0.05f);
        }
    }
    static ServerRecord Record(const std::string& name, uint8_t lastByte, uint32_t players, uint32_t most) {
        ServerRecord record;
        record.serverName = name;
        record.levelDisplayName = "Vessrigg";
        record.levelKey = "MP_Vessrigg";
        record.address = net::Address(0x7F000900u | lastByte, 3307);
        record.playerCount = players;
        record.maxPlayers = most;
        record.gameType = 1;
        record.ping = 20 + lastByte;
        return record;
    }
    static void ListServers(const std::vector<ServerRecord>& records) {
        MultiplayerNetInterface* in = MultiplayerClientGame::Get()->GetNetInterface();
        std::vector<std::unique_ptr<ServerRecord>> list;
        for (const ServerRecord& record : records) list.push_back(std::make_unique<ServerRecord>(record));
        in->ReplaceServerList(std::move(list));
    }
};

// ---- The multiplayer menu and the server-full screen --------------------------------------------

TEST_F(MultiplayerScreensTest, TheMenuEndsLeftoverGamesSetsMultiplayerAndItsTwoWaysOfferTheMultiplayerLevels) {
    struct Case {
        bool client;
        UIScreenMultiplayer::Button button;
        int next;
    };
    for (const Case& c : {Case{false, UIScreenMultiplayer::kCreate, 15}, Case{true, UIScreenMultiplayer::kJoin, 14}}) {
        if (c.client)
            new MultiplayerClientGame;
        else
            new MultiplayerServerGame;
        listKind = 0;
        SetGameMode(GAMEMODE_CAMPAIGN);
        Show(UIScreenMultiplayer::kScreenId);
        EXPECT_EQ(MultiplayerGame::GetRunning(), nullptr);
        EXPECT_EQ(GetGameMode(), GAMEMODE_MULTIPLAYER);
        Click(*Screen<UIScreenMultiplayer>(UIScreenMultiplayer::kScreenId).GetButton(c.button));
        EXPECT_EQ(listKind, 1);
        EXPECT_EQ(FollowTo(), c.next);
        DestroyMultiplayerGames();
    }
}

TEST_F(MultiplayerScreensTest, TheServerFullScreenLeavesOnlyByContinueToTheMainMenuInTheFrontEnd) {
    Show(UIScreenMultiplayer::kScreenId);
    UI().mode = UIManager::kModeInGame;
    Show(UIScreenServerFull::kScreenId);
    Escape();
    Frame(0.5f);
    EXPECT_EQ(UI().GetCurrentScreenId(), UIScreenServerFull::kScreenId);
    EXPECT_EQ(UI().GetRequests() & UIManager::kRequestLoadLevel, 0u);
    Click(*Screen<UIScreenServerFull>(UIScreenServerFull::kScreenId).GetContinue());
    EXPECT_EQ(UI().mode, UIManager::kModeFrontEnd);
    EXPECT_NE(UI().GetRequests() & UIManager::kRequestLoadLevel, 0u);
    EXPECT_EQ(UI().GetPendingLevelName(), "");
}

// ---- The create-server screen ---------------------------------------------------------------------

TEST_F(MultiplayerScreensTest, TheRulesRecordIsBuiltFieldByField) {
    struct Case {
        const char* what;
        CreateServerChoices choices;
        float friendlyFire;
        uint8_t regenerate;
        int32_t fragLimit;
        float timeLimit, weaponRespawn;
    };
    const auto with = [](auto change) {
        CreateServerChoices c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"the starting choices", CreateServerChoices{}, 0.0f, 0, 20, 0.0f, 10.0f},
        {"no frag limit is sent as 0", with([](auto& c) { c.fragLimit = 99; }), 0.0f, 0, 0, 0.0f, 10.0f},
        {"a weapon that stays comes back after 0.001 s", with([](auto& c) { c.weaponRespawn = 0; }), 0.0f, 0, 20,
         0.0f, 0.001f},
        {"friendly fire in tenths, regenerate on, 45 minutes, 45 s",
         with([](auto& c) { c.friendlyFire = 10, c.regenerate = 1, c.timeLimit = 45, c.weaponRespawn = 9; }), 1.0f,
         1, 20, 2700.0f, 45.0f},
    };
    for (const Case& c : cases) {
        const MultiplayerSettings s = UIScreenCreateServer::BuildSettings(c.choices);
        EXPECT_FLOAT_EQ(s.friendlyFire, c.friendlyFire) << c.what;
        EXPECT_EQ(s.regenerate, c.regenerate) << c.what;
        EXPECT_EQ(s.fragLimit, c.fragLimit) << c.what;
        EXPECT_FLOAT_EQ(s.timeLimit, c.timeLimit) << c.what;
        EXPECT_FLOAT_EQ(s.weaponRespawn, c.weaponRespawn) << c.what;
        EXPECT_EQ(s.hitOption, 0) << c.what;
        EXPECT_EQ(s.secondOption, 0) << c.what;
        EXPECT_EQ(s.maxPlayers, c.choices.maxPlayers) << c.what;
    }
}

TEST_F(MultiplayerScreensTest, CreatingStartsTheChosenLevelAsTheHostWithTheRulesShown) {
    BuildMultiplayerLevels({{"MP_Coop", 2}, {"MP_Vessrigg", 1}});
    MakeProfile("TAMSIN");
    Show(UIScreenCreateServer::kScreenId);
    auto& screen = Screen<UIScreenCreateServer>(UIScreenCreateServer::kScreenId);
    ASSERT_NE(MultiplayerServerGame::Get(), nullptr);
    // Deathmatch lists only the arena; the co-operative level is not among its rows.
    ASSERT_EQ(screen.GetLevelList()->GetRowCount(), 1u);
    EXPECT_EQ(screen.GetLevelList()->GetSelectedKey(), 1);
    EXPECT_TRUE(screen.GetChoice(UIScreenCreateServer::kFriendlyFire)->disabled);
    Click(*screen.GetCreate());
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(UI().GetPendingLevelName(), "MP_Vessrigg");
    EXPECT_EQ(UI().mode, UIManager::kModeInGame);
    EXPECT_EQ(server->GetSettings().fragLimit, 20);
    EXPECT_EQ(server->GetSettings().maxPlayers, 8);
    EXPECT_EQ(server->GetLevelKey(), "MP_Vessrigg");
    EXPECT_EQ(server->GetLevelDisplayName(), plat::WideToNarrow1252(FindLevel("MP_Vessrigg")->GetDisplayString()));
}

TEST_F(MultiplayerScreensTest, CreateWithNoLevelOfTheGameTypeIsIgnored) {
    BuildMultiplayerLevels({{"MP_Coop", 2}});
    Show(UIScreenCreateServer::kScreenId);
    auto& screen = Screen<UIScreenCreateServer>(UIScreenCreateServer::kScreenId);
    EXPECT_EQ(screen.GetLevelList()->GetRowCount(), 0u);
    Click(*screen.GetCreate());
    EXPECT_EQ(UI().GetRequests() & UIManager::kRequestLoadLevel, 0u);
    EXPECT_EQ(UI().GetCurrentScreenId(), UIScreenCreateServer::kScreenId);
}

// Another game holds the host's address: its level would offer a game nobody can join. The
// screen stays, a dialog says why, and the next create, once the address is free, hosts.
TEST_F(MultiplayerScreensTest, CreateOnAnAddressAnotherGameHoldsStaysWithADialogUntilTheAddressIsFree) {
    BuildMultiplayerLevels({{"MP_Vessrigg", 1}});
    Show(UIScreenCreateServer::kScreenId);
    auto& screen = Screen<UIScreenCreateServer>(UIScreenCreateServer::kScreenId);
    {
        net::NetInterface holder(net::BindAddress(net::Address(0, MultiplayerNetInterface::kPort)));
        ASSERT_TRUE(holder.isOpen());
        Click(*screen.GetCreate());
        EXPECT_EQ(UI().GetRequests() & UIManager::kRequestLoadLevel, 0u);
        EXPECT_EQ(UI().GetCurrentScreenId(), UIScreenCreateServer::kScreenId);
        EXPECT_EQ(UI().mode, UIManager::kModeFrontEnd);
        ASSERT_FALSE(DialogTexts().empty());
        EXPECT_EQ(DialogTexts().front(), GetUIText("UI_MP_CONNECTION_ERROR"));
    }
    UI().SetDialog(nullptr);
    Click(*screen.GetCreate());
    EXPECT_EQ(UI().GetPendingLevelName(), "MP_Vessrigg");
    EXPECT_EQ(UI().mode, UIManager::kModeInGame);
}

TEST_F(MultiplayerScreensTest, CoOperativeHoldsEightPlayersBothWaysAndAGameTypeChangeResetsTheTimeLimit) {
    BuildMultiplayerLevels({{"MP_Vessrigg", 1}, {"MP_Coop", 2}});
    Show(UIScreenCreateServer::kScreenId);
    auto& screen = Screen<UIScreenCreateServer>(UIScreenCreateServer::kScreenId);
    UIWidgetRadioButton& type = *screen.GetChoice(UIScreenCreateServer::kGameType);
    UIWidgetRadioButton& players = *screen.GetChoice(UIScreenCreateServer::kMaxPlayers);
    UIWidgetRadioButton& time = *screen.GetChoice(UIScreenCreateServer::kTimeLimit);
    Step(players, 4);
    Step(time, 10);
    EXPECT_EQ(players.GetSelectedKey(), 12);
    EXPECT_EQ(time.GetSelectedKey(), 10);
    Step(type, 1);  // team deathmatch: friendly fire offered, the time limit back to none
    EXPECT_FALSE(screen.GetChoice(UIScreenCreateServer::kFriendlyFire)->disabled);
    EXPECT_EQ(time.GetSelectedKey(), 0);
    EXPECT_EQ(players.GetSelectedKey(), 12);
    Step(type, 1);  // co-operative: 12 players become 8, no time limit to choose
    EXPECT_EQ(players.GetSelectedKey(), UIScreenCreateServer::kCoopMaxPlayers);
    EXPECT_TRUE(time.disabled);
    EXPECT_EQ(screen.GetLevelList()->GetRowCount(), 1u);
    EXPECT_EQ(screen.GetLevelList()->GetSelectedKey(), 1);
    Step(players, 3);  // more than 8 while co-operative: back to 8
    EXPECT_EQ(players.GetSelectedKey(), UIScreenCreateServer::kCoopMaxPlayers);
}

// ---- The join screen --------------------------------------------------------------------------------

TEST_F(MultiplayerScreensTest, TheJoinScreenKeepsItsFourColumnsOnOneRowAndTheRememberedServerSelected) {
    BuildMultiplayerLevels({{"MP_Vessrigg", 1}});
    Show(UIScreenJoinGame::kScreenId);
    auto& screen = Screen<UIScreenJoinGame>(UIScreenJoinGame::kScreenId);
    ASSERT_NE(MultiplayerClientGame::Get(), nullptr);
    // Join with nothing listed does nothing.
    Click(*screen.GetJoin());
    EXPECT_FALSE(screen.IsJoinRequested());
    ListServers({Record("Arvel", 1, 1, 8), Record("Brisca", 2, 3, 8), Record("Corrow", 3, 2, 6)});
    Click(*screen.GetRefresh());
    ASSERT_TRUE(screen.IsRefreshing());
    const auto column = [&](UIScreenJoinGame::Column c) { return screen.GetColumn(c); };
    ASSERT_EQ(column(UIScreenJoinGame::kNameColumn)->GetRowCount(), 3u);
    EXPECT_EQ(UIScreenJoinGame::PlayersText(Record("Brisca", 2, 3, 8)), L"3\\8");
    // A row chosen in the ping column is chosen in all four.
    PointAt(790.0f, 205.0f + 14.0f + 20.0f);
    Input().select = true;
    Frame(0.05f);
    for (int c = 0; c < UIScreenJoinGame::kColumnCount; ++c)
        EXPECT_EQ(column(UIScreenJoinGame::Column(c))->GetSelection(), 1u) << c;
    // The list changes order: the selection follows Brisca's address.
    ListServers({Record("Brisca", 2, 3, 8), Record("Corrow", 3, 2, 6), Record("Arvel", 1, 1, 8)});
    Frame(0.05f);
    for (int c = 0; c < UIScreenJoinGame::kColumnCount; ++c)
        EXPECT_EQ(column(UIScreenJoinGame::Column(c))->GetSelection(), 0u) << c;
    EXPECT_EQ(column(UIScreenJoinGame::kNameColumn)->GetSelectedText(), L"Brisca");
    // Switching the connection empties the list and stops refreshing.
    Step(*screen.GetConnection(), 1);
    EXPECT_EQ(column(UIScreenJoinGame::kNameColumn)->GetRowCount(), 0u);
    EXPECT_EQ(MultiplayerClientGame::Get()->GetNetInterface()->GetServerCount(), 0u);
    EXPECT_FALSE(screen.IsRefreshing());
    EXPECT_EQ(screen.GetRefresh()->label.text, GetUIText("UI_MP_REFRESH"));
}

TEST_F(MultiplayerScreensTest, AJoinIsRefusedForAFullServerAndForAnotherVersionAndTakenOtherwise) {
    BuildMultiplayerLevels({{"MP_Vessrigg", 1}});
    struct Case {
        const char* what;
        uint32_t players, most, version;
        bool starts;
    };
    const Case cases[] = {
        {"a full server", 8, 8, ServerRecord::kProtocolVersion, false},
        {"another version", 1, 8, 4, false},
        {"a server with room", 7, 8, ServerRecord::kProtocolVersion, true},
    };
    for (const Case& c : cases) {
        UI().mode = UIManager::kModeFrontEnd;
        Show(UIScreenJoinGame::kScreenId);
        auto& screen = Screen<UIScreenJoinGame>(UIScreenJoinGame::kScreenId);
        ServerRecord record = Record("Dunmere", 4, c.players, c.most);
        record.version = c.version;
        ListServers({record});
        Click(*screen.GetRefresh());
        Click(*screen.GetJoin());
        EXPECT_EQ(UI().GetPendingLevelName() == "MP_Vessrigg", c.starts) << c.what;
        EXPECT_EQ(screen.IsJoinRequested(), c.starts) << c.what;
        if (c.players >= c.most) {
            ASSERT_FALSE(DialogTexts().empty()) << c.what;
            EXPECT_EQ(DialogTexts().front(), GetUIText("UI_MP_FULL")) << c.what;
        }
        if (c.version != ServerRecord::kProtocolVersion) {
            EXPECT_NE(screen.GetStatusText().find(GetUIText("UI_MP_CONNECTION_ERROR")), std::wstring::npos) << c.what;
        }
        if (c.starts) {
            EXPECT_EQ(MultiplayerClientGame::Get()->GetJoinTarget().address, record.address) << c.what;
            EXPECT_EQ(UI().mode, UIManager::kModeInGame) << c.what;
        }
        UI().SetDialog(nullptr);
        UI().CloseUI(0);
        Frame(0.5f);
    }
}

// ---- The lobby ---------------------------------------------------------------------------------

TEST_F(MultiplayerScreensTest, TheLobbyPacksUsedSlotsFromTheTopSumsTheTeamsAndPulsesTheLocalRow) {
    auto* server = new MultiplayerServerGame;
    MultiplayerSettings settings;
    settings.gameType = MultiplayerGame::kTeamDeathmatch;
    server->SetSettings(settings);
    struct Slot {
        size_t index;
        int32_t frags;
        int8_t team;
    };
    // Team 0: 3 + 4; team 1: 7; a team of neither side counts for none.
    for (const Slot& s : {Slot{0, 3, 0}, Slot{5, 4, 0}, Slot{9, 7, 1}, Slot{12, 50, 5}}) {
        PlayerSlot& slot = server->GetPlayerSlot(s.index);
        slot.flags = PlayerSlot::kInUse;
        slot.playerId = static_cast<int32_t>(s.index) + 1;
        slot.name = "Ysra" + std::to_string(s.index);
        slot.frags = s.frags;
        slot.team = s.team;
    }
    // A game already live (a later visit): the lobby prepares nothing and keeps the slots.
    server->SetLive(true);
    UI().mode = UIManager::kModeInGame;
    UIScreenLobby::SetPulse(UIScreenLobby::kPulseLow);
    Show(UIScreenLobby::kScreenId);
    auto& lobby = Screen<UIScreenLobby>(UIScreenLobby::kScreenId);
    Frame(0.0f);
    ASSERT_EQ(UI().GetCurrentScreenId(), UIScreenLobby::kScreenId);
    ASSERT_EQ(UI().GetState(), UIManager::kStateActive);
    const float r = UIScreenLobby::RowStep();
    // Each slot's row widgets move up to the next free line, in slot order.
    const int slots[] = {0, 5, 9, 12};
    for (int row = 0; row < 4; ++row) {
        ASSERT_TRUE(lobby.GetRowName(slots[row])->visible) << row;
        EXPECT_FLOAT_EQ(lobby.GetRowName(slots[row])->text.y, UIScreenLobby::kFirstRowY + row * r) << row;
    }
    EXPECT_EQ(lobby.GetRowName(5)->text.text, L"Ysra5");
    EXPECT_FALSE(lobby.GetRowName(1)->visible);
    EXPECT_EQ(lobby.GetTeamScore(0)->text.text, L"7");
    EXPECT_EQ(lobby.GetTeamScore(1)->text.text, L"7");
    // The host's row (player 1) climbs from 0.25 to 1 in 0.75 s, then starts again.
    UIScreenLobby::SetPulse(UIScreenLobby::kPulseLow);
    for (int i = 0; i < 3; ++i) Frame(0.25f);
    EXPECT_FLOAT_EQ(UIScreenLobby::GetPulse(), 1.0f);
    EXPECT_FLOAT_EQ(lobby.GetRowName(0)->text.alpha, 1.0f);
    EXPECT_FLOAT_EQ(lobby.GetRowName(5)->text.alpha, 1.0f);
    EXPECT_EQ(lobby.GetRegistered().spawnPoints[0], 0);
    EXPECT_EQ(server->GetNetInterface(), nullptr);
    Frame(0.05f);
    EXPECT_FLOAT_EQ(UIScreenLobby::GetPulse(), UIScreenLobby::kPulseLow);
    // Escape never leaves it.
    Escape();
    Frame(0.5f);
    EXPECT_EQ(UI().GetCurrentScreenId(), UIScreenLobby::kScreenId);
}

TEST_F(MultiplayerScreensTest, MarkerBoxesBecomeTeamSpawnPointsOnTheHostOnly) {
    auto* server = new MultiplayerServerGame;
    MultiplayerSettings settings;
    settings.gameType = MultiplayerGame::kDeathmatch;
    server->SetSettings(settings);
    std::vector<std::unique_ptr<AIMarkerBox>> boxes;
    std::vector<Abstract*> objects;
    for (eAIMarkerBoxType type : {AIBMT_MULTIPLAYERSPAWNPOINT, AIBMT_MULTIPLAYERTEAMSPAWNPOINT_1,
                                  AIBMT_MULTIPLAYERTEAMSPAWNPOINT_2, AIBMT_FIREPRIORITY}) {
        boxes.push_back(std::make_unique<AIMarkerBox>());
        boxes.back()->SetType(type);
        objects.push_back(boxes.back().get());
    }
    const lobby::Registered first = lobby::RegisterLevel(*server, objects, true);
    // Outside team deathmatch the second team's point is the first team's.
    EXPECT_EQ(first.spawnPoints[0], 3);
    EXPECT_EQ(first.spawnPoints[1], 0);
    server->GetSpawnPoints().Clear();
    settings.gameType = MultiplayerGame::kTeamDeathmatch;
    server->SetSettings(settings);
    const lobby::Registered teams = lobby::RegisterLevel(*server, objects, true);
    EXPECT_EQ(teams.spawnPoints[0], 2);
    EXPECT_EQ(teams.spawnPoints[1], 1);
    // A client takes no spawn points.
    const lobby::Registered client = lobby::RegisterLevel(*server, objects, false);
    EXPECT_EQ(client.spawnPoints[0] + client.spawnPoints[1], 0);
    EXPECT_EQ(lobby::ChatLine("Quillan", "hold the deck"), "(Quillan) hold the deck");
}

// A pickup that came into play with the game running entered the list then; the host's lobby
// empties its lists before it walks the level, and a pickup it skipped for having an index was
// never found again (nobody could take it). The walk enters it again and it keeps its new index;
// a list that still holds it takes nothing twice.
TEST_F(MultiplayerScreensTest, ThePickupsTheLobbyEmptiedAreEnteredAgainUnderTheirNewIndexes) {
    auto* server = new MultiplayerServerGame;
    std::vector<std::unique_ptr<AIPickupItemHealth>> kits;
    std::vector<Abstract*> objects;
    for (int i = 0; i < 2; ++i) {
        kits.push_back(std::make_unique<AIPickupItemHealth>());
        kits.back()->SetPickupIndex(server->RegisterPickup(kits.back().get(), false));
        objects.push_back(kits.back().get());
    }
    // The other way round from their own entries: the walk's order decides.
    std::swap(objects[0], objects[1]);
    server->GetPickupList().Reset(1, 10.0);
    const lobby::Registered walked = lobby::RegisterLevel(*server, objects, true);
    EXPECT_EQ(walked.pickups, 2);
    for (const auto& kit : kits) {
        ASSERT_GE(kit->GetPickupIndex(), 0);
        EXPECT_EQ(server->GetPickupById(kit->GetPickupIndex()), kit.get());
    }
    EXPECT_EQ(kits[1]->GetPickupIndex(), 0);
    EXPECT_EQ(lobby::RegisterLevel(*server, objects, true).pickups, 0);
    EXPECT_EQ(server->GetPickupCount(), 2u);
}


// ---- The connection error and the co-operative results ---------------------------------------------

TEST_F(MultiplayerScreensTest, ALostConnectionLeavesOnlyForTheFrontEndLevel) {
    Show(UIScreenMultiplayer::kScreenId);
    UI().mode = UIManager::kModeInGame;
    Show(UIScreenConnectionError::kScreenId);
    EXPECT_EQ(UI().GetPreviousScreen(), UIScreenMultiplayer::kScreenId);
    Escape();
    Frame(0.5f);
    EXPECT_EQ(UI().GetCurrentScreenId(), UIScreenConnectionError::kScreenId);
    Click(*Screen<UIScreenConnectionError>(UIScreenConnectionError::kScreenId).GetExit());
    EXPECT_EQ(UI().mode, UIManager::kModeFrontEnd);
    EXPECT_EQ(UI().GetPendingLevelName(), UIScreenConnectionError::kFrontEndLevel);
}

TEST_F(MultiplayerScreensTest, TheCoOperativeResultsShowOnceBrightAndEachContinueOfTheHostWaitsAgain) {
    BuildMultiplayerLevels({{"MP_Coop", 2}});
    current = FindLevel("MP_Coop");
    MakeProfile("TAMSIN");
    auto* server = new MultiplayerServerGame;
    server->StartHosting(net::BindAddress(net::Address(0, MultiplayerNetInterface::kPort)));
    UI().mode = UIManager::kModeInGame;
    UI().ShowScreen(UIScreenCOOPResults::kScreenId);
    auto& results = Screen<UIScreenCOOPResults>(UIScreenCOOPResults::kScreenId);
    // Half a second to black, half a second to bright: the texts wait for it.
    Frame(0.1f);
    for (int i = 0; i < 3; ++i) Frame(0.2f);
    EXPECT_LT(results.GetBackdrop()->GetQuad().red[0], 1.0f);
    EXPECT_FALSE(results.GetResult()->visible);
    EXPECT_FALSE(results.GetContinue()->visible);
    Settle();
    EXPECT_FLOAT_EQ(results.GetBackdrop()->GetQuad().red[0], 1.0f);
    EXPECT_TRUE(results.GetResult()->visible);
    // Each press starts the host's two seconds again; the level restarts only once they are over.
    Click(*results.GetContinue());
    EXPECT_EQ(UI().GetRequests() & UIManager::kRequestLoadLevel, 0u);
    Click(*results.GetContinue());
    EXPECT_FALSE(server->IsAckWaitDone());
    server->Update();  // nobody else to wait for: done
    ASSERT_TRUE(server->IsAckWaitDone());
    // A press now starts the wait over rather than restarting.
    Click(*results.GetContinue());
    EXPECT_FALSE(server->IsAckWaitDone());
    EXPECT_EQ(UI().GetRequests() & UIManager::kRequestLoadLevel, 0u);
    server->Update();
    Frame(0.05f);
    EXPECT_NE(UI().GetRequests() & UIManager::kRequestLoadLevel, 0u);
    EXPECT_TRUE(server->GetSessionChangeGuard());
}

// The host's continue after a co-operative level: a won level goes on to the co-operative level
// numbered one more, whose name the host's record then carries; a lost one, the last of its
// series, or one followed by a level of another game type is played again (the running
// session's level: none runs here, so the request names none). Either way the round ends with
// its level: no slot is in it, and the host sends no round clock.
struct NextLevelCase {
    const char* level;
    bool won;
    const char* next;  // the level asked for; "" for the same level again
};
void PrintTo(const NextLevelCase& c, std::ostream* os) { *os << c.level << (c.won ? " won" : " lost"); }

class CoopNextLevelTest : public MultiplayerScreensTest, public ::testing::WithParamInterface<NextLevelCase> {};

TEST_P(CoopNextLevelTest, AWonLevelGoesOnToTheNextOfItsSeriesAndAnyOtherIsPlayedAgain) {
    const NextLevelCase& c = GetParam();
    // Numbered 5001 on in this order.
    BuildMultiplayerLevels({{"MP_FenA", 2}, {"MP_FenB", 2}, {"MP_Ring", 1}, {"MP_FenC", 2}});
    MakeProfile("HOLVRA");
    current = FindLevel(c.level);
    ASSERT_NE(current, nullptr);
    RegisterManager::Instance()->SetModeWon(c.won);
    auto* server = new MultiplayerServerGame;
    server->StartHosting(net::BindAddress(net::Address(0, MultiplayerNetInterface::kPort)));
    server->SetLevelKey(c.level);
    // The level's round runs, the host in it.
    server->StartRound();
    server->GetPlayerSlot(0).flags |= PlayerSlot::kInRound;
    UI().mode = UIManager::kModeInGame;
    UI().ShowScreen(UIScreenCOOPResults::kScreenId);
    auto& results = Screen<UIScreenCOOPResults>(UIScreenCOOPResults::kScreenId);
    Settle();
    Click(*results.GetContinue());
    Click(*results.GetContinue());  // the first may only bring the pointer over it
    server->Update();               // nobody else to wait for
    Frame(0.05f);
    ASSERT_NE(UI().GetRequests() & UIManager::kRequestLoadLevel, 0u);
    EXPECT_EQ(UI().GetPendingLevelName(), c.next);
    EXPECT_EQ(server->GetLevelKey(), *c.next ? c.next : c.level);
    if (*c.next) {
        EXPECT_EQ(current, FindLevel(c.next));
    }
    EXPECT_FALSE(server->IsRoundStarted());
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i)
        EXPECT_EQ(server->GetPlayerSlot(i).flags & PlayerSlot::kInRound, 0) << i;
}

INSTANTIATE_TEST_SUITE_P(Results, CoopNextLevelTest,
                         ::testing::Values(NextLevelCase{"MP_FenA", true, "MP_FenB"}, NextLevelCase{"MP_FenA", false, ""},
                                           NextLevelCase{"MP_FenB", true, ""},  // 5003 is an arena
                                           NextLevelCase{"MP_FenC", true, ""}));  // the last

}  // namespace
