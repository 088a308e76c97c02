// UIScreenLobby: the lobby of a multiplayer game, over the paused level: the level's name and
// game type, the player table (name, frags, deaths, ping; the local row pulsing; in team
// deathmatch a team marker per row, the team choice on the local row and the two team scores),
// the chat box with its input line, "join" (the host starts the round, a client joins it) and
// "exit" (after a question, back to the main menu). Escape never leaves it.
// On the first visit to a level it readies the level for network play: the host registers the
// level's networked objects and spawn points and places its player; a client registers its
// objects and connects to the host.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/UIScreen.h"

class Abstract;
class MultiplayerGame;
class UIWidgetRadioButton;
class UIWidgetStaticText;
class UIWidgetTextBox;
class UIWidgetTextButton;
class UIWidgetTextEdit;
class UIWidgetTexturedQuad;

namespace lobby {

// What registering a level did (counts of each kind).
struct Registered {
    int32_t netObjects = 0;
    int32_t spawners = 0;
    int32_t weapons = 0;
    int32_t pickups = 0;
    int32_t usables = 0;
    int32_t spawnPoints[2] = {0, 0};
};
// Registers the objects, in their order, with the game: on the host warriors and generic
// entities get networked objects, spawners, weapons, pickups and usable boxes are registered and
// the multiplayer marker boxes become spawn points (kind 10 for the second team in team
// deathmatch, else the first); a client registers weapons, pickups, usable boxes and spawners.
// Objects that already have a live networked object, or are registered already, are skipped.
Registered RegisterLevel(MultiplayerGame& game, const std::vector<Abstract*>& objects, bool server);
// How many times a lobby readied a level for network play in this run, and what the last time
// registered (the run's report says so).
struct Readied {
    uint32_t count = 0;
    Registered registered;
};
const Readied& LastReadied();
// The team totals of the in-use slots: frags of team 0 and of team 1 (other teams count for
// neither).
void TeamTotals(MultiplayerGame& game, int32_t totals[2]);
// The chat line a player sends: "(" name ") " text.
std::string ChatLine(const std::string& name, const std::string& text);

}  // namespace lobby

class UIScreenLobby : public UIScreen {
public:
    static constexpr int32_t kScreenId = 12;
    static constexpr int32_t kServerFullScreen = 11;
    static constexpr int32_t kRows = 32;
    static constexpr float kFirstRowY = 185.0f;
    static constexpr float kNameX = 61.44f, kFragsX = 266.24f, kDeathsX = 332.8f, kPingX = 399.36f;
    static constexpr float kTeamX = 455.68f, kTeamChoiceX = 486.4f, kTeamScoreX = 768.0f;
    // The local row's opacity climbs from kPulseLow to 1 at kPulseRate a second, then starts over.
    static constexpr float kPulseLow = 0.25f, kPulseRate = 1.0f;
    static constexpr int32_t kChatLength = 35;
    static constexpr int32_t kExitYes = 1, kExitNo = 2;

    UIScreenLobby();

    void Enter() override;
    int32_t Update() override;
    void Leave() override;
    void OnDialogResult(int32_t result) override;

    // The height of a table row: half a line of the second font.
    static float RowStep();
    static float GetPulse();
    static void SetPulse(float pulse);

    UIWidgetTextButton* GetJoin() const { return m_Join; }
    UIWidgetTextButton* GetExit() const { return m_Exit; }
    UIWidgetRadioButton* GetTeamChoice() const { return m_Team; }
    UIWidgetTextEdit* GetChatInput() const { return m_ChatInput; }
    UIWidgetTextBox* GetChatBox() const { return m_ChatBox; }
    UIWidgetStaticText* GetRowName(int32_t row) const { return m_Names[row % kRows]; }
    UIWidgetStaticText* GetTeamScore(int32_t team) const { return m_TeamScores[team & 1]; }
    const lobby::Registered& GetRegistered() const { return m_Registered; }
    bool HasJoined() const { return m_Joined; }

private:
    void Forget();
    void BuildWidgets(int32_t gameType, const std::wstring& levelName);
    void PrepareLevel(bool wasLive);
    void PlacePlayers();
    void UpdateChat();
    void UpdateTeamChoice(MultiplayerGame& game);
    void UpdateTable(MultiplayerGame& game);

    UIWidgetTextButton* m_Join = nullptr;
    UIWidgetTextButton* m_Exit = nullptr;
    UIWidgetRadioButton* m_Team = nullptr;
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetStaticText* m_Names[kRows] = {};
    UIWidgetStaticText* m_Frags[kRows] = {};
    UIWidgetStaticText* m_Deaths[kRows] = {};
    UIWidgetStaticText* m_Pings[kRows] = {};
    UIWidgetTexturedQuad* m_Markers[kRows] = {};
    UIWidgetStaticText* m_TeamScores[2] = {};
    UIWidgetTextEdit* m_ChatInput = nullptr;
    UIWidgetTextBox* m_ChatBox = nullptr;
    lobby::Registered m_Registered;
    int32_t m_GameType = 0;
    bool m_Joined = false;
    bool m_ScoresDirty = false;
};
