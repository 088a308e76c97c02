// What the application object asks of classes that other layers provide: the input devices and
// the game window (window and input libraries), the render device, the players, the level list,
// the save-game manager and the settings' folder check. Each is one virtual operation, so the
// application never holds a second copy of those classes; the layer that builds one installs a
// services object that answers for it (AppGame::SetServices). This base answers "nothing
// there" for each, except the two that the application can do on its own here: finding the
// documents folder and creating the settings' folders.
#pragma once

#include <cstdint>
#include <string>

class DIDevice;
class GameInfo;
class GameSession;
class GameView;
class Player;

// A window of the window library, known to the application only by its handle; 0 is none.
using AppWindowHandle = std::uintptr_t;

enum eInputDeviceKind { INPUTDEVICE_KEYBOARD = 0, INPUTDEVICE_MOUSE = 1, INPUTDEVICE_JOYSTICK = 2 };

// What the application reads from a saved game's header.
struct SaveHeaderSummary {
    int32_t levelNumber = 0;
    int32_t quickSave = 0;  // 1 for a quick save
    std::string saveName;
    int32_t difficulty = 0;
    // The profile's campaign totals when the game was saved.
    int32_t campaignScore = 0;
    int32_t campaignBugsKilled = 0;
};

// Creates one folder (a data path; its parent must exist) when no file or folder of that path
// exists; false only when the creation fails.
bool CreateFolderIfMissing(const std::string& folder);

class AppServices {
public:
    virtual ~AppServices() = default;

    // ---- Folders ---------------------------------------------------------------------------
    // The user's documents folder (made when missing); false when none is known.
    virtual bool FindDocumentsFolder(std::string& path);
    // The settings' check of its three folders: each one that does not exist is created, in
    // this order; false at the first creation that fails, without trying the rest.
    virtual bool CheckSettingsFolders(const std::string& profiles, const std::string& saves,
                                      const std::string& settings);

    // ---- Input devices ---------------------------------------------------------------------
    // A new device of the kind for the window with the cooperative level and (keyboard and
    // mouse) buffer size in events; null when it cannot be made.
    virtual DIDevice* CreateInputDevice(eInputDeviceKind, AppWindowHandle, int /*cooperativeLevel*/,
                                        int /*bufferSize*/) {
        return nullptr;
    }
    virtual void DeleteInputDevice(DIDevice*) {}
    virtual bool IsDeviceAcquired(const DIDevice*) { return false; }

    // ---- Game window and render device -----------------------------------------------------
    // The game view over the desktop's work area, its window created; null when it cannot be.
    virtual GameView* CreateGameView() { return nullptr; }
    virtual void DeleteGameView(GameView*) {}
    virtual AppWindowHandle GetViewWindow(const GameView*) { return 0; }
    virtual void ShowWindowMaximised(AppWindowHandle) {}
    virtual void HideCursor() {}
    virtual void ShowCursor() {}
    // The window library's windows, all of them (shut-down).
    virtual void DestroyAllWindows() {}
    // Shut-down of the input system: true when it existed and was released.
    virtual bool ReleaseInputSystem() { return false; }
    virtual bool CreateRenderDevice(AppWindowHandle) { return false; }
    virtual void CreateDefaultControllers() {}
    // Shut-down of the controller list and of the console; true when there was one to clear.
    virtual bool DestroyControllers() { return false; }
    virtual bool ClearConsole() { return false; }
    virtual bool IsConsoleOpen() { return false; }
    // Draws the game view into the frame (the view's own overlays included).
    virtual void DrawGameView(GameView*) {}
    // Lets the session draw the game view's overlays (and the console, whose lines are overlay
    // texts) into the frame.
    virtual void DrawGameViewOverlays(GameSession&, GameView*) {}
    // Lets the window messages through once; the level loop and loading progress call it.
    virtual void PumpMessages() {}
    // Waits the given time; the device wait of the window attachment steps with it.
    virtual void Sleep(uint32_t milliseconds);

    // ---- Players ---------------------------------------------------------------------------
    // A player bound to controller 0 with the given identifier; null when none can be made.
    virtual Player* CreatePlayer(int32_t /*id*/) { return nullptr; }
    virtual void DeletePlayer(Player*) {}

    // ---- Level list and saved games --------------------------------------------------------
    virtual GameInfo* FindLevelByName(const std::string&) { return nullptr; }
    virtual GameInfo* FindLevelByNumber(int32_t) { return nullptr; }
    // 0 when the header was read; non-zero when not (3: no such saved game).
    virtual int ReadSaveHeader(const std::string& /*name*/, SaveHeaderSummary&) { return 3; }
    // Saves the running game under the name (none: named after the level and the time): 0
    // saved, 1 failed, 2 a save of that name exists already.
    virtual int SaveGame(const std::string&) { return 1; }
};
