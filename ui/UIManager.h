// UIManager: the single object that runs the menus, made on first use. It owns every menu screen,
// decides which one is current and runs the per-frame state machine that fades screens in and
// out and moves between them; it keeps the back history, hosts the one modal dialog, owns the
// menus' input and pointer, the frame's draw lists and the two fonts, the six interface sounds,
// the full-screen movie loop and the front end's backdrop movie, and lists the unlockable extras.
//
// It is the door between the menus and the game: the application and the game open the
// interface on a screen (ShowScreen); screens ask for a level to start (StartLevel, an empty
// name going back to the menus), for the interface to close (CloseUI) or for the program to end
// (ExitGame); the manager serves each request once the current screen has faded out, handing the
// level over to the application through the UIHost record.
//
// Per frame the application polls the input while the interface is visible, calls Update always
// and Render while visible (after the scene and the HUD, so the menus lie on top).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/ResourceSound.h"
#include "core/ProgramSingleton.h"
#include "core/Timer.h"
#include "resources/ResourcePtr.h"

namespace gfx {
class BaseTexture;
}
class AudioPlayable;
class RenFont;
class RenIndexBuffer;
class RenTextureVideoResource;
class RenVertexBuffer;
class ResourceStringTable;
class TextElement;
class UICursor;
class UIDialog;
class UIInput;
class UIQuad;
class UIScreen;
class UIUnlockableExtra;
class UIWidgetTextBox;
class UIWidgetTexturedQuad;

class UIManager : public ProgramSingleton<UIManager> {
public:
    // Screens the application and the game open.
    static constexpr int kStartScreen = 2;
    static constexpr int kBriefingScreen = 3;
    static constexpr int kLevelAttackScoreScreen = 5;
    static constexpr int kMainMenuScreen = 7;
    static constexpr int kConnectionErrorScreen = 10;
    static constexpr int kLobbyScreen = 12;
    static constexpr int kCoopResultsScreen = 13;
    static constexpr int kPauseScreen = 26;
    static constexpr int kMissionEndScreen = 29;
    static constexpr int kLevelAttackSelectScreen = 33;
    // Modes: the front end, or in a level.
    static constexpr int kModeFrontEnd = 1;
    static constexpr int kModeInGame = 2;
    // The interface's string table object and its script.
    static constexpr const char* kStringTableName = "UIStringTable";
    static constexpr const char* kStringTableScript = "Global_UIStringTable.resources";
    static constexpr const char* kAudioScript = "Global_UIAudio.resources";
    static constexpr const char* kBackdropMovieName = "uibackground.avi";
    // Where the current screen is in its visit.
    static constexpr int kStateActive = 1;
    static constexpr int kStateEntering = 2;
    static constexpr int kStateLeaving = 3;
    // The two fonts: the first ("font01") and the second ("font02").
    static constexpr int kFirstFont = 0;
    static constexpr int kSecondFont = 1;
    // Requests served by the updates.
    static constexpr uint32_t kRequestOpen = 0x01;
    static constexpr uint32_t kRequestClose = 0x02;
    static constexpr uint32_t kRequestLoadLevel = 0x04;
    static constexpr uint32_t kRequestExit = 0x08;
    static constexpr uint32_t kRequestPendingScreen = 0x10;
    // The sounds' play flags: now, beside the others (and looping, for the music).
    static constexpr uint32_t kEffectPlayFlags = 0x09;
    static constexpr uint32_t kMusicPlayFlags = 0x109;

    // Makes the screen of an id, for the demonstration build or the full one; none when that
    // screen is not built. The screens' library installs it; CreateScreens asks it for every id
    // of the screen table, in the table's order.
    using ScreenOffer = std::function<std::unique_ptr<UIScreen>(int32_t id, bool demo)>;
    static void SetScreenOffer(ScreenOffer offer);
    // The ids CreateScreens makes, in order.
    static std::vector<int32_t> ScreenTable(bool demo);

    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // ---- Start-up and shut-down --------------------------------------------------------------
    // Reads "Global_UIStringTable.resources" from the scripts folder when it is there, then
    // binds the "UIStringTable" string table when one is loaded.
    void LoadStringTable();
    ResourceStringTable* GetStringTable() const;
    // The drawing buffers, the input, the pointer, the two fonts and the six sounds
    // (from "Global_UIAudio.resources" of the scripts folder, when it is there).
    void LoadResources();
    // Every screen of the table that is offered, each Init-ed.
    void CreateScreens();
    // The sounds handed back, the buffers, the screens, the pointer, the input and the fonts.
    void ReleaseResources();

