/*
 * Lets the player set up a multiplayer game, choosing level, rules and connection, and starts it
 * as the host. Enter makes the widgets and a fresh server game, which the later steps fetch again
 * through MultiplayerServerGame::Get. Choosing create first checks the port; a local game then
 * starts at once, while an internet game logs in over several frames, with Update calling
 * RunMatchmaking until it reports a connection. StartGame finally turns the choices into settings
 * and launches the level. The keys of the level list are indices into m_Levels and m_LevelNames,
 * so RebuildLevelList fills all three together.
 */
#include "ui/screens/UIScreenCreateServer.h"

#include <string>

#include "Multiplayer/CMatchMaker.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "game/GameInfo.h"
#include "game/PlayerProfile.h"
#include "platform/net/NetInterface.h"
#include "platform/net/NetSettings.h"
#include "platform/os/Os.h"
#include "render/screen/ScreenSprite.h"
#include "ui/UIDialog.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetRadioButton.h"
#include "ui/widgets/UIWidgetVScrollList.h"

namespace {

constexpr float kRowLeft = 420.0f, kRowRight = 920.0f;
// The middle of the left panel, which runs from 80 to 376; the level's name and picture are both
// centred on it.
constexpr float kPictureX = 228.0f;
// The game types' levels: deathmatch and team deathmatch share the arenas, co-operative has its
// own.
constexpr int32_t kArenaLevels = 1, kCoopLevels = 2;

std::wstring Number(int32_t value) { return std::to_wstring(value); }

struct ChoiceRow {
    const char* label;
    const char* tooltip;  // none: no help line
    float top;
    float gap;
};
// Enter uses one index for this table, the Choice values and m_Choices, so the rows must stand in
// the order of the enum. A row out of place would show its label over another choice's options.
constexpr ChoiceRow kCreateServerRows[UIScreenCreateServer::kChoiceCount] = {
    {"UI_MP_GAMETYPE", nullptr, 200.0f, 200.0f},
    {"UI_MP_CONNECTION_TYPE", nullptr, 225.0f, 150.0f},
    {"UI_MP_FRAG_LIMIT", "UI_MP_FRAG_DESC", 250.0f, 150.0f},
    {"UI_MP_WEAPON_RESPAWN", "UI_MP_WEAPON_RESPAWN_DESC", 275.0f, 150.0f},
    {"UI_DIFFICULTY_SELECT", nullptr, 300.0f, 150.0f},
    {"UI_MP_REGENERATE", "UI_MP_REGENERATE_DESC", 325.0f, 150.0f},
    {"UI_MP_FRIENDLY", "UI_MP_FRIENDLY_DESC", 350.0f, 150.0f},
    {"UI_MP_TIMELIMIT", "UI_MP_TIMELIMIT_DESC", 375.0f, 150.0f},
    {"UI_MP_MAX_PLAYERS", nullptr, 400.0f, 100.0f},
};

// Pairs a key with the text shown for it. The key is what GetSelectedKey returns and BuildSettings
// converts, while SetSelection counts positions: in the frag limits position 3 holds key 20.
uiscreens::RowOptions OptionsOf(UIScreenCreateServer::Choice choice) {
    uiscreens::RowOptions options;
    switch (choice) {
        case UIScreenCreateServer::kGameType:
            // Update and RebuildLevelList compare these keys with MultiplayerGame's game type
            // constants, so the numbers have to agree with them.
            options = {{1, GetUIText("UI_MP_DM")}, {2, GetUIText("UI_MP_TDM")}, {3, GetUIText("UI_MP_COOP")}};
            break;
        case UIScreenCreateServer::kConnection:
            options = {{0, GetUIText("UI_MP_LOCAL")}, {1, GetUIText("UI_MP_INTERNET")}};
            break;
        case UIScreenCreateServer::kFragLimit:
            for (int32_t frags = 5; frags <= 50; frags += 5) options.emplace_back(frags, Number(frags));
            // This key must lie above 50, because BuildSettings turns whatever exceeds 50 into a
            // limit of 0.
            options.emplace_back(UIScreenCreateServer::kNoFragLimit, GetUIText("UI_MP_NOLIMIT"));
            break;
        case UIScreenCreateServer::kWeaponRespawn:
            options.emplace_back(0, GetUIText("UI_MP_PERMASTAY"));
            // The key counts steps of five seconds: key 3 is shown as 15 and becomes 15 seconds in
            // BuildSettings.
            for (int32_t key = 1; key <= 9; ++key) options.emplace_back(key, Number(key * 5));
            break;
        case UIScreenCreateServer::kDifficulty:
            options = {{0, GetUIText("UI_DIFFICULTY_EASY")},
                       {1, GetUIText("UI_DIFFICULTY_NORMAL")},
                       {2, GetUIText("UI_DIFFICULTY_HARD")}};
            break;
        case UIScreenCreateServer::kRegenerate:
            options = uiscreens::OffOnOptions();
            break;
        case UIScreenCreateServer::kFriendlyFire:
            options.emplace_back(0, L"OFF");
            // The key counts tenths: key 4 is shown as 40% and becomes a factor of 0.4.
            for (int32_t key = 1; key <= 10; ++key) options.emplace_back(key, Number(key * 10) + L"%");
            break;
        case UIScreenCreateServer::kTimeLimit:
            options.emplace_back(0, GetUIText("UI_MP_NOLIMIT"));
            for (int32_t minutes = 1; minutes <= 45; ++minutes) options.emplace_back(minutes, Number(minutes) + L" min");
            break;
        case UIScreenCreateServer::kMaxPlayers:
            options = uiscreens::NumberOptions(1, 32);
            break;
        case UIScreenCreateServer::kChoiceCount:
            break;
    }
    return options;
}

// The selections the screen starts from: frag limit 20, weapons back after 10 s, 8 players.
constexpr uint32_t kStartFragIndex = 3, kStartRespawnIndex = 2, kStartPlayersIndex = 7;

// Gives the fallback while the widget does not exist, as Forget leaves the choices null outside a
// visit.
int32_t KeyOf(const UIWidgetRadioButton* choice, int32_t fallback) {
    return choice ? choice->GetSelectedKey() : fallback;
}

// The text of the matchmaker's status on the create screen's line.
const char* StatusKey(int32_t status) {
    switch (status) {
        case CMatchMaker::STATUS_NOT_CONNECTED: return "UI_MP_NOTCONN";
        case CMatchMaker::STATUS_CONNECTING: return "UI_MP_LOGGING";
        case CMatchMaker::STATUS_CONNECTED: return "UI_MP_LOGGEDIN";
        case CMatchMaker::STATUS_REGISTERING: return "UI_MP_REGISTER";
        case CMatchMaker::STATUS_SESSION_CREATED: return "UI_MP_SERVER_CREATED";
        // Null tells RunMatchmaking that the status has no plain text; it then tests for the two
        // statuses that end the login.
        default: return nullptr;
    }
}

}  // namespace

