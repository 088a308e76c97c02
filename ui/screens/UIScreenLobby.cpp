/*
 * Runs the multiplayer lobby, from readying the level for network play to starting the round.
 * Enter builds the widgets for the game type and calls PrepareLevel, which registers the level's
 * objects and then places the players. Update passes on chat and team choices, redraws the score
 * table from the player slots and starts the round: at once for a host, on the host's round sync
 * for a client. The s_ variables outlive a visit and keep one level from being readied twice,
 * while the widget pointers are dropped at Enter and Leave.
 */
#include "ui/screens/UIScreenLobby.h"

#include <algorithm>
#include <string>

#include "Multiplayer/CMatchMaker.h"
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/NetCalls.h"
#include "ai/AIFakeTarget.h"
#include "ai/AIMarkerBox.h"
#include "ai/AIPickupItem.h"
#include "ai/AISpawnerBase.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/PlayerProfile.h"
#include "objectives/ObjectiveManager.h"
#include "objectives/WorldObjectUsableAABB.h"
#include "platform/net/NetSettings.h"
#include "platform/os/Os.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeapon.h"
#include "render/screen/RenFont.h"
#include "ui/UIInput.h"
#include "ui/UIManager.h"
#include "ui/UIQuad.h"
#include "ui/UIWidgetText.h"
#include "ui/hud/HUDManager.h"
#include "ui/screens/UIScreenHooks.h"
#include "ui/screens/UIScreenParts.h"
#include "ui/widgets/UIWidgetInput.h"
#include "ui/widgets/UIWidgetRadioButton.h"

namespace {

// Opacity of the local player's row. UpdateTable moves it on, and it carries over from one visit
// to the next.
float s_Pulse = 1.0f;
// The session whose level the lobby last readied for network play (its serial number): a game
// that stays live across a level change readies the new level once, the same level never again.
uint32_t s_PreparedSession = 0;
// How many times a level was readied, and what the latest walk registered. A visit that finds its
// level ready leaves both as they are.
lobby::Readied s_Readied;
// Set when a client leaves for the server-full screen; every Leave clears it.
bool s_ServerFull = false;

constexpr float kDefaultLineHeight = 32.0f;
constexpr float kHeaderY = 167.5f;
constexpr uint32_t kHeaderFlags = 0x12;

// The client game comes first when there is one, otherwise the server game; null when neither
// exists, which callers test for.
MultiplayerGame* LobbyGame() {
    if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) return client;
    return MultiplayerServerGame::Get();
}

// Draws a plain strip by stretching a small patch of the panel's texture and tinting it black, so
// alpha sets how dark it looks. A caller that wants another colour sets it on the result, as the
// team score boxes do.
std::unique_ptr<UIWidgetTexturedQuad> AtlasQuad(int32_t id, float x0, float y0, float x1, float y1, float alpha) {
    auto quad = uiscreens::MakePanel(id, x0, y0, x1, y1);
    quad->GetQuad().SetTexCoordsFromPixels(2, 2, 12, 12);
    quad->GetQuad().SetColour(0.0f, 0.0f, 0.0f, alpha);
    return quad;
}

// Null for an unknown type, for which BuildWidgets shows a placeholder.
const char* GameTypeKey(int32_t type) {
    switch (type) {
        case MultiplayerGame::kDeathmatch: return "UI_MP_DM";
        case MultiplayerGame::kTeamDeathmatch: return "UI_MP_TDM";
        case MultiplayerGame::kCooperative: return "UI_MP_COOP";
        default: return nullptr;
    }
}

// The host hook may be unset, and what it returns goes through FindLive, so callers get a live
// object or null.
Abstract* PlayerEntityOf(int32_t id) {
    const auto& find = GetMultiplayerHost().findPlayerEntity;
    return find ? ObjectRegistry::Instance().FindLive(find(id)) : nullptr;
}

// A player without a slot is ignored. The host is player 1 throughout this code.
void SetSlotTeam(MultiplayerGame& game, int32_t playerId, int32_t team) {
    if (PlayerSlot* slot = game.FindPlayerSlot(playerId)) slot->team = static_cast<int8_t>(team);
}

}  // namespace

// ---- Level preparation ------------------------------------------------------------------------

