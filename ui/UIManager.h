// UIManager: the screen-based user interface, made on first use. This slice keeps what the
// session and the application read and drive of it: the screen that shows, whether that screen
// lets the running scene show under it, the start mode, the interface's string table and the
// calls the application makes at start-up, every frame and at the end.
#pragma once

#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/ProgramSingleton.h"

class RenFont;
class ResourceStringTable;
class ScreenQuadBatch;
class ScreenSprite;
class TextElement;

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

    // Reads "Global_UIStringTable.resources" from the folder (a full path ending in a
    // separator) when the file is there, then binds the "UIStringTable" string table when one
    // is loaded.
    void LoadStringTable(const std::string& scriptsFolder = std::string());
    ResourceStringTable* GetStringTable() const;
    void LoadSounds() { m_SoundsLoaded = true; }
    // Makes every screen: the menus' two fonts ("font01" and "font02" of the user-interface
    // folder), their shared sprite batch of capacity 32 and the start screen's menu lines. The
    // other screens come with the menus.
    void CreateScreens();
    bool AreScreensCreated() const { return m_ScreensCreated; }
    static constexpr uint32_t kSpriteBatchCapacity = 32;

    // Advances the screens' sprites by the time since the last update.
    void Update();
    // Draws the screens' sprites through the shared batch, then their texts in one batch of the
    // first font.
    void Render();
    unsigned GetUpdateCount() const { return m_UpdateCount; }
    unsigned GetRenderCount() const { return m_RenderCount; }

    // The screens' shared sprite list (drawn in list order) and texts; not owned.
    std::list<ScreenSprite*>& GetSprites() { return m_Sprites; }
    void AddText(TextElement* text) { m_Texts.push_back(text); }
    void RemoveText(TextElement* text);
    RenFont* GetFont(int index) const;
    ScreenQuadBatch* GetSpriteBatch() const { return m_SpriteBatch.get(); }
    // The start screen's lines, shown while it is the current screen.
    const std::vector<std::unique_ptr<TextElement>>& GetStartScreenTexts() const { return m_StartTexts; }
    // Lets go of the string table and of the screens' device objects (fonts, batch, backdrop).
    void ReleaseResources();

    // The front end's backdrop movie ("uibackground.avi" of the user-interface folder): a
    // full-width sprite letterboxed to the movie's shape, looping and paused until a screen that
    // shows it is current (the start screen). Only while the menus lead; made once.
    void CreateBackdropVideo();
    // Pauses the movie and lets go of the backdrop.
    void StopBackdropVideo();
    ScreenSprite* GetBackdrop() const { return m_Backdrop.get(); }
    static constexpr const char* kBackdropMovieName = "uibackground.avi";

    // The start-up movies and a list of movies, full-screen. Movies are not played yet: the
    // names are kept so that a caller can see what would have played.
    void PlayIntroMovies() { m_PlayedMovies.emplace_back("<intro>"); }
    void PlayMovies(const std::vector<std::string>& movies);
    const std::vector<std::string>& GetPlayedMovies() const { return m_PlayedMovies; }

private:
    friend class ProgramSingleton<UIManager>;
    UIManager();
    ~UIManager();
    void ReleaseStringTable();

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
    std::unique_ptr<RenFont> m_Fonts[2];
    std::unique_ptr<ScreenQuadBatch> m_SpriteBatch;
    std::list<ScreenSprite*> m_Sprites;
    std::unique_ptr<ScreenSprite> m_Backdrop;
    bool m_BackdropTried = false;
    std::vector<TextElement*> m_Texts;
    std::vector<std::unique_ptr<TextElement>> m_StartTexts;
    std::chrono::steady_clock::time_point m_LastUpdate{};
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