UIScreenCreateServer::UIScreenCreateServer() : UIScreen(kScreenId) {}

UIScreenCreateServer::~UIScreenCreateServer() = default;

// Drops borrowed pointers only; the widgets themselves were handed to the base screen through Add.
void UIScreenCreateServer::Forget() {
    m_LevelList = nullptr;
    m_LevelName = nullptr;
    m_Picture = nullptr;
    m_Create = m_Back = nullptr;
    m_Status = nullptr;
    m_Backdrop = nullptr;
    for (UIWidgetRadioButton*& choice : m_Choices) choice = nullptr;
}

// Converts option keys into the units the game works with, without touching any widget. Friendly
// fire 5, time limit 15 and weapon respawn 2 become a factor of 0.5, 900 seconds and 10 seconds.
MultiplayerSettings UIScreenCreateServer::BuildSettings(const CreateServerChoices& c) {
    MultiplayerSettings s;
    s.friendlyFire = static_cast<float>(c.friendlyFire) * 0.1f;
    s.gameType = c.gameType;
    s.hitOption = 0;
    s.regenerate = c.regenerate == 1 ? 1 : 0;
    s.secondOption = 0;
    // A limit of 0 stands for none; the keys 5 to 50 pass through unchanged.
    s.fragLimit = c.fragLimit <= 50 ? c.fragLimit : 0;
    s.timeLimit = static_cast<float>(c.timeLimit) * 60.0f;
    s.weaponRespawn = static_cast<float>(c.weaponRespawn) * 5.0f;
    // Key 0 means that weapons stay, not that they return after zero seconds, so it is replaced by
    // the permanent value. The exact comparison holds because 0 times 5 is exactly 0.
    if (s.weaponRespawn == 0.0f) s.weaponRespawn = kPermanentRespawn;
    s.maxPlayers = c.maxPlayers;
    s.difficulty = c.difficulty;
    return s;
}