namespace lobby {

// Gives the level's objects their network identity, in the order of the list. Indexes come from
// that order, so the host and its clients must walk the same objects in the same sequence. Net
// objects and spawn points are made on the server alone. The returned counts cover what this call
// newly entered, not what was registered before.
Registered RegisterLevel(MultiplayerGame& game, const std::vector<Abstract*>& objects, bool server) {
    Registered done;
    auto* host = server ? dynamic_cast<MultiplayerServerGame*>(&game) : nullptr;
    for (Abstract* object : objects) {
        // Objects that are gone or already have a net object are passed over, so walking the same
        // level again doesn't create a second one.
        if (!ObjectRegistry::Instance().FindLive(object) || object->GetNetObject()) continue;
        // The first class that matches decides, in this order.
        if (server && (dynamic_cast<AIBugWarriorBase*>(object) || dynamic_cast<AIEntityGeneric*>(object))) {
            if (!game.HasNetEntity(object)) game.InsertNetEntity(object);
            object->CreateNetObject(0, object->GetSerialNumber(), 0, 1);
            ++done.netObjects;
        } else if (auto* spawner = dynamic_cast<AISpawnerBase*>(object)) {
            // A negative index means not registered yet. Weapons and usables are tested the same
            // way, which makes a repeated walk harmless to their numbering.
            if (spawner->GetNetworkIndex() < 0) {
                spawner->RegisterWithNetworkGame();
                ++done.spawners;
            }
        } else if (dynamic_cast<AIPlayer*>(object)) {
            // The players are placed after the walk.
        } else if (auto* weapon = dynamic_cast<AIWeapon*>(object)) {
            if (weapon->GetNetIndex() < 0) {
                weapon->SetNetIndex(game.RegisterWeapon(weapon));
                ++done.weapons;
            }
        } else if (auto* box = dynamic_cast<AIMarkerBox*>(object)) {
            // Spawn points are kept by the server game, so a client has nowhere to put them.
            if (!host) continue;
            const eAIMarkerBoxType type = box->GetType();
            // Stays -1 for marker boxes that are no spawn point, and those are skipped below. A
            // box for the second team counts as team 1 in team deathmatch; in the other game types
            // it joins pool 0, the pool PlacePlayers draws from.
            int32_t team = -1;
            if (type == AIBMT_MULTIPLAYERSPAWNPOINT || type == AIBMT_MULTIPLAYERTEAMSPAWNPOINT_1)
                team = 0;
            else if (type == AIBMT_MULTIPLAYERTEAMSPAWNPOINT_2)
                team = game.GetGameType() == MultiplayerGame::kTeamDeathmatch ? 1 : 0;
            if (team < 0) continue;
            const AABoundingBox& bounds = box->GetWorldBox();
            const float low[3] = {bounds.GetMin().x, bounds.GetMin().y, bounds.GetMin().z};
            const float high[3] = {bounds.GetMax().x, bounds.GetMax().y, bounds.GetMax().z};
            // Add reports nothing here, so the count before and after shows whether the point was
            // taken. Only then does it enter the tally.
            const int32_t before = host->GetSpawnPoints().GetCount(team);
            host->GetSpawnPoints().Add(low, high, box->GetAngle(), team);
            if (host->GetSpawnPoints().GetCount(team) > before) ++done.spawnPoints[team];
        } else if (auto* pickup = dynamic_cast<AIPickupItem*>(object)) {
            // A pickup that came into play with the game running registered itself, but the
            // lobby empties the list before the walk: one the list no longer holds is entered
            // again, in the walk's order, which is every machine's, and keeps its new index.
            const int32_t index = pickup->GetPickupIndex();
            if (index < 0 || game.GetPickupEntry(index) != pickup) {
                pickup->SetPickupIndex(game.RegisterPickup(pickup, pickup->IsCarried()));
                ++done.pickups;
            }
        } else if (auto* usable = dynamic_cast<WorldObjectUsableAABB*>(object)) {
            if (usable->GetNetworkIndex() < 0) {
                usable->RegisterWith(game);
                ++done.usables;
            }
        }
    }
    return done;
}

const Readied& LastReadied() { return s_Readied; }

// Adds up frags per team over the slots in use; flags of 0 mark a free slot, and teams other than
// 0 and 1 count for neither. Frags of 3 and 2 for team 0 and 5 for team 1 give totals of 5 and 5.
void TeamTotals(MultiplayerGame& game, int32_t totals[2]) {
    totals[0] = totals[1] = 0;
    for (size_t i = 0; i < MultiplayerGame::kPlayerSlots; ++i) {
        const PlayerSlot& slot = game.GetPlayerSlot(i);
        if (slot.flags == 0) continue;
        if (slot.team == 0 || slot.team == 1) totals[slot.team] += slot.frags;
    }
}

std::string ChatLine(const std::string& name, const std::string& text) {
    return "(" + name + ") " + text;
}

}  // namespace lobby

