// UIScreenMissionEnd: how a single-player mission ended. Opened over the running level when the
// game-over action (or the stress test) ends it, it fades the level to black while the game's
// sound fades with it, brightens into the outcome's picture, pauses the game and then shows
// the outcome's title and text, its movie in a small frame, its speech and music, and the
// choices the outcome allows: a won campaign level goes on to the campaign score; a lost one
// may be restarted, loaded or left; any other level restarted or left. Restart and exit ask
// first. Back from the load screen without loading, it shows the finished state at once with
// the menus' music.
#pragma once

#include <cstdint>
#include <string>

#include "ui/UIScreen.h"
#include "ui/screens/UIScreenSound.h"

class UIWidgetTextBox;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIScreenMissionEnd : public UIScreen {
public:
    static constexpr int32_t kScreenId = 29;
    static constexpr int32_t kCampaignScoreScreen = 6;
    static constexpr int32_t kLoadScreen = 27;
    enum Button { kContinue, kRestart, kLoad, kExit, kButtonCount };
    enum Outcome { kSuccess, kCourtMartial, kFailed };
    // The two questions' answers.
    static constexpr int32_t kExitYes = 1, kExitNo = 2, kRestartYes = 3, kRestartNo = 4;
    // The outcome music of the menus' audio script.
    static constexpr const char* kSuccessMusic = "GlobalMenuMusicSucessMusic";
    static constexpr const char* kFailureMusic = "GlobalMenuMusicPlayerDeathMusic";

    UIScreenMissionEnd();

    int32_t Update() override;
    bool TransitionIn() override;
    void Enter() override;
    void Leave() override;
    void OnDialogResult(int32_t result) override;

    // The visit's state, for tests and the diagnostics.
    Outcome GetOutcome() const { return m_Outcome; }
    bool IsBackFromLoading() const { return m_BackFromLoading; }
    UIWidgetTextButton* GetButton(Button button) const { return m_Buttons[button]; }
    UIWidgetTexturedQuad* GetBackdrop() const { return m_Backdrop; }
    UIWidgetTexturedQuad* GetMovieFrame() const { return m_MovieFrame; }
    UIWidgetTextBox* GetOutcomeText() const { return m_OutcomeText; }
    const std::string& GetMoviePath() const { return m_MoviePath; }
    const UIScreenSound& GetMusic() const { return m_Music; }
    const UIScreenSound& GetSpeech() const { return m_Speech; }

private:
    void Forget();
    // The outcome's movie into the frame, fitted to the video's shape and looping.
    void StartMovieFrame();
    void PlayOutcomeMusic();
    void PlayOutcomeSpeech();
    // Both fades of the entering transition; true once the picture is fully lit.
    bool Fade();

    UIWidgetTextButton* m_Buttons[kButtonCount] = {};
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetTexturedQuad* m_MovieFrame = nullptr;
    UIWidgetTextBox* m_OutcomeText = nullptr;
    std::string m_MoviePath;
    UIScreenSound m_Music;
    UIScreenSound m_Speech;
    Outcome m_Outcome = kFailed;
    bool m_BackFromLoading = false;
    float m_Alpha = 0.0f;
    float m_Brightness = 0.0f;
};
