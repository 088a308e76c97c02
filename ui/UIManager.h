// UIManager: the screen-based user interface, made on first use. This slice keeps what the
// session and the application read and drive of it: the screen that shows, whether that screen
// lets the running scene show under it, the start mode, the interface's string table and the
// calls the application makes at start-up, every frame and at the end.
#pragma once

#include <string>
#include <vector>

#include "core/ProgramSingleton.h"

class ResourceStringTable;

class UIManager : public ProgramSingleton<UIManager> {
public:
    // Screens the application opens.
    static constexpr int kStartScreen = 2;
    static constexpr int kBriefingScreen = 3;
    static constexpr int kLobbyScreen = 12;
    static constexpr int kPauseScreen = 26;
    static constexpr int kMissionEndScreen = 29;
    static constexpr int kNoScreen = -1;
    // Start modes: the menus lead, or the program goes straight into a level.
    static constexpr int kStartModeMenus = 1;
    static constexpr int kStartModeLevel = 2;
    // The interface's string table object.
    static constexpr const char* kStringTableName = "UIStringTable";

    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // Opens a screen: it shows from now on, and the interface is active.
    void ShowScreen(int id);
    void CloseScreen() { m_ScreenShowing = false; }
    bool IsScreenShowing() const { return m_ScreenShowing; }
    int GetLastScreen() const { return m_LastScreen; }
    // The screen that shows, or kNoScreen.
    int GetCurrentScreen() const { return m_ScreenShowing ? m_LastScreen : kNoScreen; }
    // Closes whatever shows and leaves the interface inactive (the screen argument is 0 from
    // every caller).
    void CloseUI(int screen);
    void ClearScreenHistory() { m_History.clear(); }
    const std::vector<int>& GetScreenHistory() const { return m_History; }

    // While set, the frame tick polls the interface's input, updates it, clears the back buffer
    // and renders it.
    bool IsUIActive() const { return m_Active; }
    void SetUIActive(bool active) { m_Active = active; }

    // Set by screens drawn over the running game, cleared by other screens and by dialogs.
    bool GetShowScene() const { return m_ShowScene; }
    void SetShowScene(bool show) { m_ShowScene = show; }

    int GetStartMode() const { return m_StartMode; }
    void SetStartMode(int mode) { m_StartMode = mode; }

    // Binds the "UIStringTable" string table when one is loaded.
    void LoadStringTable();
    ResourceStringTable* GetStringTable() const;
    void LoadSounds() { m_SoundsLoaded = true; }
    // Makes every screen; the screens themselves come with the menus.
    void CreateScreens() { m_ScreensCreated = true; }
    bool AreScreensCreated() const { return m_ScreensCreated; }

    void Update() { ++m_UpdateCount; }
    void Render() { ++m_RenderCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }
    unsigned GetRenderCount() const { return m_RenderCount; }
    // Lets go of the string table and of the screens' device objects.
    void ReleaseResources();

    // The start-up movies and a list of movies, full-screen. Movies are not played yet: the
    // names are kept so that a caller can see what would have played.
    void PlayIntroMovies() { m_PlayedMovies.emplace_back("<intro>"); }
    void PlayMovies(const std::vector<std::string>& movies);
    const std::vector<std::string>& GetPlayedMovies() const { return m_PlayedMovies; }

private:
    friend class ProgramSingleton<UIManager>;
    UIManager() = default;
    ~UIManager();

    bool m_ScreenShowing = false;
    bool m_ShowScene = false;
    bool m_Active = false;
    int m_LastScreen = kNoScreen;
    int m_StartMode = kStartModeMenus;
    std::vector<int> m_History;
    ResourceStringTable* m_StringTable = nullptr;  // held; checked live before use
    bool m_SoundsLoaded = false;
    bool m_ScreensCreated = false;
    unsigned m_UpdateCount = 0;
    unsigned m_RenderCount = 0;
    std::vector<std::string> m_PlayedMovies;
};

// The interface's text of a key; a key the table lacks (or no table) gives the key in square
// brackets.
std::wstring GetUIText(const std::string& key);

// The interface's own reading of the keyboard and the mouse outside levels.
class UIInput {
public:
    static void Poll() { ++s_PollCount; }
    static unsigned GetPollCount() { return s_PollCount; }

private:
    static inline unsigned s_PollCount = 0;
};