// ---- The screen ------------------------------------------------------------------------------

UIScreenLobby::UIScreenLobby() : UIScreen(kScreenId) {}

// Height of a table row: half a text line. With no font, or one that reports no height, the
// default of 32 gives a step of 16, so the rows never fall on top of each other.
float UIScreenLobby::RowStep() {
    const RenFont* font = UIManager::Instance().GetFont(UIManager::kSecondFont);
    const float line = font && font->GetLineHeight() > 0.0f ? font->GetLineHeight() : kDefaultLineHeight;
    return 0.5f * line;
}

float UIScreenLobby::GetPulse() { return s_Pulse; }
void UIScreenLobby::SetPulse(float pulse) { s_Pulse = pulse; }

// Clears the pointers only; the widgets themselves belong to the screen through Add.
void UIScreenLobby::Forget() {
    m_Join = m_Exit = nullptr;
    m_Team = nullptr;
    m_Backdrop = nullptr;
    for (int32_t i = 0; i < kRows; ++i) {
        m_Names[i] = m_Frags[i] = m_Deaths[i] = m_Pings[i] = nullptr;
        m_Markers[i] = nullptr;
    }
    m_TeamScores[0] = m_TeamScores[1] = nullptr;
    m_ChatInput = nullptr;
    m_ChatBox = nullptr;
}

