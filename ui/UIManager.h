// UIManager: the screen-based user interface, made on first use. This slice keeps what the
// session and the application read and drive of it: the screen that shows, whether that screen
// lets the running scene show under it, the start mode, the interface's string table and the
// calls the application makes at start-up, every frame and at the end.
//
// Screens built as screen objects (UIScreen) are offered by the application (SetScreenOffer)
// and made by CreateScreens. One of them that shows goes through its visit: it enters as it is
// shown, fades in over the next updates, then is updated every frame; closing the interface
// fades it out first, and the interface hides once the screen has left. A screen id without a
// screen object only marks what shows, and closing it hides the interface at once.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/ProgramSingleton.h"
#include "ui/UIInput.h"

class RenFont;
class ResourceStringTable;
class ScreenQuadBatch;
class ScreenSprite;
class TextElement;
class UIScreen;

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
    // Where the current screen object is in its visit.
    static constexpr int kStateActive = 1;
    static constexpr int kStateEntering = 2;
    static constexpr int kStateLeaving = 3;
    // The texts' fonts: the first ("font01") and the second ("font02").
    static constexpr int kFirstFont = 0;
    static constexpr int kSecondFont = 1;

    // Adds the application's screen objects to the manager (AddScreen), in their order.
    using ScreenOffer = std::function<void(UIManager&)>;
    static void SetScreenOffer(ScreenOffer offer);

    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // Opens a screen: it shows from now on, and the interface is active. Its screen object,
    // when it has one, becomes the current one (the one before it leaves) and enters.
    void ShowScreen(int id);
    void CloseScreen() { m_ScreenShowing = false; }
    bool IsScreenShowing() const { return m_ScreenShowing; }
    int GetLastScreen() const { return m_LastScreen; }
    // The screen that shows, or kNoScreen.
    int GetCurrentScreen() const { return m_ScreenShowing ? m_LastScreen : kNoScreen; }
    // Closes whatever shows and leaves the interface inactive (the screen argument is 0 from
    // every caller). A current screen object fades out first: the interface hides in the
    // update in which that screen has left.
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

    // The screen objects, in the order they were made; the manager owns them. AddScreen calls
    // the screen's Init.
    void AddScreen(std::unique_ptr<UIScreen> screen);
    UIScreen* FindScreen(int id) const;
    // The screen object in its visit, or none.
    UIScreen* GetScreenObject() const { return m_Current; }
    // Makes the screen current: the one before it leaves (when asked), the new one enters.
    void SetCurrentScreen(UIScreen* screen, bool leaveOld);
    int GetState() const { return m_State; }
    // The id of the screen object that was current before the last change (0: none).
    int GetPreviousScreen() const { return m_Previous; }

    UIInput& GetInput() { return m_Input; }
    // The seconds of the last update, which the widgets fade by.
    float GetFrameDelta() const { return m_FrameDelta; }

    // Advances the screens' sprites by the time since the last update, then the current screen
    // object by one frame of its visit.
    void Update();
    // The same with the given step in seconds.
    void Update(float seconds);
    // The longest step an update takes (a pause in the debugger, a long load): a whole fade.
    static constexpr float kLongestStep = 0.25f;
    // Draws the screens' sprites through the shared batch, then their texts: those of the first
    // font in one batch, then those of the second.
    void Render();
    unsigned GetUpdateCount() const { return m_UpdateCount; }
    unsigned GetRenderCount() const { return m_RenderCount; }

    // The screens' shared sprite list (drawn in list order) and texts; not owned.
    std::list<ScreenSprite*>& GetSprites() { return m_Sprites; }
    void AddText(TextElement* text) { m_Texts.push_back(text); }
    void RemoveText(TextElement* text);
    // A text drawn by the next Render only, in the font given (kFirstFont, kSecondFont).
    void QueueText(TextElement* text, int font);
    const std::vector<TextElement*>& GetQueuedTexts(int font) const { return m_Queued[font == kSecondFont]; }
    RenFont* GetFont(int index) const;
    ScreenQuadBatch* GetSpriteBatch() const { return m_SpriteBatch.get(); }
    // The start screen's lines, shown while it is the current screen.
    const std::vector<std::unique_ptr<TextElement>>& GetStartScreenTexts() const { return m_StartTexts; }
    // Lets go of the string table, of the screen objects (without their Leave) and of the
    // screens' device objects (fonts, batch, backdrop).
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
    // The current screen object has faded out: the next one (none after a close) enters, and a
    // close hides the interface.
    void FinishLeaving();

    // Requests served by the updates: a screen was opened; the interface closes once the
    // current screen has left.
    static constexpr uint32_t kRequestOpen = 0x1;
    static constexpr uint32_t kRequestClose = 0x2;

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
    std::vector<std::unique_ptr<UIScreen>> m_Screens;
    UIScreen* m_Current = nullptr;
    int m_State = kStateEntering;
    uint32_t m_Requests = 0;
    int m_Target = 0;
    int m_Previous = 0;
    float m_FrameDelta = 0.0f;
    UIInput m_Input;
    std::vector<TextElement*> m_Queued[2];
};

// The interface's text of a key; a key the table lacks (or no table) gives the key in square
// brackets.
std::wstring GetUIText(const std::string& key);
