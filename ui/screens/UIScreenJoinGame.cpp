/*
 * Lets the player browse multiplayer servers and starts the chosen one's level with a client game.
 * Enter builds the widgets and a new client game; each Update then handles the connection type and
 * refresh button, the status line and the server rows, and finally a pending join. The four
 * columns act as one table: row n in each of them is server n of the net interface's list, so
 * their selections have to move together. A join request freezes that browsing work, so the
 * selected row still names the server the player picked when TryJoin reads it.
 */
#include "ui/screens/UIScreenJoinGame.h"

#include <string>
#include <vector>

#include "Multiplayer/CMatchMaker.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "game/PlayerProfile.h"
#include "platform/net/NetSettings.h"
#include "platform/os/Os.h"
#include "ui/UIDialog.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetRadioButton.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

// Eleven rows of 20 reach from 205 to 425, which ends the columns just above the strip that starts
// at 440.
constexpr float kColumnTop = 205.0f, kJoinGameHeaderY = 180.0f, kRowHeight = 20.0f;
constexpr uint32_t kColumnRows = 11;
// A column's left edge and width. The four places join without gaps: 100 + 300 = 400, 400 + 200 =
// 600, 600 + 180 = 780. Changing one width means moving the columns to its right.
struct ColumnPlace {
    float x;
    float width;
};
// In creation order: name, level, players, ping.
constexpr ColumnPlace kNamePlace{100.0f, 300.0f}, kLevelPlace{400.0f, 200.0f}, kPlayersPlace{600.0f, 180.0f},
    kPingPlace{780.0f, 105.0f};
// The key of the internet choice in the connection row; TryJoin also passes it on as the
// matchmaking value, so the numbers must agree.
constexpr int32_t kInternet = 1;

// Top, row height and row count are shared by the four columns, which keeps the cells of one
// server on one line.
std::unique_ptr<UIWidgetVScrollList> MakeColumn(int32_t id, const ColumnPlace& place) {
    auto list = std::make_unique<UIWidgetVScrollList>(id);
    list->SetLayout(place.x, kColumnTop, 0.0f, place.width, kRowHeight, kColumnRows);
    return list;
}

std::wstring StatusLine(const char* key) {
    return GetUIText("UI_MP_STATUS") + L" : " + GetUIText(key);
}

// A status without a case of its own shows the general connection error, so a new status needs a
// case here to get its own text.
const char* JoinGameStatusKey(int32_t status) {
    switch (status) {
        case CMatchMaker::STATUS_NOT_CONNECTED: return "UI_MP_NOTCONN";
        case CMatchMaker::STATUS_CONNECTING: return "UI_MP_LOGGING";
        case CMatchMaker::STATUS_CONNECTED: return "UI_MP_LOGGEDIN";
        case CMatchMaker::STATUS_SEARCHING: return "UI_MP_RETRIEVE";
        case CMatchMaker::STATUS_CONNECT_FAILED: return "UI_MP_LOGFAIL";
        case CMatchMaker::STATUS_REGISTERING: return "UI_MP_REGISTER";
        default: return "UI_MP_CONNECTION_ERROR";
    }
}

}  // namespace

UIScreenJoinGame::UIScreenJoinGame() : UIScreen(kScreenId) {}

// Clears the pointers but deletes nothing. The status text and the flags stay as they are; Enter
// resets those.
void UIScreenJoinGame::Forget() {
    for (UIWidgetVScrollList*& column : m_Columns) column = nullptr;
    m_Join = m_Back = m_Refresh = nullptr;
    m_Status = nullptr;
    m_Connection = nullptr;
    m_Backdrop = nullptr;
}

// For 3 players of at most 8 the text is 3\8; the doubled backslash is a single character.
std::wstring UIScreenJoinGame::PlayersText(const ServerRecord& record) {
    return std::to_wstring(record.playerCount) + L"\\" + std::to_wstring(record.maxPlayers);
}

