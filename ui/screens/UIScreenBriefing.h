// UIScreenBriefing: the mission briefing, shown once a level has loaded and before it plays.
// Over the level's briefing picture it shows the briefing and objectives texts, the level's
// picture and name under the screen's title bars, and the start button, while the level's
// briefing speech plays (the level's music and the menus' music stopped). The game clock stays
// paused while it shows; choosing "UI_START_MISSION" (or Return) closes the interface, and as
// the screen leaves the speech stops, the level movie plays (unless the level was resumed from
// a saved game, or movies are skipped), the level's music starts again from its beginning, the
// clock runs again and the level's statistics start from zero. A run without a player (the
// stress test, a headless run) leaves it on its first active frame.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"
#include "ui/screens/UIScreenSound.h"

class UIWidgetStaticText;
class UIWidgetTextBox;
class UIWidgetTextButton;
class UIWidgetTexturedQuad;

class UIScreenBriefing : public UIScreen {
public:
    static constexpr int32_t kScreenId = 3;
    static constexpr int32_t kBackdropId = 1001;
    static constexpr int32_t kBriefingBoxId = 1002;
    static constexpr int32_t kObjectivesBoxId = 1003;
    static constexpr int32_t kObjectivesHeadingId = 1004;
    static constexpr int32_t kLevelPictureId = 1005;
    static constexpr int32_t kLevelNameId = 1006;
    static constexpr int32_t kStartButtonId = 1007;

    UIScreenBriefing();

    // Leaves the interface when the start button is chosen, Return is pressed, or no player
    // is there to choose; the game goes on in the level.
    int32_t Update() override;
    // Starts the briefing speech once a visit, then fades in.
    bool TransitionIn() override;
    // Fades out; once done, the speech stops, the level movie plays and the level's music
    // starts again.
    bool TransitionOut() override;
    // Pauses the game clock (when it runs) and makes the widgets.
    void Enter() override;
    // Runs the game clock again and resets the level's statistics.
    void Leave() override;

    // The visit's widgets, none outside it.
    UIWidgetTextButton* GetStartButton() const { return m_StartButton; }
    UIWidgetTexturedQuad* GetBackdrop() const { return m_Backdrop; }
    UIWidgetTexturedQuad* GetLevelPicture() const { return m_LevelPicture; }
    UIWidgetTextBox* GetBriefingBox() const { return m_BriefingBox; }
    UIWidgetTextBox* GetObjectivesBox() const { return m_ObjectivesBox; }
    UIWidgetStaticText* GetLevelName() const { return m_LevelName; }
    const UIScreenSound& GetSpeech() const { return m_Speech; }

private:
    UIWidgetTextButton* m_StartButton = nullptr;
    UIWidgetTexturedQuad* m_Backdrop = nullptr;
    UIWidgetTexturedQuad* m_LevelPicture = nullptr;
    UIWidgetTextBox* m_BriefingBox = nullptr;
    UIWidgetTextBox* m_ObjectivesBox = nullptr;
    UIWidgetStaticText* m_LevelName = nullptr;
    UIScreenSound m_Speech;
    // The speech was asked for in this visit (it plays at most once a visit, even when the
    // level names none).
    bool m_SpeechStarted = false;
};