    // ---- Screens -----------------------------------------------------------------------------
    // Opens the interface on that screen at once (an id of no screen changes nothing); it
    // becomes visible at the next update.
    void ShowScreen(int id);
    // Fades the current screen out, then hides the interface; a screen id shows that screen
    // once the game has resumed.
    void CloseUI(int id);
    // As CloseUI, then hands the level over (an empty name: back to the menus' own level) and
    // ends the running session.
    void StartLevel(const std::string& levelName, int id);
    // As CloseUI, then ends the program.
    void ExitGame();
    // Back to the screen on top of the history, when there is one.
    void GoBack();
    void SetCurrentScreen(UIScreen* screen, bool leaveOld);
    UIScreen* FindScreen(int id) const;
    // The screen objects, in the order they were made; the manager owns them. AddScreen calls
    // the screen's Init.
    void AddScreen(std::unique_ptr<UIScreen> screen);
    const std::vector<UIScreen*>& GetScreens() const { return screens; }
    void PushScreenHistory(UIScreen* screen);
    UIScreen* PopScreenHistory();
    UIScreen* PeekScreenHistory() const;
    void ClearScreenHistory() { history.clear(); }
    const std::deque<UIScreen*>& GetScreenHistory() const { return history; }

    // The current screen, or none; its id, or 0.
    UIScreen* GetScreen() const { return current; }
    int GetCurrentScreenId() const;
    int GetState() const { return state; }
    int GetTarget() const { return target; }
    // The id of the screen that was current before the last change (0: none).
    int GetPreviousScreen() const { return previous; }
    uint32_t GetRequests() const { return requests; }
    const std::string& GetPendingLevelName() const { return levelName; }
    // The interface is shown and takes input.
    bool IsVisible() const { return visible; }

    // The modal dialog: the manager owns it; installing one deletes the one before.
    void SetDialog(UIDialog* dialog);
    UIDialog* GetDialog() const { return dialog.get(); }
    // The text box that receives message lines (not owned; its screen clears it as it leaves).
    void SetMessageBox(UIWidgetTextBox* box) { messageBox = box; }
    void AddMessageLine(const std::wstring& text);

    // ---- Frame -------------------------------------------------------------------------------
    // The frame's state machine, on the manager's own clock.
    void Update();
    // The same with the given step in seconds.
    void Update(float seconds);
    // Draws the interface.
    void Render();
    // The seconds of the last update, which the widgets fade by.
    float GetFrameDelta() const { return frameDelta; }
    // How many updates ran (a test and profiling aid).
    unsigned GetUpdateCount() const { return m_Updates; }
    UIInput* GetInput() const { return input.get(); }
    UICursor* GetCursor() const { return cursor.get(); }

    // ---- Drawing -----------------------------------------------------------------------------
    // A quad or a text drawn by the next Render only; its owner keeps it alive until then.
    void QueueQuad(UIQuad* quad);
    void QueueText(TextElement* text, bool firstFont);
    const std::vector<UIQuad*>& GetQueuedQuads() const { return quadList; }
    const std::vector<TextElement*>& GetQueuedTexts(int font) const { return font == kFirstFont ? textList1 : textList2; }
    RenFont* GetFont(int index) const;
    void BeginUIRenderStates();
    // The quads' vertices go into the interface's buffer so many at a time; each quad is still
    // a draw of its own.
    static constexpr size_t kQuadsPerLock = 64;
    void DrawQuads(const UIQuad* const* quads, size_t count);
    void DrawQueuedQuads();
    void DrawQueuedTexts();
    RenVertexBuffer* GetVertexBuffer() const { return vertexBuffer.get(); }
    RenIndexBuffer* GetIndexBuffer() const { return indexBuffer.get(); }
    // One whole frame of the text (and "...") in the second font, presented at once.
    void ShowStatusText(const std::wstring& text);

    // ---- Sounds ------------------------------------------------------------------------------
    // The menus' music, looping, unless the current screen plays none, the game keeps its own
    // for once, or a level runs.
    void StartMusic();
    int32_t PlayMusicInstance();
    void StopMusic();
    void StopEffectSounds();
    // Both, then with release every playable handed back; the streams flushed.
    void StopSounds(bool release);
    // Front-end sounds, heard while the game's groups are muted; 0 without the sound.
    int32_t PlayClickSound();
    int32_t PlayBeepSound();
    int32_t PlayPositiveSound();
    int32_t PlayNegativeSound();
    void PlayTransitionSound();
    enum Sound { kMusic, kClick, kBeep, kPositive, kNegative, kTransition, kSoundCount };
    static const char* const kSoundNames[kSoundCount];
    AudioPlayable* GetSoundInstance(Sound sound) const { return instances[sound]; }

