// UIScreenBriefing: the mission briefing, shown once a level has loaded and before it plays.
// The game clock stays paused while it shows; choosing "UI_START_MISSION" (or Return) closes the
// interface, and as the screen leaves the clock runs again and the level's statistics start
// from zero. A run without a player (the stress test, a headless run) leaves it on its first
// active frame.
//
// It shows the level's briefing and objectives texts, the objectives' heading, the level's
// name and the start button. The briefing picture, the level's picture, the screen's title
// bars, the briefing speech and the level movie as the screen leaves are not shown or played
// yet.
#pragma once

#include <cstdint>

#include "ui/UIScreen.h"

class UIWidgetStaticText;
class UIWidgetTextBox;
class UIWidgetTextButton;

class UIScreenBriefing : public UIScreen {
public:
    static constexpr int32_t kScreenId = 3;
    // The widgets' ids; 1001 and 1005 are the two pictures, which are not made yet.
    static constexpr int32_t kBriefingBoxId = 1002;
    static constexpr int32_t kObjectivesBoxId = 1003;
    static constexpr int32_t kObjectivesHeadingId = 1004;
    static constexpr int32_t kLevelNameId = 1006;
    static constexpr int32_t kStartButtonId = 1007;

    UIScreenBriefing();

    // Leaves the interface when the start button is chosen, Return is pressed, or no player
    // is there to choose; the game goes on in the level.
    int32_t Update() override;
    // Pauses the game clock (when it runs) and makes the widgets.
    void Enter() override;
    // Runs the game clock again and resets the level's statistics.
    void Leave() override;

    // The visit's widgets, none outside it.
    UIWidgetTextButton* GetStartButton() const { return m_StartButton; }
    UIWidgetTextBox* GetBriefingBox() const { return m_BriefingBox; }
    UIWidgetTextBox* GetObjectivesBox() const { return m_ObjectivesBox; }
    UIWidgetStaticText* GetLevelName() const { return m_LevelName; }

private:
    UIWidgetTextButton* m_StartButton = nullptr;
    UIWidgetTextBox* m_BriefingBox = nullptr;
    UIWidgetTextBox* m_ObjectivesBox = nullptr;
    UIWidgetStaticText* m_LevelName = nullptr;
};