// Creates the widgets in a fixed order with running ids. The team widgets exist in team deathmatch
// alone, so m_Team, m_Markers and m_TeamScores are null in other games and have to be tested
// before use. Their ids come from the same counter, which means that later widgets are numbered
// differently in a team game.
void UIScreenLobby::BuildWidgets(int32_t gameType, const std::wstring& levelName) {
    // RowStep is half a line, so this is one full line height.
    const float h2 = 2.0f * RowStep();
    const bool teams = gameType == MultiplayerGame::kTeamDeathmatch;
    m_Backdrop = Add(uiscreens::MakeBackdrop(1000), true);
    int32_t id = 1001;
    Add(AtlasQuad(id++, -1.0f, 130.0f, 1025.0f, 150.0f, 0.25f));
    Add(uiscreens::MakeText(id++, levelName, 102.4f, 140.0f, 0.75f, true, uiscreens::kLeftText));
    const char* typeKey = GameTypeKey(gameType);
    Add(uiscreens::MakeText(id++, typeKey ? GetUIText(typeKey) : std::wstring(L"<MPTYPE>"), 921.6f, 140.0f, 0.75f,
                            true, uiscreens::kRightText));
    Add(AtlasQuad(id++, -1.0f, 160.0f, 1025.0f, 698.88f, 0.5f));
    // The field is set up completely before the move into Add; afterwards it is reached through
    // m_ChatInput, which doesn't own it.
    auto input = std::make_unique<UIWidgetTextEdit>(id++, std::wstring(), uiscreens::kLeftText);
    input->maximumLength = kChatLength;
    input->extraCharacters = true;
    input->label.scale = input->text.scale = 0.6f;
    input->SetLayout(256.0f, 714.24f, 768.0f, 714.24f + 0.6f * h2 + 5.0f, 0.0f);
    input->FinishSetup();
    m_ChatInput = Add(std::move(input));
    // A team game starts the chat box 76.8 units further right, leaving that much more width for
    // the table and its team column.
    const float x0 = teams ? 588.8f : 512.0f;
    Add(AtlasQuad(id++, x0 - 5.0f, 182.0f, 1003.4f, 688.52f, 0.5f));
    auto box = std::make_unique<UIWidgetTextBox>(id++, static_cast<int32_t>(x0), 192, 998, 683,
                                                 UIManager::Instance().GetFont(UIManager::kSecondFont), 0.5f);
    box->FinishSetup();
    m_ChatBox = Add(std::move(box));
    Add(AtlasQuad(id++, -1.0f, 160.0f, 1025.0f, 175.0f, 0.5f));
    Add(uiscreens::MakeText(id++, GetUIText("UI_MP_PLAYERNAME"), kNameX, kHeaderY, 0.5f, true, 0x11));
    Add(uiscreens::MakeText(id++, GetUIText("UI_MP_FRAGS"), kFragsX, kHeaderY, 0.5f, true, kHeaderFlags));
    Add(uiscreens::MakeText(id++, GetUIText("UI_MP_DEATHS"), kDeathsX, kHeaderY, 0.5f, true, kHeaderFlags));
    Add(uiscreens::MakeText(id++, GetUIText("UI_MP_PING"), kPingX, kHeaderY, 0.5f, true, kHeaderFlags));
    if (teams) {
        Add(uiscreens::MakeText(id++, GetUIText("UI_MP_TEAM"), kTeamX, kHeaderY, 0.5f, true, kHeaderFlags));
        auto team = std::make_unique<UIWidgetRadioButton>(id++, std::wstring(), 0x11);
        // The keys are the team numbers stored in the player slots, one lower than the labels:
        // label 2 is team 1.
        team->AddOption(0, L"1");
        team->AddOption(1, L"2");
        const float hs = 0.325f * h2;
        // A first position beside the header. UpdateTable moves the choice to the local player's
        // row once that player has a slot.
        team->SetLayout(kTeamChoiceX, kHeaderY - hs, kTeamChoiceX + 100.0f, kHeaderY + hs, 0.0f, 40.0f);
        team->FinishSetup();
        m_Team = Add(std::move(team));
        Add(uiscreens::MakeText(id++, GetUIText("UI_LEVELATTACK_LABELSCORE"), kTeamScoreX, kHeaderY, 0.75f, true,
                                uiscreens::kRightText));
        const float boxes[2][2] = {{788.0f, 838.0f}, {843.0f, 893.0f}};
        // Blue for team 0 and red for team 1, the same colours UpdateTable gives the row markers.
        const float colours[2][3] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
        for (int t = 0; t < 2; ++t) {
            auto scoreBox = AtlasQuad(id++, boxes[t][0], 158.0f, boxes[t][1], 177.0f, 1.0f);
            scoreBox->GetQuad().SetColour(colours[t][0], colours[t][1], colours[t][2], 1.0f);
            Add(std::move(scoreBox));
            m_TeamScores[t] = Add(
                uiscreens::MakeText(id++, L"0", (boxes[t][0] + boxes[t][1]) / 2.0f, kHeaderY, 0.75f, true));
        }
    }
    Add(AtlasQuad(id++, -1.0f, 693.88f, 1025.0f, 698.88f, 0.5f));
    const float r = RowStep();
    float y = kFirstRowY;
    // Rows are made once, hidden and with placeholder text. UpdateTable fills, places and shows as
    // many as there are slots in use.
    for (int32_t i = 0; i < kRows; ++i, y += r) {
        m_Names[i] = Add(uiscreens::MakeText(id++, L"<NAME>", kNameX, y, 0.6f, true, 0x11));
        m_Names[i]->visible = false;
        if (teams) {
            auto marker = AtlasQuad(id++, kTeamX - 6.0f, y - 6.0f, kTeamX + 6.0f, y + 6.0f, 0.0f);
            m_Markers[i] = Add(std::move(marker));
            m_Markers[i]->visible = false;
        }
    }
    // Lets one loop build the three number columns, each filling its own member array.
    UIWidgetStaticText** columns[3] = {m_Frags, m_Deaths, m_Pings};
    const float xs[3] = {kFragsX, kDeathsX, kPingX};
    const wchar_t* placeholders[3] = {L"<FRAGS>", L"<DEATHS>", L"<PING>"};
    for (int c = 0; c < 3; ++c) {
        y = kFirstRowY;
        for (int32_t i = 0; i < kRows; ++i, y += r) {
            columns[c][i] = Add(uiscreens::MakeText(id++, placeholders[c], xs[c], y, 0.6f, true, kHeaderFlags));
            columns[c][i]->visible = false;
        }
    }
    m_Join = Add(uiscreens::MakeButton(id++, "UI_MP_JOIN", nullptr, 947.2f, 729.6f, 0, uiscreens::kRightText));
    m_Exit = Add(uiscreens::MakeButton(id++, "UI_EXIT", nullptr, 76.8f, 729.6f, 0, uiscreens::kLeftText));
    const std::wstring title = GetUIText("UI_MP_LOBBY");
    AddScreenDecor(id, &title, true, true, false);
}