    // ---- Movies ------------------------------------------------------------------------------
    // Plays the files one after the other, full screen, until the last has ended or been
    // skipped (or the window closes).
    void PlayMovies(const std::vector<std::string>& files);
    // The start-up movies, unless "-skipmov".
    void PlayIntroMovies();
    static std::vector<std::string> IntroMovieNames(bool demo);
    std::deque<std::string>& GetMovieQueue() { return movieQueue; }
    bool IsMoviePlaying() const { return moviePlaying; }
    void SetMoviePlaying(bool playing) { moviePlaying = playing; }
    // The files of the last PlayMovies opened, and those skipped before their end.
    int GetLastMoviesOpened() const { return m_LastOpened; }
    int GetLastMoviesSkipped() const { return m_LastSkipped; }
    // The front end's backdrop movie behind the screens that show it.
    void CreateBackdropVideo();
    void StopBackdropVideo();
    UIWidgetTexturedQuad* GetBackdrop() const { return backdrop.get(); }

    // ---- Extras ------------------------------------------------------------------------------
    void AddUnlockableExtra(UIUnlockableExtra* extra);
    void RemoveUnlockableExtra(UIUnlockableExtra* extra);
    UIUnlockableExtra* FindUnlockableExtra(int32_t id) const;
    // The ids of the extras of that level whose rule lies between 1 and the rule, in list order.
    void CollectExtras(std::vector<int32_t>& out, int32_t levelId, int32_t rule) const;
    const std::vector<UIUnlockableExtra*>& GetExtras() const { return extras; }

    // ---- Read and written by the screens -----------------------------------------------------
    // 1 front end, 2 in a level.
    int mode = kModeFrontEnd;
    // While the game is not paused, the level shows behind the menus.
    bool showLevelBehind = false;
    // Once: the next closing leaves the game's sounds alone, and the next music start is skipped.
    bool keepGameAudio = false;

private:
    friend class ProgramSingleton<UIManager>;
    UIManager();
    ~UIManager();

    void CreateRenderBuffers();
    void ReleaseRenderBuffers();
    void ReleaseStringTable();
    void DeleteScreens();
    void DeleteDialog();
    int32_t PlayEffect(Sound sound);
    void ReturnInstance(Sound sound);
    // The backdrop's movie, when its texture is one.
    RenTextureVideoResource* BackdropVideo() const;
    void ShowBackdropFor(const UIScreen* screen);
    // The current screen has faded out: the next one, and the requests of a close.
    void FinishLeaving();
    void ServeClose();
    // Said once per id: a screen id that names no screen.
    void NoteUnknownScreen(int id);
    // The screen a result or the history leads to exists.
    bool CanGoTo(int id) const;

    UIWidgetTextBox* messageBox = nullptr;
    float frameDelta = 0.0f;
    float lastTime = 0.0f;
    bool visible = false;
    std::unique_ptr<UIWidgetTexturedQuad> backdrop;
    std::vector<UIQuad*> quadList;
    std::vector<TextElement*> textList1;
    std::vector<TextElement*> textList2;
    uint32_t requests = 0;
    std::string levelName;
    int pendingScreen = 0;
    int state = kStateEntering;
    std::vector<UIScreen*> screens;  // owned
    std::deque<UIScreen*> history;   // front is the top
    UIScreen* current = nullptr;
    int target = 0;
    int previous = 0;
    std::unique_ptr<UIInput> input;
    std::unique_ptr<UIDialog> dialog;
    std::unique_ptr<UICursor> cursor;
    std::vector<UIUnlockableExtra*> extras;
    ResourcePtr<ResourceSound> sounds[kSoundCount];
    AudioPlayable* instances[kSoundCount] = {};

    Timer m_Timer;
    unsigned m_Updates = 0;
    ResourceStringTable* m_StringTable = nullptr;  // held; checked live before use
    std::unique_ptr<RenFont> m_Fonts[2];
    // The texture the current quad pass last bound.
    gfx::BaseTexture* m_PassTexture = nullptr;
    bool m_PassTextureBound = false;
    std::unique_ptr<RenVertexBuffer> vertexBuffer;
    std::unique_ptr<RenIndexBuffer> indexBuffer;
    std::deque<std::string> movieQueue;
    bool moviePlaying = false;
    bool m_BackdropTried = false;
    int m_LastOpened = 0;
    int m_LastSkipped = 0;
    std::set<int> m_UnknownScreensSaid;
};

// The interface's text of a key: the table's text (its "No String Table Entry Found" for a key
// it lacks), or the key in square brackets (at most 253 of its characters) without a table.
std::wstring GetUIText(const std::string& key);
// The user-interface folder's "bdrop_score.dds" for kind 1, else its "bdrop_generic.dds".
std::string GetBackdropTextureName(int kind);