// A choice without a widget keeps the default that CreateServerChoices starts with. The connection
// is not part of the result; Update reads that one directly.
CreateServerChoices UIScreenCreateServer::ReadChoices() const {
    CreateServerChoices c;
    c.gameType = KeyOf(m_Choices[kGameType], c.gameType);
    c.fragLimit = KeyOf(m_Choices[kFragLimit], c.fragLimit);
    c.weaponRespawn = KeyOf(m_Choices[kWeaponRespawn], c.weaponRespawn);
    c.difficulty = KeyOf(m_Choices[kDifficulty], c.difficulty);
    c.regenerate = KeyOf(m_Choices[kRegenerate], c.regenerate);
    c.friendlyFire = KeyOf(m_Choices[kFriendlyFire], c.friendlyFire);
    c.timeLimit = KeyOf(m_Choices[kTimeLimit], c.timeLimit);
    c.maxPlayers = KeyOf(m_Choices[kMaxPlayers], c.maxPlayers);
    return c;
}

// Builds the widgets first, then the server game, then the level list, because RebuildLevelList
// needs the list widget and the selected game type, and OnLevelSelected writes to the name and
// picture made here.
void UIScreenCreateServer::Enter() {
    Forget();
    m_Levels.clear();
    UIScreen::Enter();
    m_Backdrop = Add(uiscreens::MakeBackdrop(1001), true);
    int32_t id = 1003;
    Add(uiscreens::MakePanel(id++, 80.0f, 150.0f, 376.0f, 650.0f));
    Add(uiscreens::MakePanel(id++, 400.0f, 150.0f, 940.0f, 650.0f));
    // A placeholder that OnLevelSelected replaces; it stays only when no level can be selected.
    m_LevelName = Add(uiscreens::MakeText(id++, L"<LEVELNAME>", kPictureX, 175.0f, 0.75f));
    auto picture = std::make_unique<UIWidgetTexturedQuad>(id++);
    // 256 by 192 units, the same size as the pixel area taken from the texture, so the picture is
    // not stretched.
    picture->GetQuad().SetRect(kPictureX - 128.0f, 200.0f, kPictureX + 128.0f, 392.0f, 0.0f);
    picture->GetQuad().SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    picture->GetQuad().SetTexCoordsFromPixels(0, 0, 256, 192);
    picture->FinishSetup();
    m_Picture = Add(std::move(picture));
    auto list = std::make_unique<UIWidgetVScrollList>(id++);
    list->SetLayout(100.0f, 412.0f, 0.0f, 222.0f, 20.0f, 10);
    list->FinishSetup();
    m_LevelList = Add(std::move(list));
    Add(uiscreens::MakeText(id++, GetUIText("UI_CONFIGURE"), 410.0f, 175.0f, 0.5f, true, 0x11));
    for (int i = 0; i < kChoiceCount; ++i) {
        const ChoiceRow& row = kCreateServerRows[i];
        auto choice = uiscreens::MakeOptionRow(id++, row.label, row.top, row.gap, OptionsOf(Choice(i)), kRowLeft,
                                               kRowRight);
        if (row.tooltip) choice->tooltip = GetUIText(row.tooltip);
        m_Choices[i] = Add(std::move(choice));
    }
    // These are positions in the option lists, not keys, so they must be adjusted if options are
    // added in front of them.
    m_Choices[kFragLimit]->SetSelection(kStartFragIndex);
    m_Choices[kWeaponRespawn]->SetSelection(kStartRespawnIndex);
    m_Choices[kMaxPlayers]->SetSelection(kStartPlayersIndex);
    m_StatusText = GetUIText("UI_MP_STATUS") + L" " + GetUIText("UI_MP_STOPPED");
    m_Status = Add(uiscreens::MakeText(id++, m_StatusText, kRowRight, 475.0f, 0.65f, true, 0x14));
    m_Create = Add(uiscreens::MakeButton(id++, "UI_MP_CREATE", "UI_MP_CREATE_DESC", kRowRight, 500.0f, 0,
                                         uiscreens::kRightText));
    m_Back = Add(uiscreens::MakeButton(id++, "UI_BACK", "UI_TT_BACK_PREVIOUS_SCREEN", kRowLeft, 630.0f, 0, 0x61,
                                       0.75f));
    const std::wstring title = GetUIText("UI_CREATE_SERVER");
    AddScreenDecor(id, &title, true, true, true);

    // A login belongs to one server game, and the next line replaces that game, so a visit begins
    // with none under way.
    m_Online = false;
    CreateServerGame();
    m_LevelNames.clear();
    RebuildLevelList();
    // Deathmatch, the first game type, has no friendly fire.
    m_Choices[kFriendlyFire]->SetDisabled(true);
    OnLevelSelected();
}