// Sets up a visit. The game type has to be known before BuildWidgets, which chooses the team
// widgets by it, and the widgets have to exist before the team choice and the message box are
// connected to them.
void UIScreenLobby::Enter() {
    Forget();
    m_Joined = false;
    m_Registered = {};
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    std::wstring levelName = L"<LEVELNAME>";
    // Read before PrepareLevel, which makes a client live itself; asking afterwards would make a
    // first entry look like a return.
    bool live = false;
    if (server) {
        levelName = plat::NarrowToWide1252(server->GetLevelDisplayName());
        m_GameType = server->GetSettings().gameType;
        live = server->IsLive();
    } else if (client) {
        levelName = plat::NarrowToWide1252(client->GetJoinTarget().levelDisplayName);
        m_GameType = client->GetSettings().gameType;
        live = client->IsLive();
    } else {
        m_GameType = 0;
    }
    // Makes the first UpdateTable of a team game write the team totals, even if no score has
    // changed.
    m_ScoresDirty = true;
    UIScreen::Enter();
    uiscreens::SetSessionPaused(true);
    BuildWidgets(m_GameType, levelName);
    PrepareLevel(live);
    if (MultiplayerGame* game = LobbyGame()) {
        // Withdraws the request of an earlier round, so the Join button shows again and this visit
        // can't start a round by itself.
        if (client) client->SetEnterRoundRequest(false);
        if (m_Team) {
            const PlayerSlot* slot = game->FindPlayerSlot(client ? client->GetLocalPlayerNumber() : 1);
            // A missing slot, or a team other than 1, selects the first option.
            m_Team->SelectByKey(slot && slot->team == 1 ? 1 : 0);
        }
    }
    // A game type outside these three leaves the radar as it was.
    if (m_GameType == MultiplayerGame::kDeathmatch || m_GameType == MultiplayerGame::kTeamDeathmatch)
        HUDManager::Instance().SetRadarVisible(false);
    else if (m_GameType == MultiplayerGame::kCooperative)
        HUDManager::Instance().SetRadarVisible(true);
    // Leave undoes this, since the box is one of this screen's widgets and mustn't stay registered
    // after them.
    UIManager::Instance().SetMessageBox(m_ChatBox);
}

// Readies the current level unless that has been done. A game that wasn't live goes through
// everything, joining or hosting included. A live game with a new session serial has its level
// registered again: with serial 7 readied, a live return at 7 changes nothing in the
// registrations, while one at 8 runs the walk.
void UIScreenLobby::PrepareLevel(bool wasLive) {
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    if (!server && !client) return;
    std::vector<Abstract*> objects;
    GameSession* session = GameSession::GetCurrent();
    if (session) {
        std::vector<WorldObject*> world;
        // This order becomes the numbering in RegisterLevel. Without a session the list stays
        // empty and the serial counts as 0.
        session->CollectWorldObjects(world, false);
        objects.assign(world.begin(), world.end());
    }
    // A live game that came into another level (the co-operative game moving on) readies that
    // level as a first entry would, but stays joined.
    const uint32_t serial = session ? session->GetSerialNumber() : 0;
    const bool ready = wasLive && serial == s_PreparedSession;
    s_PreparedSession = serial;
    if (client) {
        // Cleared on each client entry, also when the level is ready, so that the start waits for
        // a sync arriving during this visit.
        client->SetRoundSync(false);
        if (!wasLive) {
            client->SetLive(true);
            // The pickups are numbered by the walk on every machine, as the host numbers them.
            client->GetPickupList().Reset(1, client->GetSettings().weaponRespawn);
            m_Registered = lobby::RegisterLevel(*client, objects, false);
            client->SetInGame(true);
            // Asks to join only when a net interface is already there: through the matchmaker once
            // it knows the session's address, or directly at the join target.
            if (MultiplayerNetInterface* in = client->GetNetInterface()) {
                CMatchMaker& matchMaker = client->GetMatchMaker();
                if (client->IsMatchmaking()) {
                    if (auto address = matchMaker.GetSessionAddress()) matchMaker.JoinSession(*address);
                } else {
                    in->RequestJoin(client->GetJoinTarget().address);
                }
            }
        } else if (!ready) {
            m_Registered = lobby::RegisterLevel(*client, objects, false);
            client->SetInGame(true);
        }
        // Stands outside the branches above, so a client without matchmaking that has no interface
        // connects even on an entry that finds its level ready.
        if (!client->IsMatchmaking() && !client->GetNetInterface())
            client->Connect(net::BindAddress(net::Address(0, MultiplayerNetInterface::kPort)));
    } else if (!ready) {
        const float respawn = server->GetSettings().weaponRespawn;
        // The lists, and the spawn points below, are emptied before the walk that refills them.
        // Resetting them after RegisterLevel would throw away what it had just entered.
        server->GetWeaponList().Reset(2, respawn);
        server->GetPickupList().Reset(1, respawn);
        server->GetUsableList().Reset(0, 0.0);
        server->StartHosting(net::BindAddress(net::Address(0, MultiplayerNetInterface::kPort)));
        // The host is always player 1; PlacePlayers and the slot lookups count on that number.
        server->SetLocalPlayerNumber(1);
        server->GetSpawnPoints().Clear();
        if (server->IsMatchmaking())
            if (MultiplayerNetInterface* in = server->GetNetInterface())
                if (net::RoutingSwitch* routing = in->getRouting()) routing->setOn(true);
        m_Registered = lobby::RegisterLevel(*server, objects, true);
    }
    // Players of a level that is already ready keep their places, and the readied count doesn't
    // move.
    if (ready) return;
    PlacePlayers();
    ++s_Readied.count;
    s_Readied.registered = m_Registered;
}

