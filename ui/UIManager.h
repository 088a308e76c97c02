// UIManager: the screen-based user interface, made on first use. This first slice keeps what
// the session reads of it: whether a screen shows this frame, whether that screen lets the
// running scene show under it, and the screen last opened.
#pragma once

#include "core/ProgramSingleton.h"

class UIManager : public ProgramSingleton<UIManager> {
public:
    static constexpr int kMissionEndScreen = 29;

    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // Opens a screen: it shows from now on.
    void ShowScreen(int id) {
        m_LastScreen = id;
        m_ScreenShowing = true;
    }
    void CloseScreen() { m_ScreenShowing = false; }
    bool IsScreenShowing() const { return m_ScreenShowing; }
    int GetLastScreen() const { return m_LastScreen; }

    // Set by screens drawn over the running game, cleared by other screens and by dialogs.
    bool GetShowScene() const { return m_ShowScene; }
    void SetShowScene(bool show) { m_ShowScene = show; }

private:
    friend class ProgramSingleton<UIManager>;
    UIManager() = default;
    ~UIManager() = default;

    bool m_ScreenShowing = false;
    bool m_ShowScene = false;
    int m_LastScreen = -1;
};