// The list is emptied while its pointer is still held, before Forget drops it. The server game is
// not touched here, since a started level goes on with it.
void UIScreenCreateServer::Leave() {
    if (m_LevelList) m_LevelList->Clear();
    // Swapping with an empty temporary also gives the vector's memory back, which clear() need not
    // do.
    std::vector<GameInfo*>().swap(m_Levels);
    Forget();
    UIScreen::Leave();
}

// Earlier games are destroyed first, so that the new one takes their place.
void UIScreenCreateServer::CreateServerGame() {
    DestroyMultiplayerGames();
    new MultiplayerServerGame;  // the running game owns itself until it is destroyed
}

// Filters the levels by game type but keeps their position in the full list as the row key. If the
// levels at 0 and 1 are arenas and the one at 2 is co-operative, the co-operative list has a
// single row, with key 2. The first row is then selected and made the current level; the name and
// picture are left to OnLevelSelected.
void UIScreenCreateServer::RebuildLevelList() {
    if (!m_LevelList) return;
    m_LevelList->Clear();
    m_LevelNames.clear();
    m_Levels.clear();
    if (GameInfoManager* manager = GameInfoManager::Instance()) m_Levels = manager->GetList(uiscreens::LevelListKind());
    const int32_t wanted = KeyOf(m_Choices[kGameType], 1) == MultiplayerGame::kCooperative ? kCoopLevels : kArenaLevels;
    size_t rows = 0;
    for (size_t i = 0; i < m_Levels.size(); ++i) {
        GameInfo* level = uiscreens::LiveGameInfo(m_Levels[i]);
        if (level && level->GetMultiplayerGameType() == wanted) {
            m_LevelList->AddItem(static_cast<int32_t>(i), level->GetDisplayString());
            ++rows;
        }
        // Added for filtered and vanished levels too, the latter as an empty string, so that a row
        // key fits this list as well as m_Levels.
        m_LevelNames.push_back(level ? level->GetName() : std::string());
    }
    m_LevelList->FinishSetup();
    m_LevelList->SetSelection(0);
    if (rows > 0) {
        const int32_t key = m_LevelList->GetSelectedKey();
        if (key >= 0 && static_cast<size_t>(key) < m_Levels.size())
            uiscreens::SetCurrentGameInfo(uiscreens::LiveGameInfo(m_Levels[static_cast<size_t>(key)]));
    }
}