// Runs after the walk, as the host takes positions from the spawn points collected there. The host
// positions the players it holds and gives its own a net object; a client just notes which entity
// is its own. The bodies are set up in a second pass, when the local entity is known.
void UIScreenLobby::PlacePlayers() {
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    MultiplayerGame* game = LobbyGame();
    if (!game) return;
    const MultiplayerHost& host = GetMultiplayerHost();
    for (int32_t n = 1; n <= static_cast<int32_t>(MultiplayerGame::kPlayerSlots); ++n) {
        Abstract* entity = PlayerEntityOf(n);
        // The cast also gives null for a null entity, so numbers without a player drop out here.
        if (!dynamic_cast<AIPlayer*>(entity)) continue;
        if (server) {
            const SpawnPointTable& points = server->GetSpawnPoints();
            // Players count from 1 and points from 0, so player 3 takes point 2. With fewer points
            // than players a random one is used, and with none at all the player stays where it
            // is.
            const SpawnPointTable::Point* at = points.Get(0, n - 1);
            if (!at) at = points.PickRandom(0);
            if (at && host.setEntityPosition) {
                const float where[3] = {at->x, at->y, at->z};
                host.setEntityPosition(entity, where);
            }
            // The host's own player gets its net object here because RegisterLevel leaves players
            // out.
            if (n == 1) {
                if (!server->HasNetEntity(entity)) server->InsertNetEntity(entity);
                entity->CreateNetObject(0, entity->GetSerialNumber(), 0, 1);
                if (MultiplayerNetObject* object = entity->GetNetObject()) object->SetPlayerId(1);
                server->SetLocalPlayerEntity(entity);
            }
        } else if (n == std::max(game->GetLocalPlayerNumber(), 1)) {
            // Before its number is known a client's own player is on the first record too.
            game->SetLocalPlayerEntity(entity);
        }
    }
    // Each player this machine holds is set up: its own player as this machine's, any other as
    // a body the network moves.
    for (int32_t n = 1; n <= static_cast<int32_t>(MultiplayerGame::kPlayerSlots); ++n)
        if (auto* player = dynamic_cast<AIPlayer*>(PlayerEntityOf(n))) player->SetUpMultiplayerBody();
}

// Sends the line entered in the chat field. The text is taken and the field emptied before the
// checks, so a line that can't be sent is dropped and doesn't wait for a later frame.
void UIScreenLobby::UpdateChat() {
    if (!m_ChatInput || !(m_ChatInput->flags & UIWidget::kChanged)) return;
    const std::string message = plat::WideToNarrow1252(m_ChatInput->text.text);
    m_ChatInput->text.SetText(std::wstring());
    MultiplayerGame* game = LobbyGame();
    // Chat needs a game, some text and a live player 1 on this machine.
    if (!game || message.empty() || !dynamic_cast<AIPlayer*>(PlayerEntityOf(1))) return;
    const PlayerProfile* profile = uiscreens::CurrentProfile();
    // With no current profile the name of the last used one signs the line.
    const std::string name = profile ? profile->GetName() : uiscreens::LastUsedProfile();
    game->SendChatLine(name, message, false);
}

// Writes the new team into the local slot at once, so the table shows it this frame, and then
// tells the other side. The host does so through its player's net object, a client through its
// ghost. If the local entity isn't live the slot still changes, but nothing is sent.
void UIScreenLobby::UpdateTeamChoice(MultiplayerGame& game) {
    if (!m_Team || !(m_Team->flags & UIWidget::kChanged)) return;
    const int32_t team = m_Team->GetSelectedKey();
    const bool server = MultiplayerServerGame::Get() == &game;
    const int32_t id = server ? 1 : game.GetLocalPlayerNumber();
    SetSlotTeam(game, id, team);
    Abstract* local = ObjectRegistry::Instance().FindLive(const_cast<Abstract*>(game.GetLocalPlayerEntity()));
    if (!local) return;
    if (server) {
        if (MultiplayerNetObject* object = local->GetNetObject()) object->rpcPlayerSwitchedTeam_S2C(uint8_t(team));
    } else if (MultiplayerNetObject* ghost = local->GetNetGhost()) {
        ghost->rpcPlayerSwitchedTeam_C2S(uint8_t(team));
    }
}