void UIScreenJoinGame::Enter() {
    Forget();
    UIScreen::Enter();
    m_ListShown = false;
    m_JoinRequested = false;
    m_Backdrop = Add(uiscreens::MakeBackdrop(1000), true);
    // Ids are handed out in creation order from 1001 to 1017, and AddScreenDecor continues from
    // 1018. Inserting a widget shifts the ids of those after it.
    int32_t id = 1001;
    Add(uiscreens::MakePanel(id++, 80.0f, 150.0f, 940.0f, 650.0f));
    // Creation order differs from the order of the Column enum, so columns are always addressed by
    // their enum name, not by position.
    m_Columns[kNameColumn] = Add(MakeColumn(id++, kNamePlace));
    m_Columns[kLevelColumn] = Add(MakeColumn(id++, kLevelPlace));
    m_Columns[kPlayersColumn] = Add(MakeColumn(id++, kPlayersPlace));
    m_Columns[kPingColumn] = Add(MakeColumn(id++, kPingPlace));
    Add(uiscreens::MakeText(id++, GetUIText("UI_MP_SERVERNAME"), kNamePlace.x, kJoinGameHeaderY, 0.75f, true, 0x11));
    Add(uiscreens::MakeText(id++, GetUIText("UI_MP_PING"), kPingPlace.x, kJoinGameHeaderY, 0.75f, true, 0x11));
    Add(uiscreens::MakeText(id++, GetUIText("UI_MP_PLAYERS"), kPlayersPlace.x, kJoinGameHeaderY, 0.75f, true, 0x11));
    Add(uiscreens::MakeText(id++, GetUIText("UI_MP_LEVEL"), kLevelPlace.x, kJoinGameHeaderY, 0.75f, true, 0x11));
    m_Join = Add(uiscreens::MakeButton(id++, "UI_MP_JOIN", nullptr, 920.0f, 630.0f, 0, uiscreens::kRightText));
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", 100.0f, 630.0f, 0,
                                       uiscreens::kLeftText));
    auto strip = [](int32_t stripId, float top, float bottom) {
        auto quad = uiscreens::MakePanel(stripId, 80.0f, top, 940.0f, bottom);
        quad->GetQuad().SetTexCoordsFromPixels(2, 2, 12, 12);
        return quad;
    };
    // The strips are centred on the texts they carry: 165 to 195 around the headers at 180, and
    // 440 to 460 around the status line at 450.
    Add(strip(id++, 165.0f, 195.0f));
    Add(strip(id++, 440.0f, 460.0f));
    m_StatusText = StatusLine("UI_MP_STOPPED");
    m_Status = Add(uiscreens::MakeText(id++, m_StatusText, 920.0f, 450.0f, 0.65f, true, 0x14));
    m_Refresh = Add(uiscreens::MakeButton(id++, "UI_MP_REFRESH", "UI_MP_REFRESH_LIST", 920.0f, 480.0f, 0,
                                          uiscreens::kRightText, 0.75f));
    Add(uiscreens::MakeText(id++, GetUIText("UI_CONFIGURE"), 100.0f, 480.0f, 0.5f, true, 0x49));
    // The keys 0 and 1 are what UpdateConnection compares with m_ConnectionType, which Enter sets
    // to 0 for the local network.
    m_Connection = Add(uiscreens::MakeOptionRow(id++, "UI_MP_CONNECTION_TYPE", 510.0f, 200.0f,
                                                {{0, GetUIText("UI_MP_LOCAL")}, {1, GetUIText("UI_MP_INTERNET")}},
                                                105.0f, 612.0f));
    const std::wstring title = GetUIText("UI_MP_JOIN_SERVER");
    AddScreenDecor(id, &title, true, true, true);

    m_Refreshing = false;
    m_ConnectionType = 0;
    DestroyMultiplayerGames();
    CreateClientGame();
    if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) {
        client->Connect(net::BindAddress(net::Address(0, MultiplayerNetInterface::kPort)));
        client->SetJoined(false);
        client->SetLinkEstablished(false);
        client->SetConnectionAccepted(false);
        client->SetServerFull(false);
    }
    for (UIWidgetVScrollList* column : m_Columns) {
        column->FinishSetup();
        column->SetSelection(0);
    }
}

// The columns are emptied first, because ClearColumns works through the pointers that Forget sets
// to null. The client game is not destroyed here.
void UIScreenJoinGame::Leave() {
    ClearColumns();
    Forget();
    UIScreen::Leave();
}

// Destroys the running games itself, so it can be called on its own. The new game is not stored;
// the other methods fetch it through MultiplayerClientGame::Get() and check for null.
void UIScreenJoinGame::CreateClientGame() {
    DestroyMultiplayerGames();
    new MultiplayerClientGame;  // the running game owns itself until it is destroyed
}

void UIScreenJoinGame::ClearColumns() {
    for (UIWidgetVScrollList* column : m_Columns)
        if (column) column->Clear();
}

// The text is kept even when there is no widget, so GetStatusText answers with the latest line
// either way.
void UIScreenJoinGame::ShowStatus(const std::wstring& text) {
    m_StatusText = text;
    if (m_Status) m_Status->SetText(text);
}