// Makes the selected row the current level and shows its name and preview. When the list is empty,
// the key is out of range or the level is gone, it returns early and what was shown before stays.
void UIScreenCreateServer::OnLevelSelected() {
    if (!m_LevelList || m_Levels.empty() || m_LevelList->GetRowCount() == 0) return;
    const int32_t key = m_LevelList->GetSelectedKey();
    if (key < 0 || static_cast<size_t>(key) >= m_Levels.size()) return;
    GameInfo* level = uiscreens::LiveGameInfo(m_Levels[static_cast<size_t>(key)]);
    if (!level) return;
    uiscreens::SetCurrentGameInfo(level);
    m_LevelName->SetText(level->GetDisplayString());
    UIQuad& quad = m_Picture->GetQuad();
    // Folder and image name are joined as they are, so the folder path must bring its own
    // separator at the end.
    quad.SetTextureByName(UserInterfaceFolderPath() + level->GetPreviewImage());
    quad.SetTexCoordsFromPixels(0, 0, 256, 192);
}

// Takes back what RunMatchmaking set up and tells the player. Clearing m_Online ends the waiting
// in Update, so nothing is retried on its own; as the connection choice is back on local, choosing
// create again starts a local game.
void UIScreenCreateServer::FallBackToLocal(MultiplayerServerGame& server) {
    auto* dialog = new UIDialogContinue(GetUIText("UI_MP_LOGFAIL"));
    UIManager::Instance().SetDialog(dialog);
    server.GetMatchMaker().Stop();
    if (MultiplayerNetInterface* in = server.GetNetInterface())
        if (net::RoutingSwitch* routing = in->getRouting()) routing->setOn(false);
    if (m_Choices[kConnection]) m_Choices[kConnection]->SetSelection(0);
    server.SetMatchmaking(0);
    m_Online = false;
}

// Tries the game's port before anything is started, so that a port already in use shows up as a
// dialog here. Update asks only on the press itself, not on the frames spent waiting for the
// login.
bool UIScreenCreateServer::CanHost() {
    if (net::NetInterface::CanBind(net::BindAddress(net::Address(0, MultiplayerNetInterface::kPort)))) return true;
    UIManager::Instance().SetDialog(new UIDialogContinue(GetUIText("UI_MP_CONNECTION_ERROR")));
    return false;
}

// Does one step of the internet login per call and returns true only once the matchmaker is
// connected. The first call starts it; later calls read its status, update the status line and
// fall back to a local game when the login has failed.
bool UIScreenCreateServer::RunMatchmaking() {
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    if (!server) return false;
    // Built afresh on each call, as the parts below are appended and would otherwise pile up from
    // frame to frame.
    m_StatusText = GetUIText("UI_MP_STATUS") + L" ";
    CMatchMaker& matchMaker = server->GetMatchMaker();
    if (!m_Online) {
        // One start: the matchmaker's start makes its kit and begins the login, which its pump
        // thread carries on.
        matchMaker.StartPumpThread(server);
        server->SetMatchmaking(1);
        // Set before Start is tried; if that fails, FallBackToLocal sets it back.
        m_Online = true;
        if (!matchMaker.Start()) {
            FallBackToLocal(*server);
            m_StatusText += GetUIText("UI_MP_NOTCONN");
            if (m_Status) m_Status->SetText(m_StatusText);
            return false;
        }
    }
    const int32_t status = matchMaker.GetStatus();
    if (const char* key = StatusKey(status)) {
        m_StatusText += GetUIText(key);
    } else if (status == CMatchMaker::STATUS_SEARCHING || status == CMatchMaker::STATUS_CONNECT_FAILED) {
        if (status == CMatchMaker::STATUS_SEARCHING) m_StatusText += GetUIText("UI_MP_CONNECTION_ERROR");
        FallBackToLocal(*server);
        m_StatusText += GetUIText("UI_MP_NOTCONN");
    }
    if (m_Status) m_Status->SetText(m_StatusText);
    // Uses the status read above, so the text shown and the decision to start agree even if the
    // pump thread moves on meanwhile.
    return status == CMatchMaker::STATUS_CONNECTED;
}