// Redraws the table from the slots every frame. All widgets of a row are hidden first, so a player
// who has left disappears without further bookkeeping.
void UIScreenLobby::UpdateTable(MultiplayerGame& game) {
    const UIManager& ui = UIManager::Instance();
    s_Pulse += ui.GetFrameDelta() * kPulseRate;
    // The opacity climbs to 1 and then jumps down to kPulseLow, so the local row brightens
    // steadily and starts over.
    if (s_Pulse > 1.0f) s_Pulse = kPulseLow;
    const float r = RowStep();
    float y = kFirstRowY;
    int32_t totals[2] = {0, 0};
    const bool teams = m_GameType == MultiplayerGame::kTeamDeathmatch;
    for (int32_t i = 0; i < kRows; ++i) {
        // Widgets go by slot index, but y advances only for slots in use: with slots 0 and 3
        // taken, the fourth set of widgets stands on the second line and no gap shows.
        UIWidgetStaticText* texts[4] = {m_Names[i], m_Frags[i], m_Deaths[i], m_Pings[i]};
        for (UIWidgetStaticText* text : texts)
            if (text) text->visible = false;
        if (m_Markers[i]) m_Markers[i]->visible = false;
        const PlayerSlot& slot = game.GetPlayerSlot(static_cast<size_t>(i));
        if (slot.flags == 0) continue;
        if (slot.team == 0 || slot.team == 1) totals[slot.team] += slot.frags;
        const std::wstring values[4] = {plat::NarrowToWide1252(slot.name), std::to_wstring(slot.frags),
                                        std::to_wstring(slot.deaths), std::to_wstring(slot.ping)};
        const float xs[4] = {kNameX, kFragsX, kDeathsX, kPingX};
        const bool local = slot.playerId == game.GetLocalPlayerNumber();
        // Without blue the host's row turns yellow; the other rows are white.
        const float blue = slot.flags & PlayerSlot::kHost ? 0.0f : 1.0f;
        const float alpha = local ? s_Pulse : 1.0f;
        for (int c = 0; c < 4; ++c) {
            UIWidgetStaticText* text = texts[c];
            if (!text) continue;
            text->SetText(values[c]);
            text->text.SetPosition(xs[c], y, 0.0f);
            text->text.SetColour(1.0f, 1.0f, blue, alpha);
            text->visible = true;
        }
        if (teams && m_Markers[i]) {
            UIQuad& quad = m_Markers[i]->GetQuad();
            quad.SetRect(kTeamX - 6.0f, y - 6.0f, kTeamX + 6.0f, y + 6.0f, 0.0f);
            // Blue for team 0 and red for team 1. A slot with another team keeps its marker
            // hidden.
            if (slot.team == 0 || slot.team == 1) {
                quad.SetColour(slot.team == 1 ? 1.0f : 0.0f, 0.0f, slot.team == 0 ? 1.0f : 0.0f, 1.0f);
                m_Markers[i]->visible = true;
            }
        }
        if (local && m_Team) {
            // Half a row step up and down centres the choice on the local player's line.
            const float q = 0.5f * r;
            m_Team->SetLayout(kTeamChoiceX, y - q, kTeamChoiceX + 100.0f, y + q, 0.0f, 40.0f);
        }
        y += r;
    }
    // The game's flag is taken over into m_ScoresDirty and cleared there. The totals are summed
    // each frame, but the team numbers are rewritten only while the score is marked dirty.
    if (game.GetScoresChanged()) {
        game.SetScoresChanged(false);
        m_ScoresDirty = true;
    }
    if (teams && m_ScoresDirty) {
        for (int t = 0; t < 2; ++t)
            if (m_TeamScores[t]) m_TeamScores[t]->text.SetNumber(totals[t]);
        m_ScoresDirty = false;
    }
}