// Handles one event per call: a changed connection type, which returns early, or otherwise a click
// on refresh.
void UIScreenJoinGame::UpdateConnection() {
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    MultiplayerNetInterface* in = client ? client->GetNetInterface() : nullptr;
    const int32_t wanted = m_Connection ? m_Connection->GetSelectedKey() : m_ConnectionType;
    if (wanted != m_ConnectionType) {
        UIManager::Instance().StopSounds(false);
        // A new type starts from nothing: browsing is off, the old servers are gone, and with
        // m_ListShown false the next list selects its first row.
        m_ListShown = false;
        m_Refreshing = false;
        if (in) {
            in->ClearServerList();
            in->StopLanBrowsing();
        }
        ClearColumns();
        if (m_Refresh) m_Refresh->label.SetText(GetUIText("UI_MP_REFRESH"));
        ShowStatus(StatusLine("UI_MP_STOPPED"));
        // Recorded before the client is checked, so the change is handled once even when there is
        // no client game.
        m_ConnectionType = wanted;
        if (!client) return;
        CMatchMaker& matchMaker = client->GetMatchMaker();
        if (m_ConnectionType == kInternet) {
            matchMaker.StartPumpThread(client);
            client->SetMatchmaking(1);
            matchMaker.Start();
        } else {
            matchMaker.Stop();
            client->SetMatchmaking(0);
        }
        return;
    }
    if (!uiscreens::Activated(m_Refresh)) return;
    // The button is a toggle: the first click starts browsing, the next one stops it. The internet
    // search is switched through the matchmaker, the local one through the net interface.
    m_Refreshing = !m_Refreshing;
    if (client && m_ConnectionType == kInternet) client->GetMatchMaker().SetSearchRequested(m_Refreshing);
    if (m_Refreshing) {
        if (in) {
            if (m_ConnectionType == kInternet)
                in->StopLanBrowsing();
            else
                in->SetLanBrowsing();
        }
        m_Refresh->label.SetText(GetUIText("UI_MP_STOP_REFRESH"));
        ShowStatus(StatusLine("UI_MP_RETRIEVE"));
    } else {
        if (in) in->StopLanBrowsing();
        m_Refresh->label.SetText(GetUIText("UI_MP_REFRESH"));
        ShowStatus(StatusLine("UI_MP_STOPPED"));
    }
}

// Runs after UpdateConnection, so on the internet the matchmaker's state replaces the line set by
// a click in the same frame. On the local network that line stays.
void UIScreenJoinGame::UpdateStatus() {
    if (m_ConnectionType != kInternet) return;
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    const int32_t status = client ? client->GetMatchMaker().GetStatus() : 0;
    ShowStatus(StatusLine(JoinGameStatusKey(status)));
}

// Picks the row to select, in this order: the first row when a list appears for the first time,
// then a row the player just changed, then the server selected before. A value of -1 means no
// choice.
void UIScreenJoinGame::UpdateServerList() {
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    MultiplayerNetInterface* in = client ? client->GetNetInterface() : nullptr;
    if (!in) return;
    int32_t wanted = -1;
    for (UIWidgetVScrollList* column : {m_Columns[kLevelColumn], m_Columns[kNameColumn], m_Columns[kPingColumn],
                                        m_Columns[kPlayersColumn]}) {
        if (uiscreens::Changed(column)) {
            wanted = static_cast<int32_t>(column->GetSelection());
            break;
        }
    }
    // A copy of its own, so the row numbers mean the same servers throughout this call.
    const std::vector<ServerRecord> servers = in->GetServerList();
    if (m_Refreshing) {
        ClearColumns();
        for (size_t i = 0; i < servers.size(); ++i) {
            const ServerRecord& record = servers[i];
            const int32_t key = static_cast<int32_t>(i);
            m_Columns[kNameColumn]->AddItem(key, plat::NarrowToWide1252(record.serverName));
            m_Columns[kLevelColumn]->AddItem(key, plat::NarrowToWide1252(record.levelDisplayName));
            m_Columns[kPlayersColumn]->AddItem(key, PlayersText(record));
            m_Columns[kPingColumn]->AddItem(key, std::to_wstring(record.ping));
            // Rows are rebuilt while refreshing, so the selection follows the address, not the
            // row. If the chosen server was row 2 and another now stands before it, the match is
            // found at row 3 and that row is selected.
            if (wanted < 0 && m_ListShown && record.address == m_Remembered) wanted = key;
        }
        if (!m_ListShown && !servers.empty()) {
            m_FirstServer = servers.front();
            if (m_ConnectionType == kInternet) client->GetMatchMaker().SelectSession(0);
            wanted = 0;
        }
    }
    // The -1 is ruled out before the cast, which would turn it into a huge index. When the
    // remembered server is absent, m_Remembered is kept, so it can be matched again if the server
    // returns.
    if (wanted < 0 || static_cast<size_t>(wanted) >= servers.size()) return;
    for (UIWidgetVScrollList* column : m_Columns) column->SetSelection(static_cast<uint32_t>(wanted));
    m_ListShown = true;
    m_Remembered = servers[static_cast<size_t>(wanted)].address;
    if (m_ConnectionType == kInternet) client->GetMatchMaker().SelectSession(static_cast<size_t>(wanted));
}