// Hands the choices to the server game and launches the level. The settings, index and names have
// to be in place before StartLevel is called, and nothing is launched without a server game, a
// live level and a valid row.
void UIScreenCreateServer::StartGame() {
    PlayerProfile* profile = uiscreens::CurrentProfile();
    if (profile) profile->SetDifficulty(0);
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    GameInfo* level = uiscreens::LiveGameInfo(CurrentGameInfo());
    if (!server || !level) return;
    const int32_t key = m_LevelList ? m_LevelList->GetSelectedKey() : -1;
    // An empty list selects nothing: there is no level to start.
    if (key < 0 || static_cast<size_t>(key) >= m_LevelNames.size()) return;
    const CreateServerChoices choices = ReadChoices();
    server->SetSettings(BuildSettings(choices));
    // The position in the full level list, not the row on screen, because that is what the list's
    // keys hold.
    server->SetLevelIndex(key);
    server->SetLevelDisplayName(plat::WideToNarrow1252(m_LevelList->GetSelectedText()));
    server->SetLevelKey(level->GetDirectory());
    UIManager& ui = UIManager::Instance();
    ui.StopSounds(false);
    ui.ClearScreenHistory();
    ui.mode = UIManager::kModeInGame;
    ui.StartLevel(level->GetDirectory(), 0);
    // With the names gone, a further call stops at the key check above and cannot launch the level
    // a second time, unless RebuildLevelList has filled them again.
    m_LevelNames.clear();
    if (profile) profile->SetDifficulty(choices.difficulty);
}

int32_t UIScreenCreateServer::Update() {
    const int32_t result = UIScreen::Update();
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    // True from the first step of a login until it ends or the matchmaker is stopping. It lets the
    // block below run on frames without a press, and as that block returns, Back and the choices
    // are handled only when no login is under way.
    const bool waiting = m_Online && server && !server->GetMatchMaker().IsStopping();
    if (uiscreens::Activated(m_Create) || waiting) {
        UIManager::Instance().StopSounds(false);
        if (!waiting && !CanHost()) return result;
        // Key 1 is the internet connection; a local game skips the login and starts on the same
        // frame.
        if (KeyOf(m_Choices[kConnection], 0) == 1 && !RunMatchmaking()) return result;
        StartGame();
        return result;
    }
    if (uiscreens::Activated(m_Back)) {
        UIManager::Instance().GoBack();
        return m_Back->GetTargetScreen();
    }
    if (uiscreens::Changed(m_LevelList)) OnLevelSelected();
    if (uiscreens::Changed(m_Choices[kGameType])) {
        RebuildLevelList();
        const int32_t type = m_Choices[kGameType]->GetSelectedKey();
        // Friendly fire can be chosen only in team deathmatch, and the time limit in anything but
        // co-operative.
        m_Choices[kFriendlyFire]->SetDisabled(type != MultiplayerGame::kTeamDeathmatch);
        m_Choices[kTimeLimit]->SetDisabled(type == MultiplayerGame::kCooperative);
        // Back to no limit on a change of game type. Disabling does not change a selection, and
        // ReadChoices reads disabled rows too, so a limit set earlier would otherwise go along
        // into a co-operative game.
        m_Choices[kTimeLimit]->SelectByKey(0);
        if (type == MultiplayerGame::kCooperative && KeyOf(m_Choices[kMaxPlayers], 0) > kCoopMaxPlayers)
            m_Choices[kMaxPlayers]->SelectByKey(kCoopMaxPlayers);
        // Called directly because RebuildLevelList changes the selection but not the name and
        // picture, which would still show a level of the previous game type.
        OnLevelSelected();
    }
    // The check above covers switching to co-operative with too many players; this one covers
    // raising the number afterwards, which sets the choice back to kCoopMaxPlayers.
    if (uiscreens::Changed(m_Choices[kMaxPlayers]) && KeyOf(m_Choices[kGameType], 0) == MultiplayerGame::kCooperative &&
        m_Choices[kMaxPlayers]->GetSelectedKey() > kCoopMaxPlayers)
        m_Choices[kMaxPlayers]->SelectByKey(kCoopMaxPlayers);
    return result;
}
