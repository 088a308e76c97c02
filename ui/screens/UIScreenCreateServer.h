// UIScreenCreateServer: the host's choices before its level starts: a level of the multiplayer
// list fitting the game type, the game type, the connection (the local network, or the internet
// through the lobby service) and the rules. "Create" starts the level as the host; an internet
// game first logs in to the lobby service and starts on the first frame the matchmaker reports
// it logged in, the status line following it meanwhile. Entering the screen always makes a
// fresh server game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Multiplayer/MultiplayerGame.h"
#include "ui/UIScreen.h"

class GameInfo;
class UIWidgetRadioButton;
class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;
class UIWidgetVScrollList;

// The rule choices' keys as the screen holds them.
struct CreateServerChoices {
    int32_t gameType = 1;       // 1 deathmatch, 2 team deathmatch, 3 co-operative
    int32_t fragLimit = 20;     // 5 to 50; 99 no limit
    int32_t weaponRespawn = 2;  // 0 stays away, else 5 s each
    int32_t difficulty = 0;
    int32_t regenerate = 0;
    int32_t friendlyFire = 0;   // tenths
    int32_t timeLimit = 0;      // minutes; 0 no limit
    int32_t maxPlayers = 8;
};

class UIScreenCreateServer : public UIScreen {
public:
    static constexpr int32_t kScreenId = 15;
    // Co-operative games hold at most this many players.
    static constexpr int32_t kCoopMaxPlayers = 8;
    static constexpr int32_t kNoFragLimit = 99;
    // A weapon that never comes back is sent as back after this long.
    static constexpr float kPermanentRespawn = 0.001f;
    enum Choice {
        kGameType,
        kConnection,
        kFragLimit,
        kWeaponRespawn,
        kDifficulty,
        kRegenerate,
        kFriendlyFire,
        kTimeLimit,
        kMaxPlayers,
        kChoiceCount
    };

    UIScreenCreateServer();
    ~UIScreenCreateServer() override;

    void Enter() override;
    int32_t Update() override;
    void Leave() override;

    // The game's rules from the choices, field by field.
    static MultiplayerSettings BuildSettings(const CreateServerChoices& choices);
    // The choices the widgets show now.
    CreateServerChoices ReadChoices() const;

    void CreateServerGame();
    void RebuildLevelList();
    void OnLevelSelected();

    UIWidgetRadioButton* GetChoice(Choice choice) const { return m_Choices[choice]; }
    UIWidgetVScrollList* GetLevelList() const { return m_LevelList; }
    UIWidgetTextButton* GetCreate() const { return m_Create; }
    UIWidgetTextButton* GetBack() const { return m_Back; }
    UIWidgetStaticText* GetStatus() const { return m_Status; }
    const std::wstring& GetStatusText() const { return m_StatusText; }
    bool IsOnline() const { return m_Online; }

private:
    void Forget();
    // Whether the game's address can be bound now. One held by another game would load the level
    // and offer a game nobody can join: the screen stays, and a dialog says the game cannot be
    // made.
    bool CanHost();
    // The internet branch: the matchmaker started once, its status on the line; true once it
    // reports logged in (the level may start).
    bool RunMatchmaking();
    void FallBackToLocal(MultiplayerServerGame& server);
    void StartGame();

    UIWidgetVScrollList* m_LevelList = nullptr;
    UIWidgetStaticText* m_LevelName = nullptr;
    UIWidgetTexturedQuad* m_Picture = nullptr;
    UIWidgetTextButton* m_Create = nullptr;
    UIWidgetTextButton* m_Back = nullptr;
    UIWidgetStaticText* m_Status = nullptr;
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetRadioButton* m_Choices[kChoiceCount] = {};
    std::vector<GameInfo*> m_Levels;
    std::vector<std::string> m_LevelNames;
    std::wstring m_StatusText;
    bool m_Online = false;
};