// Handles one frame: chat, then the state of the Join button, the table, a start of the round and
// finally the exit question. Returning early for a full server or a started round skips what
// follows.
int32_t UIScreenLobby::Update() {
    int32_t result = UIScreen::Update();
    UIManager& ui = UIManager::Instance();
    // Escape and the right button never leave the lobby.
    if (UIInput* input = ui.GetInput()) input->back = false;
    UpdateChat();
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    MultiplayerGame* game = LobbyGame();
    if (game) {
        if (client) {
            // The client's "joined" is its request to enter the host's next round (its joined
            // flag proper says the server accepted its connection).
            if (m_Join) m_Join->visible = !client->GetEnterRoundRequest();
            if (client->IsServerFull()) {
                // Tells Leave that this departure doesn't enter the game. The client's own flag is
                // reset so that the next visit isn't sent away as well.
                s_ServerFull = true;
                client->SetServerFull(false);
                return kServerFullScreen;
            }
        }
        if (m_GameType == MultiplayerGame::kTeamDeathmatch) UpdateTeamChoice(*game);
        if (server && !client && m_Join) {
            if (server->IsMatchmaking()) {
                CMatchMaker& matchMaker = server->GetMatchMaker();
                matchMaker.SetRegistrationRequested(true);
                // With matchmaking the host can't start before its session exists, so Join stays
                // hidden until then. The registration is requested again each frame.
                m_Join->visible = matchMaker.GetStatus() == CMatchMaker::STATUS_SESSION_CREATED;
            } else {
                m_Join->visible = true;
            }
        }
        UpdateTable(*game);
    }
    // The button means two things. For a host it starts the round this frame; for a client it only
    // files a request, and the lobby stays open until the host's sync arrives.
    const bool join = uiscreens::Activated(m_Join);
    if (client && join) {
        m_Joined = true;
        // The host's next round clock enters this player: it answers it (with its team).
        client->SetEnterRoundRequest(true);
        if (m_Team) SetSlotTeam(*client, client->GetLocalPlayerNumber(), m_Team->GetSelectedKey());
    }
    // A client needs both its own request and the sync. A sync without a request leaves it in the
    // lobby, and a request without a sync keeps it waiting.
    const bool start = (!client && join) || (client && client->GetEnterRoundRequest() && client->GetRoundSync());
    if (start) {
        result = m_Join ? m_Join->GetTargetScreen() : 0;
        ui.CloseUI(0);
        if (server && !client) {
            // The choice is written once more at the start, so the slot agrees with the button
            // even if it was never changed and UpdateTeamChoice had nothing to do.
            if (m_Team) SetSlotTeam(*server, 1, m_Team->GetSelectedKey());
            server->StartRound();
            server->GetProjectileTable().Clear();
            server->ResetScores();
        } else if (client) {
            if (m_Team) SetSlotTeam(*client, client->GetLocalPlayerNumber(), m_Team->GetSelectedKey());
            // Both start conditions are used up here; left set, they would meet the test above
            // again.
            client->SetRoundSync(false);
            client->SetEnterRoundRequest(false);
            client->SetInRound(true);
            client->GetProjectileTable().Clear();
            client->ResetScores();
        }
        if (game)
            if (PlayerSlot* slot = game->FindPlayerSlot(client ? game->GetLocalPlayerNumber() : 1))
                slot->flags |= PlayerSlot::kInRound;
        return result;
    }
    // Asks first; OnDialogResult does the leaving.
    if (uiscreens::Activated(m_Exit)) uiscreens::AskAreYouSure("UI_EXIT_GAME", kExitYes, kExitNo);
    return result;
}

// Goes back to the main menu after a yes; other answers leave the lobby as it is. The front-end
// mode is set before StartLevel is asked for the menu screen.
void UIScreenLobby::OnDialogResult(int32_t result) {
    if (result != kExitYes) return;
    UIManager& ui = UIManager::Instance();
    ui.StopSounds(true);
    if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) {
        // Leaving on purpose is no lost connection.
        client->SetInGame(false);
        client->SetConnectionAccepted(false);
    }
    ui.mode = UIManager::kModeFrontEnd;
    ui.StartLevel(std::string(), UIManager::kMainMenuScreen);
}

// Ends the visit. Keyboard capture and the message box are released first, since both may refer to
// widgets of this screen.
void UIScreenLobby::Leave() {
    UIManager& ui = UIManager::Instance();
    if (UIInput* input = ui.GetInput()) input->SetCaptureWidget(nullptr);
    ui.SetMessageBox(nullptr);
    // m_Joined is set by a client's Join. Without it, or on the way to the server-full screen,
    // this method doesn't touch the objectives or the pause that Enter set.
    if (!s_ServerFull && m_Joined) {
        ObjectiveManager::Instance().OrderObjectives();
        ObjectiveManager::Instance().Initialise();
        uiscreens::SetSessionPaused(false);
    }
    s_ServerFull = false;
    Forget();
    UIScreen::Leave();
}