// Without a net interface or columns the request stays pending and is tried again at the next
// Update.
void UIScreenJoinGame::TryJoin() {
    if (!m_JoinRequested) return;
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    MultiplayerNetInterface* in = client ? client->GetNetInterface() : nullptr;
    if (!in || !m_Columns[kLevelColumn]) return;
    const std::vector<ServerRecord> servers = in->GetServerList();
    // The level column can stand for all four because UpdateServerList gives them the same
    // selection.
    const size_t index = m_Columns[kLevelColumn]->GetSelection();
    // The list may have changed under the selection: nothing to join then.
    if (index >= servers.size()) {
        m_JoinRequested = false;
        return;
    }
    // Refers to this method's own copy of the list, so it stays valid while the level starts and
    // the client is changed below.
    const ServerRecord& record = servers[index];
    if (record.playerCount >= record.maxPlayers) {
        UIManager::Instance().SetDialog(new UIDialogContinue(GetUIText("UI_MP_FULL")));
        // The next refreshed list then selects its first row again, not the full server.
        m_ListShown = false;
        m_JoinRequested = false;
        m_Refreshing = false;
        return;
    }
    // A record of another version is not one this game can join: the request goes, the screen
    // goes back to browsing and says so.
    if (record.version != ServerRecord::kProtocolVersion || !uiscreens::SelectLevel(record.levelKey)) {
        m_JoinRequested = false;
        m_Refreshing = false;
        if (m_Refresh) m_Refresh->label.SetText(GetUIText("UI_MP_REFRESH"));
        ShowStatus(StatusLine("UI_MP_CONNECTION_ERROR"));
        return;
    }
    client->SetMatchmaking(m_ConnectionType);
    if (PlayerProfile* profile = uiscreens::CurrentProfile()) profile->SetDifficulty(record.difficulty);
    UIManager& ui = UIManager::Instance();
    ui.StopSounds(false);
    ui.ClearScreenHistory();
    ui.mode = UIManager::kModeInGame;
    ui.StartLevel(record.levelKey, 0);
    m_Refreshing = false;
    // The settings are copied, changed and written back, so the ones the record does not supply
    // keep their values.
    MultiplayerSettings settings = client->GetSettings();
    settings.gameType = static_cast<int32_t>(record.gameType);
    // Reduces a flag bit to 1 or 0, whatever the position of the bit.
    settings.hitOption = record.optionFlags & ServerRecord::kOptionHit ? 1 : 0;
    settings.secondOption = record.optionFlags & ServerRecord::kOptionSecond ? 1 : 0;
    settings.difficulty = record.difficulty;
    settings.maxPlayers = static_cast<int32_t>(record.maxPlayers);
    client->SetSettings(settings);
    client->SetJoinTarget(record);
    // Routing follows the matchmaking value set above: on for an internet join, off for a local
    // one.
    if (net::RoutingSwitch* routing = in->getRouting()) routing->setOn(client->IsMatchmaking());
}

int32_t UIScreenJoinGame::Update() {
    const int32_t result = UIScreen::Update();
    if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) {
        MultiplayerNetInterface* in = client->GetNetInterface();
        // A click on join counts for nothing while no server is known.
        if (uiscreens::Activated(m_Join) && in && in->GetServerCount() > 0) {
            in->StopLanBrowsing();
            m_Refreshing = false;
            m_JoinRequested = true;
        }
        if (!m_JoinRequested) {
            UpdateConnection();
            UpdateStatus();
            UpdateServerList();
        }
        TryJoin();
    }
    // Outside the client check, so the player can go back even without a client game. The button's
    // target then replaces the result of the base Update.
    if (uiscreens::Activated(m_Back)) {
        UIManager::Instance().GoBack();
        return m_Back->GetTargetScreen();
    }
    return result;
}
