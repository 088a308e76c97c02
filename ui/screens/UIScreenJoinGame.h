// UIScreenJoinGame: the servers found on the local network (or, for the internet, through the
// lobby service) in four aligned columns: name, level, players, ping. The player refreshes the
// list, picks a server and joins it: its level starts with the client game aimed at it.
// Entering the screen replaces every multiplayer game with a fresh client game.
#pragma once

#include <cstdint>
#include <string>

#include "Multiplayer/ServerRecord.h"
#include "ui/UIScreen.h"

class MultiplayerClientGame;
class UIWidgetRadioButton;
class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;
class UIWidgetVScrollList;

class UIScreenJoinGame : public UIScreen {
public:
    static constexpr int32_t kScreenId = 14;
    enum Column { kLevelColumn, kNameColumn, kPingColumn, kPlayersColumn, kColumnCount };

    UIScreenJoinGame();

    void Enter() override;
    int32_t Update() override;
    void Leave() override;

    void CreateClientGame();
    void UpdateConnection();
    void UpdateStatus();
    void UpdateServerList();
    void TryJoin();

    // A row's texts as the columns show them: the name, the level, "players\max", the ping.
    static std::wstring PlayersText(const ServerRecord& record);

    UIWidgetVScrollList* GetColumn(Column column) const { return m_Columns[column]; }
    UIWidgetTextButton* GetJoin() const { return m_Join; }
    UIWidgetTextButton* GetRefresh() const { return m_Refresh; }
    UIWidgetTextButton* GetBack() const { return m_Back; }
    UIWidgetRadioButton* GetConnection() const { return m_Connection; }
    const std::wstring& GetStatusText() const { return m_StatusText; }
    bool IsRefreshing() const { return m_Refreshing; }
    // The refresh button's state, as its click leaves it (the list then rebuilds every frame).
    void SetRefreshing(bool refreshing) { m_Refreshing = refreshing; }
    bool IsJoinRequested() const { return m_JoinRequested; }

private:
    void Forget();
    void ClearColumns();
    void ShowStatus(const std::wstring& text);

    UIWidgetVScrollList* m_Columns[kColumnCount] = {};
    UIWidgetTextButton* m_Join = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetTextButton* m_Refresh = nullptr;
    UIWidgetStaticText* m_Status = nullptr;
    UIWidgetRadioButton* m_Connection = nullptr;
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    net::Address m_Remembered{0, 0};
    ServerRecord m_FirstServer;
    std::wstring m_StatusText;
    int32_t m_ConnectionType = 0;
    bool m_Refreshing = false;
    bool m_ListShown = false;
    bool m_JoinRequested = false;
};
