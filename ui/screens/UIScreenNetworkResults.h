// UIScreenConnectionError: the connection to the server was lost; the one way out is back to
// the front end's level and its main menu.
// UIScreenCOOPResults: the end of a co-operative level: whether the mission succeeded, the level
// and the player, with the success or failure music over a backdrop that fades in and brightens
// before the texts show. The host's continue restarts the level for everyone once its two
// seconds of acknowledgements have run; a client restarts when the host's notice arrives or its
// own player continues.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"
#include "ui/screens/UIScreenSound.h"

class UIWidgetStaticText;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIScreenConnectionError : public UIScreen {
public:
    static constexpr int32_t kScreenId = 10;
    static constexpr const char* kFrontEndLevel = "Level_UserInterface";

    UIScreenConnectionError();

    void Enter() override;
    int32_t Update() override;

    UIWidgetTextButton* GetExit() const { return m_Exit; }

private:
    UIWidgetTextButton* m_Exit = nullptr;
};

class UIScreenCOOPResults : public UIScreen {
public:
    static constexpr int32_t kScreenId = 13;
    static constexpr int32_t kBriefingScreen = 3;
    static constexpr const char* kSuccessMusic = "GlobalMenuMusicSucessMusic";
    static constexpr const char* kFailureMusic = "GlobalMenuMusicPlayerDeathMusic";

    UIScreenCOOPResults();

    void Enter() override;
    int32_t Update() override;
    bool TransitionIn() override;
    bool TransitionOut() override;
    void Leave() override;

    UIWidgetTextButton* GetContinue() const { return m_Continue; }
    UIWidgetTexturedQuad* GetBackdrop() const { return m_Backdrop; }
    UIWidgetStaticText* GetResult() const { return m_Result; }
    UIScreenSound& GetMusic() { return m_Music; }
    bool IsSuccess() const { return m_Success; }

private:
    void Forget();
    void SetNames();

    UIWidgetTextButton* m_Continue = nullptr;
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetStaticText* m_Result = nullptr;
    UIWidgetStaticText* m_LevelName = nullptr;
    UIWidgetStaticText* m_PlayerName = nullptr;
    UIScreenSound m_Music;
    bool m_MusicAsked = false;
    bool m_FadedIn = false;
    bool m_Success = false;
    bool m_ContinueAsked = false;
};
